// The progress window of a drag out of an archive: the dragged items are extracted into a drag
// folder on this window's worker while the drop target waits for them, with progress and a cancel
// button. The extraction itself is the caller's work (the main window's engine and session); this
// window only runs and shows it. Result 1 when it succeeded, 2 when it failed (shown in the
// extraction summary when it stopped at an item, else in a box under "拖拽导出失败") or was cancelled
// (nothing shown). What a successful extraction left out is the caller's to show once the drag is
// over, so the drop target is not kept waiting on a window.
#pragma once

#include <filesystem>
#include <string>

#include "dialogs/quickprogressdialog.h"
#include "engine/extractreport.h"

class DragOutProgressDialog : public QuickProgressDialog {
public:
    // `itemName`: what is dragged, for the title; `archivePath`: named when the extraction fails;
    // `report`: what the work fills in as it extracts, read when it failed.
    DragOutProgressDialog(WindowTask::Work work, std::wstring itemName, std::filesystem::path archivePath,
                          std::filesystem::path folder, const PelkArchive::ExtractReport& report);
    // The work reads the caller's session, which may go before this object does.
    ~DragOutProgressDialog() override { task_.Stop(); }

    // Creates the window owned by `owner`, runs the work and returns its result once the worker has
    // ended: code Cancelled when the user cancelled. The window shows itself only when the work is
    // still running after a moment, so a small item flashes no window.
    PelkArchive::ArchiveError Run(HWND owner);

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/quickextract.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressDragOutDialog"; }
    void Start() override;
    void ShowEnding(const PelkArchive::ArchiveError& result) override;

private:
    WindowTask::Work work_;
    std::wstring itemName_;
    std::filesystem::path folder_;
    std::filesystem::path archivePath_;
    const PelkArchive::ExtractReport& report_;
    PelkArchive::ArchiveError result_;  // written by the worker, read after it was joined
};
