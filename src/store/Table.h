#pragma once
// One settings table as the program sees it: a shared object whose filter, index order and
// current row persist between callers. It caches the rows that pass the filter in the index
// order and writes every change straight through to the database. The rows are read when they
// are first needed after a change of filter or order, or after a write: a caller that filters
// again right away never pays for reading every row of a large unfiltered table.
//
// Filters are structured equality conditions whose values are bound parameters: a format name
// holding quotes or SQL never changes the statement. Column names are matched without regard
// to case ("formatname", "StartOfTool"); NULL reads as empty text, false or 0; text is stored
// and read unchanged, trailing blanks included.
//
// Any failure of the database throws DataError with the driver's text.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

namespace qurlex {

struct FilterCondition {
    QString column;
    QVariant value;
};
using Filter = std::vector<FilterCondition>;

class Table {
public:
    Table(QString connection_name, QString table_name);

    const QString& table_name() const { return table_; }

    // Opening reads the column list; a missing table throws. Opening an open table does nothing.
    void open();
    bool active() const { return open_; }

    // Filter: set the conditions and switch filtering on or off. Every change re-reads the rows
    // and moves to the first one.
    void set_filter(Filter conditions, bool filtered = true);
    void set_filtered(bool filtered);
    bool filtered() const { return filtered_; }
    // Shorthands for the filters the program uses.
    void filter_format(const QString& format_name);
    void filter_format_slot(const QString& format_name, int slot);
    void filter_format_field(const QString& format_name, const QString& report_field);

    // Index order: "ID" (the order rows were added) or "SeqOrder" (slot order, ties by ID).
    void set_index_order(const QString& column);
    const QString& index_order() const { return order_; }

    // Re-reads the rows (after writes made around this object) keeping the current row when it
    // still passes the filter.
    void refresh();

    // Navigation over the rows that pass the filter.
    void first();
    void next();
    bool eof() const;
    bool bof() const;
    int record_count() const;
    int record_no() const;  // 0-based; == record_count() past the end
    // Moves to the first row whose column equals the value exactly; false leaves the position.
    bool locate(const QString& column, const QVariant& value);

    // Columns of the table, in table order.
    QStringList column_names() const { return columns_; }
    bool has_column(const QString& column) const { return column_index(column) >= 0; }

    // Reading the current row (in insert/edit state: the row being written).
    QVariant value(const QString& column) const;
    QString as_string(const QString& column) const;
    bool as_bool(const QString& column) const;
    int as_int(const QString& column) const;

    // Writing: append() starts a new blank row, edit() edits the current one; set values, then
    // post() stores the row (or cancel() drops the changes). An edit stores only the columns set
    // since edit(), and nothing when none was set. After a post the stored row is the current
    // row when it passes the filter.
    void append();
    void edit();
    void set_value(const QString& column, const QVariant& value);
    void set_string(const QString& column, const QString& value) { set_value(column, value); }
    void set_bool(const QString& column, bool value) { set_value(column, value ? 1 : 0); }
    void set_int(const QString& column, int value) { set_value(column, value); }
    void post();
    void cancel();
    bool editing() const { return state_ != State::Browse; }

    // Deletes the current row; the next row becomes current.
    void delete_record();
    // Deletes every row matching the conditions (regardless of the current filter).
    void delete_matching(const Filter& conditions);

    QSqlDatabase database() const;

private:
    enum class State { Browse, Insert, Edit };
    struct Row {
        qint64 id = 0;
        QVector<QVariant> values;
    };

    int column_index(const QString& column) const;
    int require_column(const QString& column) const;
    const Row* current_row() const;
    QString where_clause(const Filter& conditions, QVariantList& binds) const;
    void reload(qint64 keep_id);
    // The rows are read again when next needed, standing on keep_id's row (0: the first).
    void mark_stale(qint64 keep_id);
    void ensure_rows() const;
    void require_open() const;

    QString connection_;
    QString table_;
    bool open_ = false;
    QStringList columns_;
    int id_column_ = -1;
    Filter filter_;
    bool filtered_ = false;
    QString order_ = QStringLiteral("ID");
    std::vector<Row> rows_;
    int pos_ = 0;
    bool stale_ = false;
    qint64 keep_id_ = 0;
    State state_ = State::Browse;
    Row buffer_;
    std::vector<bool> set_columns_;  // per column: set since append() or edit()
};

}  // namespace qurlex
