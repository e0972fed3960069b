// CWindowWnd: a top-level window with a handle, created with a title, style flags, a size and an
// owner, shown modeless or modal, and closed with a result. The Qt widget behind it lives on the
// application's thread; messages reach HandleMessage.
#pragma once

#include <QSize>
#include <Qt>
#include <memory>
#include <string>
#include <vector>

#include "platform/dui/windowmessages.h"

class QWidget;
class QEventLoop;

constexpr UINT WS_POPUP = 0x80000000;
constexpr UINT WS_CAPTION = 0x00C00000;
constexpr UINT WS_SYSMENU = 0x00080000;
constexpr UINT WS_MINIMIZEBOX = 0x00020000;
constexpr UINT WS_MAXIMIZEBOX = 0x00010000;
constexpr UINT WS_THICKFRAME = 0x00040000;
constexpr UINT WS_VISIBLE = 0x10000000;
constexpr UINT WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr UINT WS_EX_TOOLWINDOW = 0x00000080;
constexpr UINT WS_EX_APPWINDOW = 0x00040000;

namespace Dui {
// The toolkit's window flags for a window of this style: without WS_CAPTION no system frame;
// with it, a title bar whose buttons follow the style (a tool window gets no minimise or maximise).
Qt::WindowFlags WindowFlagsFor(HWND owner, UINT style, UINT exStyle);
// `size` cut to the available area of the window's screen: no window starts larger than the screen.
QSize FitToScreen(QSize size, const QWidget* window);
}  // namespace Dui

class CWindowWnd {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    // Without WS_CAPTION the window has no system frame (its skin draws the title bar). Sizes are
    // scaled for the screen. Returns the new handle.
    HWND Create(HWND owner, const std::wstring& title, UINT style, UINT exStyle, int x = 0, int y = 0,
                int width = 0, int height = 0);
    HWND GetHWND() const { return handle_; }
    UINT Style() const { return style_; }
    QWidget* Widget() const { return widget_; }

    void ShowWindow(bool show = true);
    // Runs until Close; returns the value given to it (2 when closed by the window manager). With
    // `showAfterMs`, the window appears only when it is still open after that many milliseconds
    // (a job that ends at once flashes no window).
    UINT ShowModal(int showAfterMs = 0);
    // Runs OnClosing, then hides and destroys the window; a running ShowModal returns `result`.
    // Only the first call closes: later ones (and a close while closing) do nothing.
    void Close(UINT result = 1);
    void CenterWindow();
    void SetIcon(const std::wstring& iconFile);

    // Called for each message posted or sent to the window.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual std::wstring GetWindowClassName() const = 0;
    // After the widget exists, before it is shown.
    virtual void OnCreate() {}
    // The first time the window is shown.
    virtual void OnFirstShow() {}
    // A close requested by the window manager or by Escape: return false to keep the window open.
    virtual bool OnCloseRequest() { return true; }
    // Once per window, at the start of Close, whoever asked for it (a button, the window manager,
    // Escape): the window is still shown as the user left it. A window destroyed without being
    // closed never gets it.
    virtual void OnClosing() {}
    virtual void OnResize(int width, int height) { (void)width, (void)height; }
    // Files dropped on a window that accepts drops (WM_DROPFILES), in drop order; never those of a
    // drag that started in the same window.
    virtual void OnDropFiles(const std::vector<std::wstring>& paths) { (void)paths; }
    // While the handle is still valid, before the widget goes.
    virtual void OnDestroyWindow() {}
    // After the window is gone; an object that owns itself may delete itself here.
    virtual void OnFinalMessage(HWND window) { (void)window; }

private:
    friend class HostWidget;
    void Destroy();

    HWND handle_ = nullptr;
    UINT style_ = 0;
    QWidget* widget_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    UINT modalResult_ = 2;
    bool shownOnce_ = false;
    bool closing_ = false;
};
