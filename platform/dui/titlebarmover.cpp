#include "mainwindow/titlebarmover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

TitleBarMover::TitleBarMover(QWidget* window) : QObject(window), window_(window) {}

bool TitleBarMover::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (QWindow* handle = window_->windowHandle()) handle->startSystemMove();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
