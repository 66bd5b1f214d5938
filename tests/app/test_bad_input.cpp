// Bad files from outside never crash the program and never damage a stored format: NC programs
// with NUL bytes, invalid UTF-8, huge lines or CR line ends; malformed and odd exchange files;
// broken templates; the inputs the fuzz targets found faults with. Each case runs the program's
// own windows and routines on a throw-away data folder, records the messages, and compares
// every row of the four settings tables before and after.

#include "BadInputRig.h"
#include "app/StartUp.h"
#include "formatwindow/FormatWindow.h"
#include "report/ReportExport.h"
#include "reportwindows/PreviewWindow.h"
#include "store/ExchangeFile.h"
#include "store/Guard.h"
#include "store/IniFile.h"
#include "store/QurLexTypes.h"
#include "windows/MainWindow.h"
#include "windows/ReportOutput.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

class TestBadInput : public BadInputTest {
    Q_OBJECT

private slots:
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

    // ---- Fuzzing finds ----------------------------------------------------------------------

    void fuzz_findings_data();
    void fuzz_findings();
};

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
