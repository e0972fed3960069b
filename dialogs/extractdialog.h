// Asks where an archive is to be extracted: a proposed folder to edit or pick, with the free space
// of the disk that will receive the files. It does not extract. Result 1 with Destination() the
// chosen folder, 2 when dismissed.
#pragma once

#include <filesystem>

#include "platform/dui/windowimplbase.h"

// The path itself when it is a folder, else the nearest existing folder above it (a file starts
// from its parent); the root when none exists; empty for an empty path.
std::filesystem::path NearestExistingFolder(const std::filesystem::path& path);

class ExtractDialog : public WindowImplBase {
public:
    explicit ExtractDialog(std::filesystem::path destination) : destination_(std::move(destination)) {}
    const std::filesystem::path& Destination() const { return destination_; }

    void Notify(TNotifyUI& msg) override;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/extract.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressExtractDialog"; }
    void InitWindow() override;

private:
    void ShowDestination();
    void ShowFreeSpace();
    void Browse();
    void Confirm();

    std::filesystem::path destination_;
};
