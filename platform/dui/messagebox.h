// MessageBoxW's shape over QMessageBox, plus what the Windows call has no room for: a secondary
// text under the main one, and a check box. Tests install an answerer that records each box and
// answers it, so nothing ever blocks on a box.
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
    UINT type = 0;            // buttons | icon
    std::wstring detail;      // secondary text, smaller and grey under `text`; none when empty
    std::wstring checkLabel;  // a check box under the texts with this label; none when empty
    bool checked = false;     // the check box's state when the box was answered
};

// Shows a modal box on the window thread and returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBoxW(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// The same for a box with a detail or a check box: returns the button as MessageBoxW does and
// leaves the check box's final state in `record.checked` (unchecked at first).
int ShowMessageBox(MessageBoxRecord& record);

// With an answerer installed, no box is shown: the answerer gets the record, returns the button
// and may set `checked`. Pass an empty function to show real boxes again.
void SetMessageBoxAnswerer(std::function<int(MessageBoxRecord&)> answerer);
