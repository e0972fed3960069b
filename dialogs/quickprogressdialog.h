// What the two quick progress windows share: an engine and a runner of their own, the progress
// labels, cancel, and the one completion that closes the window (with a message box on failure).
//
// Protocol with the worker: zero or more progress posts (progressMessage), then exactly one
// "finished" post (finishedMessage) with the result, each carrying a copy that the window frees.
// The worker posts only while the window exists; the window joins the worker before it goes.
#pragma once

#include <string>

#include "engine/archiveengine.h"
#include "engine/taskrunner.h"
#include "platform/dui/windowimplbase.h"

class QuickProgressDialog : public WindowImplBase {
public:
    ~QuickProgressDialog() override;
    void Notify(TNotifyUI& msg) override;

protected:
    QuickProgressDialog(UINT progressMessage, UINT finishedMessage, std::wstring failureCaption,
                        std::wstring speedLabel);

    // Called once the window is up: validate, load, start the task; or Complete at once.
    virtual void Start() = 0;
    // Runs `task` on the worker with callbacks that post progress, and posts its result.
    void StartTask(std::function<PelkArchive::ArchiveError(const PelkArchive::CancellationToken&,
                                                           const PelkArchive::TaskCallbacks&)>
                       task,
                   const wchar_t* refusedMessage);
    // The one ending: result 1 on success, 2 otherwise; failures other than cancellation are shown.
    void Complete(const PelkArchive::ArchiveError& result);
    // Before the window closes after completion (the extraction dialog closes its archive).
    virtual void OnCompleted() {}
    bool LoadEngine(PelkArchive::ArchiveError& error);
    void SetStartTexts(const std::wstring& title, const std::wstring& destination);

    PelkArchive::ArchiveEngine engine_;
    PelkArchive::TaskRunner runner_;

private:
    void InitWindow() override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void ShowProgress(const PelkArchive::TaskProgress& progress);

    UINT progressMessage_;
    UINT finishedMessage_;
    std::wstring failureCaption_;
    std::wstring speedLabel_;
    bool finished_ = false;
};
