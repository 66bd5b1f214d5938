// The tool pass: finds each tool sequence with the format's six tool-sequence rules and gathers
// the tool items' values from its lines into one ToolTable record per sequence. On a large text
// the sequences are gathered by several threads at once and written in file order.

#include "extraction/Passes.h"

#include "extraction/CandidateScan.h"
#include "extraction/PassRules.h"
#include "extraction/ScanText.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qurlex {

namespace {

namespace sc = schema;

// How the pass searches for and cuts one item's values.
struct ToolItemScan {
    search_string_type key;  // the start text's key, split: a line must pass it
    bool pattern = false;    // the start text holds "@": its value is laid over the line
    QByteArray pattern_text;
    CutText begin;           // the key, where the value is cut (not a pattern)
    NcEncoding encoding;
    CutText end;             // the first end alternative
    LineFilter filter;
    bool usable = false;     // the item has a start text
    bool not_contain = false;  // its not-contain, contains and end rules are conditions
    bool contains = false;
    bool end_text = false;

    ToolItemScan(const search_record& r, const ByteFrequency& freq) : encoding(r.begin_text.encoding())
    {
        const QByteArrayView start = r.begin_text.first();
        usable = !start.isEmpty();
        pattern = start.contains('@');
        QByteArray key_text = start.toByteArray();
        if (pattern) {
            pattern_text = key_text;
            key_text.removeIf([](char c) { return c == '@' || c == '&'; });
        }
        make_string_array(QByteArrayView(key_text), key, encoding);
        begin = CutText(key_text);
        end = CutText(r.End_Text.first());
        not_contain = !r.Not_Contain.no_condition();
        contains = !r.Line_Contains.no_condition();
        end_text = !r.End_Text.no_condition();
        // Where no key stands, no value is taken, so the key is one more filter.
        filter = LineFilter::cheapest({LineFilter::of_set(key), LineFilter::of_set(r.Line_Contains),
                                       LineFilter::of_set(r.End_Text),
                                       LineFilter::holding(pattern ? QByteArrayView(key_text)
                                                                   : begin.needed())},
                                      freq);
    }
};

search_record read_search_record(const Table& row, NcEncoding encoding)
{
    search_record r;
    r.report_field = column_text(row, sc::kReportField);
    r.begin_text = column_rule(row, sc::kBeginText, encoding);
    r.Line_Contains = column_rule(row, sc::kContains, encoding);
    r.Not_Contain = column_rule(row, sc::kNotContain, encoding);
    r.End_Text = column_rule(row, sc::kEndText, encoding);
    r.include_begin_text = column_flag(row, sc::kIncludeBeginText);
    r.include_end_text = column_flag(row, sc::kIncludeEndText);
    r.first_only = column_flag(row, sc::kFirstOnly);
    r.unique_only = column_flag(row, sc::kUniqueOnly);
    r.data_link_dsn = column_text(row, sc::kDataLinkDSN);
    r.data_link_sql = column_text(row, sc::kDataLinkSQL);
    r.use_data_link = !r.data_link_dsn.isEmpty() && !r.data_link_sql.isEmpty();
    return r;
}

// One tool sequence's values, gathered by the items from its first line to the line that ends
// it. The item filters and everything that changes while a sequence is read belong to one
// gatherer, so sequences far apart can be read by several at once; the rules are shared and only
// read.
class SequenceGatherer {
public:
    SequenceGatherer(const RunText& text, NcEncoding encoding, const std::vector<search_record>& records,
                     const std::vector<ToolItemScan>& scans, const LineTest& end, const LineFilter& end_filter,
                     const QString& picture_folder)
        : text_(text), bytes_(text.bytes()), encoding_(encoding), records_(records), scans_(scans), end_(end),
          picture_folder_(picture_folder)
    {
        for (const ToolItemScan& scan : scans_)
            filters_.push_back(scan.filter);
        filters_.push_back(end_filter);
    }

    // Reads the sequence that starts at `line` up to the line that ends it (or the text's end);
    // values() then holds its values. Returns the offset after its last line.
    qsizetype gather(TextLine line)
    {
        clear_tool_segment_extract_strings(values_);
        values_.took_value = false;
        did_first_.fill(false);
        due_.fill(never);
        for (size_t k = 0; k < scans_.size(); ++k)
            if (!idle(k))
                expect(k, line.begin);
        expect(end_marker, line.begin);
        for (;;) {
            const bool ended = examine(line);
            const qsizetype pos = line.end + 1;
            if (ended)
                return pos;
            const qsizetype at = *std::min_element(due_.begin(), due_.end());
            // No later line can end the sequence or give a value: it runs to the end of the text.
            if (at >= bytes_.size())
                return bytes_.size();
            line = text_.line_at(pos, at);
        }
    }
    ToolSequenceValues& values() { return values_; }

private:
    // An item that can take nothing more in this sequence: it looks at no further line.
    bool idle(size_t k) const
    {
        const search_record& r = records_[k];
        return !scans_[k].usable || (did_first_[k] && r.first_only && !r.unique_only);
    }

    // Where each item that can still take a value, and the end test, may next pass a line: the
    // next offset their filters give, or never. A line is looked at only by the items whose
    // filters hit it, and a filter searches on only after a line it hit, which matters where many
    // lines hold the text of one item only.
    static constexpr size_t end_marker = size_t(kToolItemCount);
    static constexpr qsizetype never = std::numeric_limits<qsizetype>::max();

    LineFilter& filter_of(size_t k) { return k == end_marker ? filters_.back() : filters_[k]; }

    // Puts the item (or the end test) in line for the first place its filter gives from `from`,
    // a line start.
    void expect(size_t k, qsizetype from)
    {
        const qsizetype at = filter_of(k).next(bytes_, from);
        due_[k] = at < bytes_.size() ? at : never;
    }

    // The items whose filters hit the line (the line holds the place they gave), in item order,
    // then the end test; true when the line ends the sequence. An empty line is passed over.
    // Each of them is put in line again from the next line on, unless it can take nothing more.
    bool examine(TextLine where)
    {
        const QByteArrayView line = text_.view(where);
        bool ended = false;
        for (size_t k = 0; k < due_.size(); ++k) {
            if (due_[k] > where.end)
                continue;
            // A place on the line's LF belongs to no line; it is looked for again from the next.
            if (due_[k] < where.end && !line.isEmpty()) {
                if (k == end_marker)
                    ended = end_.passes(line);
                else
                    take(k, line);
            }
            if (k == end_marker ? !ended : !idle(k))
                expect(k, where.end + 1);
            else
                due_[k] = never;
        }
        return ended;
    }

    bool item_passes(size_t k, QByteArrayView line) const
    {
        // A rule that is no condition passes every line (find gives 0): most items have one or
        // two of the three, and their lines are many.
        const search_record& r = records_[k];
        const ToolItemScan& s = scans_[k];
        return (!s.not_contain || find(r.Not_Contain, line) <= 0) && (!s.contains || find(r.Line_Contains, line) >= 0)
               && (!s.end_text || find(r.End_Text, line) >= 0) && find(s.key, line) >= 0;
    }

    // The item's value in a line that passed its tests; false when its key does not stand there.
    bool cut(size_t k, QByteArrayView line, QByteArrayView& value)
    {
        const ToolItemScan& s = scans_[k];
        const search_record& r = records_[k];
        if (s.pattern) {
            scratch_ = pattern_value(line, s.pattern_text, s.encoding);
            value = scratch_;
            return true;
        }
        const Standing b = s.begin.in(line);
        if (!b.found())
            return false;
        const QByteArrayView found = line.sliced(b.pos, b.size);
        // The key stands first at b.pos, where the address is read: the search for it starts there.
        if (s.end.empty() && found.size() == 1) {
            value = get_address_string(found.front(), line.sliced(b.pos), scratch_);
            return true;
        }
        if (s.end.empty() && nc_char_count(found, s.encoding) == 1) {
            scratch_ = get_address_string(found, line.sliced(b.pos));
            value = scratch_;
            return true;
        }
        value = cut_between(line, b, s.end.in(line), r.include_begin_text, r.include_end_text);
        return true;
    }

    void take(size_t k, QByteArrayView line)
    {
        QByteArrayView value;
        if (!item_passes(k, line) || !cut(k, line, value))
            return;
        if (is_picture_line(line)) {
            const QString path = picture_value(from_nc_bytes(value, encoding_), picture_folder_, true);
            scratch_ = to_nc_bytes(path, encoding_);
            value = scratch_;
        }
        if (value.isEmpty())
            return;
        const search_record& r = records_[k];
        const int item = int(k) + 1;
        if (!did_first_[k]) {
            did_first_[k] = true;
            if (r.unique_only)
                newly_taken(k, value);
            add_extraction(values_, item, value);
        } else if (r.unique_only) {
            if (newly_taken(k, value))
                add_extraction(values_, item, value);
        } else if (!r.first_only) {
            add_extraction(values_, item, value);
        }
    }

    // Puts the value into the item's list of values taken; false when the list held it already
    // (compared without regard to case).
    bool newly_taken(size_t k, QByteArrayView value)
    {
        // Values are short and nearly always ASCII: folded byte by byte in one go, the rare other
        // value through its characters.
        fold_.resize(value.size());
        char* out = fold_.data();
        bool ascii = true;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char c = value[i];
            ascii = ascii && quint8(c) < 0x80;
            out[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
        if (!ascii)
            fold_ = from_nc_bytes(value, encoding_).toCaseFolded().toUtf8();
        return values_.taken[k].insert(fold_);
    }

    const RunText& text_;
    const QByteArrayView bytes_;
    const NcEncoding encoding_;
    const std::vector<search_record>& records_;
    const std::vector<ToolItemScan>& scans_;
    const LineTest& end_;
    const QString picture_folder_;
    std::vector<LineFilter> filters_;  // per item, then the end test's
    std::array<qsizetype, kToolItemCount + 1> due_{};  // per item, then the end test
    std::array<bool, kToolItemCount> did_first_{};  // per item: it took its first value
    ToolSequenceValues values_;
    QByteArray scratch_;  // values that are not a piece of their line
    QByteArray fold_;
};

// A tool sequence: the line it starts on and the offset after its last line.
struct Sequence {
    TextLine first;
    qsizetype after = 0;
};

class ToolPass {
public:
    ToolPass(const RunText& text, ResultDataset& table, const QString& picture_folder)
        : text_(text), bytes_(text.bytes()), encoding_(text.encoding()), table_(table), freq_(text.frequency()),
          picture_folder_(picture_folder)
    {
    }

    void read_sequence_rules(const Table& format_row)
    {
        const NcEncoding e = encoding_;
        start_ = {column_rule(format_row, sc::kStartofTool, e), column_rule(format_row, sc::kStartContains, e),
                  column_rule(format_row, sc::kStartNotContain, e)};
        end_ = {column_rule(format_row, sc::kEndofTool, e), column_rule(format_row, sc::kEndContains, e),
                column_rule(format_row, sc::kEndNotContain, e)};
        start_filter_ = start_.filter(freq_);
        end_filter_ = end_.filter(freq_);
    }

    // The format's first 16 tool rows in the table's (slot) order; further rows take no part.
    void read_items(Table& settings, const QString& format)
    {
        settings.filter_format(format);
        settings.first();
        QList<int> taken_slots;
        for (; !settings.eof() && records_.size() < size_t(kToolItemCount); settings.next()) {
            search_record record = read_search_record(settings, encoding_);
            const int slot = settings.as_int(QString(sc::kSeqOrder));
            if (taken_slots.contains(slot) || field_taken(record.report_field))
                continue;
            taken_slots << slot;
            records_.push_back(std::move(record));
            scans_.emplace_back(records_.back(), freq_);
        }
    }

    // A second row of a slot or of a field name is left out: the run uses the first one only
    // (say_skipped_items names the others).
    bool field_taken(const QString& field) const
    {
        return std::any_of(records_.begin(), records_.end(), [&](const search_record& r) {
            return r.report_field.compare(field, Qt::CaseInsensitive) == 0;
        });
    }

    // The sequences are found in turn (where one ends decides where the next may start, and only
    // the start and end tests decide that); a round of them is then read by several gatherers at
    // once on a large text, each a run of neighbouring sequences, and written in file order.
    void run()
    {
        // The table's fields stay where they are while the pass writes it: each item's field is
        // looked up by name once, not once per record.
        fields_.clear();
        for (const search_record& r : records_)
            fields_.push_back(r.report_field.isEmpty() ? -1 : table_.field_index(r.report_field));
        const int parts = parallel_parts(bytes_.size());
        std::vector<std::unique_ptr<SequenceGatherer>> gatherers;
        for (int p = 0; p < parts; ++p)
            gatherers.push_back(std::make_unique<SequenceGatherer>(text_, encoding_, records_, scans_, end_,
                                                                   end_filter_, picture_folder_));
        qsizetype pos = 0;
        std::vector<Sequence> round;
        while (pos < bytes_.size()) {
            round.clear();
            TextLine line;
            while (round.size() < round_size && find_start(pos, line)) {
                pos = sequence_end(line);
                round.push_back({line, pos});
            }
            if (round.empty())
                break;
            if (parts == 1)
                read_in_turn(*gatherers.front(), round);
            else
                read_at_once(gatherers, round);
        }
    }

private:
    // Sequences per round: what is held of their values before they are written stays small.
    static constexpr size_t round_size = 4096;
    static constexpr size_t runs_per_gatherer = 4;

    // The next line from pos that passes the start test; false when the text ends first.
    bool find_start(qsizetype& pos, TextLine& line)
    {
        while (pos < bytes_.size()) {
            const qsizetype at = start_filter_.next(bytes_, pos);
            if (at >= bytes_.size())
                return false;
            line = text_.line_at(pos, at);
            if (start_.passes(text_.view(line)))
                return true;
            pos = line.end + 1;
        }
        return false;
    }

    // The offset after the line that ends the sequence starting at `first`: the first line from
    // it on that passes the end test (an empty line never does); the text's size when none does.
    qsizetype sequence_end(TextLine first)
    {
        qsizetype from = first.begin;
        while (from < bytes_.size()) {
            const qsizetype at = end_filter_.next(bytes_, from);
            if (at >= bytes_.size())
                break;
            const TextLine line = text_.line_at(from, at);
            if (at < line.end && line.end > line.begin && end_.passes(text_.view(line)))
                return line.end + 1;
            from = line.end + 1;
        }
        return bytes_.size();
    }

    void read_in_turn(SequenceGatherer& gatherer, const std::vector<Sequence>& round)
    {
        for (const Sequence& sequence : round) {
            gatherer.gather(sequence.first);
            if (gatherer.values().took_value)
                write_record(gatherer.values().extract);
        }
    }

    // The round is cut into runs of neighbouring sequences of about equal length, a few per
    // gatherer; each gatherer, in a thread of its own (the first in this one), takes the next run
    // not yet taken until none is left, so one that is held up leaves its share to the others.
    // The values of the sequences that took some are kept, and written in file order.
    void read_at_once(std::vector<std::unique_ptr<SequenceGatherer>>& gatherers, const std::vector<Sequence>& round)
    {
        const size_t parts = std::min(gatherers.size(), round.size());
        const size_t runs = std::min(parts * runs_per_gatherer, round.size());
        const qsizetype from = round.front().first.begin;
        const qsizetype length = round.back().after - from;
        std::vector<size_t> bounds{0};
        for (size_t r = 1; r < runs; ++r) {
            const qsizetype split = from + length * qsizetype(r) / qsizetype(runs);
            size_t i = bounds.back();
            while (i < round.size() && round[i].first.begin < split)
                ++i;
            bounds.push_back(i);
        }
        bounds.push_back(round.size());
        using Extracts = std::array<QByteArray, kToolItemCount>;
        std::vector<std::vector<std::optional<Extracts>>> kept(runs);
        std::atomic<size_t> next_run{0};
        run_in_parts(int(parts), [&](int p) {
            SequenceGatherer& gatherer = *gatherers[size_t(p)];
            for (size_t r = next_run++; r < runs; r = next_run++)
                for (size_t i = bounds[r]; i < bounds[r + 1]; ++i) {
                    gatherer.gather(round[i].first);
                    const ToolSequenceValues& values = gatherer.values();
                    kept[r].push_back(values.took_value ? std::optional(values.extract) : std::nullopt);
                }
        });
        for (const auto& run : kept)
            for (const std::optional<Extracts>& extract : run)
                if (extract)
                    write_record(*extract);
    }

    // One record: item k's values (extract[k - 1]) in its field.
    void write_record(const std::array<QByteArray, kToolItemCount>& extract)
    {
        table_.append();
        for (size_t k = 0; k < records_.size(); ++k) {
            const search_record& r = records_[k];
            if (r.report_field.isEmpty())
                continue;
            const QString value = decode_values(extract[k], encoding_);
            if (fields_[k] >= 0)
                table_.set_value(fields_[k], value);
            else
                table_.set_value(r.report_field, value);  // no such field: says so
            if (r.use_data_link)
                copy_data_link(table_, r.report_field, r.data_link_dsn, r.data_link_sql, value.trimmed());
        }
    }

    const RunText& text_;
    const QByteArrayView bytes_;
    const NcEncoding encoding_;
    ResultDataset& table_;
    const ByteFrequency& freq_;
    const QString picture_folder_;
    LineTest start_;
    LineTest end_;
    LineFilter start_filter_;
    LineFilter end_filter_;
    std::vector<search_record> records_;
    std::vector<ToolItemScan> scans_;
    std::vector<int> fields_;  // per item, its field's place in the table
};

}  // namespace

void set_tool_items_data(const RunText& text)
{
    SettingsTables& module = run_data_module();
    if (!module.ToolTable.is_open())
        return;
    const QString format = get_current_format_name();
    ToolPass pass(text, module.ToolTable, run_format_window().config_controls().default_picture_path);
    pass.read_sequence_rules(module.FormatSettingsTable);
    pass.read_items(module.ToolSettingsTable, format);
    pass.run();
}

}  // namespace qurlex
