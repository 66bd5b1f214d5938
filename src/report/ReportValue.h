#pragma once
// Values of template expressions and their display formats: numbers, texts, booleans, dates,
// and the formatting rules templates use (picture formats like "#,##0.00", printf-like "%2.2n",
// date patterns like "dd/mm/yyyy hh:nn", boolean "No,Yes").

#include "report/Fr3Model.h"

#include <QDateTime>
#include <QString>

namespace qurlex::report {

struct ReportValue {
    enum class Type { Null, Number, Text, Boolean, DateTime };
    Type type = Type::Null;
    double number = 0;
    QString text;
    bool boolean = false;
    QDateTime date_time;
    bool date_only = false;  // a date (prints as a short date)
    bool time_only = false;  // a time of day (prints as hh:mm:ss)

    static ReportValue of_number(double v);
    static ReportValue of_text(const QString& v);
    static ReportValue of_bool(bool v);
    static ReportValue of_date_time(const QDateTime& v, bool date_only = false, bool time_only = false);

    bool is_null() const { return type == Type::Null; }
    // Default conversion to text (numbers with up to 15 significant digits, dates in the locale's
    // short format, booleans as True/False, null as empty).
    QString to_text() const;
    // Numbers, numeric texts (decimal point or comma) and booleans convert; `ok` false otherwise.
    double to_number(bool* ok = nullptr) const;
    bool to_bool() const;
    bool to_date_time(QDateTime& out) const;
};

// Number written in a text with a decimal point or a decimal comma. False for other texts.
bool text_to_number(const QString& text, double& value);

// Applies a display format to a value. Values the format cannot take (a text that is no number
// under a numeric format) print as their default text. `hide_zeros`: numeric zero prints empty.
QString format_value(const ReportValue& value, const DisplayFormat& format, bool hide_zeros = false);

// Delphi-style pictures and patterns, also reachable from expressions (FormatFloat...).
QString format_float_picture(double value, const QString& picture);
QString format_printf(double value, const QString& format);  // %d %f %n %m %g %e, width and precision
QString format_date_time(const QDateTime& value, const QString& pattern);
// Edit-mask formatting ("99.999-999;0;_"): mask characters take the text's characters in turn.
QString format_mask_text(const QString& mask, const QString& text);

}  // namespace qurlex::report
