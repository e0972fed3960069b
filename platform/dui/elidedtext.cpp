/*
 * Shortens single-line text to the width a label or line edit has room for, placing the ellipsis
 * by the widget's "elide" property. While the text is shortened, the whole text is shown as a
 * tooltip. Both controls build ShownText from Elided and use it both to paint and to decide on the
 * tooltip. Where no shortening applies, painting is handed back to the base class.
 */
#include "platform/dui/elidedtext.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <algorithm>

namespace Dui {

namespace {

constexpr char kElideProperty[] = "elide";

// The text as it fits WIDTH: whole when it measures no more than the width (the shortening itself
// measures in fractions and would cut a text of exactly that width), else shortened to the width.
QString Elided(const QWidget* control, const QString& text, int width) {
    const QFontMetrics metrics = control->fontMetrics();
    // A negative room, as a very narrow control gives, is treated as no room at all.
    width = std::max(width, 0);
    if (metrics.horizontalAdvance(text) <= width) return text;
    return metrics.elidedText(text, ElideModeOf(control), width);
}

// Shows the whole text as tooltip while the control paints it shortened.
bool ShowWholeText(QWidget* control, QEvent* event, const QString& whole, const QString& shown) {
    // Only a control without a tooltip of its own gets the whole text, and only while its text is
    // shortened.
    if (event->type() != QEvent::ToolTip || !control->toolTip().isEmpty() || shown == whole) return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, control);
    return true;
}

}  // namespace

Qt::TextElideMode ElideModeOf(const QWidget* control) {
    const QString mode = control->property(kElideProperty).toString();
    // Any other value, including an unset property, elides at the end.
    if (mode == QLatin1String("middle")) return Qt::ElideMiddle;
    if (mode == QLatin1String("front")) return Qt::ElideLeft;
    return Qt::ElideRight;
}

void SetElideMode(QWidget* control, Qt::TextElideMode mode) {
    control->setProperty(kElideProperty, mode == Qt::ElideMiddle ? QStringLiteral("middle")
                                         : mode == Qt::ElideLeft ? QStringLiteral("front")
                                                                 : QStringLiteral("end"));
    // Repaints so that the new mode shows at once.
    control->update();
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // The minimum width is just an ellipsis plus the margins, so layouts may shrink the label down
    // to it; the height stays the label's own.
    const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("…"));
    return {ellipsis + margins.left() + margins.right() + 2 * margin(), QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::ShownText() const {
    // Wrapped text is never shortened.
    if (wordWrap()) return text();
    return Elided(this, text(), contentsRect().width() - 2 * margin() - indent());
}

bool ElidedLabel::event(QEvent* event) {
    if (ShowWholeText(this, event, text(), ShownText())) return true;
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (wordWrap() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);  // the frame and the style sheet's box
    QPainter painter(this);
    // The text goes into the contents rectangle less the margin on each side, with the alignment
    // mirrored for right-to-left layouts.
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

ElidedLineEdit::ElidedLineEdit(QWidget* parent) : QLineEdit(parent) {}

QRect ElidedLineEdit::TextRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    room = room.marginsRemoved(textMargins());
    constexpr int kHorizontalMargin = 2;  // what QLineEdit keeps on each side of its text
    return room.adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

QString ElidedLineEdit::ShownText() const {
    // While the edit has focus or a non-normal echo mode such as a password, the whole text is
    // shown, so editing and masking work on the real text.
    if (hasFocus() || echoMode() != Normal) return text();
    return Elided(this, text(), TextRect().width());
}

bool ElidedLineEdit::event(QEvent* event) {
    if (ShowWholeText(this, event, text(), ShownText())) return true;
    return QLineEdit::event(event);
}

void ElidedLineEdit::paintEvent(QPaintEvent* event) {
    const QString shown = ShownText();
    // When nothing is shortened, the line edit paints itself, including its cursor and selection.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Otherwise the panel and the shortened text are drawn here, left aligned and centred
    // vertically, in the text colour of the active or disabled group.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(TextRect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace Dui
