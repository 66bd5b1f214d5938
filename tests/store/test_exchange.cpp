// The settings exchange file: what an export writes, a full round trip into another format,
// and imports that must refuse, clamp or roll back without damaging the format.

#include "ExchangeFixture.h"

#include "store/ExchangeFile.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/IniFile.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// Table names as QString, for comparing with the table argument of item() and for the fixture
// calls.
const QString kTool(schema::kToolSettings);
const QString kSingle(schema::kSingleSettings);
const QString kList(schema::kListSettings);
const QString kFormat(schema::kFormatSettings);

// One value for every Config key, using characters a plain INI writer could alter: an ampersand,
// semicolons, single and double quotes, spaces in paths and a non-ASCII character. SkipAfterM30 is
// the one integer flag.
QVariantMap full_config()
{
    return {
        {QStringLiteral("ReportFile"), QStringLiteral("Tool List & Setup.fr3")},
        {QStringLiteral("SkipLines"), QStringLiteral("(MSG;'(';N9999")},
        {QStringLiteral("StartofTool"), QStringLiteral("T@@;M6;'")},
        {QStringLiteral("StartContains"), QStringLiteral("M6,M06")},
        {QStringLiteral("StartNotContain"), QStringLiteral("\"(\"")},
        {QStringLiteral("EndofTool"), QStringLiteral("M5;M30")},
        {QStringLiteral("EndContains"), QStringLiteral("^G0")},
        {QStringLiteral("EndNotContain"), QStringLiteral("=X")},
        {QStringLiteral("TestFile"), QStringLiteral("/data/nc/part 1.nc")},
        {QStringLiteral("DefaultPicturePath"), QString::fromUtf8("/pictures/\xC3\x98 tools/")},
        {QStringLiteral("SkipAfterM30"), 1},
    };
}

// One item row of a kind; `n` varies every column.
QVariantMap item(const QString& table, int slot, int n)
{
    const QString name = QStringLiteral("Item %1 No.").arg(n);
    QVariantMap row{
        {QStringLiteral("ReportField"), make_field(name)},
        {QStringLiteral("Description"), name},
        {QStringLiteral("SeqOrder"), slot},
        {QStringLiteral("BeginText"), QStringLiteral("T;'D%1';^H").arg(n)},
        {QStringLiteral("IncludeBeginText"), n % 2},
        {QStringLiteral("Contains"), QStringLiteral("a,b;c%1").arg(n)},
        {QStringLiteral("NotContain"), QStringLiteral("\"(%1)\"").arg(n)},
        {QStringLiteral("EndText"), QStringLiteral("= & ;%1").arg(n)},
        {QStringLiteral("IncludeEndText"), (n + 1) % 2},
    };
    // Only tool rows carry FirstOnly and UniqueOnly, and list rows get no DataLink columns; the
    // expected key lists in export_writes_the_described_layout follow this split.
    if (table == kTool) {
        row.insert(QStringLiteral("FirstOnly"), n % 3 == 0 ? 1 : 0);
        row.insert(QStringLiteral("UniqueOnly"), n % 3 == 1 ? 1 : 0);
    }
    if (table != kList) {
        row.insert(QStringLiteral("DataLinkDSN"), QStringLiteral("parts%1.dsn").arg(n));
        row.insert(QStringLiteral("DataLinkSQL"), QStringLiteral("SELECT * FROM T WHERE A={V} & B='x;y' -- %1").arg(n));
    }
    return row;
}

// Returns the whole file as UTF-8 text. A file that cannot be opened gives empty text, so the
// startsWith and contains checks on it fail.
QString read_text(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Opening with WriteOnly replaces anything already in the file, and the bytes are written exactly
// as given.
void write_text(const QString& file, const QByteArray& text)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

// init and cleanup give every test function, and every data row, a new fixture and a new message
// recorder.
class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void round_trip_of_a_full_format();
    void export_writes_the_described_layout();
    void export_replaces_an_old_file_entirely();
    void export_counts_every_row_but_writes_sixteen();
    void export_reads_the_current_format_even_when_table_elsewhere();
    void quoted_format_name_round_trips();
    void blanks_at_the_ends_of_rule_texts_are_dropped();
    void import_flags_data();
    void import_flags();
    void import_counts_data();
    void import_counts();
    void import_leaves_tables_on_the_current_format();
    void file_without_config_is_refused();
    void missing_file_is_refused();
    void no_current_format_is_refused();
    void failure_mid_import_rolls_back();

private:
    void add_items(const QString& table, const QString& format, const QList<int>& slot_numbers, int first_n);
    std::unique_ptr<ExchangeFixture> fx;
    // Tests read back what was reported through messages, texts() and each message's detail.
    std::unique_ptr<RecordingMessenger> messages;
};

void TestExchange::init()
{
    fx = std::make_unique<ExchangeFixture>();
    messages = std::make_unique<RecordingMessenger>();
}

void TestExchange::cleanup()
{
    // The recorder is destroyed first, the reverse of the order in which init creates the two.
    messages.reset();
    fx.reset();
}

// n rises by one per slot in list order, so each row differs. For example {12, 3, 7} with first_n
// 1 puts n=1 in slot 12, n=2 in slot 3 and n=3 in slot 7.
void TestExchange::add_items(const QString& table, const QString& format, const QList<int>& slot_numbers, int first_n)
{
    int n = first_n;
    for (int slot : slot_numbers)
        fx->insert(table, format, item(table, slot, n++));
}

void TestExchange::round_trip_of_a_full_format()
{
    fx->add_format(QStringLiteral("Mill A"), full_config());
    fx->add_format(QStringLiteral("Lathe B"), {{QStringLiteral("ReportFile"), QStringLiteral("old.fr3")}});
    QList<int> reversed;
    // The slots are added from 16 down to 1, so the export has to sort by SeqOrder and cannot
    // depend on insertion order.
    for (int slot = 16; slot >= 1; --slot)
        reversed << slot;
    add_items(kTool, QStringLiteral("Mill A"), reversed, 1);
    add_items(kSingle, QStringLiteral("Mill A"), reversed, 101);
    add_items(kList, QStringLiteral("Mill A"), reversed, 201);
    // Lathe B's own rows have to vanish: after the import all four tables must match Mill A, so
    // three tool rows and a list row in slot 9 would break the comparison.
    add_items(kTool, QStringLiteral("Lathe B"), {1, 2, 3}, 301);  // replaced by the import
    add_items(kList, QStringLiteral("Lathe B"), {9}, 401);

    fx->select(QStringLiteral("Mill A"));
    const QString file = fx->data.file(QStringLiteral("mill.ini"));
    QVERIFY(export_settings(file));
    fx->select(QStringLiteral("Lathe B"));
    QVERIFY(import_settings(file));
    QVERIFY(messages->messages.isEmpty());

    for (const QString& table : {kFormat, kTool, kSingle, kList}) {
        QCOMPARE(fx->rows(table, QStringLiteral("Lathe B")), fx->rows(table, QStringLiteral("Mill A")));
    }
    QCOMPARE(fx->count(kTool, QStringLiteral("Lathe B")), 16);
    QCOMPARE(fx->count(kFormat, QStringLiteral("Lathe B")), 1);
    // Each config value must also be stored in the source row as text, for example SkipAfterM30 1
    // as "1".
    const QVariantMap source = fx->rows(kFormat, QStringLiteral("Mill A")).first();
    const QVariantMap config = full_config();
    for (auto it = config.begin(); it != config.end(); ++it)
        QCOMPARE(source.value(it.key()).toString(), it.value().toString());
    // The first tool row of Lathe B is slot 1. The reversed list gave slot 16 n=1 and slot 1 n=16,
    // which is why the expected SQL comes from item(kTool, 1, 16).
    const QVariantMap sql_row = fx->rows(kTool, QStringLiteral("Lathe B")).first();
    QCOMPARE(sql_row.value(QStringLiteral("DataLinkSQL")).toString(),
             item(kTool, 1, 16).value(QStringLiteral("DataLinkSQL")).toString());
}

void TestExchange::export_writes_the_described_layout()
{
    fx->add_format(QStringLiteral("Mill"), full_config());
    // Slot 12 gets n=1, slot 3 n=2 and slot 7 n=3. The export numbers the sections by SeqOrder, so
    // Tool1 is slot 3, Tool2 slot 7 and Tool3 slot 12, as the SeqOrder checks below confirm.
    add_items(kTool, QStringLiteral("Mill"), {12, 3, 7}, 1);
    add_items(kSingle, QStringLiteral("Mill"), {5}, 10);
    fx->select(QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("layout.ini"));
    QVERIFY(export_settings(file));

    IniFile doc(file);
    // Every kind writes a Count section even when it has no rows. ListCount therefore appears with
    // no List sections after it.
    QCOMPARE(doc.ReadSections(),
             QStringList({"Config", "ToolCount", "Tool1", "Tool2", "Tool3", "SingleCount", "Single1", "ListCount"}));
    // The file keys are StartOfTool and EndOfTool with a capital O, while the columns are
    // StartofTool and EndofTool, so the export maps the names rather than copying column names.
    QCOMPARE(doc.ReadSection(QStringLiteral("Config")),
             QStringList({"ReportFile", "SkipLines", "StartOfTool", "StartContains", "StartNotContain", "EndOfTool",
                          "EndContains", "EndNotContain", "TestFile", "DefaultPicturePath", "SkipAfterM30"}));
    QCOMPARE(doc.ReadSection(QStringLiteral("Tool1")),
             QStringList({"ReportField", "Description", "BeginText", "IncludeBeginText", "Contains", "NotContain",
                          "EndText", "IncludeEndText", "FirstOnly", "UniqueOnly", "SeqOrder", "DataLinkDSN",
                          "DataLinkSQL"}));
    QCOMPARE(doc.ReadSection(QStringLiteral("Single1")),
             QStringList({"ReportField", "Description", "BeginText", "IncludeBeginText", "Contains", "NotContain",
                          "EndText", "IncludeEndText", "SeqOrder", "DataLinkDSN", "DataLinkSQL"}));
    QCOMPARE(doc.ReadInteger(QStringLiteral("ToolCount"), QStringLiteral("Count"), -1), 3);
    QCOMPARE(doc.ReadInteger(QStringLiteral("ListCount"), QStringLiteral("Count"), -1), 0);
    QCOMPARE(doc.ReadInteger(QStringLiteral("Tool1"), QStringLiteral("SeqOrder"), -1), 3);
    QCOMPARE(doc.ReadInteger(QStringLiteral("Tool2"), QStringLiteral("SeqOrder"), -1), 7);
    QCOMPARE(doc.ReadInteger(QStringLiteral("Tool3"), QStringLiteral("SeqOrder"), -1), 12);

    // Plain INI a text editor shows as it is: texts unquoted, flags as 1 and 0.
    const QString text = read_text(file);
    QVERIFY(text.startsWith(QStringLiteral("[Config]\nReportFile=Tool List & Setup.fr3\nSkipLines=(MSG;'(';N9999\n")));
    QVERIFY(text.contains(QStringLiteral("\nSkipAfterM30=1\n\n[ToolCount]\nCount=3\n\n[Tool1]\n")));
    // Tool1 holds n=2, so IncludeBeginText is 2%2 = 0. The DataLinkSQL line below ends in "-- 2"
    // for the same reason, with its quotes, ampersand and semicolon left as they are.
    QVERIFY(text.contains(QStringLiteral("\nIncludeBeginText=0\n")));
    QVERIFY(text.contains(QStringLiteral("\nDataLinkSQL=SELECT * FROM T WHERE A={V} & B='x;y' -- 2\n")));
    // A blank line separates sections, but none follows the last one.
    QVERIFY(text.endsWith(QStringLiteral("[ListCount]\nCount=0\n")));
}

void TestExchange::export_replaces_an_old_file_entirely()
{
    fx->add_format(QStringLiteral("Mill"));
    add_items(kTool, QStringLiteral("Mill"), {1}, 1);
    fx->select(QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("old.ini"));
    // The old file has a larger Count, an extra Config key, a Tool section beyond the new count
    // and an unknown section. The export must rewrite the file instead of merging into it.
    write_text(file, "[Config]\nExtra=1\n[ToolCount]\nCount=5\n[Tool5]\nDescription=old\n[Notes]\nx=y\n");
    QVERIFY(export_settings(file));
    IniFile doc(file);
    QVERIFY(!doc.SectionExists(QStringLiteral("Tool5")));
    QVERIFY(!doc.SectionExists(QStringLiteral("Notes")));
    QVERIFY(!doc.ValueExists(QStringLiteral("Config"), QStringLiteral("Extra")));
    QCOMPARE(doc.ReadInteger(QStringLiteral("ToolCount"), QStringLiteral("Count"), -1), 1);
}

void TestExchange::export_counts_every_row_but_writes_sixteen()
{
    fx->add_format(QStringLiteral("Mill"));
    QList<int> slot_numbers;
    for (int slot = 1; slot <= 18; ++slot)
        slot_numbers << slot;
    // 18 list rows: Count reports all 18, but sections stop at List16.
    add_items(kList, QStringLiteral("Mill"), slot_numbers, 1);
    fx->select(QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("many.ini"));
    QVERIFY(export_settings(file));
    IniFile doc(file);
    QCOMPARE(doc.ReadInteger(QStringLiteral("ListCount"), QStringLiteral("Count"), -1), 18);
    QVERIFY(doc.SectionExists(QStringLiteral("List16")));
    QVERIFY(!doc.SectionExists(QStringLiteral("List17")));
}

void TestExchange::export_reads_the_current_format_even_when_table_elsewhere()
{
    fx->add_format(QStringLiteral("First"), {{QStringLiteral("ReportFile"), QStringLiteral("first.fr3")}});
    fx->add_format(QStringLiteral("Second"), {{QStringLiteral("ReportFile"), QStringLiteral("second.fr3")}});
    // With the format table unfiltered, its current row is not tied to a single format. The export
    // must still read the selected format's Config and leave the table on that format.
    fx->module.FormatSettingsTable.set_filtered(false);  // as after a refill of the format list
    fx->select(QStringLiteral("Second"));
    const QString file = fx->data.file(QStringLiteral("second.ini"));
    QVERIFY(export_settings(file));
    QCOMPARE(IniFile(file).ReadString(QStringLiteral("Config"), QStringLiteral("ReportFile"), QString()),
             QStringLiteral("second.fr3"));
    QCOMPARE(fx->module.FormatSettingsTable.as_string(schema::kFormatName), QStringLiteral("Second"));
}

void TestExchange::quoted_format_name_round_trips()
{
    // Single and double quotes in the name must survive in the SQL and in the file. Importing back
    // into the same format replaces its rows, so each count stays at 1 and is not doubled.
    const QString name = QStringLiteral("O'Brien's \"mill\"");
    fx->add_format(name, {{QStringLiteral("SkipLines"), QStringLiteral("x")}});
    add_items(kSingle, name, {4}, 1);
    fx->add_format(QStringLiteral("Other"));
    fx->select(name);
    const QString file = fx->data.file(QStringLiteral("q.ini"));
    QVERIFY(export_settings(file));
    QVERIFY(import_settings(file));  // back into the same format
    QCOMPARE(fx->count(kFormat, name), 1);
    QCOMPARE(fx->count(kSingle, name), 1);
    QCOMPARE(fx->rows(kSingle, name).value(0).value(QStringLiteral("SeqOrder")).toString(), QStringLiteral("4"));
    QCOMPARE(fx->rows(kFormat, name).value(0).value(QStringLiteral("SkipLines")).toString(), QStringLiteral("x"));
}

void TestExchange::blanks_at_the_ends_of_rule_texts_are_dropped()
{
    // Leading and trailing blanks are dropped on the way through the file: " T " comes back as "T"
    // and "; " as ";".
    fx->add_format(QStringLiteral("Mill"), {{QStringLiteral("StartofTool"), QStringLiteral(" T ")}});
    QVariantMap row = item(kTool, 1, 1);
    row.insert(QStringLiteral("EndText"), QStringLiteral("; "));
    fx->insert(kTool, QStringLiteral("Mill"), row);
    fx->select(QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("b.ini"));
    QVERIFY(export_settings(file));
    QVERIFY(import_settings(file));
    QCOMPARE(fx->rows(kFormat, QStringLiteral("Mill")).value(0).value(QStringLiteral("StartofTool")).toString(),
             QStringLiteral("T"));
    QCOMPARE(fx->rows(kTool, QStringLiteral("Mill")).value(0).value(QStringLiteral("EndText")).toString(),
             QStringLiteral(";"));
}

void TestExchange::import_flags_data()
{
    // Any integer other than 0 reads as true, including 2 and -1. Text that is not an integer,
    // such as the word True or an empty value, reads as false. Stored flags are always 1 or 0.
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1 reads true") << "1" << "1";
    QTest::newRow("2 reads true") << "2" << "1";
    QTest::newRow("-1 reads true") << "-1" << "1";
    QTest::newRow("0 reads false") << "0" << "0";
    QTest::newRow("the word True reads false") << "True" << "0";
    QTest::newRow("empty reads false") << "" << "0";
}

void TestExchange::import_flags()
{
    QFETCH(QString, flag);
    QFETCH(QString, expected);
    fx->add_format(QStringLiteral("Mill"));
    fx->select(QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("flags.ini"));
    // Hand-written: names in other letter cases, blanks around "=".
    write_text(file, ("[config]\nskipafterm30 = " + flag + "\n[TOOLCOUNT]\ncount=1\n[tool1]\n"
                      "Description = D\nReportField=D\nSeqOrder = 2\nFirstOnly=" + flag + "\n").toUtf8());
    QVERIFY(import_settings(file));
    QCOMPARE(fx->rows(kFormat, QStringLiteral("Mill")).value(0).value(QStringLiteral("SkipAfterM30")).toString(), expected);
    const QVariantMap tool = fx->rows(kTool, QStringLiteral("Mill")).value(0);
    QCOMPARE(tool.value(QStringLiteral("FirstOnly")).toString(), expected);
    // UniqueOnly is absent from the file and must come out 0.
    QCOMPARE(tool.value(QStringLiteral("UniqueOnly")).toString(), QStringLiteral("0"));
    QCOMPARE(tool.value(QStringLiteral("SeqOrder")).toString(), QStringLiteral("2"));
}

void TestExchange::import_counts_data()
{
    QTest::addColumn<QByteArray>("counts");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("refused");  // counted entries not imported, each named in the message
    QTest::newRow("count within the entries") << QByteArray("[ToolCount]\nCount=2\n") << 2 << 0;
    QTest::newRow("count beyond the entries: the missing and the nameless one refused")
        << QByteArray("[ToolCount]\nCount=4\n") << 2 << 2;
    // Count=1000000 is capped at 16 entries. Tool1 and Tool2 are imported and Tool3 to Tool16 are
    // refused: 16 - 2 = 14.
    QTest::newRow("huge count reads 16 entries") << QByteArray("[ToolCount]\nCount=1000000\n") << 2 << 14;
    // A count that does not fit in an int reads as no entries at all, with nothing refused and no
    // message.
    QTest::newRow("count beyond int range reads none") << QByteArray("[ToolCount]\nCount=99999999999\n") << 0 << 0;
    QTest::newRow("negative count reads none") << QByteArray("[ToolCount]\nCount=-3\n") << 0 << 0;
    QTest::newRow("count that is not a number reads none") << QByteArray("[ToolCount]\nCount=many\n") << 0 << 0;
    QTest::newRow("missing count section reads none") << QByteArray() << 0 << 0;
}

void TestExchange::import_counts()
{
    QFETCH(QByteArray, counts);
    QFETCH(int, rows);
    QFETCH(int, refused);
    fx->add_format(QStringLiteral("Mill"));
    // Five existing tool rows. In every data row the stored count equals the imported rows, even
    // 0, so the import always replaces the format's old items.
    add_items(kTool, QStringLiteral("Mill"), {1, 2, 3, 4, 5}, 1);
    fx->select(QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("counts.ini"));
    // Entries 1 to 3 exist, entry 3 without keys.
    write_text(file, "[Config]\n" + counts
                         + "[Tool1]\nDescription=A\nSeqOrder=1\n[Tool2]\nDescription=B\nSeqOrder=2\n[Tool3]\n");
    QVERIFY(import_settings(file));
    const QList<QVariantMap> stored = fx->rows(kTool, QStringLiteral("Mill"));
    QCOMPARE(int(stored.size()), rows);
    for (const QVariantMap& row : stored)
        QVERIFY(!row.value(QStringLiteral("Description")).toString().isEmpty());
    // The first message's detail names one refused entry per line, joined with CR LF, so n entries
    // show n-1 separators: 14 entries contain 13.
    const int said = messages->messages.isEmpty() ? 0 : int(messages->messages[0].detail.count(QStringLiteral("\r\n"))) + 1;
    QCOMPARE(said, refused);
}

void TestExchange::import_leaves_tables_on_the_current_format()
{
    fx->add_format(QStringLiteral("A"));
    fx->add_format(QStringLiteral("B"));
    add_items(kTool, QStringLiteral("A"), {1, 2}, 1);
    add_items(kTool, QStringLiteral("B"), {1}, 1);
    fx->select(QStringLiteral("A"));
    const QString file = fx->data.file(QStringLiteral("a.ini"));
    QVERIFY(export_settings(file));
    fx->select(QStringLiteral("B"));
    // After the import the format table is filtered down to B's single row, and every item table
    // shows only B's rows.
    QVERIFY(import_settings(file));
    Table& format_table = fx->module.FormatSettingsTable;
    QVERIFY(format_table.filtered());
    QCOMPARE(format_table.record_count(), 1);
    QCOMPARE(format_table.as_string(schema::kFormatName), QStringLiteral("B"));
    for (Table* t : {&fx->module.ToolSettingsTable, &fx->module.SingleSettingsTable, &fx->module.ListSettingsTable}) {
        QVERIFY(t->filtered());
        for (t->first(); !t->eof(); t->next())
            QCOMPARE(t->as_string(schema::kFormatName), QStringLiteral("B"));
    }
    // B had one tool and now has A's two. A keeps its own two rows.
    QCOMPARE(fx->module.ToolSettingsTable.record_count(), 2);
    QCOMPARE(fx->count(kTool, QStringLiteral("A")), 2);  // the source format is untouched
}

void TestExchange::file_without_config_is_refused()
{
    fx->add_format(QStringLiteral("Mill"), full_config());
    add_items(kTool, QStringLiteral("Mill"), {1, 2}, 1);
    fx->select(QStringLiteral("Mill"));
    const auto before_format = fx->rows(kFormat, QStringLiteral("Mill"));
    const auto before_tools = fx->rows(kTool, QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("wrong.ini"));
    // Without a Config section the file is refused even though it has a ToolCount and a Tool1. The
    // message detail is the file path, and nothing stored changes.
    write_text(file, "[QurLex]\nLastFormat=Mill\n[ToolCount]\nCount=1\n[Tool1]\nDescription=X\n");
    QVERIFY(!import_settings(file));
    QCOMPARE(messages->texts(), QStringList({QStringLiteral("Not a settings file")}));
    QCOMPARE(messages->messages.first().detail, file);
    QCOMPARE(fx->rows(kFormat, QStringLiteral("Mill")), before_format);
    QCOMPARE(fx->rows(kTool, QStringLiteral("Mill")), before_tools);
}

void TestExchange::missing_file_is_refused()
{
    fx->add_format(QStringLiteral("Mill"), full_config());
    fx->select(QStringLiteral("Mill"));
    const auto before = fx->rows(kFormat, QStringLiteral("Mill"));
    // A file that does not exist gives a different message from one without Config, and the format
    // keeps its stored row.
    QVERIFY(!import_settings(fx->data.file(QStringLiteral("none.ini"))));
    QCOMPARE(messages->texts(), QStringList({QStringLiteral("Cannot read settings file")}));
    QCOMPARE(fx->rows(kFormat, QStringLiteral("Mill")), before);
}

void TestExchange::no_current_format_is_refused()
{
    // The format exists but is never selected, so no format is current.
    fx->add_format(QStringLiteral("Mill"));
    const QString file = fx->data.file(QStringLiteral("x.ini"));
    QVERIFY(!export_settings(file));
    QVERIFY(!QFile::exists(file));
    write_text(file, "[Config]\nReportFile=r.fr3\n");
    QVERIFY(!import_settings(file));
    // Export and import each report Need Format Name once. The export creates no file, and the
    // import adds no format row with an empty name.
    QCOMPARE(messages->texts(), QStringList({QStringLiteral("Need Format Name"), QStringLiteral("Need Format Name")}));
    QCOMPARE(fx->count(kFormat, QString()), 0);
}

void TestExchange::failure_mid_import_rolls_back()
{
    fx->add_format(QStringLiteral("Source"), full_config());
    add_items(kList, QStringLiteral("Source"), {1}, 1);
    fx->add_format(QStringLiteral("Target"), {{QStringLiteral("ReportFile"), QStringLiteral("keep.fr3")}});
    add_items(kTool, QStringLiteral("Target"), {2, 4}, 50);
    fx->select(QStringLiteral("Source"));
    const QString file = fx->data.file(QStringLiteral("s.ini"));
    QVERIFY(export_settings(file));

    QSqlQuery q(fx->module.SettingsConnection());
    // The trigger aborts every insert into ListSettings. The exported Source format has one list
    // row, so the import reaches that insert and fails there.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER fail_list BEFORE INSERT ON ListSettings "
                                  "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END")));
    fx->select(QStringLiteral("Target"));
    const auto before_format = fx->rows(kFormat, QStringLiteral("Target"));
    const auto before_tools = fx->rows(kTool, QStringLiteral("Target"));
    // The failure surfaces as a DataError exception. The checks that follow show Target's stored
    // config and tools are unchanged and no list rows were added.
    QVERIFY_THROWS_EXCEPTION(DataError, import_settings(file));
    QCOMPARE(fx->rows(kFormat, QStringLiteral("Target")), before_format);
    QCOMPARE(fx->rows(kTool, QStringLiteral("Target")), before_tools);
    QCOMPARE(fx->count(kList, QStringLiteral("Target")), 0);
    // The shared table shows the format's row as stored, not the undone one.
    QCOMPARE(fx->module.FormatSettingsTable.as_string(schema::kReportFile), QStringLiteral("keep.fr3"));
    QCOMPARE(fx->module.ToolSettingsTable.record_count(), 2);
}

QTEST_GUILESS_MAIN(TestExchange)
#include "test_exchange.moc"
