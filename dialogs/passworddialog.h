// Asks for the password of an encrypted archive. Result 1: `Password()` holds what was typed (it
// may be empty; the caller decides what that means). Result 2: dismissed.
#pragma once

#include <string>

#include "platform/dui/windowimplbase.h"

class PasswordDialog : public WindowImplBase {
public:
    const std::wstring& Password() const { return password_; }

    // Creates the dialog owned by `owner` ("输入密码", 400 x 210), centres it on the owner's screen
    // and runs it; true with `password` set when confirmed.
    static bool Ask(HWND owner, std::wstring& password);

    void Notify(TNotifyUI& msg) override;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/password.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressPasswordDialog"; }
    void InitWindow() override;

private:
    std::wstring password_;
};
