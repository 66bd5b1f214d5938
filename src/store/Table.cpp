/*
 * Keeps an in-memory copy of one SQLite table's rows, read with SELECT * under optional equality
 * conditions and ordered by a chosen column, then by ID. open reads the column list and must come
 * first; changing the filter or order, refresh and post only mark the copy stale, and the next
 * read reloads it, returning the cursor to a remembered ID. Edits go through a buffer: edit or
 * append fills it, set_value marks columns, and post writes only the marked ones, by UPDATE on the
 * ID or INSERT. Deletes go straight to the database.
 */
#include "store/Table.h"

#include "store/Guard.h"
#include "store/SettingsSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qurlex {

namespace {

// Falls back to a fixed text when the driver reports none, so the message never ends in a bare
// colon.
[[noreturn]] void throw_sql(const QSqlQuery& query, const QString& what)
{
    QString text = query.lastError().text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unknown database error");
    throw DataError(what + QStringLiteral(": ") + text);
}

void exec_or_throw(QSqlQuery& query, const QString& what)
{
    if (!query.exec())
        throw_sql(query, what);
}

QString ident(const QString& name)
{
    // Names come from the table's own column list, never from the user; quoting keeps SQL
    // keywords usable as column names all the same.
    QString quoted = name;
    // Doubling embedded quotes keeps the name one identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

// Touches no database: SettingsTables builds its tables before the connection exists and assigns
// them again afterwards.
Table::Table(QString connection_name, QString table_name)
    : connection_(std::move(connection_name)), table_(std::move(table_name))
{
}

QSqlDatabase Table::database() const
{
    // The false argument means the connection is returned as it stands and is never opened here.
    return QSqlDatabase::database(connection_, false);
}

void Table::open()
{
    // Calling open a second time does nothing, keeping the filter and order.
    if (open_)
        return;
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DataError(QStringLiteral("The settings database is not open"));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    query.addBindValue(table_);
    exec_or_throw(query, QStringLiteral("Cannot open table ") + table_);
    columns_.clear();
    while (query.next())
        columns_ << query.value(0).toString();
    if (columns_.isEmpty())
        throw DataError(QStringLiteral("Table not found in the settings database: ") + table_);
    // The ID column is found case-insensitively; without it no row could be updated or deleted, so
    // open refuses the table.
    id_column_ = column_index(QString(schema::kID));
    if (id_column_ < 0)
        throw DataError(QStringLiteral("Table %1 has no ID column").arg(table_));
    open_ = true;
    // Only marks the copy stale; the first read loads the rows.
    mark_stale(0);
}

void Table::require_open() const
{
    if (!open_)
        throw DataError(QStringLiteral("Table %1 is not open").arg(table_));
}

// Case-insensitive linear search; callers then put the table's own spelling, columns_[i], into the
// SQL.
int Table::column_index(const QString& column) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Table::require_column(const QString& column) const
{
    int index = column_index(column);
    if (index < 0)
        throw DataError(QStringLiteral("%1: field '%2' not found").arg(table_, column));
    return index;
}

// Each condition becomes column = ? joined by AND, with values appended to binds in the same
// order; a NULL value never matches, since = with NULL is never true in SQL.
QString Table::where_clause(const Filter& conditions, QVariantList& binds) const
{
    QStringList parts;
    for (const FilterCondition& c : conditions) {
        parts << ident(columns_[require_column(c.column)]) + QStringLiteral(" = ?");
        binds << c.value;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

void Table::reload(qint64 keep_id)
{
    QVariantList binds;
    QString sql = QStringLiteral("SELECT * FROM ") + ident(table_);
    // Conditions set with filtered false are kept but not applied.
    if (filtered_)
        sql += where_clause(filter_, binds);
    const QString id = ident(columns_[id_column_]);
    // ID as the last key gives a stable order among rows that tie on the chosen column.
    if (order_.compare(QString(schema::kID), Qt::CaseInsensitive) == 0)
        sql += QStringLiteral(" ORDER BY ") + id;
    else
        sql += QStringLiteral(" ORDER BY ") + ident(columns_[require_column(order_)]) + QStringLiteral(", ") + id;

    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw_sql(query, QStringLiteral("Cannot read table ") + table_);
    for (const QVariant& v : binds)
        query.addBindValue(v);
    exec_or_throw(query, QStringLiteral("Cannot read table ") + table_);

    rows_.clear();
    const QSqlRecord record = query.record();
    // Maps each cached column to its place in the result; a column absent from the result (-1)
    // reads as null.
    QVector<int> source(columns_.size());
    for (int i = 0; i < columns_.size(); ++i)
        source[i] = record.indexOf(columns_[i]);
    while (query.next()) {
        Row row;
        row.values.resize(columns_.size());
        for (int i = 0; i < columns_.size(); ++i)
            row.values[i] = source[i] >= 0 ? query.value(source[i]) : QVariant();
        row.id = row.values[id_column_].toLongLong();
        rows_.push_back(std::move(row));
    }
    stale_ = false;
    pos_ = 0;
    // Rows with IDs 4, 7, 9 and keep_id 7 put the cursor on 1; an ID no longer present, or 0,
    // leaves it on the first row.
    if (keep_id != 0) {
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[i].id == keep_id) {
                pos_ = i;
                break;
            }
    }
    // Any unposted edit or insert is dropped by a reload.
    state_ = State::Browse;
}

void Table::mark_stale(qint64 keep_id)
{
    stale_ = true;
    keep_id_ = keep_id;
    rows_.clear();
    pos_ = 0;
    state_ = State::Browse;
}

// Because of this, every const reader can run a query and throw DataError.
void Table::ensure_rows() const
{
    // Reading the rows changes no state a caller can see but the cache itself.
    if (stale_)
        const_cast<Table*>(this)->reload(keep_id_);
}

bool Table::bof() const
{
    ensure_rows();
    // On an empty table this is true together with eof.
    return pos_ == 0;
}

int Table::record_count() const
{
    ensure_rows();
    return int(rows_.size());
}

int Table::record_no() const
{
    ensure_rows();
    return pos_;
}

void Table::set_filter(Filter conditions, bool filtered)
{
    require_open();
    // Columns are checked before anything is replaced, so a bad condition leaves the old filter in
    // place.
    for (const FilterCondition& c : conditions)
        require_column(c.column);
    filter_ = std::move(conditions);
    filtered_ = filtered;
    mark_stale(0);
}

void Table::set_filtered(bool filtered)
{
    require_open();
    filtered_ = filtered;
    mark_stale(0);
}

void Table::filter_format(const QString& format_name)
{
    // Replaces every earlier condition, so a slot or field condition is dropped.
    set_filter({{QString(schema::kFormatName), format_name}});
}

void Table::filter_format_slot(const QString& format_name, int slot)
{
    set_filter({{QString(schema::kFormatName), format_name}, {QString(schema::kSeqOrder), slot}});
}

void Table::filter_format_field(const QString& format_name, const QString& report_field)
{
    set_filter({{QString(schema::kFormatName), format_name}, {QString(schema::kReportField), report_field}});
}

void Table::set_index_order(const QString& column)
{
    require_open();
    // ID needs no lookup, since reload handles it by name; any other column must exist now.
    if (column.compare(QString(schema::kID), Qt::CaseInsensitive) != 0)
        require_column(column);
    order_ = column;
    mark_stale(0);
}

void Table::refresh()
{
    require_open();
    // A copy already stale keeps the keep_id given when it was marked.
    if (stale_)
        return;  // read afresh when next needed anyway
    const Row* row = current_row();
    // Reloading returns the cursor to the row it was on.
    mark_stale(row ? row->id : 0);
}

void Table::first()
{
    ensure_rows();
    pos_ = 0;
    state_ = State::Browse;
}

void Table::next()
{
    ensure_rows();
    // Stops one past the last row, where eof holds; never further.
    if (pos_ < int(rows_.size()))
        ++pos_;
}

bool Table::eof() const
{
    ensure_rows();
    return pos_ >= int(rows_.size());
}

bool Table::locate(const QString& column, const QVariant& value)
{
    const int c = require_column(column);
    ensure_rows();
    // Values compare as text, so 5 and "5" match; a null value never matches, and the cursor stays
    // put when nothing is found.
    const QString wanted = value.toString();
    for (int i = 0; i < int(rows_.size()); ++i) {
        const QVariant& v = rows_[i].values[c];
        if (!v.isNull() && v.toString() == wanted) {
            pos_ = i;
            return true;
        }
    }
    return false;
}

const Table::Row* Table::current_row() const
{
    // During an edit or insert, readers see the unposted buffer.
    if (state_ != State::Browse)
        return &buffer_;
    ensure_rows();
    if (pos_ < 0 || pos_ >= int(rows_.size()))
        return nullptr;
    return &rows_[pos_];
}

QVariant Table::value(const QString& column) const
{
    const int c = require_column(column);
    const Row* row = current_row();
    return row ? row->values[c] : QVariant();
}

QString Table::as_string(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

bool Table::as_bool(const QString& column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // " 1 " and "TRUE" are true; "yes" and "false" are false.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toLongLong() != 0;
    }
    return v.toLongLong() != 0;
}

int Table::as_int(const QString& column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    // "12" gives 12; "1.5", "abc" or a real 1.5 give 0.
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void Table::append()
{
    require_open();
    buffer_ = Row();
    buffer_.values.resize(columns_.size());
    // Every column is marked, so an insert writes the ones never set as NULL rather than taking a
    // database default.
    set_columns_.assign(size_t(columns_.size()), true);
    state_ = State::Insert;
}

void Table::edit()
{
    require_open();
    // A second edit, or an edit during an insert, keeps the buffer as it is.
    if (state_ != State::Browse)
        return;
    if (eof())
        throw DataError(QStringLiteral("%1: no current row to edit").arg(table_));
    buffer_ = rows_[pos_];
    set_columns_.assign(size_t(columns_.size()), false);
    state_ = State::Edit;
}

void Table::set_value(const QString& column, const QVariant& value)
{
    const int c = require_column(column);
    if (state_ == State::Browse)
        throw DataError(QStringLiteral("%1: not in edit or insert mode").arg(table_));
    // Setting the ID is ignored without an error.
    if (c == id_column_)
        return;  // the database owns the key
    buffer_.values[c] = value;
    set_columns_[size_t(c)] = true;
}

void Table::post()
{
    if (state_ == State::Browse)
        return;
    QSqlQuery query(database());
    QStringList names;
    QVariantList binds;
    // An edit writes only the columns it set: the others may have been changed by another
    // program since this one read the row.
    for (int i = 0; i < columns_.size(); ++i) {
        if (i == id_column_ || !set_columns_[size_t(i)])
            continue;
        names << ident(columns_[i]);
        binds << buffer_.values[i];
    }
    // An edit that set nothing returns to browsing without any SQL.
    if (state_ == State::Edit && names.isEmpty()) {
        state_ = State::Browse;
        return;
    }
    QString sql;
    if (state_ == State::Insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(ident(table_), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(ident(table_), sets.join(QLatin1Char(',')), ident(columns_[id_column_]));
        binds << buffer_.id;
    }
    if (!query.prepare(sql))
        throw_sql(query, QStringLiteral("Cannot write table ") + table_);
    for (const QVariant& v : binds)
        query.addBindValue(v);
    exec_or_throw(query, QStringLiteral("Cannot write table ") + table_);
    // The new or edited row's ID makes the next reload put the cursor on it.
    const qint64 id = state_ == State::Insert ? query.lastInsertId().toLongLong() : buffer_.id;
    mark_stale(id);
}

void Table::cancel()
{
    // Discards the buffer; the copied rows are untouched.
    state_ = State::Browse;
}

void Table::delete_record()
{
    require_open();
    state_ = State::Browse;
    if (eof())
        throw DataError(QStringLiteral("%1: no current row to delete").arg(table_));
    QSqlQuery query(database());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(ident(table_), ident(columns_[id_column_])));
    query.addBindValue(rows_[pos_].id);
    exec_or_throw(query, QStringLiteral("Cannot delete from table ") + table_);
    // The copy is not reloaded: the cursor now stands on the following row, or at eof after the
    // last.
    rows_.erase(rows_.begin() + pos_);
}

void Table::delete_matching(const Filter& conditions)
{
    require_open();
    QVariantList binds;
    const QString where = where_clause(conditions, binds);
    // Independent of the table's own filter; an empty condition list is refused, so no call can
    // empty a whole table.
    if (where.isEmpty())
        throw DataError(QStringLiteral("%1: refusing to delete without a condition").arg(table_));
    QSqlQuery query(database());
    if (!query.prepare(QStringLiteral("DELETE FROM ") + ident(table_) + where))
        throw_sql(query, QStringLiteral("Cannot delete from table ") + table_);
    for (const QVariant& v : binds)
        query.addBindValue(v);
    exec_or_throw(query, QStringLiteral("Cannot delete from table ") + table_);
    // If the current row was among those deleted, the reload puts the cursor on the first row.
    refresh();
}

}  // namespace qurlex
