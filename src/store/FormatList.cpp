#include "store/FormatList.h"

#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "store/Table.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <vector>

namespace qurlex {

namespace {

// Capitals for the letters a to z only; every other character is kept.
QString upper_az(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

bool is_field_char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// One row of the current format as the clean-up reads it.
struct ItemRow {
    qint64 id = 0;
    QString description;
    QString report_field;
    int slot = 0;
};

[[noreturn]] void throw_sql(const QSqlQuery& query, const QString& what)
{
    throw DataError(what + QStringLiteral(": ") + query.lastError().text().trimmed());
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The SeqOrder column read as the table layer reads an integer: NULL or no number gives 0.
int slot_of(const QVariant& value)
{
    bool ok = false;
    const int n = value.isNull() ? 0 : value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The current format's rows in slot order (ties by ID). Only they are read: a database with a
// thousand formats must not be walked row by row on every format switch. SQLite's upper()
// changes the letters a to z only, as format names are compared.
std::vector<ItemRow> current_format_rows(const Table& table, const QString& current)
{
    QSqlQuery query(table.database());
    query.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE upper(%6) = upper(?) ORDER BY %4, %1")
                            .arg(quoted(schema::kID), quoted(schema::kDescription), quoted(schema::kReportField),
                                 quoted(schema::kSeqOrder), quoted(table.table_name()), quoted(schema::kFormatName));
    if (!query.prepare(sql))
        throw_sql(query, QStringLiteral("Cannot read table ") + table.table_name());
    query.addBindValue(current);
    if (!query.exec())
        throw_sql(query, QStringLiteral("Cannot read table ") + table.table_name());
    std::vector<ItemRow> rows;
    while (query.next()) {
        const auto text = [&](int i) { return query.value(i).isNull() ? QString() : query.value(i).toString(); };
        rows.push_back({query.value(0).toLongLong(), text(1), text(2), slot_of(query.value(3))});
    }
    return rows;
}

// Runs the statements of one clean-up in one transaction (inside the caller's, when one is
// open); a failure rolls back and throws.
class CleanUp {
public:
    explicit CleanUp(const Table& table) : db_(table.database()), table_(table.table_name())
    {
        own_ = db_.transaction();
    }
    ~CleanUp()
    {
        if (own_)
            db_.rollback();
    }
    void delete_row(qint64 id)
    {
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(table_), quoted(schema::kID)));
        query.addBindValue(id);
        run(query);
    }
    // Orphans are item rows whose format is not in the database (names compared ignoring the
    // case of a to z). The format list of this program is not asked: another program sharing
    // the data folder may have added a format it does not list yet, and its items must live.
    // Writes only when there are orphans, so a read-only database shows its formats.
    void delete_orphans()
    {
        const QString format = quoted(schema::kFormatName);
        const QString orphan = QStringLiteral("FROM %1 WHERE %2 IS NULL OR upper(%2) NOT IN "
                                              "(SELECT upper(%2) FROM %3 WHERE %2 IS NOT NULL)")
                                   .arg(quoted(table_), format, quoted(schema::kFormatSettings));
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT 1 ") + orphan + QStringLiteral(" LIMIT 1"));
        if (!query.exec())
            throw_sql(query, QStringLiteral("Cannot read table ") + table_);
        if (!query.next())
            return;
        query.finish();
        query.prepare(QStringLiteral("DELETE ") + orphan);
        run(query);
    }
    void commit()
    {
        if (own_ && !db_.commit())
            throw DataError(QStringLiteral("Cannot write table ") + table_ + QStringLiteral(": ")
                            + db_.lastError().text().trimmed());
        own_ = false;
    }

private:
    void run(QSqlQuery& query)
    {
        if (!query.exec())
            throw_sql(query, QStringLiteral("Cannot write table ") + table_);
    }

    QSqlDatabase db_;
    QString table_;
    bool own_ = false;
};

// First pass of fill_dropdown over the current format's rows, in slot order: a name taken by an
// earlier row (case ignored), a ReportField that is not make_field of the name, or a slot
// outside 1..16 deletes the row; every other row shows in its slot. A slot holding two rows
// shows its first one, which is the one a run uses; the second is kept.
void clean_current_format_rows(const std::vector<ItemRow>& rows, CleanUp& clean_up, Dropdown& dropdown)
{
    QStringList taken;
    QList<int> shown;
    for (const ItemRow& row : rows) {
        if (taken.contains(row.description, Qt::CaseInsensitive) || row.report_field != make_field(row.description)) {
            clean_up.delete_row(row.id);
            continue;
        }
        taken << row.description;
        if (row.slot < 1 || row.slot > kSlotCount) {
            clean_up.delete_row(row.id);
            continue;
        }
        if (shown.contains(row.slot))
            continue;
        shown << row.slot;
        dropdown.set_item(row.slot - 1, slot_text(row.slot, row.description));
    }
}

}  // namespace

Dropdown& format_list()
{
    if (!main_view)
        throw DataError(QStringLiteral("The main window does not exist yet"));
    return main_view->format_combo();
}

SettingsTables& settings_data()
{
    if (!settings_tables)
        throw DataError(QStringLiteral("The settings database is not connected"));
    return *settings_tables;
}

QString slot_text(int slot, const QString& name)
{
    return QString::number(slot) + QLatin1Char('-') + name;
}

bool same_format_name(const QString& a, const QString& b)
{
    return a.size() == b.size() && upper_az(a) == upper_az(b);
}

int index_of_format(const Dropdown& dropdown, const QString& name)
{
    for (int i = 0; i < dropdown.count(); ++i)
        if (same_format_name(dropdown.item(i), name))
            return i;
    return -1;
}

QString get_current_format_name()
{
    if (!main_view)
        return QString();
    return main_view->format_combo().selected_text();
}

void fill_formats_dropdown()
{
    Dropdown& combo = format_list();
    {
        FlagGuard lock(displaying);
        combo.clear();
    }
    Table& table = settings_data().FormatSettingsTable;
    table.set_filtered(false);
    for (table.first(); !table.eof(); table.next())
        combo.add_item(table.as_string(schema::kFormatName));
    if (combo.count() > 0)
        combo.set_item_index(0);
}

void set_dropdown_item(int slot, const QString& name, Dropdown& dropdown)
{
    if (slot < 1 || slot > dropdown.count())
        return;
    dropdown.set_item(slot - 1, slot_text(slot, name));
}

QString make_field(const QString& name)
{
    int begin = 0;
    int end = int(name.size());
    while (begin < end && name[begin].unicode() <= 32)
        ++begin;
    while (end > begin && name[end - 1].unicode() <= 32)
        --end;
    if (begin == end)
        return QString();
    QString field = name.mid(begin, end - begin);
    for (QChar& c : field)
        if (!is_field_char(c))
            c = QLatin1Char('_');
    if (field[0].isDigit())
        field.prepend(QLatin1Char('_'));
    return field;
}

QString get_field_from_dropdown(int index, const Dropdown& dropdown)
{
    if (index < 0)
        index = dropdown.item_index();
    if (index < 0 || index >= dropdown.count())
        return QString();
    const QString text = dropdown.item(index);
    const int hyphen = int(text.indexOf(QLatin1Char('-')));
    return make_field(hyphen >= 0 ? text.mid(hyphen + 1) : text);
}

void fill_dropdown(Table& table, Dropdown& dropdown)
{
    dropdown.clear();
    for (int slot = 1; slot <= kSlotCount; ++slot)
        dropdown.add_item(slot_text(slot, QString()));
    const QString current = get_current_format_name();
    if (current.isEmpty())
        return;
    CleanUp clean_up(table);
    clean_current_format_rows(current_format_rows(table, current), clean_up, dropdown);
    clean_up.delete_orphans();
    clean_up.commit();
    table.set_filtered(false);
    table.set_index_order(QString(schema::kSeqOrder));
    dropdown.set_item_index(-1);
}

}  // namespace qurlex
