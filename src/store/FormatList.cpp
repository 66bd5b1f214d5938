#include "store/FormatList.h"

#include "store/DataUnit.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/TTable.h"

#include <QStringList>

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

bool format_listed(const QString& format_name)
{
    return main_view && index_of_format(main_view->format_combo(), format_name) >= 0;
}

// First pass of fill_dropdown over the current format's rows; `table` is unfiltered, in
// SeqOrder order.
void clean_current_format_rows(TTable& table, Dropdown& dropdown, const QString& current)
{
    const QString current_key = upper_az(current);
    QStringList taken;
    table.first();
    while (!table.eof()) {
        if (upper_az(table.as_string(schema::kFormatName)) != current_key) {
            table.next();
            continue;
        }
        const QString name = table.as_string(schema::kDescription);
        if (taken.contains(name, Qt::CaseInsensitive)
            || table.as_string(schema::kReportField) != make_field(name)) {
            table.delete_record();
            continue;
        }
        taken << name;
        const int slot = table.as_int(schema::kSeqOrder);
        if (slot < 1 || slot > kSlotCount) {
            table.delete_record();
            continue;
        }
        // A slot holding two rows shows its first one, which is the one a run uses.
        if (!get_field_from_dropdown(slot - 1, dropdown).isEmpty()) {
            table.next();
            continue;
        }
        dropdown.set_item(slot - 1, slot_text(slot, name));
        table.next();
    }
}

// Second pass: rows of formats that are not in the format list go.
void delete_orphan_rows(TTable& table)
{
    table.first();
    while (!table.eof()) {
        if (format_listed(table.as_string(schema::kFormatName)))
            table.next();
        else
            table.delete_record();
    }
}

}  // namespace

Dropdown& format_list()
{
    if (!main_view)
        throw DataError(QStringLiteral("The main window does not exist yet"));
    return main_view->format_combo();
}

TDataModule1& settings_data()
{
    if (!DataModule1)
        throw DataError(QStringLiteral("The settings database is not connected"));
    return *DataModule1;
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
    TTable& table = settings_data().FormatSettingsTable;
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

void fill_dropdown(TTable& table, Dropdown& dropdown)
{
    dropdown.clear();
    for (int slot = 1; slot <= kSlotCount; ++slot)
        dropdown.add_item(slot_text(slot, QString()));
    const QString current = get_current_format_name();
    if (current.isEmpty())
        return;
    table.set_filtered(false);
    table.set_index_order(QString(schema::kSeqOrder));
    clean_current_format_rows(table, dropdown, current);
    delete_orphan_rows(table);
    dropdown.set_item_index(-1);
}

}  // namespace qurlex
