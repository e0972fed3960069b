/*
 * Lets the user edit or browse for an extraction folder, and shows the free space of the disk
 * behind whatever is typed. InitWindow fills the edit box from destination_ and then fills the
 * free-space label. Browse replaces destination_ with the folder picked and refreshes both.
 * Confirm takes the typed text as destination_ and refuses an empty text or an existing
 * non-folder. Notify closes with 2 on cancel or close and sends browse and ok clicks to their
 * handlers.
 */
#include "dialogs/extractdialog.h"

#include <QLineEdit>
#include <QStorageInfo>
#include <system_error>

#include "app/displayformat.h"
#include "app/pathtext.h"
#include "dialogs/filepicker.h"
#include "platform/dui/messagebox.h"
#include "platform/text/utf.h"

std::filesystem::path NearestExistingFolder(const std::filesystem::path& path) {
    if (path.empty()) return {};
    std::error_code error;
    std::filesystem::path candidate = path;
    // An existing file is probed from its parent folder. A path that does not exist yet is walked
    // upward from itself, so a folder still to be created reports its nearest existing ancestor.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error))
        candidate = path.parent_path();
    while (!candidate.empty()) {
        if (std::filesystem::is_directory(candidate, error)) return candidate;
        const auto parent = candidate.parent_path();
        // Stops once parent_path no longer shortens the path, as at a root, so the loop cannot
        // spin.
        if (parent == candidate) break;
        candidate = parent;
    }
    // Reached when no ancestor is a folder. For a relative path root_path is empty, which
    // ShowFreeSpace treats as no volume.
    return path.root_path();
}

void ExtractDialog::InitWindow() {
    ShowDestination();
    ShowFreeSpace();
}

void ExtractDialog::ShowDestination() {
    SetControlText(L"destination", Platform::WideFromPath(destination_));
    if (auto* edit = m_pm.FindControl<QLineEdit>(L"destination")) {
        edit->setFocus();
        edit->selectAll();
    }
}

void ExtractDialog::ShowFreeSpace() {
    const std::wstring typed = ControlText(L"destination");
    // An emptied edit box falls back to the stored destination, so the label still describes a
    // place.
    const auto folder = typed.empty() ? destination_ : Platform::PathFromWide(typed);
    const auto probe = NearestExistingFolder(folder);
    const QStorageInfo volume(QString::fromStdString(probe.string()));
    // An empty probe, an invalid volume or one that is not ready shows dashes instead of a number.
    if (probe.empty() || !volume.isValid() || !volume.isReady()) {
        SetControlText(L"free_space", L"剩余: --");
        return;
    }
    SetControlText(L"free_space", L"剩余:" + FormatByteSize(volume.bytesAvailable()).toStdWString());
}

void ExtractDialog::Browse() {
    const auto start = NearestExistingFolder(destination_);
    const QString picked =
        ChooseFolder(Widget(), QStringLiteral("选择解压目录"), QStringFromPath(start), *m_pm.GetDPIObj());
    if (picked.isEmpty()) return;
    destination_ = PathFromQString(picked);
    ShowDestination();
    ShowFreeSpace();
}

void ExtractDialog::Confirm() {
    const std::wstring typed = ControlText(L"destination");
    if (typed.empty()) {
        MessageBoxW(GetHWND(), L"请输入解压目标路径。", L"Pelk压缩", MB_ICONWARNING);
        return;
    }
    // Read from the edit box, so text typed after a Browse wins over the picked folder.
    destination_ = Platform::PathFromWide(typed);
    std::error_code error;
    // A path that does not exist yet passes. With an error_code, exists reports false on failure,
    // so only a readable non-folder is refused.
    if (std::filesystem::exists(destination_, error) && !std::filesystem::is_directory(destination_, error)) {
        MessageBoxW(GetHWND(), L"目标路径不是文件夹，请选择其他位置。", L"Pelk压缩", MB_ICONWARNING);
        return;
    }
    ShowFreeSpace();
    Close(1);
}

void ExtractDialog::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && (msg.sName == L"cancel" || msg.sName == L"close")) {
        Close(2);
    } else if (msg.sType == L"click" && msg.sName == L"browse") {
        Browse();
    } else if (msg.sType == L"click" && msg.sName == L"ok") {
        Confirm();
    } else {
        WindowImplBase::Notify(msg);
    }
}
