// Extracts a whole archive into a folder with a small progress window (extract here, into a
// folder, or after the extraction dialog). Existing files are kept. Asks for a password when the
// names or the data are encrypted. Result 1 when everything was extracted, 2 otherwise. An
// extraction that kept files, skipped links or stopped at an item ends with its summary
// (dialogs/extractreportdialog.h) instead of an error box.
// `intoArchiveFolder`: the destination was chosen for the archive (into a folder, or the extraction
// dialog), so a root folder of the archive's own name is not doubled there.
#pragma once

#include <filesystem>
#include <memory>

#include "dialogs/quickprogressdialog.h"

class QuickExtractProgressDialog : public QuickProgressDialog {
public:
    QuickExtractProgressDialog(std::filesystem::path archivePath, std::filesystem::path destination,
                               bool intoArchiveFolder = false);
    // The task reads the session, which goes before the base's task does.
    ~QuickExtractProgressDialog() override { task_.Stop(); }

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/quickextract.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressQuickExtractDialog"; }
    void Start() override;
    void OnCompleted() override { session_.reset(); }
    void ShowEnding(const PelkArchive::ArchiveError& result) override;

private:
    std::unique_ptr<PelkArchive::ArchiveSession> session_;
    std::filesystem::path archivePath_;
    std::filesystem::path destination_;
    std::wstring password_;
    bool intoArchiveFolder_;
    // Written by the task on the worker, read once its ending arrived (the worker is joined then).
    PelkArchive::ExtractReport report_;
};
