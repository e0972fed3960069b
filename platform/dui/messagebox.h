// MessageBoxW's shape over QMessageBox. Tests install an answerer that records each box and answers
// it, so nothing ever blocks on a box.
#pragma once

#include <functional>
#include <string>

#include "platform/dui/windowmessages.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;  // buttons | icon
};

// Shows a modal box on the window thread and returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// With an answerer installed, MessageBoxW shows nothing and returns what it answers. Pass an empty
// function to show real boxes again.
void SetMessageBoxAnswerer(std::function<int(const MessageBoxRecord&)> answerer);
