// The summary after an extraction that kept existing files, skipped links or damaged items, or
// stopped at an item: how many files were written, per reason the count and the names (a
// scrollable list that can be selected and copied), the stop with its reason and item, a button
// that opens the destination folder and one that closes. A fixed 520 × 420 window ("解压结果").
// ShowExtractOutcome is the one place a front end decides between it, the error box and nothing,
// so an extraction ends with one window at most. Window thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/extractreport.h"
#include "platform/dui/windowimplbase.h"

class ExtractReportDialog : public WindowImplBase {
public:
    // `archive` names the archive in the title and the stop; `destination` is what the button opens.
    ExtractReportDialog(PelkArchive::ExtractReport report, std::filesystem::path destination,
                        std::filesystem::path archive = {});

    void Notify(TNotifyUI& msg) override;

    // What opens the destination: the system's own handler for folders (the file manager) unless
    // another is set; an empty function restores it. Tests set one that records instead.
    using FolderOpener = std::function<void(const std::filesystem::path&)>;
    static void SetFolderOpener(FolderOpener opener);

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/extractreport.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressExtractReportDialog"; }
    void InitWindow() override;

private:
    void ShowDetails();
    void OpenDestination();

    PelkArchive::ExtractReport report_;
    std::filesystem::path destination_;
    std::filesystem::path archive_;
};

// Shows the summary, owned by `owner`, when `report` needs one (ExtractReport::NeedsSummary), and
// returns once it is closed; false, showing nothing, otherwise. For every extraction whose report
// the caller holds, the drag-out's included.
bool ShowExtractReport(HWND owner, const PelkArchive::ExtractReport& report,
                       const std::filesystem::path& destination, const std::filesystem::path& archive = {});

// How an extraction ended, in one window at most: the summary when the report needs one (it says
// what the error box would, and more), else the error box under `failureCaption` for a failure
// other than a cancellation, else nothing. `result` may be a failure from before the extraction
// (opening, a password prompt) with an empty report.
void ShowExtractOutcome(HWND owner, const std::wstring& failureCaption,
                        const PelkArchive::ArchiveError& result, const PelkArchive::ExtractReport& report,
                        const std::filesystem::path& destination, const std::filesystem::path& archive);
