/*
 * An event filter on a title bar turns left-button drags there into window moves, and
 * double-clicks into maximise or restore. A press first asks the platform for a system move. Only
 * when that is refused do later mouse moves move the window by hand, keeping the offset taken at
 * the press.
 */
#include "platform/dui/titlebarmover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace Dui {

TitleBarMover::TitleBarMover(QWidget* titleBar, QWidget* window, bool maximizable)
    : QObject(titleBar), window_(window), maximizable_(maximizable) {
    titleBar->installEventFilter(this);
}

bool TitleBarMover::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() != Qt::LeftButton) break;
            QWindow* handle = window_->windowHandle();
            // following_ is true only when there is no native window or startSystemMove refused.
            following_ = !(handle && handle->startSystemMove());
            // Keeps the window's corner at the same distance from the mouse. Pressed at (500,20)
            // with the frame at (450,0), the offset is (50,20), and a move to (600,30) puts the
            // window at (550,10).
            grabOffset_ = press->globalPosition().toPoint() - window_->frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            if (!following_ || !(move->buttons() & Qt::LeftButton)) break;
            window_->move(move->globalPosition().toPoint() - grabOffset_);
            return true;
        }
        case QEvent::MouseButtonRelease:
            following_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            if (!maximizable_) break;
            // Toggles between maximised and normal.
            window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
            return true;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace Dui
