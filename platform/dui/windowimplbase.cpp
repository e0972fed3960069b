/*
 * Turns a skin file into a working window. OnCreate loads the skin, wires each named control's
 * signals to Raise, and attaches a title-bar mover to frameless windows. Every notification goes
 * through the virtual Notify; its default here handles only the frame buttons. The control helpers
 * look a control up by name on every call, and do nothing or return empty when it is missing.
 * Messages go first to HandleCustomMessage and fall back to CWindowWnd::HandleMessage.
 */
#include "platform/dui/windowimplbase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "platform/dui/titlebarmover.h"

void WindowImplBase::OnCreate() {
    // The skin must load before ConnectNotifications, which walks the loaded root. A skin that
    // fails to load leaves no root and so no connections.
    m_pm.LoadSkin(Widget(), GetSkinFolder() + GetSkinFile());
    ConnectNotifications();
    // A window without a system frame is moved by the title bar its skin draws.
    if (QWidget* titleBar = m_pm.FindControl(L"title_bar"); titleBar && !(Style() & WS_CAPTION))
        new Dui::TitleBarMover(titleBar, Widget(), Style() & WS_MAXIMIZEBOX);
}

void WindowImplBase::Raise(const wchar_t* type, QWidget* sender) {
    // The name is the sender's object name. With no sender it is empty, as for windowinit from a
    // window whose skin did not load.
    TNotifyUI msg{type, sender ? sender->objectName().toStdWString() : L"", sender};
    Notify(msg);
}

void WindowImplBase::ConnectNotifications() {
    QWidget* root = m_pm.Root();
    if (!root) return;
    // findChildren is recursive, so nested controls are wired too. Unnamed ones are skipped, since
    // notifications identify controls by name.
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (control->objectName().isEmpty()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // Each connection uses Widget() as its context, so Qt drops it when the host widget is
            // destroyed. The lambda's captured this then stops being called.
            QObject::connect(button, &QAbstractButton::clicked, Widget(),
                             [this, button] { Raise(L"click", button); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QObject::connect(edit, &QLineEdit::returnPressed, Widget(),
                             [this, edit] { Raise(L"return", edit); });
            QObject::connect(edit, &QLineEdit::textChanged, Widget(),
                             [this, edit] { Raise(L"textchanged", edit); });
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // Combo boxes, list widgets and tree widgets all report itemselect; Notify tells them
            // apart by sName.
            QObject::connect(combo, &QComboBox::currentIndexChanged, Widget(),
                             [this, combo] { Raise(L"itemselect", combo); });
        } else if (auto* list = qobject_cast<QListWidget*>(control)) {
            QObject::connect(list, &QListWidget::itemSelectionChanged, Widget(),
                             [this, list] { Raise(L"itemselect", list); });
        } else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
            QObject::connect(tree, &QTreeWidget::itemSelectionChanged, Widget(),
                             [this, tree] { Raise(L"itemselect", tree); });
        }
    }
}

void WindowImplBase::OnFirstShow() {
    // InitWindow runs before windowinit is raised, so Notify already sees what InitWindow set up.
    InitWindow();
    Raise(L"windowinit", m_pm.Root());
}

void WindowImplBase::OnDestroyWindow() {
    OnDestroy();
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    // Only clicks are handled here, and nothing at all once the host widget is gone.
    if (msg.sType != L"click" || !Widget()) return;
    if (msg.sName == L"closebtn") {
        // Closes with result 2, the same result the host gives for Escape and for the window
        // manager's close.
        Close(2);
    } else if (msg.sName == L"minbtn") {
        Widget()->showMinimized();
    } else if (msg.sName == L"maxbtn") {
        Widget()->showMaximized();
    } else if (msg.sName == L"restorebtn") {
        Widget()->showNormal();
    }
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL handled = 0;
    const LRESULT result = HandleCustomMessage(message, wParam, lParam, handled);
    // Unhandled messages go to CWindowWnd::HandleMessage, which answers 0.
    return handled ? result : CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    bHandled = 0;
    return 0;
}

std::wstring WindowImplBase::ControlText(const std::wstring& name) const {
    QWidget* control = m_pm.FindControl(name);
    // Tried in this order; a combo box gives its current text. A missing control is null at every
    // cast and yields empty.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdWString();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdWString();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdWString();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdWString();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->toPlainText().toStdWString();
    return {};
}

void WindowImplBase::SetControlText(const std::wstring& name, const std::wstring& text) {
    QWidget* control = m_pm.FindControl(name);
    const QString value = QString::fromStdWString(text);
    // Writing a combo box sets its edit text, while ControlText reads its current text. A missing
    // control, or a type not listed here, is left as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(value);
}

void WindowImplBase::SetControlEnabled(const std::wstring& name, bool enabled) {
    // A name with no control is ignored, as in the two helpers below.
    if (QWidget* control = m_pm.FindControl(name)) control->setEnabled(enabled);
}

void WindowImplBase::SetControlVisible(const std::wstring& name, bool visible) {
    if (QWidget* control = m_pm.FindControl(name)) control->setVisible(visible);
}

void WindowImplBase::FocusControl(const std::wstring& name) {
    if (QWidget* control = m_pm.FindControl(name)) control->setFocus();
}
