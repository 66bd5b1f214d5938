// Painting prepared pages: every placed item drawn with QPainter in 96-dpi pixel units.

#include "report/PreparedReport.h"
#include "report/ReportStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace qurlex::report {

// Shares the template read-only and takes the page list. paint_page reads report_->is_fmx for
// every page, so report_ must not be null by the time a page is painted.
PreparedReport::PreparedReport(std::shared_ptr<const ReportTemplate> report, QList<PreparedPage> pages)
    : report_(std::move(report)), pages_(std::move(pages)) {}

int PreparedReport::page_count() const { return int(pages_.size()); }

QSizeF PreparedReport::page_size_mm(int page) const {
    // A page outside the list gets a default QSizeF, which is invalid (-1 by -1) rather than a
    // zero size.
    return page >= 0 && page < pages_.size() ? pages_[page].size_mm : QSizeF();
}

QMarginsF PreparedReport::page_margins_mm(int page) const {
    // A page outside the list gets zero margins, the same as the base class default.
    return page >= 0 && page < pages_.size() ? pages_[page].margins_mm : QMarginsF();
}

namespace {

// Declared ahead so that paint_page can call it; the anonymous namespace further down defines it.
void paint_item_here(QPainter& painter, const PreparedItem& item, bool fmx);

}  // namespace

// A page outside the list paints nothing. The save/restore pair brackets the whole page, so the
// render hints, the scale, and the pen and brush left by the last item all return to the caller's
// state.
void PreparedReport::paint_page(QPainter& painter, int page) const {
    if (page < 0 || page >= pages_.size()) return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Item rectangles are in 96-dpi pixels. Dividing by px_per_mm turns the caller's
    // one-unit-per-millimetre transform into one unit per item pixel.
    painter.scale(1.0 / px_per_mm, 1.0 / px_per_mm);
    // The items leave pen and brush as they set them (the page's restore puts them back): each
    // change of either costs a PDF a piece of graphics state, restoring them after every item
    // twice as much.
    for (const PreparedItem& item : pages_[page].items) paint_item_here(painter, item, report_->is_fmx);
    painter.restore();
}

namespace {

// The vertical logical DPI of the device, never below 1. It is 96 when the painter has no device.
double device_dpi(const QPainter& painter) {
    return painter.device() ? std::max(1, painter.device()->logicalDpiY()) : 96.0;
}

// Returns a heap gradient that the caller owns; fill_gradient holds it in a unique_ptr. The center
// styles run begin, end, begin, with end at the midpoint. Horizontal and any unlisted value fall
// through to a left-to-right gradient.
QGradient* make_gradient(GradientStyle style, const QRectF& r, const QColor& begin, const QColor& end) {
    switch (style) {
    case GradientStyle::Vertical: {
        auto* g = new QLinearGradient(r.topLeft(), r.bottomLeft());
        g->setColorAt(0, begin), g->setColorAt(1, end);
        return g;
    }
    case GradientStyle::VertCenter:
    case GradientStyle::HorizCenter: {
        const bool vertical = style == GradientStyle::VertCenter;
        auto* g = new QLinearGradient(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
        g->setColorAt(0, begin), g->setColorAt(0.5, end), g->setColorAt(1, begin);
        return g;
    }
    case GradientStyle::Elliptic:
    case GradientStyle::Rectangle: {
        // Elliptic and Rectangle give the same radial gradient, with end at the centre and begin
        // at half the diagonal. The corners therefore reach begin: for a 300 by 400 box the radius
        // is 250.
        auto* g = new QRadialGradient(r.center(), std::hypot(r.width(), r.height()) / 2);
        g->setColorAt(0, end), g->setColorAt(1, begin);
        return g;
    }
    case GradientStyle::Horizontal: break;
    }
    auto* g = new QLinearGradient(r.topLeft(), r.topRight());
    g->setColorAt(0, begin), g->setColorAt(1, end);
    return g;
}

void fill_gradient(QPainter& painter, const QRectF& r, GradientStyle style, const QColor& begin, const QColor& end) {
    const std::unique_ptr<QGradient> g(make_gradient(style, r, begin, end));
    painter.fillRect(r, *g);
}

void paint_fill(QPainter& painter, const QRectF& r, const FillSpec& fill, bool fmx) {
    // The fill type is compared without regard to case. Any gradient style other than gsVertical
    // is painted horizontal. An invalid colour from fill_color means the box gets no fill.
    if (fill.fill_type.compare(QLatin1String("ftGradient"), Qt::CaseInsensitive) == 0) {
        const GradientStyle style = fill.gradient_style.compare(QLatin1String("gsVertical"), Qt::CaseInsensitive) == 0
                                        ? GradientStyle::Vertical : GradientStyle::Horizontal;
        fill_gradient(painter, r, style, decode_color(fill.gradient_start, fmx, ColorUse::Fill),
                      decode_color(fill.gradient_end, fmx, ColorUse::Fill));
        return;
    }
    const QColor c = fill_color(fill, fmx);
    if (c.isValid()) painter.fillRect(r, c);
}

QPen frame_pen(const FrameSpec& frame, bool fmx) {
    const QColor c = decode_color(frame.color, fmx, ColorUse::Line);
    if (!c.isValid()) return QPen(Qt::NoPen);
    // An invalid colour gives no pen at all. The width is kept at 0.1 pixel or more, so a zero
    // width does not become Qt's one-device-pixel cosmetic pen.
    QPen pen(c, std::max(0.1, frame.width), frame_pen_style(frame.style));
    // Square caps extend each side by half the pen width, so two sides that meet close their
    // corner.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void paint_frame(QPainter& painter, const QRectF& r, const FrameSpec& frame, bool fmx) {
    // The shadow is painted even when typ is 0, and before the sides so they cover it. With w = 4
    // on a 100 by 50 box at the origin, the strips are (100,4,4,50) on the right and (4,50,96,4)
    // along the bottom.
    if (frame.drop_shadow) {
        const QColor shadow = decode_color(frame.shadow_color, fmx, ColorUse::Fill);
        const double w = frame.shadow_width;
        if (shadow.isValid()) {
            painter.fillRect(QRectF(r.right(), r.top() + w, w, r.height()), shadow);
            painter.fillRect(QRectF(r.left() + w, r.bottom(), r.width() - w, w), shadow);
        }
    }
    // typ is a bit mask: 1 left, 2 right, 4 top, 8 bottom. The chosen sides go out in a single
    // drawLines call.
    if (frame.typ == 0) return;
    const QPen pen = frame_pen(frame, fmx);
    if (pen.style() == Qt::NoPen) return;
    painter.setPen(pen);
    QLineF sides[4];
    int n = 0;
    if (frame.typ & 1) sides[n++] = QLineF(r.topLeft(), r.bottomLeft());
    if (frame.typ & 2) sides[n++] = QLineF(r.topRight(), r.bottomRight());
    if (frame.typ & 4) sides[n++] = QLineF(r.topLeft(), r.topRight());
    if (frame.typ & 8) sides[n++] = QLineF(r.bottomLeft(), r.bottomRight());
    painter.drawLines(sides, n);
}

// Where the memo's first line starts in `inner` (the box less its gaps), by vertical alignment.
double text_top(const ReportObject& o, const QRectF& inner, const MemoText& lines) {
    // Example: with an inner top of 10, an inner height of 100 and 40 of text, centring starts the
    // text at 40. Text taller than the box starts above the inner top.
    if (o.v_align == VAlign::Center) return inner.top() + (inner.height() - lines.height()) / 2;
    if (o.v_align == VAlign::Bottom) return inner.bottom() - lines.height();
    return inner.top();
}

void paint_memo(QPainter& painter, const PreparedItem& item, bool fmx) {
    const ReportObject& o = *item.object;
    const QRectF& r = item.rect;
    paint_fill(painter, r, item.fill, fmx);
    // The box grown by one pixel on each side, so glyphs touching the edge keep their
    // antialiasing.
    const QRectF clip = r.adjusted(-1, -1, 1, 1);
    const QColor color = decode_color(item.font.color, fmx, ColorUse::Text);
    if (o.rotation == 0) {
        // Clipped only where the text leaves its box.
        const QRectF inner = r.adjusted(o.gap_x, o.gap_y, -o.gap_x, -o.gap_y);
        draw_memo_lines(painter, item.lines, item.font, color, QPointF(inner.left(), text_top(o, inner, item.lines)),
                        inner.width(), o.h_align, device_dpi(painter), &clip);
        paint_frame(painter, r, item.frame, fmx);
        return;
    }
    // The rotated text clips the painter itself. The save keeps both the clip and the rotation
    // away from the frame, which is painted after the restore, unclipped and axis-aligned.
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    // The rotation is rounded to the nearest quarter turn, modulo 4: 270 gives 3, and -90 gives -1
    // & 3 = 3. On a sideways turn the layout box swaps width and height, so at 90 degrees a 20 by
    // 80 box lays its text out 80 wide and 20 high.
    const int quarter = int(std::lround(o.rotation / 90.0)) & 3;
    const bool sideways = quarter == 1 || quarter == 3;
    painter.translate(r.center());
    // The negated angle turns a positive rotation counter-clockwise on the page, since y points
    // down.
    painter.rotate(-o.rotation);
    const QSizeF box = sideways ? QSizeF(r.height(), r.width()) : r.size();
    // The box is centred on the origin, which the translate placed at the item's centre.
    const QRectF inner(-box.width() / 2 + o.gap_x, -box.height() / 2 + o.gap_y, box.width() - 2 * o.gap_x,
                       box.height() - 2 * o.gap_y);
    draw_memo_lines(painter, item.lines, item.font, color, QPointF(inner.left(), text_top(o, inner, item.lines)),
                    inner.width(), o.h_align, device_dpi(painter));
    painter.restore();
    paint_frame(painter, r, item.frame, fmx);
}

void paint_picture(QPainter& painter, const PreparedItem& item, bool fmx) {
    const ReportObject& o = *item.object;
    const QRectF& r = item.rect;
    paint_fill(painter, r, item.fill, fmx);
    if (!item.image.isNull()) {
        // Dots per metre times 0.0254 gives dots per inch. With no resolution recorded, 96 is
        // used, so one image pixel is one item pixel.
        const double dpi = item.image.dotsPerMeterX() > 0 ? item.image.dotsPerMeterX() * 0.0254 : 96.0;
        // Example: a 600-pixel-wide image at 300 dpi is 192 item pixels wide.
        const QSizeF natural = QSizeF(item.image.size()) * (96.0 / dpi);
        QSizeF size = natural;
        // A stretched picture either fits inside the box with its aspect ratio kept or fills the
        // box exactly. An unstretched one keeps its natural size, centred or at the top-left.
        if (o.stretched) size = o.keep_aspect_ratio ? natural.scaled(r.size(), Qt::KeepAspectRatio) : r.size();
        const QPointF at = o.center ? r.center() - QPointF(size.width() / 2, size.height() / 2) : r.topLeft();
        const QRectF target(at, size);
        painter.setBrush(Qt::NoBrush);  // a one-bit picture is painted in the brush's colour
        // A picture within its box (to rounding) needs no clip.
        if (r.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(target)) {
            painter.drawImage(target, item.image);
        } else {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            painter.drawImage(target, item.image);
            painter.restore();
        }
    }
    paint_frame(painter, r, item.frame, fmx);
}

void paint_line(QPainter& painter, const PreparedItem& item, bool fmx) {
    const ReportObject& o = *item.object;
    const QRectF& r = item.rect;
    QPen pen = frame_pen(item.frame, fmx);
    if (pen.style() == Qt::NoPen) return;
    // Flat caps end the line exactly at its end points, without the square overhang that frames
    // use.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Width and height may be negative, so they are compared by magnitude. A non-diagonal line is
    // horizontal when it is at least as wide as it is high, and vertical otherwise.
    if (o.diagonal) painter.drawLine(r.topLeft(), QPointF(r.left() + r.width(), r.top() + r.height()));
    else if (std::fabs(r.width()) >= std::fabs(r.height())) painter.drawLine(r.topLeft(), QPointF(r.left() + r.width(), r.top()));
    else painter.drawLine(r.topLeft(), QPointF(r.left(), r.top() + r.height()));
}

QPainterPath shape_path(const ReportObject& o, const QRectF& r) {
    QPainterPath path;
    switch (o.shape) {
    case ShapeKind::Rectangle: path.addRect(r); break;
    case ShapeKind::RoundRectangle: {
        // A positive curve gives a radius of curve times 5 pixels. Otherwise the radius is a
        // quarter of the shorter side: an 80 by 40 box gets 10.
        const double corner = o.curve > 0 ? o.curve * 5 : std::min(r.width(), r.height()) / 4;
        path.addRoundedRect(r, corner, corner);
        break;
    }
    case ShapeKind::Ellipse: path.addEllipse(r); break;
    case ShapeKind::Triangle:
        path.moveTo(r.center().x(), r.top()), path.lineTo(r.bottomRight()), path.lineTo(r.bottomLeft());
        path.closeSubpath();
        break;
    case ShapeKind::Diamond:
        path.moveTo(r.center().x(), r.top()), path.lineTo(r.right(), r.center().y());
        path.lineTo(r.center().x(), r.bottom()), path.lineTo(r.left(), r.center().y());
        path.closeSubpath();
        break;
    // The diagonals are open paths, so only the pen shows on them; the brush has no area to fill.
    case ShapeKind::Diagonal1: path.moveTo(r.bottomLeft()), path.lineTo(r.topRight()); break;
    case ShapeKind::Diagonal2: path.moveTo(r.topLeft()), path.lineTo(r.bottomRight()); break;
    }
    return path;
}

void paint_shape(QPainter& painter, const PreparedItem& item, bool fmx) {
    const QColor fill = fill_color(item.fill, fmx);
    // The pen and the brush draw outline and fill in one drawPath call. An invalid fill colour
    // leaves the inside empty.
    painter.setPen(frame_pen(item.frame, fmx));
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawPath(shape_path(*item.object, item.rect));
}

void paint_barcode(QPainter& painter, const PreparedItem& item, bool fmx) {
    const ReportObject& o = *item.object;
    const QRectF& r = item.rect;
    paint_fill(painter, r, item.fill, fmx);
    QRectF bars = r;
    // Text to be shown takes a strip of its own height at the bottom of the box. The bars fill the
    // rest, and the text is centred across the full width beneath them.
    if (o.show_text && !item.lines.lines.isEmpty()) bars.setBottom(r.bottom() - item.lines.height());
    // Without a barcode, only the fill, the text and the frame are painted.
    if (item.barcode) draw_barcode(painter, *item.barcode, bars, decode_color(o.color_bar, fmx, ColorUse::Text));
    if (o.show_text && !item.lines.lines.isEmpty())
        draw_memo_lines(painter, item.lines, item.font, decode_color(item.font.color, fmx, ColorUse::Text),
                        QPointF(r.left(), bars.bottom()), r.width(), HAlign::Center, device_dpi(painter));
    paint_frame(painter, r, item.frame, fmx);
}

void paint_gradient(QPainter& painter, const PreparedItem& item, bool fmx) {
    const ReportObject& o = *item.object;
    // The colours come from the object's begin and end colours, not from the item's fill.
    fill_gradient(painter, item.rect, o.gradient_style, decode_color(o.begin_color, fmx, ColorUse::Fill),
                  decode_color(o.end_color, fmx, ColorUse::Fill));
    paint_frame(painter, item.rect, item.frame, fmx);
}

void paint_item_here(QPainter& painter, const PreparedItem& item, bool fmx) {
    // Bands only get a fill and a frame and need no object. Any other kind without an object is
    // skipped.
    if (item.kind == PreparedItem::Kind::Band) {
        paint_fill(painter, item.rect, item.fill, fmx);
        paint_frame(painter, item.rect, item.frame, fmx);
        return;
    }
    if (!item.object) return;
    switch (item.kind) {
    case PreparedItem::Kind::Memo: paint_memo(painter, item, fmx); break;
    case PreparedItem::Kind::Picture: paint_picture(painter, item, fmx); break;
    case PreparedItem::Kind::Line: paint_line(painter, item, fmx); break;
    case PreparedItem::Kind::Shape: paint_shape(painter, item, fmx); break;
    case PreparedItem::Kind::Barcode: paint_barcode(painter, item, fmx); break;
    case PreparedItem::Kind::Gradient: paint_gradient(painter, item, fmx); break;
    // Already handled above; listed so that the switch covers every kind.
    case PreparedItem::Kind::Band: break;
    }
}

}  // namespace

// Paints one item and puts the caller's pen and brush back, which the page loop leaves out. No
// px_per_mm scale is applied here, so the painter must already be in item pixel units.
void paint_item(QPainter& painter, const PreparedItem& item, bool fmx) {
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    paint_item_here(painter, item, fmx);
    painter.setPen(pen);
    painter.setBrush(brush);
}

}  // namespace qurlex::report
