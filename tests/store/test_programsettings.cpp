// The program settings file "Qurlex.ini" and the command line: what is read at start-up, what
// is written on close, which parameters start a job and what the job runs.

#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/ProgramSettings.h"
#include "store/QurLexTypes.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// A main window whose only working part is the format dropdown; the NC file name is always empty.
class FakeMainView : public MainWindowView {
public:
    Dropdown& format_combo() override { return formats; }
    QString nc_file_name() const override { return QString(); }
    StringDropdown formats;
};

// Marker used in the data tables for an absent optional value, so that "not given" and "given as
// empty" stay distinct.
const QString kAbsent = QStringLiteral("<absent>");

// Turns an optional into a comparable string: absent becomes kAbsent, and a present empty value
// stays empty.
QString shown(const std::optional<QString>& value)
{
    return value ? *value : kAbsent;
}

// Returns the file's exact bytes, so line endings and key spelling are compared as written. If the
// file cannot be opened, the result is empty.
QByteArray read_bytes(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Writes the bytes unchanged, so hand-written files can use CRLF endings, comments and any key
// case.
void write_text(const QString& file, const QByteArray& text)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

// Tests for the command line, the batch job and Qurlex.ini. Each test gets fresh global state, an
// empty data folder and a new message recorder.
class TestProgramSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void apply_command_line_sets_globals();
    void morvik_source_data();
    void morvik_source();
    void format_switch_selects_ignoring_case();
    void unknown_format_switch_reports_and_stops();
    void format_switch_outside_a_job_does_nothing();
    void starting_format_data();
    void starting_format();
    void batch_action_choice_data();
    void batch_action_choice();
    void job_runs_and_ends();
    void job_error_still_ends();
    void no_job_without_batch_mode();
    void end_request_made_before_the_loop_ends_it();
    void defaults_without_a_settings_file();
    void hand_written_settings_file_is_read();
    void save_creates_the_file();
    void save_updates_a_hand_written_file_in_place();
    void save_does_not_replace_an_unreadable_file();

private:
    // One home folder for the whole run; each test gets its own data folder instead.
    QTemporaryDir home;
    std::unique_ptr<QTemporaryDir> data;
    FakeMainView view;
    std::unique_ptr<RecordingMessenger> messages;
};

void TestProgramSettings::initTestCase()
{
    // Set once, before any test runs. The folder lives as long as the test object, so every test
    // sees the same HOME.
    qputenv("HOME", home.path().toUtf8());
}

void TestProgramSettings::init()
{
    // Global program state is reset and a new empty data folder is made, so each test starts
    // without a Qurlex.ini file.
    reset_program_state();
    data = std::make_unique<QTemporaryDir>();
    // The trailing slash matters: program_settings_file is this path with "Qurlex.ini" appended.
    user_data_path = data->path() + QLatin1Char('/');
    // An empty dropdown, so no selection carries over from the previous test.
    view.formats = StringDropdown();
    main_view = &view;
    // A new recorder for each test, so messages holds only that test's output.
    messages = std::make_unique<RecordingMessenger>();
}

void TestProgramSettings::cleanup()
{
    // The recorder goes first, then the global view pointer is cleared before the state is reset.
    messages.reset();
    main_view = nullptr;
    reset_program_state();
}

void TestProgramSettings::parse_data()
{
    // An empty first parameter means an interactive start that ignores all switches. Otherwise it
    // is a job: switches are matched without case, the value is the rest of the parameter
    // untrimmed, the first of a repeated switch counts, and only the first three parameters are
    // looked at.
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("morvik");

    QTest::newRow("no parameters") << QStringList() << false << kAbsent << kAbsent << false << false;
    // The empty first parameter turns off /F and /P even though both follow it.
    QTest::newRow("empty first parameter starts interactively")
        << QStringList({"", "/Fpart.nc", "/P"}) << false << kAbsent << kAbsent << false << false;
    QTest::newRow("lower-case /f with a bare name")
        << QStringList({"/fpart.nc"}) << true << "part.nc" << kAbsent << false << false;
    QTest::newRow("/N value with a blank")
        << QStringList({"/Fa.nc", "/NMill A"}) << true << "a.nc" << "Mill A" << false << false;
    QTest::newRow("/p in third place prints")
        << QStringList({"/Fa.nc", "/Nx", "/p"}) << true << "a.nc" << "x" << true << false;
    // The switches may come in any order within the first three parameters.
    QTest::newRow("switches in reverse order")
        << QStringList({"/P", "/nB", "/Fc"}) << true << "c" << "B" << true << false;
    // /P is the fourth parameter, so it is ignored.
    QTest::newRow("fourth parameter ignored")
        << QStringList({"/Fa", "/Nb", "x", "/P"}) << true << "a" << "b" << false << false;
    // A switch counts only at the start of a parameter, so /P and /N inside the /F value are just
    // part of the file name.
    QTest::newRow("/F path holding /P and /N triggers nothing else")
        << QStringList({"/F/home/u/Parts/P1 /N2.nc"}) << true << "/home/u/Parts/P1 /N2.nc" << kAbsent << false << false;
    QTest::newRow("first of repeated switches counts")
        << QStringList({"/Fa", "/Fb"}) << true << "a" << kAbsent << false << false;
    QTest::newRow("value is not trimmed")
        << QStringList({"/F  a.nc "}) << true << "  a.nc " << kAbsent << false << false;
    // A bare /F gives a present, empty file name, not an absent one.
    QTest::newRow("/F without a value names the empty file")
        << QStringList({"/F"}) << true << "" << kAbsent << false << false;
    QTest::newRow("/I checks the source choice")
        << QStringList({"/Fa", "/i"}) << true << "a" << kAbsent << false << true;
    // Any non-empty first parameter starts a job, even if it holds no known switch.
    QTest::newRow("first parameter without a switch is still a job")
        << QStringList({"hello"}) << true << kAbsent << kAbsent << false << false;
    // A single blank is not empty, so this is still a job.
    QTest::newRow("blank first parameter is not empty")
        << QStringList({" ", "/Fa"}) << true << "a" << kAbsent << false << false;
}

void TestProgramSettings::parse()
{
    QFETCH(QStringList, parameters);
    QFETCH(bool, batch);
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(bool, print);
    QFETCH(bool, morvik);
    const CommandLine line = parse_command_line(parameters);
    QCOMPARE(line.batch_mode, batch);
    QCOMPARE(shown(line.file_name), file);
    QCOMPARE(shown(line.format_name), format);
    QCOMPARE(line.print, print);
    QCOMPARE(line.morvik_switch, morvik);
}

void TestProgramSettings::apply_command_line_sets_globals()
{
    // The parsed line is copied into the batch globals, with /P turning on printing.
    apply_command_line(parse_command_line({QStringLiteral("/Fpart.nc"), QStringLiteral("/P")}));
    QVERIFY(batch_mode);
    QVERIFY(batch_print);
    QCOMPARE(batch_file_name, QStringLiteral("part.nc"));

    reset_program_state();
    // In an interactive start the globals keep their reset values even though /P was given.
    apply_command_line(parse_command_line({QString(), QStringLiteral("/P")}));
    QVERIFY(!batch_mode);
    QVERIFY(!batch_print);
    QVERIFY(batch_file_name.isEmpty());
}

void TestProgramSettings::morvik_source_data()
{
    // An interactive start keeps the value from the settings file. A job turns the choice off,
    // unless /I is among its parameters, which turns it on.
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("from_settings");
    QTest::addColumn<bool>("expected");
    QTest::newRow("no parameters keep the settings value") << QStringList() << true << true;
    QTest::newRow("/F unchecks") << QStringList({"/Fa"}) << true << false;
    QTest::newRow("/I checks") << QStringList({"/Nx", "/I"}) << false << true;
    QTest::newRow("/I wins over /F") << QStringList({"/Fa", "/I"}) << false << true;
    QTest::newRow("interactive run ignores /F") << QStringList({"", "/Fa"}) << true << true;
}

void TestProgramSettings::morvik_source()
{
    QFETCH(QStringList, parameters);
    QFETCH(bool, from_settings);
    QFETCH(bool, expected);
    QCOMPARE(morvik_source_after(parse_command_line(parameters), from_settings), expected);
}

void TestProgramSettings::format_switch_selects_ignoring_case()
{
    view.formats.items = {QStringLiteral("Lathe"), QStringLiteral("Mill A")};
    view.formats.set_item_index(0);
    // The /N value "mill a" selects "Mill A" because the match ignores case; the call returns
    // true, sets batch_format_found and shows no message.
    QVERIFY(apply_format_switch(parse_command_line({QStringLiteral("/Fa"), QStringLiteral("/Nmill a")}), view.formats));
    QCOMPARE(view.formats.item_index(), 1);
    QVERIFY(batch_format_found);
    QVERIFY(messages->messages.isEmpty());
}

void TestProgramSettings::unknown_format_switch_reports_and_stops()
{
    view.formats.items = {QStringLiteral("Lathe")};
    view.formats.set_item_index(0);
    // An unknown name returns false and shows one message, the name in double quotes with the
    // detail "format not found" and kind 0, and the selection is left unchanged.
    QVERIFY(!apply_format_switch(parse_command_line({QStringLiteral("/NMill B")}), view.formats));
    QVERIFY(!batch_format_found);
    QCOMPARE(messages->texts(), QStringList({QStringLiteral("\"Mill B\"")}));
    QCOMPARE(messages->messages.first().detail, QStringLiteral("format not found"));
    QCOMPARE(messages->messages.first().kind, 0);
    QCOMPARE(view.formats.item_index(), 0);
}

void TestProgramSettings::format_switch_outside_a_job_does_nothing()
{
    view.formats.items = {QStringLiteral("Lathe")};
    // In an interactive start, and in a job without /N, the call returns true and selects nothing,
    // so the index stays at -1.
    QVERIFY(apply_format_switch(parse_command_line({QString(), QStringLiteral("/NMill")}), view.formats));
    QVERIFY(apply_format_switch(parse_command_line({QStringLiteral("/Fa")}), view.formats));
    QVERIFY(batch_format_found);
    QVERIFY(messages->messages.isEmpty());
    QCOMPARE(view.formats.item_index(), -1);
}

void TestProgramSettings::starting_format_data()
{
    // The remembered format is matched without case. If it is empty or gone, the first entry is
    // taken; an empty list gives -1; and a job's /N name wins over the remembered one.
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("last_format");
    QTest::addColumn<int>("expected");
    const QStringList three{"B", "Mill", "A"};
    QTest::newRow("remembered format selected") << three << QStringList() << "A" << 2;
    QTest::newRow("remembered format in other letter case") << three << QStringList() << "mILL" << 1;
    QTest::newRow("remembered format gone selects the first") << three << QStringList() << "Gone" << 0;
    QTest::newRow("nothing remembered selects the first") << three << QStringList() << "" << 0;
    QTest::newRow("empty list selects nothing") << QStringList() << QStringList() << "A" << -1;
    QTest::newRow("/N name wins over the remembered one") << three << QStringList({"/Fx", "/NMILL"}) << "A" << 1;
}

void TestProgramSettings::starting_format()
{
    QFETCH(QStringList, formats);
    QFETCH(QStringList, parameters);
    QFETCH(QString, last_format);
    QFETCH(int, expected);
    view.formats.items = formats;
    select_starting_format(view.formats, parse_command_line(parameters), last_format);
    QCOMPARE(view.formats.item_index(), expected);
}

void TestProgramSettings::batch_action_choice_data()
{
    // A format that was not found runs nothing even with /P. Otherwise UsePreview forces a preview
    // over /P, and /P alone prints.
    QTest::addColumn<bool>("format_found");
    QTest::addColumn<bool>("preview_setting");
    QTest::addColumn<bool>("print");
    QTest::addColumn<int>("expected");
    QTest::newRow("preview by default") << true << false << false << int(BatchAction::Preview);
    QTest::newRow("/P prints") << true << false << true << int(BatchAction::Print);
    QTest::newRow("UsePreview previews despite /P") << true << true << true << int(BatchAction::Preview);
    QTest::newRow("format not found runs nothing") << false << false << true << int(BatchAction::Nothing);
}

void TestProgramSettings::batch_action_choice()
{
    QFETCH(bool, format_found);
    QFETCH(bool, preview_setting);
    QFETCH(bool, print);
    QFETCH(int, expected);
    batch_format_found = format_found;
    use_preview = preview_setting;
    batch_print = print;
    QCOMPARE(int(batch_action()), expected);
}

void TestProgramSettings::job_runs_and_ends()
{
    // /P comes before /F here, since switch order does not matter.
    apply_command_line(parse_command_line({QStringLiteral("/P"), QStringLiteral("/Fpart 1.nc")}));
    QStringList calls;
    BatchJob job;
    job.set_file_name = [&](const QString& name) { calls << QStringLiteral("file:") + name; };
    job.preview = [&] { calls << QStringLiteral("preview"); };
    job.print = [&] { calls << QStringLiteral("print"); };
    job.request_end = [&] { calls << QStringLiteral("end"); };
    QVERIFY(run_command_line_job(job));
    // The job sets the file name first, then runs the chosen action, then asks the program to end.
    QCOMPARE(calls, QStringList({"file:part 1.nc", "print", "end"}));

    calls.clear();
    // With no format found, the file name is still set and the end still requested, but no action
    // runs in between.
    batch_format_found = false;
    QVERIFY(run_command_line_job(job));
    QCOMPARE(calls, QStringList({"file:part 1.nc", "end"}));
}

void TestProgramSettings::job_error_still_ends()
{
    apply_command_line(parse_command_line({QStringLiteral("/Fa.nc")}));
    bool ended = false;
    BatchJob job;
    // A DataError thrown by the action is caught inside the job: its text is shown as a message
    // and the end is still requested.
    job.preview = [] { throw DataError(QStringLiteral("report failed")); };
    job.request_end = [&] { ended = true; };
    // The job returns true because it ran, even though the action failed.
    QVERIFY(run_command_line_job(job));
    QVERIFY(ended);
    QCOMPARE(messages->texts(), QStringList({QStringLiteral("report failed")}));
}

void TestProgramSettings::no_job_without_batch_mode()
{
    // An interactive start has no job: the call returns false before any callback is touched.
    apply_command_line(parse_command_line({QString(), QStringLiteral("/Fa.nc")}));
    bool touched = false;
    BatchJob job;
    job.set_file_name = [&](const QString&) { touched = true; };
    job.preview = [&] { touched = true; };
    job.request_end = [&] { touched = true; };
    QVERIFY(!run_command_line_job(job));
    QVERIFY(!touched);
}

void TestProgramSettings::end_request_made_before_the_loop_ends_it()
{
    // The end is requested before the event loop is running.
    request_program_end();
    // If the request were lost, this timer would exit with 99 after five seconds, making the test
    // fail instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // safety net
    // exec returns 0 at once, so a request made before the loop started is kept and acted on when
    // it starts.
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestProgramSettings::defaults_without_a_settings_file()
{
    // The settings file sits directly in user_data_path.
    QCOMPARE(program_settings_file(), user_data_path + QStringLiteral("Qurlex.ini"));
    const ProgramSettings s = read_program_settings();
    QCOMPARE(s.last_format, QString());
    QVERIFY(s.morvik_source);
    QVERIFY(!s.use_preview);
    QCOMPARE(s.last_nc_path, QString());
    // The report and DSN folders fall back to the data folder, while the NC and test folders stay
    // empty.
    QCOMPARE(s.last_report_path, user_data_path);
    QCOMPARE(s.last_dsn_path, user_data_path);
    QCOMPARE(s.last_test_path, QString());
    apply_program_settings(s);
    QVERIFY(!use_preview);
    QCOMPARE(last_report_folder, user_data_path);
    QCOMPARE(last_dsn_folder, user_data_path);
    QVERIFY(last_nc_folder.isEmpty());
    // Reading the settings and applying them does not create the file.
    QVERIFY(!QFile::exists(program_settings_file()));
}

void TestProgramSettings::hand_written_settings_file_is_read()
{
    write_text(program_settings_file(),
               "; edited by hand\r\n[qurlex]\r\nlastformat = Mill; A, B \r\nMorvikSource=True\r\n"
               "usepreview = 0x1\r\nLastNCPath= /nc/ \r\nLastReportPath=\r\nlastdsnpath=/dsn/\r\n"
               "LastTestPath=/test/\r\n");
    const ProgramSettings s = read_program_settings();
    QCOMPARE(s.last_format, QStringLiteral("Mill; A, B"));
    QVERIFY(s.morvik_source);  // "True" is not a number: the default
    // "0x1" is read as a number and counts as true.
    QVERIFY(s.use_preview);
    QCOMPARE(s.last_nc_path, QStringLiteral("/nc/"));
    QCOMPARE(s.last_report_path, QString());  // present but empty
    QCOMPARE(s.last_dsn_path, QStringLiteral("/dsn/"));
    QCOMPARE(s.last_test_path, QStringLiteral("/test/"));
    apply_program_settings(s);
    QVERIFY(use_preview);
    QCOMPARE(last_nc_folder, QStringLiteral("/nc/"));
    QCOMPARE(last_test_folder, QStringLiteral("/test/"));
}

// A new file gets the [QurLex] section with LastFormat and MorvikSource only, LF line endings, and
// the value written raw even when it holds a semicolon.
void TestProgramSettings::save_creates_the_file()
{
    view.formats.items = {QStringLiteral("Lathe"), QStringLiteral("Mill;1")};
    view.formats.set_item_index(1);
    save_last_format(false);
    QCOMPARE(read_bytes(program_settings_file()), QByteArray("[QurLex]\nLastFormat=Mill;1\nMorvikSource=0\n"));
    const ProgramSettings s = read_program_settings();
    QCOMPARE(s.last_format, QStringLiteral("Mill;1"));
    QVERIFY(!s.morvik_source);

    // With nothing selected, LastFormat is written empty and the section keeps the same shape.
    view.formats.set_item_index(-1);
    save_last_format(true);
    QCOMPARE(read_bytes(program_settings_file()), QByteArray("[QurLex]\nLastFormat=\nMorvikSource=1\n"));
}

void TestProgramSettings::save_updates_a_hand_written_file_in_place()
{
    // The hand-written file has another section, comments, and keys spelt in its own case.
    write_text(program_settings_file(),
               "; mine\n[Other]\nx=1\n\n[qurlex]\nUsePreview=1\nlastformat=Old\n; keep me\n");
    view.formats.items = {QStringLiteral("New")};
    view.formats.set_item_index(0);
    save_last_format(true);
    // Only the qurlex section changes: lastformat keeps its spelling with the new value,
    // MorvikSource is added after the section's last key and before the trailing comment, and
    // everything else stays byte for byte.
    QCOMPARE(read_bytes(program_settings_file()),
             QByteArray("; mine\n[Other]\nx=1\n\n[qurlex]\nUsePreview=1\nlastformat=New\nMorvikSource=1\n; keep me\n"));
}

void TestProgramSettings::save_does_not_replace_an_unreadable_file()
{
    // A folder takes the file's place, so the save cannot write the file.
    QVERIFY(QDir().mkdir(program_settings_file()));  // a folder where the file should be
    view.formats.items = {QStringLiteral("New")};
    view.formats.set_item_index(0);
    // The failed save raises DataError and leaves the folder where it was.
    QVERIFY_THROWS_EXCEPTION(DataError, save_last_format(true));
    QVERIFY(QFileInfo(program_settings_file()).isDir());
    // Reading it at start-up gives the defaults, without a crash.
    QVERIFY(read_program_settings().morvik_source);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProgramSettings)
#include "test_programsettings.moc"
