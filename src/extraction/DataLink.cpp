#include "extraction/DataLink.h"

#include "app/FilePaths.h"
#include "extraction/OdbcConnection.h"
#include "store/FileCheck.h"
#include "store/Messenger.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <exception>

namespace qurlex {

namespace {

DatalinkResult last_result;

// A number as an SQL numeric literal writes it: optional sign, digits with an optional point,
// optional exponent. Hexadecimal and other forms are left to text binding.
bool is_plain_number(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(\A[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\z)"));
    return number.match(text).hasMatch();
}

// The bound value for a Number binding: a whole number when it is one and fits, otherwise a
// real number, as the database reads the same literal.
OdbcParameter number_parameter(const QString& value)
{
    const QString text = value.trimmed();
    bool whole = false;
    const qint64 integer = text.toLongLong(&whole);
    if (whole)
        return integer;
    return text.toDouble();
}

OdbcParameter parameter_of(const datalink_query& query)
{
    switch (query.binding) {
    case datalink_query::Binding::Text:
        return query.bound_value;
    case datalink_query::Binding::Number:
        return number_parameter(query.bound_value);
    case datalink_query::Binding::None:
        break;
    }
    return {};
}

// Runs the query and fills `result`; returns the row count. Throws DataError on any failure.
int run_query(const QString& dsn_path, const datalink_query& query, DatalinkResult& result)
{
    OdbcConnection connection;
    connection.open(QStringLiteral("filedsn=") + dsn_path);
    OdbcStatement statement(connection);
    statement.prepare(query.sql_text);
    statement.execute(parameter_of(query));
    result.column_names = statement.column_names();
    int rows = 0;
    while (statement.fetch()) {
        if (rows == 0) {
            for (int column = 0; column < result.column_names.size(); ++column)
                result.first_row << statement.value(column);
        }
        if (rows < INT_MAX)
            ++rows;
    }
    return rows;
}

}  // namespace

datalink_query substitute_sql(const QString& sql, const QString& value)
{
    datalink_query query;
    query.sql_text = sql;
    qsizetype open = sql.indexOf(QLatin1Char('{'));
    qsizetype close = sql.indexOf(QLatin1Char('}'));
    if (open < 0 || close < open)
        return query;
    const bool quoted = open > 0 && sql.at(open - 1) == QLatin1Char('\'') && close + 1 < sql.size()
                        && sql.at(close + 1) == QLatin1Char('\'');
    if (quoted) {
        --open;
        ++close;
    }
    query.sql_text = sql.left(open) + QLatin1Char('?') + sql.mid(close + 1);
    query.bound_value = value;
    query.binding = !quoted && is_plain_number(value.trimmed()) ? datalink_query::Binding::Number
                                                                : datalink_query::Binding::Text;
    return query;
}

int execute_datalink_sql(const QString& dsn_file, const datalink_query& query)
{
    last_result = DatalinkResult();
    const QString path = fix_path(dsn_file, QString());
    if (!QFileInfo(path).isFile()) {
        LocalMessage(QStringLiteral("File Not Found"), path, 0);
        return -1;
    }
    // The driver reads the file itself: it gets only what passes the program's file check.
    if (const QString problem = input_file_problem(path, InputKind::DsnFile); !problem.isEmpty()) {
        LocalMessage(QStringLiteral("Cannot Read DSN File"), problem, 0);
        return -1;
    }
    DatalinkResult result;
    try {
        const int rows = run_query(path, query, result);
        last_result = std::move(result);
        return rows;
    } catch (const std::exception&) {
        // Whatever went wrong on the data source's side, the item simply gets no linked values.
        return -1;
    }
}

QString DatalinkResult::value(const QString& column) const
{
    for (qsizetype i = 0; i < column_names.size() && i < first_row.size(); ++i) {
        if (column_names.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return first_row.at(i);
    }
    return QString();
}

const DatalinkResult& datalink_result()
{
    return last_result;
}

}  // namespace qurlex
