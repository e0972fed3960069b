// What the two quick progress windows share: an engine and a task of their own, the progress
// labels, cancel, and the one completion that closes the window (with a message box on failure).
// The task's messages and protocol: dialogs/taskmessages.h; the window joins its worker before it
// goes.
#pragma once

#include <filesystem>
#include <string>

#include "dialogs/windowtask.h"
#include "engine/archiveengine.h"
#include "platform/dui/windowimplbase.h"

class QuickProgressDialog : public WindowImplBase, private TaskView {
public:
    void Notify(TNotifyUI& msg) override;

protected:
    // `subject`: the file a failure is about (the archive read or written), named in the box.
    QuickProgressDialog(TaskMessageNumbers messages, std::wstring failureCaption, std::wstring speedLabel,
                        std::filesystem::path subject);

    // Called once the window is up: validate, load, start the task; or Complete at once.
    virtual void Start() = 0;
    // Runs `work` on the worker with callbacks that post progress; its result completes the window.
    void StartTask(WindowTask::Work work, const wchar_t* refusedMessage);
    // The one ending: result 1 on success, 2 otherwise; failures other than cancellation are shown
    // in the words of app/archiveerrortext.h.
    void Complete(const PelkArchive::ArchiveError& result);
    // An ending this window found itself, before or instead of the engine: `text` is shown as it is.
    void Fail(const std::wstring& text);
    // Before the window closes after completion (the extraction dialog closes its archive).
    virtual void OnCompleted() {}
    // What the user is shown of the ending: by default the error box for a failure other than a
    // cancellation, with `failureCaption`.
    virtual void ShowEnding(const PelkArchive::ArchiveError& result);
    const std::wstring& FailureCaption() const { return failureCaption_; }
    bool LoadEngine(PelkArchive::ArchiveError& error);
    void SetStartTexts(const std::wstring& title, const std::wstring& destination);

    PelkArchive::ArchiveEngine engine_;
    WindowTask task_;

private:
    void InitWindow() override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void ShowTaskProgress(const PelkArchive::TaskProgress& progress) override;
    void OnTaskFinished(const PelkArchive::ArchiveError& result) override { Complete(result); }

    // Marks the one ending (a late worker message then changes nothing); false when it was marked.
    bool BeginEnding();

    std::wstring failureCaption_;
    std::wstring speedLabel_;
    std::filesystem::path subject_;
    bool finished_ = false;
};
