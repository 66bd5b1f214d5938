/*
 * Implements the in-memory result table. Fields are defined with add_field, create_dataset opens
 * the table with no records, append adds a record holding one empty string per field, and both
 * set_value overloads write only the last record. Reading by name goes through field_index, which
 * compares names without regard to case, so field lookups match however the caller spells the
 * case.
 */
#include "store/ResultDataset.h"

#include "store/Guard.h"

namespace qurlex {

void ResultDataset::close()
{
    open_ = false;
    records_.clear();
}

void ResultDataset::clear_fields()
{
    // Closing first means records are never kept without the fields their positions refer to.
    close();
    fields_.clear();
}

void ResultDataset::add_field(const QString& name, ResultField::Kind kind, int size)
{
    if (name.isEmpty())
        throw DataError(QStringLiteral("%1: a field needs a name").arg(user_name_));
    // has_field ignores case, so defining "TOOL" after "Tool" throws.
    if (has_field(name))
        throw DataError(QStringLiteral("%1: duplicate field name '%2'").arg(user_name_, name));
    fields_.append(ResultField{name, kind, size});
}

void ResultDataset::create_dataset()
{
    records_.clear();
    open_ = true;
}

QStringList ResultDataset::field_names() const
{
    QStringList names;
    for (const ResultField& f : fields_)
        names << f.name;
    return names;
}

int ResultDataset::field_index(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ResultDataset::append()
{
    if (!open_)
        throw DataError(QStringLiteral("%1: dataset not open").arg(user_name_));
    // The new record is sized to the current number of fields, each value an empty string.
    records_.append(QVector<QString>(fields_.size()));
}

void ResultDataset::set_value(const QString& field, const QString& value)
{
    // The open and record checks come before the field check, so a write to a closed dataset
    // reports "no current record" even when the field name is unknown.
    const int index = field_index(field);
    if (!open_ || records_.isEmpty())
        throw DataError(QStringLiteral("%1: no current record").arg(user_name_));
    if (index < 0)
        throw DataError(QStringLiteral("%1: field '%2' not found").arg(user_name_, field));
    records_.last()[index] = value;
}

void ResultDataset::set_value(int index, const QString& value)
{
    if (!open_ || records_.isEmpty())
        throw DataError(QStringLiteral("%1: no current record").arg(user_name_));
    if (index < 0 || index >= fields_.size())
        throw DataError(QStringLiteral("%1: no field %2").arg(user_name_).arg(index));
    records_.last()[index] = value;
}

QString ResultDataset::value(const QString& field) const
{
    // The current record is the last one; with no records the result is an empty string.
    return records_.isEmpty() ? QString() : value(int(records_.size()) - 1, field);
}

QString ResultDataset::value(int record, const QString& field) const
{
    const int index = field_index(field);
    // An unknown field and a record out of range both return an empty string, which cannot be told
    // apart from a stored empty value.
    if (index < 0 || record < 0 || record >= records_.size())
        return QString();
    return records_[record][index];
}

void ResultDataset::empty_dataset()
{
    records_.clear();
}

}  // namespace qurlex
