#include "extraction/Passes.h"

#include "extraction/CandidateScan.h"
#include "extraction/PassRules.h"
#include "extraction/ResultTables.h"
#include "extraction/ScanText.h"
#include "files/FilePaths.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace qurlex {

namespace {

SettingsTables& data_module()
{
    return run_data_module();
}

QString default_picture_folder()
{
    return run_format_window().config_controls().default_picture_path;
}

// A single or list item's rules, read from the settings row its table stands on.
struct LineItem {
    LineTest test;
    ValueRule rule;
    LineFilter filter;
    QString dsn;
    QString sql;

    LineItem(const Table& row, const ByteFrequency& freq, bool links, NcEncoding encoding)
    {
        namespace sc = schema;
        test.main = column_rule(row, sc::kBeginText, encoding);
        test.contains = column_rule(row, sc::kContains, encoding);
        test.not_contain = column_rule(row, sc::kNotContain, encoding);
        rule.begin = CutText(test.main.first());
        rule.end = CutText(column_rule(row, sc::kEndText, encoding).first());
        rule.include_begin = column_flag(row, sc::kIncludeBeginText);
        rule.include_end = column_flag(row, sc::kIncludeEndText);
        // A line gives a value only where the start text stands, so that is a filter too.
        filter = LineFilter::cheapest({LineFilter::of_set(test.main), LineFilter::of_set(test.contains),
                                       LineFilter::holding(rule.begin.needed())},
                                      freq);
        if (links) {
            dsn = column_text(row, sc::kDataLinkDSN);
            sql = column_text(row, sc::kDataLinkSQL);
        }
    }
    bool no_start() const { return test.main.empty(); }
};

// Calls take(line, value) for each line of the text that passes the item's tests and gives a
// value, in file order, until take returns false.
template <class Take>
void scan_values(const RunText& text, LineItem& item, Take&& take)
{
    const QByteArrayView bytes = text.bytes();
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype at = item.filter.next(bytes, pos);
        if (at >= bytes.size())
            return;
        const TextLine found = text.line_at(pos, at);
        const QByteArrayView line = text.view(found);
        QByteArrayView value;
        if (item.test.passes(line) && item.rule.value(line, value) && !take(line, value))
            return;
        pos = found.end + 1;
    }
}

// The format's item rows of a settings table, read once: for each report field the place of its
// first row in the table's order (what filtering the table to the format and the field gives
// first).
class ItemRows {
public:
    ItemRows(Table& settings, const QString& format) : settings_(settings)
    {
        settings.filter_format(format);
        settings.first();
        for (int place = 0; !settings.eof(); settings.next(), ++place)
            places_.try_emplace(settings.as_string(QString(schema::kReportField)), place);
    }
    // Puts the table on the first row of `field`; false when the format has no item of it.
    bool locate(const QString& field)
    {
        const auto it = places_.find(field);
        if (it == places_.end())
            return false;
        settings_.first();
        for (int place = 0; place < it->second; ++place)
            settings_.next();
        return true;
    }

private:
    Table& settings_;
    std::unordered_map<QString, int> places_;
};

// The single item of `field`, if any: the value of the first line that gives one.
void single_item(const RunText& text, const ByteFrequency& freq, ItemRows& rows, const QString& field,
                 const QString& picture_folder)
{
    SettingsTables& module = data_module();
    if (!rows.locate(field))
        return;
    LineItem item(module.SingleSettingsTable, freq, true, text.encoding());
    if (item.no_start())
        return;
    bool found = false;
    QString value;
    scan_values(text, item, [&](QByteArrayView line, QByteArrayView cut) {
        value = from_nc_bytes(cut, text.encoding());
        if (is_picture_line(line))
            value = picture_value(value, picture_folder, false);
        found = true;
        return false;
    });
    if (!found)
        return;
    module.SingleItemsTable.set_value(field, value);
    if (!item.dsn.isEmpty() && !item.sql.isEmpty())
        copy_data_link(module.SingleItemsTable, field, item.dsn, item.sql, value.trimmed());
}

// NCFileName, NCPath and NCFileDate of the file named in the main window. A bare name is the
// file the run reads from the data folder, so the fields name that file too.
void nc_file_fields(ResultDataset& table)
{
    const QString typed = main_view ? main_view->nc_file_name() : QString();
    const QString path = fix_path(typed, user_data_path);
    const PathParts parts = split_path(path);
    table.set_value(QString(kNCFileName), parts.name);
    table.set_value(QString(kNCPath), parts.folder);
    const QFileInfo file(path);
    if (!path.isEmpty() && file.exists())
        table.set_value(QString(kNCFileDate),
                        QLocale().toString(file.lastModified().date(), QLocale::ShortFormat));
}

// A list item: its field, its rules, and the values of all its lines joined with CR LF.
struct ListItem {
    QString field;
    LineItem item;
    QByteArray joined;

    // Reads the item's lines; touches nothing but this item, so items can be read at once.
    void gather(const RunText& text)
    {
        scan_values(text, item, [&](QByteArrayView, QByteArrayView value) {
            if (!joined.isEmpty())
                joined.append("\r\n", 2);
            joined.append(value);
            return true;
        });
    }
};

// Adds the list item of `field`, if the format has one with a start text.
void list_item(const RunText& text, const ByteFrequency& freq, ItemRows& rows, const QString& field,
               std::vector<ListItem>& items)
{
    SettingsTables& module = data_module();
    if (!rows.locate(field))
        return;
    LineItem item(module.ListSettingsTable, freq, false, text.encoding());
    if (!item.no_start())
        items.push_back({field, std::move(item), {}});
}

// Reads each item's lines; on a large text several items at once, in threads that each take the
// next item not yet taken.
void gather_list_items(const RunText& text, std::vector<ListItem>& items)
{
    const int parts = int(std::clamp<qsizetype>(qsizetype(items.size()), 1, parallel_parts(text.size())));
    std::atomic<size_t> next{0};
    run_in_parts(parts, [&](int) {
        for (size_t i = next++; i < items.size(); i = next++)
            items[i].gather(text);
    });
}

// The frame of the single and list passes: one record appended to an open table, then
// item(freq, rows, field) for each of its fields in field order, the settings table on the field's
// item row. Nothing when the table is closed. The table is left filtered to the format's item of
// the last field, as looking up each field in turn leaves it.
template <class Item>
void fill_one_record(ResultDataset& table, Table& settings, const RunText& text, Item&& item)
{
    if (!table.is_open())
        return;
    const QString format = get_current_format_name();
    table.append();
    const ByteFrequency& freq = text.frequency();
    ItemRows rows(settings, format);
    const QStringList fields = table.field_names();
    for (const QString& field : fields)
        item(freq, rows, field);
    if (!fields.isEmpty())
        settings.filter_format_field(format, fields.back());
}

void set_single_items_data(const RunText& text)
{
    SettingsTables& module = data_module();
    ResultDataset& table = module.SingleItemsTable;
    if (!table.is_open())
        return;
    const QString picture_folder = default_picture_folder();
    fill_one_record(table, module.SingleSettingsTable, text,
                    [&](const ByteFrequency& freq, ItemRows& rows, const QString& field) {
                        single_item(text, freq, rows, field, picture_folder);
                    });
    nc_file_fields(table);
}

void set_list_items_data(const RunText& text)
{
    SettingsTables& module = data_module();
    std::vector<ListItem> items;
    fill_one_record(module.ListTable, module.ListSettingsTable, text,
                    [&](const ByteFrequency& freq, ItemRows& rows, const QString& field) {
                        list_item(text, freq, rows, field, items);
                    });
    gather_list_items(text, items);
    for (ListItem& item : items) {
        module.ListTable.set_value(item.field, decode_values(item.joined, text.encoding()));
        item.joined = QByteArray();
    }
}

// ---- The texts the run's rules filter on -------------------------------------------------------
// The ways the passes' filters can find each rule's lines (LineItem, LineTest::filter and the
// tool pass's item filters): a rule set by the texts find looks for, a start text by where the
// value is cut. One the filters use and these miss is searched by its filter, one they do not
// use costs a little time: the tables do not depend on it.

// The rule's texts as bytes of the run text's encoding, as the passes match them.
search_string_type rule_set(const QString& rule, NcEncoding encoding)
{
    search_string_type set;
    make_string_array(QStringView(rule), set, encoding);
    return set;
}

// Adds the filter of a rule set, unless it is no condition (every line passes it).
void add_set(NeedleChoice& choice, const search_string_type& set)
{
    if (set.no_condition())
        return;
    NeedleGroup group;
    for (int n = 1; n <= search_string_type::entry_count; ++n)
        if (const QByteArrayView text = set.searched_text(n); !text.isEmpty())
            group.push_back(text.toByteArray());
    choice.push_back(std::move(group));
}

void add_text(NeedleChoice& choice, QByteArrayView text)
{
    if (!text.isEmpty())
        choice.push_back({text.toByteArray()});
}

// A single or list item: its start set, its contains set, its start text where it is cut.
NeedleChoice line_item_choice(const QString& begin, const QString& contains, const QString&,
                              NcEncoding encoding)
{
    NeedleChoice choice;
    const search_string_type start = rule_set(begin, encoding);
    add_set(choice, start);
    add_set(choice, rule_set(contains, encoding));
    add_text(choice, CutText(start.first()).needed());
    return choice;
}

// A tool item: its start text's key (a pattern without "@" and "&"), contains and end sets.
NeedleChoice tool_item_choice(const QString& begin, const QString& contains, const QString& end,
                              NcEncoding encoding)
{
    NeedleChoice choice;
    QByteArray key = rule_set(begin, encoding).first().toByteArray();
    const bool pattern = key.contains('@');
    if (pattern)
        key.removeIf([](char c) { return c == '@' || c == '&'; });
    search_string_type key_set;
    make_string_array(QByteArrayView(key), key_set, encoding);
    add_set(choice, key_set);
    add_set(choice, rule_set(contains, encoding));
    add_set(choice, rule_set(end, encoding));
    add_text(choice, pattern ? QByteArrayView(key) : CutText(key).needed());
    return choice;
}

// The current format's item rules and tool-sequence rules. Read with a query of its own, so the
// settings tables' filters and rows stay as the passes leave them; a table that cannot be read
// adds nothing (the pass that reads it reports the failure).
std::vector<NeedleChoice> run_rules(NcEncoding encoding)
{
    namespace sc = schema;
    std::vector<NeedleChoice> rules;
    SettingsTables& module = data_module();
    const QString format = get_current_format_name();
    for (QLatin1StringView table : {sc::kSingleSettings, sc::kToolSettings, sc::kListSettings}) {
        QSqlQuery query(module.SettingsConnection());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                          .arg(sc::kBeginText, sc::kContains, sc::kEndText, table, sc::kFormatName));
        query.addBindValue(format);
        if (!query.exec())
            continue;
        const auto choice = table == sc::kToolSettings ? tool_item_choice : line_item_choice;
        while (query.next())
            rules.push_back(choice(query.value(0).toString(), query.value(1).toString(),
                                   query.value(2).toString(), encoding));
    }
    const Table& row = module.FormatSettingsTable;
    if (row.active() && !row.eof())
        for (const auto& [main, contains] : {std::pair{sc::kStartofTool, sc::kStartContains},
                                             std::pair{sc::kEndofTool, sc::kEndContains}}) {
            NeedleChoice choice;
            add_set(choice, column_rule(row, main, encoding));
            add_set(choice, column_rule(row, contains, encoding));
            rules.push_back(std::move(choice));
        }
    return rules;
}

// The rules to list while the run's file is read: only rules that read the same in either
// encoding, as the file's encoding is not known yet. Empty when there are none such.
std::vector<NeedleChoice> rules_to_list_while_reading()
{
    std::vector<NeedleChoice> rules = run_rules(NcEncoding::utf8);
    if (rules != run_rules(NcEncoding::latin1))
        rules.clear();
    return rules;
}

// The run's text, with the lines of its rules' texts listed in one scan. Rules that read the
// same in either encoding (as rules written in ASCII do) are listed before the text's encoding
// is known, so the scan can decide it on its way instead of another pass over a large text.
const RunText& run_text(RunText& text)
{
    scan_text(text);
    std::vector<NeedleChoice> rules = run_rules(NcEncoding::utf8);
    if (std::vector<NeedleChoice> latin1 = run_rules(NcEncoding::latin1);
        latin1 != rules && text.encoding() == NcEncoding::latin1)
        rules = std::move(latin1);
    text.list_candidates(rules);
    return text;
}

}  // namespace

int open_run_source(const QString& file_name)
{
    if (editor_is_source || !candidate_scan_for(QFileInfo(file_name).size()))
        return open_run_text(file_name);
    const std::vector<NeedleChoice> rules = rules_to_list_while_reading();
    return open_run_text(file_name, rules.empty() ? nullptr : &rules);
}

// ---- Tool sequence values --------------------------------------------------------------------

void add_extraction(ToolSequenceValues& values, int item, QByteArrayView value)
{
    if (item < 1 || item > kToolItemCount)
        return;
    QByteArray& extract = values.extract[item - 1];
    if (!extract.isEmpty())
        extract.append("\r\n", 2);
    extract.append(value);
    values.took_value = true;
}

void clear_tool_segment_extract_strings(ToolSequenceValues& values)
{
    // Emptied, not freed: the next sequence's values fill the same room.
    for (QByteArray& extract : values.extract)
        extract.resize(0);
    for (TakenValues& taken : values.taken)
        taken.clear();
}

// ---- The run ---------------------------------------------------------------------------------

void set_all_data()
{
    RunText text;
    run_text(text);
    set_single_items_data(text);
    set_tool_items_data(text);
    set_list_items_data(text);
    save_format_settings();
}

void set_single_items_data()
{
    RunText text;
    set_single_items_data(run_text(text));
}

void set_tool_items_data()
{
    RunText text;
    set_tool_items_data(run_text(text));
}

void set_list_items_data()
{
    RunText text;
    set_list_items_data(run_text(text));
}

}  // namespace qurlex
