/*
 * Holds the pieces the passes share. The run's data module and format window are reached through
 * guards that throw DataError while they are missing. A line's value is cut in two steps: CutText
 * finds where a start or end alternative stands, then cut_between turns the two places into a view
 * of the line, and ValueRule joins the two steps. The rest normalises picture paths, copies a data
 * link's first row into the current record, and reads settings columns as text, flags or encoded
 * rule sets.
 */
#include "extraction/PassRules.h"

#include "extraction/DataLink.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/ResultDataset.h"
#include "store/SettingsTables.h"
#include "store/Table.h"

#include <algorithm>

namespace qurlex {

SettingsTables& run_data_module()
{
    if (!settings_tables)
        throw DataError(QStringLiteral("The settings database is not connected"));
    return *settings_tables;
}

FormatWindowView& run_format_window()
{
    if (!format_view)
        throw DataError(QStringLiteral("The format window does not exist yet"));
    return *format_view;
}

// The not-contain set only rejects lines, so it cannot narrow the search; only the main and
// contains sets compete.
LineFilter LineTest::filter(const ByteFrequency& freq) const
{
    return LineFilter::cheapest({LineFilter::of_set(main), LineFilter::of_set(contains)}, freq);
}

// ---- Cutting ---------------------------------------------------------------------------------

CutText::CutText(QByteArrayView alternative) : written_(alternative.toByteArray())
{
    // Address and pattern forms are read as they stand; only a plain text loses its quotes.
    const bool address = alternative.size() >= 3 && alternative.front() == '^';
    const bool pattern = alternative.size() >= 3 && alternative.contains('@');
    if (!address && !pattern && alternative.size() >= 2)
        inner_ = delete_quotes(alternative).toByteArray();
    // When removing quotes changed nothing, inner_ stays empty, so in() and needed() fall back to
    // the written form.
    if (inner_ == written_)
        inner_.clear();
}

Standing CutText::in(QByteArrayView line) const
{
    if (written_.isEmpty())
        return {};
    // first_pos counts from 1 and gives 0 or less when the text is absent, so at - 1 is the
    // 0-based start.
    if (const qsizetype at = first_pos(written_, line); at > 0)
        return {at - 1, written_.size()};
    if (inner_.isEmpty())
        return {};
    if (const qsizetype at = first_pos(inner_, line); at > 0)
        return {at - 1, inner_.size()};
    return {};
}

QByteArrayView cut_between(QByteArrayView line, Standing b, Standing e, bool include_begin,
                           bool include_end)
{
    if (!b.found())
        return {};
    // For example, in "X=12;Y" with the start "X=" at 0 (size 2) and the end ";" at 4 (size 1),
    // the cut is "12". With include_begin it is "X=12", and with include_end it is "12;".
    const qsizetype stop = e.found() ? e.pos : line.size();
    qsizetype from = b.pos;
    // Clamping to from turns an end text before the start into an empty value instead of a
    // negative length.
    qsizetype to = std::max(stop, from);
    if (!include_begin)
        from = std::min(from + b.size, to);
    if (include_end && e.found()) {
        // A non-empty value ends where the end text begins, so the end text extends it in place.
        if (from == to)
            from = e.pos;
        to = e.pos + e.size;
    }
    return line.sliced(from, to - from);
}

bool ValueRule::value(QByteArrayView line, QByteArrayView& out) const
{
    const Standing b = begin.in(line);
    // A missing end text leaves the default Standing, so the value runs to the end of the line.
    if (!b.found())
        return false;
    out = cut_between(line, b, end.in(line), include_begin, include_end);
    return true;
}

// ---- Pictures and text -----------------------------------------------------------------------

bool is_picture_line(QByteArrayView line)
{
    return first_pos("(PIC ", line) > 0;
}

namespace {

bool is_blank_or_control(QChar c)
{
    // Code 0x20 and everything below it counts as blank, and Other_Control also catches DEL and
    // the C1 controls.
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

QString trimmed_of_controls(const QString& value)
{
    qsizetype from = 0;
    qsizetype to = value.size();
    while (from < to && is_blank_or_control(value.at(from)))
        ++from;
    while (to > from && is_blank_or_control(value.at(to - 1)))
        --to;
    return value.mid(from, to - from);
}

}  // namespace

QString picture_value(const QString& value, const QString& folder, bool add_png)
{
    QString path = trimmed_of_controls(value);
    if (path.isEmpty())
        return path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder is prepended as it stands, with no separator added.
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(folder);
    // The search for "." starts just after the last "/" (or at 0 when there is none), so a dot in
    // a folder name does not count. For example, "a.b/c" becomes "a.b/c.png".
    if (add_png && path.indexOf(QLatin1Char('.'), path.lastIndexOf(QLatin1Char('/')) + 1) < 0)
        path += QStringLiteral(".png");
    return path;
}

QString decode_values(QByteArrayView joined, NcEncoding encoding)
{
    return from_nc_bytes(joined, encoding);
}

// ---- Data links and settings rows ------------------------------------------------------------

void copy_data_link(ResultDataset& table, const QString& item, const QString& dsn, const QString& sql,
                    const QString& value)
{
    const datalink_query query = substitute_sql(sql, value);
    // An empty substituted SQL, a failed link or a result of zero rows leaves the record
    // untouched.
    if (query.sql_text.isEmpty() || execute_datalink_sql(dsn, query, item) <= 0)
        return;
    const DatalinkResult result = datalink_result();
    for (qsizetype i = 0; i < result.column_names.size(); ++i)
        table.set_value(result.column_names.at(i), result.first_row.value(i));
}

QString column_text(const Table& table, QLatin1StringView column)
{
    return table.as_string(QString(column));
}

bool column_flag(const Table& table, QLatin1StringView column)
{
    return table.as_bool(QString(column));
}

search_string_type column_rule(const Table& table, QLatin1StringView column, NcEncoding encoding)
{
    search_string_type rule;
    // The column's text is split into alternatives and encoded in the run's NC encoding, so it
    // matches the run text byte for byte.
    make_string_array(QStringView(column_text(table, column)), rule, encoding);
    return rule;
}

}  // namespace qurlex
