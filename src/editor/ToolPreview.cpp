#include "editor/ToolPreview.h"

#include "editor/HighlightLayer.h"
#include "editor/SinglePreview.h"
#include "extraction/RuleText.h"
#include "store/QurLexTypes.h"

namespace qurlex {

namespace hc = highlight_colour;

// --- Colouring routines ---------------------------------------------------------------------

void PreviewColouring::clear_highlight()
{
    layer_.InitHighLightArray();
}

void PreviewColouring::highlight_line(int line, quint32 colour)
{
    layer_.SetHighLightArrayLines(line, line, colour);
}

void PreviewColouring::highlight_tool_section(int from, int to, quint32 colour)
{
    layer_.SetHighLightArrayLines(from, to, colour);
}

void PreviewColouring::highlight_in_line(int line, int from, int to, quint32 colour)
{
    layer_.SetHighLightArrayChar(line, from, to, colour);
}

const MemoText& PreviewColouring::lines()
{
    return layer_.memo_text();
}

void PreviewColouring::finish()
{
    layer_.memo().SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0UL);
    invalidate();
}

void PreviewColouring::invalidate()
{
    layer_.memo().viewport()->update();
}

// --- Rules ----------------------------------------------------------------------------------

PreviewRule::PreviewRule(const QString& text)
{
    // A rule the run treats as no condition (first alternative empty or over 30 characters)
    // tests nothing here either.
    search_string_type run;
    make_string_array(QStringView(text), run);
    given = !run.no_condition();
    set_values(items, text);
}

bool PreviewRule::found_in(QByteArrayView line) const
{
    qsizetype len = 0;
    return pos(line, len) >= 0;
}

namespace {

bool holds_m30(QByteArrayView line)
{
    return first_pos("M30", line) > 0;
}

// Columns to the end of a line: later columns are clipped by the layer anyway.
int line_end(QByteArrayView line)
{
    return int(line.size()) - 1;
}

}  // namespace

struct ToolPreview::SectionRules {
    explicit SectionRules(const FormatConfigControls& c)
        : start(c.tool_start), start_contains(c.start_tool_contains),
          start_not_contain(c.start_tool_not_contain), end(c.tool_end), end_contains(c.end_tool_contains),
          end_not_contain(c.end_tool_not_contain), skip_after_m30(c.skip_after_m30)
    {
    }
    PreviewRule start, start_contains, start_not_contain, end, end_contains, end_not_contain;
    bool skip_after_m30;
};

// The Tools tab's item. The start text is searched as one literal text, never split into
// alternatives; a start text with "@" is a template whose key is the text without "@" and "&".
struct ToolPreview::ItemRules {
    explicit ItemRules(const ItemControls& c)
        : contains(c.contains), not_contain(c.not_contain), end(c.end_text),
          include_start(c.include_begin_text), include_end(c.include_end_text), first_only(c.first_only)
    {
        QString start = c.begin_text;
        const qsizetype semicolon = start.indexOf(QLatin1Char(';'));
        if (semicolon >= 0 && semicolon == start.size() - 1)
            start.chop(1);
        t = to_nc_bytes(start);
        is_template = t.contains('@');
        if (!is_template)  // a quoted start text cuts at the text inside its quotes, as a run does
            t = delete_quotes(QByteArrayView(t)).toByteArray();
        key = t;
        if (is_template)
            key.replace("@", "").replace("&", "");
        is_address = t.size() == 1 && t[0] >= 'A' && t[0] <= 'Z';
    }
    QByteArray t;    // the start text as typed (one ";" at its end and enclosing quotes removed)
    QByteArray key;  // what is searched for in the line
    bool is_template = false;
    bool is_address = false;  // a lone letter A to Z: the number after it is the value
    PreviewRule contains, not_contain, end;
    bool include_start, include_end, first_only;
};

// --- Tool sequences -------------------------------------------------------------------------

void ToolPreview::highlight_editor_tools_section()
{
    WaitCursor wait(inputs_);
    if (editor_inactive)
        return;
    colour_.clear_highlight();
    const FormatConfigControls config = inputs_.config_controls();
    if (config.tool_start.isEmpty()) {
        colour_.invalidate();
        return;
    }
    const SectionRules rules(config);
    const ItemControls item_controls = inputs_.item_controls(ItemKind::Tool);
    const bool colour_item = inputs_.current_tab() == 0 && !item_controls.begin_text.isEmpty();
    const ItemRules item(item_controls);
    const int last = colour_.lines().count() - 1;
    quint32 shade = hc::shade_second;
    for (int from = 0;;) {
        const int s = find_start_line(rules, from);
        if (s < 0)
            break;
        colour_.highlight_line(s, hc::delimiter);
        tool_start_line = s;
        const int e = find_end_line(rules, s);
        if (e < 0)
            break;
        tool_end_line = e;
        colour_.highlight_line(e, hc::delimiter);
        if (e == s)
            break;
        shade = shade == hc::shade_second ? hc::shade_first : hc::shade_second;
        colour_.highlight_tool_section(s, e, shade);
        if (colour_item && !editor_inactive)
            colour_item_lines(item);
        if (e >= last)
            break;
        from = e;  // the next start line may be this end line itself
    }
    colour_.finish();
}

// The first start line from line from on; -1 for none, also when "Skip everything after M30"
// ends the search on an M30 line first.
int ToolPreview::find_start_line(const SectionRules& rules, int from)
{
    const MemoText& text = colour_.lines();
    for (int j = from; j < text.count(); ++j) {
        const QByteArrayView line = text.line(j);
        if (rules.skip_after_m30 && holds_m30(line))
            return -1;
        if (rules.start_contains.given && !rules.start_contains.found_in(line))
            continue;
        if (rules.start_not_contain.given && rules.start_not_contain.found_in(line))
            continue;
        if (rules.start.found_in(line))
            return j;
    }
    return -1;
}

// The first end line from the start line on (the start line itself first), -1 for none.
int ToolPreview::find_end_line(const SectionRules& rules, int start)
{
    const MemoText& text = colour_.lines();
    for (int j = start; j < text.count(); ++j) {
        const QByteArrayView line = text.line(j);
        if (rules.end_contains.given && !rules.end_contains.found_in(line))
            continue;
        if (rules.end_not_contain.given && rules.end_not_contain.found_in(line))
            continue;
        if (rules.skip_after_m30 && holds_m30(line))
            return j;
        if (rules.end.found_in(line))
            return j;
    }
    return -1;
}

// --- Tool item ------------------------------------------------------------------------------

void ToolPreview::highlight_editor_tools_item()
{
    if (editor_inactive)
        return;
    colour_item_lines(ItemRules(inputs_.item_controls(ItemKind::Tool)));
}

void ToolPreview::colour_item_lines(const ItemRules& item)
{
    if (item.t.isEmpty())
        return;
    const MemoText& text = colour_.lines();
    const int last = std::min(tool_end_line, text.count() - 1);
    for (int r = std::max(tool_start_line, 0); r <= last; ++r) {
        const QByteArrayView line = text.line(r);
        if (item.contains.given && !item.contains.found_in(line))
            continue;
        if (item.not_contain.given && item.not_contain.found_in(line))
            continue;
        qsizetype pe = -1;
        qsizetype len_e = 0;
        if (item.end.given) {
            pe = item.end.pos(line, len_e);
            if (pe < 0)
                continue;
        }
        // An empty key (a template of "@" and "&" only) stands nowhere in a line.
        const qsizetype p = first_pos(item.key, line) - 1;
        if (p < 0)
            continue;
        if (!colour_item_line(item, r, line, p, pe, len_e))
            continue;
        if (item.first_only)
            break;
    }
}

// Colours one line on which the item's start text stands at p (and its end text at pe with
// length len_e, -1 for none). False when the start text stands at the very position of the end
// text: the line then counts as not coloured.
bool ToolPreview::colour_item_line(const ItemRules& item, int r, QByteArrayView line, qsizetype p,
                                   qsizetype pe, qsizetype len_e)
{
    const int at = int(p);
    if (item.is_address) {
        // The value is the number after the letter; an included letter shows as matched.
        const int vl = int(get_address_string(item.t[0], line).size());
        if (item.include_start)
            colour_.highlight_in_line(r, at, at, hc::delimiter);
        colour_.highlight_in_line(r, at + 1, at + vl, hc::value);
        return true;
    }
    const int len_t = int(item.t.size());
    colour_.highlight_in_line(r, at, at + len_t - 1, hc::value);
    if (item.is_template) {
        for (int k = 0; k < len_t; ++k)
            if (item.t[k] == '&')
                colour_.highlight_in_line(r, at + k, at + k, hc::shade_first);
        if (!item.include_start)
            colour_.highlight_in_line(r, at, at + int(item.key.size()) - 1, hc::delimiter);
        return true;
    }
    if (p > pe) {  // no end text, or it stands left of the start text: the value runs to the end
        if (!item.include_start) {
            colour_.highlight_in_line(r, at, at + len_t - 1, hc::delimiter);
            colour_.highlight_in_line(r, at + len_t, line_end(line), hc::value);
        } else {
            colour_.highlight_in_line(r, at, line_end(line), hc::value);
        }
        return true;
    }
    if (p == pe)
        return false;
    colour_between(colour_, r, at, len_t, int(pe), int(len_e), item.include_start, item.include_end);
    return true;
}

void colour_between(PreviewColouring& colour, int line, int p, int len_s, int e, int len_e,
                    bool include_start, bool include_end)
{
    // Value first, delimiters after: where an end text overlaps the start text, the overlap
    // shows as matched text, since nothing between them is extracted.
    const int value_from = include_start ? p : p + len_s;
    const int value_to = include_end ? e + len_e - 1 : e - 1;
    colour.highlight_in_line(line, value_from, value_to, hc::value);
    if (!include_start)
        colour.highlight_in_line(line, p, p + len_s - 1, hc::delimiter);
    if (!include_end)
        colour.highlight_in_line(line, e, e + len_e - 1, hc::delimiter);
}

// --- Dispatcher -----------------------------------------------------------------------------

void do_editor(int tab, PreviewColouring& colouring, ToolPreview& tools, SinglePreview& items)
{
    colouring.clear_highlight();
    switch (tab) {
    case 0:
    case 3: tools.highlight_editor_tools_section(); break;
    case 1: items.highlight_editor_single(); break;
    case 2: items.highlight_editor_list(); break;
    default: break;
    }
}

}  // namespace qurlex
