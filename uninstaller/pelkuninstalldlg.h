// The uninstaller's window: page 1 asks to confirm, its uninstall button switches to page 2 and
// starts the interactive sequence on a worker thread, whose progress page 2 shows as a bar and a
// percentage. When the sequence reports its end the window closes itself.
//
// While the sequence runs the window cannot be closed (title-bar button disabled, the window
// manager's close and Escape refused): a close in the middle would leave a half-removed product.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dui/windowimplbase.h"
#include "uninstaller/pelkiprogress.h"

// The progress message: wParam the percentage.
constexpr UINT WM_UNINSTALL_PROGRESS = WM_USER + 666;

class PelkUnInstallDlg final : public WindowImplBase, public Pelk::PelkIProgress {
public:
    // What the uninstall button starts; by default the interactive sequence for the folder.
    using SequenceStart = void (*)(PelkUnInstallDlg& window);

    explicit PelkUnInstallDlg(std::filesystem::path installDirectory, SequenceStart start = nullptr);
    ~PelkUnInstallDlg() override;

    // Creates the 640 x 400 window titled "Pelk压缩卸载程序" with the product icon, centred.
    void CreateCentered();
    // Brings the window to the front (a second start of the uninstaller asks for this).
    void BringToFront();

    // From any thread: post the progress message, and WM_CLOSE.
    void ReportProgress(int percentage) override;
    void ReportFinished(int code) override;

    bool Started() const { return started_; }
    // True once the sequence reported its end (the self-delete may start).
    bool Finished() const { return finished_; }
    int ShownProgress() const { return highest_; }
    const std::filesystem::path& InstallDirectory() const { return installDirectory_; }

    void Notify(TNotifyUI& msg) override;

protected:
    std::wstring GetWindowClassName() const override { return L"PELK_UI_UNINSTALL_FRAME"; }
    std::wstring GetSkinFolder() const override { return L""; }
    std::wstring GetSkinFile() const override { return L"UnInstall/skin.xml"; }
    void InitWindow() override;
    void OnDestroy() override;
    bool OnCloseRequest() override { return !running_; }
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void OnUninstallButton();
    void ShowProgress(int percentage);

    std::filesystem::path installDirectory_;
    SequenceStart start_;
    bool started_ = false;
    bool running_ = false;
    bool finished_ = false;
    int highest_ = 0;
};
