#include "formatwindow/SinglePreview.h"

#include "extraction/RuleText.h"
#include "formatwindow/HighlightLayer.h"
#include "store/QurLexTypes.h"

#include <algorithm>

namespace qurlex {

namespace hc = highlight_colour;

void SinglePreview::highlight_editor_single()
{
    preview(ItemKind::Single, true);
}

void SinglePreview::highlight_editor_list()
{
    preview(ItemKind::List, false);
}

bool SinglePreview::contains_eol(const value_list_type& items, QByteArrayView line)
{
    for (const value_record& r : items)
        if (!r.s.isEmpty() && first_pos(r.s, line) > 0)
            return true;
    return false;
}

// Where an item's value stands on a line: the start text at p (len_s long) and the end of the
// value at e, where an end text len_e long begins (the line's length and 0 without one).
struct Placement {
    qsizetype p = -1, len_s = 0, e = 0, len_e = 0;
};

// The rules of a single or list item that decide where its value stands on a line.
struct ItemLineRules {
    explicit ItemLineRules(const ItemControls& item)
        : start(item.begin_text), end(item.end_text), contains(item.contains), not_contain(item.not_contain)
    {
    }

    // The placement of the value on a line that takes colours; p is -1 for any other line
    // (filtered out, no start text, or the start text on the column just before the end of
    // the value).
    Placement place(QByteArrayView line) const
    {
        Placement at;
        if (contains.given && !contains.found_in(line))
            return at;
        if (not_contain.given && not_contain.found_in(line))
            return at;
        at.p = start.pos(line, at.len_s);
        if (at.p < 0)
            return at;
        at.e = line.size();
        if (SinglePreview::contains_eol(end.items, line))
            at.e = end.pos(line, at.len_e);
        if (at.p == at.e - 1)  // e - 1 is the last column of the value
            at.p = -1;
        return at;
    }

    const PreviewRule start, end, contains, not_contain;
};

// The first line a single item colours (the first whose placement has a start), searched from
// the top only as far as the lines asked for need, and kept while the text and the item's
// rules stand: a key taken back, or a scroll, goes on from what was found.
class FirstLineSearch {
public:
    FirstLineSearch(const ItemControls& item, quint64 text_version)
        : item_(item), rules_(item), text_version_(text_version)
    {
    }

    bool serves_text(quint64 text_version) const { return text_version == text_version_; }
    // Whether this is the search of this text under these rules (the include boxes move no line).
    bool serves(const ItemControls& item, quint64 text_version) const
    {
        return serves_text(text_version) && item.begin_text == item_.begin_text &&
               item.end_text == item_.end_text && item.contains == item_.contains &&
               item.not_contain == item_.not_contain;
    }

    const ItemLineRules& rules() const { return rules_; }

    // The first line that takes colours when it lies in first..last, else -1. When no line of
    // first..last takes colours, the lines above them are not searched: none shown takes colours
    // whatever stands there. Otherwise the search from the top ends at the first line shown
    // that takes colours, at the latest.
    int first_in(PreviewColouring& colour, int first, int last)
    {
        const MemoText& text = colour.lines();
        last = std::min(last, text.count() - 1);
        if (found_ < 0 && searched_ <= last) {
            if (!candidates_) {
                candidates_ = std::make_unique<CandidateLines>(
                    text, colour.needle_places(), std::initializer_list<const PreviewRule*>{&rules_.start}, false);
                if (rules_.contains.given)
                    filter_ = std::make_unique<CandidateLines>(
                        text, colour.needle_places(), std::initializer_list<const PreviewRule*>{&rules_.contains}, false);
            }
            if (first <= searched_ || first_match(text, first, last) >= 0)
                search_to(text, last);
        }
        return found_ >= first && found_ <= last ? found_ : -1;
    }

private:
    // The first line of from..last that takes colours, -1 for none.
    int first_match(const MemoText& text, int from, int last)
    {
        for (int j = next_candidate(from, last); j <= last; j = next_candidate(j + 1, last))
            if (rules_.place(text.line(j)).p >= 0)
                return j;
        return -1;
    }

    // The first line from line on, not after last, that may take colours: it holds the start
    // text and, when the item has a "contains" rule, one of that rule's texts too (where many
    // lines hold the start text and few pass the filter, those few are all that is read).
    // last + 1 when none.
    int next_candidate(int line, int last)
    {
        int j = candidates_->next(line, last);
        while (filter_ && j <= last) {
            const int k = filter_->next(j, last);
            if (k == j)
                break;
            j = candidates_->next(k, last);
        }
        return j;
    }

    // Goes on from the lines searched to line last at the latest; found_ once found.
    void search_to(const MemoText& text, int last)
    {
        const int j = first_match(text, searched_, last);
        found_ = j;
        searched_ = j >= 0 ? j : last + 1;
    }

    const ItemControls item_;
    const ItemLineRules rules_;
    const quint64 text_version_;
    int searched_ = 0;  // lines above this one take no colours
    int found_ = -1;    // the line that takes them, once found
    std::unique_ptr<CandidateLines> candidates_;  // lines that may hold the start text
    std::unique_ptr<CandidateLines> filter_;      // lines that may pass the "contains" rule
};

namespace {

// Colours the lines of a single or list item when they are needed. A list item's lines stand
// alone; a single item colours only the first line that takes colours, found by its search.
class ItemColourer : public LineColourer {
public:
    // A list item: every line that takes colours.
    ItemColourer(PreviewColouring& colour, const ItemControls& item)
        : colour_(colour), own_rules_(std::make_unique<ItemLineRules>(item)), rules_(*own_rules_),
          include_start_(item.include_begin_text), include_end_(item.include_end_text)
    {
    }
    // A single item: the first line its search finds.
    ItemColourer(PreviewColouring& colour, const ItemControls& item, std::shared_ptr<FirstLineSearch> search)
        : colour_(colour), search_(std::move(search)), rules_(search_->rules()),
          include_start_(item.include_begin_text), include_end_(item.include_end_text)
    {
    }

    void colour_lines(int first, int last) override
    {
        const MemoText& text = colour_.lines();
        last = std::min(last, text.count() - 1);
        if (!search_) {
            for (int r = first; r <= last; ++r)
                colour_line(r, text.line(r));
            return;
        }
        const int found = search_->first_in(colour_, first, last);
        if (found >= 0)
            colour_line(found, text.line(found));
    }

private:
    void colour_line(int row, QByteArrayView line)
    {
        const Placement at = rules_.place(line);
        if (at.p < 0)
            return;
        if (at.p > at.e - 1) {  // the end text starts at or left of the start text: only the start text
            colour_.highlight_in_line(row, int(at.p), int(at.p + at.len_s - 1),
                                      include_start_ ? hc::value : hc::delimiter);
            return;
        }
        colour_between(colour_, row, int(at.p), int(at.len_s), int(at.e), int(at.len_e), include_start_,
                       include_end_);
    }

    PreviewColouring& colour_;
    std::shared_ptr<FirstLineSearch> search_;  // single item
    std::unique_ptr<ItemLineRules> own_rules_;  // list item
    const ItemLineRules& rules_;
    const bool include_start_, include_end_;
};

}  // namespace

void SinglePreview::preview(ItemKind kind, bool first_line_only)
{
    if (editor_inactive)
        return;
    colour_.clear_highlight();
    const ItemControls item = inputs_.item_controls(kind);
    if (item.begin_text.isEmpty()) {
        colour_.invalidate();
        return;
    }
    if (first_line_only)
        colour_.colour_lazily(
            std::make_unique<ItemColourer>(colour_, item, kept_search(searches_, item, colour_.text_version())));
    else
        colour_.colour_lazily(std::make_unique<ItemColourer>(colour_, item));
    colour_.finish();
}

}  // namespace qurlex
