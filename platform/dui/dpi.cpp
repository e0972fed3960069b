/*
 * Turns the screen's logical DPI into a percentage of 96, never below 100.
 */
#include "platform/dui/dpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CDPI::UpdateFrom(const QWidget* widget) {
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen || screen->devicePixelRatio() > 1.0) {
        scale_ = 100;  // the platform scales already
        return;
    }
    // 120 dpi gives 125; 72 dpi gives 75, which is raised to 100.
    scale_ = qMax(100, qRound(screen->logicalDotsPerInch() * 100 / 96));
}
