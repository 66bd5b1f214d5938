#pragma once
// The test memo of the format window: a QScintilla editor showing the test NC text in a
// fixed-pitch font, light text on a dark background, white caret, tab size 4, no active-line
// marking. Typed letters a to z become capitals, and the blanks at the end of a line are
// trimmed when Enter leaves it. NC text is 8-bit: the memo holds the file's bytes one
// character per byte (Latin-1), so a line's columns are its byte positions and the memo
// source reads exactly the bytes the file source would.
//
// Colouring is not done here: a highlight layer (MemoHighlightLayer) can be installed on top
// and receives the three calls through which the previews write their codes.

#include "extraction/NcSource.h"

#include <Qsci/qsciscintilla.h>
#include <QByteArray>
#include <QtGlobal>
#include <memory>

class QAction;
class QMenu;

namespace qurlex {

class NcMemo;

// The colours put on the memo's characters by the rule previews. Lines and columns are 0-based,
// ranges inclusive; colours are ARGB values.
class MemoHighlightLayer {
public:
    virtual ~MemoHighlightLayer() = default;
    virtual void InitHighLightArray() = 0;
    virtual void SetHighLightArrayLines(int from, int to, quint32 colour) = 0;
    virtual void SetHighLightArrayChar(int line, int from, int to, quint32 colour) = 0;
};

class NcMemo : public QsciScintilla, public MemoLines {
    Q_OBJECT
public:
    explicit NcMemo(QWidget* parent = nullptr);
    ~NcMemo() override;

    // The memo's lines, as the NC text source reads them: without line ends; a last line left
    // empty by a final line end is not counted, and an empty memo has no line.
    int line_count() const override;
    QByteArray line(int index) const override;

    // Replaces the whole text by bytes; the line-end style typed from now on follows the first
    // line end of the text. Clears the undo history and Modified.
    void load_bytes(const QByteArray& bytes);
    // The whole text as bytes, as it will be written to a file.
    QByteArray text_bytes() const;

    // The text was changed since it was last loaded or saved.
    bool Modified() const { return isModified(); }
    void SetModified(bool modified) { setModified(modified); }

    // The highlight layer (owned); nullptr removes it. Without one the calls below do nothing.
    void set_highlight_layer(std::unique_ptr<MemoHighlightLayer> layer);
    MemoHighlightLayer* highlight_layer() const { return layer_.get(); }
    void InitHighLightArray();
    void SetHighLightArrayLines(int from, int to, quint32 colour);
    void SetHighLightArrayChar(int line, int from, int to, quint32 colour);

    // Repaints the whole memo at once.
    void UpdateMemo();

    // Pop-up menu: "Update Highlight" (F9) and "Save File As...". The window connects them.
    QMenu* PopupMenu1 = nullptr;
    QAction* UpdateHighlight = nullptr;
    QAction* SaveTestFile = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void set_look();
    void make_popup_menu();
    void trim_line_end(int line);

    std::unique_ptr<MemoHighlightLayer> layer_;
};

}  // namespace qurlex
