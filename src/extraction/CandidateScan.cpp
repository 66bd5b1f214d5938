#include "extraction/CandidateScan.h"

#include <hs.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace qurlex {

namespace {

CandidateScan scan_when = CandidateScan::large_texts;
// From about this size the scan saves more than building the matcher costs.
constexpr qsizetype large_text = qsizetype(16) << 20;
// A text is scanned by one more thread for each this many bytes (up to four threads).
constexpr qsizetype parallel_part = qsizetype(16) << 20;

// The literals compiled, or nullptr when the matcher refused them. Compiling costs a few
// milliseconds, a good share of a run over a large program, and a run with the same format
// compiles the same sets again: the last few sets compiled are kept. A compiled set is only read
// by scans, so runs in several threads may share it.
using CompiledSet = std::shared_ptr<const hs_database_t>;

CompiledSet compile_literals(const std::vector<QByteArray>& literals)
{
    static std::mutex lock;
    static std::deque<std::pair<std::vector<QByteArray>, CompiledSet>> kept;
    constexpr size_t kept_sets = 4;
    {
        const std::lock_guard<std::mutex> hold(lock);
        for (const auto& [texts, compiled] : kept)
            if (texts == literals)
                return compiled;
    }
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    std::vector<unsigned> ids;
    std::vector<unsigned> flags(literals.size(), 0);
    for (size_t i = 0; i < literals.size(); ++i) {
        texts.push_back(literals[i].constData());
        lengths.push_back(size_t(literals[i].size()));
        ids.push_back(unsigned(i));
    }
    hs_database_t* database = nullptr;
    hs_compile_error_t* error = nullptr;
    if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(), unsigned(literals.size()),
                             HS_MODE_BLOCK, nullptr, &database, &error)
        != HS_SUCCESS) {
        hs_free_compile_error(error);
        return nullptr;
    }
    CompiledSet compiled(database, [](const hs_database_t* d) { hs_free_database(const_cast<hs_database_t*>(d)); });
    const std::lock_guard<std::mutex> hold(lock);
    kept.emplace_front(literals, compiled);
    if (kept.size() > kept_sets)
        kept.pop_back();
    return compiled;
}

// A compiled set of literals with room to scan it; empty when the matcher refused them.
class LiteralSet {
public:
    explicit LiteralSet(const std::vector<QByteArray>& literals) : literals_(literals)
    {
        if (literals.empty())
            return;
        compiled_ = compile_literals(literals);
        database_ = compiled_.get();
        if (database_ && hs_alloc_scratch(database_, &scratch_) != HS_SUCCESS)
            scratch_ = nullptr;
    }
    ~LiteralSet()
    {
        hs_free_scratch(scratch_);
    }
    LiteralSet(const LiteralSet&) = delete;
    LiteralSet& operator=(const LiteralSet&) = delete;

    bool usable() const { return database_ && scratch_; }

    // Room for one more thread to scan with (nullptr when there is no memory for it); freed by
    // the caller with hs_free_scratch.
    hs_scratch_t* clone_scratch() const
    {
        hs_scratch_t* copy = nullptr;
        return usable() && hs_clone_scratch(scratch_, &copy) == HS_SUCCESS ? copy : nullptr;
    }

    // Calls on_match(literal, end offset) for every occurrence in bytes; on_match returns false
    // to stop. False when the scan did not run to its end. Another thread scans with a scratch
    // of its own (clone_scratch).
    template <class OnMatch>
    bool scan(QByteArrayView bytes, OnMatch&& on_match, hs_scratch_t* scratch = nullptr) const
    {
        if (!scratch)
            scratch = scratch_;
        // The matcher takes lengths as unsigned int: a larger text is scanned in slices that
        // overlap by the longest literal; a match ending in the overlap belongs to the slice
        // before, so none is lost or reported twice.
        constexpr qsizetype slice = qsizetype(1) << 30;
        for (qsizetype from = 0; from < bytes.size(); from += slice - longest_overlap) {
            const qsizetype size = std::min(slice, bytes.size() - from);
            auto local = [&](unsigned id, qsizetype to) {
                return (from > 0 && to <= longest_overlap) || on_match(id, from + to);
            };
            if (!scan_buffer(bytes.data() + from, size, local, scratch))
                return false;
            if (from + size >= bytes.size())
                break;
        }
        return true;
    }

    static constexpr qsizetype longest_overlap = 4096;

private:
    // The matcher can miss a match that ends in the last few dozen bytes of the buffer it is
    // given (seen with sets of two-byte texts, such as "T1" and "T2", on buffers of over 64
    // bytes), and every part, slice and text ends somewhere. So its matches ending in the last
    // `tail` bytes are dropped and those bytes are searched here for every literal, plainly; the
    // matches still come in order of their ends.
    static constexpr qsizetype tail = 64;

    template <class OnMatch>
    bool scan_buffer(const char* data, qsizetype size, OnMatch& on_match, hs_scratch_t* scratch) const
    {
        const qsizetype tail_from = std::max<qsizetype>(0, size - tail);  // matches ending after it
        struct Context {
            OnMatch& on_match;
            qsizetype tail_from;
        } context{on_match, tail_from};
        const auto callback = [](unsigned id, unsigned long long, unsigned long long to, unsigned, void* c) -> int {
            auto& context = *static_cast<Context*>(c);
            return qsizetype(to) > context.tail_from || context.on_match(id, qsizetype(to)) ? 0 : 1;
        };
        if (hs_scan(database_, data, unsigned(size), 0, scratch, callback, &context) != HS_SUCCESS)
            return false;
        std::vector<std::pair<qsizetype, unsigned>> ends;  // (end, literal)
        for (size_t id = 0; id < literals_.size(); ++id) {
            const QByteArray& literal = literals_[id];
            for (qsizetype at = std::max<qsizetype>(0, tail_from - literal.size() + 1); at + literal.size() <= size; ++at)
                if (std::memcmp(data + at, literal.constData(), size_t(literal.size())) == 0)
                    ends.emplace_back(at + literal.size(), unsigned(id));
        }
        std::sort(ends.begin(), ends.end());
        for (const auto& [end, id] : ends)
            if (!on_match(id, end))
                return false;  // stopped, as when on_match stops the matcher
        return true;
    }

    std::vector<QByteArray> literals_;
    CompiledSet compiled_;
    const hs_database_t* database_ = nullptr;  // compiled_.get()
    hs_scratch_t* scratch_ = nullptr;
};

// The pieces of a text that stand for the whole when estimating how often a needle occurs: the
// whole of a small text, sixteen pieces spread over a large one.
std::vector<QByteArrayView> sample_pieces(QByteArrayView text)
{
    constexpr qsizetype pieces = 16;
    constexpr qsizetype piece = 16 * 1024;
    if (text.size() <= pieces * piece)
        return {text};
    std::vector<QByteArrayView> out;
    const qsizetype step = text.size() / pieces;
    for (qsizetype k = 0; k < pieces; ++k)
        out.push_back(text.sliced(k * step, piece));
    return out;
}

// How often each literal occurs in a sample of `sample`, scaled to a text of `size` bytes; nullopt when the
// matcher refused the literals. One-byte literals, usually the most frequent, are counted byte by
// byte: a match for nearly every byte costs the matcher far more.
std::optional<std::vector<double>> estimated_counts(const std::vector<QByteArray>& literals, QByteArrayView sample,
                                                    qsizetype size)
{
    std::vector<QByteArray> longer;
    std::vector<size_t> longer_ids;
    for (size_t i = 0; i < literals.size(); ++i)
        if (literals[i].size() > 1) {
            longer.push_back(literals[i]);
            longer_ids.push_back(i);
        }
    const LiteralSet set(longer);
    if (!longer.empty() && !set.usable())
        return std::nullopt;
    std::vector<double> counts(literals.size(), 0.0);
    std::array<qsizetype, 256> bytes{};
    qsizetype sampled = 0;
    for (QByteArrayView piece : sample_pieces(sample)) {
        sampled += piece.size();
        for (char c : piece)
            ++bytes[quint8(c)];
        if (!longer.empty())
            set.scan(piece, [&](unsigned id, qsizetype) {
                counts[longer_ids[id]] += 1;
                return true;
            });
    }
    for (size_t i = 0; i < literals.size(); ++i)
        if (literals[i].size() == 1)
            counts[i] = double(bytes[quint8(literals[i].front())]);
    const double scale = sampled > 0 ? double(size) / double(sampled) : 0.0;
    for (double& count : counts)
        count *= scale;
    return counts;
}

// Lists the lines of one literal set's matches in a part of the text, into that part's lists.
class Lister {
public:
    Lister(const LiteralSet& set, const std::vector<size_t>& ids, QByteArrayView text,
           std::vector<std::vector<qsizetype>>& lines, qsizetype& entries, qsizetype cap)
        : set_(set), scratch_(set.clone_scratch()), ids_(ids), text_(text), lines_(lines), entries_(entries), cap_(cap)
    {
    }
    ~Lister() { hs_free_scratch(scratch_); }
    Lister(const Lister&) = delete;
    Lister& operator=(const Lister&) = delete;

    bool usable() const { return scratch_ != nullptr; }

    // Scans text [from, to); false when the lists grew past the cap (or the matcher failed).
    bool scan(qsizetype from, qsizetype to)
    {
        return set_.scan(
            text_.sliced(from, to - from), [&](unsigned id, qsizetype end) { return add(ids_[id], from + end - 1); },
            scratch_);
    }

private:
    // A match of list `list` whose last byte is at `last`: a needle holds no LF, so that byte
    // lies on the line the match starts on. Matches come in order of their ends.
    bool add(size_t list, qsizetype last)
    {
        const char* const base = text_.data();
        if (last >= line_end_ || last < line_begin_) {
            const qsizetype floor = last >= line_end_ ? std::max<qsizetype>(line_end_ + 1, 0) : 0;
            const void* lf = last > floor ? memrchr(base + floor, '\n', size_t(last - floor)) : nullptr;
            line_begin_ = lf ? static_cast<const char*>(lf) - base + 1 : floor;
            const void* end = std::memchr(base + last, '\n', size_t(text_.size() - last));
            line_end_ = end ? static_cast<const char*>(end) - base : text_.size();
        }
        std::vector<qsizetype>& list_lines = lines_[list];
        if (list_lines.empty() || list_lines.back() != line_begin_) {
            list_lines.push_back(line_begin_);
            ++entries_;
        }
        return entries_ <= cap_;
    }

    const LiteralSet& set_;
    hs_scratch_t* scratch_;
    const std::vector<size_t>& ids_;  // the set's literal ids -> the index's lists
    QByteArrayView text_;
    std::vector<std::vector<qsizetype>>& lines_;
    qsizetype& entries_;
    qsizetype cap_;
    qsizetype line_begin_ = 0;  // the line of the last match: [line_begin_, line_end_)
    qsizetype line_end_ = -1;
};

// Whether the bytes are all ASCII, as NC text nearly always is: told several times faster than
// whether they are valid UTF-8.
bool all_ascii(QByteArrayView bytes)
{
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        any |= word;
    }
    for (; i < size; ++i)
        any |= quint8(data[i]);
    return (any & 0x8080808080808080ULL) == 0;
}

// The end of the line that holds `at`, past its LF (the text's size for the last line).
qsizetype after_line(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return text.size();
    const void* lf = std::memchr(text.data() + at, '\n', size_t(text.size() - at));
    return lf ? static_cast<const char*>(lf) - text.data() + 1 : text.size();
}

// The lists of one part of the text [from, to), which starts and ends at line boundaries.
struct Part {
    qsizetype from = 0;
    qsizetype to = 0;
    std::vector<std::vector<qsizetype>> lines;
    qsizetype entries = 0;
    bool complete = false;
    bool check_utf8 = false;
    bool valid_utf8 = true;

    // Scans the part with each set, a slice at a time so both read it while it is in the cache.
    void scan(const std::vector<std::unique_ptr<LiteralSet>>& sets, const std::vector<size_t> (&ids)[2],
              QByteArrayView text, qsizetype cap)
    {
        std::vector<std::unique_ptr<Lister>> listers;
        for (size_t k = 0; k < sets.size(); ++k) {
            listers.push_back(std::make_unique<Lister>(*sets[k], ids[k], text, lines, entries, cap));
            if (!listers.back()->usable())
                return;
        }
        // Slices end after an LF, and no listed text holds one, so no text stands across two.
        constexpr qsizetype slice = qsizetype(1) << 20;
        for (qsizetype at = from; at < to;) {
            const qsizetype end = std::min(to, after_line(text, std::min(to, at + slice) - 1));
            for (const auto& lister : listers)
                if (!lister->scan(at, end))
                    return;
            // While the slice is in the cache. It ends after an LF or at the text's end, and no
            // UTF-8 sequence holds an LF, so the text is valid UTF-8 when each slice is.
            if (check_utf8 && valid_utf8) {
                const QByteArrayView piece = text.sliced(at, end - at);
                valid_utf8 = all_ascii(piece) || piece.isValidUtf8();
            }
            at = end;
        }
        complete = true;
    }
};

bool listable(const QByteArray& needle)
{
    // Left to their filters: a needle with an LF (it stands on no line), one longer than the
    // slices overlap, and one starting with a NUL byte, which the matcher takes for an empty
    // text and refuses.
    return !needle.isEmpty() && needle.front() != '\0' && needle.size() <= LiteralSet::longest_overlap
           && !needle.contains('\n');
}

void add_unique(std::vector<QByteArray>& list, const QByteArray& text)
{
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

// What a scan lists: the texts chosen, the matcher's sets of them (single bytes apart) and how
// many list entries make the lists too long to keep.
struct Plan {
    std::vector<QByteArray> chosen;
    std::vector<std::unique_ptr<LiteralSet>> sets;
    std::vector<size_t> set_ids[2];  // per set, its literals' places in chosen
    qsizetype cap = 0;
    bool usable() const { return !sets.empty(); }
};

// Each rule's cheapest way by a sample of the text (`sample`, standing for `size` bytes); then
// its texts, rarest first, up to a number of list entries small beside the text; the rest are
// left to their filters. A text whose needles turn out more frequent than the sample said lists
// nothing rather than growing without bound. Not usable when nothing is to be listed.
Plan plan_scan(const std::vector<NeedleChoice>& rules, QByteArrayView sample, qsizetype size)
{
    Plan plan;
    std::vector<QByteArray> literals;
    for (const NeedleChoice& rule : rules)
        for (const NeedleGroup& group : rule)
            for (const QByteArray& needle : group)
                if (listable(needle))
                    add_unique(literals, needle);
    if (literals.empty() || sample.isEmpty())
        return plan;
    const qsizetype budget = std::max<qsizetype>(4096, size / 256);
    const std::optional<std::vector<double>> estimated = estimated_counts(literals, sample, size);
    if (!estimated)
        return plan;
    const std::vector<double>& counts = *estimated;
    const auto count_of = [&](const QByteArray& needle) {
        const auto at = std::find(literals.begin(), literals.end(), needle);
        return at == literals.end() ? std::numeric_limits<double>::infinity() : counts[size_t(at - literals.begin())];
    };
    std::vector<QByteArray> wanted;
    for (const NeedleChoice& rule : rules) {
        const NeedleGroup* best = nullptr;
        double best_cost = std::numeric_limits<double>::infinity();
        for (const NeedleGroup& group : rule) {
            double cost = 0;
            for (const QByteArray& needle : group)
                cost += count_of(needle);
            if (cost < best_cost) {
                best = &group;
                best_cost = cost;
            }
        }
        if (best)
            for (const QByteArray& needle : *best)
                add_unique(wanted, needle);
    }
    std::stable_sort(wanted.begin(), wanted.end(),
                     [&](const QByteArray& a, const QByteArray& b) { return count_of(a) < count_of(b); });
    double used = 0;
    for (const QByteArray& needle : wanted) {
        if (used + count_of(needle) > double(budget))
            break;
        used += count_of(needle);
        plan.chosen.push_back(needle);
    }
    // Single bytes and longer texts in one set make the matcher confirm far more candidates
    // than the two sets do apart.
    std::vector<QByteArray> texts[2];
    std::vector<size_t> ids[2];
    for (size_t i = 0; i < plan.chosen.size(); ++i) {
        const int k = plan.chosen[i].size() == 1 ? 0 : 1;
        texts[k].push_back(plan.chosen[i]);
        ids[k].push_back(i);
    }
    for (int k = 0; k < 2; ++k)
        if (!texts[k].empty()) {
            plan.set_ids[plan.sets.size()] = ids[k];
            plan.sets.push_back(std::make_unique<LiteralSet>(texts[k]));
            if (!plan.sets.back()->usable()) {
                plan.sets.clear();
                return plan;
            }
        }
    plan.cap = 4 * budget;
    return plan;
}

// The lists of the whole text from those of its parts, in text order: each chosen text's list;
// nullopt when a part is not complete or the lists are too long.
std::optional<std::vector<std::vector<qsizetype>>> joined_lists(const Plan& plan, std::deque<Part>& parts)
{
    qsizetype entries = 0;
    for (const Part& part : parts) {
        if (!part.complete)
            return std::nullopt;
        entries += part.entries;
    }
    if (entries > plan.cap || parts.empty())
        return std::nullopt;
    std::vector<std::vector<qsizetype>> lines = std::move(parts.front().lines);
    for (size_t i = 0; i < plan.chosen.size(); ++i)
        for (size_t p = 1; p < parts.size(); ++p)
            lines[i].insert(lines[i].end(), parts[p].lines[i].begin(), parts[p].lines[i].end());
    return lines;
}

}  // namespace

CandidateIndex::CandidateIndex(QByteArrayView text, const std::vector<NeedleChoice>& rules, bool check_utf8)
{
    if (text.isEmpty())
        return;
    const Plan plan = plan_scan(rules, text, text.size());
    if (!plan.usable())
        return;

    // A large text is scanned in parts by several threads at once, each part ending at a line's
    // end; the parts' lists, in text order, make the lists of the whole.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype part_count = std::clamp<qsizetype>(text.size() / parallel_part, 1, std::min(4u, cores));
    std::deque<Part> parts(static_cast<size_t>(part_count));
    for (qsizetype p = 0, from = 0; p < part_count; ++p) {
        Part& part = parts[size_t(p)];
        part.from = from;
        part.to = p + 1 == part_count ? text.size() : std::max(from, after_line(text, text.size() * (p + 1) / part_count));
        part.lines.resize(plan.chosen.size());
        part.check_utf8 = check_utf8;
        from = part.to;
    }
    std::vector<std::thread> helpers;
    for (size_t p = 1; p < parts.size(); ++p) {
        try {
            helpers.emplace_back([&, p] {
                try {
                    parts[p].scan(plan.sets, plan.set_ids, text, plan.cap);
                } catch (...) {  // out of memory: the part is not complete, and nothing is listed
                }
            });
        } catch (const std::system_error&) {
            parts[p].scan(plan.sets, plan.set_ids, text, plan.cap);  // no thread to be had: scan it here
        }
    }
    parts.front().scan(plan.sets, plan.set_ids, text, plan.cap);
    for (std::thread& helper : helpers)
        helper.join();
    bool complete = true;
    bool valid = true;
    for (const Part& part : parts) {
        complete = complete && part.complete;
        valid = valid && part.valid_utf8;
    }
    if (check_utf8 && complete)
        valid_utf8_ = valid;
    if (std::optional<std::vector<std::vector<qsizetype>>> lines = joined_lists(plan, parts))
        take_lists(plan.chosen, *lines);
}

void CandidateIndex::take_lists(const std::vector<QByteArray>& chosen, std::vector<std::vector<qsizetype>>& lines)
{
    for (size_t i = 0; i < chosen.size(); ++i) {
        std::vector<qsizetype>& list = lines[i];
        if (!std::is_sorted(list.begin(), list.end())) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
        list.shrink_to_fit();
        listed_ += qsizetype(list.size());
        lists_.emplace(chosen[i], std::move(list));
    }
}

const std::vector<qsizetype>* CandidateIndex::lines_of(QByteArrayView needle) const
{
    const auto it = lists_.find(needle.toByteArray());
    return it == lists_.end() ? nullptr : &it->second;
}

// ---- Listing while the text is read ----------------------------------------------------------

namespace {

// A scan started while the file is read plans from a sample of its first bytes (spread over this
// many), and hands each part of about `chunk` bytes to a helper as soon as it is read.
constexpr qsizetype sample_span = qsizetype(8) << 20;
constexpr qsizetype chunk = qsizetype(2) << 20;

// The size of the parts: with CandidateScan::always tiny, so small test texts are listed in
// many parts too.
qsizetype step()
{
    return candidate_scan() == CandidateScan::always ? 64 : chunk;
}

}  // namespace

struct StreamedIndex::State {
    std::vector<NeedleChoice> rules;
    qsizetype size = 0;  // expected
    Plan plan;
    bool planned = false;
    bool failed = false;
    bool stopped = false;
    const char* data = nullptr;
    qsizetype read = 0;
    qsizetype queued = 0;  // the parts queued cover [0, queued)
    std::deque<Part> parts;
    size_t next = 0;  // the first part no helper has taken
    bool done = false;
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::thread> helpers;
    std::atomic<qsizetype> listed{0};  // list entries of the parts scanned

    // Takes queued parts until told that no more come.
    void help()
    {
        for (;;) {
            Part* part = nullptr;
            {
                std::unique_lock<std::mutex> hold(lock);
                wake.wait(hold, [this] { return next < parts.size() || done; });
                if (next >= parts.size())
                    return;
                part = &parts[next++];
            }
            // Lists longer than the cap are not kept: once the parts listed reach it, the rest
            // are not listed either, so the lists stay small however many parts a text has.
            if (listed > plan.cap)
                continue;
            try {
                part->scan(plan.sets, plan.set_ids, QByteArrayView(data, part->to), plan.cap);
            } catch (...) {  // out of memory: the part is not complete, and nothing is listed
            }
            listed += part->entries;
        }
    }

    void queue(qsizetype to)
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            Part& part = parts.emplace_back();
            part.from = queued;
            part.to = to;
            part.lines.resize(plan.chosen.size());
            part.check_utf8 = true;
        }
        queued = to;
        wake.notify_one();
    }

    // Queues what is read in parts of about `step` bytes ending after an LF.
    void queue_lines(qsizetype step)
    {
        while (read - queued >= step) {
            const char* lf = static_cast<const char*>(memrchr(data + queued, '\n', size_t(read - queued)));
            if (!lf)
                return;  // one long line so far
            const qsizetype end = lf - data + 1;
            // The first LF from `step` bytes on ends the part (there is one: the last).
            const qsizetype from = queued + step - 1;
            const void* early = end - 1 > from ? std::memchr(data + from, '\n', size_t(end - from)) : nullptr;
            queue(early ? static_cast<const char*>(early) - data + 1 : end);
        }
    }

    void start()
    {
        planned = true;
        plan = plan_scan(rules, QByteArrayView(data, std::min(read, sample_span)), size);
        failed = !plan.usable();
        const int count = failed ? 0 : parallel_parts(size);
        for (int i = 0; i < count; ++i) {
            try {
                helpers.emplace_back([this] { help(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        failed = failed || helpers.empty();
    }

    void stop()
    {
        if (stopped)
            return;
        stopped = true;
        {
            const std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        wake.notify_all();
        for (std::thread& helper : helpers)
            helper.join();
        helpers.clear();
    }
};

StreamedIndex::StreamedIndex(std::vector<NeedleChoice> rules, qsizetype size) : d_(std::make_unique<State>())
{
    d_->rules = std::move(rules);
    d_->size = size;
}

StreamedIndex::~StreamedIndex()
{
    d_->stop();
}

void StreamedIndex::read_so_far(const char* data, qsizetype read)
{
    State& d = *d_;
    if (d.stopped)
        return;
    if (d.data && data != d.data) {
        d.failed = true;
        return;
    }
    d.data = data;
    d.read = read;
    try {
        if (!d.planned && !d.failed && read >= std::min(d.size, sample_span))
            d.start();
        if (d.planned && !d.failed)
            d.queue_lines(step());
    } catch (...) {  // out of memory: the text is listed after it is read, or not at all
        d.failed = true;
    }
}

void StreamedIndex::bytes_move()
{
    State& d = *d_;
    if (d.stopped)
        return;
    try {
        if (!d.planned && !d.failed && d.read > 0)
            d.start();
        if (d.planned && !d.failed) {
            d.queue_lines(step());
            if (d.read > d.queued)
                d.queue(d.read);  // the last line, without an LF
        }
    } catch (...) {
        d.failed = true;
    }
    d.stop();
}

std::shared_ptr<const CandidateIndex> StreamedIndex::index_for(QByteArrayView text, const std::vector<NeedleChoice>& rules)
{
    State& d = *d_;
    bytes_move();
    if (d.failed || !d.planned || d.data != text.data() || d.read != text.size() || d.queued != d.read
        || text.isEmpty() || rules != d.rules)
        return nullptr;
    bool valid = true;
    for (const Part& part : d.parts)
        valid = valid && part.valid_utf8;
    std::optional<std::vector<std::vector<qsizetype>>> lines = joined_lists(d.plan, d.parts);
    d.failed = true;  // the parts' lists are taken apart: given once
    if (!lines)
        return nullptr;
    std::shared_ptr<CandidateIndex> index(new CandidateIndex);
    index->valid_utf8_ = valid;
    index->take_lists(d.plan.chosen, *lines);
    return index;
}

CandidateScan candidate_scan()
{
    return scan_when;
}

void set_candidate_scan(CandidateScan when)
{
    scan_when = when;
}

bool candidate_scan_for(qsizetype size)
{
    return scan_when == CandidateScan::always || (scan_when == CandidateScan::large_texts && size >= large_text);
}

int parallel_parts(qsizetype size)
{
    constexpr qsizetype most = 4;
    switch (scan_when) {
    case CandidateScan::always:
        return int(most);
    case CandidateScan::never:
        return 1;
    case CandidateScan::large_texts:
        break;
    }
    const qsizetype cores = qsizetype(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::clamp<qsizetype>(size / parallel_part, 1, std::min(most, cores)));
}

void run_in_parts(int parts, const std::function<void(int)>& work)
{
    std::vector<std::exception_ptr> failures(size_t(std::max(parts, 1)));
    const auto run = [&](int p) {
        try {
            work(p);
        } catch (...) {
            failures[size_t(p)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int p = 1; p < parts; ++p) {
        try {
            helpers.emplace_back(run, p);
        } catch (const std::system_error&) {
            run(p);  // no thread to be had: here
        }
    }
    run(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace qurlex
