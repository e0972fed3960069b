/*
 * Runs the password prompt: Ask creates, centres and runs it modally. Notify stores the typed text
 * only on ok and closes with 1, while cancel and close give 2 and leave password_ unchanged.
 */
#include "dialogs/passworddialog.h"

#include "dialogs/centeronownermonitor.h"

bool PasswordDialog::Ask(HWND owner, std::wstring& password) {
    PasswordDialog dialog;
    dialog.Create(owner, L"输入密码", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, 0, 0, 400, 210);
    CenterOnOwnerMonitor(dialog.GetHWND());
    if (dialog.ShowModal() != 1) return false;
    password = dialog.Password();
    return true;
}

void PasswordDialog::InitWindow() {
    CenterOnOwnerMonitor(GetHWND());
    // Focus starts in the password box so typing can begin at once.
    FocusControl(L"password");
}

void PasswordDialog::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && (msg.sName == L"cancel" || msg.sName == L"close")) {
        Close(2);
    } else if (msg.sType == L"click" && msg.sName == L"ok") {
        password_ = ControlText(L"password");
        Close(1);
    } else {
        WindowImplBase::Notify(msg);
    }
}
