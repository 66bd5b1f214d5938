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

namespace {

// Where an item's value stands on a line: the start text at p (len_s long) and the end of the
// value at e, where an end text len_e long begins (the line's length and 0 without one).
struct Placement {
    qsizetype p = -1, len_s = 0, e = 0, len_e = 0;
};

// Colours the lines of a single or list item when they are needed. A list item's lines stand
// alone; a single item colours only the first line that takes colours, so the lines above
// those asked for are looked at (once) until that line is found.
class ItemColourer : public LineColourer {
public:
    ItemColourer(PreviewColouring& colour, const ItemControls& item, bool first_line_only)
        : colour_(colour), start_(item.begin_text), end_(item.end_text), contains_(item.contains),
          not_contain_(item.not_contain), include_start_(item.include_begin_text),
          include_end_(item.include_end_text), first_line_only_(first_line_only)
    {
    }

    void colour_lines(int first, int last) override
    {
        const MemoText& text = colour_.lines();
        last = std::min(last, text.count() - 1);
        if (!first_line_only_) {
            for (int r = first; r <= last; ++r)
                colour_line(r, text.line(r));
            return;
        }
        if (!candidates_)
            candidates_ = std::make_unique<CandidateLines>(text, std::initializer_list<const PreviewRule*>{&start_},
                                                           false);
        // Looks no further than it must: a search past the line found would cross the whole text.
        while (found_ < 0) {
            searched_ = candidates_->next(searched_);
            if (searched_ > last)
                break;
            if (place(text.line(searched_)).p >= 0)
                found_ = searched_;
            else
                ++searched_;
        }
        if (found_ >= first && found_ <= last)
            colour_line(found_, text.line(found_));
    }

private:
    // The placement of the value on a line that takes colours; p is -1 for any other line
    // (filtered out, no start text, or the start text on the column just before the end of
    // the value).
    Placement place(QByteArrayView line) const
    {
        Placement at;
        if (contains_.given && !contains_.found_in(line))
            return at;
        if (not_contain_.given && not_contain_.found_in(line))
            return at;
        at.p = start_.pos(line, at.len_s);
        if (at.p < 0)
            return at;
        at.e = line.size();
        if (SinglePreview::contains_eol(end_.items, line))
            at.e = end_.pos(line, at.len_e);
        if (at.p == at.e - 1)  // e - 1 is the last column of the value
            at.p = -1;
        return at;
    }

    void colour_line(int row, QByteArrayView line)
    {
        const Placement at = place(line);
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
    const PreviewRule start_, end_, contains_, not_contain_;
    const bool include_start_, include_end_, first_line_only_;
    int searched_ = 0;  // single item: lines above this one take no colours
    int found_ = -1;    // single item: the line that takes them, once found
    std::unique_ptr<CandidateLines> candidates_;  // single item: lines that may hold its start text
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
    colour_.colour_lazily(std::make_unique<ItemColourer>(colour_, item, first_line_only));
    colour_.finish();
}

}  // namespace qurlex
