// A window without a system frame is moved by its own title bar: a left-button drag on the bar (not
// on its buttons, which take the press themselves) moves the window. The window manager does the
// move where it can (Qt's system move); elsewhere the window follows the mouse itself. A double-click
// maximises or restores a window that can be maximised.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace Dui {

class TitleBarMover final : public QObject {
public:
    // Watches `titleBar` and moves `window`; owned by the title bar.
    TitleBarMover(QWidget* titleBar, QWidget* window, bool maximizable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool maximizable_;
    bool following_ = false;  // the platform cannot move it: the window follows the mouse
    QPoint grabOffset_;       // from the window's corner to the mouse when the drag began
};

}  // namespace Dui
