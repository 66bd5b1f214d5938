/*
 * Draws the manual figures in code as images. Each figure function makes a Canvas at a logical
 * size, paints memo boxes of NC lines with coloured character spans, ink notes or labelled band
 * strips, and takes the image from finish. A static table maps each figure name to its function:
 * draw_figure looks a name up and paints that figure anew on each call, and figure_names lists the
 * table's keys. A Canvas image is complete only once finish has ended its painter.
 */
#include "ManualFigures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace manual {
namespace {

// At 3, the 470-unit-wide canvas every figure uses becomes an image 1410 pixels wide.
constexpr double kScale = 3;  // device pixels per logical pixel: sharp in print

// The test memo's colours: uncoloured text is white on a dark ground, the value a rule extracts
// is red, matched start and end texts are yellow, tool sequences are shaded in two greens.
const QColor kMemoGround(38, 42, 48);
const QColor kMemoText(255, 255, 255);
const QColor kValue(0xFF, 0x1C, 0x3A);
const QColor kDelimiter(0xFF, 0xF5, 0x50);
const QColor kShadeFirst(0x0D, 0xF0, 0x19);
const QColor kShadeSecond(0x02, 0xE5, 0x90);
const QColor kInk(40, 40, 40);

// A logical-size canvas drawn at kScale: the image keeps its logical size on the page.
class Canvas {
public:
    Canvas(int width, int height)
        : image_(int(width * kScale), int(height * kScale), QImage::Format_ARGB32) {
        // The image is filled white before the painter begins, so the figure's ground is opaque.
        image_.fill(Qt::white);
        // With this ratio the painter works in logical units, and the image takes its logical size
        // on the page.
        image_.setDevicePixelRatio(kScale);
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }
    QPainter& p() { return painter_; }
    // Ending the painter first flushes all drawing into the image before it is returned.
    QImage finish() {
        painter_.end();
        return image_;
    }

private:
    QImage image_;
    // Declared after image_, so it is destroyed first and stops painting before the image goes.
    QPainter painter_;
};

QFont mono(double size) {
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(size);
    return f;
}

QFont sans(double size, bool bold = false) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// One coloured stretch of a memo line: columns from..to (0-based, inclusive).
struct Span {
    // The columns are inclusive. A `to` past the line's end just colours up to the end, as the
    // sequences figure does with 60.
    int line, from, to;
    QColor color;
};

// Draws NC lines as the format window's memo shows them, with coloured stretches, in a dark box
// at (x, y). Returns the box's height.
double draw_memo(QPainter& p, double x, double y, double width, const QStringList& lines,
                 const QList<Span>& spans) {
    const QFont font = mono(9);
    const QFontMetricsF fm(font, p.device());
    // The 'M' advance serves as the width of every column because the font is fixed-pitch. Two
    // units of leading are added to each line.
    const double line_h = fm.height() + 2, char_w = fm.horizontalAdvance(QLatin1Char('M'));
    // The 12 is 6 units of padding above and 6 below, so two lines give 2 * line_h + 12.
    const double height = lines.size() * line_h + 12;
    p.setPen(Qt::NoPen);
    p.setBrush(kMemoGround);
    p.drawRoundedRect(QRectF(x, y, width, height), 4, 4);
    p.setFont(font);
    for (int l = 0; l < lines.size(); ++l) {
        for (int c = 0; c < lines[l].size(); ++c) {
            QColor color = kMemoText;
            // The last matching span in the list wins where spans overlap on a column.
            for (const Span& s : spans)
                if (s.line == l && c >= s.from && c <= s.to) color = s.color;
            p.setPen(color);
            // Characters are drawn one at a time so each can take its own colour. A character's x
            // is 8 units of inset plus its column times char_w.
            p.drawText(QPointF(x + 8 + c * char_w, y + 6 + l * line_h + fm.ascent()), lines[l].mid(c, 1));
        }
    }
    return height;
}

// Label lines under a memo: "name: value" pairs in dark ink.
void draw_notes(QPainter& p, double x, double y, const QStringList& notes) {
    p.setFont(sans(8.5));
    p.setPen(kInk);
    const QFontMetricsF fm(p.font(), p.device());
    for (int i = 0; i < notes.size(); ++i)
        p.drawText(QPointF(x, y + fm.ascent() + i * (fm.height() + 1)), notes[i]);
}

// A figure of one or more NC lines with the stretches a rule marks, and notes under it.
QImage memo_figure(const QStringList& lines, const QList<Span>& spans, const QStringList& notes) {
    // The height is estimated, not measured: one line and two notes give 16 + 22 + 28 + 6 = 72.
    const int height = int(lines.size() * 16 + 22 + notes.size() * 14 + 6);
    Canvas c(470, height);
    // The box at (1, 1), 468 wide, leaves one unit of white on each side of the 470-unit canvas.
    const double memo_h = draw_memo(c.p(), 1, 1, 468, lines, spans);
    draw_notes(c.p(), 4, memo_h + 8, notes);
    return c.finish();
}

QImage cut_description() {
    // Column 10 is '(' and column 40 is ')'. Columns 11 to 39 hold the 29-character description.
    return memo_figure({QStringLiteral("N30 T1 M6 (10MM FLAT ENDMILL 3FL CARBIDE)")},
                       {{0, 10, 10, kDelimiter}, {0, 11, 39, kValue}, {0, 40, 40, kDelimiter}},
                       {QStringLiteral("Start Text: (      End Text: )      Line Contains: M6;M06"),
                        QStringLiteral("Value: 10MM FLAT ENDMILL 3FL CARBIDE  (yellow: matched, not taken; red: the value)")});
}

QImage cut_include() {
    return memo_figure({QStringLiteral("N30 T1 M6 (10MM FLAT ENDMILL 3FL CARBIDE)")},
                       {{0, 10, 40, kValue}},
                       {QStringLiteral("Start Text: (   Include Start Text: ticked      End Text: )   Include End Text: ticked"),
                        QStringLiteral("Value: (10MM FLAT ENDMILL 3FL CARBIDE)")});
}

QImage cut_address() {
    // In "N60 G43 Z15. H1", H is column 13 and its number is column 14. In "N35 S8000 M3", S is
    // column 4 and 8000 spans columns 5 to 8.
    return memo_figure({QStringLiteral("N60 G43 Z15. H1"), QStringLiteral("N35 S8000 M3")},
                       {{0, 13, 13, kDelimiter}, {0, 14, 14, kValue}, {1, 4, 4, kDelimiter}, {1, 5, 8, kValue}},
                       {QStringLiteral("Length offset: Start Text H, Line Contains G43  ->  1"),
                        QStringLiteral("Speed: Start Text S, Line Contains M3;M03  ->  8000  (a single letter takes the number after it)")});
}

QImage cut_pattern() {
    // Both lines have T at column 4. The second shades the two characters that "&&" skips (columns
    // 5 and 6) and marks the two that "@@" takes (columns 7 and 8).
    return memo_figure({QStringLiteral("N40 T0101"), QStringLiteral("N40 T0101")},
                       {{0, 4, 4, kDelimiter}, {0, 5, 6, kValue}, {1, 4, 4, kDelimiter}, {1, 5, 6, kShadeFirst},
                        {1, 7, 8, kValue}},
                       {QStringLiteral("Tool:   Start Text T@@     ->  01   (each @ takes the character at its place)"),
                        QStringLiteral("Offset: Start Text T&&@@   ->  01   (each & skips one character)")});
}

QImage sequences() {
    const QStringList lines = {
        QStringLiteral("(FACE AND PROFILE)"),       QStringLiteral("N30 T1 M6 (10MM FLAT ENDMILL)"),
        QStringLiteral("(PIC flat_endmill)"),       QStringLiteral("N40 S8000 M3"),
        QStringLiteral("N60 G43 Z15. H1"),          QStringLiteral("N70 G1 Z-0.5 F400."),
        QStringLiteral("N215 M5"),                  QStringLiteral("N220 G28 G91 Z0."),
        QStringLiteral("(SPOT DRILL)"),             QStringLiteral("N235 T2 M6 (6MM 90DEG SPOT DRILL)"),
        QStringLiteral("(PIC spot_drill)"),         QStringLiteral("N245 S4500 M3"),
        QStringLiteral("N275 G98 G81 Z-1.6 R3. F250."), QStringLiteral("N310 M5")};
    QList<Span> spans;
    for (int l = 1; l <= 6; ++l) spans.append({l, 0, 60, kShadeFirst});
    for (int l = 9; l <= 13; ++l) spans.append({l, 0, 60, kShadeSecond});
    Canvas c(470, 250);
    QPainter& p = c.p();
    const double h = draw_memo(p, 1, 1, 300, lines, spans);
    p.setPen(QPen(kInk, 1));
    p.setFont(sans(8.5));
    // draw_memo returns lines * line_h + 12, so taking off the 12 and dividing by the line count
    // recovers line_h.
    const double line_h = (h - 12) / lines.size();
    auto note = [&](int line, const QString& text) {
        // The 7 is the box top at 1 plus its padding of 6. Adding half a line centres the leader
        // on the memo line.
        const double y = 7 + line * line_h + line_h / 2;
        // The leader starts 3 units right of the memo's edge, which lies at 301.
        p.drawLine(QPointF(304, y), QPointF(318, y));
        p.drawText(QPointF(322, y + 4), text);
    };
    note(1, QStringLiteral("start: ^M6, contains T"));
    note(6, QStringLiteral("end: M5;M05;M30"));
    note(9, QStringLiteral("next start"));
    note(13, QStringLiteral("end"));
    draw_notes(p, 4, h + 8, {QStringLiteral("Lines outside a sequence (white) give no tool values; each shaded block gives one tool record.")});
    return c.finish();
}

// One band of the band sketch: a coloured strip with its kind and what it prints.
void band_strip(QPainter& p, double y, double h, const QColor& color, const QString& kind, const QString& what) {
    p.setPen(QPen(color.darker(160), 0.8));
    p.setBrush(color);
    p.drawRect(QRectF(30, y, 250, h));
    p.setPen(kInk);
    p.setFont(sans(7.5, true));
    // The kind is drawn inside the strip (30 to 280). The description at 292 falls outside the
    // frame, which ends at 290.
    p.drawText(QRectF(36, y, 240, h), Qt::AlignLeft | Qt::AlignVCenter, kind);
    p.setFont(sans(7.5));
    p.drawText(QRectF(292, y, 175, h), Qt::AlignLeft | Qt::AlignVCenter, what);
}

QImage report_bands() {
    Canvas c(470, 330);
    QPainter& p = c.p();
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(20, 4, 270, 322));
    const QColor title(250, 226, 180), header(205, 225, 245), data(210, 240, 210), footer(235, 220, 245);
    double y = 14;
    band_strip(p, y, 34, title, QStringLiteral("Report title"), QStringLiteral("once, on the first page"));
    y += 38;
    band_strip(p, y, 18, header, QStringLiteral("Header (Tool Table)"), QStringLiteral("column captions; again on new pages"));
    y += 20;
    // Strips start at y = 72, 106 and 140, and the loop's increment leaves y at 174. Only the
    // first record carries the description, the others an empty string.
    for (int i = 1; i <= 3; ++i, y += 34)
        band_strip(p, y, 32, data, QStringLiteral("Master data: Tool Table, record %1").arg(i),
                   i == 1 ? QStringLiteral("once per record of its dataset") : QString());
    y += 8;
    band_strip(p, y, 18, header, QStringLiteral("Header (List Table)"), QStringLiteral("caption of the comments"));
    y += 20;
    band_strip(p, y, 44, data, QStringLiteral("Master data: List Table"), QStringLiteral("one record; the memo grows"));
    // The footer has a fixed place, 292 to 318, near the frame's bottom at 326, whatever the bands
    // above take.
    band_strip(p, 292, 26, footer, QStringLiteral("Page footer"), QStringLiteral("bottom of every page"));
    return c.finish();
}

using Painter = std::function<QImage()>;

const std::map<QString, Painter>& figures() {
    // Built once on the first call. std::map keeps the names ordered by QString comparison, so
    // figure_names returns them sorted.
    static const std::map<QString, Painter> table = {
        {QStringLiteral("cut-description"), cut_description},
        {QStringLiteral("cut-include"), cut_include},
        {QStringLiteral("cut-address"), cut_address},
        {QStringLiteral("cut-pattern"), cut_pattern},
        {QStringLiteral("sequences"), sequences},
        {QStringLiteral("report-bands"), report_bands},
    };
    return table;
}

}  // namespace

QImage draw_figure(const QString& name) {
    const auto it = figures().find(name);
    // An unknown name gives a null QImage. A known one calls its painter, which draws a new image.
    return it == figures().end() ? QImage() : it->second();
}

QStringList figure_names() {
    QStringList names;
    for (const auto& [name, painter] : figures()) names.append(name);
    return names;
}

}  // namespace manual
