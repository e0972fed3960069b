/*
 * Draws each named toolbar icon with lines and paths on a 40-pixel canvas and puts two renderings,
 * accent blue for normal and grey for disabled, into one QIcon. Render sets the pen and the pixel
 * ratio while Draw only places shapes, so all icons share one stroke style. A name Draw does not
 * know gives a transparent, empty icon.
 */
#include "mainwindow/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Draw's coordinates are on this 40-unit grid; with the pixel ratio of 2 set in Render, a shape
// spanning 6 to 34 shows at 3 to 17 of 20 logical pixels.
constexpr int kSize = 40;  // drawn at twice the 20-pixel size shown

void Draw(QPainter& painter, const QString& name) {
    const auto line = [&](qreal x1, qreal y1, qreal x2, qreal y2) {
        painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    if (name == QLatin1String("add")) {
        painter.drawRoundedRect(QRectF(6, 6, 28, 28), 6, 6);
        line(20, 13, 20, 27);
        line(13, 20, 27, 20);
    } else if (name == QLatin1String("extract")) {
        line(20, 6, 20, 24);
        line(13, 17, 20, 24);
        line(27, 17, 20, 24);
        QPainterPath tray;
        tray.moveTo(7, 24);
        tray.lineTo(7, 33);
        tray.lineTo(33, 33);
        tray.lineTo(33, 24);
        painter.drawPath(tray);
    } else if (name == QLatin1String("test")) {
        painter.drawEllipse(QRectF(6, 6, 28, 28));
        QPainterPath check;
        check.moveTo(13, 20);
        check.lineTo(18, 25);
        check.lineTo(27, 15);
        painter.drawPath(check);
    } else if (name == QLatin1String("delete")) {
        line(8, 11, 32, 11);
        line(16, 11, 17, 7);
        line(24, 11, 23, 7);
        line(17, 7, 23, 7);
        QPainterPath can;
        can.moveTo(11, 11);
        can.lineTo(13, 33);
        can.lineTo(27, 33);
        can.lineTo(29, 11);
        painter.drawPath(can);
        line(18, 16, 18, 28);
        line(22, 16, 22, 28);
    } else if (name == QLatin1String("image_compress")) {
        painter.drawRoundedRect(QRectF(6, 8, 28, 24), 4, 4);
        painter.drawEllipse(QRectF(12, 13, 5, 5));
        QPainterPath hills;
        hills.moveTo(8, 29);
        hills.lineTo(17, 21);
        hills.lineTo(22, 25);
        hills.lineTo(27, 19);
        hills.lineTo(33, 25);
        painter.drawPath(hills);
    } else if (name == QLatin1String("tools")) {
        painter.drawEllipse(QRectF(7, 7, 12, 12));
        line(17, 17, 32, 32);
        line(29, 35, 35, 29);
    } else if (name == QLatin1String("list")) {
        // Each row is a dot at x 8 and a bar from 14 to 33, at three heights nine units apart.
        for (int y : {11, 20, 29}) {
            line(14, y, 33, y);
            painter.drawPoint(QPointF(8, y));
        }
    } else if (name == QLatin1String("grid")) {
        // Four 11-unit squares at 7 and 22 leave a four-unit gap between them.
        for (int x : {7, 22})
            for (int y : {7, 22})
                painter.drawRoundedRect(QRectF(x, y, 11, 11), 2, 2);
    }
}

QPixmap Render(const QString& name, const QColor& colour) {
    QPixmap pixmap(kSize, kSize);
    // Filled transparent first because a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 3-unit pen becomes 1.5 logical pixels once the ratio halves it; round caps and joins keep
    // line ends smooth.
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Draw(painter, name);
    // Qt then treats the 40-pixel image as 20 logical pixels, so it stays sharp on screens scaled
    // by 2.
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

}  // namespace

QIcon ToolbarIcon(const QString& name) {
    QIcon icon;
    icon.addPixmap(Render(name, QColor(0x2f, 0x6f, 0xed)), QIcon::Normal);
    icon.addPixmap(Render(name, QColor(0xb4, 0xbb, 0xc6)), QIcon::Disabled);
    return icon;
}
