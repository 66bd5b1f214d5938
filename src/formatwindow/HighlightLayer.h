#pragma once
// The memo's highlight layer: one highlight code per character of every memo line, written by
// the rule previews and painted as the characters' text colour.
//
// Codes: '0' uncoloured (painted white), '1' to '6' the six preview colours below. The code
// strings are rebuilt, all '0' and each as long as its line, by InitHighLightArray; nothing keeps
// them in step with later typing. Painting follows three rules:
//   - a line whose codes are all equal (or that has no code string, or an empty one) paints in
//     that one colour, characters typed after the last preview included;
//   - any other line paints character by character, a column past its code string white;
//   - on the line where a selection ends, the selected text takes the memo's selection colours
//     and the text after it the memo's font colour.
//
// Each code is a Scintilla style (the code's colour on the memo's background). Styles are set
// lazily, just before the memo paints, and only on the lines on screen that changed since they
// were last styled.
//
// The codes themselves are written lazily too. A preview hands the layer a LineColourer, and
// the layer asks it for a line's codes only when the line is painted or its codes are read:
// a key in a rule edit then costs the lines on screen (and what they depend on), not the
// whole text. Every reader below sees the codes a colouring of the whole text would give.

#include "formatwindow/NcMemo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

namespace qurlex {

// The preview colours (ARGB).
namespace highlight_colour {
constexpr quint32 white = 0xFFFFFFFF;         // uncoloured text
constexpr quint32 value = 0xFFFF1C3A;         // text the previewed rule extracts
constexpr quint32 green = 0xFF00FF00;         // defined, used by no preview
constexpr quint32 yellow = 0xFFFFFF00;        // defined, used by no preview
constexpr quint32 delimiter = 0xFFFFF550;     // matched start or end text not extracted
constexpr quint32 shade_second = 0xFF02E590;  // every second tool sequence
constexpr quint32 shade_first = 0xFF0DF019;   // the first tool sequence and every second after
}  // namespace highlight_colour

// The code of a colour: '1' to '6' for the six preview colours, '0' for every other value.
char get_color_char(quint32 colour);
// The colour a code paints in: '1' to '6' their colours, anything else white.
quint32 color_of_code(char code);

// The memo's lines as views into its text (one character per byte), as the memo counts them
// (a final empty line after the last line end is not a line). Line ends are LF, CR LF and a
// lone CR, as the memo breaks lines. Valid until the memo's text changes.
class MemoText {
public:
    int count() const { return int(starts_.size()); }
    QByteArrayView line(int index) const;
    qsizetype line_length(int index) const { return ends_[size_t(index)] - starts_[size_t(index)]; }
    // Splits text (size bytes) into lines.
    void scan(const char* text, qsizetype size);
    void set_text(const char* text) { text_ = text; }

    // The whole text, and where lines start in it: a search over the whole text finds the few
    // lines that hold a word much faster than a look at every line.
    QByteArrayView whole() const { return QByteArrayView(text_, size_); }
    qsizetype line_start(int index) const { return starts_[size_t(index)]; }
    // The line holding the character at offset (0 <= offset < whole().size()).
    int line_at(qsizetype offset) const;
    // The same, looked for from line from_line down (which starts at or before offset): quick
    // when the line is a few lines further down.
    int line_at(qsizetype offset, int from_line) const;

private:
    const char* text_ = nullptr;
    qsizetype size_ = 0;
    std::vector<qsizetype> starts_;  // offset of each line's first character
    std::vector<qsizetype> ends_;    // offset of each line's end (its line-end characters excluded)
};

// The first index i >= from of an ascending list with v[i] >= value (v.size() when none), where
// every entry before from is less than value: looked for close to from first, so a search
// moving down the list reads few entries of it.
inline size_t gallop_lower_bound(const std::vector<qsizetype>& v, size_t from, qsizetype value)
{
    size_t lo = from, hi = from, step = 1;
    while (hi < v.size() && v[hi] < value) {
        lo = hi + 1;
        hi += step;
        step *= 2;
    }
    return size_t(std::lower_bound(v.begin() + qsizetype(lo), v.begin() + qsizetype(std::min(hi, v.size())), value) -
                  v.begin());
}

// The highlight list: one code string per memo line, held one after the other in one buffer.
class HighlightCodes {
public:
    int count() const { return starts_.empty() ? 0 : int(starts_.size()) - 1; }
    // Code string of a line; empty for a line without one.
    QByteArrayView entry(int line) const;
    // Every line of text gets a code string of its length, all '0'.
    void reset(const MemoText& text);
    // Codes k in [from, to] of a line set to code, clipped to its code string.
    void set_chars(int line, qsizetype from, qsizetype to, char code);
    // Every code of lines [from, to] set to code, clipped to the list.
    void set_lines(int from, int to, char code);

private:
    QByteArray codes_;
    std::vector<qsizetype> starts_;  // count + 1 offsets into codes_
};

// Colours memo lines on demand; installed on the layer by a preview.
class LineColourer {
public:
    virtual ~LineColourer() = default;
    // Writes the codes of lines first..last (0-based, inclusive; all '0' when called) through
    // the layer's Set calls, as colouring the whole text in one go would leave them. Writes to
    // other lines are dropped while it runs.
    virtual void colour_lines(int first, int last) = 0;
};

class HighlightLayer : public QObject, public MemoHighlightLayer {
    Q_OBJECT
public:
    // Colours memo; install it with memo.set_highlight_layer (install_highlight_layer does).
    explicit HighlightLayer(NcMemo& memo);
    ~HighlightLayer() override;

    // Rebuilds the list from the memo's current lines, every code '0', and drops the colourer.
    // The lines are laid out again only when the text changed since they last were; otherwise
    // this costs nothing per line (each line is reset when it is next needed).
    void InitHighLightArray() override;
    // From now on lines not yet coloured since the last InitHighLightArray get their codes from
    // colourer, when they are needed.
    void set_colourer(std::unique_ptr<LineColourer> colourer);
    // Whether a line's codes have been written since the last InitHighLightArray (for tests of
    // what is coloured when).
    bool is_coloured(int line) const;
    // Colours every line not coloured yet.
    void colour_all();
    // Every character of lines from..to (0-based, inclusive) takes colour's code; lines without
    // a code string and to < from change nothing.
    void SetHighLightArrayLines(int from, int to, quint32 colour) override;
    // Characters from..to (0-based, inclusive) of one line take colour's code; columns outside
    // its code string, a line without one and to < from change nothing.
    void SetHighLightArrayChar(int line, int from, int to, quint32 colour) override;

    // The colour of column index of a line: its code's colour; white for '0', a line without a
    // code string or with an empty one, and a column outside the code string.
    quint32 get_color(int index, int line);
    // The line has no code string, an empty one, or one made of one repeated code.
    bool all_one_color(int line);

    // Every line's codes (the whole text is coloured first).
    const HighlightCodes& FHighlightArray();
    // One line's codes (that line is coloured first).
    QByteArrayView entry(int line);
    NcMemo& memo() const { return memo_; }
    // The memo's lines now (rescanned only after the text changed).
    const MemoText& memo_text();
    // Changes whenever the memo's text does; never the same for two texts, even of two layers,
    // so what was worked out from one text can be kept while it stands.
    quint64 text_version() const { return text_version_; }

    // Gives the lines on screen whose colours changed their styles; runs before every paint.
    void style_lines_on_screen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_up_styles();
    void text_modified(int position, int type, int length);
    void ensure_coloured(int first, int last);
    void colour_run(int first, int last);
    bool prepare_write(int& from, int& to);
    void style_needed();
    void style_line(int line);
    static bool one_code(QByteArrayView codes);
    int style_of_column(int line, QByteArrayView codes, bool one_colour, qsizetype column) const;
    void mark_dirty(int line);
    void mark_dirty(int from, int to);
    bool is_dirty(int line) const;
    void note_selection();
    void changed();

    NcMemo& memo_;
    HighlightCodes codes_;
    MemoText text_;
    quint64 text_version_;         // text_version()
    quint64 scanned_version_ = 0;  // text_version_ when text_ was scanned
    quint64 laid_out_version_ = 0; // text_version_ when codes_ was laid out
    // Line i's codes belong to the current colouring when coloured_[i] == colouring_; a new
    // colouring leaves every line to be reset and coloured when needed.
    std::vector<quint32> coloured_;
    quint32 colouring_ = 1;
    int coloured_count_ = 0;  // lines of the current colouring coloured so far
    std::unique_ptr<LineColourer> colourer_;
    // While the colourer runs: the lines it may write.
    bool in_colourer_ = false;
    int window_first_ = 0;
    int window_last_ = -1;
    // Line i's styles are current when styled_[i] == generation_; a new generation makes every
    // line dirty at once.
    std::vector<quint32> styled_;
    quint32 generation_ = 1;
    // Where the text after a selection begins (line -1: no selection), as last styled.
    int after_selection_line_ = -1;
    qsizetype after_selection_column_ = 0;
    std::vector<char> style_buffer_;
};

// Installs a new highlight layer on memo (which owns it) and returns it.
HighlightLayer& install_highlight_layer(NcMemo& memo);

}  // namespace qurlex
