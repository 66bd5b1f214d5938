// Bad input meeting the databases never crashes the program and never damages a stored format:
// a settings database missing a table or a column, damaged, read-only or locked by another
// process, at start-up and under every write a user can start; names and data links holding
// quotes, semicolons and SQL, stored and looked up as typed. Each case runs the program's own
// windows and routines on a throw-away data folder, records the messages, and compares every
// row of the four settings tables before and after.

#include "BadInputRig.h"
#include "app/StartUp.h"
#include "formatwindow/FormatWindow.h"
#include "store/ExchangeFile.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/NewFormat.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "support/ReadOnlyFile.h"
#include "support/StartupSupport.h"
#include "windows/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest>

#include <functional>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// Another process (the sqlite3 shell) holding a lock on the database until released: an
// exclusive lock keeps readers out too, an immediate one (a writer at work) only writers.
class LockHolder {
public:
    enum Mode { Exclusive, Immediate };
    explicit LockHolder(const QString& database_file, Mode mode = Exclusive)
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            return;
        shell_.start(shell, {database_file});
        if (!shell_.waitForStarted())
            return;
        shell_.write(mode == Exclusive ? "BEGIN EXCLUSIVE;\n" : "BEGIN IMMEDIATE;\n");
        shell_.write("SELECT 'locked';\n");
        while (!shell_.readAllStandardOutput().contains("locked") && shell_.waitForReadyRead(5000)) {
        }
        locked_ = shell_.state() == QProcess::Running;
    }
    ~LockHolder() { release(); }
    bool locked() const { return locked_; }
    void release()
    {
        if (shell_.state() != QProcess::Running)
            return;
        shell_.write("ROLLBACK;\n.quit\n");
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(5000))
            shell_.kill();
        shell_.waitForFinished();
    }

private:
    QProcess shell_;
    bool locked_ = false;
};

// Brings the tab holding the widget to the front and types into it, as a user would.
void type_into(QWidget* widget, const QString& keys)
{
    for (QWidget* page = widget; page; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentIndex(tabs->indexOf(page));
    }
    widget->setFocus();
    QTest::keyClicks(widget, keys);
}

// A write the user starts from the windows, run as its handler runs it.
using Write = std::function<void(RunFixture&)>;

struct NamedWrite {
    const char* name;
    Write write;
};

// Every kind of write to the settings tables a user can start.
const NamedWrite kWrites[] = {
    {"save an item",
     [](RunFixture& f) {
         f.editor->ToolsFieldDropdown->setCurrentIndex(0);
         type_into(f.editor->ToolFieldStart, QStringLiteral("X"));
     }},
    {"save the format settings", [](RunFixture& f) { type_into(f.editor->ToolStart, QStringLiteral("X")); }},
    {"import an exchange file",
     [](RunFixture& f) {
         const QString file = f.data.file(QStringLiteral("other.ini"));
         write_bytes(file, "[Config]\nStartOfTool=T\n[ToolCount]\nCount=1\n[Tool1]\nReportField=NEW\n"
                           "Description=NEW\nSeqOrder=1\nDataLinkSQL=x\n");
         guarded([&] { import_settings(file); });
     }},
    {"create a format", [](RunFixture&) { guarded([] { create_new_format(QStringLiteral("NEW")); }); }},
    {"copy the format", [](RunFixture&) { guarded([] { copy_current_format(QStringLiteral("COPY")); }); }},
    {"delete the format", [](RunFixture&) { guarded([] { delete_format(QStringLiteral("MILL")); }); }},
};

}  // namespace

class TestBadDatabase : public BadInputTest {
    Q_OBJECT

private slots:
    // ---- The settings database at start-up ------------------------------------------------

    void start_up_refuses_a_broken_database_data();
    void start_up_refuses_a_broken_database();

    // ---- The settings database failing while the program runs ------------------------------

    void writes_to_a_failing_database_change_nothing_data();
    void writes_to_a_failing_database_change_nothing();

    // ---- Names and data links ---------------------------------------------------------------

    void names_with_quotes_and_sql_are_stored_as_typed_data();
    void names_with_quotes_and_sql_are_stored_as_typed();
    void data_link_values_holding_sql_stay_values();
};

void TestBadDatabase::start_up_refuses_a_broken_database_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("FormatSettings table missing") << "DROP TABLE FormatSettings;" << "FormatSettings";
    QTest::newRow("ListSettings table missing") << "DROP TABLE ListSettings;" << "ListSettings";
    QTest::newRow("FormatName column missing") << "ALTER TABLE FormatSettings DROP COLUMN FormatName;"
                                                << "FormatName";
    QTest::newRow("table pages overwritten") << "junk" << "malformed";
    QTest::newRow("locked by another process") << "lock" << "locked";
}

void TestBadDatabase::start_up_refuses_a_broken_database()
{
    QFETCH(QString, damage);
    QFETCH(QString, mentions);
    TempHome home;
    home.make_data_folder();
    QVERIFY(test::run_sql_script(home.database_file(), test::schema_sql() + QLatin1Char('\n') + test::run_format_sql()));
    std::unique_ptr<LockHolder> lock;
    if (damage == QLatin1String("junk")) {
        QFile file(home.database_file());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 4096);
        file.seek(4096);  // everything after the first page, which holds the schema
        file.write(junk(int(file.size()) - 4096, 7));
    } else if (damage == QLatin1String("lock")) {
        lock = std::make_unique<LockHolder>(home.database_file());
        if (!lock->locked())
            QSKIP("the sqlite3 shell is not installed");
    } else {
        QVERIFY(test::run_sql_script(home.database_file(), damage));
    }
    const QByteArray before = file_bytes(home.database_file());
    PlainMessages messages;
    {
        ProgramWindows windows;
        QVERIFY(!create_program(windows));
        QVERIFY(!windows.main_form);
    }
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts[0].contains(mentions, Qt::CaseInsensitive), qPrintable(messages.texts[0]));
    if (lock)
        lock->release();
    QCOMPARE(file_bytes(home.database_file()), before);
    QVERIFY(!settings_tables);
}

void TestBadDatabase::writes_to_a_failing_database_change_nothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("mentions");
    for (int w = 0; w < int(std::size(kWrites)); ++w) {
        QTest::addRow("locked by another process: %s", kWrites[w].name) << "lock" << w << "locked";
        QTest::addRow("read-only file: %s", kWrites[w].name) << "read-only" << w << "readonly";
    }
    // Without the column the program has no place for the value: the failure comes at its use.
    QTest::addRow("DataLinkSQL column missing: save an item") << "no column" << 0 << "DataLinkSQL";
    QTest::addRow("DataLinkSQL column missing: import an exchange file") << "no column" << 2 << "DataLinkSQL";
}

void TestBadDatabase::writes_to_a_failing_database_change_nothing()
{
    QFETCH(QString, failure);
    QFETCH(int, write);
    QFETCH(QString, mentions);
    const QString drop = failure == QLatin1String("no column")
                             ? QStringLiteral("ALTER TABLE ToolSettings DROP COLUMN DataLinkSQL;\n")
                             : QString();
    RunFixture f(test::run_format_sql() + drop);
    f.editor->show();
    const QString database = f.data.database_file();
    const QStringList before = dump_tables(database);
    std::unique_ptr<LockHolder> lock;
    std::unique_ptr<test::ReadOnlyFile> read_only;
    if (failure == QLatin1String("lock")) {
        lock = std::make_unique<LockHolder>(database, LockHolder::Immediate);
        if (!lock->locked())
            QSKIP("the sqlite3 shell is not installed");
    } else if (failure == QLatin1String("read-only")) {
        read_only = std::make_unique<test::ReadOnlyFile>(database);
        if (!read_only->made())
            QSKIP("the file cannot be made read-only here");
        f.module->DataModuleCreate(f.module.get());  // the program started on the read-only file
    }
    kWrites[write].write(f);
    lock.reset();
    read_only.reset();
    QVERIFY2(!f.messages.messages.isEmpty(), "no message");
    QVERIFY2(f.messages.messages[0].text.contains(mentions, Qt::CaseInsensitive),
             qPrintable(f.messages.texts().join(QStringLiteral(" | "))));
    QCOMPARE(dump_tables(database), before);
}

void TestBadDatabase::names_with_quotes_and_sql_are_stored_as_typed_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("single quotes") << "O'Brien's 'MILL'";
    QTest::newRow("double quotes") << "\"5-AXIS\" \"\"MILL\"\"";
    QTest::newRow("statement after a semicolon") << "M; DROP TABLE FormatSettings; --";
    QTest::newRow("always-true condition") << "x' OR '1'='1";
    QTest::newRow("closing a statement") << "A'); DELETE FROM ToolSettings WHERE ('1'='1";
    QTest::newRow("LIKE wildcards and a backslash") << "%_* ?\\ [a]";
}

void TestBadDatabase::names_with_quotes_and_sql_are_stored_as_typed()
{
    QFETCH(QString, name);
    RunFixture f(two_formats_sql());
    f.editor->show();
    const QString database = f.data.database_file();
    const QStringList others = format_rows(dump_tables(database), QStringLiteral("MILL"))
                               + format_rows(dump_tables(database), QStringLiteral("LATHE"));
    QVERIFY(guarded([&] { create_new_format(name); }));
    QCOMPARE(get_current_format_name(), name);
    // The item name is typed one key at a time (the window turns letters to capitals) and saved
    // at each key.
    f.editor->ToolsFieldDropdown->setCurrentIndex(1);
    type_into(f.editor->ToolDescription, name);
    const QString item = f.editor->ToolDescription->text();
    QCOMPARE(item, name.toUpper());
    type_into(f.editor->ToolFieldStart, QStringLiteral("T"));
    QVERIFY(guarded([&] { copy_current_format(name + QStringLiteral(" copy")); }));
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QStringLiteral(" | "))));
    const QStringList after = dump_tables(database);
    for (const QString& format : {name, name + QStringLiteral(" copy")}) {
        QCOMPARE(rows_in(after, "FormatSettings", format), 1);
        QStringList tools;
        for (const QString& row : format_rows(after, format))
            if (row.startsWith(QLatin1String("ToolSettings|")))
                tools << row;
        QCOMPARE(tools.size(), 1);
        const QStringList cells = tools[0].split(QLatin1Char('|'));
        QCOMPARE(cells.value(3), make_field(item));  // ReportField
        QCOMPARE(cells.value(4), item);              // Description
        QCOMPARE(cells.value(5), QStringLiteral("2"));  // SeqOrder
        QCOMPARE(cells.value(6), QStringLiteral("T"));  // BeginText
    }
    QVERIFY(guarded([&] { delete_format(name); }));
    const QStringList last = dump_tables(database);
    QVERIFY(format_rows(last, name).isEmpty());
    QCOMPARE(rows_in(last, "ToolSettings", name + QStringLiteral(" copy")), 1);
    QCOMPARE(format_rows(last, QStringLiteral("MILL")) + format_rows(last, QStringLiteral("LATHE")), others);
    QVERIFY(f.messages.messages.isEmpty());
}

void TestBadDatabase::data_link_values_holding_sql_stay_values()
{
    // The tool numbers of the program, looked up in a tool database through the tool item's
    // data link: the second and third hold SQL that would match every row or drop the table if
    // it became part of the statement.
    RunFixture f;
    const QString tools_db = f.data.file(QStringLiteral("tools.sqlite"));
    const QString dsn = f.data.file(QStringLiteral("tools.dsn"));
    QVERIFY(test::run_sql_script(tools_db, QStringLiteral("CREATE TABLE tools (Code TEXT, Name TEXT);\n"
                                                          "INSERT INTO tools VALUES ('1', 'FLAT 1');\n"
                                                          "INSERT INTO tools VALUES ('2', 'DRILL 2');\n")));
    QVERIFY(write_bytes(dsn, "[ODBC]\nDRIVER=SQLite3\nDatabase=" + tools_db.toUtf8() + "\nNoCreat=1\n"));
    QVERIFY(test::run_sql_script(f.data.database_file(),
                                 QStringLiteral("UPDATE ToolSettings SET DataLinkDSN = '%1', DataLinkSQL = "
                                                "'SELECT Name FROM tools WHERE Code = ''{T}''' "
                                                "WHERE ReportField = 'TOOL';\n")
                                     .arg(dsn)));
    QVERIFY(write_bytes(f.data.file(QStringLiteral("links.nc")),
                        "O1002 (LINKS)\r\nT1 M6\r\nS100 M3\r\nM5\r\nT1' OR '1'='1 M6\r\nS200 M3\r\nM5\r\n"
                        "T2'; DROP TABLE tools; -- M6\r\nS300 M3\r\nM5\r\nM30\r\n"));
    guarded([&] { f.editor->fill_everything(); });  // the window shows the stored data link
    f.main->FilenameEdit->setText(QStringLiteral("links.nc"));
    QTest::mouseClick(f.main->PreviewButton, Qt::LeftButton);
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QStringLiteral(" | "))));
    QCOMPARE(f.tools().record_count(), 3);
    if (!f.tools().has_field(QStringLiteral("Name")))
        QSKIP("the SQLite ODBC driver is not installed");
    QCOMPARE(f.tools().value(0, QStringLiteral("TOOL")), QStringLiteral("1"));
    QCOMPARE(f.tools().value(0, QStringLiteral("Name")), QStringLiteral("FLAT 1"));
    QCOMPARE(f.tools().value(1, QStringLiteral("TOOL")), QStringLiteral("1' OR '1'='1"));
    QCOMPARE(f.tools().value(1, QStringLiteral("Name")), QString());
    QCOMPARE(f.tools().value(2, QStringLiteral("TOOL")), QStringLiteral("2'; DROP TABLE tools; --"));
    QCOMPARE(f.tools().value(2, QStringLiteral("Name")), QString());
    const QStringList still_there = [&] {
        QStringList rows;
        const QString name = QStringLiteral("bad_input_tools");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(tools_db);
            db.open();
            QSqlQuery q(QStringLiteral("SELECT Code, Name FROM tools ORDER BY Code"), db);
            while (q.next())
                rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }();
    QCOMPARE(still_there, (QStringList{"1=FLAT 1", "2=DRILL 2"}));
}

int main(int argc, char** argv)
{
    QurlexApplication app(argc, argv);
    TestBadDatabase test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_bad_database.moc"
