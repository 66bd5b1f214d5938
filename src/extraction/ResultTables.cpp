#include "extraction/ResultTables.h"

#include "extraction/DataLink.h"
#include "extraction/PassRules.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/ItemClashes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"

namespace qurlex {

namespace {

SettingsTables& data_module()
{
    return run_data_module();
}

Dropdown& item_list(ItemKind kind)
{
    return run_format_window().item_dropdown(kind);
}

// Defines the columns of the data link of the item stored under `field` (if it has one), each a
// memo, in result order. The link's query runs once with the value "1"; a failed run adds none.
void add_link_columns(ResultDataset& table, Table& settings, const QString& field)
{
    if (!settings.locate(QString(schema::kReportField), field))
        return;
    const QString dsn = settings.as_string(QString(schema::kDataLinkDSN));
    const QString sql = settings.as_string(QString(schema::kDataLinkSQL));
    if (dsn.isEmpty() || sql.isEmpty())
        return;
    const datalink_query query = substitute_sql(sql, QStringLiteral("1"));
    if (query.sql_text.isEmpty() || execute_datalink_sql(dsn, query, field) < 0)
        return;
    const QStringList columns = datalink_result().column_names;
    for (const QString& column : columns)
        table.add_field(column, ResultField::Memo);
}

struct TableLayout {
    ItemKind kind;
    ResultField::Kind item_field;
    int item_size;
    Table* links;     // the settings table holding the items' data links; nullptr: no links
    bool always_open;  // open also without items
};

// Closes the table, drops its fields and defines them from the kind's 16 slots.
void rebuild(ResultDataset& table, const TableLayout& layout)
{
    table.clear_fields();
    if (layout.kind == ItemKind::Single) {
        table.add_field(QString(kNCFileName), ResultField::Text, kNCFileNameSize);
        table.add_field(QString(kNCPath), ResultField::Text, kNCPathSize);
        table.add_field(QString(kNCFileDate), ResultField::Text, kNCFileDateSize);
    }
    const Dropdown& slot_list = item_list(layout.kind);
    if (layout.links)
        layout.links->filter_format(get_current_format_name());
    QStringList item_fields;
    for (int index = 0; index < kSlotCount; ++index) {
        const QString field = get_field_from_dropdown(index, slot_list);
        // A second name giving the field name of an earlier item is left out
        // (say_skipped_items names it).
        if (field.isEmpty() || item_fields.contains(field, Qt::CaseInsensitive))
            continue;
        item_fields << field;
        table.add_field(field, layout.item_field, layout.item_size);
        if (layout.links)
            add_link_columns(table, *layout.links, field);
    }
    if (!item_fields.isEmpty() || layout.always_open)
        table.create_dataset();
}

}  // namespace

void reset_all_tables()
{
    begin_datalink_run();  // a run starts here: its data-link messages come once each
    change_single_items_fieldnames();
    change_tool_table_fieldnames();
    change_list_items_fieldnames();
    say_skipped_items();
}

void change_single_items_fieldnames()
{
    SettingsTables& module = data_module();
    rebuild(module.SingleItemsTable,
            {ItemKind::Single, ResultField::Text, kSingleFieldSize, &module.SingleSettingsTable, true});
}

void change_tool_table_fieldnames()
{
    SettingsTables& module = data_module();
    rebuild(module.ToolTable, {ItemKind::Tool, ResultField::Memo, 0, &module.ToolSettingsTable, false});
}

void change_list_items_fieldnames()
{
    SettingsTables& module = data_module();
    rebuild(module.ListTable, {ItemKind::List, ResultField::Memo, 0, nullptr, false});
}

}  // namespace qurlex
