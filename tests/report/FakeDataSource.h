/*
 * Serves fixed fields and text records as a report data source. When closed, it reports no fields,
 * no records and empty values.
 */
#pragma once
// A dataset for report tests: named fields and records of text values, as the application's
// result tables give them to the engine.

#include "report/ReportData.h"

#include <QList>
#include <QStringList>

class FakeDataSource : public qurlex::report::ReportDataSource {
public:
    FakeDataSource(QString name, QStringList fields, QList<QStringList> records = {}, bool open = true)
        : name_(std::move(name)), fields_(std::move(fields)), records_(std::move(records)), open_(open) {}

    QString user_name() const override { return name_; }
    bool is_open() const override { return open_; }
    QStringList field_names() const override { return open_ ? fields_ : QStringList(); }
    int record_count() const override { return open_ ? int(records_.size()) : 0; }
    // Finds the field's position ignoring case and returns that column of the record; on duplicate
    // names the first match wins. A record shorter than the field list yields empty, e.g. fields
    // {"A","B"} and record {"1"} give value(0, "b") empty.
    QString value(int record, const QString& field) const override {
        if (!open_ || record < 0 || record >= records_.size()) return {};
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return records_[record].value(i);
        return {};
    }
    // Appends even when closed, where it stays hidden until opened.
    void add(const QStringList& record) { records_.append(record); }

private:
    QString name_;
    QStringList fields_;
    QList<QStringList> records_;
    bool open_;
};
