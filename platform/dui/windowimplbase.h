// WindowImplBase: a CWindowWnd built from a skin file. Controls are found by name each time they are
// used (a missing one is skipped); their signals arrive at Notify as notifications named "click",
// "itemselect", "return", "textchanged", and "windowinit" once when the window is first shown.
// A control named "title_bar" moves a window that has no system frame (see TitleBarMover).
// Default handling: "closebtn" closes (result 2), "minbtn" minimises, "maxbtn" maximises,
// "restorebtn" restores.
#pragma once

#include <string>

#include "platform/dui/paintmanager.h"
#include "platform/dui/windowwnd.h"

class QWidget;

struct TNotifyUI {
    std::wstring sType;  // "click", "itemselect", "return", "textchanged", "windowinit"
    std::wstring sName;  // the sender's control name
    QWidget* pSender = nullptr;
};

class WindowImplBase : public CWindowWnd {
public:
    // The control's text (buttons, labels, edits), or empty when it is missing.
    std::wstring ControlText(const std::wstring& name) const;
    void SetControlText(const std::wstring& name, const std::wstring& text);
    void SetControlEnabled(const std::wstring& name, bool enabled);
    void SetControlVisible(const std::wstring& name, bool visible);
    void FocusControl(const std::wstring& name);
    CPaintManagerUI& PaintManager() { return m_pm; }

    virtual void Notify(TNotifyUI& msg);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Skin file = GetSkinFolder() + GetSkinFile(), relative to the resource path.
    virtual std::wstring GetSkinFolder() const { return L""; }
    virtual std::wstring GetSkinFile() const = 0;
    // After the window was first shown, before the "windowinit" notification.
    virtual void InitWindow() {}
    virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // Run by Close, exactly once per window, before it hides (see CWindowWnd::OnClosing).
    virtual void OnClose() {}
    virtual void OnDestroy() {}
    virtual void OnSize(int width, int height) { (void)width, (void)height; }

    void OnCreate() override;
    void OnFirstShow() override;
    void OnClosing() override { OnClose(); }
    void OnResize(int width, int height) override { OnSize(width, height); }
    void OnDestroyWindow() override;

    CPaintManagerUI m_pm;

private:
    void ConnectNotifications();
    void Raise(const wchar_t* type, QWidget* sender);
};
