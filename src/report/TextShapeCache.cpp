/*
 * Keeps shaped text, so that lines and memos repeated across pages are not shaped again. Three
 * thread_local two-generation caches hold single lines shaped for a device, glyph runs keyed by
 * text and font, and whole memo layouts; texts longer than 1024 characters bypass all three. Fonts
 * are built once for each ShapeFont in a thread_local table. ink_of records the union of the glyph
 * outline boxes, so drawing can tell whether any ink falls outside a clip. Each thread keeps its
 * own caches and font table.
 */
#include "report/TextShapeCache.h"

#include "report/ReportStyle.h"
#include "report/ReportText.h"

#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace qurlex::report {

size_t qHash(const ShapeFont& font, size_t seed = 0)
{
    return qHashMulti(seed, font.name, font.height, font.style, font.dpi);
}

size_t qHash(const MemoLayoutKey& key, size_t seed = 0)
{
    // The formats enter the hash only by their count; equality still compares them, so differing
    // formats cost only a shared bucket.
    return qHashMulti(seed, key.text, key.font, key.width, key.word_wrap, key.line_spacing, key.formats.size());
}

ShapeFont shape_font(const FontSpec& spec, double dpi)
{
    return {spec.name, spec.height, spec.style, dpi};
}

QFont report_font(const ShapeFont& font)
{
    thread_local QHash<ShapeFont, QFont> made;
    if (const auto it = made.constFind(font); it != made.cend())
        return *it;
    // The font table is emptied all at once past 256 fonts rather than trimmed.
    if (made.size() > 256)
        made.clear();
    FontSpec spec;
    spec.name = font.name;
    spec.height = font.height;
    spec.style = font.style;
    return *made.insert(font, make_report_font(spec, font.dpi));
}

namespace {

// Longer texts are rarely repeated, and keeping them would hold their memory for nothing.
constexpr qsizetype kLongestKept = 1024;

// Holds everything that changes how a line is shaped or placed, so two lines share a shaped result
// only when they would shape identically.
struct LineKey {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    ShapeFont font;
    int dpi_x = 0;
    int dpi_y = 0;
    int device_type = 0;
    int alignment = 0;
    int wrap_mode = 0;
    double tab_stop = 0;
    double width = 0;
    bool operator==(const LineKey& o) const
    {
        return text == o.text && formats == o.formats && font == o.font && dpi_x == o.dpi_x && dpi_y == o.dpi_y
            && device_type == o.device_type && alignment == o.alignment && wrap_mode == o.wrap_mode
            && tab_stop == o.tab_stop && width == o.width;
    }
};

size_t qHash(const LineKey& key, size_t seed = 0)
{
    // Hashes only part of the key, while operator== compares every field; keys that differ
    // elsewhere only share buckets.
    return qHashMulti(seed, key.text, key.font, key.dpi_y, key.alignment, key.width, key.formats.size());
}

// Two generations: an entry found in the older one moves to the newer; when the newer is full
// the older is dropped. Texts used on every page stay, texts used once go.
template <typename Key, typename Value>
class TwoGenerationCache {
public:
    const Value* find(const Key& key)
    {
        // A hit in the older generation is copied into the newer one, so a text used on every page
        // keeps surviving rotations.
        if (auto it = current_.constFind(key); it != current_.constEnd())
            return &it.value();
        auto it = previous_.constFind(key);
        if (it == previous_.constEnd())
            return nullptr;
        return insert(key, it.value());
    }
    const Value* insert(const Key& key, Value value)
    {
        // When the newer generation holds 4096 entries it becomes the older one, and the previous
        // older one is dropped, so at most 8192 entries are kept. The returned pointer should be
        // copied before the next insert.
        if (current_.size() >= kGeneration) {
            previous_ = std::move(current_);
            current_ = {};
        }
        // Reserving the full generation up front keeps the hash from rehashing while it fills.
        if (current_.isEmpty())
            current_.reserve(kGeneration);
        return &current_.insert(key, std::move(value)).value();
    }

private:
    static constexpr qsizetype kGeneration = 4096;
    QHash<Key, Value> current_, previous_;
};

// The union of the glyphs' outline boxes, each where the runs set the glyph; false where that
// box cannot be told from the glyphs.
bool ink_of(const QList<QGlyphRun>& runs, QRectF& ink)
{
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        // Underlines, overlines and strike-outs are drawn outside the glyph outlines, so their ink
        // cannot be told from the glyphs.
        if (run.underline() || run.overline() || run.strikeOut() || !font.isValid())
            return false;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            ink |= font.boundingRect(glyphs[i]).translated(positions[i]);
    }
    return true;
}

void measure_ink(ShapedLine& shaped)
{
    shaped.ink_known = ink_of(shaped.layout.glyphRuns(), shaped.ink);
}

std::shared_ptr<const ShapedLine> shape(const LineKey& key, const QTextOption& option, const QPaintDevice* device)
{
    auto shaped = std::make_shared<ShapedLine>(key.text, report_font(key.font), device);
    QTextLayout& layout = shaped->layout;
    // The layout stays inside the shared ShapedLine, so later paintings reuse the glyphs shaped
    // here.
    layout.setCacheEnabled(true);  // else the glyphs are shaped again for the ink and for each painting
    layout.setTextOption(option);
    layout.setFormats(key.formats);
    layout.beginLayout();
    // A single line of the key's width at the origin; the text is expected to hold no line breaks.
    QTextLine l = layout.createLine();
    if (l.isValid()) {
        l.setLineWidth(key.width);
        l.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    measure_ink(*shaped);
    return shaped;
}

}  // namespace

std::shared_ptr<const LineGlyphs> line_glyphs(const QTextLayout& layout, int index)
{
    const QTextLine line = layout.lineAt(index);
    auto glyphs = std::make_shared<LineGlyphs>();
    glyphs->runs = line.glyphRuns();
    const QPointF origin = line.position();  // (0, 0) for a paragraph's first line
    // Positions are moved to the line's own origin so the glyphs can be drawn from any point.
    if (!origin.isNull()) {
        for (QGlyphRun& run : glyphs->runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p -= origin;
            run.setPositions(positions);
        }
    }
    glyphs->advance = line.horizontalAdvance();
    // Null tells painting to shape the line anew, as TextLine's glyphs comment describes.
    if (!ink_of(glyphs->runs, glyphs->ink))
        return nullptr;
    return glyphs;
}

double aligned_offset(double width, double advance, Qt::Alignment horizontal)
{
    // QTextLayout works in 1/64 pixels: the width cut to that, the halving rounded towards zero.
    // Widths from a damaged template can be far beyond any page: they are kept in range first.
    constexpr double kFar = 1e12;
    // The width is cut to whole 1/64 pixels and the advance rounded. With width 100 and advance
    // 40.3: room = 6400 - 2579 = 3821, so right alignment gives 59.703125 and centring gives 1910
    // / 64 = 29.84375.
    const qint64 room = qint64(std::clamp(width, -kFar, kFar) * 64) - std::llround(std::clamp(advance, -kFar, kFar) * 64);
    if (horizontal & Qt::AlignRight)
        return room / 64.0;
    if (horizontal & Qt::AlignHCenter)
        return (room / 2) / 64.0;
    return 0;
}

std::shared_ptr<const ShapedLine> shaped_line(const TextLine& line, const ShapeFont& font, const QPaintDevice* device,
                                              const QTextOption& option, double width)
{
    thread_local TwoGenerationCache<LineKey, std::shared_ptr<const ShapedLine>> cache;
    const LineKey key{line.text,          line.formats,          font,
                      device->logicalDpiX(), device->logicalDpiY(), device->devType(),
                      int(option.alignment()), int(option.wrapMode()), option.tabStopDistance(), width};
    // Long texts are shaped every time and never stored.
    if (key.text.size() > kLongestKept)
        return shape(key, option, device);
    const auto* found = cache.find(key);
    // On a miss, the line is shaped and stored, and the stored copy is returned.
    return found ? *found : *cache.insert(key, shape(key, option, device));
}

std::shared_ptr<const LineGlyphs> cached_line_glyphs(const QString& text, const ShapeFont& font,
                                                     const std::function<std::shared_ptr<const LineGlyphs>()>& shape)
{
    using Key = std::pair<QString, ShapeFont>;
    thread_local TwoGenerationCache<Key, std::shared_ptr<const LineGlyphs>> cache;
    if (text.size() > kLongestKept)
        return shape();
    const Key key{text, font};
    if (const auto* found = cache.find(key))
        return *found;
    return *cache.insert(key, shape());
}

MemoText cached_memo_layout(const MemoLayoutKey& key, const std::function<MemoText()>& lay_out)
{
    thread_local TwoGenerationCache<MemoLayoutKey, MemoText> cache;
    if (key.text.size() > kLongestKept)
        return lay_out();
    if (const MemoText* found = cache.find(key))
        return *found;
    return *cache.insert(key, lay_out());
}

}  // namespace qurlex::report
