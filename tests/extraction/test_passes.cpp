// Whole extraction runs over small NC programs: what the single-items, list and tool passes
// take from each line, how tool sequences are found, the picture rule, the NC file fields and
// programs with odd bytes.

#include "PassFixture.h"

#include "extraction/CandidateScan.h"
#include "extraction/Passes.h"

#include <QFileInfo>
#include <QLocale>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// Separator that the expected multi-value fields use: list values and the values a tool record
// gathers from several lines come back joined by CR LF.
const QString crlf = QStringLiteral("\r\n");

// Builds an expected multi-value field, for example {"1", "2"} gives "1\r\n2"; an empty list gives
// an empty string, which is what a field with no values is expected to hold.
QString joined(const QStringList& values)
{
    return values.join(crlf);
}

// The rule columns of a _data row as an item row named VAL.
ItemRow value_item(const QString& begin, const QString& contains, const QString& not_contain,
                   const QString& end, bool include_begin, bool include_end)
{
    // The field name VAL is the column every data-driven check reads back; slot and the
    // first/unique flags keep their defaults, and tests that need other values set them on the
    // returned row.
    ItemRow row;
    row.name = QStringLiteral("VAL");
    row.begin = begin;
    row.contains = contains;
    row.not_contain = not_contain;
    row.end = end;
    row.include_begin = include_begin;
    row.include_end = include_end;
    return row;
}

// Declares the rule columns in the order that each _data lambda streams its values into
// QTest::newRow, so a row must give begin, contains, not_contain, end, the two include flags and
// then the program; a mismatch in order or type fails at fetch time.
void rule_columns()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("not_contain");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("include_begin");
    QTest::addColumn<bool>("include_end");
    QTest::addColumn<QByteArray>("nc");
}

}  // namespace

// Each test function builds items on a fresh PassFixture, calls load, runs a program and reads the
// module's three result datasets; the order add_format, add_item, load, run is kept throughout.
class TestPasses : public QObject {
    Q_OBJECT

    PassFixture* f = nullptr;

    // References into the fixture's module, valid only between init and cleanup because cleanup
    // deletes the fixture.
    const ResultDataset& singles() const { return f->module.SingleItemsTable; }
    const ResultDataset& tools() const { return f->module.ToolTable; }
    const ResultDataset& lists() const { return f->module.ListTable; }

    // QFETCH reads the current data row, so this helper works only when called from a data-driven
    // test function whose _data function called rule_columns.
    ItemRow fetched_item() const
    {
        QFETCH(QString, begin);
        QFETCH(QString, contains);
        QFETCH(QString, not_contain);
        QFETCH(QString, end);
        QFETCH(bool, include_begin);
        QFETCH(bool, include_end);
        return value_item(begin, contains, not_contain, end, include_begin, include_end);
    }

    // Runs one item of `kind` named VAL over the program; tool sequences run from M6 to M5.
    void run_one_item(ItemKind kind, const ItemRow& row, const QByteArray& nc)
    {
        // Tool items need a sequence to fall into; with start M6 and end M5 the tool rows, whose
        // bodies are wrapped in M6 and M5 lines, each form one sequence, while single and list
        // items ignore these rules.
        SequenceRules rules;
        rules.start = QStringLiteral("M6");
        rules.end = QStringLiteral("M5");
        f->add_format(rules);
        f->add_item(kind, row);
        f->load();
        QVERIFY(f->run_text(nc));
    }

private slots:
    // Qt Test calls init before and cleanup after every test function and every data row, so each
    // row starts on an empty fixture with nothing left from the row before.
    void init() { f = new PassFixture; }
    void cleanup()
    {
        delete f;
        f = nullptr;
    }

    // Each _data function fills a table that Qt Test then runs its paired function over, once per
    // row.
    void single_item_value_data();
    void single_item_value();
    void single_items_take_their_first_value_each();
    void an_items_first_row_in_slot_order_gives_its_field_data();
    void an_items_first_row_in_slot_order_gives_its_field();
    void list_item_value_data();
    void list_item_value();
    void list_items_hold_only_their_own_lines();
    void tool_item_value_data();
    void tool_item_value();
    void tool_item_first_and_unique_data();
    void tool_item_first_and_unique();
    void unique_values_start_afresh_in_each_sequence();
    void unique_values_of_a_long_sequence_are_each_taken_once();
    void tool_sequences_data();
    void tool_sequences();
    void sequence_end_lines_data();
    void sequence_end_lines();
    void only_the_first_16_tool_rows_take_part();
    void tables_without_items_stay_closed_and_empty();
    void nc_file_fields_name_the_file();
    void bare_nc_file_name_is_read_from_the_data_folder();
    void rules_find_characters_in_latin1_and_utf8_programs_data();
    void rules_find_characters_in_latin1_and_utf8_programs();
    void odd_bytes_data();
    void odd_bytes();
    void ten_megabyte_line_without_line_end();
    void run_writes_the_config_settings_back();
};

// ---- Single items ----------------------------------------------------------------------------

void TestPasses::single_item_value_data()
{
    // The lambda puts contains and not_contain last with empty defaults so most rows can omit
    // them, but streams them into the table in rule_columns order.
    rule_columns();
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const char* begin, const char* end, bool ib, bool ie, const QByteArray& nc,
                  const QString& expected, const char* contains = "", const char* not_contain = "") {
        QTest::newRow(name) << begin << contains << not_contain << end << ib << ie << nc << expected;
    };
    // The "%" line has no O, O1001 gives 1001, and the single item stops at its first value, so
    // O2002 is never read.
    row("first matching line gives the value", "O", "", false, false, "%\nO1001\nO2002\n", "1001");
    row("start text without end runs to the line end", "(", ")", false, false, "(DRILL 5MM\n", "DRILL 5MM");
    // In "X1 D5" the end text X stands before the start D, so the value is empty and the search
    // stops there: D7 on the next line gives nothing.
    row("end text before the start gives an empty value and ends the search", "D", "X", false, false,
        "X1 D5\nD7\n", "");
    // With no end text the value runs from after the start to the line end: "N10 T12 M6" gives "12
    // M6", blank and M6 included.
    row("start text dropped without include", "T", "", false, false, "N10 T12 M6\n", "12 M6");
    row("start text kept with include", "T", "", true, false, "N10 T12 M6\n", "T12 M6");
    row("missing end text appends nothing", "(", ")", false, true, "(DRILL\n", "DRILL");
    row("end text appended with include", "(", ")", false, true, "(DRILL)\n", "DRILL)");
    row("both texts kept with both includes", "(", ")", true, true, "T1 (DRILL)\n", "(DRILL)");
    // Semicolons split the end text into alternatives; ")" cuts "(A]B)" to "A]B", so the "]"
    // alternative is passed over.
    row("only the first end alternative cuts", "(", ");]", false, false, "(A]B)\n", "A]B");
    row("later end alternative alone cuts nothing", "(", ");]", false, false, "(A]B\n", "A]B");
    row("contains rule skips lines", "(", ")", false, false, "(MILL)\n(DRILL 5)\n", "DRILL 5", "DRILL");
    row("not-contain rule skips lines", "(", ")", false, false, "(MILL)\n(DRILL 5)\n", "DRILL 5", "", "MILL");
    // "T5" matches only through the second alternative T and gives no value; "TOOL 7" then gives "
    // 7" with its leading blank kept.
    row("line passing only through a later start alternative gives no value", "TOOL;T", "", false, false,
        "T5\nTOOL 7\n", " 7");
    // The quoted start is the two characters "T " with its blank, so "X1" is skipped and "T 5"
    // gives "5".
    row("quoted start text cuts at the text inside the quotes", "'T '", "", false, false, "X1\nT 5\n", "5");
    row("address start that does not stand in the line gives no value", "^T1", "", false, false, "T1 M6\n", "");
    // A start text of 31 characters still cuts right after itself, leaving "=5".
    row("start text over 30 characters cuts where it stands", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "", false,
        false, "X\nABCDEFGHIJKLMNOPQRSTUVWXYZ01234=5\n", "=5");
    // An empty first alternative makes the whole start rule extract nothing, even though "T5"
    // would match the second one.
    row("empty first start alternative extracts nothing", ";T", "", false, false, "T5\n", "");
    row("value on the last line without line end", "M", "", false, false, "G0\nM30", "30");
    row("no matching line leaves the field empty", "Q", "", false, false, "T1\n", "");
    row("matching is case-sensitive", "t", "", false, false, "T5\nt6\n", "6");
    row("CR LF line ends are not part of the value", "O", "", false, false, "O1001\r\nO2\r\n", "1001");
    row("quoted end text cuts at the bracket inside the quotes", "(", "')'", false, false, "(DRILL) X\n", "DRILL");
    row("quoted blank end text cuts at the blank", "T", "' '", false, false, "T12 M6\n", "12");
    row("quoted end text kept with include is the text inside the quotes", "(", "')'", true, true,
        "(DRILL) X\n", "(DRILL)");
    // Lines with "(PIC " get the picture rule: the value is put into the fixture's picture folder,
    // which the expected values show as /pics/.
    row("picture line gets the default folder", "(PIC ", ")", false, false, "(PIC tool5.png)\n",
        "/pics/tool5.png");
    row("single picture value gets no extension", "(PIC ", ")", false, false, "(PIC pic7)\n", "/pics/pic7");
    // The picture rule depends on the line, not on the item: a T item on "T5 (PIC x)" reads "5
    // (PIC x)" and still gets the folder.
    row("picture rule applies to any item on such a line", "T", "", false, false, "T5 (PIC x)\n",
        "/pics/5 (PIC x)");
    row("picture value with a folder of its own keeps it", "(PIC ", ")", false, false, "(PIC /img/t5.png)\n",
        "/img/t5.png");
    // Backslashes in the value become slashes and the relative path stays under the picture
    // folder.
    row("picture value with backslashes lies in the picture folder", "(PIC ", ")", false, false,
        "(PIC sub\\t5.png)\n", "/pics/sub/t5.png");
    row("picture value is trimmed", "(PIC ", ")", false, false, "(PIC \t t5.png )\n", "/pics/t5.png");
    // The empty "(PIC )" value stays empty and, being the first match, stops the search before
    // "(PIC later)".
    row("empty picture value stays empty", "(PIC ", ")", false, false, "(PIC )\n(PIC later)\n", "");
}

// A single-items run always leaves exactly one record, even when no field got a value.
void TestPasses::single_item_value()
{
    QFETCH(QByteArray, nc);
    run_one_item(ItemKind::Single, fetched_item(), nc);
    QCOMPARE(singles().record_count(), 1);
    QTEST(singles().value(QStringLiteral("VAL")), "expected");
}

// PROGRAM ends at "(", so "O1001(FIRST)" gives 1001; both items stop at their first match, so
// O1002 and "(PART OTHER)" are not read.
void TestPasses::single_items_take_their_first_value_each()
{
    f->add_format();
    ItemRow program = value_item(QStringLiteral("O"), {}, {}, QStringLiteral("("), false, false);
    program.name = QStringLiteral("PROGRAM");
    f->add_item(ItemKind::Single, program);
    ItemRow part = value_item(QStringLiteral("(PART "), {}, {}, QStringLiteral(")"), false, false);
    part.name = QStringLiteral("PART");
    part.slot = 3;
    f->add_item(ItemKind::Single, part);
    f->load();
    QVERIFY(f->run_text("%\nO1001(FIRST)\n(PART BRACKET)\nO1002\n(PART OTHER)\n"));
    QCOMPARE(singles().record_count(), 1);
    QCOMPARE(singles().value(QStringLiteral("PROGRAM")), QStringLiteral("1001"));
    QCOMPARE(singles().value(QStringLiteral("PART")), QStringLiteral("BRACKET"));
}

// Two rows of one field (saved out of slot order) and a row of the same field in another format:
// the format's row in the first slot is the one that counts, in each pass that reads one record.
void TestPasses::an_items_first_row_in_slot_order_gives_its_field_data()
{
    // The kind is kept as int in the table and cast back with ItemKind(kind) wherever it is used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // The single item takes "1001" from "N5 O1001(FIRST)"; the list item takes both O lines, the
    // first cut at "(".
    QTest::newRow("single item") << int(ItemKind::Single) << QStringLiteral("1001");
    QTest::newRow("list item") << int(ItemKind::List) << joined({"1001", "1002"});
}

void TestPasses::an_items_first_row_in_slot_order_gives_its_field()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    f->add_format();
    // The slot-4 row is added first so that insertion order cannot explain the result; if it
    // counted, PROGRAM would read BRACKET.
    ItemRow later = value_item(QStringLiteral("(PART "), {}, {}, QStringLiteral(")"), false, false);
    later.name = QStringLiteral("PROGRAM");
    later.slot = 4;
    f->add_item(ItemKind(kind), later);
    ItemRow first = value_item(QStringLiteral("O"), {}, {}, QStringLiteral("("), false, false);
    first.name = QStringLiteral("PROGRAM");
    first.slot = 2;
    f->add_item(ItemKind(kind), first);
    // The extra row goes straight into the settings table of the same kind, under another format
    // name.
    const char* table = ItemKind(kind) == ItemKind::Single ? "SingleSettings" : "ListSettings";
    // With begin text N this row would give "5 O1001(FIRST)" if it counted, so the expected value
    // shows that rows of another format play no part.
    f->exec(QStringLiteral("INSERT INTO %1 (FormatName, Description, ReportField, SeqOrder, BeginText) "
                           "VALUES ('OTHER', 'PROGRAM', 'PROGRAM', 1, 'N')")
                .arg(QLatin1String(table)));
    f->load();
    QVERIFY(f->run_text("%\nN5 O1001(FIRST)\n(PART BRACKET)\nO1002\n"));
    const ResultDataset& result = ItemKind(kind) == ItemKind::Single ? singles() : lists();
    QCOMPARE(result.record_count(), 1);
    QCOMPARE(result.value(QStringLiteral("PROGRAM")), expected);
}

// ---- List items ------------------------------------------------------------------------------

void TestPasses::list_item_value_data()
{
    // List rows use no contains or not-contain rule and no include flags; only the start and end
    // texts vary.
    rule_columns();
    QTest::addColumn<QString>("expected");
    auto row = [](const char* name, const char* begin, const char* end, const QByteArray& nc, const QString& expected) {
        QTest::newRow(name) << begin << "" << "" << end << false << false << nc << expected;
    };
    // The last line "T3" has no line end and is still read.
    row("all matching lines in file order", "T", "", "T1\nG0\nT2\nT3", joined({"1", "2", "3"}));
    // "X1 D5" gives an empty value before any value and leaves nothing; "DA" gives A; "X D" gives
    // an empty value after it, so the field is A followed by one CR LF.
    row("empty values before the first leave no trace, later ones give empty lines", "D", "X",
        "X1 D5\nDA\nX D\n", QStringLiteral("A") + crlf);
    row("no matching line gives an empty field", "Q", "", "T1\n", "");
    // Unlike single and tool items, list values get no picture folder.
    row("picture lines are left unchanged", "(PIC ", ")", "(PIC t5)\n", "t5");
    row("start text without end runs to the line end", "(", ")", "(A\n(B)\n", joined({"A", "B"}));
    row("lines passing only through a later start alternative add nothing", "(;T", ")", "(A)\nT5\n(B)",
        joined({"A", "B"}));
    // With an empty start on a program of empty lines the field stays empty.
    row("empty lines of the program are never values", "", "", "\n\n", "");
    // "(B)" holds neither "( " nor " )", so only the first and third lines give values.
    row("quoted start and end texts cut at the texts inside the quotes", "'( '", "' )'", "( A )\n(B)\n( C )\n",
        joined({"A", "C"}));
    row("quoted blank end text cuts at the blank", "T", "' '", "T1 M6\nT22 M6\n", joined({"1", "22"}));
}

void TestPasses::list_item_value()
{
    QFETCH(QByteArray, nc);
    run_one_item(ItemKind::List, fetched_item(), nc);
    QCOMPARE(lists().record_count(), 1);
    QTEST(lists().value(QStringLiteral("VAL")), "expected");
}

// Each list field takes only the lines matching its own rules: OFFSETS keeps "G5" through
// include_begin and reads "G54 X0" and "G55", while NOTES reads the two notes and neither takes
// "T1 M6".
void TestPasses::list_items_hold_only_their_own_lines()
{
    f->add_format();
    ItemRow offsets = value_item(QStringLiteral("G5"), {}, {}, {}, true, false);
    offsets.name = QStringLiteral("OFFSETS");
    ItemRow notes = value_item(QStringLiteral("(NOTE "), {}, {}, QStringLiteral(")"), false, false);
    notes.name = QStringLiteral("NOTES");
    notes.slot = 2;
    f->add_item(ItemKind::List, offsets);
    f->add_item(ItemKind::List, notes);
    f->load();
    QVERIFY(f->run_text("(NOTE CLAMP LEFT)\nG54 X0\nT1 M6\nG55\n(NOTE DEBURR)\n"));
    QCOMPARE(lists().value(QStringLiteral("OFFSETS")), joined({"G54 X0", "G55"}));
    QCOMPARE(lists().value(QStringLiteral("NOTES")), joined({"CLAMP LEFT", "DEBURR"}));
}

// ---- Tool items ------------------------------------------------------------------------------

void TestPasses::tool_item_value_data()
{
    // Each row's body is wrapped between an M6 and an M5 line so all its lines fall in one
    // sequence; records lists the VAL of each tool record, and an empty list means no record at
    // all.
    rule_columns();
    QTest::addColumn<QStringList>("records");
    auto row = [](const char* name, const char* begin, const char* end, bool ib, bool ie, const QByteArray& body,
                  const QStringList& records, const char* contains = "", const char* not_contain = "") {
        QTest::newRow(name) << begin << contains << not_contain << end << ib << ie
                            << QByteArray("M6\n" + body + "\nM5\n") << records;
    };
    // As the two pattern rows expect, each @ takes one character after the start and each & passes
    // one over: "T&@@" on T0123 skips 0 and gives 12.
    row("pattern T@@ on T1234", "T@@", "", false, false, "T1234", {"12"});
    row("pattern T&@@ on T0123", "T&@@", "", false, false, "T0123", {"12"});
    // "T@@@" on "X T12" runs out after two characters and gives what it found, "12".
    row("pattern past the line end takes what is there", "T@@@", "", false, false, "X T12", {"12"});
    row("pattern ignores include flags and end text", "T@@", "X", true, true, "T1234 X", {"12"});
    // A one-character start without end text takes the number after the address: "N10 T12 X1"
    // gives 12, the include flag is not applied, and blanks inside the number are dropped.
    row("one-character start takes the address number", "T", "", false, false, "N10 T12 X1", {"12"});
    row("one-character start takes it also with include", "T", "", true, false, "N10 T12 X1", {"12"});
    row("one-character start takes the number without its blanks", "T", "", false, false, "N10 T 1 2 X1",
        {"12"});
    row("longer start without end gives the rest of the line", "TOOL:", "", false, false, "(TOOL:5 DRILL)",
        {"5 DRILL)"});
    row("longer start kept with include", "TOOL:", "", true, false, "(TOOL:5 DRILL)", {"TOOL:5 DRILL)"});
    row("start and end texts cut", "(", ")", false, false, "T1 (DRILL)", {"DRILL"});
    row("start and end texts kept with both includes", "(", ")", true, true, "T1 (DRILL)", {"(DRILL)"});
    // Unlike single items, a tool line missing its end text gives no value and so no record.
    row("end text must occur in the line", "(", ")", false, false, "T1 (DRILL", {});
    row("later end alternative lets the line pass and the value runs to its end", "(", ");]", false, false,
        "(DRILL]", {"DRILL]"});
    // Only "X9" is used as start, so "T5" gives nothing even though T is a later alternative.
    row("only the first start alternative is used", "X9;T", "", false, false, "T5", {});
    row("pattern of only @ and & takes nothing", "@@&", "", false, false, "T12", {});
    row("quoted start cuts after the text inside the quotes", "' T'", "", false, false, "N1 T5 X", {"5 X"});
    row("quoted end text cuts at the bracket inside the quotes", "(", "')'", false, false, "T1 (DRILL) X",
        {"DRILL"});
    // The quoted blank cuts "T12 M6" after T12, and include_begin keeps the T.
    row("quoted blank end text cuts at the blank", "T", "' '", true, false, "T12 M6", {"T12"});
    row("address start that does not stand in the line takes nothing", "^T5", "", false, false, "T5", {});
    // "(SPOT DRILL)" fails not-contain and "(MILL)" fails contains, leaving "DRILL 5".
    row("contains and not-contain choose the line", "(", ")", false, false, "(SPOT DRILL)\n(DRILL 5)\n(MILL)",
        {"DRILL 5"}, "DRILL", "SPOT");
    // Values from several lines of one sequence go into one record, joined by CR LF.
    row("values of several lines are joined", "H", "", false, false, "G43 H1\nG43 H2", {joined({"1", "2"})});
    row("empty value is not taken", "(", ")", false, false, "()", {});
    // Tool picture values also get .png when they have no extension of their own, unlike the
    // single-item case.
    row("picture value gets the folder and .png", "(PIC ", ")", false, false, "(PIC pic7)", {"/pics/pic7.png"});
    row("picture rule applies to every item from such a line", "T", "", false, false, "T5 (PIC x)",
        {"/pics/5.png"});
    row("picture value keeps its own extension", "(PIC ", ")", false, false, "(PIC t5.jpg)", {"/pics/t5.jpg"});
    row("picture value with an absolute folder", "(PIC ", ")", false, false, "(PIC /img/t5)", {"/img/t5.png"});
    row("empty picture value is not taken", "(PIC ", ")", false, false, "(PIC )", {});
}

// PassFixture::column gives VAL of every tool record in order, so the row also checks how many
// records there are.
void TestPasses::tool_item_value()
{
    QFETCH(QByteArray, nc);
    run_one_item(ItemKind::Tool, fetched_item(), nc);
    QTEST(PassFixture::column(tools(), QStringLiteral("VAL")), "records");
}

void TestPasses::tool_item_first_and_unique_data()
{
    QTest::addColumn<bool>("first_only");
    QTest::addColumn<bool>("unique_only");
    QTest::addColumn<QString>("expected");
    // The program's three lines give T12, t12 and T13 in one sequence, so each case makes one
    // record.
    QTest::newRow("no flag takes every value") << false << false << joined({"T12", "t12", "T13"});
    QTest::newRow("first only takes the first") << true << false << QStringLiteral("T12");
    // t12 counts as a repeat of T12 because the unique check ignores case; with both flags set,
    // unique_only decides.
    QTest::newRow("unique only ignores case") << false << true << joined({"T12", "T13"});
    QTest::newRow("unique only wins over first only") << true << true << joined({"T12", "T13"});
}

void TestPasses::tool_item_first_and_unique()
{
    QFETCH(bool, first_only);
    QFETCH(bool, unique_only);
    ItemRow row = value_item(QStringLiteral("("), {}, {}, QStringLiteral(")"), false, false);
    row.first_only = first_only;
    row.unique_only = unique_only;
    run_one_item(ItemKind::Tool, row, "M6\n(T12)\n(t12)\n(T13)\nM5\n");
    QCOMPARE(tools().record_count(), 1);
    QTEST(tools().value(0, QStringLiteral("VAL")), "expected");
}

// The first sequence holds "(Ä12)" and "(ä12)", which the unique check takes as one value even
// with non-ASCII letters; the second sequence takes "(ä12)" again because its unique values start
// empty. DIA, first_only, takes D1 from the start line and D3, never D2.
void TestPasses::unique_values_start_afresh_in_each_sequence()
{
    ItemRow row = value_item(QStringLiteral("("), {}, {}, QStringLiteral(")"), false, false);
    row.unique_only = true;
    ItemRow first = value_item(QStringLiteral("D"), {}, {}, {}, false, false);
    first.name = QStringLiteral("DIA");
    first.slot = 2;
    first.first_only = true;
    SequenceRules rules;
    rules.start = QStringLiteral("M6");
    rules.end = QStringLiteral("M5");
    f->add_format(rules);
    f->add_item(ItemKind::Tool, row);
    f->add_item(ItemKind::Tool, first);
    f->load();
    QVERIFY(f->run_text("M6 D1\n(Ä12)\n(ä12)\nD2\nM5\nM6\n(ä12)\nD3\nM5\n"));
    QCOMPARE(PassFixture::column(tools(), QStringLiteral("VAL")), QStringList({"Ä12", "ä12"}));
    QCOMPARE(PassFixture::column(tools(), QStringLiteral("DIA")), QStringList({"1", "3"}));
}

// A sequence with many different values (more than a short list holds) and each repeated later
// in another case: every value once, in the order first met.
void TestPasses::unique_values_of_a_long_sequence_are_each_taken_once()
{
    // Forty values in each of three rounds, the middle round in lower case, all in one M6 to M5
    // sequence; the expected field holds T1 to T40 once each, in the order first met.
    ItemRow row = value_item(QStringLiteral("("), {}, {}, QStringLiteral(")"), false, false);
    row.unique_only = true;
    // The lambda is called at once so the program is built in place as a QByteArray.
    run_one_item(ItemKind::Tool, row, [] {
        QByteArray nc = "M6\n";
        for (int round = 0; round < 3; ++round)
            for (int i = 1; i <= 40; ++i)
                nc += (round == 1 ? "(t" : "(T") + QByteArray::number(i) + ")\n";
        return nc + "M5\n";
    }());
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected << QStringLiteral("T%1").arg(i);
    QCOMPARE(tools().record_count(), 1);
    QCOMPARE(tools().value(0, QStringLiteral("VAL")), joined(expected));
}

// ---- Tool sequences --------------------------------------------------------------------------

void TestPasses::tool_sequences_data()
{
    // Each rules row gives the six sequence rules in the order noted, mapped by tool_sequences
    // onto SequenceRules.
    QTest::addColumn<QStringList>("rules");  // start, contains, not contain, end, contains, not contain
    QTest::addColumn<QByteArray>("nc");
    QTest::addColumn<QStringList>("records");
    const QStringList m6_m5{"M6", "", "", "M5", "", ""};
    QTest::newRow("three sequences give three records in file order")
        << m6_m5 << QByteArray("T1 M6\nM5\nT2 M6\nM5\nT3 M6\nM5\n") << QStringList{"1", "2", "3"};
    // The middle sequence has no T value and gives no record; the closing "T3 M6" starts a
    // sequence that runs to the program end.
    QTest::newRow("a sequence without values gives no record")
        << m6_m5 << QByteArray("T1 M6\nM5\nM6\nG0\nM5\nT3 M6\n") << QStringList{"1", "3"};
    // A single start line without line end at the end of the program is itself a whole sequence
    // with value 7.
    QTest::newRow("value on the last line, which is a start line") << m6_m5 << QByteArray("M5\nT7 M6")
                                                                   << QStringList{"7"};
    QTest::newRow("lines after the last sequence's end are not taken")
        << m6_m5 << QByteArray("T1 M6\nM5\nT5\n") << QStringList{"1"};
    // M30 never appears, so one sequence from "T1 M6" to the end gathers 1 and 2.
    QTest::newRow("the end of the program ends the last sequence")
        << QStringList{"M6", "", "", "M30", "", ""} << QByteArray("T1 M6\nT2\n") << QStringList{joined({"1", "2"})};
    // With start T and end M6, "T2 M6" ends the first sequence and its 2 belongs to it; it starts
    // no new one, and "T3" starts the second.
    QTest::newRow("an end line that is also a start line starts no sequence")
        << QStringList{"T", "", "", "M6", "", ""} << QByteArray("T1\nG0 X1\nT2 M6\nG0 X2\nT3\n")
        << QStringList{joined({"1", "2"}), "3"};
    // With start and end both M6, each "M6" line is a sequence alone, so "T9" between them lies in
    // no sequence and is not taken.
    QTest::newRow("a start line that is also an end line is a sequence of its own")
        << QStringList{"M6", "", "", "M6", "", ""} << QByteArray("T1 M6\nT9\nT2 M6\n") << QStringList{"1", "2"};
    // Every non-empty line forms a sequence: "G0" has no value and no record, and "T2 T3" gives
    // only its first number, 2.
    QTest::newRow("all six rules empty: every non-empty line is a sequence")
        << QStringList{"", "", "", "", "", ""} << QByteArray("T1\nG0\n\nT2 T3\n\n") << QStringList{"1", "2"};
    // "T99 M6" fails start not-contain and the bare "M6" fails start contains, so only the first
    // sequence counts.
    QTest::newRow("start contains and not-contain rules")
        << QStringList{"M6", "T", "T99", "M5", "", ""} << QByteArray("T1 M6\nM5\nT99 M6\nT98\nM5\nM6\nT97\nM5\n")
        << QStringList{"1"};
    // "M5" lacks Z and "M5 Z9" holds Z9, so neither ends the sequence; "M5 Z1" ends it, and "T4"
    // after it is not taken.
    QTest::newRow("end contains and not-contain rules")
        << QStringList{"M6", "", "", "M5", "Z", "Z9"} << QByteArray("T1 M6\nM5\nT2\nM5 Z9\nT3\nM5 Z1\nT4\n")
        << QStringList{joined({"1", "2", "3"})};
    // "T3 M6" matches neither address alternative and starts nothing; "T2.0 M6" matches ^T2 and
    // its value keeps ".0".
    QTest::newRow("address alternatives start sequences")
        << QStringList{"^T1;^T2", "", "", "M5", "", ""} << QByteArray("T1 M6\nM5\nT3 M6\nM5\nT2.0 M6\nM5\n")
        << QStringList{"1", "2.0"};
    // No end text is given, and the start line "T1 M6" runs on past both empty lines to "T2".
    QTest::newRow("empty lines inside a sequence are passed over")
        << QStringList{"M6", "", "", "", "", "M6"} << QByteArray("T1 M6\n\n\nT2\n") << QStringList{joined({"1", "2"})};
}

// The tool item T with no end takes the address number from every line of a sequence.
void TestPasses::tool_sequences()
{
    QFETCH(QStringList, rules);
    QFETCH(QByteArray, nc);
    SequenceRules sequence;
    sequence.start = rules[0];
    sequence.start_contains = rules[1];
    sequence.start_not_contain = rules[2];
    sequence.end = rules[3];
    sequence.end_contains = rules[4];
    sequence.end_not_contain = rules[5];
    f->add_format(sequence);
    f->add_item(ItemKind::Tool, value_item(QStringLiteral("T"), {}, {}, {}, false, false));
    f->load();
    QVERIFY(f->run_text(nc));
    QTEST(PassFixture::column(tools(), QStringLiteral("VAL")), "records");
}

// A sequence runs until a line passes the end test or the program ends; with an item that takes
// only its first value, nothing but the sequence rules decides how many records there are.
void TestPasses::sequence_end_lines_data()
{
    // first_only keeps one value per sequence, so each records row counts sequences.
    QTest::addColumn<QByteArray>("nc");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("no end line: one sequence runs to the end of the program")
        << QByteArray("T1 M6\nT2 M6\n") << QStringList{"1"};
    // "T2 M6" falls inside the open sequence, which M30 ends, so only 1 is kept.
    QTest::newRow("end line on the last line: one sequence")
        << QByteArray("T1 M6\nT2 M6\nM30\n") << QStringList{"1"};
    // The second sequence starts at "T2 M6"; the later start lines fall inside it, which has no
    // end line and runs to the program end.
    QTest::newRow("end line missing only for the last sequence: it runs to the end")
        << QByteArray("T1 M6\nM30\nT2 M6\nT3 M6\nT4 M6") << QStringList{"1", "2"};
    QTest::newRow("every sequence ended: one record each")
        << QByteArray("T1 M6\nM30\nT2 M6\nM30\n") << QStringList{"1", "2"};
}

void TestPasses::sequence_end_lines()
{
    QFETCH(QByteArray, nc);
    SequenceRules sequence;
    sequence.start = QStringLiteral("M6");
    sequence.end = QStringLiteral("M30");
    f->add_format(sequence);
    ItemRow row = value_item(QStringLiteral("T"), {}, {}, {}, false, false);
    row.first_only = true;
    f->add_item(ItemKind::Tool, row);
    f->load();
    QVERIFY(f->run_text(nc));
    QTEST(PassFixture::column(tools(), QStringLiteral("VAL")), "records");
}

// Seventeen tool items each read T; the expected 16 fields show that only slots 1 to 16 reach the
// result.
void TestPasses::only_the_first_16_tool_rows_take_part()
{
    SequenceRules rules;
    rules.start = QStringLiteral("M6");
    f->add_format(rules);
    // Seventeen rows: the slot lists are not cleaned here, so the 17th reaches the pass.
    for (int slot = 1; slot <= 17; ++slot) {
        ItemRow row = value_item(QStringLiteral("T"), {}, {}, {}, false, false);
        row.name = QStringLiteral("I%1").arg(slot);
        row.slot = slot;
        f->add_item(ItemKind::Tool, row);
    }
    f->load();
    // The editor's slot lists are indexed by kind minus one; item 15 is the sixteenth entry, named
    // slot number, dash, description.
    StringDropdown& tool_slots = f->editor.lists[int(ItemKind::Tool) - 1];
    QCOMPARE(tool_slots.item(15), QStringLiteral("16-I16"));
    // The seventeenth row is added straight to the settings table after load, and refresh lets the
    // pass see it.
    f->exec(QStringLiteral("INSERT INTO ToolSettings (FormatName, Description, ReportField, SeqOrder, BeginText) "
                           "VALUES ('MILL', 'I17', 'I17', 17, 'T')"));
    f->module.ToolSettingsTable.refresh();
    QVERIFY(f->run_text("T4 M6\n"));
    QCOMPARE(tools().record_count(), 1);
    QCOMPARE(tools().fields().size(), 16);
    QCOMPARE(tools().value(0, QStringLiteral("I16")), QStringLiteral("4"));
}

// Without items, the tool and list datasets are never opened, while the single-items table still
// gets its record with the file name, which for run_text is part.nc.
void TestPasses::tables_without_items_stay_closed_and_empty()
{
    f->add_format();
    f->load();
    QVERIFY(f->run_text("T1 M6\n"));
    QVERIFY(!tools().is_open());
    QVERIFY(!lists().is_open());
    QCOMPARE(tools().record_count(), 0);
    QCOMPARE(singles().record_count(), 1);
    QCOMPARE(singles().value(kNCFileName), QStringLiteral("part.nc"));
}

// ---- NC file fields --------------------------------------------------------------------------

void TestPasses::nc_file_fields_name_the_file()
{
    f->add_format();
    f->load();
    // The NC path is expected to be the folder with a trailing slash, and the date is the file's
    // last-modified date in the locale's short format.
    QVERIFY(QDir(f->data.path()).mkpath(QStringLiteral("jobs")));
    const QString path = f->write_nc("G0\n", QStringLiteral("jobs/part7.nc"));
    QVERIFY(f->run(path));
    QCOMPARE(singles().value(kNCFileName), QStringLiteral("part7.nc"));
    QCOMPARE(singles().value(kNCPath), f->data.path() + QStringLiteral("jobs/"));
    QCOMPARE(singles().value(kNCFileDate),
             QLocale().toString(QFileInfo(path).lastModified().date(), QLocale::ShortFormat));
    // Checks that the date was really set, since an empty value on both sides would also compare
    // equal.
    QVERIFY(!singles().value(kNCFileDate).isEmpty());
}

void TestPasses::bare_nc_file_name_is_read_from_the_data_folder()
{
    f->add_format();
    f->add_item(ItemKind::Single, value_item(QStringLiteral("O"), {}, {}, {}, false, false));
    f->load();
    f->write_nc("O77\n", QStringLiteral("bare.nc"));
    // A name without folder is read from the fixture's data folder, which then becomes the NC
    // path.
    QVERIFY(f->run(QStringLiteral("bare.nc")));
    QCOMPARE(singles().value(QStringLiteral("VAL")), QStringLiteral("77"));
    QCOMPARE(singles().value(kNCFileName), QStringLiteral("bare.nc"));
    QCOMPARE(singles().value(kNCPath), f->data.path());
    QVERIFY(!singles().value(kNCFileDate).isEmpty());
}

// ---- Odd programs ----------------------------------------------------------------------------

// The same program saved as Latin-1 and as UTF-8: rules typed with non-ASCII characters find
// them in both, counted in characters, and the values read back as the memo shows them.
void TestPasses::rules_find_characters_in_latin1_and_utf8_programs_data()
{
    // latin1 picks the encoding the program is saved in; scanned makes the candidate scan list
    // lines for every text instead of only large ones.
    QTest::addColumn<bool>("latin1");
    QTest::addColumn<bool>("scanned");
    QTest::newRow("Latin-1 program") << true << false;
    QTest::newRow("UTF-8 program") << false << false;
    QTest::newRow("Latin-1 program, lines listed by the candidate scan") << true << true;
    QTest::newRow("UTF-8 program, lines listed by the candidate scan") << false << true;
}

void TestPasses::rules_find_characters_in_latin1_and_utf8_programs()
{
    QFETCH(bool, latin1);
    QFETCH(bool, scanned);
    const QString program = QString::fromUtf8("%\n(\u00dcBERSICHT \u00d850)\n(WERKZEUGWECHSEL \u00dcBERSPRINGEN)\n"
                                              "T1 M6 (PLANFR\u00c4SER \u00d863)\nM5\n"
                                              "T2 M6 (BOHRER \u00d88.5)\nM5\n");
    SequenceRules rules;
    rules.start = QStringLiteral("M6");
    rules.end = QStringLiteral("M5");
    f->add_format(rules);
    // Not-contain holds the whole skip comment line, so the list gets every other bracket comment,
    // including those on tool lines.
    ItemRow comments = value_item(QStringLiteral("("), {}, QString::fromUtf8("(WERKZEUGWECHSEL \u00dcBERSPRINGEN)"),
                                  QStringLiteral(")"), false, false);
    f->add_item(ItemKind::List, comments);
    // The single item takes its first match, "(ÜBERSICHT Ø50)", cut at ")" to 50.
    ItemRow diameter = value_item(QString::fromUtf8("\u00d8"), {}, {}, QStringLiteral(")"), false, false);
    diameter.name = QStringLiteral("DIA");
    f->add_item(ItemKind::Single, diameter);
    // Contains T limits the tool item to tool lines, and the one-character start Ø takes the
    // number after it: 63 and 8.5.
    ItemRow tool_dia = value_item(QString::fromUtf8("\u00d8"), QStringLiteral("T"), {}, {}, false, false);
    tool_dia.name = QStringLiteral("DIA");
    f->add_item(ItemKind::Tool, tool_dia);
    // "Ø@@" takes two characters after Ø, "63" and "8.", in both encodings, because positions
    // count characters, not bytes.
    ItemRow pattern = value_item(QString::fromUtf8("\u00d8@@"), {}, {}, {}, false, false);
    pattern.name = QStringLiteral("PAT");
    pattern.slot = 2;
    f->add_item(ItemKind::Tool, pattern);
    // Only the second tool line contains "Ø8.5"; the first record still exists through the other
    // items and holds an empty SMALL.
    ItemRow address = value_item(QStringLiteral("T"), QString::fromUtf8("^\u00d88.5"), {}, {}, false, false);
    address.name = QStringLiteral("SMALL");
    address.slot = 3;
    f->add_item(ItemKind::Tool, address);
    f->load();
    // The scan mode is global, so it is put back to large_texts before QVERIFY, which would return
    // early and leave it set for later tests.
    set_candidate_scan(scanned ? CandidateScan::always : CandidateScan::large_texts);
    const bool ran = f->run_text(latin1 ? program.toLatin1() : program.toUtf8());
    set_candidate_scan(CandidateScan::large_texts);
    QVERIFY(ran);
    QCOMPARE(lists().value(QStringLiteral("VAL")),
             joined({QString::fromUtf8("\u00dcBERSICHT \u00d850"), QString::fromUtf8("PLANFR\u00c4SER \u00d863"),
                     QString::fromUtf8("BOHRER \u00d88.5")}));
    QCOMPARE(singles().value(QStringLiteral("DIA")), QStringLiteral("50"));
    QCOMPARE(PassFixture::column(tools(), QStringLiteral("DIA")), QStringList({"63", "8.5"}));
    QCOMPARE(PassFixture::column(tools(), QStringLiteral("PAT")), QStringList({"63", "8."}));
    QCOMPARE(PassFixture::column(tools(), QStringLiteral("SMALL")), QStringList({"", "2"}));
}

void TestPasses::odd_bytes_data()
{
    QTest::addColumn<QByteArray>("nc");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("tool");
    // sizeof minus one drops the literal's final NUL while keeping the NULs inside it; QByteArray
    // from a bare pointer would stop at the first one.
    static const char with_nul[] = "T1\0X M6\n(DE\0SC)\nM5\n";
    QTest::newRow("NUL bytes stay in the values")
        << QByteArray(with_nul, sizeof with_nul - 1) << QString::fromLatin1("DE\0SC", 5)
        << QString::fromLatin1("DE\0SC", 5) << QStringList{"1"};
    // One byte that is not UTF-8 makes the whole text read as Latin-1, so the next line's two-byte
    // form becomes two characters, written here in UTF-8.
    QTest::newRow("a text that is not UTF-8 reads as Latin-1 throughout, as the memo shows it")
        << QByteArray("T2 M6\n(Fr\xE4ser)\n(Fr\xC3\xA4ser)\nM5\n") << QStringLiteral("Fräser")
        << joined({"Fräser", QString::fromUtf8("Fr\xC3\x83\xC2\xA4ser")}) << QStringList{"2"};
    QTest::newRow("a UTF-8 text reads as UTF-8")
        << QByteArray("T2 M6\n(Fr\xC3\xA4ser)\nM5\n") << QStringLiteral("Fräser") << QStringLiteral("Fräser")
        << QStringList{"2"};
    // With lone CR, the whole program is one line: single and list items take "A", and the one
    // sequence gives tool value 3.
    QTest::newRow("CR alone ends no line") << QByteArray("T3 M6\r(A)\r(B)\rM5\r") << QStringLiteral("A")
                                           << QStringLiteral("A") << QStringList{"3"};
    // CR LF still ends lines, while the lone CR inside "(A\rB)" is removed from the value.
    QTest::newRow("CR inside a line is dropped") << QByteArray("T4 M6\r\n(A\rB)\r\nM5\r\n") << QStringLiteral("AB")
                                                 << QStringLiteral("AB") << QStringList{"4"};
}

void TestPasses::odd_bytes()
{
    QFETCH(QByteArray, nc);
    SequenceRules rules;
    rules.start = QStringLiteral("M6");
    rules.end = QStringLiteral("M5");
    f->add_format(rules);
    const ItemRow bracket = value_item(QStringLiteral("("), {}, {}, QStringLiteral(")"), false, false);
    f->add_item(ItemKind::Single, bracket);
    f->add_item(ItemKind::List, bracket);
    f->add_item(ItemKind::Tool, value_item(QStringLiteral("T"), {}, {}, {}, false, false));
    f->load();
    QVERIFY(f->run_text(nc));
    QTEST(singles().value(QStringLiteral("VAL")), "single");
    QTEST(lists().value(QStringLiteral("VAL")), "list");
    QTEST(PassFixture::column(tools(), QStringLiteral("VAL")), "tool");
}

// A program whose second line is over 10 MiB and has no line end must still run through all three
// passes.
void TestPasses::ten_megabyte_line_without_line_end()
{
    SequenceRules rules;
    rules.start = QStringLiteral("M6");
    rules.end = QStringLiteral("M30");
    f->add_format(rules);
    f->add_item(ItemKind::Single, value_item(QStringLiteral("(END"), {}, {}, QStringLiteral(")"), true, true));
    f->add_item(ItemKind::List, value_item(QStringLiteral("X"), {}, {}, QStringLiteral("Y"), false, false));
    f->add_item(ItemKind::Tool, value_item(QStringLiteral("T"), {}, {}, {}, false, false));
    f->load();
    // Each append adds 13 bytes and the loop stops once 10 << 20, that is 10485760 bytes, is
    // reached.
    QByteArray nc("T1 M6\nN1 T5 ");
    while (nc.size() < (10 << 20))
        nc += "X1.5Y2.5Z-.25";
    nc += " (END)";
    QVERIFY(f->run_text(nc));
    // The single item keeps start and end, giving "(END)"; the list item reads the line once,
    // "1.5" between its first X and Y; the tool record joins 1 from "T1 M6" and 5 from the long
    // line, as M30 never ends the sequence.
    QCOMPARE(singles().value(QStringLiteral("VAL")), QStringLiteral("(END)"));
    QCOMPARE(lists().value(QStringLiteral("VAL")), QStringLiteral("1.5"));
    QCOMPARE(PassFixture::column(tools(), QStringLiteral("VAL")), QStringList{joined({"1", "5"})});
}

void TestPasses::run_writes_the_config_settings_back()
{
    f->add_format();
    f->load();
    // These settings are changed in the editor after load, so only the run can have stored them
    // into the format row read back below.
    f->editor.config.default_picture_path = QStringLiteral("/new pictures/");
    f->editor.config.tool_start = QStringLiteral("M6;M06");
    QVERIFY(f->run_text("G0\n"));
    const std::optional<FormatRow> row = read_format_row(QString::fromLatin1(PassFixture::format));
    QVERIFY(row);
    QCOMPARE(row->config.default_picture_path, QStringLiteral("/new pictures/"));
    QCOMPARE(row->config.tool_start, QStringLiteral("M6;M06"));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, and the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestPasses)
#include "test_passes.moc"
