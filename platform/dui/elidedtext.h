// Text controls that show as much of their text as their width allows and never ask for more width
// than a few characters: a long path or title is elided ("…") instead of widening its window. The
// control's text stays the whole text (text() returns it, and it is the tooltip while elided); only
// the painting is shortened. Skins name them as their classes ("ElidedLabel", "ElidedLineEdit")
// with an optional string property "elide": "end" (the default), "middle" or "front".
#pragma once

#include <QLabel>
#include <QLineEdit>

namespace Dui {

// How a text is shortened: at its end, in its middle (paths: the start and the file name stay), or
// at its front (the tail stays).
Qt::TextElideMode ElideModeOf(const QWidget* control);
void SetElideMode(QWidget* control, Qt::TextElideMode mode);

// A one-line label. Its preferred width is that of the whole text, its minimum width that of an
// ellipsis: a layout gives it what there is, and it paints the text elided to that.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // The text as painted now (the whole text when it fits).
    QString ShownText() const;
    bool IsElided() const { return ShownText() != text(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A read-only address box: while it has no focus it paints its text elided; with the focus it is an
// ordinary line edit (the whole text can be selected and copied).
class ElidedLineEdit : public QLineEdit {
public:
    explicit ElidedLineEdit(QWidget* parent = nullptr);
    QString ShownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;
};

}  // namespace Dui
