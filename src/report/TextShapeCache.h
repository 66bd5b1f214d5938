#pragma once
// Shaped text kept for the texts laid out or painted again. A set-up sheet lays out and paints
// the same few thousand texts (labels, headers, repeated values) on hundreds of pages, and
// shaping a text (itemising, Harfbuzz, advances, line breaking) costs far more than using the
// result. Each distinct memo text is laid out once; a plain line is painted from the glyphs its
// layout shaped (or, where the layout kept none, shaped once for every device), any other line
// shaped once per device resolution (texts over 1,024 characters are not kept: they are seldom
// repeated). The keys hold every input of the work they stand for, so what comes from a cache
// is exactly what the work would give; a new input of that work belongs in its key.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QTextLayout>
#include <QTextOption>

#include <functional>
#include <memory>
#include <thread>

class QPaintDevice;

namespace qurlex::report {

struct FontSpec;
struct MemoText;
struct TextLine;

// What a font is made from (make_report_font): a key far cheaper to hash and compare than the
// QFont, which is made only when a text is laid out or shaped anew.
struct ShapeFont {
    QString name;
    double height = 0;
    int style = 0;
    double dpi = 96;  // resolution the font is made for
    bool operator==(const ShapeFont&) const = default;
};
ShapeFont shape_font(const FontSpec& spec, double dpi);

// make_report_font(font's spec, font.dpi), made once per font and thread.
QFont report_font(const ShapeFont& font);

// Everything layout_memo_text reads.
struct MemoLayoutKey {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    ShapeFont font;
    double width = 0;
    bool word_wrap = false;
    double line_spacing = 0;
    bool operator==(const MemoLayoutKey&) const = default;
};

// The memo text laid out for key: from the cache, or by lay_out (then kept).
MemoText cached_memo_layout(const MemoLayoutKey& key, const std::function<MemoText()>& lay_out);

// A line's glyphs as laying its text out shaped them (in the 96-dpi font, left-aligned, the
// line's top-left corner at 0,0), kept so that painting it needs no shaping: `advance` is the
// width Qt aligns the line by, `ink` the box its glyphs' outlines cover. Only for plain text (no
// formats, no underline or strike-out) whose glyphs are exactly those of the line shaped alone:
// a paragraph laid out in one line, or the line shaped alone for painting. The glyphs' font
// belongs to the thread that shaped them (Qt's font engines are per thread): only that thread
// paints them, and only the main thread keeps them with a laid-out text.
struct LineGlyphs {
    QList<QGlyphRun> runs;
    double advance = 0;
    QRectF ink;
    std::thread::id thread = std::this_thread::get_id();
};

// The glyphs of line `index` of `layout` (laid out left-aligned on a 96-dpi device, glyphs kept).
std::shared_ptr<const LineGlyphs> line_glyphs(const QTextLayout& layout, int index);

// The glyphs of a plain line `text` in `font`: from the cache, or by shape (then kept). Null
// where shape gives none.
std::shared_ptr<const LineGlyphs> cached_line_glyphs(const QString& text, const ShapeFont& font,
                                                     const std::function<std::shared_ptr<const LineGlyphs>()>& shape);

// Where a line of `advance` starts in a box of `width` aligned as `horizontal` (left, right or
// centre), to the 1/64 pixel exactly as QTextLayout aligns it.
double aligned_offset(double width, double advance, Qt::Alignment horizontal);

// A line laid out for painting, with the box its ink covers (layout coordinates, from the
// glyphs' outlines); `ink_known` is false where that box cannot be told from the glyphs alone
// (an underline, overline or strike-out line).
struct ShapedLine {
    ShapedLine(const QString& text, const QFont& font, const QPaintDevice* device) : layout(text, font, device) {}
    QTextLayout layout;
    QRectF ink;
    bool ink_known = true;
};

// The line laid out as one line of width with option (its alignment, wrap mode and tab stops
// count), in report_font(font) resolved for device. Shared: the cache may drop its copy at any
// later call.
std::shared_ptr<const ShapedLine> shaped_line(const TextLine& line, const ShapeFont& font, const QPaintDevice* device,
                                              const QTextOption& option, double width);

}  // namespace qurlex::report
