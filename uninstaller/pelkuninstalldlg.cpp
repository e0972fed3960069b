/*
 * Drives the uninstaller window through its two pages and connects it to the worker thread. The
 * uninstall button marks the window started and running, disables the title-bar close, swaps page
 * 1 for page 2 and calls the start function. By default that function runs the interactive
 * sequence on a detached thread. The thread reaches the window only through ReportProgress and
 * ReportFinished, which post messages to its handle. HandleCustomMessage then updates the bar or
 * closes the window on the UI thread, and OnDestroy quits the event loop.
 */
#include "uninstaller/pelkuninstalldlg.h"

#include <QApplication>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>
#include <thread>

#include "platform/dui/paintmanager.h"
#include "platform/text/utf.h"
#include "uninstaller/uninstallsequence.h"

namespace {

void StartInteractiveSequence(PelkUnInstallDlg& window) {
    // Detached: the window outlives it (it closes only when the sequence reports its end), and the
    // sequence reaches the window only through posted messages.
    std::thread([&window] {
        PelkUninstaller::RunInteractiveUninstall(window.InstallDirectory(), window);
    }).detach();
}

}  // namespace

PelkUnInstallDlg::PelkUnInstallDlg(std::filesystem::path installDirectory, SequenceStart start)
    : installDirectory_(std::move(installDirectory)), start_(start ? start : &StartInteractiveSequence) {}

PelkUnInstallDlg::~PelkUnInstallDlg() = default;

void PelkUnInstallDlg::CreateCentered() {
    Create(nullptr, L"Pelk压缩卸载程序", WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 640, 400);
    SetIcon(Platform::WideFromPath(CPaintManagerUI::GetResourcePath() / "icons" / "pelkcompress-256.png"));
    CenterWindow();
}

void PelkUnInstallDlg::BringToFront() {
    QWidget* widget = Widget();
    // There is nothing to raise before the window has been created.
    if (!widget) return;
    if (widget->isMinimized()) widget->showNormal();
    widget->raise();
    widget->activateWindow();
}

void PelkUnInstallDlg::ReportProgress(int percentage) {
    // The int is widened through intptr_t so a negative value survives the round trip: -5 comes
    // back as -5 in HandleCustomMessage, and ShowProgress clamps it to 0.
    PostMessageW(GetHWND(), WM_UNINSTALL_PROGRESS,
                 static_cast<WPARAM>(static_cast<std::intptr_t>(percentage)));
}

void PelkUnInstallDlg::ReportFinished(int) {
    PostMessageW(GetHWND(), WM_CLOSE);
}

void PelkUnInstallDlg::InitWindow() {
    SetControlVisible(L"page1", true);
    SetControlVisible(L"page2", false);
    if (auto* bar = m_pm.FindControl<QProgressBar>(L"page2_progress")) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    SetControlText(L"page1_location", Platform::WideFromPath(installDirectory_));
    FocusControl(L"btnUnInstall");
}

void PelkUnInstallDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.sName == L"cancel") {
        if (!running_) Close(2);
    } else if (msg.sType == L"click" && msg.sName == L"btnUnInstall") {
        OnUninstallButton();
    } else if (msg.sType == L"click" && msg.sName == L"closebtn" && running_) {
        // Disabled while running; a click that still arrives is refused like any other close.
    } else {
        WindowImplBase::Notify(msg);
    }
}

void PelkUnInstallDlg::OnUninstallButton() {
    // The sequence starts at most once, so a second click on the button does nothing.
    if (started_) return;
    started_ = true;
    running_ = true;
    SetControlEnabled(L"closebtn", false);
    SetControlVisible(L"page1", false);
    SetControlVisible(L"page2", true);
    start_(*this);
}

void PelkUnInstallDlg::ShowProgress(int percentage) {
    // Out-of-range values are pinned to the bar's range set in InitWindow: 150 shows as 100.
    const int value = std::clamp(percentage, 0, 100);
    // Values posted out of order never move the bar back.
    if (value < highest_) return;
    highest_ = value;
    SetControlText(L"page2_textprocess", std::to_wstring(value) + L"%");
    if (auto* bar = m_pm.FindControl<QProgressBar>(L"page2_progress")) bar->setValue(value);
}

LRESULT PelkUnInstallDlg::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (message == WM_UNINSTALL_PROGRESS) {
        ShowProgress(static_cast<int>(static_cast<std::intptr_t>(wParam)));
        bHandled = 1;
        return 0;
    }
    if (message == WM_CLOSE) {
        running_ = false;
        // A close that arrives before the uninstall button was pressed leaves finished_ false, so
        // the entry removes no files after the loop ends.
        finished_ = started_;
        Close(1);
        bHandled = 1;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(message, wParam, lParam, bHandled);
}

void PelkUnInstallDlg::OnDestroy() {
    // Ends the entry's message loop.
    QApplication::quit();
}
