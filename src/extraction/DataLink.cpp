#include "extraction/DataLink.h"

#include "extraction/OdbcConnection.h"
#include "files/FileCheck.h"
#include "files/FilePaths.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <climits>
#include <exception>

namespace qurlex {

namespace {

DatalinkResult last_result;

// What this run has reported already ("dsn:" + path, "item:" + name).
QSet<QString> reported;

bool first_report(const QString& key)
{
    if (reported.contains(key))
        return false;
    reported.insert(key);
    return true;
}

// A stretch of an SQL text, both ends included; from -1: none.
struct SqlSpan {
    qsizetype from = -1;
    qsizetype to = -1;
    bool found() const { return from >= 0; }
};

// The end (closing character) of the quoted stretch opening at `at` with `quote`, a doubled
// quote standing for one; -1 when it never closes.
qsizetype quoted_end(const QString& sql, qsizetype at, QChar quote)
{
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (sql.at(i) != quote)
            continue;
        if (i + 1 < sql.size() && sql.at(i + 1) == quote && quote != QLatin1Char(']')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// The text literal ('...') that holds the whole placeholder [open, close], if any.
SqlSpan text_literal_around(const QString& sql, qsizetype open, qsizetype close)
{
    for (qsizetype i = 0; i < open; ++i) {
        if (sql.at(i) != QLatin1Char('\''))
            continue;
        const qsizetype end = quoted_end(sql, i, QLatin1Char('\''));
        if (end < 0)
            return {};
        if (end > close)
            return {i, end};
        i = end;
    }
    return {};
}

// A literal's inside as text: a doubled quote is one quote.
QString literal_text(const QString& inside)
{
    return QString(inside).replace(QStringLiteral("''"), QStringLiteral("'"));
}

bool is_word_start(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool is_word_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Words that write, change or leave the database, or run something else: never in a lookup.
bool is_writing_word(const QString& word)
{
    static const QSet<QString> words{
        QStringLiteral("INSERT"),  QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("MERGE"),
        QStringLiteral("CREATE"),  QStringLiteral("DROP"),     QStringLiteral("ALTER"),   QStringLiteral("TRUNCATE"),
        QStringLiteral("ATTACH"),  QStringLiteral("DETACH"),   QStringLiteral("PRAGMA"),  QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"), QStringLiteral("GRANT"),    QStringLiteral("REVOKE"),  QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"), QStringLiteral("CALL"),     QStringLiteral("INTO"),    QStringLiteral("COPY"),
        QStringLiteral("BEGIN"),   QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),
    };
    return words.contains(word);
}

// Skips what holds no words of the statement at `i` (blanks, comments, quoted text and names);
// returns the index after it, or i when there is nothing to skip. -1: it never ends.
qsizetype skip_inert(const QString& sql, qsizetype i)
{
    const QChar c = sql.at(i);
    if (c.isSpace())
        return i + 1;
    if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? sql.size() : end + 1;
    }
    if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? -1 : end + 2;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
        const qsizetype end = quoted_end(sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
        return end < 0 ? -1 : end + 1;
    }
    return i;
}

QString read_statement_refusal(const QString& sql)
{
    const QString only_reads = QStringLiteral("a data link may only read: one SELECT statement (or WITH ... SELECT)");
    QString first_word;
    bool ended = false;  // a ";" has ended the statement
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype next = skip_inert(sql, i);
        if (next < 0)
            return QStringLiteral("a quote or comment is not closed");
        if (next != i) {
            i = next;
            continue;
        }
        if (ended)
            return QStringLiteral("more than one statement; ") + only_reads;
        const QChar c = sql.at(i);
        if (c == QLatin1Char(';')) {
            ended = true;
            ++i;
            continue;
        }
        if (!is_word_start(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < sql.size() && is_word_char(sql.at(end)))
            ++end;
        const QString word = sql.mid(i, end - i).toUpper();
        if (first_word.isEmpty())
            first_word = word;
        if (is_writing_word(word))
            return QStringLiteral("it holds %1; ").arg(word) + only_reads;
        i = end;
    }
    if (first_word != QLatin1String("SELECT") && first_word != QLatin1String("WITH"))
        return only_reads;
    return QString();
}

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
    connection.open(file_dsn_connection(dsn_path));
    connection.set_read_only();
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
    const qsizetype open = sql.indexOf(QLatin1Char('{'));
    const qsizetype close = sql.indexOf(QLatin1Char('}'));
    if (open < 0 || close < open)
        return query;
    const SqlSpan literal = text_literal_around(sql, open, close);
    if (literal.found()) {
        // The value in its place inside the literal; the whole literal is bound, never pasted.
        query.sql_text = sql.left(literal.from) + QLatin1Char('?') + sql.mid(literal.to + 1);
        query.bound_value = literal_text(sql.mid(literal.from + 1, open - literal.from - 1)) + value
                            + literal_text(sql.mid(close + 1, literal.to - close - 1));
        query.binding = datalink_query::Binding::Text;
        return query;
    }
    query.sql_text = sql.left(open) + QLatin1Char('?') + sql.mid(close + 1);
    query.bound_value = value;
    query.binding = is_plain_number(value.trimmed()) ? datalink_query::Binding::Number
                                                     : datalink_query::Binding::Text;
    return query;
}

QString datalink_sql_refusal(const QString& sql)
{
    return read_statement_refusal(sql);
}

void begin_datalink_run()
{
    reported.clear();
}

QString file_dsn_connection(const QString& dsn_path)
{
    return QStringLiteral("filedsn={") + QString(dsn_path).replace(QLatin1Char('}'), QStringLiteral("}}"))
           + QLatin1Char('}');
}

int execute_datalink_sql(const QString& dsn_file, const datalink_query& query, const QString& item)
{
    last_result = DatalinkResult();
    if (query.sql_text.trimmed().isEmpty())
        return -1;  // nothing to run
    if (const QString refusal = datalink_sql_refusal(query.sql_text); !refusal.isEmpty()) {
        if (first_report(QStringLiteral("item:") + item))
            LocalMessage(QStringLiteral("Data Link Refused"),
                         QStringLiteral("Item \"%1\": %2").arg(item, refusal), 0);
        return -1;
    }
    const QString path = fix_path(dsn_file, user_data_path);
    if (!QFileInfo(path).isFile()) {
        if (first_report(QStringLiteral("dsn:") + path))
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
