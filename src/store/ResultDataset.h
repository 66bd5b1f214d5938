#pragma once
// An in-memory result table (the tool, single-items and list tables of a run): field
// definitions made at run time, records of text values, and an open/closed state.
// Field names are unique without regard to case; a duplicate or an empty name throws.

#include <QString>
#include <QStringList>
#include <QVector>

namespace qurlex {

struct ResultField {
    enum Kind { Text, Memo };
    QString name;
    Kind kind = Memo;
    int size = 0;  // characters, for Text fields
};

class ResultDataset {
public:
    explicit ResultDataset(QString user_name) : user_name_(std::move(user_name)) {}

    const QString& user_name() const { return user_name_; }

    // Closing discards the records but keeps the field definitions.
    void close();
    bool is_open() const { return open_; }
    // Clears field definitions and records (the dataset must be rebuilt before use).
    void clear_fields();
    // Defines a field; throws DataError on an empty name or one the dataset already has.
    void add_field(const QString& name, ResultField::Kind kind, int size = 0);
    // Opens the dataset empty with the fields defined so far.
    void create_dataset();

    const QVector<ResultField>& fields() const { return fields_; }
    QStringList field_names() const;
    int field_index(const QString& name) const;  // -1 when absent; case-insensitive
    bool has_field(const QString& name) const { return field_index(name) >= 0; }

    // Records. append() adds an empty record and makes it current; set_value writes the current
    // record and throws DataError on an unknown field or a closed dataset.
    void append();
    void set_value(const QString& field, const QString& value);
    // The same for the field at `index` (field_index), for a caller that writes many records:
    // throws DataError on an index out of range or a closed dataset.
    void set_value(int index, const QString& value);
    QString value(const QString& field) const;  // of the current record
    int record_count() const { return int(records_.size()); }
    QString value(int record, const QString& field) const;  // empty for an unknown field
    void empty_dataset();  // removes every record, stays open

private:
    QString user_name_;
    bool open_ = false;
    QVector<ResultField> fields_;
    QVector<QVector<QString>> records_;
};

}  // namespace qurlex
