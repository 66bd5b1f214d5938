// Data links over a real ODBC driver: the SQLite ODBC driver on a small database written here,
// reached through a file DSN written here.

#include "extraction/DataLink.h"
#include "store/QurLexTypes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace qurlex;
using Binding = datalink_query::Binding;

Q_DECLARE_METATYPE(datalink_query::Binding)

namespace {

// A long value whose UTF-16 form crosses the ODBC layer's read pieces, with a surrogate pair
// split across the first boundary.
QString long_value()
{
    // Builds 4094 ASCII units, the surrogate pair, 30000 copies of one UTF-16 unit and then "END",
    // so the whole value is 34099 UTF-16 units long. Row 14 stores it as Descr, and
    // long_values_are_read_whole compares it unit for unit.
    return QString(4094, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80")
           + QString(30000, QChar(0x00DF)) + QStringLiteral("END");
}

// A temporary folder with tools.sqlite and a file DSN for it (tools.dsn).
class ToolDatabase {
public:
    // Writes the database first and then the DSN that names it. Each test function, and each data
    // row, gets a new instance from init(), so every row starts from the same three tools.
    ToolDatabase()
    {
        write_database();
        // The driver is named "SQLite3", so the driver manager must know a driver by that name;
        // initTestCase skips everything when the manager's configuration file is absent.
        dsn_ = write_dsn(QStringLiteral("tools.dsn"), QStringLiteral("SQLite3"), database_file());
    }
    QString database_file() const { return dir_.filePath(QStringLiteral("tools.sqlite")); }
    const QString& dsn() const { return dsn_; }

    // Writes a file DSN naming `driver` and `database`; NoCreat keeps a missing database missing.
    QString write_dsn(const QString& name, const QString& driver, const QString& database) const
    {
        // The DSN is written in the temporary folder beside the database. The DSN-failure tests
        // rely on this by writing extra files there under other names.
        const QString path = dir_.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // arg(driver, database) fills %1 and %2 as given. The failure tests use this to write DSNs
        // that name a driver or a database file that does not exist.
        file.write(QStringLiteral("[ODBC]\nDRIVER=%1\nDatabase=%2\nNoCreat=1\n").arg(driver, database).toUtf8());
        return path;
    }
    QString path_of(const QString& name) const { return dir_.filePath(name); }

private:
    void write_database() const
    {
        // Uses a fixed connection name. This works because the connection is removed again before
        // the constructor returns, so the next instance can add it anew.
        const QString connection = QStringLiteral("datalink_fixture");
        {
            // The inner block ends the QSqlDatabase and QSqlQuery objects before removeDatabase.
            // Qt expects no handle to a connection to be alive when that connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(database_file());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE tools (ToolNo INTEGER, Code TEXT, Diameter REAL, "
                                          "Name TEXT, Descr TEXT, Notes TEXT)")));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO tools VALUES (?, ?, ?, ?, ?, ?)")));
            // Row 12 carries a quote in Descr, which the hostile-value test finds. Row 13 has a
            // non-ASCII Descr and a NULL Notes. Row 14 holds the long value. The expected row
            // counts in the tests below all follow from these three rows.
            const QVariantList rows[] = {
                {12, QStringLiteral("12"), 12.0, QStringLiteral("FLAT 12"), QStringLiteral("O'Brien"),
                 QStringLiteral("sharp")},
                {13, QStringLiteral("13"), 6.8, QStringLiteral("DRILL 6.8"),
                 QString::fromUtf8("Fr\xC3\xA4ser \xC3\x98" "6.8 \xE2\x82\xAC"), QVariant()},
                {14, QStringLiteral("14"), 3.0, QStringLiteral("BALL 3"), long_value(), QStringLiteral("x")},
            };
            // Binds each column by position and runs the prepared insert once per row, so the
            // table holds exactly three rows.
            for (const QVariantList& row : rows) {
                for (int i = 0; i < row.size(); ++i)
                    q.bindValue(i, row.at(i));
                QVERIFY(q.exec());
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // QTemporaryDir deletes the folder with the database and every DSN written into it when the
    // fixture is destroyed in cleanup().
    QTemporaryDir dir_;
    QString dsn_;
};

}  // namespace

class TestDataLink : public QObject {
    Q_OBJECT

private:
    // Owned by the test: created in init() and deleted in cleanup() around each test function and
    // data row.
    ToolDatabase* db_ = nullptr;

    // Fills the first placeholder of sql with value, then runs it against the fixture's DSN. It
    // returns what execute_datalink_sql returns: the row count, or -1 on failure or refusal.
    int run(const QString& sql, const QString& value) { return execute_datalink_sql(db_->dsn(), substitute_sql(sql, value)); }

    // Counts the tools through a data link and gives -1 when that query does not return exactly
    // one row. It replaces datalink_result(), so callers read any earlier result before calling
    // it.
    int tool_rows()
    {
        if (run(QStringLiteral("SELECT COUNT(*) AS n FROM tools"), QString()) != 1)
            return -1;
        return datalink_result().value(QStringLiteral("n")).toInt();
    }

private slots:
    void initTestCase()
    {
        // Skips every test in this class when the ODBC driver manager's configuration file is
        // absent, since no driver could then be found.
        if (!QFile::exists(QStringLiteral("/etc/odbcinst.ini")))
            QSKIP("no ODBC driver manager configuration on this machine");
    }
    void init() { db_ = new ToolDatabase; }
    void cleanup()
    {
        delete db_;
        db_ = nullptr;
    }

    // The bound column is compared only when the binding is not None (see the check after
    // substitute_sql), so rows that bind nothing give an empty string there.
    void substitute_sql_builds_the_query_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql_text");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<Binding>("binding");

        const QString v = QStringLiteral("T12");
        QTest::newRow("no brace runs unchanged with nothing bound")
            << "SELECT * FROM tools" << v << "SELECT * FROM tools" << QString() << Binding::None;
        QTest::newRow("empty SQL stays empty") << QString() << v << QString() << QString() << Binding::None;
        QTest::newRow("placeholder text between the braces is ignored")
            << "SELECT * FROM t WHERE a = {TOOL NO}" << v << "SELECT * FROM t WHERE a = ?" << v << Binding::Text;
        QTest::newRow("empty braces are a placeholder") << "WHERE a={}" << v << "WHERE a=?" << v << Binding::Text;
        QTest::newRow("only the first placeholder is filled")
            << "WHERE a = {A} AND b = {B}" << v << "WHERE a = ? AND b = {B}" << v << Binding::Text;
        QTest::newRow("quotes around the placeholder belong to it")
            << "WHERE n = '{NAME}' AND x = 1" << v << "WHERE n = ? AND x = 1" << v << Binding::Text;
        QTest::newRow("quoted number stays text")
            << "WHERE n = '{T}'" << "12" << "WHERE n = ?" << "12" << Binding::Text;
        QTest::newRow("placeholder inside a longer literal binds the whole literal")
            << "WHERE n = '{T} '" << v << "WHERE n = ?" << "T12 " << Binding::Text;
        QTest::newRow("LIKE pattern around the placeholder is bound with the value in it")
            << "WHERE n LIKE '%{T}%' AND x = 1" << v << "WHERE n LIKE ? AND x = 1" << "%T12%" << Binding::Text;
        QTest::newRow("doubled quote in the literal is one quote in the bound text")
            << "WHERE n = 'O''{T}'" << v << "WHERE n = ?" << "O'T12" << Binding::Text;
        // The quoted 'a' stands before the placeholder and is not joined to it, so the bare {T} is
        // filled with "12" and bound as a number.
        QTest::newRow("literal before the placeholder is not its literal")
            << "WHERE n = 'a' AND m = {T}" << "12" << "WHERE n = 'a' AND m = ?" << "12" << Binding::Number;
        // A quote that follows the placeholder, with none before it, is not taken into the
        // placeholder: only {T} becomes ?, and the quote stays in the text.
        QTest::newRow("placeholder at the very start") << "{T}'" << v << "?'" << v << Binding::Text;
        QTest::newRow("whole number in numeric place is bound as a number")
            << "WHERE a = {T}" << "12" << "WHERE a = ?" << "12" << Binding::Number;
        QTest::newRow("signed real number is bound as a number")
            << "WHERE a = {T}" << "-6.80" << "WHERE a = ?" << "-6.80" << Binding::Number;
        QTest::newRow("number with exponent is bound as a number")
            << "WHERE a = {T}" << "1.5E3" << "WHERE a = ?" << "1.5E3" << Binding::Number;
        // Only plain decimal forms with an optional sign, point and exponent count as numbers.
        // "0x1F" is bound as text.
        QTest::newRow("hexadecimal is not a plain number")
            << "WHERE a = {T}" << "0x1F" << "WHERE a = ?" << "0x1F" << Binding::Text;
        QTest::newRow("empty value in numeric place is text")
            << "WHERE a = {T}" << QString() << "WHERE a = ?" << QString() << Binding::Text;
        QTest::newRow("value with SQL is kept out of the text")
            << "WHERE a = {T}" << "1; DROP TABLE t" << "WHERE a = ?" << "1; DROP TABLE t" << Binding::Text;
        // These three rows need a { followed later by a }. If either is missing, or the first }
        // comes before the first {, nothing is replaced and nothing is bound.
        QTest::newRow("opening brace without closing one runs unchanged")
            << "WHERE a = {T" << v << "WHERE a = {T" << QString() << Binding::None;
        QTest::newRow("closing brace before the opening one runs unchanged")
            << "WHERE a = } AND b = {T" << v << "WHERE a = } AND b = {T" << QString() << Binding::None;
        QTest::newRow("first closing brace before the first opening one runs unchanged")
            << "a } b {T} c" << v << "a } b {T} c" << QString() << Binding::None;
    }
    void substitute_sql_builds_the_query()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        const datalink_query query = substitute_sql(sql, value);
        QTEST(query.sql_text, "sql_text");
        QTEST(query.binding, "binding");
        // With nothing bound, the bound value has no meaning, so it is compared only when there is
        // a binding.
        if (query.binding != Binding::None)
            QTEST(query.bound_value, "bound");
    }

    // Each row gives placeholder SQL with its value, and the same query with the value written in
    // by hand. The test runs both and requires the same rows, columns and first row, so binding
    // must match what the literal query would select.
    void placeholder_selects_the_rows_the_literal_selects_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal_sql");
        QTest::addColumn<int>("rows");

        QTest::newRow("whole number against an integer column")
            << "SELECT Name FROM tools WHERE ToolNo = {T}" << "13"
            << "SELECT Name FROM tools WHERE ToolNo = 13" << 1;
        QTest::newRow("whole number in an expression without affinity")
            << "SELECT Name FROM tools WHERE ToolNo + 0 = {T}" << "13"
            << "SELECT Name FROM tools WHERE ToolNo + 0 = 13" << 1;
        // Code is a TEXT column. The literal 14 matches the stored text '14', so the value bound
        // as a number must select that row too.
        QTest::newRow("whole number against a text column")
            << "SELECT Name FROM tools WHERE Code = {T}" << "14"
            << "SELECT Name FROM tools WHERE Code = 14" << 1;
        QTest::newRow("real number against a real column")
            << "SELECT Name FROM tools WHERE Diameter = {D}" << "6.8"
            << "SELECT Name FROM tools WHERE Diameter = 6.8" << 1;
        // "12.0" is bound as a number and equals the integer 12 in ToolNo, just as the literal
        // 12.0 does.
        QTest::newRow("real number written as a whole one")
            << "SELECT Name FROM tools WHERE ToolNo = {T}" << "12.0"
            << "SELECT Name FROM tools WHERE ToolNo = 12.0" << 1;
        QTest::newRow("number in a range")
            << "SELECT Name FROM tools WHERE ToolNo > {T} ORDER BY ToolNo" << "12"
            << "SELECT Name FROM tools WHERE ToolNo > 12 ORDER BY ToolNo" << 2;
        QTest::newRow("quoted text placeholder")
            << "SELECT ToolNo FROM tools WHERE Name = '{NAME}'" << "DRILL 6.8"
            << "SELECT ToolNo FROM tools WHERE Name = 'DRILL 6.8'" << 1;
        QTest::newRow("quoted number against a text column")
            << "SELECT Name FROM tools WHERE Code = '{T}'" << "12"
            << "SELECT Name FROM tools WHERE Code = '12'" << 1;
        QTest::newRow("quoted non-ASCII text")
            << "SELECT ToolNo FROM tools WHERE Descr = '{D}'" << QString::fromUtf8("Fr\xC3\xA4ser \xC3\x98" "6.8 \xE2\x82\xAC")
            << QString::fromUtf8("SELECT ToolNo FROM tools WHERE Descr = 'Fr\xC3\xA4ser \xC3\x98" "6.8 \xE2\x82\xAC'") << 1;
        // "T13" is not a number, so it is bound as text. Like the literal 'T13', it selects no row
        // of the integer ToolNo column.
        QTest::newRow("text in numeric place matches nothing")
            << "SELECT Name FROM tools WHERE ToolNo = {T}" << "T13"
            << "SELECT Name FROM tools WHERE ToolNo = 'T13'" << 0;
        QTest::newRow("placeholder inside a LIKE pattern")
            << "SELECT ToolNo FROM tools WHERE Name LIKE '%{T}%'" << "6.8"
            << "SELECT ToolNo FROM tools WHERE Name LIKE '%6.8%'" << 1;
        // Only the first brace pair is filled, so '{x}' stays literal text. No name equals it, so
        // row 12 is still selected.
        QTest::newRow("second brace pair stays literal text")
            << "SELECT Name FROM tools WHERE ToolNo = {T} AND Name <> '{x}'" << "12"
            << "SELECT Name FROM tools WHERE ToolNo = 12 AND Name <> '{x}'" << 1;
        // The value is unused when there is no placeholder, so all three tools come back.
        QTest::newRow("SQL without placeholder runs unchanged")
            << "SELECT Name FROM tools ORDER BY ToolNo" << "99"
            << "SELECT Name FROM tools ORDER BY ToolNo" << 3;
    }
    void placeholder_selects_the_rows_the_literal_selects()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QFETCH(QString, literal_sql);
        test::RecordingMessenger messages;

        // The literal query runs first and must give the row's expected count, so a wrong expected
        // count is not hidden by two equally wrong runs.
        const int literal_rows = run(literal_sql, QString());
        // The result is copied because the next run replaces datalink_result(), as
        // missing_dsn_file_says_so_with_the_resolved_path shows.
        const DatalinkResult literal = datalink_result();
        QTEST(literal_rows, "rows");
        const int rows = run(sql, value);
        QCOMPARE(rows, literal_rows);
        QCOMPARE(datalink_result().column_names, literal.column_names);
        QCOMPARE(datalink_result().first_row, literal.first_row);
        // No message may appear on either run.
        QVERIFY(messages.messages.isEmpty());
    }

    // Each value would change a literal query if written straight into it. The expected count is
    // what the text would select when compared as one whole value.
    void hostile_value_never_changes_the_query_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");

        const QString by_text = QStringLiteral("SELECT ToolNo FROM tools WHERE Descr = '{D}'");
        const QString by_number = QStringLiteral("SELECT ToolNo FROM tools WHERE ToolNo = {T}");
        QTest::newRow("statement and comment in a text place") << by_text << "1; DROP TABLE tools; --" << 0;
        QTest::newRow("statement and comment in a numeric place") << by_number << "1; DROP TABLE tools; --" << 0;
        // This value equals row 12's Descr. A quote inside a bound value is plain data, so exactly
        // that row is found.
        QTest::newRow("quote inside a text value finds its row") << by_text << "O'Brien" << 1;
        QTest::newRow("always-true condition in a text place") << by_text << "' OR '1'='1" << 0;
        // "12 OR 1=1" is not a plain number, so it is bound as text and selects no integer ToolNo.
        QTest::newRow("always-true condition in a numeric place") << by_number << "12 OR 1=1" << 0;
        QTest::newRow("second statement in a numeric place") << by_number << "12; DELETE FROM tools" << 0;
        QTest::newRow("parameter marker and braces as a value") << by_text << "? {D} ?" << 0;
        QTest::newRow("statement in a LIKE pattern")
            << "SELECT ToolNo FROM tools WHERE Name LIKE '%{T}%'" << "'; DELETE FROM tools; --" << 0;
    }
    void hostile_value_never_changes_the_query()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        QFETCH(int, rows);
        // Beyond the row count, the result must still name only ToolNo, and all three tools must
        // be left, which tool_rows() checks.
        QCOMPARE(run(sql, value), rows);
        QCOMPARE(datalink_result().column_names, QStringList{QStringLiteral("ToolNo")});
        QCOMPARE(tool_rows(), 3);
    }

    void missing_dsn_file_says_so_with_the_resolved_path()
    {
        test::RecordingMessenger messages;
        // A successful run first leaves columns in the result, so the last check can show that a
        // failed run clears them.
        QCOMPARE(run(QStringLiteral("SELECT Name FROM tools"), QString()), 3);
        const QString missing = db_->path_of(QStringLiteral("nowhere.dsn"));
        // A DSN file that does not exist gives -1 and one message. Its detail is the path that was
        // looked for, which here is already absolute.
        QCOMPARE(execute_datalink_sql(missing, substitute_sql(QStringLiteral("SELECT 1"), QString())), -1);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.at(0).text, QStringLiteral("File Not Found"));
        QCOMPARE(messages.messages.at(0).detail, missing);
        QCOMPARE(messages.messages.at(0).kind, 0);
        QVERIFY(datalink_result().column_names.isEmpty());  // the previous run's columns are gone
    }

    void bare_dsn_name_is_looked_for_in_the_data_folder()
    {
        test::RecordingMessenger messages;
        // user_data_path is a shared global. It is saved, pointed at the fixture's folder for the
        // two runs, and restored before any QCOMPARE, because a failed QCOMPARE returns from the
        // function and would leave it changed for later tests.
        const QString saved = user_data_path;
        user_data_path = QFileInfo(db_->dsn()).absolutePath() + QLatin1Char('/');
        const datalink_query query = substitute_sql(QStringLiteral("SELECT Name FROM tools WHERE ToolNo = {T}"),
                                                    QStringLiteral("14"));
        // A name with no folder is looked for in user_data_path, so "tools.dsn" finds the
        // fixture's DSN. "other.dsn" fails, and its message detail is that folder plus the name.
        const int rows = execute_datalink_sql(QStringLiteral("tools.dsn"), query);
        const int missing = execute_datalink_sql(QStringLiteral("other.dsn"), query);
        // The folder is kept before the restore so the expected detail can be built after
        // user_data_path is set back.
        const QString folder = user_data_path;
        user_data_path = saved;
        QCOMPARE(rows, 1);
        QCOMPARE(missing, -1);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("File Not Found")});
        QCOMPARE(messages.messages.at(0).detail, folder + QStringLiteral("other.dsn"));
    }

    // The path goes into the connection string in braces, so a folder name with ";", "=" or
    // braces does not end or change it.
    void dsn_file_in_a_folder_with_separators()
    {
        // The folder name contains a semicolon, an equals sign, a space and braces, all of which
        // have meaning inside an ODBC connection string.
        const QString folder = db_->path_of(QStringLiteral("a;b=c {x}"));
        QVERIFY(QDir().mkpath(folder));
        const QString dsn = folder + QStringLiteral("/tools.dsn");
        // The copied DSN still names the fixture's database by its absolute path, so only the
        // DSN's own folder differs.
        QVERIFY(QFile::copy(db_->dsn(), dsn));
        QCOMPARE(execute_datalink_sql(dsn, substitute_sql(QStringLiteral("SELECT Name FROM tools"), QString())), 3);
    }

    void missing_dsn_file_is_told_once_per_run()
    {
        test::RecordingMessenger messages;
        // The same missing path is used for all three runs. Within one run only the first failure
        // is told; begin_datalink_run starts a new run, which is told again.
        const QString missing = db_->path_of(QStringLiteral("nowhere.dsn"));
        const datalink_query query = substitute_sql(QStringLiteral("SELECT 1"), QString());
        begin_datalink_run();
        QCOMPARE(execute_datalink_sql(missing, query), -1);
        QCOMPARE(execute_datalink_sql(missing, query), -1);
        QCOMPARE(messages.messages.size(), 1);
        begin_datalink_run();
        QCOMPARE(execute_datalink_sql(missing, query), -1);
        QCOMPARE(messages.messages.size(), 2);
    }

    // A data link only reads. What would write, or run a second statement, is refused before
    // it reaches the data source, with a message naming the item; the tools stay.
    void only_a_single_read_statement_runs_data()
    {
        QTest::addColumn<QString>("sql");
        // Every row's placeholder is filled with "12", so rows that are allowed select tool 12 and
        // give 1.
        QTest::addColumn<int>("rows");  // -1: refused
        QTest::newRow("DELETE is refused") << "DELETE FROM tools WHERE ToolNo <> {T}" << -1;
        QTest::newRow("UPDATE is refused") << "UPDATE tools SET Name = 'x' WHERE ToolNo = {T}" << -1;
        QTest::newRow("two statements separated by ; are refused")
            << "SELECT Name FROM tools WHERE ToolNo = {T}; DELETE FROM tools" << -1;
        QTest::newRow("WITH before a DELETE is refused")
            << "WITH t AS (SELECT 1) DELETE FROM tools WHERE ToolNo = {T}" << -1;
        QTest::newRow("SELECT INTO is refused") << "SELECT * INTO copy FROM tools WHERE ToolNo = {T}" << -1;
        QTest::newRow("DROP after a comment is refused") << "/* look up */ DROP TABLE tools" << -1;
        QTest::newRow("ATTACH is refused") << "ATTACH DATABASE 'x.db' AS x" << -1;
        QTest::newRow("unclosed comment is refused") << "SELECT Name FROM tools /* {T}" << -1;
        QTest::newRow("SELECT runs") << "SELECT Name FROM tools WHERE ToolNo = {T}" << 1;
        // A single closing semicolon is allowed as the end of the one statement. Anything after a
        // semicolon counts as a second statement, as the row above shows.
        QTest::newRow("one closing ; is allowed") << "SELECT Name FROM tools WHERE ToolNo = {T};" << 1;
        QTest::newRow("WITH ... SELECT runs")
            << "WITH t AS (SELECT ToolNo, Name FROM tools) SELECT Name FROM t WHERE ToolNo = {T}" << 1;
        // Writing words and a semicolon inside a string literal, and a quoted column name, are not
        // taken as statements.
        QTest::newRow("writing words inside literals and quoted names are text")
            << "SELECT Name AS \"Delete\" FROM tools WHERE Name <> 'DROP; DELETE' AND ToolNo = {T}" << 1;
    }
    void only_a_single_read_statement_runs()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        test::RecordingMessenger messages;
        // Starts a run before each row, so each row's refusal begins its own run.
        begin_datalink_run();
        // The third argument names the item the data link belongs to. Refusal messages put it at
        // the start of their detail as Item "TOOL": .
        QCOMPARE(execute_datalink_sql(db_->dsn(), substitute_sql(sql, QStringLiteral("12")), QStringLiteral("TOOL")),
                 rows);
        if (rows < 0) {
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("Data Link Refused")});
            QVERIFY2(messages.messages.at(0).detail.startsWith(QStringLiteral("Item \"TOOL\": ")),
                     qPrintable(messages.messages.at(0).detail));
        } else {
            QVERIFY(messages.messages.isEmpty());
        }
        // All three tools must remain for every row. This shows that refused statements never
        // reached the database and that allowed ones changed nothing.
        QCOMPARE(tool_rows(), 3);
    }

    void query_without_rows_gives_zero_and_its_columns()
    {
        // No tool has number 99, so the count is 0. The result still names the selected columns,
        // while the first row stays empty and any value read from it is empty.
        QCOMPARE(run(QStringLiteral("SELECT Name, Descr FROM tools WHERE ToolNo = {T}"), QStringLiteral("99")), 0);
        QCOMPARE(datalink_result().column_names, (QStringList{QStringLiteral("Name"), QStringLiteral("Descr")}));
        QVERIFY(datalink_result().first_row.isEmpty());
        QCOMPARE(datalink_result().value(QStringLiteral("Name")), QString());
    }

    // Rows with an empty DSN name use the fixture's DSN. A DSN name with an empty driver is
    // written as an empty file. Any other DSN name is written with the given driver and database
    // file, or with the fixture's database when the file column is empty.
    void failure_gives_minus_one_without_a_message_data()
    {
        QTest::addColumn<QString>("dsn_name");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("sql");

        const QString ok_sql = QStringLiteral("SELECT Name FROM tools WHERE ToolNo = {T}");
        QTest::newRow("bad SQL") << QString() << QString() << QString() << "SELECT Name FRM tools WHERE {T}";
        QTest::newRow("missing table") << QString() << QString() << QString() << "SELECT * FROM drills WHERE n = {T}";
        QTest::newRow("empty SQL") << QString() << QString() << QString() << QString();
        QTest::newRow("DSN naming a missing driver") << "nodriver.dsn" << "NoSuchDriver" << QString() << ok_sql;
        // The DSN sets NoCreat=1, so the driver does not create missing.sqlite; the test checks
        // afterwards that the file is still absent.
        QTest::newRow("DSN naming a missing database") << "nodb.dsn" << "SQLite3" << "missing.sqlite" << ok_sql;
        QTest::newRow("empty DSN file") << "empty.dsn" << QString() << QString() << ok_sql;
    }
    void failure_gives_minus_one_without_a_message()
    {
        QFETCH(QString, dsn_name);
        QFETCH(QString, driver);
        QFETCH(QString, database);
        QFETCH(QString, sql);
        test::RecordingMessenger messages;
        QString dsn = db_->dsn();
        // An empty file is opened for writing and then closed when it goes out of scope, so the
        // DSN exists but holds nothing.
        if (!dsn_name.isEmpty() && driver.isEmpty()) {
            dsn = db_->path_of(dsn_name);
            QFile file(dsn);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (!dsn_name.isEmpty()) {
            const QString db_file = database.isEmpty() ? db_->database_file() : db_->path_of(database);
            dsn = db_->write_dsn(dsn_name, driver, db_file);
        }
        // A good run first fills the result, so the checks after the failure show that it was
        // cleared.
        QCOMPARE(run(QStringLiteral("SELECT Name FROM tools"), QString()), 3);

        QCOMPARE(execute_datalink_sql(dsn, substitute_sql(sql, QStringLiteral("12"))), -1);
        // Unlike a missing DSN file, these failures show no message; only the -1 and the emptied
        // result tell of them.
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(datalink_result().column_names.isEmpty());
        QVERIFY(datalink_result().first_row.isEmpty());
        if (!database.isEmpty())
            QVERIFY(!QFileInfo::exists(db_->path_of(database)));
    }

    void columns_come_in_result_order_with_the_first_row()
    {
        // ToolNo >= 13 selects tools 13 and 14. DESC puts 14 first, so the first row is Notes "x",
        // ToolNo 14 under the alias Number, "BALL 3" and a Diameter of 3.0.
        const int rows = run(QStringLiteral("SELECT Notes, ToolNo AS Number, Name, Diameter FROM tools "
                                            "WHERE ToolNo >= {T} ORDER BY ToolNo DESC"),
                             QStringLiteral("13"));
        QCOMPARE(rows, 2);
        const DatalinkResult& result = datalink_result();
        QCOMPARE(result.column_names, (QStringList{QStringLiteral("Notes"), QStringLiteral("Number"),
                                                   QStringLiteral("Name"), QStringLiteral("Diameter")}));
        // Every value reads as text. The REAL Diameter 3.0 reads as "3.0" and the INTEGER 14 as
        // "14".
        QCOMPARE(result.first_row, (QStringList{QStringLiteral("x"), QStringLiteral("14"),
                                                QStringLiteral("BALL 3"), QStringLiteral("3.0")}));
        // The lookup finds "Number" when asked for "NUMBER", so column names match regardless of
        // case. An unknown name gives an empty string.
        QCOMPARE(result.value(QStringLiteral("NUMBER")), QStringLiteral("14"));
        QCOMPARE(result.value(QStringLiteral("Missing")), QString());

        QCOMPARE(run(QStringLiteral("SELECT Notes FROM tools WHERE ToolNo = {T}"), QStringLiteral("13")), 1);
        // Tool 13's Notes was stored as NULL. Its one column reads back as an empty string, not as
        // a missing entry.
        QCOMPARE(datalink_result().first_row, QStringList{QString()});  // NULL reads as empty
    }

    void long_values_are_read_whole()
    {
        // Name is selected after the long Descr, so the check on Name also shows that the column
        // after a long value is read correctly.
        QCOMPARE(run(QStringLiteral("SELECT Descr, Name FROM tools WHERE ToolNo = {T}"), QStringLiteral("14")), 1);
        const QString value = datalink_result().value(QStringLiteral("Descr"));
        // Comparing sizes first gives a short failure message when the value was cut. The full
        // comparison then catches any unit read wrongly, such as a split surrogate pair.
        QCOMPARE(value.size(), long_value().size());
        QVERIFY(value == long_value());
        QCOMPARE(datalink_result().value(QStringLiteral("Name")), QStringLiteral("BALL 3"));
    }
};

QTEST_GUILESS_MAIN(TestDataLink)
#include "test_datalink.moc"
