/*
 * Creates, copies and deletes formats in the settings database and keeps the format dropdown in
 * step. A copy reads the current format's rows of each table into memory as column/value pairs
 * without ID and FormatName, then appends them under the new name. All changes of one action run
 * in a single SettingsTables transaction, committed before the dropdown is refilled and the format
 * selected.
 */
#include "store/NewFormat.h"

#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "store/Table.h"

#include <QVariant>
#include <QVector>

namespace qurlex {

namespace {

using RowValues = QVector<QPair<QString, QVariant>>;

// ID belongs to the database and FormatName is set to the new name: neither is copied.
bool copied_column(const QString& column)
{
    return column != QLatin1String(schema::kID) && column != QLatin1String(schema::kFormatName);
}

RowValues read_row(const Table& table)
{
    RowValues row;
    for (const QString& column : table.column_names())
        if (copied_column(column))
            row.append({column, table.value(column)});
    return row;
}

void append_row(Table& table, const RowValues& row, const QString& format_name)
{
    table.append();
    for (const auto& [column, value] : row)
        table.set_value(column, value);
    table.set_string(schema::kFormatName, format_name);
    table.post();
}

// The current format's main row. The table normally already stands on it; filtering again
// makes sure the copy never takes another format's settings.
RowValues current_main_row(Table& table, const QString& current)
{
    table.filter_format(current);
    if (table.eof())
        throw DataError(QStringLiteral("Format %1 was not found in the settings database").arg(current));
    return read_row(table);
}

}  // namespace

QString quoted_format_name(const QString& name)
{
    // Each single quote is doubled inside the outer quotes: a'b becomes 'a''b'.
    QString inner = name;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

NewNameCheck check_new_format_name(const QString& name)
{
    // An empty name is refused without a message; a name already listed is refused with one.
    if (name.isEmpty())
        return NewNameCheck::Empty;
    if (index_of_format(format_list(), name) >= 0) {
        LocalMessage(QStringLiteral("Format ") + name, QStringLiteral(" already in list"), 0);
        return NewNameCheck::Taken;
    }
    return NewNameCheck::Free;
}

void select_new_format(const QString& name)
{
    {
        FlagGuard lock(displaying);
        fill_formats_dropdown();
    }
    Dropdown& list = format_list();
    // index is -1 when the name is not in the refilled list.
    const int index = index_of_format(list, name);
    {
        // The refill selected the first entry; clearing the selection quietly lets the
        // selection below raise the change handling even when the new format is that entry.
        FlagGuard lock(displaying);
        list.set_item_index(-1);
    }
    list.set_item_index(index);
}

void create_new_format(const QString& name)
{
    SettingsTables& module = settings_data();
    {
        SettingsTables::Transaction transaction(module);
        Table& table = module.FormatSettingsTable;
        table.append();
        table.set_string(schema::kFormatName, name);
        table.post();
        // The commit comes before select_new_format, so the change handling it raises finds the
        // new row.
        transaction.commit();
    }
    select_new_format(name);
}

void do_copy_table(Table& table, const QString& old_name, const QString& new_name)
{
    table.filter_format(old_name);
    // A format with no rows in this table copies nothing and leaves the filter on the old name.
    if (table.record_count() == 0)
        return;
    QVector<RowValues> rows;
    // All rows are collected before the filter is cleared and any copy is appended, so the walk
    // covers only the old format's rows.
    for (table.first(); !table.eof(); table.next())
        rows.append(read_row(table));
    table.set_filter({}, false);
    for (const RowValues& row : rows)
        append_row(table, row, new_name);
}

bool copy_current_format(const QString& new_name)
{
    const QString current = get_current_format_name();
    if (current.isEmpty()) {
        LocalMessage(QStringLiteral("No Old Format"), QStringLiteral("Use Create New Button"), 0);
        return false;
    }
    SettingsTables& module = settings_data();
    {
        SettingsTables::Transaction transaction(module);
        do_copy_table(module.ToolSettingsTable, current, new_name);
        do_copy_table(module.SingleSettingsTable, current, new_name);
        do_copy_table(module.ListSettingsTable, current, new_name);
        Table& main_table = module.FormatSettingsTable;
        // The main row follows the item tables inside the same transaction.
        append_row(main_table, current_main_row(main_table, current), new_name);
        transaction.commit();
    }
    select_new_format(new_name);
    return true;
}

void delete_format_rows(const QString& name)
{
    SettingsTables& module = settings_data();
    SettingsTables::Transaction transaction(module);
    for (Table* table : {&module.FormatSettingsTable, &module.ToolSettingsTable,
                          &module.SingleSettingsTable, &module.ListSettingsTable}) {
        table->filter_format(name);
        // All four tables lose the format's rows before the single commit.
        table->delete_matching({{QString(schema::kFormatName), name}});
    }
    transaction.commit();
}

void remove_format_from_list(Dropdown& list, const QString& name)
{
    // When the name is not listed, index is -1 and every entry is kept.
    const int index = index_of_format(list, name);
    QStringList kept;
    for (int i = 0; i < list.count(); ++i)
        if (i != index)
            kept << list.item(i);
    FlagGuard lock(displaying);
    list.clear();
    for (const QString& entry : kept)
        list.add_item(entry);
}

void delete_format(const QString& name)
{
    delete_format_rows(name);
    Dropdown& list = format_list();
    remove_format_from_list(list, name);
    // With entries left, selecting the first one raises the change handling. With none left, the
    // view is refilled directly, but only when the form is ready and a view exists.
    if (list.count() > 0)
        list.set_item_index(0);
    else if (settings_form_ready && format_view)
        format_view->fill_everything();
}

}  // namespace qurlex
