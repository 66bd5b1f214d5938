/*
 * Writes the format window's edits back to the settings tables and reads stored rows for it.
 * Main-row saves compare the window's values with a baseline and post only the columns that
 * differ, inside a transaction. The baseline is the row this window last showed or wrote, kept in
 * shown_format; without one, the stored row is used. Item saves replace a slot's rows in one
 * transaction. A data link is held as one string, DSN and SQL joined by "&"; get_DSN, get_SQL and
 * make_data_link_holder split and join it.
 */
#include "store/SaveFormat.h"

#include "files/FilePaths.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "store/Table.h"

#include <type_traits>

namespace qurlex {

namespace sc = schema;

namespace {

FormatWindowView& window()
{
    // Every access to the window's controls goes through here, so saving before the format window
    // exists throws instead of dereferencing null.
    if (!format_view)
        throw DataError(QStringLiteral("The format window does not exist yet"));
    return *format_view;
}

QString col(QLatin1StringView name)
{
    return QString(name);
}

bool has_data_link(ItemKind kind)
{
    // List items have no data-link columns; tool and single items do.
    return kind != ItemKind::List;
}

// The columns every item kind has, in the order of the table of saved columns.
void write_item_columns(Table& t, ItemKind kind, const ItemControls& c, const QString& format,
                        const QString& field, int slot)
{
    t.set_string(col(sc::kFormatName), format);
    t.set_string(col(sc::kReportField), field);
    t.set_string(col(sc::kBeginText), c.begin_text);
    t.set_bool(col(sc::kIncludeBeginText), c.include_begin_text);
    t.set_string(col(sc::kContains), c.contains);
    t.set_string(col(sc::kNotContain), c.not_contain);
    t.set_string(col(sc::kEndText), c.end_text);
    t.set_bool(col(sc::kIncludeEndText), c.include_end_text);
    t.set_string(col(sc::kDescription), c.description);
    // SeqOrder holds the 1-based slot, which delete_the_field_sequence filters by.
    t.set_int(col(sc::kSeqOrder), slot);
    if (kind == ItemKind::Tool) {
        t.set_bool(col(sc::kFirstOnly), c.first_only);
        t.set_bool(col(sc::kUniqueOnly), c.unique_only);
    }
    if (has_data_link(kind)) {
        // The holder is split into its two stored columns; a holder without "&" writes two empty
        // strings.
        t.set_string(col(sc::kDataLinkDSN), get_DSN(c.data_link));
        t.set_string(col(sc::kDataLinkSQL), get_SQL(c.data_link));
    }
}

// The main row the table stands on (or is editing).
FormatRow current_format_row(const Table& t)
{
    FormatRow row;
    FormatConfigControls& c = row.config;
    c.tool_start = t.as_string(col(sc::kStartofTool));
    c.tool_end = t.as_string(col(sc::kEndofTool));
    c.start_tool_contains = t.as_string(col(sc::kStartContains));
    c.start_tool_not_contain = t.as_string(col(sc::kStartNotContain));
    c.end_tool_contains = t.as_string(col(sc::kEndContains));
    c.end_tool_not_contain = t.as_string(col(sc::kEndNotContain));
    c.skip_after_m30 = t.as_bool(col(sc::kSkipAfterM30));
    c.lines_containing = t.as_string(col(sc::kSkipLines));
    c.default_picture_path = t.as_string(col(sc::kDefaultPicturePath));
    row.test_file = t.as_string(col(sc::kTestFile));
    row.report_file = t.as_string(col(sc::kReportFile));
    return row;
}

ItemControls read_item_columns(const Table& t, ItemKind kind)
{
    ItemControls c;
    c.description = t.as_string(col(sc::kDescription));
    c.begin_text = t.as_string(col(sc::kBeginText));
    c.include_begin_text = t.as_bool(col(sc::kIncludeBeginText));
    c.contains = t.as_string(col(sc::kContains));
    c.not_contain = t.as_string(col(sc::kNotContain));
    c.end_text = t.as_string(col(sc::kEndText));
    c.include_end_text = t.as_bool(col(sc::kIncludeEndText));
    if (kind == ItemKind::Tool) {
        c.first_only = t.as_bool(col(sc::kFirstOnly));
        c.unique_only = t.as_bool(col(sc::kUniqueOnly));
    }
    // An empty DSN column gives an empty holder, whatever the SQL column holds.
    if (has_data_link(kind))
        c.data_link = make_data_link_holder(t.as_string(col(sc::kDataLinkDSN)),
                                            t.as_string(col(sc::kDataLinkSQL)));
    return c;
}

// Replaces the slot's rows by one row from the controls (or none for a blank name), in one
// transaction.
void replace_slot_row(ItemKind kind, const ItemControls& controls, const QString& format,
                      const QString& field, int slot)
{
    Table& table = item_table(kind);
    // The transaction starts before the delete, so the old rows and the new row commit together.
    // save_item_settings restores the slot text when an exception escapes before commit.
    SettingsTables::Transaction transaction(settings_data());
    delete_the_field_sequence(table, format, slot);
    // A blank field name deletes the slot's rows and writes none, which empties the slot.
    if (!field.isEmpty()) {
        table.append();
        write_item_columns(table, kind, controls, format, field, slot);
        table.post();
    }
    transaction.commit();
}

}  // namespace

bool check_format_name(const QString& name)
{
    if (!name.isEmpty())
        return true;
    LocalMessage(QStringLiteral("Format Name Not Found"), QString(), 0);
    return false;
}

namespace {

// The main row as this window last showed or wrote it: later saves write only the values that
// differ from it, so a value another program saved in the meantime is overwritten only when
// this window's user changed that very value. Names are kept in their stored form.
struct ShownFormat {
    QString connection;  // the database connection and the window it was shown from
    const FormatWindowView* view = nullptr;
    QString format;
    FormatRow row;

    bool holds(const QString& name) const
    {
        // All four must match: the connection name, the same window object, and the exact format
        // name. A reopened connection or a recreated window therefore falls back to the stored
        // row.
        return settings_tables && connection == settings_tables->connection_name() && view == format_view && format == name;
    }
};
std::optional<ShownFormat> shown_format;

FormatRow window_row()
{
    FormatWindowView& w = window();
    // File names are reduced to their stored form so they compare equal to stored values.
    return {w.config_controls(), stored_file_name(w.test_file()), stored_file_name(w.report_file())};
}

// What the saves compare the window with: the row as shown, or, when this window has not shown
// the format, the stored row itself.
FormatRow baseline(const QString& format, const Table& table)
{
    if (shown_format && shown_format->holds(format))
        return shown_format->row;
    return current_format_row(table);
}

// Sets the column in the edit buffer when the window's value differs from the baseline's.
template <typename T>
bool set_if_changed(Table& table, QLatin1StringView column, const T& now, const T& before)
{
    if (now == before)
        return false;
    // if constexpr picks set_bool for the one Boolean column (SkipAfterM30) and set_string for
    // every text column.
    if constexpr (std::is_same_v<T, bool>)
        table.set_bool(col(column), now);
    else
        table.set_string(col(column), now);
    return true;
}

bool set_config_changes(Table& t, const FormatConfigControls& now, const FormatConfigControls& before)
{
    bool any = false;
    // |= is used rather than ||, so every column is still compared and set after the first change
    // is found.
    any |= set_if_changed(t, sc::kStartofTool, now.tool_start, before.tool_start);
    any |= set_if_changed(t, sc::kEndofTool, now.tool_end, before.tool_end);
    any |= set_if_changed(t, sc::kStartContains, now.start_tool_contains, before.start_tool_contains);
    any |= set_if_changed(t, sc::kStartNotContain, now.start_tool_not_contain, before.start_tool_not_contain);
    any |= set_if_changed(t, sc::kEndContains, now.end_tool_contains, before.end_tool_contains);
    any |= set_if_changed(t, sc::kEndNotContain, now.end_tool_not_contain, before.end_tool_not_contain);
    any |= set_if_changed(t, sc::kSkipAfterM30, now.skip_after_m30, before.skip_after_m30);
    any |= set_if_changed(t, sc::kSkipLines, now.lines_containing, before.lines_containing);
    any |= set_if_changed(t, sc::kDefaultPicturePath, now.default_picture_path, before.default_picture_path);
    return any;
}

bool set_file_name_changes(Table& t, const FormatRow& now, const FormatRow& before)
{
    // Both are evaluated before combining, for the same reason: a changed test file must not hide
    // a changed report file.
    const bool test = set_if_changed(t, sc::kTestFile, now.test_file, before.test_file);
    const bool report = set_if_changed(t, sc::kReportFile, now.report_file, before.report_file);
    return test || report;
}

// Writes the changed values of the current row; the transaction starts only when there is
// something to write, so a run on a read-only database that changed nothing writes nothing.
void post_changes(Table& table, const QString& format, const FormatRow& now, bool config, bool files)
{
    // The baseline is taken before edit() so it reflects the row as it stood.
    const FormatRow before = baseline(format, table);
    table.edit();
    bool any = false;
    if (config)
        any |= set_config_changes(table, now.config, before.config);
    if (files)
        any |= set_file_name_changes(table, now, before);
    // Nothing differs: the edit is dropped, no transaction starts, and shown_format keeps its old
    // baseline.
    if (!any) {
        table.cancel();
        return;
    }
    SettingsTables::Transaction transaction(settings_data());
    table.post();
    transaction.commit();
    // The new baseline is the old one with the written groups replaced. After a save of only the
    // file names, the Config values stay as they were in the baseline.
    FormatRow written = before;
    if (config)
        written.config = now.config;
    if (files) {
        written.test_file = now.test_file;
        written.report_file = now.report_file;
    }
    shown_format = ShownFormat{settings_data().connection_name(), format_view, format, written};
}

}  // namespace

QString stored_file_name(const QString& name)
{
    // An empty name, or no known data folder, is returned unchanged.
    if (name.isEmpty() || user_data_path.isEmpty())
        return name;
    const PathParts parts = split_path(name);
    // A name whose folder is exactly the data folder is stored by its bare name; any other folder,
    // or an empty name part, keeps the full text.
    return parts.folder == user_data_path && !parts.name.isEmpty() ? parts.name : name;
}

void remember_shown_format()
{
    const QString format = get_current_format_name();
    // Without a format, window or tables, the baseline is cleared so a stale one is never compared
    // against.
    if (format.isEmpty() || !format_view || !settings_tables) {
        shown_format.reset();
        return;
    }
    shown_format = ShownFormat{settings_data().connection_name(), format_view, format, window_row()};
}

void forget_shown_format()
{
    shown_format.reset();
}

void save_test_file_settings()
{
    const QString format = get_current_format_name();
    if (format.isEmpty())
        return;
    Table& table = settings_data().FormatSettingsTable;
    // Filtering leaves the table positioned on this format's rows. With none, the message is shown
    // and file_settings_changed stays set.
    table.filter_format(format);
    if (table.record_count() == 0) {
        LocalMessage(QStringLiteral("No Format Found"), QString(), 0);
        return;
    }
    table.first();
    // Only the file-name group is compared, so Config edits in the window are not written here.
    post_changes(table, format, window_row(), false, true);
    // Reached only when post_changes returns normally; an exception leaves the flag set.
    file_settings_changed = false;
}

void save_format_settings()
{
    const QString format = get_current_format_name();
    if (!check_format_name(format))
        return;
    Table& table = settings_data().FormatSettingsTable;
    table.filter_format(format);
    // Unlike save_test_file_settings, a missing row returns without a message.
    if (table.record_count() == 0)
        return;
    // The Config values and the two file names in one update.
    table.first();
    post_changes(table, format, window_row(), true, true);
    file_settings_changed = false;
}

Table& item_table(ItemKind kind)
{
    SettingsTables& module = settings_data();
    switch (kind) {
    case ItemKind::Tool: return module.ToolSettingsTable;
    case ItemKind::Single: return module.SingleSettingsTable;
    case ItemKind::List: break;
    }
    // List, and any value outside the enumeration, lands here.
    return module.ListSettingsTable;
}

bool& item_changed_flag(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Tool: return tool_items_changed;
    case ItemKind::Single: return single_items_changed;
    case ItemKind::List: break;
    }
    return list_items_changed;
}

void save_item_settings(ItemKind kind, int slot)
{
    const QString format = get_current_format_name();
    if (!check_format_name(format))
        return;
    Dropdown& dropdown = window().item_dropdown(kind);
    // There is no slot 0 (a dropdown without a selection) and no entry past the list: such a
    // save would have no slot text to show the item by, so it writes nothing.
    if (slot < 1 || slot > kSlotCount || slot > dropdown.count())
        return;
    const ItemControls controls = window().item_controls(kind);
    // The old entry is kept before set_dropdown_item changes it, and the field name comes from the
    // new slot text.
    const QString old_entry = dropdown.item(slot - 1);
    set_dropdown_item(slot, controls.description, dropdown);
    const QString field = get_field_from_dropdown(slot - 1, dropdown);
    try {
        replace_slot_row(kind, controls, format, field, slot);
    } catch (...) {
        // The stored row is back as it was; the slot text must keep naming it.
        dropdown.set_item(slot - 1, old_entry);
        throw;
    }
    // Cleared only after the rows were replaced.
    item_changed_flag(kind) = false;
}

void save_tool_settings(int slot)
{
    save_item_settings(ItemKind::Tool, slot);
}

void save_single_settings(int slot, const QString& /*name*/)
{
    save_item_settings(ItemKind::Single, slot);
}

void save_list_settings(int slot)
{
    save_item_settings(ItemKind::List, slot);
}

void delete_the_field_sequence(Table& table, const QString& format_name, int slot)
{
    // Each pass deletes the first remaining row of the slot's filter, so the count drops by one
    // until none are left. Removing the filter afterwards leaves the table showing every row to
    // later callers.
    table.filter_format_slot(format_name, slot);
    while (table.record_count() > 0) {
        table.first();
        table.delete_record();
    }
    table.set_filtered(false);
}

QString get_DSN(const QString& holder)
{
    // Split at the first "&" only: "Parts&SELECT a&b" gives DSN "Parts" and SQL "SELECT a&b".
    const qsizetype amp = holder.indexOf(QLatin1Char('&'));
    return amp < 0 ? QString() : holder.left(amp);
}

QString get_SQL(const QString& holder)
{
    const qsizetype amp = holder.indexOf(QLatin1Char('&'));
    return amp < 0 ? QString() : holder.mid(amp + 1);
}

QString make_data_link_holder(const QString& dsn, const QString& sql)
{
    // An empty DSN gives an empty holder and drops the SQL text.
    return dsn.isEmpty() ? QString() : dsn + QLatin1Char('&') + sql;
}

std::optional<FormatRow> read_format_row(const QString& format_name)
{
    Table& t = settings_data().FormatSettingsTable;
    // The table is left filtered to this format after the call.
    t.filter_format(format_name);
    if (t.record_count() == 0)
        return std::nullopt;
    t.first();
    return current_format_row(t);
}

std::optional<ItemControls> read_item_row(ItemKind kind, const QString& format_name,
                                          const QString& report_field)
{
    Table& t = item_table(kind);
    t.filter_format_field(format_name, report_field);
    if (t.record_count() == 0)
        return std::nullopt;
    t.first();
    return read_item_columns(t, kind);
}

bool field_name_clashes(const Dropdown& dropdown, const QString& name)
{
    // A name that makes an empty field never clashes.
    const QString field = make_field(name);
    if (field.isEmpty())
        return false;
    const int selected = dropdown.item_index();
    for (int i = 0; i < dropdown.count(); ++i) {
        // The selected entry is skipped, so saving an item under its own field name is not a
        // clash. Example: entries 0 to 2 with 1 selected clash only with the fields of entries 0
        // and 2.
        if (i == selected)
            continue;
        if (get_field_from_dropdown(i, dropdown) == field)
            return true;
    }
    return false;
}

int get_field_number(const Dropdown& dropdown)
{
    // Converts the 0-based selection to a 1-based slot, so a dropdown with no selection gives slot
    // 0, which save_item_settings refuses.
    return dropdown.item_index() + 1;
}

}  // namespace qurlex
