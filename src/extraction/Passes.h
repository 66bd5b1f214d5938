#pragma once
// The extraction run proper: with the NC source open, the single-items pass, the tool pass and
// the list pass fill the three result tables whose fields reset_all_tables has just defined, and
// the format window's Config settings are written back to the format.
//
// The passes read the current format (main window), its item rows (settings tables), the
// tool-sequence rules from the row FormatSettingsTable stands on, and the format window's
// DefaultPicturePath edit through format_view. They scan the whole text of the NC source opened
// by assign_nc_file (or open_run_text): a file's text where the source holds it (scan_text,
// ScanText.h).
// Data-layer failures (an item row whose field the table lacks, a data-link column the table
// lacks) throw DataError and end the run.

#include "extraction/RuleText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>

#include <array>
#include <cstring>
#include <vector>

namespace qurlex {

// One tool item's rules as the tool pass holds them.
struct search_record {
    QString report_field;            // ToolTable field receiving the values
    QString Description;             // not filled by the pass
    search_string_type begin_text;   // only its first alternative is used
    search_string_type Line_Contains;
    search_string_type Not_Contain;
    search_string_type End_Text;
    bool include_begin_text = false;
    bool include_end_text = false;
    bool first_only = false;
    bool unique_only = false;
    bool use_data_link = false;      // DataLinkDSN and DataLinkSQL both non-empty
    QString data_link_dsn;
    QString data_link_sql;
};

// At most this many tool items take part in the tool pass: the first rows in slot order.
inline constexpr int kToolItemCount = 16;

// The values one tool item took so far in a sequence, case-folded. A sequence usually holds a
// few, found fastest by looking through them in turn; a long list is kept in a hash set too.
class TakenValues {
public:
    bool contains(QByteArrayView value) const
    {
        if (!many_.isEmpty())
            return many_.contains(value.toByteArray());
        for (const QByteArray& taken : few_)
            if (taken.size() == value.size()
                && (value.isEmpty() || std::memcmp(taken.constData(), value.data(), size_t(value.size())) == 0))
                return true;
        return false;
    }
    // Adds the value; false when it was there already.
    bool insert(QByteArrayView value)
    {
        if (contains(value))
            return false;
        few_.push_back(value.toByteArray());
        if (!many_.isEmpty())
            many_.insert(few_.back());
        else if (few_.size() > few_limit)
            for (const QByteArray& taken : few_)
                many_.insert(taken);
        return true;
    }
    void clear()
    {
        few_.clear();
        many_.clear();
    }
    qsizetype size() const { return qsizetype(few_.size()); }

private:
    static constexpr size_t few_limit = 16;
    std::vector<QByteArray> few_;
    QSet<QByteArray> many_;
};

// The values of one tool sequence.
struct ToolSequenceValues {
    // Item k's values (k 1-based at index k - 1), joined with CR LF, as NC bytes.
    std::array<QByteArray, kToolItemCount> extract;
    // Item k's values taken so far, case-folded, for unique_only.
    std::array<TakenValues, kToolItemCount> taken;
    bool took_value = false;  // some item took a value in this sequence
};

// Appends value to item's extract string (item 1..16; CR LF before it unless the string is empty)
// and sets took_value. Items outside 1..16 are ignored.
void add_extraction(ToolSequenceValues& values, int item, QByteArrayView value);
// Empties the 16 extract strings and lists of values taken.
void clear_tool_segment_extract_strings(ToolSequenceValues& values);

// Opens the run's NC source as open_run_text does; a large file's lines holding the current
// format's texts are listed while it is read, for set_all_data.
int open_run_source(const QString& file_name);

// The three passes, single, tool, list, then save_format_settings.
void set_all_data();

// One record in SingleItemsTable: each item's first matching line's value (picture rule, data
// link), then NCFileName, NCPath, NCFileDate. Nothing when the table is closed.
void set_single_items_data();
// One ToolTable record per tool sequence in which some item took a value. Nothing when the table
// is closed.
void set_tool_items_data();
// One record in ListTable: each item's values of all matching lines, joined with CR LF. Nothing
// when the table is closed.
void set_list_items_data();

}  // namespace qurlex
