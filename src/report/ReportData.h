#pragma once
// What the report engine reads: datasets known by a user name ("Single Table", "Tool Table",
// "List Table"), each a list of records of text values under named fields. The engine knows
// nothing of where they come from; the application adapts its result tables to this.

#include <QString>
#include <QStringList>

namespace qurlex::report {

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual QString user_name() const = 0;        // name templates use, e.g. "Tool Table"
    virtual bool is_open() const = 0;             // a closed dataset has no fields and no records
    virtual QStringList field_names() const = 0;  // in field order
    virtual int record_count() const = 0;
    // Value of a field of a record (0-based), as text; several values joined with CR LF.
    // An unknown field gives the empty text. Field names match without regard to case.
    virtual QString value(int record, const QString& field) const = 0;
};

}  // namespace qurlex::report
