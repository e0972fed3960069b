/*
 * Keeps a label's visible text elided to its current width, while the full text stays in text_ and
 * the tooltip; the event filter re-elides it on each resize.
 */
#include "mainwindow/statuslineelider.h"

#include <QEvent>
#include <QLabel>

StatusLineElider::StatusLineElider(QLabel* label) : QObject(label), label_(label) {
    label->installEventFilter(this);
}

void StatusLineElider::SetText(const QString& text) {
    text_ = text;
    label_->setToolTip(text);
    Elide();
}

StatusLineElider* StatusLineElider::Of(QLabel* label) {
    for (QObject* child : label->children()) {
        if (auto* elider = dynamic_cast<StatusLineElider*>(child)) return elider;
    }
    return nullptr;
}

bool StatusLineElider::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) Elide();
    // The base filter returns false, so the label still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void StatusLineElider::Elide() {
    label_->setText(label_->fontMetrics().elidedText(text_, Qt::ElideRight, label_->width()));
}
