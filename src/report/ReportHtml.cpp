/*
 * Writes prepared report pages as one HTML document. Each page is a fixed-size div, and each item
 * in it is an absolutely positioned element. html_of_prepared_pages writes the head and the shared
 * CSS, then asks one HtmlPages writer for each page in turn; the writer keeps the page number, a
 * per-page picture counter and the page's markup. For each item, needs_picture decides whether CSS
 * can draw it. Bands, unrotated memos, straight lines and rectangles, rounded rectangles or
 * ellipses become divs with backgrounds and borders; other items are painted into PNG or JPEG
 * files shown with img. A picture that cannot be written stops the export.
 */
#include "report/ReportHtml.h"

#include "report/PreparedReport.h"
#include "report/ReportStyle.h"

#include <QDir>
#include <QImageWriter>
#include <QTextCharFormat>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace qurlex::report {

namespace {

constexpr double tab_stop_px = 80;  // as the memo layout measures TABs

// All CSS lengths carry two decimals: 12.5 gives "12.50px".
QString px(double value) { return QString::number(value, 'f', 2) + QStringLiteral("px"); }

QString box_style(const QRectF& r) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;").arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

// Opaque colours are written as #rrggbb, others as rgba with alpha in 0..1; alpha 128 gives 0.502.
QString css_color(const QColor& c) {
    if (c.alpha() == 255) return c.name();
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

// Every dashed pen style maps to CSS dashed, a dot pen to dotted, fsDouble to double, and anything
// else to solid.
QString css_line_style(const QString& frame_style) {
    switch (frame_pen_style(frame_style)) {
    case Qt::DashLine:
    case Qt::DashDotLine:
    case Qt::DashDotDotLine: return QStringLiteral("dashed");
    case Qt::DotLine: return QStringLiteral("dotted");
    default: break;
    }
    return frame_style.compare(QLatin1String("fsDouble"), Qt::CaseInsensitive) == 0 ? QStringLiteral("double")
                                                                                    : QStringLiteral("solid");
}

// Only gradient fills need a picture; any other fill type is drawn as a flat colour.
bool plain_fill(const FillSpec& fill) {
    return fill.fill_type.compare(QLatin1String("ftGradient"), Qt::CaseInsensitive) != 0;
}

// CSS of one run of rich text (a memo with HTML tags): what its format sets.
QString run_style(const QTextCharFormat& f) {
    // Weight and italic are written only when the format sets them, so a run does not override the
    // memo's own font. Underline and strike-out are written only when they are on.
    QString style;
    if (f.hasProperty(QTextFormat::FontWeight)) style += QStringLiteral("font-weight:%1;").arg(f.fontWeight() >= QFont::Bold ? "bold" : "normal");
    if (f.hasProperty(QTextFormat::FontItalic)) style += QStringLiteral("font-style:%1;").arg(f.fontItalic() ? "italic" : "normal");
    QStringList lines;
    if (f.fontUnderline()) lines.append(QStringLiteral("underline"));
    if (f.fontStrikeOut()) lines.append(QStringLiteral("line-through"));
    if (!lines.isEmpty()) style += QStringLiteral("text-decoration:%1;").arg(lines.join(QLatin1Char(' ')));
    if (f.hasProperty(QTextFormat::ForegroundBrush)) style += QStringLiteral("color:%1;").arg(css_color(f.foreground().color()));
    return style;
}

// A laid-out line as HTML: its text, with the runs its format ranges cover in spans of their own.
QString line_html(const TextLine& line) {
    // Cut points are the line's two ends plus each format range's start and end. Each piece
    // between neighbouring cuts gets the styles of every range that covers it whole. For "abcdef"
    // with bold at 1..4 and red at 2..6, the pieces are a, b (bold), cd (bold, red) and ef (red).
    QList<int> cuts{0, int(line.text.size())};
    for (const auto& f : line.formats) cuts << f.start << f.start + f.length;
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QString out;
    for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
        // Ranges that reach past the line are cut at its end, and empty pieces are skipped.
        const int from = std::clamp(cuts[k], 0, int(line.text.size())), to = std::clamp(cuts[k + 1], 0, int(line.text.size()));
        if (to <= from) continue;
        QString style;
        for (const auto& f : line.formats)
            if (f.start <= from && f.start + f.length >= to) style += run_style(f.format);
        const QString text = line.text.mid(from, to - from).toHtmlEscaped();
        out += style.isEmpty() ? text : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
    }
    return out;
}

class HtmlPages {
public:
    HtmlPages(const PreparedReport& pages, const QString& folder, const QString& folder_name, int dpi)
        : pages_(pages), folder_(folder), folder_name_(folder_name), dpi_(dpi), fmx_(pages.report().is_fmx) {}

    bool page(int p, QString& html, QString& error);

private:
    void item(const PreparedItem& i);
    bool needs_picture(const PreparedItem& i) const;
    void fill(const QRectF& r, const FillSpec& fill);
    void frame(const QRectF& r, const FrameSpec& frame);
    void rule(QPointF from, double length, bool horizontal, const FrameSpec& frame);
    void memo(const PreparedItem& i);
    void shape(const PreparedItem& i);
    bool picture(const PreparedItem& i, QString& error);

    const PreparedReport& pages_;
    QString folder_, folder_name_;
    int dpi_;
    bool fmx_;
    // Current page and its picture count; both go into picture file names, and page() resets both.
    int page_ = 0;
    int pictures_ = 0;
    // Markup of the current page only. It is appended to the caller's html only once the whole
    // page succeeds.
    QString out_;
};

bool HtmlPages::page(int p, QString& html, QString& error) {
    page_ = p;
    pictures_ = 0;
    out_.clear();
    const QSizeF mm = pages_.page_size_mm(p);
    // The page div takes the paper size converted from millimetres to CSS pixels.
    out_ += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                .arg(px(mm.width() * px_per_mm), px(mm.height() * px_per_mm));
    // Items are written in their stored order, so later items lie above earlier ones.
    for (const PreparedItem& i : pages_.pages()[p].items) {
        if (needs_picture(i)) {
            if (!picture(i, error)) return false;
        } else {
            item(i);
        }
    }
    out_ += QStringLiteral("</div>\n");
    html += out_;
    return true;
}

// What CSS cannot draw goes into a picture.
bool HtmlPages::needs_picture(const PreparedItem& i) const {
    // A gradient fill forces a picture for every kind except lines.
    if (!plain_fill(i.fill) && i.kind != PreparedItem::Kind::Line) return true;
    // A non-band item without an object never gets a picture.
    if (i.kind != PreparedItem::Kind::Band && !i.object) return false;
    switch (i.kind) {
    case PreparedItem::Kind::Band: return false;
    case PreparedItem::Kind::Memo: return i.object->rotation != 0;
    case PreparedItem::Kind::Line: return i.object->diagonal;
    case PreparedItem::Kind::Shape:
        return i.object->shape != ShapeKind::Rectangle && i.object->shape != ShapeKind::RoundRectangle &&
               i.object->shape != ShapeKind::Ellipse;
    case PreparedItem::Kind::Picture:
    case PreparedItem::Kind::Barcode:
    case PreparedItem::Kind::Gradient: return true;
    }
    return true;
}

void HtmlPages::item(const PreparedItem& i) {
    switch (i.kind) {
    case PreparedItem::Kind::Band:
        fill(i.rect, i.fill);
        frame(i.rect, i.frame);
        break;
    case PreparedItem::Kind::Memo: memo(i); break;
    case PreparedItem::Kind::Line: {
        const QRectF r = i.rect;
        // A line runs along its longer side. Its length keeps the rect's sign so that rule() can
        // flip it.
        const bool horizontal = std::fabs(r.width()) >= std::fabs(r.height());
        rule(r.topLeft(), horizontal ? r.width() : r.height(), horizontal, i.frame);
        break;
    }
    case PreparedItem::Kind::Shape: shape(i); break;
    default: break;
    }
}

void HtmlPages::fill(const QRectF& r, const FillSpec& fill) {
    const QColor c = fill_color(fill, fmx_);
    // Nothing is written when fill_color gives an invalid colour.
    if (c.isValid()) out_ += QStringLiteral("<div style=\"%1background:%2\"></div>\n").arg(box_style(r), css_color(c));
}

// One side of a frame, or a line object: centred on the line as the painter draws it.
void HtmlPages::rule(QPointF from, double length, bool horizontal, const FrameSpec& frame) {
    const QColor c = decode_color(frame.color, fmx_, ColorUse::Line);
    if (!c.isValid()) return;
    // The stroke is the top (or left) border of a zero-height (or zero-width) div, moved back by
    // half the width so it sits centred on the line. Widths under 0.1 are raised to 0.1.
    const double w = std::max(0.1, frame.width);
    // A negative length moves the start back: from x 50 with length -20, the line becomes from x
    // 30 with length 20.
    if (length < 0) {
        (horizontal ? from.rx() : from.ry()) += length;
        length = -length;
    }
    const QRectF r = horizontal ? QRectF(from.x(), from.y() - w / 2, length, 0) : QRectF(from.x() - w / 2, from.y(), 0, length);
    out_ += QStringLiteral("<div style=\"%1border-%2:%3 %4 %5\"></div>\n")
                .arg(box_style(r), horizontal ? QStringLiteral("top") : QStringLiteral("left"), px(w),
                     css_line_style(frame.style), css_color(c));
}

void HtmlPages::frame(const QRectF& r, const FrameSpec& frame) {
    // Bits of typ choose the sides: 1 left, 2 right, 4 top, 8 bottom.
    if (frame.typ & 1) rule(r.topLeft(), r.height(), false, frame);
    if (frame.typ & 2) rule(r.topRight(), r.height(), false, frame);
    if (frame.typ & 4) rule(r.topLeft(), r.width(), true, frame);
    if (frame.typ & 8) rule(r.bottomLeft(), r.width(), true, frame);
}

// The memo's lines where the painter puts them, each a line of HTML text, clipped by the box.
void HtmlPages::memo(const PreparedItem& i) {
    const ReportObject& o = *i.object;
    const QRectF& r = i.rect;
    fill(r, i.fill);
    if (!i.lines.lines.isEmpty()) {
        // The clipping div is 1px larger on each side, and the line divs below are positioned
        // relative to it.
        const QRectF clip = r.adjusted(-1, -1, 1, 1);
        const FontSpec& f = i.font;
        const QColor color = decode_color(f.color, fmx_, ColorUse::Text);
        QString decoration;
        // Font style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
        if (f.style & 4) decoration += QStringLiteral(" underline");
        if (f.style & 8) decoration += QStringLiteral(" line-through");
        // The font size uses the absolute value of a negative height; a height of 0 gives 13px.
        out_ += QStringLiteral("<div style=\"%1overflow:hidden;font-family:'%2','%3',sans-serif;font-size:%4;"
                               "font-weight:%5;font-style:%6;text-decoration:%7;color:%8\">\n")
                    .arg(box_style(clip), f.name.toHtmlEscaped(), resolve_font_family(f.name).toHtmlEscaped(),
                         px(f.height < 0 ? -f.height : f.height > 0 ? f.height : 13),
                         (f.style & 1) ? QStringLiteral("bold") : QStringLiteral("normal"),
                         (f.style & 2) ? QStringLiteral("italic") : QStringLiteral("normal"),
                         decoration.isEmpty() ? QStringLiteral("none") : decoration.trimmed(),
                         color.isValid() ? css_color(color) : QStringLiteral("transparent"));
        const QRectF inner = r.adjusted(o.gap_x, o.gap_y, -o.gap_x, -o.gap_y);
        double y = inner.top();
        // Vertical alignment uses the height of all laid-out lines inside the gap-reduced box.
        if (o.v_align == VAlign::Center) y = inner.top() + (inner.height() - i.lines.height()) / 2;
        else if (o.v_align == VAlign::Bottom) y = inner.bottom() - i.lines.height();
        const QString justify = o.h_align == HAlign::Right ? QStringLiteral("flex-end")
                              : o.h_align == HAlign::Center ? QStringLiteral("center") : QStringLiteral("flex-start");
        // Each line div is only as tall as its text, but y advances by line_height, which includes
        // the line spacing.
        const double text_height = i.lines.line_height - i.lines.line_spacing;
        for (const TextLine& line : i.lines.lines) {
            // Empty lines write nothing but still advance y, so the lines after them keep their
            // places.
            if (!line.text.isEmpty()) {
                const QRectF at(inner.left() - clip.left(), y - clip.top(), inner.width(), text_height);
                out_ += QStringLiteral("<div class=\"l\" style=\"%1line-height:%2;justify-content:%3\"><span>%4</span></div>\n")
                            .arg(box_style(at), px(text_height), justify, line_html(line));
            }
            y += i.lines.line_height;
        }
        out_ += QStringLiteral("</div>\n");
    }
    // Written after the text, so the frame lies above it.
    frame(r, i.frame);
}

void HtmlPages::shape(const PreparedItem& i) {
    const ReportObject& o = *i.object;
    const QRectF r = i.rect.normalized();
    const QColor back = fill_color(i.fill, fmx_);
    const QColor line = decode_color(i.frame.color, fmx_, ColorUse::Line);
    const double w = std::max(0.1, i.frame.width);
    // The box is grown by half the border width on every side before the border is added.
    QString style = box_style(r.adjusted(-w / 2, -w / 2, w / 2, w / 2));
    if (back.isValid()) style += QStringLiteral("background:%1;").arg(css_color(back));
    if (line.isValid()) style += QStringLiteral("border:%1 %2 %3;").arg(px(w), css_line_style(i.frame.style), css_color(line));
    if (o.shape == ShapeKind::Ellipse) style += QStringLiteral("border-radius:50%;");
    // The corner radius is curve × 5px, or a quarter of the shorter side when curve is not
    // positive; a 40×100 box with curve 0 gets 10px.
    if (o.shape == ShapeKind::RoundRectangle)
        style += QStringLiteral("border-radius:%1;").arg(px(o.curve > 0 ? o.curve * 5 : std::min(r.width(), r.height()) / 4));
    out_ += QStringLiteral("<div style=\"%1\"></div>\n").arg(style);
}

// The item painted alone into a picture file: PNG (sharp bars, transparent), JPEG for photographs.
bool HtmlPages::picture(const PreparedItem& i, QString& error) {
    // The area is padded by the frame width plus one so strokes on the edge stay inside the image.
    // It is scaled from 96-dpi CSS pixels to `dpi`: at 150 dpi, a 100px-wide area becomes
    // ceil(156.25) = 157 pixels.
    const double pad = std::max(1.0, i.frame.width) + 1;
    const QRectF area = i.rect.normalized().adjusted(-pad, -pad, pad, pad);
    const double scale = dpi_ / 96.0;
    const QSize size(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))));
    if (size.width() > 16000 || size.height() > 16000) return true;  // a damaged object: left out
    // Photographs go to opaque JPEG on white; other items go to transparent PNG, so whatever lies
    // below them shows through.
    const bool photo = i.kind == PreparedItem::Kind::Picture;
    QImage image(size, photo ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(photo ? Qt::white : Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        paint_item(painter, i, fmx_);
    }
    // Names are p<page>_<n>, both counted from 1: the second picture of page 3 is p3_2.png.
    const QString name = QStringLiteral("p%1_%2.%3").arg(page_ + 1).arg(++pictures_).arg(photo ? "jpg" : "png");
    QImageWriter writer(QDir(folder_).filePath(name), photo ? "jpeg" : "png");
    if (photo) writer.setQuality(90);
    if (!writer.write(image)) {
        error = QStringLiteral("Cannot write the file \"%1\": %2")
                    .arg(QDir::toNativeSeparators(QDir(folder_).filePath(name)), writer.errorString());
        return false;
    }
    // src uses the percent-encoded folder name relative to the HTML file. The img covers the
    // padded area, so the picture lines up with its item.
    out_ += QStringLiteral("<img src=\"%1/%2\" style=\"%3\" alt=\"\">\n")
                .arg(QString::fromUtf8(QUrl::toPercentEncoding(folder_name_)), name, box_style(area));
    return true;
}

}  // namespace

// Pages are written in order; at the first failure `html` holds the head and the pages finished so
// far.
bool html_of_prepared_pages(const PreparedReport& pages, const QString& title, const QString& folder,
                            const QString& folder_name, int dpi, QString& html, QString& error) {
    // The shared CSS positions every item absolutely inside its page, and makes memo lines flex
    // rows that keep spaces and use the memo layout's TAB width.
    html = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
        "body { background: #808080; margin: 0; padding: 16px 0; }\n"
        ".page { position: relative; margin: 0 auto 16px auto; background: #fff; overflow: hidden;"
        " box-shadow: 3px 3px 6px #404040; }\n"
        ".page div, .page img { position: absolute; box-sizing: content-box; margin: 0; padding: 0; }\n"
        ".page div.l { display: flex; white-space: pre; tab-size: %2; }\n"
        "</style>\n</head>\n<body>\n").arg(title.toHtmlEscaped(), px(tab_stop_px));
    HtmlPages writer(pages, folder, folder_name, dpi);
    for (int p = 0; p < pages.page_count(); ++p)
        if (!writer.page(p, html, error)) return false;
    html += QStringLiteral("</body>\n</html>\n");
    return true;
}

}  // namespace qurlex::report
