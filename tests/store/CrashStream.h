#pragma once
// The stream of writes that the crash-consistency test kills, shared by the writer program and
// the test. Every write is numbered (its generation) and every value it stores carries that
// number, so one look at a stored row tells which write made it and whether it is complete:
//   - a save replaces one slot of the format kSavesFormat with the row saved_row(kind, slot, g);
//   - an import replaces the whole format kImportsFormat with import_rows(g), from the exchange
//     file write_exchange_file(g) writes.
// The writer reports each write on stdout before it starts ("save K S G", "import G") and "ok"
// when it has returned.

#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/IniFile.h"
#include "store/IniKeys.h"
#include "store/SettingsSchema.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace qurlex::crash {

// Names that quoting mistakes would break.
inline const QString kSavesFormat = QStringLiteral("Saves 'A'; -- x");
inline const QString kImportsFormat = QStringLiteral("Imports \"B\"");

inline constexpr ItemKind kKinds[] = {ItemKind::Tool, ItemKind::Single, ItemKind::List};

inline QString table_name(ItemKind kind)
{
    return QString(kind == ItemKind::Tool     ? schema::kToolSettings
                   : kind == ItemKind::Single ? schema::kSingleSettings
                                              : schema::kListSettings);
}

inline QString kind_letter(ItemKind kind)
{
    return kind == ItemKind::Tool ? QStringLiteral("T") : kind == ItemKind::Single ? QStringLiteral("S") : QStringLiteral("L");
}

// The format window's controls for a save of generation g.
inline ItemControls saved_controls(ItemKind kind, int slot, int g)
{
    ItemControls c;
    const QString tag = QStringLiteral("%1%2 g%3").arg(kind_letter(kind)).arg(slot).arg(g);
    c.description = QStringLiteral("Item ") + tag;
    c.begin_text = QStringLiteral("B ") + tag;
    c.include_begin_text = g % 2;
    c.contains = QStringLiteral("C;'") + tag;
    c.not_contain = QStringLiteral("N ") + tag;
    c.end_text = QStringLiteral("E ") + tag + QLatin1Char(' ');
    c.include_end_text = g % 3 == 0;
    if (kind == ItemKind::Tool) {
        c.first_only = g % 5 == 0;
        c.unique_only = g % 7 == 0;
    }
    if (kind != ItemKind::List)
        c.data_link = QStringLiteral("D%1.dsn&SELECT x FROM t WHERE a = '{v}' -- %2").arg(g).arg(tag);
    return c;
}

// A stored row: column name -> value as text (NULL as empty), every column but ID.
using Row = QMap<QString, QString>;

inline QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

inline Row item_row(ItemKind kind, const QString& format, const ItemControls& c, int slot)
{
    namespace sc = schema;
    Row row{{QString(sc::kFormatName), format},
            {QString(sc::kReportField), make_field(c.description)},
            {QString(sc::kDescription), c.description},
            {QString(sc::kSeqOrder), QString::number(slot)},
            {QString(sc::kBeginText), c.begin_text},
            {QString(sc::kIncludeBeginText), flag(c.include_begin_text)},
            {QString(sc::kContains), c.contains},
            {QString(sc::kNotContain), c.not_contain},
            {QString(sc::kEndText), c.end_text},
            {QString(sc::kIncludeEndText), flag(c.include_end_text)}};
    if (kind == ItemKind::Tool) {
        row.insert(QString(sc::kFirstOnly), flag(c.first_only));
        row.insert(QString(sc::kUniqueOnly), flag(c.unique_only));
    }
    if (kind != ItemKind::List) {
        const qsizetype amp = c.data_link.indexOf(QLatin1Char('&'));
        row.insert(QString(sc::kDataLinkDSN), c.data_link.left(amp));
        row.insert(QString(sc::kDataLinkSQL), c.data_link.mid(amp + 1));
    }
    return row;
}

inline Row saved_row(ItemKind kind, int slot, int g)
{
    return item_row(kind, kSavesFormat, saved_controls(kind, slot, g), slot);
}

// How many items of each kind the import of generation g carries (0 to 16, varied).
inline int import_count(ItemKind kind, int g)
{
    return (g * (kind == ItemKind::Tool ? 5 : kind == ItemKind::Single ? 3 : 11) + int(kind)) % 17;
}

// Import items are trimmed when read: their texts have no blanks at the ends.
inline ItemControls import_controls(ItemKind kind, int number, int g)
{
    ItemControls c = saved_controls(kind, number, g);
    c.description = QStringLiteral("Imported ") + c.description;
    c.end_text = c.end_text.trimmed();
    return c;
}

// The format's main row after the import of generation g.
inline Row import_config_row(int g)
{
    namespace sc = schema;
    const QString tag = QStringLiteral(" g%1").arg(g);
    return {{QString(sc::kFormatName), kImportsFormat},
            {QString(sc::kStartofTool), QStringLiteral("M6") + tag},
            {QString(sc::kStartContains), QStringLiteral("T;'") + tag},
            {QString(sc::kStartNotContain), QStringLiteral("(") + tag},
            {QString(sc::kEndofTool), QStringLiteral("M5") + tag},
            {QString(sc::kEndContains), QStringLiteral("M;") + tag},
            {QString(sc::kEndNotContain), QStringLiteral("X") + tag},
            {QString(sc::kSkipLines), QStringLiteral("%") + tag},
            {QString(sc::kSkipAfterM30), flag(g % 2)},
            {QString(sc::kDefaultPicturePath), QStringLiteral("/pictures") + tag},
            {QString(sc::kTestFile), QStringLiteral("test") + tag + QStringLiteral(".nc")},
            {QString(sc::kReportFile), QStringLiteral("sheet") + tag + QStringLiteral(".fr3")}};
}

// Every row of kImportsFormat in one table after the import of generation g, in entry order.
inline QList<Row> import_rows(const QString& table, int g)
{
    if (table == QString(schema::kFormatSettings))
        return {import_config_row(g)};
    for (ItemKind kind : kKinds) {
        if (table_name(kind) != table)
            continue;
        QList<Row> rows;
        for (int n = 1; n <= import_count(kind, g); ++n)
            rows << item_row(kind, kImportsFormat, import_controls(kind, n, g), n);
        return rows;
    }
    return {};
}

inline QLatin1StringView count_section(ItemKind kind)
{
    return kind == ItemKind::Tool ? ini::kToolCount : kind == ItemKind::Single ? ini::kSingleCount : ini::kListCount;
}

inline QString entry_name(ItemKind kind, int number)
{
    const QLatin1StringView prefix = kind == ItemKind::Tool     ? ini::kToolEntry
                                     : kind == ItemKind::Single ? ini::kSingleEntry
                                                                : ini::kListEntry;
    return QString(prefix) + QString::number(number);
}

// Writes the exchange file whose import gives import_rows(..., g). Throws DataError.
inline void write_exchange_file(const QString& path, int g)
{
    namespace sc = schema;
    IniFile doc(path);
    doc.load_bytes(QByteArray());
    const Row config = import_config_row(g);
    const QLatin1StringView keys[][2] = {
        {ini::kReportFile, sc::kReportFile}, {ini::kSkipLines, sc::kSkipLines},
        {ini::kStartOfTool, sc::kStartofTool}, {ini::kStartContains, sc::kStartContains},
        {ini::kStartNotContain, sc::kStartNotContain}, {ini::kEndOfTool, sc::kEndofTool},
        {ini::kEndContains, sc::kEndContains}, {ini::kEndNotContain, sc::kEndNotContain},
        {ini::kTestFile, sc::kTestFile}, {ini::kDefaultPicturePath, sc::kDefaultPicturePath},
        {ini::kSkipAfterM30, sc::kSkipAfterM30}};
    for (const auto& key : keys)
        doc.WriteString(ini::kConfig, key[0], config.value(QString(key[1])));
    for (ItemKind kind : kKinds) {
        const QList<Row> rows = import_rows(table_name(kind), g);
        doc.WriteInteger(count_section(kind), ini::kCount, int(rows.size()));
        for (int n = 1; n <= rows.size(); ++n)
            for (auto it = rows[n - 1].begin(); it != rows[n - 1].end(); ++it)
                if (it.key() != QString(sc::kFormatName))
                    doc.WriteString(entry_name(kind, n), it.key(), it.value());
    }
    doc.UpdateFile();
}

}  // namespace qurlex::crash
