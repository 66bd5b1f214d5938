/*
 * Draws the designer's toolbar icons in code with QPainter instead of loading image files. Each
 * draw_* function paints inside a 24-unit square. drawn_icon runs it on a 48-pixel transparent
 * pixmap, scaled by two with antialiasing, and wraps the result in a QIcon. The public functions
 * pick the drawing for an object kind or for the band, select and preview tools. They build a new
 * pixmap on each call.
 */
#include "reportwindows/DesignerIcons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace qurlex::report {

namespace {

// Shared outline and fill colour for most of the tool drawings.
const QColor ink(52, 74, 110);

QIcon drawn_icon(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(48, 48);  // drawn at twice the size the toolbar shows, for sharp edges
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // After this scale, drawing coordinates run from 0 to 24 on both axes.
    painter.scale(2, 2);
    draw(painter);
    // The painter is ended before the pixmap is copied into the icon, so all drawing is finished
    // by then.
    painter.end();
    return QIcon(pixmap);
}

void draw_text_tool(QPainter& p) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    // The letter is centred in the same rectangle as the frame drawn around it.
    p.drawText(QRectF(3.5, 3.5, 17, 17), Qt::AlignCenter, QStringLiteral("A"));
}

void draw_picture_tool(QPainter& p) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(214, 234, 250));
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 190, 40));
    p.drawEllipse(QPointF(16, 9), 2.5, 2.5);
    p.setBrush(QColor(70, 140, 80));
    QPainterPath hill;
    // The comma expressions build the hill outline from left to right. closeSubpath joins the last
    // point back to the start along the bottom.
    hill.moveTo(3, 19), hill.lineTo(9, 10), hill.lineTo(14, 16), hill.lineTo(16, 14), hill.lineTo(21, 19);
    hill.closeSubpath();
    p.drawPath(hill);
}

void draw_line_tool(QPainter& p) {
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 20), QPointF(20, 4));
}

void draw_shape_tool(QPainter& p) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(250, 220, 160));
    p.drawRect(QRectF(2.5, 6.5, 12, 12));
    p.setBrush(QColor(170, 200, 240, 220));
    p.drawEllipse(QRectF(9.5, 3.5, 12, 12));
}

void draw_barcode_tool(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Bar widths in drawing units, each bar followed by a 0.9-unit gap. For example, the second
    // bar starts at 3 + 1.5 + 0.9 = 5.4.
    const double widths[] = {1.5, 1, 2.5, 1, 1, 2, 1.5, 1, 2.5};
    double x = 3;
    for (int i = 0; i < 9; ++i) {
        p.drawRect(QRectF(x, 4, widths[i], 16));
        x += widths[i] + 0.9;
    }
}

void draw_gradient_tool(QPainter& p) {
    // Both gradient points share y = 0, so the colour changes only horizontally: white at x 3,
    // blue at x 21.
    QLinearGradient g(QPointF(3, 0), QPointF(21, 0));
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(60, 110, 190));
    p.setPen(QPen(ink, 1.2));
    p.setBrush(g);
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
}

void draw_band_tool(QPainter& p) {
    // Three bands 7 units apart, each a darker 2.5-unit strip over a 3.5-unit body in a lighter
    // shade of the same colour. A green plus is drawn over them.
    const QColor colors[] = {QColor(74, 124, 186), QColor(214, 134, 38), QColor(92, 112, 150)};
    for (int i = 0; i < 3; ++i) {
        p.fillRect(QRectF(2, 3 + i * 7, 20, 2.5), colors[i]);
        p.fillRect(QRectF(2, 5.5 + i * 7, 20, 3.5), colors[i].lighter(170));
    }
    p.setPen(QPen(QColor(30, 140, 60), 2));
    p.drawLine(QPointF(18, 14), QPointF(18, 22));
    p.drawLine(QPointF(14, 18), QPointF(22, 18));
}

void draw_select_tool(QPainter& p) {
    QPainterPath arrow;
    // A pointer arrow with its tip at (6, 3) and its tail running from about (10, 15) down to
    // (15.5, 20).
    arrow.moveTo(6, 3), arrow.lineTo(6, 19), arrow.lineTo(10, 15), arrow.lineTo(13, 21);
    arrow.lineTo(15.5, 20), arrow.lineTo(12.5, 14), arrow.lineTo(18, 14);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

void draw_preview_tool(QPainter& p) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 2.5, 13, 17));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(6, 6.5 + i * 3), QPointF(14, 6.5 + i * 3));
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(220, 236, 255, 200));
    // A translucent circle over the page's lower right corner, with a handle running out to (22,
    // 22).
    p.drawEllipse(QPointF(15, 15), 4.5, 4.5);
    p.drawLine(QPointF(18.5, 18.5), QPointF(22, 22));
}

}  // namespace

QIcon designer_object_icon(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Picture: return drawn_icon(draw_picture_tool);
    case ObjectKind::Line: return drawn_icon(draw_line_tool);
    case ObjectKind::Shape: return drawn_icon(draw_shape_tool);
    // Both barcode kinds use the same drawing.
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D: return drawn_icon(draw_barcode_tool);
    case ObjectKind::Gradient: return drawn_icon(draw_gradient_tool);
    // Every kind not listed above, including the text kinds, gets the text icon.
    default: return drawn_icon(draw_text_tool);
    }
}

QIcon designer_band_icon() { return drawn_icon(draw_band_tool); }
QIcon designer_select_icon() { return drawn_icon(draw_select_tool); }
QIcon designer_preview_icon() { return drawn_icon(draw_preview_tool); }

}  // namespace qurlex::report
