#pragma once
// The tool-sequence preview and what every rule preview shares: the rules as the window's
// controls hold them, the colouring routines on the memo's highlight layer, and the dispatcher
// do_editor that picks a tab's preview.
//
// highlight_editor_tools_section finds the tool sequences of the test text with the Config
// tab's rules and shades them, alternating two colours; inside each, highlight_editor_tools_item
// colours what the tool item on the Tools tab extracts. It mirrors the tool pass on the memo's
// lines, with three intended differences: "Skip everything after M30" applies, the search for
// the next start line begins on the end line itself, and a start line without an end line after
// it is only marked. Lines and columns are 0-based; colour ranges are inclusive and clipped to
// the line. No preview changes any data.

#include "extraction/PreviewMatching.h"
#include "store/FormatViews.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace qurlex {

class HighlightLayer;
class LineColourer;
class MemoText;
class NeedlePlaces;
class SectionSearch;
class SinglePreview;

// What the previews read of the format window, as its controls stand.
class PreviewInputs {
public:
    virtual ~PreviewInputs() = default;
    virtual FormatConfigControls config_controls() const = 0;
    virtual ItemControls item_controls(ItemKind kind) const = 0;
    virtual int current_tab() const = 0;  // 0 Tools, 1 Items, 2 Lists, 3 Config
    virtual void sql_wait(bool wait) = 0;  // the hour-glass cursor on or off
};

// The memo as the previews write it: its lines and the highlight codes.
class PreviewColouring {
public:
    explicit PreviewColouring(HighlightLayer& layer) : layer_(layer) {}

    // A fresh highlight list, every character uncoloured.
    void clear_highlight();
    // Every character of one line, or of lines from..to, in colour.
    void highlight_line(int line, quint32 colour);
    void highlight_tool_section(int from, int to, quint32 colour);
    // Columns from..to of one line in colour.
    void highlight_in_line(int line, int from, int to, quint32 colour);
    // The rest of the preview's colouring is left to colourer, which colours each line when it
    // is shown or read.
    void colour_lazily(std::unique_ptr<LineColourer> colourer);
    // The memo's lines as they are now, and the version of their text (see HighlightLayer).
    const MemoText& lines();
    quint64 text_version() const;
    // Where the rules' texts stand in the memo's text as it is now, as far as found so far.
    std::shared_ptr<NeedlePlaces> needle_places();
    // Ends a preview: caret to the start of the text, nothing selected, the memo repainted.
    // The view does not scroll, so typing a rule leaves the text where the user looks at it.
    void finish();
    // Repaints the whole memo.
    void invalidate();

private:
    HighlightLayer& layer_;
    std::shared_ptr<NeedlePlaces> places_;
};

// Shows the hour-glass for its lifetime, so every way out of a preview removes it.
class WaitCursor {
public:
    explicit WaitCursor(PreviewInputs& inputs) : inputs_(inputs) { inputs_.sql_wait(true); }
    ~WaitCursor() { inputs_.sql_wait(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    PreviewInputs& inputs_;
};

// A rule field as the previews use it: whether its control holds text, and its alternatives.
struct PreviewRule {
    explicit PreviewRule(const QString& text);
    bool given = false;
    value_list_type items;
    // 0-based position of the first matching alternative, -1 for none; len its length.
    qsizetype pos(QByteArrayView line, qsizetype& len) const { return pos_item(items, line, len); }
    bool found_in(QByteArrayView line) const;
    // Every alternative is a text (none an address): a line holding one of them is found.
    bool texts_only() const;
};

// The first place of needle in [begin, end); end when it is nowhere there (an empty needle
// stands at begin). The same answer as memmem, several times faster on the memo's texts: the
// places where the needle's first and last bytes both stand are picked out 16 bytes at a time.
const char* find_bytes(const char* begin, const char* end, QByteArrayView needle);

// Where needles (texts of rule alternatives) start in one memo text, recorded from the top of
// the text as far as searches have read, and kept by the previews while the text stands: a
// later search for the same needle (a new rule with the same alternative, a key taken back)
// reads no byte of the text again, and a needle holding a recorded one (a key typed at either
// end of an alternative) is only compared where that one stands.
class NeedlePlaces {
public:
    struct Record {
        QByteArray needle;
        std::vector<qsizetype> places;  // every place where the needle starts before read_to
        qsizetype read_to = 0;
    };

    explicit NeedlePlaces(quint64 text_version) : text_version_(text_version) {}
    bool serves_text(quint64 text_version) const { return text_version == text_version_; }
    // The record of a needle in whole (the text), kept or new.
    std::shared_ptr<Record> record(QByteArrayView whole, const QByteArray& needle);
    // The first place in [from, bound) of whole where the record's needle starts; bound when
    // none; -1 when from lies too far past what is recorded (the caller searches itself).
    // cursor: an index into the record's places kept by the caller between calls, so a search
    // moving down the text finds its next place at once.
    static qsizetype find(Record& record, QByteArrayView whole, qsizetype from, qsizetype bound, size_t& cursor);

private:
    static Record derived(QByteArrayView whole, const QByteArray& needle, const Record& held);

    const quint64 text_version_;
    std::vector<std::shared_ptr<Record>> records_;  // most recently asked for first
};

// The lines that may match some rules: those holding the text of one of their alternatives (the
// letter of an address alternative), and "M30" when asked. Found by searching the memo's text
// as a whole, many times faster than trying the rules line by line where few lines hold them.
// The text must not change while this is used.
class CandidateLines {
public:
    // places: those of text, shared with other searches of it (none: nothing shared).
    CandidateLines(const MemoText& text, std::shared_ptr<NeedlePlaces> places,
                   std::initializer_list<const PreviewRule*> rules, bool m30);
    // The first line from line on, and not after line last, that may match; last + 1 when none
    // (line itself when line is past last or the text). Only the text up to line last is read,
    // and no part of it twice while the lines asked for move down.
    int next(int line, int last);
    // The same to the end of the text: the line count when none.
    int next(int line);
    // Each line given holds one of the needles (none holds a line end, which would make every
    // line a candidate).
    bool hold_a_needle() const { return !every_line_; }

private:
    struct Needle {
        QByteArray text;
        std::shared_ptr<NeedlePlaces::Record> record;  // its places shared with other searches
        size_t cursor = 0;                              // see NeedlePlaces::find
        // The needle starts nowhere in [clear_from, clear_to); when hit, it starts at clear_to.
        qsizetype clear_from = 0, clear_to = 0;
        bool hit = false;
    };
    // The first place in [from, bound) where the needle starts; bound when none.
    qsizetype place_of(Needle& needle, qsizetype from, qsizetype bound);

    const MemoText& text_;
    std::vector<Needle> needles_;
    bool every_line_ = false;  // a needle holding a line end: no line can be passed over
};

// The searches a preview keeps between keys, most recent first: a key taken back finds its
// search waiting. Returns the search of these rules and this text (the one kept, or a new
// one), first in the list; searches of another text are dropped, and the list keeps four.
// Search has Search(rules, text_version), serves(rules, text_version), serves_text(version).
template <typename Search, typename Rules>
std::shared_ptr<Search> kept_search(std::vector<std::shared_ptr<Search>>& kept, const Rules& rules,
                                    quint64 text_version)
{
    constexpr size_t kept_count = 4;
    auto it = std::find_if(kept.begin(), kept.end(),
                           [&](const auto& search) { return search->serves(rules, text_version); });
    std::shared_ptr<Search> search;
    if (it != kept.end()) {
        search = *it;
        kept.erase(it);
    } else {
        search = std::make_shared<Search>(rules, text_version);
    }
    std::erase_if(kept, [&](const auto& s) { return !s->serves_text(text_version); });
    kept.insert(kept.begin(), search);
    if (kept.size() > kept_count)
        kept.pop_back();
    return search;
}

class ToolPreview {
public:
    ToolPreview(PreviewColouring& colouring, PreviewInputs& inputs) : colour_(colouring), inputs_(inputs) {}

    // Shades every tool sequence of the test text, and on the Tools tab colours the tool item
    // inside each. The sequences are found as far as the lines shown or read need them;
    // tool_start_line and tool_end_line hold the last one found so far. Nothing while
    // editor_inactive.
    void highlight_editor_tools_section();
    // Colours the Tools tab's item inside lines tool_start_line..tool_end_line.
    void highlight_editor_tools_item();

private:
    // The sequences found for a text and the Config tab's sequence rules.
    std::shared_ptr<SectionSearch> section_search(const FormatConfigControls& config);

    PreviewColouring& colour_;
    PreviewInputs& inputs_;
    // The sequences depend only on the text and the sequence rules, not on the Tools tab's item:
    // kept between keys, a key in an item rule needs no search from the top of the text again.
    // The last few rule sets are kept, so a key taken back finds its sequences waiting.
    std::vector<std::shared_ptr<SectionSearch>> searches_;  // most recent first
};

// A start text at column p (len_s long) standing before an end text at column e (len_e long) on
// a line: the value between them in the value colour, with the start and end texts in it when
// they are included, and in the delimiter colour when they are not.
void colour_between(PreviewColouring& colouring, int line, int p, int len_s, int e, int len_e,
                    bool include_start, bool include_end);

// Rebuilds the highlight list, then colours the preview of a tab: 0 Tools and 3 Config the tool
// sequences, 1 Items the single item, 2 Lists the list item; any other tab nothing more.
void do_editor(int tab, PreviewColouring& colouring, ToolPreview& tools, SinglePreview& items);

}  // namespace qurlex
