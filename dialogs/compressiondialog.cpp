/*
 * Collects the settings for a new archive, or for an addition to an open one, into
 * CompressionOptions and an output path. InitWindow loads the given options into the controls.
 * Notify routes clicks and selections to rules that keep the name's extension, name encryption and
 * the volume text in step with the choices. Commit reads everything back, validates it and closes
 * with 1. Select with notify sends a synthetic item-select message through Notify, so the rules
 * run the same way whether the user or the code changes a combo.
 */
#include "dialogs/compressiondialog.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStorageInfo>
#include <system_error>

#include "app/displayformat.h"
#include "app/pathtext.h"
#include "dialogs/filepicker.h"
#include "dialogs/volumesize.h"
#include "engine/volumelimit.h"
#include "platform/dui/messagebox.h"
#include "platform/text/utf.h"

namespace {

// Level for each item of the level combo, in order. Commit indexes this array by the selected
// item.
constexpr int kLevels[] = {0, 3, 5, 7, 9};

// Inverse of kLevels for the listed levels. Any other level falls to item 4, so a level of 6 is
// shown as item 4 and committed as 9.
int LevelItem(int level) {
    switch (level) {
        case 0:
            return 0;
        case 3:
            return 1;
        case 5:
            return 2;
        case 7:
            return 3;
        default:
            return 4;
    }
}

std::wstring Extension(bool zip) {
    return zip ? L".zip" : L".7z";
}

}  // namespace

CompressionDialog::CompressionDialog(PelkArchive::CompressionOptions options, std::wstring defaultName,
                                     std::filesystem::path saveFolder)
    : options_(std::move(options)),
      defaultName_(std::move(defaultName)),
      saveFolder_(std::move(saveFolder)) {}

int CompressionDialog::Selected(const wchar_t* combo) const {
    const auto* box = m_pm.FindControl<QComboBox>(combo);
    return box ? box->currentIndex() : -1;
}

// Selects an item; with `notify` the item-select rule of that control runs as if the user chose it.
void CompressionDialog::Select(const wchar_t* combo, int index, bool notify) {
    // Signals are blocked around the change, and the earlier block state is restored afterwards.
    // With notify, exactly one itemselect message then goes through Notify.
    auto* box = m_pm.FindControl<QComboBox>(combo);
    if (!box) return;
    const bool blocked = box->blockSignals(true);
    box->setCurrentIndex(index);
    box->blockSignals(blocked);
    if (!notify) return;
    TNotifyUI msg{L"itemselect", combo, box};
    Notify(msg);
}

bool CompressionDialog::Checked(const wchar_t* box, bool fallback) const {
    const auto* button = m_pm.FindControl<QAbstractButton>(box);
    return button ? button->isChecked() : fallback;
}

void CompressionDialog::InitWindow() {
    const bool zip = options_.format != PelkArchive::ArchiveFormat::SevenZip;
    // Each notified Select runs its rule. The name that the format rule writes is replaced just
    // below by the default name with the chosen extension.
    Select(L"format", zip ? 1 : 0, true);
    Select(L"level", LevelItem(options_.level), true);
    SetControlText(L"filename", defaultName_ + Extension(zip));
    Select(L"encryption", options_.encryption == PelkArchive::EncryptionMethod::ZipCrypto ? 1 : 0, true);
    Select(L"volume", 0, true);
    // Replaces the preset text that the volume rule just copied with the size from the given
    // options.
    SetControlText(L"volume_input", FormatVolumeSize(options_.volumeSize).toStdWString());
    if (auto* solid = m_pm.FindControl<QAbstractButton>(L"solid")) solid->setChecked(options_.solid);
    if (auto* custom = m_pm.FindControl<QRadioButton>(L"profile_custom")) custom->setChecked(true);
    ShowSaveFolder();
    if (addMode_) {
        ShowOnlyWhatAddingUses();
        return;
    }
    // Last: selecting the volume preset above moves the focus to the volume field.
    if (auto* name = m_pm.FindControl<QLineEdit>(L"filename")) {
        name->setFocus();
        name->selectAll();
    }
}

void CompressionDialog::ShowOnlyWhatAddingUses() {
    for (const wchar_t* name :
         {L"filenameLabel", L"filename", L"formatLabel", L"format", L"volumeLabel", L"volume",
          L"volume_input", L"password_panel", L"add_password", L"save_path", L"free_space", L"browse"})
        SetControlVisible(name, false);
    // The note goes into the name row's layout with stretch 1. Without that layout no note is
    // added and focus is not moved to the level.
    auto* row = Widget()->findChild<QBoxLayout*>(QStringLiteral("nameRow"));
    if (!row) return;
    auto* note = new QLabel(addingToEncrypted_
                                ? QStringLiteral("文件将添加到当前压缩包，沿用它的格式、密码和加密方式。")
                                : QStringLiteral("文件将添加到当前压缩包，沿用它的格式。"));
    note->setObjectName(QStringLiteral("add_note"));
    note->setWordWrap(true);
    row->addWidget(note, 1);
    if (auto* level = m_pm.FindControl<QComboBox>(L"level")) level->setFocus();
}

void CompressionDialog::ApplyFormatRule() {
    const bool zip = Selected(L"format") == 1;
    // Only the stem is kept, so "report.7z" becomes "report.zip" when zip is chosen. An empty
    // field takes the default name.
    std::wstring stem = Platform::WideFromPath(Platform::PathFromWide(ControlText(L"filename")).stem());
    if (stem.empty()) stem = defaultName_;
    SetControlText(L"filename", stem + Extension(zip));
    SetControlEnabled(L"encrypt_names", !zip);
    // Zip gets no name encryption: the box is disabled and unchecked with its signals blocked, so
    // the uncheck raises no message.
    if (auto* names = m_pm.FindControl<QAbstractButton>(L"encrypt_names"); names && zip) {
        const bool blocked = names->blockSignals(true);
        names->setChecked(false);
        names->blockSignals(blocked);
    }
}

void CompressionDialog::ApplyVolumeRule() {
    auto* volume = m_pm.FindControl<QComboBox>(L"volume");
    // Index -1 leaves the typed size alone. A preset copies its visible text, which Commit parses
    // like typed input.
    if (!volume || volume->currentIndex() < 0) return;
    SetControlText(L"volume_input", volume->currentText().toStdWString());
    FocusVolumeInput();
}

void CompressionDialog::ShowSaveFolder() {
    const QString folder = QStringFromPath(saveFolder_);
    SetControlText(L"save_path", L"保存位置: " + folder.toStdWString());  // elided by its label
    std::error_code error;
    // The error_code overload keeps a missing folder from throwing. Free space shows "--" unless
    // the folder exists and its volume is valid and ready.
    const bool exists = std::filesystem::is_directory(saveFolder_, error);
    const QStorageInfo volume(folder);
    SetControlText(L"free_space", exists && volume.isValid() && volume.isReady()
                                      ? L"剩余:" + FormatByteSize(volume.bytesAvailable()).toStdWString()
                                      : L"剩余: --");
}

void CompressionDialog::Browse() {
    const QString picked = ChooseFolder(Widget(), QStringLiteral("选择保存目录"),
                                        QStringFromPath(saveFolder_), *m_pm.GetDPIObj());
    // An empty result means the picker was cancelled, and the folder stays as it was.
    if (picked.isEmpty()) return;
    saveFolder_ = PathFromQString(picked);
    ShowSaveFolder();
}

void CompressionDialog::TogglePasswordPanel() {
    QWidget* panel = m_pm.FindControl(L"password_panel");
    if (!panel) return;
    panel->setVisible(!panel->isVisible());
    // Hiding the panel ends here. When it is shown, an encryption item is preselected silently if
    // none is selected, then the password field gets focus.
    if (!panel->isVisible()) return;
    if (Selected(L"encryption") < 0) Select(L"encryption", 0, false);
    FocusControl(L"password");
}

void CompressionDialog::FocusVolumeInput() {
    if (auto* input = m_pm.FindControl<QLineEdit>(L"volume_input")) {
        input->setFocus();
        input->selectAll();
    }
}

bool CompressionDialog::VolumeSizeFits(std::uint64_t volumeSize) const {
    // A size of 0 means no volumes and always fits. Otherwise the total size of sources_ is
    // checked against the engine's volume limit.
    return volumeSize == 0 ||
           !PelkArchive::ExceedsVolumeLimit(PelkArchive::SourceBytes(sources_), volumeSize);
}

void CompressionDialog::Commit() {
    using PelkArchive::ArchiveFormat;
    using PelkArchive::EncryptionMethod;
    const bool zip = Selected(L"format") == 1;
    options_.format = zip ? ArchiveFormat::Zip : ArchiveFormat::SevenZip;
    // Without a level control the level is 5. With one, an unselected combo (-1) clamps to item 0,
    // which gives level 0.
    if (m_pm.FindControl(L"level")) {
        options_.level = kLevels[std::clamp(Selected(L"level"), 0, 4)];
    } else {
        options_.level = 5;
    }
    options_.password = ControlText(L"password");
    // Header encryption needs 7z and a checked box. Solid defaults to true when its box is
    // missing.
    options_.encryptHeaders = !zip && Checked(L"encrypt_names", false);
    options_.solid = Checked(L"solid", true);
    // An empty password means no encryption, whatever the combo shows. Item 1 is ZipCrypto, and
    // any other item, including none, is AES-256.
    options_.encryption = options_.password.empty()      ? EncryptionMethod::None
                          : Selected(L"encryption") == 1 ? EncryptionMethod::ZipCrypto
                                                         : EncryptionMethod::Aes256;
    const auto volumeSize = ParseVolumeSize(QString::fromStdWString(ControlText(L"volume_input")));
    // On a refused size the dialog stays open with focus on the size field. The options_ fields
    // set above keep their new values.
    if (!volumeSize) {
        MessageBoxW(GetHWND(),
                    L"请输入有效的分卷大小，例如 200 MB、1.5 GB 或 512 KB。\n输入 0 或“不分卷”可关闭分卷。",
                    L"分卷大小格式不正确", MB_ICONWARNING);
        FocusVolumeInput();
        return;
    }
    if (!VolumeSizeFits(*volumeSize)) {
        MessageBoxW(
            GetHWND(),
            L"分卷大小太小：所选文件需要分成超过 999 个分卷。\n请输入更大的分卷大小，或输入 0 不分卷。",
            L"Pelk压缩", MB_ICONWARNING);
        FocusVolumeInput();
        return;
    }
    options_.volumeSize = *volumeSize;

    std::wstring name = m_pm.FindControl(L"filename") ? ControlText(L"filename") : defaultName_;
    if (name.empty()) name = defaultName_;
    const std::wstring chosen = Extension(zip);
    std::filesystem::path file = Platform::PathFromWide(name);
    const std::wstring current = QStringFromPath(file.extension()).toLower().toStdWString();
    // The extension is compared in lower case. With 7z chosen, "Backup.ZIP" becomes "Backup.7z" in
    // the same subfolder and "notes.txt" becomes "notes.txt.7z". A matching extension keeps its
    // case.
    if (current == L".7z" || current == L".zip") {
        if (current != chosen)
            file = file.parent_path() / Platform::PathFromWide(Platform::WideFromPath(file.stem()) + chosen);
    } else {
        file = Platform::PathFromWide(name + chosen);
    }
    const auto output = saveFolder_ / file;

    if (!addMode_) {
        std::error_code error;
        // symlink_status makes a link count as existing even when it is dangling. A failure other
        // than not-found stops with a warning, and answering no to the overwrite question leaves
        // the dialog open.
        const auto status = std::filesystem::symlink_status(output, error);
        if (error && error != std::errc::no_such_file_or_directory) {
            MessageBoxW(GetHWND(), L"无法访问目标位置，请选择其他位置。", L"Pelk压缩", MB_ICONWARNING);
            return;
        }
        if (std::filesystem::exists(status) && MessageBoxW(GetHWND(), L"目标压缩包已存在，是否覆盖？",
                                                           L"Pelk压缩", MB_ICONQUESTION | MB_YESNO) != IDYES)
            return;
    }
    // outputPath_ is set only on this path, just before closing with 1.
    outputPath_ = output;
    Close(1);
}

void CompressionDialog::Notify(TNotifyUI& msg) {
    const std::wstring& name = msg.sName;
    if (msg.sType == L"click") {
        // Close(2) means dismissed. A handled click returns without reaching the base class.
        if (name == L"cancel" || name == L"close") {
            Close(2);
        } else if (name == L"browse") {
            Browse();
        } else if (name == L"add_password") {
            TogglePasswordPanel();
        } else if (name == L"profile_fast" || name == L"profile_small") {
            // Profiles pick level item 1 (level 3) or item 4 (level 9) without notify, so the
            // custom radio is not checked by this change.
            Select(L"level", name == L"profile_fast" ? 1 : 4, false);
        } else if (name == L"ok") {
            Commit();
        } else {
            WindowImplBase::Notify(msg);
        }
        return;
    }
    if (msg.sType == L"itemselect") {
        if (name == L"format") ApplyFormatRule();
        if (name == L"volume") ApplyVolumeRule();
        // A level chosen by the user, or by a notified Select, marks the profile as custom.
        if (name == L"level") {
            if (auto* custom = m_pm.FindControl<QRadioButton>(L"profile_custom")) custom->setChecked(true);
        }
    }
    // Item selections reach the base class after the rules have run.
    WindowImplBase::Notify(msg);
}
