// Bad input from outside never crashes the program and never damages a stored format: a
// settings database missing a table or a column, damaged, read-only or locked by another
// process; NC programs with NUL bytes, invalid UTF-8, huge lines or CR line ends; malformed
// exchange files; broken templates; names and data links holding quotes, semicolons and SQL.
// Each case runs the program's own windows and routines on a throw-away data folder, records
// the messages, and compares every row of the four settings tables before and after.

#include "app/RunFixture.h"
#include "app/StartUp.h"
#include "formatwindow/FormatWindow.h"
#include "report/ReportExport.h"
#include "reportwindows/PreviewWindow.h"
#include "store/ExchangeFile.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/IniFile.h"
#include "store/NewFormat.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "store/SettingsTables.h"
#include "support/ReadOnlyFile.h"
#include "support/StartupSupport.h"
#include "windows/MainWindow.h"
#include "windows/ReportOutput.h"

#include <QComboBox>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <unistd.h>

using namespace qurlex;
using qurlex::test::PlainMessages;
using qurlex::test::RunFixture;
using qurlex::test::TempHome;

namespace {

// Every row of the four settings tables, every column as text, in ID order: what "every stored
// format as it was" compares. Read over a connection of its own, so the program's table
// objects play no part.
QStringList dump_tables(const QString& database_file)
{
    static int counter = 0;
    const QString name = QStringLiteral("bad_input_dump_%1").arg(++counter);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database_file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            rows << QStringLiteral("cannot open: ") + db.lastError().text();
        for (const char* table : {"FormatSettings", "ToolSettings", "SingleSettings", "ListSettings"}) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)))) {
                rows << QStringLiteral("%1: %2").arg(QLatin1String(table), q.lastError().text());
                continue;
            }
            while (q.next()) {
                QStringList cells{QLatin1String(table)};
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                rows << cells.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool write_bytes(const QString& path, const QByteArray& bytes)
{
    return qurlex::test::write_file(path, bytes);
}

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

// A junk byte string that is the same in every run.
QByteArray junk(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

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

class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_program_state(); }
    void cleanup() { set_messenger(nullptr); }

    // ---- The settings database at start-up ------------------------------------------------

    void start_up_refuses_a_broken_database_data();
    void start_up_refuses_a_broken_database();

    // ---- The settings database failing while the program runs ------------------------------

    void writes_to_a_failing_database_change_nothing_data();
    void writes_to_a_failing_database_change_nothing();

    // ---- NC programs ------------------------------------------------------------------------

    void odd_nc_programs_run_data();
    void odd_nc_programs_run();

    // ---- Exchange files ---------------------------------------------------------------------

    void malformed_exchange_files_are_refused_data();
    void malformed_exchange_files_are_refused();
    void odd_exchange_files_change_only_the_current_format_data();
    void odd_exchange_files_change_only_the_current_format();
    void an_import_keeps_what_it_reports_data();
    void an_import_keeps_what_it_reports();
    void a_format_holding_clashes_runs_on_its_first_items();

    // ---- Report templates -------------------------------------------------------------------

    void broken_templates_are_reported_data();
    void broken_templates_are_reported();

    // ---- Names and data links ---------------------------------------------------------------

    void names_with_quotes_and_sql_are_stored_as_typed_data();
    void names_with_quotes_and_sql_are_stored_as_typed();
    void data_link_values_holding_sql_stay_values();

    // ---- Fuzzing finds ----------------------------------------------------------------------

    void fuzz_findings_data();
    void fuzz_findings();
};

void TestBadInput::start_up_refuses_a_broken_database_data()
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

void TestBadInput::start_up_refuses_a_broken_database()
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

void TestBadInput::writes_to_a_failing_database_change_nothing_data()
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

void TestBadInput::writes_to_a_failing_database_change_nothing()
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

namespace {

// Rows of one format in every table, as dump_tables gives them.
QStringList format_rows(const QStringList& dump, const QString& format)
{
    QStringList rows;
    for (const QString& row : dump)
        if (row.section(QLatin1Char('|'), 2, 2) == format)
            rows << row;
    return rows;
}

int rows_in(const QStringList& dump, const char* table, const QString& format)
{
    int n = 0;
    for (const QString& row : format_rows(dump, format))
        n += row.startsWith(QLatin1String(table) + QLatin1Char('|'));
    return n;
}

// A second format, LATHE, with items of every kind: what an import into MILL must not touch.
QString two_formats_sql()
{
    return test::run_format_sql()
           + QStringLiteral(
               "INSERT INTO FormatSettings (FormatName, StartofTool) VALUES ('LATHE', 'T');\n"
               "INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText) "
               "VALUES ('LATHE', 'TURRET', 'TURRET', 1, 'T');\n"
               "INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText) "
               "VALUES ('LATHE', 'PART', 'PART', 1, 'O');\n"
               "INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder, BeginText) "
               "VALUES ('LATHE', 'NOTE', 'NOTE', 1, '(');\n");
}

}  // namespace

void TestBadInput::odd_nc_programs_run_data()
{
    QTest::addColumn<QByteArray>("program");  // "<folder>": a folder where the file should be
    QTest::addColumn<QStringList>("shown");   // texts the set-up sheet must show; empty: any
    QTest::addColumn<QString>("message");     // the one message expected; empty: none

    const QByteArray part = test::kPartProgram;
    const QStringList tools{"T1 S8000", "T2 S2200"};
    QByteArray with_nul = part;
    with_nul.replace("G1 X10.", QByteArray("G1\0X10.\0\0", 10)).prepend(QByteArray("\0\0\0\r\n", 5));
    QTest::newRow("NUL bytes inside and between lines") << with_nul << tools << "";
    QByteArray bad_utf8 = part;
    bad_utf8.replace("(BRACKET)", "(BR\xff\xfe\xc3\x28" "CKET \xe2\x82)");
    QTest::newRow("invalid UTF-8 in a comment") << bad_utf8 << tools << "";
    QByteArray long_line = part;
    long_line.replace("G1 X10.", "G1 " + QByteArray("X10.Y20.").repeated((20 << 20) / 8));
    QTest::newRow("a line of 20 MB") << long_line << tools << "";
    QByteArray long_comment = part;
    // One word far longer than a memo's line: wrapping it must take time in proportion to its
    // length (the text layout left to itself takes half a minute for 1 MB and freezes the preview).
    long_comment.replace("(T1 FLAT END MILL)", "(" + QByteArray(1 << 20, 'C') + ")");
    QTest::newRow("a comment of 1 MB on the set-up sheet") << long_comment << tools << "";
    QByteArray cr_only = part;
    cr_only.replace("\r\n", "\r");
    QTest::newRow("CR line ends only") << cr_only << QStringList() << "";
    QTest::newRow("empty file") << QByteArray() << QStringList() << "";
    QTest::newRow("binary junk") << junk(1 << 20, 11) << QStringList() << "";
    QTest::newRow("a folder in place of the file") << QByteArray("<folder>") << QStringList() << "Filename Not Found";
}

void TestBadInput::odd_nc_programs_run()
{
    QFETCH(QByteArray, program);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    RunFixture f;
    const QString nc = f.data.file(QStringLiteral("odd.nc"));
    if (program == "<folder>")
        QVERIFY(QDir().mkpath(nc));
    else
        QVERIFY(write_bytes(nc, program));
    // A first, good run stores what the format window shows (its picture folder, the report
    // file with its folder): the bad run is compared with the database after that.
    f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
    QTest::mouseClick(f.main->PreviewButton, Qt::LeftButton);
    QCOMPARE(f.outputs.size(), 1);
    f.outputs.clear();
    const QStringList before = dump_tables(f.data.database_file());
    f.main->FilenameEdit->setText(nc);
    QTest::mouseClick(f.main->PreviewButton, Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QStringLiteral(" | "))));
        QCOMPARE(f.outputs.size(), 1);
        for (const QString& text : shown)
            QVERIFY2(f.outputs[0].texts.contains(text), qPrintable(f.outputs[0].texts.join(QStringLiteral(" | "))));
    } else {
        QVERIFY(!f.messages.messages.isEmpty());
        QCOMPARE(f.messages.messages[0].text, message);
    }
    QCOMPARE(dump_tables(f.data.database_file()), before);
}

void TestBadInput::malformed_exchange_files_are_refused_data()
{
    QTest::addColumn<QByteArray>("content");  // "<folder>", "<missing>": no file there
    QTest::addColumn<QString>("message");
    QTest::newRow("no Config section") << QByteArray("[ToolCount]\nCount=1\n[Tool1]\nReportField=A\n")
                                       << "Not a settings file";
    QTest::newRow("empty file") << QByteArray() << "Not a settings file";
    QTest::newRow("binary junk") << junk(64 << 10, 5) << "Not a settings file";
    QTest::newRow("UTF-16 junk after a byte order mark") << QByteArray("\xff\xfe", 2) + junk(4096, 6)
                                                         << "Not a settings file";
    QTest::newRow("larger than a settings file can be")
        << QByteArray("[Config]\nStartOfTool=T\n") + QByteArray("; padding\n").repeated((17 << 20) / 10)
        << "Cannot read settings file";
    QTest::newRow("a folder") << QByteArray("<folder>") << "Cannot read settings file";
    QTest::newRow("no such file") << QByteArray("<missing>") << "Cannot read settings file";
}

void TestBadInput::malformed_exchange_files_are_refused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    RunFixture f(two_formats_sql());
    const QString file = f.data.file(QStringLiteral("import.ini"));
    if (content == "<folder>")
        QVERIFY(QDir().mkpath(file));
    else if (content != "<missing>")
        QVERIFY(write_bytes(file, content));
    const QStringList before = dump_tables(f.data.database_file());
    bool imported = true;
    QVERIFY(guarded([&] { imported = import_settings(file); }));
    QVERIFY(!imported);
    QCOMPARE(f.messages.texts().value(0), message);
    QCOMPARE(f.messages.messages.size(), 1);
    QCOMPARE(dump_tables(f.data.database_file()), before);
}

void TestBadInput::odd_exchange_files_change_only_the_current_format_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("tools");     // MILL's tool rows afterwards
    QTest::addColumn<bool>("refusals");  // one message lists the counted entries not imported
    const QByteArray config = "[Config]\nStartOfTool=T\n";
    QTest::newRow("count of two thousand million, no entries") << config + "[ToolCount]\nCount=2000000000\n" << 0
                                                                << true;
    QTest::newRow("count beyond the int range") << config + "[ToolCount]\nCount=99999999999999\n" << 0 << false;
    QTest::newRow("negative count") << config + "[ToolCount]\nCount=-3\n" << 0 << false;
    QTest::newRow("count not a number") << config + "[ToolCount]\nCount=three\n" << 0 << false;
    QTest::newRow("count sections missing") << config << 0 << false;
    QTest::newRow("counted entries missing or nameless")
        << config + "[ToolCount]\nCount=3\n[Tool2]\nReportField=X\n[Tool3]\nDescription=X\nSeqOrder=3\n" << 1 << true;
    QTest::newRow("junk after the Config section")
        << config + junk(8192, 3).replace('[', '{').replace('\n', ' ') + "\n[ToolCount]\nCount=1\n" << 0 << true;
    QTest::newRow("sections twice, names in odd case")
        << config + "[TOOLCOUNT]\ncount=2\n[config]\nSTARTOFTOOL=again\n[toolcount]\nCount=9\n"
           "[tool1]\ndescription=A\nseqorder=1\n[TOOL2]\nDESCRIPTION=B\nSEQORDER=2\n"
        << 2 << false;
}

void TestBadInput::odd_exchange_files_change_only_the_current_format()
{
    QFETCH(QByteArray, content);
    QFETCH(int, tools);
    QFETCH(bool, refusals);
    RunFixture f(two_formats_sql());
    const QString file = f.data.file(QStringLiteral("import.ini"));
    QVERIFY(write_bytes(file, content));
    const QStringList before = dump_tables(f.data.database_file());
    QVERIFY(guarded([&] { QVERIFY(import_settings(file)); }));
    QCOMPARE(f.messages.texts(), refusals ? QStringList{"Some items were not imported as they stood"} : QStringList());
    const QStringList after = dump_tables(f.data.database_file());
    QCOMPARE(format_rows(after, QStringLiteral("LATHE")), format_rows(before, QStringLiteral("LATHE")));
    QCOMPARE(rows_in(after, "FormatSettings", QStringLiteral("MILL")), 1);
    QCOMPARE(rows_in(after, "ToolSettings", QStringLiteral("MILL")), tools);
}

// The format window's first showing of an imported format removes nothing the import stored:
// an entry the program could not keep is refused, or moved to a free slot, by the import itself,
// with one message naming it. Tool entry 1 is always the item "A B" in slot 1.
void TestBadInput::an_import_keeps_what_it_reports_data()
{
    QTest::addColumn<QByteArray>("entry");  // the keys of tool entry 2
    QTest::addColumn<int>("slot");          // where it is kept; 0: refused
    QTest::addColumn<bool>("named");        // the message names it
    QTest::newRow("a well-formed entry") << QByteArray("Description=DRILL\nReportField=DRILL\nSeqOrder=5\n") << 5
                                         << false;
    QTest::newRow("field name left out: made from the name")
        << QByteArray("Description=TAP M6\nSeqOrder=3\n") << 3 << false;
    QTest::newRow("slot outside 1 to 16: a free slot") << QByteArray("Description=DRILL\nSeqOrder=17\n") << 2 << true;
    QTest::newRow("no slot: a free slot") << QByteArray("Description=DRILL\n") << 2 << true;
    QTest::newRow("the slot of another entry: a free slot")
        << QByteArray("Description=DRILL\nSeqOrder=1\n") << 2 << true;
    QTest::newRow("field name not following from the name: refused")
        << QByteArray("Description=DRILL 5\nReportField=DRILL5\nSeqOrder=5\n") << 0 << true;
    QTest::newRow("another name giving the same field name: refused")
        << QByteArray("Description=A-B\nSeqOrder=5\n") << 0 << true;
    QTest::newRow("the same name in other letter case: refused")
        << QByteArray("Description=a b\nSeqOrder=5\n") << 0 << true;
    QTest::newRow("a NUL in a rule text: refused")
        << QByteArray("Description=DRILL\nSeqOrder=5\nBeginText=T") + QByteArray(1, '\0') + "1\n" << 0 << true;
    QTest::newRow("a NUL in the name: refused")
        << QByteArray("Description=DR") + QByteArray(1, '\0') + "ILL\nSeqOrder=5\n" << 0 << true;
    QTest::newRow("no name: refused") << QByteArray("Description=\nSeqOrder=5\nBeginText=T\n") << 0 << true;
}

void TestBadInput::an_import_keeps_what_it_reports()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, slot);
    QFETCH(bool, named);
    RunFixture f(two_formats_sql());
    const QString file = f.data.file(QStringLiteral("import.ini"));
    QVERIFY(write_bytes(file, "[Config]\nStartOfTool=T\n[ToolCount]\nCount=2\n"
                              "[Tool1]\nDescription=A B\nReportField=A_B\nSeqOrder=1\n[Tool2]\n" + entry));
    QVERIFY(guarded([&] { QVERIFY(import_settings(file)); }));
    const QStringList imported = dump_tables(f.data.database_file());
    QVERIFY(guarded([&] { f.editor->fill_everything(); }));
    QCOMPARE(dump_tables(f.data.database_file()), imported);  // the showing deleted nothing
    QCOMPARE(rows_in(imported, "ToolSettings", QStringLiteral("MILL")), slot ? 2 : 1);
    const QString said = f.messages.messages.isEmpty() ? QString() : f.messages.messages[0].detail;
    QCOMPARE(said.contains(QStringLiteral("Tool item 2")), named);
    QCOMPARE(f.messages.messages.size(), named ? 1 : 0);
    for (int i = 0; i < f.editor->ToolsFieldDropdown->count(); ++i) {
        const QString shown = f.editor->ToolsFieldDropdown->itemText(i);
        QCOMPARE(shown.section(QLatin1Char('-'), 1).isEmpty(), i + 1 != 1 && i + 1 != slot);
    }
}

// A database an older program or a hand left with two rows in one slot and two names giving
// one field name: Preview runs on the first of each, says once which items it left out, and
// deletes nothing.
void TestBadInput::a_format_holding_clashes_runs_on_its_first_items()
{
    RunFixture f(test::run_format_sql() + QStringLiteral(
        "INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText, EndText) "
        "VALUES ('MILL', 'FEED', 'FEED', 2, 'F', ' ');\n"
        "INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText, EndText) "
        "VALUES ('MILL', 'Program', 'Program ', 4, 'O', ' ');\n"));
    const QStringList before = dump_tables(f.data.database_file());
    f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
    QTest::mouseClick(f.main->PreviewButton, Qt::LeftButton);
    QCOMPARE(f.outputs.size(), 1);
    QVERIFY2(f.outputs[0].texts.contains(QStringLiteral("T1 S8000")), qPrintable(f.outputs[0].texts.join(" | ")));
    QVERIFY(f.outputs[0].texts.contains(QStringLiteral("PROGRAM 1001")));
    QCOMPARE(f.messages.texts(), QStringList{"Some items of this format are left out"});
    const QString said = f.messages.messages[0].detail;
    QVERIFY2(said.contains(QStringLiteral("\"FEED\" in slot 2")) && said.contains(QStringLiteral("\"Program \" in slot 4")),
             qPrintable(said));
    QCOMPARE(f.editor->ToolsFieldDropdown->itemText(1), QStringLiteral("2-SPEED"));
    QCOMPARE(dump_tables(f.data.database_file()), before);
}

void TestBadInput::broken_templates_are_reported_data()
{
    QTest::addColumn<QByteArray>("content");  // "<missing>": no file there
    QTest::addColumn<bool>("shown");          // the sheet is shown (else a message says why)
    const QByteArray good = test::kSetupTemplate;
    QTest::newRow("XML cut in the middle") << good.left(good.size() / 2) << false;
    QTest::newRow("binary junk") << junk(32 << 10, 9) << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("no such file") << QByteArray("<missing>") << false;
    QTest::newRow("a root element of another kind") << QByteArray("<html><body>setup</body></html>") << false;
    QByteArray picture = good;
    picture.replace("</TfrxMasterData>", "<TfrxPictureView Name=\"Pic\" Left=\"400\" Top=\"0\" Width=\"90\" "
                                          "Height=\"20\" FileLink=\"no-such-picture.png\"/></TfrxMasterData>");
    QTest::newRow("picture file missing") << picture << true;
    QByteArray embedded = good;
    embedded.replace("</TfrxMasterData>", "<TfrxPictureView Name=\"Pic\" Left=\"400\" Top=\"0\" Width=\"90\" "
                                           "Height=\"20\" Picture.PropData=\"0A54504E47496D61676589504E470D0A1A\"/>"
                                           "</TfrxMasterData>");
    QTest::newRow("embedded picture cut short") << embedded << true;
    QByteArray paper = good;
    paper.replace("PaperWidth=\"210\" PaperHeight=\"297\"", "PaperWidth=\"1E300\" PaperHeight=\"99999999\"");
    QTest::newRow("paper of absurd size") << paper << true;
    QByteArray band = good;
    band.replace("Height=\"20\" DataSetName", "Height=\"1E12\" DataSetName");
    QTest::newRow("band taller than any page") << band << true;
    QByteArray memo = good;
    memo.replace("Name=\"Tool\" Left=\"0\" Top=\"0\" Width=\"300\"", "Name=\"Tool\" Left=\"-1E9\" Top=\"0\" Width=\"1E15\"");
    QTest::newRow("memo wider than anything") << memo << true;
    QByteArray font = good;
    font.replace("Name=\"Program\"", "Name=\"Program\" Font.Height=\"-2000000000\" Font.Name=\"NoSuchFont\"");
    QTest::newRow("font of absurd size") << font << true;
    QByteArray nested = "<?xml version=\"1.0\"?><TfrxReport>" + QByteArray("<TfrxReportPage>").repeated(100000);
    QTest::newRow("elements nested 100000 deep") << nested << false;
}

void TestBadInput::broken_templates_are_reported()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, shown);
    RunFixture f;
    f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
    QTest::mouseClick(f.main->PreviewButton, Qt::LeftButton);  // a good run first, as above
    QCOMPARE(f.outputs.size(), 1);
    f.outputs.clear();
    const QString sheet = f.data.file(QStringLiteral("setup.fr3"));
    QVERIFY(QFile::remove(sheet));
    if (content != "<missing>")
        QVERIFY(write_bytes(sheet, content));
    const QStringList before = dump_tables(f.data.database_file());
    QTest::mouseClick(f.main->PreviewButton, Qt::LeftButton);
    if (shown) {
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QStringLiteral(" | "))));
        QCOMPARE(f.outputs.size(), 1);
        // The pages go on to the preview window and the exports, which either do their work
        // or say why not.
        const auto pages = report_component().frxReport1.prepared_pages();
        QVERIFY(pages);
        report::PreviewWindow preview(*pages);
        preview.show();
        QVERIFY(!preview.grab().isNull());
        for (const QString& name : {QStringLiteral("sheet.pdf"), QStringLiteral("sheet.jpg")}) {
            QString error;
            const QString file = f.data.file(name);
            const bool written = name.endsWith(QLatin1String(".pdf")) ? report::export_pdf(*pages, file, error)
                                                                      : report::export_jpeg(*pages, file, error);
            QVERIFY2(written ? QFileInfo(file).size() > 0 : !error.isEmpty(), qPrintable(name));
        }
    } else {
        QCOMPARE(f.outputs.size(), 0);
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(!f.messages.messages[0].text.isEmpty());
    }
    QCOMPARE(dump_tables(f.data.database_file()), before);
    if (content != "<missing>")
        QCOMPARE(file_bytes(sheet), content);
}

void TestBadInput::names_with_quotes_and_sql_are_stored_as_typed_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("single quotes") << "O'Brien's 'MILL'";
    QTest::newRow("double quotes") << "\"5-AXIS\" \"\"MILL\"\"";
    QTest::newRow("statement after a semicolon") << "M; DROP TABLE FormatSettings; --";
    QTest::newRow("always-true condition") << "x' OR '1'='1";
    QTest::newRow("closing a statement") << "A'); DELETE FROM ToolSettings WHERE ('1'='1";
    QTest::newRow("LIKE wildcards and a backslash") << "%_* ?\\ [a]";
}

void TestBadInput::names_with_quotes_and_sql_are_stored_as_typed()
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

void TestBadInput::data_link_values_holding_sql_stay_values()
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

namespace {

// Every value of an INI document by section and key, as a reader looks them up.
QStringList ini_values(const QByteArray& bytes)
{
    IniFile doc{QString()};
    doc.load_bytes(bytes);
    QStringList values;
    for (const QString& section : doc.ReadSections())
        for (const QString& key : doc.ReadSection(section))
            values << section + QLatin1Char('/') + key + QLatin1Char('=') + doc.ReadString(section, key, QString());
    return values;
}

QByteArray ini_rewritten(const QByteArray& bytes)
{
    IniFile doc{QString()};
    doc.load_bytes(bytes);
    return doc.to_bytes();
}

}  // namespace

// Inputs the fuzz targets found faults with (tests/fixtures/fuzz/findings/), run through the
// target's own check: an INI document written out and read again gives every reader the same
// values, and writing it again gives the same bytes.
void TestBadInput::fuzz_findings_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("INI: UTF-16 byte order mark three times") << "ini-bom-three-times.bin";
    QTest::newRow("INI: program settings with the UTF-8 byte order mark twice") << "ini-utf8-bom-twice.ini";
    QTest::newRow("template: a memo split over pages with a gap beyond any number")
        << "fr3-memo-gap-beyond-any-number.fr3";
}

void TestBadInput::fuzz_findings()
{
    QFETCH(QString, file);
    const QByteArray bytes = file_bytes(QStringLiteral(QURLEX_FIXTURES "/fuzz/findings/") + file);
    QVERIFY(!bytes.startsWith("<unreadable>"));
    if (file.endsWith(QLatin1String(".fr3"))) {
        // The format's template: the run gives a sheet or says why not (the sanitizers watch the
        // arithmetic on the way).
        RunFixture f;
        QVERIFY(write_bytes(f.data.file(QStringLiteral("setup.fr3")), bytes));
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        QTest::mouseClick(f.main->PreviewButton, Qt::LeftButton);
        QVERIFY(f.outputs.size() == 1 || !f.messages.messages.isEmpty());
        return;
    }
    const QByteArray once = ini_rewritten(bytes);
    // Reading, writing back and reading again must agree: a second byte order mark once hid
    // the section header behind it until the file was written back.
    QCOMPARE(ini_rewritten(once), once);
    QCOMPARE(ini_values(once), ini_values(bytes));
}

int main(int argc, char** argv)
{
    QurlexApplication app(argc, argv);
    TestBadInput test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_bad_input.moc"
