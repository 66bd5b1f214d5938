/*
 * Exports the current format's settings to an INI-style exchange file and imports such a file back
 * over them. Two key tables map each INI key to a table column and a value form, and kKinds lists
 * the three item kinds with their table and count section, so export and import loop over the same
 * description. Export writes the Config section from the format row, then a count and numbered
 * entry sections per kind. Import plans every entry first, then inside one transaction replaces
 * the format row and all item rows, and reports the plan's notes afterwards.
 */
#include "store/ExchangeFile.h"

#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/ImportCheck.h"
#include "store/IniKeys.h"
#include "store/Messenger.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "store/Table.h"

#include <algorithm>

namespace qurlex {

namespace {

enum class Form { Text, Flag, Number };

struct ConfigKey {
    QLatin1StringView key;
    QLatin1StringView column;
    Form form;
};

// Config keys in the order written, with the FormatSettings column each one carries.
constexpr ConfigKey kConfigKeys[] = {
    {ini::kReportFile, schema::kReportFile, Form::Text},
    {ini::kSkipLines, schema::kSkipLines, Form::Text},
    {ini::kStartOfTool, schema::kStartofTool, Form::Text},
    {ini::kStartContains, schema::kStartContains, Form::Text},
    {ini::kStartNotContain, schema::kStartNotContain, Form::Text},
    {ini::kEndOfTool, schema::kEndofTool, Form::Text},
    {ini::kEndContains, schema::kEndContains, Form::Text},
    {ini::kEndNotContain, schema::kEndNotContain, Form::Text},
    {ini::kTestFile, schema::kTestFile, Form::Text},
    {ini::kDefaultPicturePath, schema::kDefaultPicturePath, Form::Text},
    {ini::kSkipAfterM30, schema::kSkipAfterM30, Form::Flag},
};

struct ItemKey {
    QLatin1StringView key;
    QLatin1StringView column;
    Form form;
    bool tool, single, list;  // which kinds carry the key
};

// Entry keys in the order written, with the item column each one carries.
constexpr ItemKey kItemKeys[] = {
    {ini::kReportField, schema::kReportField, Form::Text, true, true, true},
    {ini::kDescription, schema::kDescription, Form::Text, true, true, true},
    {ini::kBeginText, schema::kBeginText, Form::Text, true, true, true},
    {ini::kIncludeBeginText, schema::kIncludeBeginText, Form::Flag, true, true, true},
    {ini::kContains, schema::kContains, Form::Text, true, true, true},
    {ini::kNotContain, schema::kNotContain, Form::Text, true, true, true},
    {ini::kEndText, schema::kEndText, Form::Text, true, true, true},
    {ini::kIncludeEndText, schema::kIncludeEndText, Form::Flag, true, true, true},
    {ini::kFirstOnly, schema::kFirstOnly, Form::Flag, true, false, false},
    {ini::kUniqueOnly, schema::kUniqueOnly, Form::Flag, true, false, false},
    {ini::kSeqOrder, schema::kSeqOrder, Form::Number, true, true, true},
    {ini::kDataLinkDSN, schema::kDataLinkDSN, Form::Text, true, true, false},
    {ini::kDataLinkSQL, schema::kDataLinkSQL, Form::Text, true, true, false},
};

bool carries(const ItemKey& key, ItemKind kind)
{
    switch (kind) {
    case ItemKind::Tool: return key.tool;
    case ItemKind::Single: return key.single;
    case ItemKind::List: return key.list;
    }
    // Not reached for the three enum values; it covers a kind value outside the enum.
    return false;
}

struct KindFile {
    ItemKind kind;
    // A pointer to member, so the same entry selects the table from whichever SettingsTables
    // instance is in use.
    Table SettingsTables::*table;
    QLatin1StringView count_section;
};

// The item kinds in the order of the file.
constexpr KindFile kKinds[] = {
    {ItemKind::Tool, &SettingsTables::ToolSettingsTable, ini::kToolCount},
    {ItemKind::Single, &SettingsTables::SingleSettingsTable, ini::kSingleCount},
    {ItemKind::List, &SettingsTables::ListSettingsTable, ini::kListCount},
};

// The current format's name, or empty after telling the user that one is needed.
QString required_format_name()
{
    const QString name = get_current_format_name();
    if (name.isEmpty())
        LocalMessage(QStringLiteral("Need Format Name"), QString(), 0);
    return name;
}

void write_value(IniFile& doc, const QString& section, QLatin1StringView key, Form form,
                 const Table& table, QLatin1StringView column)
{
    switch (form) {
    case Form::Text: doc.WriteString(section, key, table.as_string(column)); break;
    case Form::Flag: doc.WriteBool(section, key, table.as_bool(column)); break;
    case Form::Number: doc.WriteInteger(section, key, table.as_int(column)); break;
    }
}

// Missing keys give "", false or 0.
void read_value(const IniFile& doc, const QString& section, QLatin1StringView key, Form form,
                Table& table, QLatin1StringView column)
{
    switch (form) {
    case Form::Text: table.set_string(column, doc.ReadString(section, key, QString())); break;
    case Form::Flag: table.set_bool(column, doc.ReadBool(section, key, false)); break;
    case Form::Number: table.set_int(column, doc.ReadInteger(section, key, 0)); break;
    }
}

// The main table is normally filtered to the current format and on its row already; when it is
// not (nothing has shown the format yet), exporting its first row would write another format.
void position_on_format(Table& table, const QString& name)
{
    table.first();
    if (table.eof() || table.as_string(schema::kFormatName) != name)
        table.filter_format(name);
}

void export_items(IniFile& doc, Table& table, const KindFile& kind, const QString& name)
{
    // Rows are written in SeqOrder, so entry numbers follow the slot order; the case-insensitive
    // test avoids resetting an order that already matches.
    if (table.index_order().compare(schema::kSeqOrder, Qt::CaseInsensitive) != 0)
        table.set_index_order(QString(schema::kSeqOrder));
    table.filter_format(name);
    // The count is the full record count, while the loop writes at most kSlotCount entries.
    doc.WriteInteger(kind.count_section, ini::kCount, table.record_count());
    int number = 1;
    // Entries are numbered from 1, e.g. the first tool row is written to the section
    // entry_section(ItemKind::Tool, 1).
    for (table.first(); !table.eof() && number <= kSlotCount; table.next(), ++number) {
        const QString section = entry_section(kind.kind, number);
        for (const ItemKey& key : kItemKeys)
            if (carries(key, kind.kind))
                write_value(doc, section, key.key, key.form, table, key.column);
    }
}

void delete_all_rows(Table& table, const QString& name)
{
    table.filter_format(name);
    table.first();
    // There is no next() call: the loop relies on delete_record leaving the table on the following
    // row until eof.
    while (!table.eof())
        table.delete_record();
}

void import_config(const IniFile& doc, Table& table, const QString& name)
{
    // The format keeps a single row: its old rows are deleted and one is appended, with missing
    // keys giving their defaults.
    delete_all_rows(table, name);
    table.append();
    table.set_string(schema::kFormatName, name);
    for (const ConfigKey& key : kConfigKeys)
        read_value(doc, ini::kConfig, key.key, key.form, table, key.column);
    table.post();
}

// Writes the entries the plan keeps, each in its planned slot, with the field name its name
// gives (a file may leave ReportField out).
void import_items(const IniFile& doc, Table& table, const KindFile& kind, const QString& name,
                  const ImportPlan& plan)
{
    delete_all_rows(table, name);
    for (const PlannedItem& item : plan.of(kind.kind)) {
        const QString section = entry_section(kind.kind, item.entry);
        table.append();
        table.set_string(schema::kFormatName, name);
        for (const ItemKey& key : kItemKeys)
            if (carries(key, kind.kind))
                read_value(doc, section, key.key, key.form, table, key.column);
        // Overrides any ReportField read above with the field made from Description, so an entry
        // without ReportField still gets one.
        table.set_string(schema::kReportField, make_field(doc.ReadString(section, ini::kDescription, QString())));
        // The slot comes from the plan, not from the file's SeqOrder.
        table.set_int(schema::kSeqOrder, item.slot);
        table.post();
    }
}

}  // namespace

QString entry_section(ItemKind kind, int number)
{
    // The tool prefix is the default, so any kind other than Single or List gets it.
    QLatin1StringView prefix = ini::kToolEntry;
    if (kind == ItemKind::Single)
        prefix = ini::kSingleEntry;
    else if (kind == ItemKind::List)
        prefix = ini::kListEntry;
    return QString(prefix) + QString::number(number);
}

bool export_settings(const QString& file_name)
{
    const QString name = required_format_name();
    if (name.isEmpty())
        return false;
    SettingsTables& module = settings_data();
    Table& format_table = module.FormatSettingsTable;
    position_on_format(format_table, name);

    IniFile doc(file_name);
    doc.load_bytes(QByteArray());  // a new document: nothing of an old file survives
    for (const ConfigKey& key : kConfigKeys)
        write_value(doc, ini::kConfig, key.key, key.form, format_table, key.column);
    for (const KindFile& kind : kKinds)
        export_items(doc, module.*kind.table, kind, name);
    // The file is written only here; an earlier return leaves the file on disk as it was.
    doc.UpdateFile();
    return true;
}

std::optional<IniFile> open_exchange_file(const QString& file_name)
{
    IniFile doc(file_name, InputKind::ExchangeFile);
    // A missing file and a load error both show a message and give nullopt, which import_settings
    // treats as a failed import.
    if (!doc.file_found() || !doc.load_error().isEmpty()) {
        const QString reason = doc.file_found() ? doc.load_error() : QStringLiteral("the file does not exist");
        LocalMessage(QStringLiteral("Cannot read settings file"), file_name + QStringLiteral("\r\n") + reason, 0);
        return std::nullopt;
    }
    // A readable file without a Config section is refused, e.g. some unrelated INI file.
    if (!doc.SectionExists(ini::kConfig)) {
        LocalMessage(QStringLiteral("Not a settings file"), file_name, 0);
        return std::nullopt;
    }
    return doc;
}

bool import_settings_from(const IniFile& document)
{
    // Checked first, so no plan is made and nothing is written without a format.
    const QString name = required_format_name();
    if (name.isEmpty())
        return false;
    // Every entry is checked before anything is written: what the import keeps, the format
    // window shows and keeps as well.
    const ImportPlan plan = plan_import(document);
    SettingsTables& module = settings_data();
    // Covers the whole import: if any write throws, the destructor rolls all of it back.
    SettingsTables::Transaction transaction(module);
    import_config(document, module.FormatSettingsTable, name);
    for (const KindFile& kind : kKinds)
        import_items(document, module.*kind.table, kind, name, plan);
    // The notes are shown only after the commit succeeded; a failed commit throws before them.
    transaction.commit();
    if (!plan.notes.isEmpty())
        LocalMessage(QStringLiteral("Some items were not imported as they stood"), plan.notes.join(QStringLiteral("\r\n")),
                     0);
    return true;
}

bool import_settings(const QString& file_name)
{
    const std::optional<IniFile> document = open_exchange_file(file_name);
    // The import runs only when the file opened and has a Config section.
    return document && import_settings_from(*document);
}

}  // namespace qurlex
