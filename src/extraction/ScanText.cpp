/*
 * Holds a run's NC text and finds the lines where rule texts may stand without testing every line.
 * RunText keeps the bytes and maps a position to its line. list_candidates builds a CandidateIndex
 * of the lines that hold rule texts, or takes one listed while the file was read, and may settle
 * the encoding on the way. ByteFrequency counts bytes, sampling a large text. LineFilter uses
 * those counts and the index to pick the cheapest way to jump to the next place a searched text
 * could start. open_run_text, scan_text and close_run_text share the file-scope streamed lists and
 * the open flag.
 */
#include "extraction/ScanText.h"

#include "extraction/NcSource.h"
#include "store/QurLexTypes.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace qurlex {

// ---- RunText ---------------------------------------------------------------------------------

TextLine RunText::line_at(qsizetype from, qsizetype at) const
{
    const char* base = bytes_.constData();
    TextLine line{from, bytes_.size()};
    // When the byte before at is an LF, at already starts a line and no backward search is needed.
    // Otherwise the last LF in [from, at) marks the start, and with no LF begin stays at from.
    if (at > from && base[at - 1] == '\n') {
        line.begin = at;  // a listed line's start, the usual answer of a filter
    } else if (at > from) {
        const void* lf = memrchr(base + from, '\n', size_t(at - from));
        if (lf)
            line.begin = static_cast<const char*>(lf) - base + 1;
    }
    // The line ends at the first LF at or after at (excluded), else at the text's end. For bytes
    // "G1\nX2" with from 0 and at 4, begin is 3 and end is 5.
    if (at < bytes_.size()) {
        const void* lf = std::memchr(base + at, '\n', size_t(bytes_.size() - at));
        if (lf)
            line.end = static_cast<const char*>(lf) - base;
    }
    return line;
}

void RunText::list_candidates(const std::vector<NeedleChoice>& rules)
{
    // Both caches are dropped first, so a text for which candidate_scan_for is false keeps no
    // index and frequency() counts afresh.
    index_.reset();
    frequency_.reset();
    if (!candidate_scan_for(size()))
        return;
    // A large text's encoding, not asked yet, is decided in the same pass over it, or by the
    // lists made while the run's file was read.
    std::shared_ptr<const CandidateIndex> index = listed_while_read(bytes(), rules);
    if (!index)
        index = std::make_shared<const CandidateIndex>(bytes(), rules, !encoding_);
    // valid_utf8() is optional: when the index did not check, encoding_ stays unset.
    if (!encoding_ && index->valid_utf8())
        encoding_ = *index->valid_utf8() ? NcEncoding::utf8 : NcEncoding::latin1;
    index_ = std::move(index);
    frequency_.reset();
}

const ByteFrequency& RunText::frequency() const
{
    // Built on first request and cached; list_candidates drops it so the next one carries the new
    // index.
    if (!frequency_)
        frequency_ = std::make_shared<const ByteFrequency>(*this);
    return *frequency_;
}

// ---- ByteFrequency ---------------------------------------------------------------------------

ByteFrequency::ByteFrequency(const RunText& text) : ByteFrequency(text.bytes())
{
    // The frequency carries the text's candidate index, which tune reads to give needles their
    // listed lines.
    index_ = text.index();
}

ByteFrequency::ByteFrequency(QByteArrayView text)
{
    // Sixteen pieces spread over the text tell a large program's make-up well enough.
    constexpr qsizetype pieces = 16;
    constexpr qsizetype piece = 16 * 1024;
    const auto count = [this, text](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            counts_[quint8(text[i])] += 1;
    };
    // Up to 256 KiB the whole text is counted and share_ keeps its default.
    if (text.size() <= pieces * piece) {
        count(0, text.size());
        return;
    }
    // share_ is the counted fraction: a 1 MiB text gives 262144 / 1048576 = 0.25. Pieces start
    // every size/16 bytes and are 16 KiB each. Here step exceeds piece, so the last piece ends at
    // or before 16 * step, within the text.
    share_ = double(pieces * piece) / double(text.size());
    const qsizetype step = text.size() / pieces;
    for (qsizetype k = 0; k < pieces; ++k)
        count(k * step, k * step + piece);
}

// ---- LineFilter ------------------------------------------------------------------------------

LineFilter LineFilter::every_line()
{
    return LineFilter();
}

LineFilter LineFilter::no_line()
{
    LineFilter filter;
    filter.mode_ = Mode::none;
    return filter;
}

void LineFilter::add(QByteArrayView text)
{
    mode_ = Mode::texts;
    needles_.push_back(Needle{text.toByteArray()});
}

LineFilter LineFilter::of_set(const search_string_type& set)
{
    // Otherwise only lines holding one entry's searched text can match. A set whose searched texts
    // are all empty (such as "''") yields no_line.
    if (set.no_condition())
        return every_line();
    LineFilter filter = no_line();
    for (int n = 1; n <= search_string_type::entry_count; ++n)
        if (const QByteArrayView key = set.searched_text(n); !key.isEmpty())
            filter.add(key);
    return filter;
}

LineFilter LineFilter::holding(QByteArrayView text)
{
    LineFilter filter = no_line();
    // An empty text stays no_line instead of matching everywhere.
    if (!text.isEmpty())
        filter.add(text);
    return filter;
}

LineFilter LineFilter::cheapest(std::initializer_list<LineFilter> filters, const ByteFrequency& freq)
{
    LineFilter best = every_line();
    double best_cost = std::numeric_limits<double>::infinity();
    // A none filter wins at once, since no line passes. Every-line filters are skipped, so when
    // all of them are every-line the result is every_line. Each other filter is copied, tuned and
    // costed, and the cheapest is kept.
    for (LineFilter filter : filters) {
        if (filter.none())
            return filter;
        if (filter.every())
            continue;
        filter.tune(freq);
        const double cost = filter.cost(freq);
        if (cost < best_cost) {
            best = std::move(filter);
            best_cost = cost;
        }
    }
    return best;
}

void LineFilter::tune(const ByteFrequency& freq)
{
    listed_ = nullptr;
    union_.reset();
    asked_ = -1;
    // all_listed starts false for a filter without needles and stays true only while every needle
    // gets a line list from the index.
    bool all_listed = !needles_.empty();
    for (Needle& needle : needles_) {
        needle.lines = freq.index() ? freq.index()->lines_of(needle.text) : nullptr;
        needle.cursor = 0;
        needle.probe = 0;
        // The probe is the needle's rarest byte by the counts, and a tie keeps the earlier place,
        // so memchr meets few false hits.
        for (qsizetype i = 1; i < needle.text.size(); ++i)
            if (freq.of(needle.text[i]) < freq.of(needle.text[needle.probe]))
                needle.probe = i;
        needle.asked = -1;
        all_listed = all_listed && needle.lines;
    }
    if (!all_listed)
        return;
    // A single listed needle uses its list directly. Several ascending lists are merged one by one
    // into a single ascending list without duplicates, owned by union_.
    if (needles_.size() == 1) {
        listed_ = needles_.front().lines;
        return;
    }
    auto lines = std::make_shared<std::vector<qsizetype>>();
    for (const Needle& needle : needles_) {
        const size_t middle = lines->size();
        lines->insert(lines->end(), needle.lines->begin(), needle.lines->end());
        std::inplace_merge(lines->begin(), lines->begin() + qsizetype(middle), lines->end());
    }
    lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
    union_ = lines;
    listed_ = union_.get();
}

double LineFilter::cost(const ByteFrequency& freq) const
{
    double sum = 0;
    for (const Needle& needle : needles_)
        sum += needle.lines ? double(needle.lines->size()) * freq.sampled_share() + 1.0
                            : freq.of(needle.text[needle.probe]);
    return sum;
}

qsizetype LineFilter::search(const Needle& needle, QByteArrayView text, qsizetype from)
{
    const qsizetype size = text.size();
    const qsizetype length = needle.text.size();
    if (from < 0)
        from = 0;
    // A needle longer than the rest of the text cannot occur. Here, as in every path, size means
    // not found.
    if (length > size - from)
        return size;
    const char probe = needle.text[needle.probe];
    const char* const base = text.data();
    const char* p = base + from + needle.probe;
    // memchr looks only at probe places, from from + probe up to the probe place of the last
    // possible start, and memcmp confirms each hit against the whole needle.
    const char* const limit = base + (size - length) + needle.probe + 1;  // past the last probe place
    while (p < limit) {
        const char* hit = static_cast<const char*>(std::memchr(p, probe, size_t(limit - p)));
        if (!hit)
            break;
        const char* start = hit - needle.probe;
        if (std::memcmp(start, needle.text.constData(), size_t(length)) == 0)
            return start - base;
        p = hit + 1;
    }
    return size;
}

namespace {

// Moves cursor to the first of the ascending lines >= from (from an earlier `asked`, forward
// when from did not go back).
void advance(const std::vector<qsizetype>& lines, size_t& cursor, qsizetype& asked, qsizetype from)
{
    // A fresh cursor or a request that goes back restarts with a binary search. Otherwise the
    // cursor walks forward from where it stood.
    if (asked < 0 || from < asked)
        cursor = size_t(std::lower_bound(lines.begin(), lines.end(), from) - lines.begin());
    while (cursor < lines.size() && lines[cursor] < from)
        ++cursor;
    asked = from;
}

// The end of the line that holds `from` (its LF or the text's end).
qsizetype line_end_from(QByteArrayView text, qsizetype from)
{
    const void* lf = std::memchr(text.data() + from, '\n', size_t(text.size() - from));
    return lf ? static_cast<const char*>(lf) - text.data() : text.size();
}

bool inside_line(QByteArrayView text, qsizetype from)
{
    // True when from lies past the start of a line; the listed starts ahead would then miss the
    // rest of this line.
    return from > 0 && from < text.size() && text[from - 1] != '\n';
}

}  // namespace

qsizetype LineFilter::listed_next(Needle& needle, QByteArrayView text, qsizetype from)
{
    const std::vector<qsizetype>& lines = *needle.lines;
    advance(lines, needle.cursor, needle.asked, from);
    // `from` inside a line: the needle may still stand in the rest of it.
    if (inside_line(text, from)) {
        const qsizetype end = line_end_from(text, from);
        // text.first(end) keeps the search within this line, and a hit there comes before any
        // later listed start.
        if (const qsizetype at = search(needle, text.first(end), from); at < end)
            return at;
    }
    // Otherwise the next listed start at or after from, or the text's size when none remains.
    return needle.cursor < lines.size() ? lines[needle.cursor] : text.size();
}

qsizetype LineFilter::in_rest_of_line(QByteArrayView text, qsizetype from) const
{
    const qsizetype end = line_end_from(text, from);
    qsizetype first = end;
    for (const Needle& needle : needles_)
        first = std::min(first, search(needle, text.first(end), from));
    // -1 when no needle stands between from and the line's end.
    return first < end ? first : -1;
}

qsizetype LineFilter::all_listed_next(QByteArrayView text, qsizetype from)
{
    const std::vector<qsizetype>& lines = *listed_;
    advance(lines, cursor_, asked_, from);
    if (inside_line(text, from))
        if (const qsizetype at = in_rest_of_line(text, from); at >= 0)
            return at;
    return cursor_ < lines.size() ? lines[cursor_] : text.size();
}

qsizetype LineFilter::next_of(Needle& needle, QByteArrayView text, qsizetype from)
{
    if (needle.lines)
        return listed_next(needle, text, from);
    // The last hit is reused while from stays within [asked, found]. No hit lies between asked and
    // found, so the first hit at or after from is still found.
    if (needle.asked < 0 || from < needle.asked || from > needle.found) {
        needle.asked = from;
        needle.found = search(needle, text, from);
    }
    return needle.found;
}

qsizetype LineFilter::next_in_general(QByteArrayView text, qsizetype from)
{
    switch (mode_) {
    case Mode::every:
        return from;
    case Mode::none:
        return text.size();
    case Mode::texts:
        break;
    }
    // With every needle listed, the merged list answers. Otherwise the result is the earliest next
    // place over all needles, and text.size() means none.
    if (listed_)
        return all_listed_next(text, from);
    qsizetype first = text.size();
    for (Needle& needle : needles_)
        first = std::min(first, next_of(needle, text, from));
    return first;
}

// ---- The run's text --------------------------------------------------------------------------

namespace {

bool run_source_open = false;
// The lines of the run's rules listed while its file was read, until a text takes them or the
// source is closed.
std::unique_ptr<StreamedIndex> streamed;

}  // namespace

std::shared_ptr<const CandidateIndex> listed_while_read(QByteArrayView text, const std::vector<NeedleChoice>& rules)
{
    if (!streamed)
        return nullptr;
    // When index_for gives an index, streamed is released, so the lists serve one text only.
    std::shared_ptr<const CandidateIndex> index = streamed->index_for(text, rules);
    if (index)
        streamed.reset();
    return index;
}

int open_run_text(const QString& file_name, const std::vector<NeedleChoice>* rules)
{
    streamed.reset();
    // Lists are made during the read only for a file source with rules given; assign_nc_file gets
    // the streamed index, or null.
    if (rules && !editor_is_source)
        streamed = std::make_unique<StreamedIndex>(*rules, QFileInfo(file_name).size());
    const int result = assign_nc_file(file_name, streamed.get());
    run_source_open = result == 0;
    if (streamed)
        streamed->bytes_move();  // the helpers are done whatever became of the read
    // A failed read keeps no lists.
    if (result != 0)
        streamed.reset();
    return result;
}

void close_run_text()
{
    run_source_open = false;
    streamed.reset();
    close_nc_file();
}

bool run_text_open()
{
    return run_source_open;
}

const RunText& scan_text(RunText& text)
{
    text.clear();
    // A file source hands over its bytes whole. The editor's text is read line by line from its
    // start, after reset_nc_file.
    if (!editor_is_source) {
        text.refer_to(nc_source_bytes());
        return text;
    }
    reset_nc_file();
    QByteArrayView line;
    while (!eof_nc_file()) {
        readln_nc_file(line);
        text.append_line(line);
    }
    return text;
}

}  // namespace qurlex
