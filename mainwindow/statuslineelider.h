// The status line takes the width its row leaves and never asks for more (the skin gives it that
// size policy), so a long text cannot widen the window: the text is elided at its end to the
// label's width, whenever that changes, and the whole of it stays in the tooltip.
#pragma once

#include <QObject>
#include <QString>

class QLabel;

class StatusLineElider final : public QObject {
public:
    // Owned by `label`.
    explicit StatusLineElider(QLabel* label);
    void SetText(const QString& text);
    // The elider installed on `label`, if any.
    static StatusLineElider* Of(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Elide();

    QLabel* label_;
    QString text_;
};
