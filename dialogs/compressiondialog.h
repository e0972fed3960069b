// Settles a new archive before it is written: name and folder, format, level (directly or by two
// profiles), solid mode, volumes, and encryption. It writes nothing: result 1 leaves the chosen
// options and the output path for the caller; 2 means dismissed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/archivetypes.h"
#include "platform/dui/windowimplbase.h"

class CompressionDialog : public WindowImplBase {
public:
    CompressionDialog(PelkArchive::CompressionOptions options, std::wstring defaultName,
                      std::filesystem::path saveFolder);

    const PelkArchive::CompressionOptions& Options() const { return options_; }
    const std::filesystem::path& OutputPath() const { return outputPath_; }
    // For settings that go into an archive that already exists (adding into the open archive): only
    // the level, the profiles and solid mode apply and are shown. The name, format, folder and
    // volumes are the archive's, and so are its password and encryption, which the dialog neither
    // shows nor offers to change; a note says what is kept. No output path is asked about.
    void SetAddMode(bool archiveEncrypted) {
        addMode_ = true;
        addingToEncrypted_ = archiveEncrypted;
    }
    // What the archive will hold (for adding: the sources and the archive itself). A volume size
    // that would cut them into more volumes than a set can have is refused on OK.
    void SetSources(std::vector<std::filesystem::path> sources) { sources_ = std::move(sources); }

    void Notify(TNotifyUI& msg) override;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/create.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressCreateDialog"; }
    void InitWindow() override;

private:
    int Selected(const wchar_t* combo) const;  // -1 when missing or nothing selected
    void Select(const wchar_t* combo, int index, bool notify);
    bool Checked(const wchar_t* box, bool fallback) const;
    void ApplyFormatRule();
    void ApplyVolumeRule();
    void ShowSaveFolder();
    void Browse();
    void TogglePasswordPanel();
    void Commit();
    bool VolumeSizeFits(std::uint64_t volumeSize) const;
    void FocusVolumeInput();

    void ShowOnlyWhatAddingUses();

    PelkArchive::CompressionOptions options_;
    bool addMode_ = false;
    bool addingToEncrypted_ = false;
    std::vector<std::filesystem::path> sources_;
    std::wstring defaultName_;
    std::filesystem::path saveFolder_;
    std::filesystem::path outputPath_;
};
