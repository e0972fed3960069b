/*
 * Moves a window so that it is centred on one screen's available area, without resizing it. The
 * screen is chosen from an anchor point: the visible owner's centre, or else the cursor.
 */
#include "dialogs/centeronownermonitor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterOnOwnerMonitor(HWND window) {
    if (!IsWindow(window)) return;
    QWidget* widget = Dui::WidgetFromHandle(window);
    const QWidget* owner = widget->parentWidget();
    // A hidden owner is treated like no owner, so the anchor becomes the cursor position.
    const QPoint anchor = owner && owner->isVisible() ? owner->frameGeometry().center() : QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    // No screen contains the anchor, for example when the owner's centre lies outside every
    // screen. Fall back to the owner's screen, then to the primary screen.
    if (!screen) screen = owner && owner->isVisible() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = widget->frameGeometry();
    // Integer halving: a 1920-wide area starting at 0 and a 440-wide frame put the left edge at
    // 740.
    widget->move(area.left() + (area.width() - frame.width()) / 2,
                 area.top() + (area.height() - frame.height()) / 2);
}
