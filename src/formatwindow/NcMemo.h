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
#include <QAccessible>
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

// The editor's own accessibility support tells where each change and each caret move stands in
// characters from the top of the text, counted byte by byte: at the end of a million lines
// 100 ms and more for every key and every arrow. The memo gets it only while an accessibility
// client listens; otherwise it is a plain editable widget to accessibility, and changes are
// announced to SCN_MODIFIED only before they are made (SC_MOD_BEFOREINSERT,
// SC_MOD_BEFOREDELETE), not after.
class NcMemo : public QsciScintilla, public MemoLines, public QAccessible::ActivationObserver {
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

    // What an input method is told of the text: the caret's line and the places in it. The
    // editor's own answer is the caret's paragraph, which in an NC program without blank lines
    // is the whole text, copied for every key (400 ms a key at the end of a million lines).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Switches the above when an accessibility client comes or goes.
    void accessibilityActiveChanged(bool active) override;

private:
    void set_change_notices(bool after_too);
    void set_look();
    void make_popup_menu();
    void trim_line_end(int line);

    std::unique_ptr<MemoHighlightLayer> layer_;
};

}  // namespace qurlex
