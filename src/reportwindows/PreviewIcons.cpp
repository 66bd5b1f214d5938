/*
 * Draws the preview tool bar's icons with QPainter instead of loading image files. preview_icon
 * picks one drawing routine for each PreviewIcon value and passes it to drawn_icon. drawn_icon
 * prepares a transparent 48 x 48 pixmap, scales the painter by two so each routine draws in 24 x
 * 24 units, and sets the ink pen and paper brush before the call. Each routine gets a fresh
 * painter, so it may change pen, brush and transform freely. draw_sheet and draw_arrow are shared
 * parts of the export and page setup pictures.
 */
#include "reportwindows/PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace qurlex::report {

namespace {

// Default outline colour of every drawing; accent marks the parts that stand out, and paper is the
// default fill.
const QColor ink(52, 74, 110);
const QColor paper(252, 252, 252);
const QColor accent(40, 120, 210);

// Drawn on a 24 x 24 square at twice that size, for sharp edges.
QIcon drawn_icon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Doubling lets each routine use 24-unit coordinates: a point at (12, 12) lands on pixel (24,
    // 24), the pixmap's centre.
    painter.scale(2, 2);
    // Default pen and brush for every routine. A routine that wants no outline or no fill must
    // reset them itself, as draw_outline and draw_close do.
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(paper);
    draw(painter);
    // Painting ends before the pixmap is wrapped in an icon, so the icon gets the finished
    // picture.
    painter.end();
    return QIcon(pixmap);
}

// A sheet with a folded corner in `r`.
void draw_sheet(QPainter& p, const QRectF& r)
{
    // The fold is a third of the width. For the 13-wide sheet of the export icon it cuts 4.33
    // units off the top right corner.
    const double fold = r.width() / 3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.drawPath(sheet);
    // These two lines draw the crease, the inner edges of the bent-over corner.
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void draw_arrow(QPainter& p, QPointF from, QPointF to)
{
    // save/restore keep the thick accent pen local, so the caller's pen is back after the arrow.
    p.save();
    p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The head's strokes start at the tip. The reversed line points back toward `from`; turning it
    // 40 degrees each way and cutting it to 5 units gives the two barbs.
    const QLineF back(to, from);
    QLineF left = back, right = back;
    left.setAngle(back.angle() + 40), left.setLength(5);
    right.setAngle(back.angle() - 40), right.setLength(5);
    p.drawLine(left), p.drawLine(right);
    p.restore();
}

void draw_print(QPainter& p)
{
    // The paper in the printer is drawn first, so the grey body covers its lower part; the printed
    // sheet is drawn last, on top of the body.
    p.drawRect(QRectF(7.5, 3.5, 9, 7));
    p.setBrush(QColor(190, 196, 206));
    p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2);
    p.setBrush(paper);
    p.drawRect(QRectF(6.5, 15.5, 11, 6));
}

void draw_open(QPainter& p)
{
    p.setBrush(QColor(240, 200, 90));
    // Back of the folder with its tab; the lighter front flap drawn next overlaps its lower part.
    p.drawPolygon(QPolygonF({QPointF(2.5, 6.5), QPointF(9, 6.5), QPointF(11, 8.5), QPointF(20.5, 8.5),
                             QPointF(20.5, 19.5), QPointF(2.5, 19.5)}));
    p.setBrush(QColor(250, 222, 130));
    p.drawPolygon(QPolygonF({QPointF(5, 11.5), QPointF(23, 11.5), QPointF(20.5, 19.5), QPointF(2.5, 19.5)}));
}

void draw_save(QPainter& p)
{
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
    p.setBrush(paper);
    p.drawRect(QRectF(7.5, 3.5, 9, 6));
    p.drawRect(QRectF(6.5, 13.5, 11, 7));
}

void draw_export(QPainter& p)
{
    draw_sheet(p, QRectF(3.5, 2.5, 13, 18));
    // The arrow starts inside the sheet and runs past its right edge, from x 10 to 22.
    draw_arrow(p, QPointF(10, 14), QPointF(22, 14));
}

void draw_page_setup(QPainter& p)
{
    draw_sheet(p, QRectF(4.5, 2.5, 15, 19));
    // The margins are dashed and unfilled, so the sheet stays visible inside them.
    p.setPen(QPen(accent, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(7.5, 8.5, 9, 10));  // the margins
}

void draw_edit(QPainter& p)
{
    // Moves the origin to the centre and turns the axes. The pencil parts below are laid out along
    // a horizontal axis yet appear diagonal.
    p.translate(12, 12);
    p.rotate(-45);
    p.setBrush(QColor(240, 190, 60));
    p.drawRect(QRectF(-6, -2.5, 12, 5));  // the shaft
    p.setBrush(QColor(230, 140, 150));
    p.drawRect(QRectF(6, -2.5, 3, 5));  // the eraser
    p.setBrush(QColor(235, 215, 170));
    p.drawPolygon(QPolygonF({QPointF(-6, -2.5), QPointF(-10, 0), QPointF(-6, 2.5)}));  // the point
}

void draw_outline(QPainter& p)
{
    // The tree lines join the top bar to the two indented bars drawn below.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 7), QPointF(5, 18));
    p.drawLine(QPointF(5, 12), QPointF(10, 12));
    p.drawLine(QPointF(5, 18), QPointF(10, 18));
    p.setBrush(accent);
    // The bars get only the accent fill, with no outline.
    p.setPen(Qt::NoPen);
    for (const QRectF& r : {QRectF(2, 3, 14, 4), QRectF(10, 10, 12, 4), QRectF(10, 16, 12, 4)})
        p.drawRoundedRect(r, 1, 1);
}

void draw_thumbnails(QPainter& p)
{
    // A 2 x 2 grid of 7 x 9 pages, with columns at x 3.5 and 12.5 and rows at y 2.5 and 12.5.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            p.drawRect(QRectF(3.5 + column * 9, 2.5 + row * 10, 7, 9));
}

void draw_full_screen(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 4.5, 19, 15));
    p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Four corner marks inside the frame, each a two-segment polyline 3 units long per side.
    p.drawPolyline(QPolygonF({QPointF(5, 10), QPointF(5, 7), QPointF(8, 7)}));
    p.drawPolyline(QPolygonF({QPointF(16, 7), QPointF(19, 7), QPointF(19, 10)}));
    p.drawPolyline(QPolygonF({QPointF(19, 14), QPointF(19, 17), QPointF(16, 17)}));
    p.drawPolyline(QPolygonF({QPointF(8, 17), QPointF(5, 17), QPointF(5, 14)}));
}

void draw_close(QPainter& p)
{
    p.setBrush(QColor(200, 60, 60));
    // No outline on the filled disc; the white pen for the cross follows.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
    p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
}

}  // namespace

// Each enumerator maps to its own routine. A value without a case falls through to the empty icon
// below.
QIcon preview_icon(PreviewIcon icon)
{
    switch (icon) {
    case PreviewIcon::Print: return drawn_icon(draw_print);
    case PreviewIcon::Open: return drawn_icon(draw_open);
    case PreviewIcon::Save: return drawn_icon(draw_save);
    case PreviewIcon::Export: return drawn_icon(draw_export);
    case PreviewIcon::PageSetup: return drawn_icon(draw_page_setup);
    case PreviewIcon::Edit: return drawn_icon(draw_edit);
    case PreviewIcon::Outline: return drawn_icon(draw_outline);
    case PreviewIcon::Thumbnails: return drawn_icon(draw_thumbnails);
    case PreviewIcon::FullScreen: return drawn_icon(draw_full_screen);
    case PreviewIcon::Close: return drawn_icon(draw_close);
    }
    // Reached only for a value outside the listed enumerators; returns a null icon.
    return {};
}

}  // namespace qurlex::report
