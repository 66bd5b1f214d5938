#pragma once
// Data links: an item's extracted value looked up in an outside database through an ODBC file
// DSN and an SQL text with a placeholder. The value never becomes part of the SQL text: it
// reaches the data source only as the query's one bound parameter.

#include <QString>
#include <QStringList>

namespace qurlex {

// A data link's query, ready to run.
struct datalink_query {
    // How bound_value goes to the data source.
    //   None:   sql_text holds no marker of ours; nothing is bound.
    //   Text:   bound as text.
    //   Number: the placeholder stood where a numeric literal goes and the value is a plain
    //           decimal number: bound as a whole or a real number, so it compares as the
    //           literal would, also where the database would not convert a text by itself.
    enum class Binding { None, Text, Number };

    // The SQL text with its placeholder replaced by one "?" marker; the SQL text unchanged when
    // it holds no well-formed placeholder; empty when the SQL text is empty.
    QString sql_text;
    QString bound_value;
    Binding binding = Binding::None;
};

// Builds the query from a stored SQL text and a value. The placeholder is the stretch from the
// first "{" through the first "}", when that "}" comes after the "{"; what stands between the
// braces is ignored. When the placeholder stands inside a text literal in single quotes
// ('{...}', or '%{...}%' for LIKE), the whole literal becomes the bound parameter: its text with
// the value in the placeholder's place. Only the first placeholder is used; later braces stay in
// the text. A "{" without a later first "}" is no placeholder: the text is used unchanged and
// nothing is bound.
datalink_query substitute_sql(const QString& sql, const QString& value);

// Why a data link's SQL text may not run, or empty when it may. A data link only looks values
// up: its text must be one statement that reads (SELECT, or WITH ... SELECT), with nothing after
// a ";" that ends it, and no word that writes or changes the database (INSERT, UPDATE, DELETE,
// CREATE, DROP, ATTACH, PRAGMA, INTO...) outside its literals, quoted names and comments.
QString datalink_sql_refusal(const QString& sql);

// Starts a new run for the messages below: each missing DSN file and each refused item is
// reported once per run (the result tables' definition and the passes of one Preview or Print).
void begin_datalink_run();

// Runs `query` on the data source of the file DSN `dsn_file`, on a connection set read-only
// where the driver supports that. A name without a folder part is looked for in the data folder
// (user_data_path). Returns the number of result rows (0 for none), counted by stepping through
// them; -1 when the SQL text is refused (datalink_sql_refusal: the message "Data Link Refused"
// naming `item`), when the DSN file is missing (the message "File Not Found" with the resolved
// path), or when connecting or the query fails (no message). The two messages come once per run
// (begin_datalink_run) and item or DSN file.
// Every run replaces datalink_result() first, so read one run's result before the next run.
int execute_datalink_sql(const QString& dsn_file, const datalink_query& query, const QString& item = QString());

// The connection string for a file DSN: the path in braces, so ";" and "=" in folder names
// stay part of it.
QString file_dsn_connection(const QString& dsn_path);

// What the last run left readable: its columns and the values of its first row.
struct DatalinkResult {
    QStringList column_names;  // in result order; empty after a failed run
    QStringList first_row;     // one text per column (NULL as empty); empty when there was no row

    // The first row's value of the first column named `column` (without regard to case); empty
    // when there is no such column or no row.
    QString value(const QString& column) const;
};

// The program's one data-link result, replaced by every execute_datalink_sql.
const DatalinkResult& datalink_result();

}  // namespace qurlex
