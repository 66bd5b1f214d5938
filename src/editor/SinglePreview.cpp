#include "editor/SinglePreview.h"

#include "editor/HighlightLayer.h"
#include "extraction/RuleText.h"
#include "store/QurLexTypes.h"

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
    const PreviewRule start(item.begin_text), end(item.end_text);
    const PreviewRule contains(item.contains), not_contain(item.not_contain);
    const MemoText& text = colour_.lines();
    for (int r = 0; r < text.count(); ++r) {
        const QByteArrayView line = text.line(r);
        if (contains.given && !contains.found_in(line))
            continue;
        if (not_contain.given && not_contain.found_in(line))
            continue;
        if (colour_line(item, start, end, r, line) && first_line_only)
            break;
    }
    colour_.finish();
}

// Colours one line; false when it is not coloured (no start text in it, or the start text
// standing on the column just before the end of the value).
bool SinglePreview::colour_line(const ItemControls& item, const PreviewRule& start, const PreviewRule& end,
                                int row, QByteArrayView line)
{
    qsizetype len_s = 0;
    const qsizetype p = start.pos(line, len_s);
    if (p < 0)
        return false;
    qsizetype e = line.size();
    qsizetype len_e = 0;
    if (contains_eol(end.items, line))
        e = end.pos(line, len_e);
    const qsizetype pe = e - 1;  // the last column of the value
    if (p == pe)
        return false;
    if (p > pe) {  // the end text starts at or left of the start text: only the start text
        colour_.highlight_in_line(row, int(p), int(p + len_s - 1),
                                  item.include_begin_text ? hc::value : hc::delimiter);
        return true;
    }
    colour_between(colour_, row, int(p), int(len_s), int(e), int(len_e), item.include_begin_text,
                   item.include_end_text);
    return true;
}

}  // namespace qurlex
