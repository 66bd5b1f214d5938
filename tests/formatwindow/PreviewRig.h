#pragma once
// A test memo with the highlight layer and the rule previews, fed by rules set in the test
// instead of a format window's controls.

#include "formatwindow/HighlightLayer.h"
#include "formatwindow/NcMemo.h"
#include "formatwindow/SinglePreview.h"
#include "formatwindow/ToolPreview.h"

#include <QColor>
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

}  // namespace qurlex::test
