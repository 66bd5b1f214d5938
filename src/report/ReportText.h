#pragma once
// Laying out memo texts: the same routine measures a memo while pages are prepared and draws it
// on any painter, so the lines break at the same places on screen, on paper and in a PDF.
// Sizes are in 96-dpi pixels.

#include "report/Fr3Model.h"

#include <QFont>
#include <QList>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace qurlex::report {

struct LineGlyphs;

struct TextLine {
    QString text;
    QList<QTextLayout::FormatRange> formats;  // offsets within this line
    bool paragraph_end = true;                // a justified memo leaves these lines ragged
    // The line's glyphs as laying the text out shaped them, where painting may use them as they
    // are (TextShapeCache.h); null where painting shapes the line anew.
    std::shared_ptr<const LineGlyphs> glyphs;
    bool operator==(const TextLine& o) const { return text == o.text && paragraph_end == o.paragraph_end; }
};

struct MemoText {
    QList<TextLine> lines;
    double line_height = 0;   // font height plus the memo's line spacing
    double line_spacing = 0;  // the spacing part of line_height (none after the last line)
    double widest_line = 0;   // width of the longest line (for AutoWidth)
    double height() const { return lines.isEmpty() ? 0 : lines.size() * line_height - line_spacing; }
    // How many lines fit into `space`: none for no room (or a nonsense size from a template), at
    // most what an int holds.
    int lines_in(double space) const {
        const double n = line_height > 0 ? (space + line_spacing) / line_height + 1e-6 : 0;
        return n > 0 ? int(std::min(n, 2147483647.0)) : 0;
    }
};

// Text with simple HTML tags (<b> <i> <u> <s> <font color=...> <br>) as plain text plus format ranges.
struct RichText {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};
RichText parse_html_tags(const QString& text);

// Breaks `text` (lines joined with CR LF, LF or CR) into lines that fit `width` when `word_wrap`.
// A word longer than the width is broken inside.
MemoText layout_memo_text(const RichText& text, const FontSpec& font, double width, bool word_wrap,
                          double line_spacing);

// Draws the lines from `top_left` in a box of `width`, aligned as given. The painter's unit is the
// 96-dpi pixel; `device_dpi` is the painter device's logical dpi. With a `clip` box, ink that falls
// outside it is cut off; the painter is then clipped only when some ink would fall outside, since
// every clip costs a PDF its whole graphics state written out twice. Leaves the painter's pen set
// to `color`.
void draw_memo_lines(QPainter& painter, const MemoText& text, const FontSpec& font, const QColor& color,
                     QPointF top_left, double width, HAlign align, double device_dpi,
                     const QRectF* clip = nullptr);

}  // namespace qurlex::report
