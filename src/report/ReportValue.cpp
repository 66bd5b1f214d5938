/*
 * Converts report values between number, text, boolean and date-time, and formats them for
 * display. format_value picks a formatter by the display format's kind: format_printf or
 * format_float_picture for numbers, format_date_time for dates, and a two-word split for booleans.
 * The number formatters build their text with '.' and ',' as placeholders (fixed_text) and swap in
 * the locale's or the format's separators only at the end (apply_separators), so grouping and
 * padding never meet locale characters. Dates convert to and from numbers as whole days from a
 * fixed epoch day, with the time of day as the fraction.
 */
#include "report/ReportValue.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace qurlex::report {

namespace {

// The user's locale for decimal points, without thousands grouping (a plain number prints as
// "1234.5", never "1,234.5").
QLocale plain_locale() {
    QLocale locale;
    // Grouping is switched off on top of whatever options the default locale already carries, so a
    // large 'g' number reads "1234567.5" while the locale's decimal point is kept.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

}  // namespace

ReportValue ReportValue::of_number(double v) {
    ReportValue r;
    r.type = Type::Number;
    r.number = v;
    return r;
}

ReportValue ReportValue::of_text(const QString& v) {
    ReportValue r;
    r.type = Type::Text;
    r.text = v;
    return r;
}

ReportValue ReportValue::of_bool(bool v) {
    ReportValue r;
    r.type = Type::Boolean;
    r.boolean = v;
    return r;
}

ReportValue ReportValue::of_date_time(const QDateTime& v, bool date_only, bool time_only) {
    ReportValue r;
    r.type = Type::DateTime;
    r.date_time = v;
    r.date_only = date_only;
    r.time_only = time_only;
    return r;
}

bool text_to_number(const QString& text, double& value) {
    const QString t = text.trimmed();
    // Whitespace-only text counts as no number, not as zero.
    if (t.isEmpty()) return false;
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Infinities and NaN are refused, and `value` is left untouched on any failure.
    if (ok && std::isfinite(v)) value = v;
    return ok && std::isfinite(v);
}

QString ReportValue::to_text() const {
    switch (type) {
    case Type::Null: return {};
    case Type::Text: return text;
    case Type::Boolean: return boolean ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Number: {
        // Whole numbers under 1e15 print through qint64, with no fraction or exponent (3.0 gives
        // "3"). Others use 15 significant digits, which hides binary noise: 0.1 + 0.2 prints
        // "0.3".
        if (number == std::floor(number) && std::fabs(number) < 1e15) return QString::number(qint64(number));
        return plain_locale().toString(number, 'g', 15);
    }
    case Type::DateTime:
        if (time_only) return date_time.time().toString(QStringLiteral("hh:mm:ss"));
        // A time of exactly midnight is taken as a plain date and prints without "00:00:00".
        if (date_only || date_time.time() == QTime(0, 0)) return QLocale().toString(date_time.date(), QLocale::ShortFormat);
        return QLocale().toString(date_time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               date_time.time().toString(QStringLiteral("hh:mm:ss"));
    }
    return {};
}

double ReportValue::to_number(bool* ok) const {
    double v = 0;
    bool good = true;
    switch (type) {
    case Type::Number: v = number; break;
    case Type::Boolean: v = boolean ? 1 : 0; break;
    case Type::Text: good = text_to_number(text, v); break;
    // Days from the epoch plus the fraction of the day: 1900-01-01 at 12:00 is 2 days plus
    // 43200000 / 86400000, giving 2.5. to_date_time reverses this.
    case Type::DateTime: v = double(QDate(1899, 12, 30).daysTo(date_time.date())) +
                             date_time.time().msecsSinceStartOfDay() / 86400000.0;
        break;
    case Type::Null: good = false; break;
    }
    if (ok) *ok = good;
    // A failed conversion always returns 0, so callers that ignore `ok` still get a number.
    return good ? v : 0;
}

bool ReportValue::to_bool() const {
    switch (type) {
    case Type::Boolean: return boolean;
    case Type::Number: return number != 0;
    case Type::Text: {
        const QString t = text.trimmed();
        double v = 0;
        // Numeric text is true when nonzero, so "0" and "0,0" are false. Any other text is true
        // only when it is "true" in any letter case.
        if (text_to_number(t, v)) return v != 0;
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    case Type::DateTime: return date_time.isValid();
    case Type::Null: return false;
    }
    return false;
}

bool ReportValue::to_date_time(QDateTime& out) const {
    if (type == Type::DateTime) {
        out = date_time;
        return out.isValid();
    }
    if (type == Type::Number) {
        // The number is rounded to whole milliseconds and split into days and a remainder: 2.5
        // gives 216000000 ms, that is 2 days plus 43200000 ms, so 1900-01-01 at 12:00.
        const qint64 ms = qint64(std::llround(number * 86400000.0));
        out = QDateTime(QDate(1899, 12, 30).addDays(ms / 86400000), QTime(0, 0)).addMSecs(ms % 86400000);
        return true;
    }
    if (type != Type::Text) return false;
    const QString t = text.trimmed();
    // Tried in order: ISO form, then the locale's short date at midnight, then the locale's short
    // date-time. The first valid result wins.
    out = QDateTime::fromString(t, Qt::ISODate);
    if (!out.isValid()) out = QDateTime(QLocale().toDate(t, QLocale::ShortFormat), QTime(0, 0));
    if (!out.isValid()) out = QLocale().toDateTime(t, QLocale::ShortFormat);
    return out.isValid();
}

// ---- numbers -----------------------------------------------------------------------------------

namespace {

// Puts a separator before each digit whose count of following digits is a multiple of three:
// "1234567" gives "1,234,567". Expects digits only, with no sign or point.
QString group_thousands(const QString& digits, const QString& separator) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// `value` with `decimals` fraction digits, thousands grouped when `group`; '.' and ',' are
// placeholders for the separators, swapped in afterwards.
QString fixed_text(double value, int decimals, bool group, int min_int_digits = 1) {
    // Formats the absolute value so the sign can be decided separately, after rounding.
    QString s = QString::number(std::fabs(value), 'f', decimals);
    QString int_part = s.section(QLatin1Char('.'), 0, 0);
    const QString frac = s.section(QLatin1Char('.'), 1);
    while (int_part.size() < min_int_digits) int_part.prepend(QLatin1Char('0'));
    // A picture whose integer part has no '0' drops a lone zero: "#.00" formats 0.5 as ".50".
    if (min_int_digits == 0 && int_part == QLatin1String("0")) int_part.clear();
    if (group) int_part = group_thousands(int_part, QStringLiteral(","));
    // The minus appears only when some nonzero digit survives rounding, so -0.001 at two decimals
    // prints "0.00", not "-0.00".
    const bool negative = value < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + int_part + (frac.isEmpty() ? QString() : "." + frac);
}

// An empty `thousand` removes the grouping placeholders entirely, which is how %f prints no
// grouping.
QString apply_separators(const QString& text, const QString& decimal, const QString& thousand) {
    QString out;
    for (const QChar c : text) {
        if (c == u'.') out += decimal;
        else if (c == u',') out += thousand;
        else out += c;
    }
    return out;
}

}  // namespace

QString format_printf(double value, const QString& format) {
    // Only the first conversion in `format` is replaced; the text around it is kept as it stands.
    // A format with no conversion returns unchanged.
    static const QRegularExpression spec(QStringLiteral("%(-?)(\\d*)(?:\\.(\\d+))?([dDuUfFnNmMgGeEsS])"));
    const auto m = spec.match(format);
    if (!m.hasMatch()) return format;
    const QChar type = m.captured(4).at(0).toLower();
    // Without a precision, 'g' gets 15 digits and every other type gets 2.
    const int precision = m.captured(3).isEmpty() ? (type == u'g' ? 15 : 2) : m.captured(3).toInt();
    QString body;
    const QLocale locale;
    switch (type.unicode()) {
    case 'd':
    // %d and %u round to the nearest integer and ignore the precision.
    case 'u': body = QString::number(qint64(std::llround(value))); break;
    case 'f': body = apply_separators(fixed_text(value, precision, false), locale.decimalPoint(), {}); break;
    case 'n':
        body = apply_separators(fixed_text(value, precision, true), locale.decimalPoint(), locale.groupSeparator());
        break;
    case 'm':
        body = locale.toCurrencyString(value, locale.currencySymbol(), precision);
        break;
    case 'e': body = QString::number(value, 'E', precision); break;
    case 's': body = ReportValue::of_number(value).to_text(); break;
    default: body = plain_locale().toString(value, 'g', precision); break;
    }
    const int width = m.captured(2).toInt();
    // The width pads only and never cuts: "%8.2f" with 3.14159 gives "    3.14", and "%-8.2f" pads
    // on the right instead.
    if (body.size() < width) body = m.captured(1).isEmpty() ? body.rightJustified(width) : body.leftJustified(width);
    return format.left(m.capturedStart()) + body + format.mid(m.capturedEnd());
}

QString format_float_picture(double value, const QString& picture) {
    // Sections: positive;negative;zero. Quoted parts are literal text.
    QStringList sections = picture.split(QLatin1Char(';'));
    // The negative section is used only when it is present and non-empty; the value then loses its
    // minus, since the section shows the sign itself. "#,##0;(#,##0)" formats -5 as "(5)".
    QString section = sections.value(0);
    bool sign_in_section = false;
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        sign_in_section = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    QString prefix, suffix, digits;
    bool in_quote = false;
    QChar quote;
    // Quoted text and any character other than 0 # . , go to the prefix while no digit character
    // has been seen yet, and to the suffix afterwards.
    for (const QChar c : section) {
        if (in_quote) {
            if (c == quote) in_quote = false;
            else (digits.isEmpty() ? prefix : suffix) += c;
        } else if (c == u'"' || c == u'\'') {
            in_quote = true;
            quote = c;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            digits += c;
        } else {
            (digits.isEmpty() ? prefix : suffix) += c;
        }
    }
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QString int_spec = dot < 0 ? digits : digits.left(dot);
    const QString frac_spec = dot < 0 ? QString() : digits.mid(dot + 1);
    const int min_frac = int(frac_spec.count(QLatin1Char('0')));
    // After the point, '0' digits are always printed and '#' digits only when nonzero. "#,##0.0#"
    // formats 1234.5 first as "1,234.50", and the trailing zero is then stripped to give
    // "1,234.5".
    const int max_frac = min_frac + int(frac_spec.count(QLatin1Char('#')));
    // Any ',' in the integer part turns grouping on, and each '0' there is a required integer
    // digit.
    QString body = fixed_text(sign_in_section ? std::fabs(value) : value, max_frac, int_spec.contains(QLatin1Char(',')),
                              int(int_spec.count(QLatin1Char('0'))));
    if (max_frac > min_frac && body.contains(QLatin1Char('.'))) {
        int strip = 0;
        while (strip < max_frac - min_frac && body.endsWith(QLatin1Char('0'))) body.chop(1), ++strip;
        // A point left with no digits after it goes too: "0.##" formats 3 as "3.00", then "3.",
        // then "3".
        if (body.endsWith(QLatin1Char('.'))) body.chop(1);
    }
    const QLocale locale;
    return prefix + apply_separators(body, locale.decimalPoint(), locale.groupSeparator()) + suffix;
}

// ---- dates -------------------------------------------------------------------------------------

QString format_date_time(const QDateTime& value, const QString& pattern) {
    const QDate d = value.date();
    const QTime t = value.time();
    const QLocale locale;
    QString out;
    // Separators between an hour and "mm" keep this flag, so "hh:mm" prints minutes while "mm/dd"
    // prints the month.
    bool after_hour = false;  // "mm" right after an hour means minutes
    const auto count_of = [&](int i, QChar c) {
        int n = 0;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c) ++n;
        return n;
    };
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
        // pattern.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(pattern[i], i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? int(pattern.size()) : int(end) + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        // Counts the run of the same letter in either case, so "DD" and "dd" behave alike.
        const int n = count_of(i, c);
        switch (c.unicode()) {
        case 'd':
            // Runs of 1 to 4 'd' give the day, the padded day, the short weekday name and the long
            // weekday name; 5 or more give the whole short date.
            if (n >= 5) out += locale.toString(d, QLocale::ShortFormat);
            else out += n == 1 ? QString::number(d.day()) : n == 2 ? QString::asprintf("%02d", d.day())
                                 : n == 3 ? locale.dayName(d.dayOfWeek(), QLocale::ShortFormat)
                                          : locale.dayName(d.dayOfWeek());
            break;
        case 'm':
            if (after_hour && n <= 2) out += n == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute());
            else out += n == 1 ? QString::number(d.month()) : n == 2 ? QString::asprintf("%02d", d.month())
                                 : n == 3 ? locale.monthName(d.month(), QLocale::ShortFormat) : locale.monthName(d.month());
            break;
        // One or two 'y' give the year modulo 100, zero-padded; three or more give the full year.
        case 'y': out += n <= 2 ? QString::asprintf("%02d", d.year() % 100) : QString::number(d.year()); break;
        case 'h': out += n == 1 ? QString::number(t.hour()) : QString::asprintf("%02d", t.hour()); break;
        case 'n': out += n == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute()); break;
        case 's': out += n == 1 ? QString::number(t.second()) : QString::asprintf("%02d", t.second()); break;
        case 'z': out += n >= 3 ? QString::asprintf("%03d", t.msec()) : QString::number(t.msec()); break;
        case 'c': out += locale.toString(d, QLocale::ShortFormat) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss")); break;
        // Unknown characters are copied as a run; the loop advances past the whole run.
        default: out += pattern.mid(i, n); break;
        }
        // Only a run of 'h' sets the flag, and only characters other than the listed separators
        // clear it.
        if (c != u' ' && c != u':' && c != u'.' && c != u'/' && c != u'-') after_hour = c == u'h';
        i += n;
    }
    return out;
}

// Only the picture before the first ';' is used; the other mask parts are ignored. "99.999-999"
// with "12345678" gives "12.345-678".
QString format_mask_text(const QString& mask, const QString& text) {
    const QStringList parts = mask.split(QLatin1Char(';'));
    const QString& picture = parts.value(0);
    static const QString takes = QStringLiteral("09#LlAaCc");
    QString out;
    int next = 0;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        // A backslash makes the next mask character literal; a trailing backslash is dropped.
        if (c == u'\\' && i + 1 < picture.size()) out += picture[++i];
        else if (takes.contains(c)) {
            // Once the text runs out, the remaining placeholders print nothing, and the mask's
            // literals still print.
            if (next < text.size()) out += text[next++];
        } else if (c != u'!' && c != u'>' && c != u'<') out += c;
    }
    // Text beyond the mask's placeholders is appended unchanged.
    return out + text.mid(next);
}

// ---- display formats ---------------------------------------------------------------------------

QString format_value(const ReportValue& value, const DisplayFormat& format, bool hide_zeros) {
    if (value.is_null()) return {};
    if (format.kind == DisplayKind::Text && !hide_zeros) return value.to_text();  // no number needed
    bool numeric = false;
    const double number = value.to_number(&numeric);
    // Zero hides even when it comes from text such as "0", but a false boolean still prints.
    if (hide_zeros && numeric && number == 0 && value.type != ReportValue::Type::Boolean) return {};
    const QString& f = format.format_str;
    switch (format.kind) {
    case DisplayKind::Text: return value.to_text();
    case DisplayKind::Numeric: {
        if (!numeric || f.isEmpty()) return value.to_text();
        // A '%' anywhere selects the printf form; otherwise the format is read as a picture.
        QString text = f.contains(QLatin1Char('%')) ? format_printf(number, f) : format_float_picture(number, f);
        if (!format.decimal_separator.isEmpty() || !format.thousand_separator.isEmpty()) {
            const QLocale locale;
            const QString dec = format.decimal_separator.isEmpty() ? locale.decimalPoint() : format.decimal_separator;
            const QString tho = format.thousand_separator.isEmpty() ? locale.groupSeparator() : format.thousand_separator;
            // The locale's separators are parked as \x01 and \x02 and then turned back into
            // placeholders, so a decimal separator that equals the locale's group separator cannot
            // be mistaken for it. With a thousand_separator of " ", "1,234.50" becomes "1 234.50".
            text = apply_separators(QString(text).replace(locale.decimalPoint(), QStringLiteral("\x01"))
                                        .replace(locale.groupSeparator(), QStringLiteral("\x02"))
                                        .replace(QLatin1Char('\x01'), QLatin1Char('.'))
                                        .replace(QLatin1Char('\x02'), QLatin1Char(',')),
                                    dec, tho);
        }
        return text;
    }
    case DisplayKind::DateTime: {
        QDateTime dt;
        // Values that do not convert to a date, and empty patterns, fall back to the default text.
        if (!value.to_date_time(dt) || f.isEmpty()) return value.to_text();
        return format_date_time(dt, f);
    }
    case DisplayKind::Boolean: {
        // "No,Yes": false takes the first word and true the second; fewer than two words print the
        // default text.
        const QStringList texts = f.split(QLatin1Char(','));
        if (texts.size() < 2) return value.to_text();
        return value.to_bool() ? texts[1] : texts[0];
    }
    }
    return value.to_text();
}

}  // namespace qurlex::report
