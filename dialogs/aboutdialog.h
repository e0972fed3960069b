// Shows the installed version, read from the version library each time the dialog opens.
#pragma once

#include "platform/dui/windowimplbase.h"

class AboutDialog : public WindowImplBase {
public:
    using VersionSource = const char16_t* (*)();
    // The version library's GetPelkVersion unless another source is given.
    explicit AboutDialog(VersionSource source = nullptr);

    // Creates the dialog owned by `owner` ("关于", 440 x 260), centres and runs it.
    static void Show(HWND owner);

    void Notify(TNotifyUI& msg) override;

protected:
    std::wstring GetSkinFile() const override { return L"pelkcompress/about.xml"; }
    std::wstring GetWindowClassName() const override { return L"PelkCompressAboutDialog"; }
    void InitWindow() override;

private:
    VersionSource source_;
};
