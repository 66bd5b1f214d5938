// The data folder a new installation starts from: scripts/make-data-folder builds it into a
// temporary folder, and the tests check that it holds what the sample formats name, that the
// formats keep the store's rules, that the extraction gives the set-up sheet values the formats
// were written for, and that each template prepares a full sheet from those values.

#include "extraction/PassFixture.h"
#include "extraction/Passes.h"
#include "extraction/ResultTables.h"
#include "extraction/RunJob.h"
#include "report/FakeDataSource.h"
#include "report/Report.h"
#include "report/ReportExport.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#ifndef QURLEX_GENERATED_DIR
#error "QURLEX_GENERATED_DIR must name the build's generated data-folder files"
#endif

using namespace qurlex;

namespace {

// The format names in FormatSettings ID order. They are both the expected list and the data rows
// of the per-format tests.
const QStringList kFormats = {QStringLiteral("Mill - CAM Post Comments"),
                              QStringLiteral("Mill - Tool Comment Lines"),
                              QStringLiteral("Lathe - Turret T0101")};

// A result table as the report engine reads it.
class ResultSource : public report::ReportDataSource {
public:
    // The table is held by reference, so it must outlive this source; the tests keep both in the
    // same scope.
    explicit ResultSource(const ResultDataset& table) : table_(table) {}
    QString user_name() const override { return table_.user_name(); }
    bool is_open() const override { return table_.is_open(); }
    // A closed table gives no fields and no records, so the engine sees an empty dataset rather
    // than stale values.
    QStringList field_names() const override { return table_.is_open() ? table_.field_names() : QStringList(); }
    int record_count() const override { return table_.is_open() ? table_.record_count() : 0; }
    QString value(int record, const QString& field) const override { return table_.value(record, field); }

private:
    const ResultDataset& table_;
};

// Rows of a query on the sample database, each row's columns as text.
QList<QStringList> query_rows(const QString& database, const QString& sql, const QVariantList& values = {}) {
    QList<QStringList> rows;
    // One fixed connection name serves every call. The connection is removed before returning, so
    // the next call can add it again.
    const QString name = QStringLiteral("sample_data_check");
    {
        // The inner scope destroys the query and database handle before removeDatabase. Qt warns
        // when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        // The sample database is opened read-only, so checking it cannot change the file that
        // existing_folder_is_left_alone compares byte for byte.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A failed open or exec gives an empty list, which callers see as "no rows". For example,
        // format_file then returns an empty string.
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : values) q.addBindValue(v);
            if (q.exec())
                while (q.next()) {
                    QStringList row;
                    // Every column comes back as text, so a SeqOrder of 1 arrives as "1" and is
                    // compared after toInt.
                    for (int c = 0; c < q.record().count(); ++c) row.append(q.value(c).toString());
                    rows.append(row);
                }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Memo texts of all pages in page and item order; picture items and other kinds are skipped.
QStringList texts_of(const report::PreparedReport& pages) {
    QStringList texts;
    for (const report::PreparedPage& page : pages.pages())
        for (const report::PreparedItem& item : page.items)
            if (item.kind == report::PreparedItem::Kind::Memo) texts.append(item.text);
    return texts;
}

// Counts picture items across all pages; a picture whose image is null is not counted.
int loaded_pictures(const report::PreparedReport& pages) {
    int count = 0;
    for (const report::PreparedPage& page : pages.pages())
        for (const report::PreparedItem& item : page.items)
            if (item.kind == report::PreparedItem::Kind::Picture && !item.image.isNull()) ++count;
    return count;
}

// Runs scripts/make-data-folder on `folder`; the script's exit code, its errors in `errors`.
int make_data_folder(const QString& folder, QString* errors = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script finds the build's generated files through this variable, and the rest of the
    // environment, including HOME, is passed on unchanged.
    env.insert(QStringLiteral("QURLEX_GENERATED_DIR"), QStringLiteral(QURLEX_GENERATED_DIR));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("bash"), {QStringLiteral(QURLEX_SOURCE_DIR "/scripts/make-data-folder"), folder});
    // The script gets at most 60 seconds to finish.
    process.waitForFinished(60000);
    if (errors) *errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A crash or other abnormal end gives -1, a value that sets it apart from the 0 the tests
    // require.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace

class TestSampleData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void folder_holds_the_named_files();
    void formats_name_their_files_data();
    void formats_name_their_files();
    void items_keep_the_store_rules_data();
    void items_keep_the_store_rules();
    void pictures_named_in_programs_exist_data();
    void pictures_named_in_programs_exist();
    void template_prepares_from_the_format_fields_data();
    void template_prepares_from_the_format_fields();
    void extraction_fills_the_set_up_sheet_data();
    void extraction_fills_the_set_up_sheet();
    void existing_folder_is_left_alone();

private:
    // folder_ ends with "/", so the file name joins on directly.
    QString database() const { return folder_ + QStringLiteral("qurlex.sqlite"); }
    QString format_file(const QString& format, const QString& column) const;
    // Field names of a format's items of one kind, in slot order.
    QStringList item_fields(const QString& table, const QString& format) const;
    void add_formats_rows();

    QTemporaryDir home_;
    QString folder_;  // the sample data folder, ending with "/"
};

void TestSampleData::initTestCase() {
    QVERIFY(home_.isValid());
    // HOME is set before the script starts, so the child process inherits it. The data folder is
    // placed under the temporary home and removed with it at the end.
    qputenv("HOME", home_.path().toLocal8Bit());
    folder_ = home_.path() + QStringLiteral("/Documents/Qurlex/");
    QString errors;
    // The script must exit with 0 and write nothing to standard error.
    QCOMPARE(make_data_folder(folder_, &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestSampleData::folder_holds_the_named_files() {
    QVERIFY(QFileInfo::exists(database()));
    for (const char* manual : {"Qurlex.pdf", "FR5UserManual-en.pdf"}) {
        QFile file(folder_ + QLatin1String(manual));
        QVERIFY2(file.open(QIODevice::ReadOnly), manual);
        // Each manual must start with the PDF signature "%PDF-".
        QVERIFY2(file.read(5) == "%PDF-", manual);
        QVERIFY2(file.size() > 20000, manual);  // a real manual, not an empty page
    }
    // The entry count must be zero, so the script leaves no hidden files such as editor or lock
    // leftovers in the folder.
    QCOMPARE(QDir(folder_).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).size(), 0);
    const QList<QStringList> names = query_rows(database(), QStringLiteral("SELECT FormatName FROM FormatSettings ORDER BY ID"));
    QStringList listed;
    for (const QStringList& row : names) listed.append(row.value(0));
    QCOMPARE(listed, kFormats);
}

void TestSampleData::add_formats_rows() {
    QTest::addColumn<QString>("format");
    // One data row per format, named after the format, so a failure names the format it hit.
    for (const QString& format : kFormats) QTest::newRow(qPrintable(format)) << format;
}

QString TestSampleData::format_file(const QString& format, const QString& column) const {
    // The column name is spliced in with arg because SQL cannot bind a column name, while the
    // format name is bound. Callers pass only fixed column names.
    const auto rows = query_rows(database(), QStringLiteral("SELECT %1 FROM FormatSettings WHERE FormatName = ?").arg(column),
                                 {format});
    // Gives an empty string when the format has no row.
    return rows.isEmpty() ? QString() : rows.first().value(0);
}

QStringList TestSampleData::item_fields(const QString& table, const QString& format) const {
    QStringList fields;
    // Ordered by SeqOrder, so the fields come back in slot order, slot 1 first.
    const auto rows = query_rows(database(), QStringLiteral("SELECT ReportField FROM %1 WHERE FormatName = ? ORDER BY SeqOrder").arg(table),
                                 {format});
    for (const QStringList& row : rows) fields.append(row.value(0));
    return fields;
}

void TestSampleData::formats_name_their_files_data() { add_formats_rows(); }

// Test program and template are bare names that the program finds in the data folder; the
// picture folder is this data folder's pictures/.
void TestSampleData::formats_name_their_files() {
    QFETCH(QString, format);
    for (const char* column : {"TestFile", "ReportFile"}) {
        const QString name = format_file(format, QLatin1String(column));
        // A name with a "/" would not be a bare name, so it is refused. The file must also exist
        // in the data folder itself.
        QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char('/')), column);
        QVERIFY2(QFileInfo(folder_ + name).isFile(), qPrintable(name));
    }
    // The picture path is stored as a full path ending in "pictures/" inside this data folder.
    QCOMPARE(format_file(format, QStringLiteral("DefaultPicturePath")), folder_ + QStringLiteral("pictures/"));
    QVERIFY(format_file(format, QStringLiteral("ReportFile")).endsWith(QLatin1String(".fr3")));
}

void TestSampleData::items_keep_the_store_rules_data() { add_formats_rows(); }

// Rows as the format window would have saved them: field name made from the name, slots 1..n
// without gaps, names unique without regard to case, at most 16 per kind.
void TestSampleData::items_keep_the_store_rules() {
    QFETCH(QString, format);
    for (const char* table : {"ToolSettings", "SingleSettings", "ListSettings"}) {
        const auto rows = query_rows(database(), QStringLiteral("SELECT Description, ReportField, SeqOrder FROM %1 WHERE FormatName = ? ORDER BY SeqOrder").arg(QLatin1String(table)),
                                     {format});
        // Each kind must have at least one item and no more than kSlotCount rows.
        QVERIFY2(!rows.isEmpty() && rows.size() <= kSlotCount, table);
        QSet<QString> names;
        for (int i = 0; i < rows.size(); ++i) {
            // ReportField must be exactly what make_field derives from the Description.
            QCOMPARE(rows[i][1], make_field(rows[i][0]));
            // Slots must run 1, 2, 3 with no gap. Rows with SeqOrder 1, 2, 4 fail at the third
            // row, where 3 is expected.
            QCOMPARE(rows[i][2].toInt(), i + 1);
            // Names are compared in lower case, so "Drill" and "DRILL" count as a duplicate.
            QVERIFY2(!names.contains(rows[i][0].toLower()), qPrintable(rows[i][0]));
            names.insert(rows[i][0].toLower());
        }
    }
}

void TestSampleData::pictures_named_in_programs_exist_data() { add_formats_rows(); }

// Every "(PIC name)" of a sample program names a picture the data folder has; the tool pass adds
// ".png" to a name without an extension.
void TestSampleData::pictures_named_in_programs_exist() {
    QFETCH(QString, format);
    QFile program(folder_ + format_file(format, QStringLiteral("TestFile")));
    QVERIFY(program.open(QIODevice::ReadOnly));
    // Captures the text between "(PIC " and the next ")". The capture is trimmed, so surrounding
    // spaces do not count.
    static const QRegularExpression pic(QStringLiteral("\\(PIC ([^)]*)\\)"));
    int count = 0;
    // The program is read as Latin-1; count grows by one for each match.
    for (auto m = pic.globalMatch(QString::fromLatin1(program.readAll())); m.hasNext(); ++count) {
        const QString name = m.next().captured(1).trimmed();
        // The name is looked up in pictures/ with ".png" appended. A width above zero means the
        // image loaded.
        QVERIFY2(QImage(folder_ + QStringLiteral("pictures/") + name + QStringLiteral(".png")).width() > 0, qPrintable(name));
    }
    // At least four pictures must be named, so a program whose PIC comments stop matching fails
    // here rather than passing empty.
    QVERIFY(count >= 4);
}

void TestSampleData::template_prepares_from_the_format_fields_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("tool_count");
    for (const QString& format : kFormats) {
        // Three tools stay on one page, and twenty force the tool list over further pages.
        QTest::newRow(qPrintable(format + QStringLiteral(", 3 tools"))) << format << 3;
        QTest::newRow(qPrintable(format + QStringLiteral(", 20 tools"))) << format << 20;
    }
}

// Each template uses exactly fields that its format's result tables have (no warnings) and shows
// every value and picture. A few tools fit on one page; a long tool list runs on over further
// pages, each with the program in its page header and the column captions again.
void TestSampleData::template_prepares_from_the_format_fields() {
    QFETCH(QString, format);
    QFETCH(int, tool_count);
    // The three fixed single fields come before the format's own single items, matching what the
    // result table holds.
    QStringList single_fields = {QStringLiteral("NCFileName"), QStringLiteral("NCPath"), QStringLiteral("NCFileDate")};
    single_fields += item_fields(QStringLiteral("SingleSettings"), format);
    FakeDataSource single(QStringLiteral("Single Table"), single_fields);
    QStringList single_values;
    // Each single value is "single-" plus its field name, so each can be found in the output by
    // name.
    for (const QString& field : single_fields) single_values.append(QStringLiteral("single-") + field);
    single.add(single_values);
    FakeDataSource tools(QStringLiteral("Tool Table"), item_fields(QStringLiteral("ToolSettings"), format));
    for (int t = 1; t <= tool_count; ++t) {
        QStringList values;
        for (const QString& field : tools.field_names())
            values.append(field == QLatin1String("Picture") ? folder_ + QStringLiteral("pictures/drill.png")
                                                            : QStringLiteral("tool%1-%2").arg(t).arg(field));
        tools.add(values);
    }
    FakeDataSource lists(QStringLiteral("List Table"), item_fields(QStringLiteral("ListSettings"), format));
    // One list record holding two comment lines joined by CRLF; the check below looks for the
    // second line.
    lists.add({QStringLiteral("(FIRST COMMENT)\r\n(SECOND COMMENT)")});

    report::Report report;
    QVERIFY2(report.LoadFromFile(folder_ + format_file(format, QStringLiteral("ReportFile"))), qPrintable(report.error_text()));
    for (const report::ReportDataSource* source : {&single, &tools, &lists}) report.bind_dataset(source);
    QVERIFY2(report.PrepareReport(), qPrintable(report.error_text()));
    // No warnings means the template names only fields these three sources have.
    QVERIFY2(report.warnings().isEmpty(), qPrintable(report.warnings().join(QLatin1Char('\n'))));
    const report::PreparedReport& pages = *report.prepared();
    // One page exactly when there are five tools or fewer: 3 tools give one page, 20 give more
    // than one.
    QCOMPARE(pages.page_count() == 1, tool_count <= 5);
    const QString all = texts_of(pages).join(QLatin1Char('\n'));
    for (const QString& field : single_fields) QVERIFY2(all.contains(QStringLiteral("single-") + field), qPrintable(field));
    for (int t = 1; t <= tool_count; ++t) QVERIFY(all.contains(QStringLiteral("tool%1-Description").arg(t)));
    QVERIFY(all.contains(QStringLiteral("(SECOND COMMENT)")));
    // Every tool's picture must load, one per tool.
    QCOMPARE(loaded_pictures(pages), tool_count);
    // The header line built from Program_Number, Program_Name and NCFileName, expected on every
    // page after the first.
    const QString program_header = QStringLiteral("single-Program_Number   single-Program_Name   -   single-NCFileName");
    for (int p = 0; p < pages.page_count(); ++p) {
        QCOMPARE(pages.page_size_mm(p), QSizeF(210, 297));
        QStringList texts;
        for (const report::PreparedItem& item : pages.pages()[p].items)
            if (item.kind == report::PreparedItem::Kind::Memo) texts.append(item.text);
        // Every page must show its own "Page p of n" text, such as "Page 1 of 3", counted from 1.
        QVERIFY(texts.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.page_count())));
        QCOMPARE(texts.contains(program_header), p > 0);
        // Column captions must appear on the first page and on any later page that carries a
        // tool's description.
        if (p == 0 || texts.filter(QStringLiteral("-Description")).size() > 0)
            QVERIFY(texts.contains(QStringLiteral("Description")));  // the column captions
    }
}

void TestSampleData::extraction_fills_the_set_up_sheet_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("tools");         // Tool field of each record
    QTest::addColumn<QStringList>("first_tool");    // field=value pairs of the first record
    QTest::addColumn<QStringList>("single");        // field=value pairs
    QTest::addColumn<int>("comments");              // lines of the Comments list
    // Multi-line values such as Feeds are lines joined by CRLF. An empty expectation like
    // "Radius_Offset=" means the field stays empty.
    QTest::newRow("CAM post: tool comment on the M6 line")
        << kFormats[0] << QStringList{"1", "2", "3", "4", "5"}
        << QStringList{"Description=10MM FLAT ENDMILL 3FL CARBIDE", "Length_Offset=1", "Radius_Offset=1",
                       "Speed=8000", "Feeds=400.\r\n1500.\r\n900.", "Picture=flat_endmill.png"}
        << QStringList{"Program_Number=O1001", "Program_Name=BRACKET OP1"} << 16;
    QTest::newRow("comment line before each tool change")
        << kFormats[1] << QStringList{"1", "2", "6", "7"}
        << QStringList{"Description=50MM FACE MILL 5 INSERTS", "Diameter=50.", "Length_Offset=1", "Radius_Offset=",
                       "Speed=3200", "Feeds=700.\r\n2400.", "Picture=face_mill.png"}
        << QStringList{"Program_Number=O2002", "Program_Name=COVER PLATE", "Programmed=14-03-24",
                       "Material=ALUMINUM 6082-T6", "Stock=150 X 100 X 22", "Work_Zero=TOP FACE, CENTRE OF PART"}
        << 9;
    // Lathe tool numbers keep their leading zero ("01"), so they are compared as text.
    QTest::newRow("lathe: T0101 tool and offset")
        << kFormats[2] << QStringList{"01", "02", "03", "04"}
        << QStringList{"Offset=01", "Description=OD ROUGH - CNMG 120408 - R0.8", "Surface_Speed=200", "Spindle_RPM=",
                       "Feeds=0.2\r\n0.15\r\n0.25\r\n0.12", "Picture=turn_rough.png"}
        << QStringList{"Program_Number=O3003", "Program_Name=DRIVE SHAFT OP1", "Material=42CRMO4 BAR DIA 50",
                       "Chucking=3 JAW, STICK OUT 95", "Max_Spindle=3000"}
        << 7;
}

// The whole road of a Preview: the real passes over the sample program with the stored format,
// then the format's template prepared on the result tables. The sheet also goes to a PDF beside
// the test program, for a look at what a newcomer gets.
void TestSampleData::extraction_fills_the_set_up_sheet() {
    QFETCH(QString, format);
    QFETCH(QStringList, tools);
    QFETCH(QStringList, first_tool);
    QFETCH(QStringList, single);
    QFETCH(int, comments);

    // Records any message the run shows; the test expects none.
    test::RecordingMessenger messages;
    SettingsTables module(nullptr, folder_);
    settings_tables = &module;
    test::PassMainView main_window;
    test::PassFormatView format_window;
    main_view = &main_window;
    format_view = &format_window;
    // The scope guard clears the three global pointers on every way out, including a QVERIFY that
    // returns early. No later test then finds them pointing at these local objects.
    const auto restore = qScopeGuard([] {
        settings_tables = nullptr;
        main_view = nullptr;
        format_view = nullptr;
    });
    module.open_settings_tables();
    main_window.combo.items = kFormats;
    // The combo stands on the format under test, whose position in kFormats matches its item
    // index.
    main_window.combo.set_item_index(int(kFormats.indexOf(format)));
    // What the format window does when it shows the format: slot lists, Config controls, file
    // names, and FormatSettingsTable standing on the format's row.
    fill_dropdown(module.ToolSettingsTable, format_window.item_dropdown(ItemKind::Tool));
    fill_dropdown(module.SingleSettingsTable, format_window.item_dropdown(ItemKind::Single));
    fill_dropdown(module.ListSettingsTable, format_window.item_dropdown(ItemKind::List));
    const std::optional<FormatRow> row = read_format_row(format);
    // The format must have a row; everything below reads its config and file names.
    QVERIFY(row);
    format_window.config = row->config;
    format_window.test = row->test_file;
    format_window.report = row->report_file;
    // The NC file is given as a full path built from the data folder and the stored bare name.
    main_window.file_name = folder_ + row->test_file;
    const QString template_file = folder_ + row->report_file;

    // Tables are reset before the readiness check and the run, so each data row starts from empty
    // results.
    reset_all_tables();
    QVERIFY(check_if_ready());
    QVERIFY(print_sheet(main_window.file_name));
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));

    const ResultDataset& tool_table = module.ToolTable;
    QStringList tool_numbers;
    // Collects the Tool value of each record in table order, which must equal the row's list.
    for (int r = 0; r < tool_table.record_count(); ++r) tool_numbers.append(tool_table.value(r, QStringLiteral("Tool")));
    QCOMPARE(tool_numbers, tools);
    for (const QString& pair : first_tool) {
        // The split is at the first "=" only, so the expected value keeps any later "=".
        // "Radius_Offset=" gives the field Radius_Offset with an empty value.
        const QString field = pair.section(QLatin1Char('='), 0, 0), expected = pair.section(QLatin1Char('='), 1);
        if (field == QLatin1String("Picture"))
            QCOMPARE(tool_table.value(0, field), folder_ + QStringLiteral("pictures/") + expected);
        else
            QCOMPARE(tool_table.value(0, field), expected);
    }
    for (const QString& pair : single)
        QCOMPARE(module.SingleItemsTable.value(0, pair.section(QLatin1Char('='), 0, 0)), pair.section(QLatin1Char('='), 1));
    // NCPath holds the folder of the NC file with its trailing "/", which is folder_ itself.
    QCOMPARE(module.SingleItemsTable.value(0, QStringLiteral("NCPath")), folder_);
    // The Comments value is split at CRLF, and the number of lines must match the row, such as 16
    // for the CAM post program.
    QCOMPARE(module.ListTable.value(0, QStringLiteral("Comments")).split(QStringLiteral("\r\n")).size(), comments);

    // The filled result tables are wrapped as the engine's data sources, the same way the Preview
    // feeds them.
    ResultSource single_source(module.SingleItemsTable), tool_source(module.ToolTable), list_source(module.ListTable);
    report::Report report;
    QVERIFY2(report.LoadFromFile(template_file), qPrintable(report.error_text()));
    for (const report::ReportDataSource* source : {&single_source, &tool_source, &list_source}) report.bind_dataset(source);
    QVERIFY2(report.PrepareReport(), qPrintable(report.error_text()));
    QVERIFY2(report.warnings().isEmpty(), qPrintable(report.warnings().join(QLatin1Char('\n'))));
    const report::PreparedReport& pages = *report.prepared();
    // A sample program's sheet must fit on exactly one page.
    QCOMPARE(pages.page_count(), 1);  // a sample program's sheet fits one A4 page
    const QStringList texts = texts_of(pages);
    for (int r = 0; r < tool_table.record_count(); ++r)
        QVERIFY2(texts.contains(tool_table.value(r, QStringLiteral("Description"))), qPrintable(tool_table.value(r, QStringLiteral("Description"))));
    // One loaded picture per extracted tool.
    QCOMPARE(loaded_pictures(pages), tools.size());

    QString error;
    // The PDF is named by make_field of the format name, under sample-sheets beside the test
    // program.
    const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/sample-sheets/") +
                        make_field(format) + QStringLiteral(".pdf");
    // The target folder is made first, since the export only writes the file.
    QDir().mkpath(QFileInfo(pdf).path());
    QVERIFY2(report::export_pdf(pages, pdf, error), qPrintable(error));
}

// A second run over a folder that has a database changes nothing there, not even files the
// sample data would bring.
void TestSampleData::existing_folder_is_left_alone() {
    const QString program = folder_ + QStringLiteral("O1001-BRACKET.nc");
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The sample program's name gets different content, so the test can see whether a second run
    // overwrites it.
    file.write("%\nO9999 (A SHOP'S OWN PROGRAM)\n%\n");
    file.close();
    // The database bytes are read once inside the lambda. The file closes when the lambda ends,
    // before the script runs again.
    const QByteArray database_before = [&] {
        QFile db(database());
        db.open(QIODevice::ReadOnly);
        return db.readAll();
    }();
    // A file the sample data would bring is removed, so a second run that restored it would show
    // up.
    QVERIFY(QFile::remove(folder_ + QStringLiteral("Qurlex.pdf")));

    QCOMPARE(make_data_folder(folder_), 0);
    // The manual stays missing, so the script brings nothing into a folder that already has a
    // database.
    QVERIFY(!QFileInfo::exists(folder_ + QStringLiteral("Qurlex.pdf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("O9999"));
    QFile db(database());
    QVERIFY(db.open(QIODevice::ReadOnly));
    // The database must match its earlier bytes exactly.
    QVERIFY(db.readAll() == database_before);
}

QTEST_MAIN(TestSampleData)
#include "test_sample_data.moc"
