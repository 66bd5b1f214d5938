#include "formatwindow/ToolPreview.h"

#include "extraction/RuleText.h"
#include "formatwindow/HighlightLayer.h"
#include "formatwindow/SinglePreview.h"
#include "store/QurLexTypes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void PreviewColouring::colour_lazily(std::unique_ptr<LineColourer> colourer)
{
    layer_.set_colourer(std::move(colourer));
}

const MemoText& PreviewColouring::lines()
{
    return layer_.memo_text();
}

quint64 PreviewColouring::text_version() const
{
    return layer_.text_version();
}

std::shared_ptr<NeedlePlaces> PreviewColouring::needle_places()
{
    if (!places_ || !places_->serves_text(text_version()))
        places_ = std::make_shared<NeedlePlaces>(text_version());
    return places_;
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

bool PreviewRule::texts_only() const
{
    return std::all_of(items.begin(), items.end(),
                       [](const value_record& r) { return r.value_type == value_text || r.value_type == value_empty; });
}

bool PreviewRule::found_in(QByteArrayView line) const
{
    qsizetype len = 0;
    return pos(line, len) >= 0;
}

const char* find_bytes(const char* begin, const char* end, QByteArrayView needle)
{
    const size_t m = size_t(needle.size());
    if (m == 0)
        return begin;
    if (end - begin < qsizetype(m))
        return end;
    if (m == 1) {
        const void* at = std::memchr(begin, needle.front(), size_t(end - begin));
        return at ? static_cast<const char*>(at) : end;
    }
#if defined(__SSE2__)
    // Each bit of the mask is a place where the needle's first and last bytes both stand; only
    // those places are compared in full.
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    const char* p = begin;
    for (; end - p >= qsizetype(m) - 1 + 16; p += 16) {
        const __m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i at_last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(at_first, first), _mm_cmpeq_epi8(at_last, last))));
        for (; mask != 0; mask &= mask - 1) {
            const char* at = p + __builtin_ctz(mask);
            if (std::memcmp(at + 1, needle.data() + 1, m - 2) == 0)
                return at;
        }
    }
    begin = p;  // fewer than 16 places left
#endif
    const void* at = memmem(begin, size_t(end - begin), needle.data(), m);
    return at ? static_cast<const char*>(at) : end;
}

namespace {
// A needle standing in more places than this is not recorded: it stands so densely that a
// search for it stops soon anyway, and its places would take much memory.
constexpr size_t kMaxPlaces = size_t(1) << 17;
constexpr size_t kKeptNeedles = 16;
// A search from further past what is recorded of a needle is not recorded: the bytes between
// would be read for nothing (a single item's first line is looked for on screen first).
constexpr qsizetype kMaxGap = qsizetype(1) << 20;
}  // namespace

qsizetype NeedlePlaces::find(Record& r, QByteArrayView whole, qsizetype from, qsizetype bound, size_t& cursor)
{
    if (from - r.read_to > kMaxGap || r.places.size() >= kMaxPlaces)
        return -1;
    if (cursor > r.places.size() || (cursor > 0 && r.places[cursor - 1] >= from))
        cursor = 0;  // the search went back up
    cursor = gallop_lower_bound(r.places, cursor, from);
    if (cursor < r.places.size())
        return std::min(r.places[cursor], bound);
    // Reads on from what is recorded (the gap up to from included, so the record stays whole).
    // A needle starting before bound may end after it.
    const char* end = whole.data() + std::min(whole.size(), bound + r.needle.size() - 1);
    while (r.read_to < bound && r.places.size() < kMaxPlaces) {
        const qsizetype at = find_bytes(whole.data() + r.read_to, end, r.needle) - whole.data();
        if (at >= bound) {
            r.read_to = bound;
            break;
        }
        r.places.push_back(at);
        r.read_to = at + 1;
        if (at >= from)
            return at;
    }
    return r.read_to >= bound ? bound : -1;
}

std::shared_ptr<NeedlePlaces::Record> NeedlePlaces::record(QByteArrayView whole, const QByteArray& needle)
{
    auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r->needle == needle; });
    std::shared_ptr<Record> record;
    if (it != records_.end()) {
        record = *it;
        records_.erase(it);
    } else {
        // The longest recorded needle inside this one gives the places it may stand at.
        const Record* held = nullptr;
        for (const auto& r : records_)
            if (r->places.size() < kMaxPlaces && needle.contains(r->needle) &&
                (!held || r->needle.size() > held->needle.size()))
                held = r.get();
        record = std::make_shared<Record>(held ? derived(whole, needle, *held) : Record{needle, {}, 0});
    }
    records_.insert(records_.begin(), record);
    if (records_.size() > kKeptNeedles)
        records_.pop_back();
    return record;
}

// Where needle stands, from the places of a needle it holds: wherever needle starts at q, held
// starts at q + shift, so the places of needle before held.read_to - shift are all among them.
NeedlePlaces::Record NeedlePlaces::derived(QByteArrayView whole, const QByteArray& needle, const Record& held)
{
    Record r;
    r.needle = needle;
    const qsizetype shift = needle.indexOf(held.needle);
    r.read_to = std::max<qsizetype>(held.read_to - shift, 0);
    for (const qsizetype p : held.places) {
        const qsizetype q = p - shift;
        if (q >= 0 && q < r.read_to && whole.size() - q >= needle.size() &&
            std::memcmp(whole.data() + q, needle.constData(), size_t(needle.size())) == 0)
            r.places.push_back(q);
    }
    return r;
}

CandidateLines::CandidateLines(const MemoText& text, std::shared_ptr<NeedlePlaces> places,
                               std::initializer_list<const PreviewRule*> rules, bool m30)
    : text_(text)
{
    const auto add = [&](const QByteArray& needle) {
        needles_.push_back(Needle{needle, places ? places->record(text.whole(), needle) : nullptr});
        every_line_ = every_line_ || needle.contains('\n') || needle.contains('\r');
    };
    for (const PreviewRule* rule : rules)
        for (const value_record& r : rule->items) {
            if (r.value_type == value_text && !r.s.isEmpty())
                add(r.s);
            else if (r.value_type == value_address)  // its letter: s holds one of several bytes
                add(r.s.isEmpty() ? QByteArray(1, r.address) : r.s);
        }
    if (m30)
        add("M30");
}

int CandidateLines::next(int line)
{
    return next(line, text_.count() - 1);
}

int CandidateLines::next(int line, int last)
{
    if (every_line_ || line > last || line >= text_.count())
        return line;
    const qsizetype from = text_.line_start(line);
    const qsizetype bound = last + 1 < text_.count() ? text_.line_start(last + 1) : text_.whole().size();
    qsizetype first = bound;
    for (Needle& needle : needles_)
        first = std::min(first, place_of(needle, from, bound));
    return first < bound ? text_.line_at(first, line) : last + 1;
}

qsizetype CandidateLines::place_of(Needle& needle, qsizetype from, qsizetype bound)
{
    if (needle.record) {
        const qsizetype at = NeedlePlaces::find(*needle.record, text_.whole(), from, bound, needle.cursor);
        if (at >= 0)
            return at;
    }
    if (from < needle.clear_from || from > needle.clear_to) {  // nothing known from there on
        needle.clear_from = needle.clear_to = from;
        needle.hit = false;
    }
    if (!needle.hit && needle.clear_to < bound) {
        // A needle starting before bound may end after it.
        const QByteArrayView whole = text_.whole();
        const char* end = whole.data() + std::min(whole.size(), bound + needle.text.size() - 1);
        const qsizetype at = find_bytes(whole.data() + needle.clear_to, end, needle.text) - whole.data();
        needle.hit = at < bound;
        needle.clear_to = needle.hit ? at : bound;
    }
    return needle.hit ? std::min(needle.clear_to, bound) : bound;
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


struct SectionRules {
    explicit SectionRules(const FormatConfigControls& c)
        : start(c.tool_start), start_contains(c.start_tool_contains),
          start_not_contain(c.start_tool_not_contain), end(c.tool_end), end_contains(c.end_tool_contains),
          end_not_contain(c.end_tool_not_contain), skip_after_m30(c.skip_after_m30)
    {
    }
    PreviewRule start, start_contains, start_not_contain, end, end_contains, end_not_contain;
    bool skip_after_m30;
    // No filter and no M30 to look for, and the rule made of texts only: every line holding
    // one of its texts matches it, so a line that the candidates give needs no test.
    bool start_by_candidates() const
    {
        return !skip_after_m30 && !start_contains.given && !start_not_contain.given && start.texts_only();
    }
    bool end_by_candidates() const
    {
        return !skip_after_m30 && !end_contains.given && !end_not_contain.given && end.texts_only();
    }
};

// The Tools tab's item. The start text is searched as one literal text, never split into
// alternatives; a start text with "@" is a template whose key is the text without "@" and "&".
struct ItemRules {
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

// The first start line from line from on; -1 for none, also when "Skip everything after M30"
// ends the search on an M30 line first.
int find_start_line(const MemoText& text, const SectionRules& rules, CandidateLines& candidates, int from)
{
    const bool by_candidates = rules.start_by_candidates() && candidates.hold_a_needle();
    for (int j = candidates.next(from); j < text.count(); j = candidates.next(j + 1)) {
        if (by_candidates)
            return j;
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
int find_end_line(const MemoText& text, const SectionRules& rules, CandidateLines& candidates, int start)
{
    const bool by_candidates = rules.end_by_candidates() && candidates.hold_a_needle();
    for (int j = candidates.next(start); j < text.count(); j = candidates.next(j + 1)) {
        if (by_candidates)
            return j;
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

// Colours one line on which the item's start text stands at p (and its end text at pe with
// length len_e, -1 for none). False when the start text stands at the very position of the end
// text: the line then counts as not coloured.
bool colour_item_line(PreviewColouring& colour, const ItemRules& item, int r, QByteArrayView line, qsizetype p,
                      qsizetype pe, qsizetype len_e)
{
    const int at = int(p);
    if (item.is_address) {
        // The value is the number after the letter; an included letter shows as matched.
        const int vl = int(get_address_string(item.t[0], line).size());
        if (item.include_start)
            colour.highlight_in_line(r, at, at, hc::delimiter);
        colour.highlight_in_line(r, at + 1, at + vl, hc::value);
        return true;
    }
    const int len_t = int(item.t.size());
    colour.highlight_in_line(r, at, at + len_t - 1, hc::value);
    if (item.is_template) {
        for (int k = 0; k < len_t; ++k)
            if (item.t[k] == '&')
                colour.highlight_in_line(r, at + k, at + k, hc::shade_first);
        if (!item.include_start)
            colour.highlight_in_line(r, at, at + int(item.key.size()) - 1, hc::delimiter);
        return true;
    }
    if (p > pe) {  // no end text, or it stands left of the start text: the value runs to the end
        if (!item.include_start) {
            colour.highlight_in_line(r, at, at + len_t - 1, hc::delimiter);
            colour.highlight_in_line(r, at + len_t, line_end(line), hc::value);
        } else {
            colour.highlight_in_line(r, at, line_end(line), hc::value);
        }
        return true;
    }
    if (p == pe)
        return false;
    colour_between(colour, r, at, len_t, int(pe), int(len_e), item.include_start, item.include_end);
    return true;
}

// Colours the item on lines from..to that lie in the sequence start..end (lines outside it are
// no part of it, even when the lines asked for begin above it). With First Only the sequence's
// lines before from are looked at too, since a line coloured there ends the sequence's colouring.
void colour_item_lines(PreviewColouring& colour, const ItemRules& item, int start, int end, int from, int to)
{
    if (item.t.isEmpty())
        return;
    const MemoText& text = colour.lines();
    const int last = std::min({end, to, text.count() - 1});
    for (int r = std::max({item.first_only ? start : from, start, 0}); r <= last; ++r) {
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
        if (!colour_item_line(colour, item, r, line, p, pe, len_e))
            continue;
        if (item.first_only)
            break;
    }
}

// One tool sequence as the search found it: its start line, its end line (-1 when the text has
// none after the start: only the start line is marked; s when the start line ends it too) and
// its shade.
struct Section {
    int s = 0;
    int e = -1;
    quint32 shade = 0;
    int last_line() const { return std::max(s, e); }
};

}  // namespace

// The tool sequences of one text under one set of sequence rules, found from the top of the text
// as far as the lines asked for need them. Kept by the preview while the text and those rules
// stand, so each line's sequences are searched for once.
class SectionSearch {
public:
    SectionSearch(const FormatConfigControls& config, quint64 text_version)
        : config_(config), rules_(config), text_version_(text_version)
    {
    }

    bool serves_text(quint64 text_version) const { return text_version == text_version_; }
    // Whether these are the sequences of this text under these rules.
    bool serves(const FormatConfigControls& c, quint64 text_version) const
    {
        return serves_text(text_version) && c.tool_start == config_.tool_start &&
               c.start_tool_contains == config_.start_tool_contains &&
               c.start_tool_not_contain == config_.start_tool_not_contain && c.tool_end == config_.tool_end &&
               c.end_tool_contains == config_.end_tool_contains &&
               c.end_tool_not_contain == config_.end_tool_not_contain && c.skip_after_m30 == config_.skip_after_m30;
    }

    // Finds sequences until one starts after line last or the search ends; the sequences found.
    const std::vector<Section>& find_to(PreviewColouring& colour, int last)
    {
        const MemoText& text = colour.lines();
        if (!starts_) {
            starts_ = std::make_unique<CandidateLines>(text, colour.needle_places(),
                                                       std::initializer_list<const PreviewRule*>{&rules_.start},
                                                       rules_.skip_after_m30);
            ends_ = std::make_unique<CandidateLines>(text, colour.needle_places(),
                                                     std::initializer_list<const PreviewRule*>{&rules_.end},
                                                     rules_.skip_after_m30);
        }
        while (!done_ && (sections_.empty() || sections_.back().s <= last)) {
            Section section;
            section.s = find_start_line(text, rules_, *starts_, from_);
            if (section.s < 0) {
                done_ = true;
                break;
            }
            last_start_ = section.s;
            section.e = find_end_line(text, rules_, *ends_, section.s);
            if (section.e >= 0)
                last_end_ = section.e;
            if (section.e > section.s) {
                shade_ = shade_ == hc::shade_second ? hc::shade_first : hc::shade_second;
                section.shade = shade_;
            }
            sections_.push_back(section);
            done_ = section.e <= section.s || section.e >= text.count() - 1;
            from_ = section.e;  // the next start line may be this end line itself
        }
        note_last_found();
        return sections_;
    }

    // tool_start_line and tool_end_line: the last sequence found so far.
    void note_last_found() const
    {
        if (last_start_ >= 0)
            tool_start_line = last_start_;
        if (last_end_ >= 0)
            tool_end_line = last_end_;
    }

private:
    const FormatConfigControls config_;
    const SectionRules rules_;
    const quint64 text_version_;
    std::unique_ptr<CandidateLines> starts_, ends_;  // lines that may start or end a sequence
    std::vector<Section> sections_;
    int from_ = 0;
    bool done_ = false;
    quint32 shade_ = hc::shade_second;
    int last_start_ = -1, last_end_ = -1;
};

namespace {

// Colours the tool sequences of one preview for the lines asked for, in the order a pass over
// the whole text writes them (a sequence's end line may be the next one's start line, which
// then takes the later sequence's colours).
class SectionColourer : public LineColourer {
public:
    SectionColourer(PreviewColouring& colour, std::shared_ptr<SectionSearch> search, const ItemControls* item)
        : colour_(colour), search_(std::move(search))
    {
        if (item)
            item_ = std::make_unique<ItemRules>(*item);
    }

    void colour_lines(int first, int last) override
    {
        const std::vector<Section>& sections = search_->find_to(colour_, last);
        // The first sequence that reaches line first; sequences are in line order and so are
        // their last lines.
        auto it = std::lower_bound(sections.begin(), sections.end(), first,
                                   [](const Section& section, int line) { return section.last_line() < line; });
        for (; it != sections.end() && it->s <= last; ++it)
            colour_section(*it, first, last);
    }

private:
    void colour_section(const Section& section, int first, int last)
    {
        colour_.highlight_line(section.s, hc::delimiter);
        if (section.e < 0)
            return;
        colour_.highlight_line(section.e, hc::delimiter);
        if (section.e == section.s)
            return;
        colour_.highlight_tool_section(section.s, section.e, section.shade);
        if (item_)
            colour_item_lines(colour_, *item_, section.s, section.e, first, last);
    }

    PreviewColouring& colour_;
    std::shared_ptr<SectionSearch> search_;
    std::unique_ptr<ItemRules> item_;  // the Tools tab's item, when it is coloured
};

}  // namespace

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
    const ItemControls item = inputs_.item_controls(ItemKind::Tool);
    const bool colour_item = inputs_.current_tab() == 0 && !item.begin_text.isEmpty();
    colour_.colour_lazily(
        std::make_unique<SectionColourer>(colour_, section_search(config), colour_item ? &item : nullptr));
    colour_.finish();
}

std::shared_ptr<SectionSearch> ToolPreview::section_search(const FormatConfigControls& config)
{
    std::shared_ptr<SectionSearch> search = kept_search(searches_, config, colour_.text_version());
    search->note_last_found();
    return search;
}

// --- Tool item ------------------------------------------------------------------------------

void ToolPreview::highlight_editor_tools_item()
{
    if (editor_inactive)
        return;
    colour_item_lines(colour_, ItemRules(inputs_.item_controls(ItemKind::Tool)), tool_start_line, tool_end_line,
                      tool_start_line, tool_end_line);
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
