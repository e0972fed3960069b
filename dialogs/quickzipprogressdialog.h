// Creates one archive from files and folders with a small progress window (the quick ZIP and the
// compression dialog's follow-up). Result 1 when the archive was written, 2 otherwise.
#pragma once

#include <filesystem>
#include <vector>

#include "dialogs/quickprogressdialog.h"

class QuickZipProgressDialog : public QuickProgressDialog {
public:
    QuickZipProgressDialog(std::vector<std::filesystem::path> sources, std::filesystem::path outputPath,
                           PelkArchive::CompressionOptions options);

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/quickzip.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressQuickZipDialog"; }
    void Start() override;

private:
    std::vector<std::filesystem::path> sources_;
    std::filesystem::path outputPath_;
    PelkArchive::CompressionOptions options_;
};
