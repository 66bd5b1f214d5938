#pragma once
// A test memo with the highlight layer and the rule previews, fed by rules set in the test
// instead of a format window's controls.

#include "formatwindow/HighlightLayer.h"
#include "formatwindow/NcMemo.h"
#include "formatwindow/SinglePreview.h"
#include "formatwindow/ToolPreview.h"

#include <QColor>
#include <QTest>
#include <QImage>
#include <QStringList>

namespace qurlex::test {

class FakeInputs : public PreviewInputs {
public:
    FormatConfigControls config_controls() const override { return config; }
    ItemControls item_controls(ItemKind kind) const override
    {
        return kind == ItemKind::Tool ? tool : kind == ItemKind::Single ? single : list;
    }
    int current_tab() const override { return tab; }
    void sql_wait(bool wait) override
    {
        waits += wait ? 1 : -1;
        ++wait_calls;
    }

    FormatConfigControls config;
    ItemControls tool, single, list;
    int tab = 0;
    int waits = 0;       // hour-glass shown minus removed
    int wait_calls = 0;  // every call of sql_wait
};

struct PreviewRig {
    PreviewRig()
    {
        memo.resize(420, 300);
    }
    void load(const QStringList& lines, const char* line_end = "\n")
    {
        memo.load_bytes(lines.join(QLatin1String(line_end)).toLatin1() + line_end);
        layer.InitHighLightArray();
    }
    // The code string of every memo line.
    QStringList codes() const
    {
        QStringList out;
        const HighlightCodes& list = layer.FHighlightArray();
        for (int i = 0; i < list.count(); ++i)
            out << QString::fromLatin1(list.entry(i).toByteArray());
        return out;
    }

    NcMemo memo;
    HighlightLayer& layer = install_highlight_layer(memo);
    FakeInputs inputs;
    PreviewColouring colouring{layer};
    ToolPreview tools{colouring, inputs};
    SinglePreview items{colouring, inputs};
};

// ---- Reading the painted memo ----------------------------------------------------------------

// The rectangle of the character at a line and column, in the memo viewport's pixels.
inline QRect character_cell(const NcMemo& memo, int line, int column)
{
    using B = QsciScintillaBase;
    const long pos = memo.SendScintilla(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) + column;
    const int x = int(memo.SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int x2 = int(memo.SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, pos + 1));
    const int y = int(memo.SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int h = int(memo.SendScintilla(B::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    return QRect(x, y, x2 - x, h);
}

// The colour of a character's ink: the pixel of its cell farthest from the background.
inline QRgb ink_of(const QImage& image, const QRect& cell, QRgb background)
{
    QRgb best = background;
    int best_distance = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int d = qAbs(qRed(c) - qRed(background)) + qAbs(qGreen(c) - qGreen(background))
                        + qAbs(qBlue(c) - qBlue(background));
            if (d > best_distance) {
                best_distance = d;
                best = c;
            }
        }
    return best;
}

// Whether a cell holds a pixel of exactly the colour.
inline bool cell_holds(const QImage& image, const QRect& cell, QRgb colour)
{
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// What the previews painted, and the programs and rules the preview tests share.

namespace hc = qurlex::highlight_colour;

inline constexpr QRgb kBackground = 0xFF1E1E1E;  // the memo's paper

// Tool sequences from "N1" to "N9" around the line under test, so a tool item is previewed on
// a line of its own inside a sequence shaded in the first colour ('6').
inline QStringList in_sequence(const QString& line)
{
    return {QStringLiteral("N1"), line, QStringLiteral("N9")};
}

// The nearest preview colour to a character's ink, or 0 when it is far from all of them.
inline QRgb colour_class(QRgb ink)
{
    QRgb best = 0;
    int best_distance = 120;
    for (QRgb c : {hc::white, hc::value, hc::delimiter, hc::shade_first, hc::shade_second}) {
        const int d = qAbs(qRed(c) - qRed(ink)) + qAbs(qGreen(c) - qGreen(ink)) + qAbs(qBlue(c) - qBlue(ink));
        if (d < best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

struct Painted {
    QImage image;
    const NcMemo* memo;
    QRgb ink(int line, int column) const { return ink_of(image, character_cell(*memo, line, column), kBackground); }
    QRgb colour(int line, int column) const { return colour_class(ink(line, column)); }
    bool holds(int line, int column, QRgb exact) const
    {
        return cell_holds(image, character_cell(*memo, line, column), exact);
    }
};

inline ItemControls rule_item(const QString& start, bool include_start, const QString& contains,
                       const QString& not_contain, const QString& end, bool include_end)
{
    ItemControls item;
    item.description = QStringLiteral("ITEM");
    item.begin_text = start;
    item.include_begin_text = include_start;
    item.contains = contains;
    item.not_contain = not_contain;
    item.end_text = end;
    item.include_end_text = include_end;
    return item;
}

inline Painted paint(PreviewRig& rig)
{
    return Painted{rig.memo.viewport()->grab().toImage(), &rig.memo};
}

// A milling program of about 3,000 lines: tool changes with a comment, feed moves between
// them (a different number per tool), the program number halfway and an M30 near the end.
inline QByteArray long_program()
{
    QByteArray out = "%\n";
    int line = 1;
    for (int tool = 1; line < 3000; ++tool) {
        out += QStringLiteral("N%1 T%2 M6\n(POCKET%1)\nS8000 M3\nG43 Z15. H%2\n").arg(tool).arg(tool % 24 + 1).toLatin1();
        line += 4;
        for (int k = 0; k < 20 + tool % 40; ++k, ++line)
            out += QStringLiteral("G1 X%1 Y%2\n").arg(k).arg(tool).toLatin1();
        out += "M5\n";
        ++line;
        if (tool == 30)
            out += "O1000 (BRACKET)\n";
        if (tool == 60)
            out += "M30\n";
        line += tool == 30 || tool == 60 ? 1 : 0;
    }
    return out;
}

// The code strings of the lines on screen.
inline QStringList codes_on_screen(HighlightLayer& layer)
{
    using B = QsciScintillaBase;
    const NcMemo& memo = layer.memo();
    const int first = int(memo.SendScintilla(B::SCI_GETFIRSTVISIBLELINE));
    const int count = int(memo.SendScintilla(B::SCI_LINESONSCREEN));
    QStringList out;
    for (int line = first; line < first + count; ++line)
        out << QStringLiteral("%1: %2").arg(line).arg(QString::fromLatin1(layer.entry(line).toByteArray()));
    return out;
}

inline void show_memo(PreviewRig& rig)
{
    // No caret in the pictures: it would be taken for a character's ink.
    rig.memo.SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE, QsciScintillaBase::CARETSTYLE_INVISIBLE);
    rig.memo.show();
    if (!QTest::qWaitForWindowExposed(&rig.memo))
        qFatal("memo not exposed");
}

}  // namespace qurlex::test
