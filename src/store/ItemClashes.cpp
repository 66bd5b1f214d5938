/*
 * Reads each kind's item rows of a format in slot order and reports the rows that lose a clash
 * with an earlier row. find_skipped walks one table, keeping the rows accepted so far.
 * skipped_items gathers the lines of all three kinds, and say_skipped_items shows them as one
 * message.
 */
#include "store/ItemClashes.h"

#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace qurlex {

namespace {

struct KindTable {
    QLatin1StringView table;
    const char* word;
};

constexpr KindTable kTables[] = {
    {schema::kToolSettings, "Tool item"},
    {schema::kSingleSettings, "Single item"},
    {schema::kListSettings, "List item"},
};

struct Used {
    int slot;
    QString name;
    QString field;
};

void find_skipped(const KindTable& kind, const QString& format, QStringList& lines)
{
    QSqlQuery q(settings_data().SettingsConnection());
    // Ordering by slot and then ID makes the earlier row of any clash the one that is kept.
    q.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY %1, ID")
                  .arg(schema::kSeqOrder, schema::kDescription, schema::kReportField, kind.table,
                       schema::kFormatName));
    q.addBindValue(format);
    if (!q.exec())
        throw DataError(QStringLiteral("Cannot read table %1: %2").arg(kind.table, q.lastError().text()));
    std::vector<Used> used;
    while (q.next()) {
        const Used row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        // Rows passed over here take no slot or field name from later rows.
        if (row.slot < 1 || row.slot > kSlotCount || row.field.isEmpty() || row.field != make_field(row.name))
            continue;
        const auto earlier = std::find_if(used.begin(), used.end(), [&](const Used& u) {
            // A row clashes on the same slot or on a field name that is equal without regard to
            // case. When both hold, the message names the slot.
            return u.slot == row.slot || u.field.compare(row.field, Qt::CaseInsensitive) == 0;
        });
        if (earlier == used.end()) {
            used.push_back(row);
            continue;
        }
        const QString why = earlier->slot == row.slot
                                ? QStringLiteral("slot %1 also holds \"%2\"").arg(row.slot).arg(earlier->name)
                                : QStringLiteral("\"%1\" in slot %2 has the same field name %3")
                                      .arg(earlier->name).arg(earlier->slot).arg(earlier->field);
        lines << QStringLiteral("%1 \"%2\" in slot %3 is left out: %4.")
                     .arg(QLatin1String(kind.word), row.name).arg(row.slot).arg(why);
    }
}

}  // namespace

QStringList skipped_items(const QString& format)
{
    QStringList lines;
    for (const KindTable& kind : kTables)
        find_skipped(kind, format, lines);
    return lines;
}

void say_skipped_items()
{
    const QString format = get_current_format_name();
    if (format.isEmpty())
        return;
    const QStringList lines = skipped_items(format);
    if (!lines.isEmpty())
        LocalMessage(QStringLiteral("Some items of this format are left out"), lines.join(QStringLiteral("\r\n")), 0);
}

}  // namespace qurlex
