/*
 * Sets up and runs the about dialog. The constructor picks where the version text comes from, Show
 * runs a modal instance owned by a window, and InitWindow writes the version into the "version"
 * control each time the window is built.
 */
#include "dialogs/aboutdialog.h"

#include "app/pelkversion/pelkversion.h"

// A null source falls back to GetPelkVersion, so source_ is never null when InitWindow calls it.
AboutDialog::AboutDialog(VersionSource source) : source_(source ? source : &GetPelkVersion) {}

void AboutDialog::Show(HWND owner) {
    AboutDialog dialog;
    dialog.Create(owner, L"关于", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 440, 260);
    dialog.CenterWindow();
    dialog.ShowModal();
}

void AboutDialog::InitWindow() {
    const char16_t* version = source_();
    std::wstring text = L"版本号：";
    // A null version shows "--". Otherwise each UTF-16 code unit is copied as one wchar_t until
    // the terminating zero.
    if (!version) text += L"--";
    for (; version && *version; ++version)
        text.push_back(static_cast<wchar_t>(*version));
    SetControlText(L"version", text);
}

void AboutDialog::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && (msg.sName == L"ok" || msg.sName == L"close")) {
        Close(1);
    } else {
        WindowImplBase::Notify(msg);
    }
}
