#include "report/ReportText.h"

#include "report/ReportStyle.h"
#include "report/TextShapeCache.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextOption>
#include <QThread>
#include <QVarLengthArray>
#include <algorithm>
#include <vector>

namespace qurlex::report {

namespace {

// Text is measured on a 96-dpi image, so a font of n pixels measures n units.
QPaintDevice* reference_device() {
    static QImage image = [] {
        QImage i(4, 4, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(3780);  // 96 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &image;
}

constexpr double tab_stop_px = 80;  // TAB stops, in 96-dpi pixels

QTextOption text_option(Qt::Alignment align) {
    QTextOption option(align);
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tab_stop_px);
    return option;
}

// A line that is never broken: a memo without word wrap, or a line already broken to fit. Qt's
// column count (setNumColumns) would still end such a line early at a TAB, so the layout is told
// not to wrap instead; text wider than the box then keeps its alignment and runs over both edges.
// Qt scales tab stops by the device's resolution while our unit stays the 96-dpi pixel: the stop
// distance is scaled back so a TAB reaches as far on paper as when the line was measured.
QTextOption one_line_option(Qt::Alignment align, double device_dpi = 96) {
    QTextOption option = text_option(align);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tab_stop_px * 96.0 / std::max(1.0, device_dpi));
    return option;
}

QList<QTextLayout::FormatRange> formats_within(const QList<QTextLayout::FormatRange>& formats, int start, int length) {
    QList<QTextLayout::FormatRange> out;
    for (const auto& f : formats) {
        const int from = std::max(f.start, start);
        const int to = std::min(f.start + f.length, start + length);
        if (to > from) out.append({from - start, to - from, f.format});
    }
    return out;
}

// One line as the text layout broke it: its place in the paragraph and the width of its text.
struct BrokenLine {
    int start = 0;
    int length = 0;
    double width = 0;
    std::shared_ptr<const LineGlyphs> glyphs;  // with keep_glyphs, where painting may use them
};

// Whether this is the application's main thread. Glyphs kept with a laid-out text hold that
// thread's font engines, which must not outlive it: only the main thread keeps them.
bool on_main_thread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Whether a line of this text in this font is painted as a plain glyph run (LineGlyphs): no
// formats (colours, decorations), no underline or strike-out.
bool plain_line(const QList<QTextLayout::FormatRange>& formats, const QFont& font) {
    return formats.isEmpty() && !font.underline() && !font.strikeOut() && !font.overline();
}

// Whether the glyphs the layout of `text` gave are exactly those plain_line_glyphs gives for it:
// a plain text laid out in one line, its end not a blank (which wrapping would leave out of the
// line's advance).
bool glyphs_reusable(const QString& text, const QList<QTextLayout::FormatRange>& formats, const QFont& font,
                     qsizetype lines, bool word_wrap) {
    return plain_line(formats, font) && lines == 1 && !text.isEmpty() && (!word_wrap || !text.back().isSpace());
}

// Breaks `text` (which stands at `offset` in its paragraph) into lines from its start; with
// `keep_glyphs`, the lines keep their glyphs where painting may use them.
QList<BrokenLine> break_lines(const QString& text, int offset, const QList<QTextLayout::FormatRange>& formats,
                              const QFont& font, double width, bool word_wrap, bool keep_glyphs = false) {
    QTextLayout layout(text, font, reference_device());
    layout.setCacheEnabled(keep_glyphs);
    layout.setTextOption(text_option(Qt::AlignLeft));
    layout.setFormats(formats);
    layout.beginLayout();
    QList<BrokenLine> lines;
    if (!word_wrap) layout.setTextOption(one_line_option(Qt::AlignLeft));
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        lines.append({offset + line.textStart(), line.textLength(), line.naturalTextWidth(), {}});
    }
    layout.endLayout();
    if (keep_glyphs && glyphs_reusable(text, formats, font, lines.size(), word_wrap))
        lines[0].glyphs = line_glyphs(layout, 0);
    return lines;
}

// Qt's layout breaks a word longer than the line by scanning to the word's end again for every line
// it takes out of it, so laying out a long word costs the square of its length (half a minute for a
// 1 MB comment without a blank). A paragraph holding a word over kLongWord letters is therefore
// broken a slice at a time; every other paragraph is laid out in one piece, exactly as before.
// - A line of a slice is final only when the slice goes on well past the line after it: where a
//   line ends depends on what follows it, and the slice's end is not the text's end.
// - Where a slice starts matters too: the text after a letter breaks as it does with the text
//   before it, but a slice starting inside a number ("0.5X10.5...") can break where the whole
//   text does not. The next slice therefore starts at a line starting with a letter among the
//   later final lines; failing that, with the last final line, which it must break where it broke
//   before, so that the new lines have a line of text before them.
// - A slice holds about kLinesPerSlice lines of the longest length seen, so the cost per letter
//   stays the same however long the word.
constexpr int kLongWord = 4096;
constexpr int kMinSlice = 256;
constexpr int kLinesPerSlice = 32;
constexpr int kLookahead = 32;

// Whether `paragraph` holds more than `length` characters in a row without a blank.
bool has_longer_word(const QString& paragraph, int length) {
    int run = 0;
    for (const QChar c : paragraph) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > length) return true;
    }
    return false;
}

// Whether a line starting with `c` breaks the same with or without the text before it.
bool starts_cleanly(QChar c) {
    switch (c.script()) {
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic: return c.isLetter();
    default: return false;
    }
}

// Whether a letter is set by its own advance, whatever stands beside it, and is no blank: no
// surrogate half, no combining mark, a script whose letters the shaper does not join.
bool sets_alone(QChar c) {
    if (c.unicode() < 0x80) return c.unicode() > 0x20 && c.unicode() < 0x7f;  // no blank, no control
    if (c.isSpace() || c.isSurrogate() || c.isMark()) return false;
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic: return true;
    default: return false;
    }
}

// The width of `text` as the layout sets it on one line, and the number of glyphs it takes.
std::pair<double, int> measure(const QString& text, const QFont& font) {
    QTextLayout layout(text, font, reference_device());
    layout.setTextOption(text_option(Qt::AlignLeft));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += int(run.glyphIndexes().size());
    return {line.naturalTextWidth(), glyphs};
}

// Whether the line breaking may break between the two letters of `two`. A text without blanks
// in which no pair of neighbours may break offers no break: the layout then breaks it anywhere,
// as many letters on a line as fit.
bool break_between(const QString& two) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, two);
    finder.setPosition(1);
    return finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity);
}

// What each letter of an unbreakable paragraph adds to a line, as the shaper sets it: its own
// advance and the kerning with the letter after it, both measured once per letter and per pair
// that occurs. Not usable (ok false) when the paragraph has too many different letters or pairs
// to measure, or a pair the shaper joins into one glyph (a ligature), where only shaping tells.
struct LetterAdvances {
    bool ok = false;
    std::vector<qint16> index = std::vector<qint16>(0x10000, -1);  // UTF-16 unit -> letter number
    int letters = 0;
    std::vector<double> width;    // per letter
    std::vector<double> kerning;  // per pair (first * letters + second)
};

LetterAdvances letter_advances(const QString& paragraph, const QFont& font) {
    constexpr int max_letters = 96;
    constexpr int max_pairs = 1024;
    LetterAdvances out;
    QString letters;
    for (const QChar c : paragraph) {
        if (out.index[c.unicode()] >= 0) continue;
        if (letters.size() == max_letters) return out;
        out.index[c.unicode()] = qint16(letters.size());
        letters.append(c);
    }
    const int n = out.letters = int(letters.size());
    out.width.resize(n);
    out.kerning.assign(size_t(n) * n, 0);
    for (int i = 0; i < n; ++i) out.width[i] = measure(QString(letters[i]), font).first;
    std::vector<unsigned char> measured(size_t(n) * n, 0);
    int pairs = 0;
    const QChar* text = paragraph.constData();
    for (qsizetype i = 0, b = out.index[text[0].unicode()]; i + 1 < paragraph.size(); ++i) {
        const int a = int(b);
        b = out.index[text[i + 1].unicode()];
        const size_t pair = size_t(a) * n + size_t(b);
        if (measured[pair]) continue;
        if (++pairs > max_pairs) return out;
        const QString two = QString(letters[a]) + letters[b];
        if (break_between(two)) return out;
        const auto [both, glyphs] = measure(two, font);
        if (glyphs != 2) return out;
        out.kerning[pair] = both - out.width[a] - out.width[b];
        measured[pair] = true;
    }
    out.ok = true;
    return out;
}

// Whether the layout, shaping the start of the paragraph, breaks it where the running sums did:
// letters that shape together beyond pairs (a three-letter ligature) show up here.
bool agrees_with_shaping(const QString& paragraph, const QFont& font, double width, const QList<BrokenLine>& lines) {
    constexpr int sample = 4096;
    const QList<BrokenLine> shaped = break_lines(paragraph.left(sample), 0, {}, font, width, true);
    for (qsizetype i = 0; i + 1 < shaped.size() && i < lines.size(); ++i) {
        if (shaped[i + 1].start + shaped[i + 1].length + kLookahead > sample) break;  // may end elsewhere
        if (shaped[i].start != lines[i].start || shaped[i].length != lines[i].length) return false;
    }
    return true;
}

// The lines of a paragraph without a break and without formats, filled letter by letter from
// the letters' advances (letter_advances): a running sum, so a word of 64 MB is laid out in
// about a second where shaping it slice by slice takes twenty. False when the paragraph does not
// qualify.
bool fill_unbreakable(const QString& paragraph, const QList<QTextLayout::FormatRange>& formats, const QFont& font,
                      double width, QList<BrokenLine>& lines) {
    if (!formats.isEmpty() || !std::all_of(paragraph.begin(), paragraph.end(), sets_alone)) return false;
    const LetterAdvances advances = letter_advances(paragraph, font);
    if (!advances.ok) return false;
    lines.clear();
    const double room = std::max(1.0, width);
    BrokenLine line;
    const QChar* text = paragraph.constData();
    const int size = int(paragraph.size());
    const int letters = advances.letters;
    // What a letter adds: its width and the kerning with the letter after it (none after the last).
    int next = advances.index[text[0].unicode()];
    for (int i = 0; i < size; ++i) {
        const int letter = next;
        next = i + 1 < size ? advances.index[text[i + 1].unicode()] : -1;
        const double a = advances.width[letter] + (next >= 0 ? advances.kerning[size_t(letter) * letters + next] : 0);
        if (line.length > 0 && line.width + a > room) {
            if (lines.isEmpty())  // lines of about this many letters from here on
                lines.reserve(size / std::max(1, line.length) + 2);
            lines.append(line);
            line = {i, 0, 0, {}};
        }
        ++line.length;
        line.width += a;
    }
    lines.append(line);
    if (agrees_with_shaping(paragraph, font, width, lines)) return true;
    lines.clear();
    return false;
}

QList<BrokenLine> break_paragraph(const QString& paragraph, const QList<QTextLayout::FormatRange>& formats,
                                  const QFont& font, double width, bool word_wrap) {
    const int size = int(paragraph.size());
    if (!word_wrap || !has_longer_word(paragraph, kLongWord))
        return break_lines(paragraph, 0, formats, font, width, word_wrap, on_main_thread());
    QList<BrokenLine> kept;
    if (fill_unbreakable(paragraph, formats, font, width, kept)) return kept;
    int start = 0;
    bool again = false;  // the slice starts with the last kept line
    qsizetype planned = kMinSlice;
    qsizetype length = planned;
    for (;;) {
        const int end = int(std::min<qsizetype>(size, start + length));
        const QList<BrokenLine> lines = break_lines(paragraph.mid(start, end - start), start,
                                                    formats_within(formats, start, end - start), font, width, true);
        const qsizetype first = again ? 1 : 0;  // the first new line
        if (again && lines.first().length != kept.last().length) {
            // Without the text before it that line breaks elsewhere: go on after it unchecked.
            start = kept.last().start + kept.last().length;
            again = false;
            continue;
        }
        if (end == size) return kept + lines.mid(first);
        qsizetype next = first;  // the first line that is not final
        while (next + 1 < lines.size() && lines[next + 1].start + lines[next + 1].length + kLookahead <= end) ++next;
        if (next == first) {  // no new line is final: a longer slice
            length *= 2;
            planned = length;
            continue;
        }
        qsizetype clean = next;
        while (clean > (first + next) / 2 && !starts_cleanly(paragraph[lines[clean].start])) --clean;
        const bool found_clean = clean > (first + next) / 2;
        if (!found_clean && length < 4 * planned) {
            length *= 2;
            continue;
        }
        if (found_clean) next = clean;
        int longest = 0;
        for (qsizetype i = first; i <= next; ++i) longest = std::max(longest, lines[i].length);
        kept.append(lines.mid(first, next - first));
        again = !found_clean;
        start = again ? kept.last().start : lines[next].start;
        planned = std::max<qsizetype>(kMinSlice, qsizetype(kLinesPerSlice) * longest);
        length = planned;
    }
}

void add_paragraph(MemoText& out, const QString& paragraph, const QList<QTextLayout::FormatRange>& formats,
                   const QFont& font, double width, bool word_wrap) {
    if (paragraph.isEmpty()) {
        out.lines.append({QString(), {}, true, {}});
        return;
    }
    const int first = int(out.lines.size());
    const QList<BrokenLine> broken = break_paragraph(paragraph, formats, font, width, word_wrap);
    out.lines.reserve(out.lines.size() + broken.size());
    for (const BrokenLine& line : broken) {
        QString text = paragraph.mid(line.start, line.length);
        // Blanks where a line breaks are not printed; the paragraph's own trailing blanks are.
        const bool ends_paragraph = line.start + line.length >= paragraph.size();
        while (!ends_paragraph && !text.isEmpty() && text.back().isSpace()) text.chop(1);
        // Glyphs of a line whose blanks were cut off would not be those of its text.
        out.lines.append({text, formats_within(formats, line.start, int(text.size())), false,
                          text.size() == line.length ? line.glyphs : nullptr});
        out.widest_line = std::max(out.widest_line, line.width);
    }
    if (int(out.lines.size()) > first) out.lines.last().paragraph_end = true;
}

}  // namespace

// The glyphs of a plain line (plain_line) as laying it out alone gives them: what
// glyphs_reusable keeps from a layout, for the lines that kept none.
static std::shared_ptr<const LineGlyphs> plain_line_glyphs(const QString& text, const ShapeFont& font) {
    return cached_line_glyphs(text, font, [&]() -> std::shared_ptr<const LineGlyphs> {
        QTextLayout layout(text, report_font(font), reference_device());
        layout.setCacheEnabled(true);
        layout.setTextOption(one_line_option(Qt::AlignLeft));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) return nullptr;
        line.setLineWidth(1);
        layout.endLayout();
        return line_glyphs(layout, 0);
    });
}

RichText parse_html_tags(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<(/?)(b|i|u|s|sub|sup|br|font)(\\s[^>]*)?/?>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression color_attr(QStringLiteral("color\\s*=\\s*\"?(#?\\w+)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    RichText out;
    struct Open { QString tag; int start; QTextCharFormat format; };
    QList<Open> open;
    qsizetype i = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.text += text.mid(i, m.capturedStart() - i);
        i = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("br")) {
            out.text += QStringLiteral("\r\n");
            continue;
        }
        if (m.captured(1).isEmpty()) {
            QTextCharFormat f;
            if (name == QLatin1String("b")) f.setFontWeight(QFont::Bold);
            else if (name == QLatin1String("i")) f.setFontItalic(true);
            else if (name == QLatin1String("u")) f.setFontUnderline(true);
            else if (name == QLatin1String("s")) f.setFontStrikeOut(true);
            else if (name == QLatin1String("font")) {
                const auto c = color_attr.match(m.captured(3));
                if (c.hasMatch() && QColor::isValidColorName(c.captured(1))) f.setForeground(QColor(c.captured(1)));
            }
            open.append({name, int(out.text.size()), f});
            continue;
        }
        for (qsizetype k = open.size() - 1; k >= 0; --k)
            if (open[k].tag == name) {
                out.formats.append({open[k].start, int(out.text.size()) - open[k].start, open[k].format});
                open.removeAt(k);
                break;
            }
    }
    out.text += text.mid(i);
    for (const auto& o : open) out.formats.append({o.start, int(out.text.size()) - o.start, o.format});
    out.text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&nbsp;"), QString(QChar(0xA0))).replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

// The work of layout_memo_text, which keeps what it gives for the texts laid out again.
static MemoText lay_out_memo_text(const RichText& text, const QFont& font, double width, bool word_wrap,
                                  double line_spacing) {
    MemoText out;
    const QFontMetricsF metrics(font, reference_device());
    out.line_height = metrics.ascent() + metrics.descent() + line_spacing;
    out.line_spacing = line_spacing;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    qsizetype start = 0;
    for (auto it = breaks.globalMatch(text.text);; ) {
        const bool more = it.hasNext();
        const auto m = more ? it.next() : QRegularExpressionMatch();
        const qsizetype end = more ? m.capturedStart() : text.text.size();
        add_paragraph(out, text.text.mid(start, end - start),
                      formats_within(text.formats, int(start), int(end - start)), font, width, word_wrap);
        if (!more) break;
        start = m.capturedEnd();
    }
    return out;
}

MemoText layout_memo_text(const RichText& text, const FontSpec& font_spec, double width, bool word_wrap,
                          double line_spacing) {
    const ShapeFont font = shape_font(font_spec, 96);
    return cached_memo_layout({text.text, text.formats, font, width, word_wrap, line_spacing}, [&] {
        return lay_out_memo_text(text, report_font(font), width, word_wrap, line_spacing);
    });
}

void draw_memo_lines(QPainter& painter, const MemoText& text, const FontSpec& font_spec, const QColor& color,
                     QPointF top_left, double width, HAlign align, double device_dpi, const QRectF* clip) {
    const ShapeFont font = shape_font(font_spec, device_dpi);
    const ShapeFont plain_font = shape_font(font_spec, 96);  // plain lines are shaped at 96 dpi
    const bool decorated = font_spec.style & (4 | 8);          // underline, strike-out
    const Qt::Alignment horizontal = align == HAlign::Right ? Qt::AlignRight
                                   : align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    // Each line either as a glyph run (glyphs: a plain line, as laid out or shaped once for any
    // painter), or laid out for this painter (line: justified, formatted or decorated lines).
    struct Placed {
        std::shared_ptr<const LineGlyphs> glyphs;
        std::shared_ptr<const ShapedLine> line;
        QPointF at;
    };
    QVarLengthArray<Placed, 8> placed;
    bool spills = false;  // some ink falls outside the clip box
    const auto outside = [clip](const QRectF& ink) { return !ink.isNull() && !clip->contains(ink); };
    double y = top_left.y();
    for (const TextLine& line : text.lines) {
        const bool justify = align == HAlign::Block && !line.paragraph_end;
        std::shared_ptr<const LineGlyphs> glyphs;
        if (!line.text.isEmpty() && !justify && line.formats.isEmpty() && !decorated)
            glyphs = line.glyphs && line.glyphs->thread == std::this_thread::get_id()
                         ? line.glyphs : plain_line_glyphs(line.text, plain_font);
        if (line.text.isEmpty()) {
        } else if (glyphs) {
            Placed p{glyphs, nullptr, QPointF(top_left.x() + aligned_offset(width, glyphs->advance, horizontal), y)};
            spills = spills || (clip && outside(p.glyphs->ink.translated(p.at)));
            placed.append(std::move(p));
        } else {
            Placed p{nullptr,
                     shaped_line(line, font, painter.device(),
                                 one_line_option(justify ? Qt::AlignJustify : horizontal, device_dpi), width),
                     QPointF(top_left.x(), y)};
            spills = spills || (clip && (!p.line->ink_known || outside(p.line->ink.translated(p.at))));
            placed.append(std::move(p));
        }
        y += text.line_height;
    }
    painter.setPen(color);
    if (spills) {
        painter.save();
        painter.setClipRect(*clip, Qt::IntersectClip);
    }
    // Glyph runs in one font go out as one run: each run costs a PDF a text object of its own.
    QGlyphRun merged;
    QList<quint32> indexes;
    QList<QPointF> positions;
    const auto flush = [&] {
        if (indexes.isEmpty()) return;
        merged.setGlyphIndexes(indexes);
        merged.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), merged);
        indexes.clear();
        positions.clear();
    };
    for (const Placed& p : placed) {
        if (p.line) {
            flush();
            p.line->layout.draw(&painter, p.at);
            continue;
        }
        for (const QGlyphRun& run : p.glyphs->runs) {
            if (!indexes.isEmpty() && run.rawFont() != merged.rawFont()) flush();
            merged.setRawFont(run.rawFont());
            indexes += run.glyphIndexes();
            for (const QPointF& at : run.positions()) positions.append(p.at + at);
        }
    }
    flush();
    if (spills) painter.restore();
}

}  // namespace qurlex::report
