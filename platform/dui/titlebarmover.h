// The main window has no system frame: its own title bar moves it (a double-click maximises or
// restores it).
#pragma once

#include <QObject>

class QWidget;

class TitleBarMover final : public QObject {
public:
    explicit TitleBarMover(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
