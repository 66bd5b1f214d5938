/*
 * Draws the two data-link pictures in code. Each one starts from a transparent square pixmap sized
 * for the device pixel ratio. It then gets a filled disc with a darker outline, and a white
 * round-capped mark drawn over it: a tick for check_image and two crossing strokes for
 * cross_image.
 */
#include "formatwindow/DataLinkImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace qurlex {

namespace {

constexpr int kSize = 24;

QPixmap blank_image(qreal ratio)
{
    // The backing store is kSize * ratio device pixels per side, truncated by int. The pixel ratio
    // set below keeps the painter in 24 x 24 logical units, so ratio 2.0 gives a 48 x 48 pixmap
    // drawn with the same coordinates.
    QPixmap pixmap(int(kSize * ratio), int(kSize * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A transparent fill lets the corners outside the disc show whatever lies beneath.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void draw_disc(QPainter& painter, const QColor& colour)
{
    painter.setPen(QPen(colour.darker(140), 1.0));
    painter.setBrush(colour);
    // The disc is inset by 1.5 so its 1-unit outline stays inside the square: 1.5 + (24 - 3) puts
    // its far edge at 22.5.
    painter.drawEllipse(QRectF(1.5, 1.5, kSize - 3, kSize - 3));
}

QPen mark_pen()
{
    QPen pen(Qt::white, 3.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

QPixmap check_image(qreal ratio)
{
    QPixmap pixmap = blank_image(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_disc(painter, QColor(0x2e, 0xa0, 0x43));
    QPainterPath tick;
    tick.moveTo(6.5, 12.5);
    tick.lineTo(10.5, 16.5);
    tick.lineTo(17.5, 8.0);
    painter.setPen(mark_pen());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    return pixmap;
}

QPixmap cross_image(qreal ratio)
{
    QPixmap pixmap = blank_image(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_disc(painter, QColor(0xc8, 0x2d, 0x2d));
    painter.setPen(mark_pen());
    painter.drawLine(QPointF(8.0, 8.0), QPointF(16.0, 16.0));
    painter.drawLine(QPointF(16.0, 8.0), QPointF(8.0, 16.0));
    return pixmap;
}

}  // namespace qurlex
