// Preparing pages from templates and datasets: band order, page breaks with repeated headers and
// footers, stretching, splitting, groups and aggregates, system values, unknown names, errors.

#include "ReportTestUtil.h"

#include <QtTest>

using namespace report_test;

namespace {

// Test positions are measured from this 10 mm top margin, so a band printed first on a page has a
// top of 0.
const double top_px = 10 * px_per_mm;                 // top margin
// A4 is 297 mm tall; this subtracts 10 mm top and bottom margins. A page footer of height h is
// expected to start at printable_px - h.
const double printable_px = (297 - 20) * px_per_mm;   // A4 printable height

// Builds the template expression for a column of "Tool Table". &#34; is the XML entity for a
// double quote, so the field name ends up quoted inside the memo's text.
QByteArray tool_field(const char* field) { return "[Tool Table.&#34;" + QByteArray(field) + "&#34;]"; }

// Row i holds Tool = prefix + i and Value = i as text, and leaves Notes and Group empty. With
// count 0 the table has its columns but no rows, which the empty-data tests rely on.
FakeDataSource tools(int count, const QString& prefix = QStringLiteral("T")) {
    FakeDataSource d(QStringLiteral("Tool Table"), {"Tool", "Notes", "Group", "Value"});
    for (int i = 1; i <= count; ++i) d.add({prefix + QString::number(i), {}, {}, QString::number(i)});
    return d;
}

// Title, page header, column header, master rows of "Tool Table", footer, summary, page footer.
QByteArray list_template(const QByteArray& header_attributes = {}, const QByteArray& page_attributes = {}) {
    // The design Top values (0, 50, 100, ...) are not where the bands print.
    // bands_print_in_engine_order expects them stacked by height in engine order, so Title (40)
    // and PageHeader (30) put the column header at 70.
    return one_page(band("TfrxReportTitle", "Title1", 0, 40, memo("TitleMemo", 0, 0, 300, 20, "Title")) +
                        band("TfrxPageHeader", "PageHeader1", 50, 30, memo("HeaderMemo", 0, 0, 300, 20, "Header")) +
                        band("TfrxHeader", "Header1", 100, 20, memo("Caption", 0, 0, 300, 18, "Tool"), header_attributes) +
                        band("TfrxMasterData", "MasterData1", 130, 20, memo("ToolMemo", 0, 0, 300, 18, tool_field("Tool")),
                             "DataSetName=\"Tool Table\"") +
                        band("TfrxFooter", "Footer1", 160, 20, memo("EndMemo", 0, 0, 300, 18, "End")) +
                        band("TfrxReportSummary", "Summary1", 200, 20, memo("SumMemo", 0, 0, 300, 18, "Sum")) +
                        band("TfrxPageFooter", "PageFooter1", 240, 30,
                             memo("PageMemo", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]")),
                    page_attributes);
}

// A list of tools with a page footer holding `footer_objects`.
QByteArray counted_template(const QByteArray& footer_objects, const QByteArray& footer_attributes = {}) {
    // Only the PageHeader and MasterData bands fill the body here. The footer's contents and
    // attributes vary per data row of the page-count test.
    return one_page(band("TfrxPageHeader", "PageHeader1", 0, 30, memo("HeaderMemo", 0, 0, 300, 20, "Header")) +
                    band("TfrxMasterData", "MasterData1", 40, 20, memo("ToolMemo", 0, 0, 300, 18, tool_field("Tool")),
                         "DataSetName=\"Tool Table\"") +
                    band("TfrxPageFooter", "PageFooter1", 240, 30, footer_objects, footer_attributes));
}

// Returns -1 when the text is absent, otherwise the top of its first match relative to the top
// margin. A missing item therefore fails the positional QCOMPAREs instead of crashing on first().
double top_of(const PreparedReport& pages, const QString& text) {
    const auto found = find_text(pages, text);
    return found.isEmpty() ? -1 : found.first().item.rect.top() - top_px;
}

}  // namespace

// Each slot builds a template with the one_page/band/memo helpers and prepares it against
// FakeDataSource tables. It then checks where items land, how many there are or what text they
// hold.
class TestPrepare : public QObject {
    Q_OBJECT
private slots:
    // Fixing the C locale makes number parsing, number formatting and the [Date] short format the
    // same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void bands_print_in_engine_order_data();
    void bands_print_in_engine_order();
    void page_breaks_repeat_page_header_and_footer_data();
    void page_breaks_repeat_page_header_and_footer();
    void stretched_memo_grows_its_band_and_shifts_objects_below();
    void memo_in_a_band_that_does_not_stretch_keeps_its_height();
    void band_taller_than_a_page_is_split_line_by_line();
    void detail_bands_print_under_each_master_record_data();
    void detail_bands_print_under_each_master_record();
    void band_without_data_prints_row_count_copies();
    void groups_and_aggregates();
    void system_values();
    void page_count_prints_as_a_run_knowing_it_data();
    void page_count_prints_as_a_run_knowing_it();
    void unknown_dataset_or_field_prints_empty();
    void template_error_is_reported_data();
    void template_error_is_reported();
    void nothing_to_show_gives_no_pages_data();
    void nothing_to_show_gives_no_pages();
    void two_hundred_tools_prepare_fast();
};

// Both rows print the same report. Only the order of the report title and the page header is
// swapped through TitleBeforeHeader.
void TestPrepare::bands_print_in_engine_order_data() {
    QTest::addColumn<bool>("title_first");
    QTest::newRow("report title above page header") << true;
    QTest::newRow("page header above report title") << false;
}

void TestPrepare::bands_print_in_engine_order() {
    QFETCH(bool, title_first);
    FakeDataSource data = tools(3);
    // An empty page attribute keeps the default order, title above header;
    // "TitleBeforeHeader=\"False\"" swaps them.
    const PrepareResult r = prepare(list_template({}, title_first ? QByteArray() : "TitleBeforeHeader=\"False\""), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    QCOMPARE(r.pages->page_count(), 1);
    QCOMPARE(r.pages->page_size_mm(0), QSizeF(210, 297));
    const PreparedReport& p = *r.pages;
    // With the title first: title 0, header 0 + 40. With the header first: header 0, title 0 + 30.
    // Either way the column caption lands at 70.
    QCOMPARE(top_of(p, "Title"), title_first ? 0.0 : 30.0);
    QCOMPARE(top_of(p, "Header"), title_first ? 40.0 : 0.0);
    QCOMPARE(top_of(p, "Tool"), 70.0);
    // Rows follow at 20 px steps from 90: T1 90, T2 110, T3 130. The footer follows at 150 and the
    // summary at 170.
    QCOMPARE(top_of(p, "T1"), 90.0);
    QCOMPARE(top_of(p, "T2"), 110.0);
    QCOMPARE(top_of(p, "T3"), 130.0);
    QCOMPARE(top_of(p, "End"), 150.0);
    QCOMPARE(top_of(p, "Sum"), 170.0);
    // The page footer is 30 tall, so pinned to the bottom margin its top sits at printable_px -
    // 30, not below the summary.
    QCOMPARE(top_of(p, "Page 1 of 1"), printable_px - 30);  // pinned to the bottom margin
    // Left positions are offset by a 10 mm left margin, the same way tops are offset by top_px.
    QCOMPARE(find_text(p, "T1").first().item.rect.left(), 10 * px_per_mm);
}

// Toggles ReprintOnNewPage on the column header band. This changes both how often "Tool" appears
// and where rows start on continuation pages.
void TestPrepare::page_breaks_repeat_page_header_and_footer_data() {
    QTest::addColumn<bool>("reprint");
    QTest::newRow("column header repeated on each page") << true;
    QTest::newRow("column header only before the first row") << false;
}

void TestPrepare::page_breaks_repeat_page_header_and_footer() {
    QFETCH(bool, reprint);
    // 120 rows of 20 px are more than one page can hold, and the assertions below fix the result
    // at exactly three pages.
    FakeDataSource data = tools(120);
    const PrepareResult r = prepare(list_template(reprint ? "ReprintOnNewPage=\"True\"" : ""), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    const PreparedReport& p = *r.pages;
    QCOMPARE(p.page_count(), 3);
    for (int page = 0; page < 3; ++page) {
        // Each pass looks up every "Header" and requires the page-th one to be on page `page`.
        // This means the results come in page order with one page header per page.
        const auto headers = find_text(p, "Header");
        QCOMPARE(headers.size(), 3);
        QCOMPARE(headers[page].page, page);
        // "Page N of 3" must appear exactly once on page N, so TotalPages# already holds the final
        // count on the first page.
        const auto footer = find_text(p, QStringLiteral("Page %1 of 3").arg(page + 1));
        QCOMPARE(footer.size(), 1);
        QCOMPARE(footer[0].page, page);
        QCOMPARE(footer[0].item.rect.top() - top_px, printable_px - 30);
    }
    QCOMPARE(find_text(p, "Tool").size(), reprint ? 3 : 1);
    // Every row once, in order; none runs into the page footer; a new page continues under its headers.
    double last_top = -1;
    int last_page = 0;
    for (int i = 1; i <= 120; ++i) {
        const auto row = find_text(p, QStringLiteral("T%1").arg(i));
        QCOMPARE(row.size(), 1);
        const double top = row[0].item.rect.top() - top_px;
        // The row's bottom (top + 20) must not pass the page footer's top. The 0.01 absorbs
        // floating-point error in the pixel conversion.
        QVERIFY(top + 20 <= printable_px - 30 + 0.01);
        // A continuation page starts rows under the page header (30) plus, when reprinted, the 20
        // px column header: 50 with reprint, 30 without.
        if (row[0].page != last_page) QCOMPARE(top, reprint ? 50.0 : 30.0);
        else QVERIFY(top > last_top);
        last_page = row[0].page;
        last_top = top;
    }
    // Page 0 spends 40 + 30 + 20 = 90 px above the rows. 90 + 46 × 20 = 1010 fits above the footer
    // and a 47th row does not.
    QCOMPARE(find_text(p, "T46").first().page, 0);  // 46 rows fit under title, header and captions
    QCOMPARE(find_text(p, "T47").first().page, 1);
    // The summary follows the last row on the last page, and the title is printed once, on the
    // first page only.
    QCOMPARE(find_text(p, "Sum").first().page, 2);
    QCOMPARE(find_text(p, "Title").size(), 1);
}

// One band holds a stretching memo, a memo under it, a memo beside it and a vertical line with
// smMaxHeight. This checks how each reacts when the first memo grows.
void TestPrepare::stretched_memo_grows_its_band_and_shifts_objects_below() {
    FakeDataSource data(QStringLiteral("Tool Table"), {"Tool", "Notes"});
    // Three lines separated by CRLF make the first record's Notes grow. The second record's single
    // line must not.
    data.add({"T1", "first\r\nsecond\r\nthird"});
    data.add({"T2", "one line"});
    const QByteArray objects =
        memo("Notes", 0, 0, 300, 18, tool_field("Notes"), "StretchMode=\"smActualHeight\"") +
        memo("Below", 0, 20, 300, 18, tool_field("Tool")) +
        memo("Beside", 400, 20, 100, 18, "beside", "ShiftMode=\"smWhenOverlapped\"") +
        "<TfrxLineView Name=\"Rule\" Left=\"310\" Top=\"0\" Width=\"0\" Height=\"38\" StretchMode=\"smMaxHeight\" Frame.Typ=\"1\"/>";
    // Stretched="True" on the band is what lets smActualHeight take effect; the next test shows
    // the memo keeps 18 px without it.
    const PrepareResult r = prepare(one_page(band("TfrxMasterData", "MasterData1", 0, 38, objects,
                                                  "DataSetName=\"Tool Table\" Stretched=\"True\"")), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    const PreparedReport& p = *r.pages;
    const auto notes = find_name(p, "Notes");
    const auto below = find_name(p, "Below");
    const auto beside = find_name(p, "Beside");
    const auto rule = find_name(p, "Rule");
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0].item.lines.lines.size(), 3);
    const double grown = notes[0].item.rect.height();
    // Three lines need at least 3 × 13 px, which is more than the 18 px design height.
    QVERIFY2(grown >= 3 * 13 && grown > 18, qPrintable(QString::number(grown)));
    // In the design, Below starts at 20 under an 18 px memo. That 2 px gap is kept after Notes
    // grows, so Below moves down by the growth.
    QCOMPARE(below[0].item.rect.top() - notes[0].item.rect.bottom(), 2.0);  // the design gap stays
    // Beside spans x 400 to 500 and Notes spans x 0 to 300. Since they do not overlap
    // horizontally, smWhenOverlapped leaves Beside at its design top of 20.
    QCOMPARE(beside[0].item.rect.top() - top_px, 20.0);  // not under the grown memo: stays
    // The band is the first thing on the page, so its final height equals Below's bottom measured
    // from the top margin.
    const double band_height = below[0].item.rect.bottom() - top_px;
    QCOMPARE(rule[0].item.rect.height(), band_height);  // follows the band's final height
    QCOMPARE(notes[1].item.rect.top() - top_px, band_height);  // the next record starts below
    QCOMPARE(notes[1].item.rect.height(), 18.0);  // one line fits the design height: no growth
}

void TestPrepare::memo_in_a_band_that_does_not_stretch_keeps_its_height() {
    // Four lines in a band without Stretched="True": the memo's smActualHeight alone must not
    // enlarge it.
    FakeDataSource data(QStringLiteral("Tool Table"), {"Notes"}, {{"a\r\nb\r\nc\r\nd"}});
    const PrepareResult r = prepare(
        one_page(band("TfrxMasterData", "MasterData1", 0, 20,
                      memo("Notes", 0, 0, 300, 18, tool_field("Notes"), "StretchMode=\"smActualHeight\""),
                      "DataSetName=\"Tool Table\"")), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    QCOMPARE(find_name(*r.pages, "Notes").first().item.rect.height(), 18.0);
}

// A 300-line memo cannot fit on one A4 page. It must be cut at line boundaries, with each piece on
// its own page under the repeated page header.
void TestPrepare::band_taller_than_a_page_is_split_line_by_line() {
    QStringList long_list, short_list;
    for (int i = 1; i <= 300; ++i) long_list.append(QStringLiteral("G%1 X%2 Y%3").arg(i).arg(i * 2).arg(i * 3));
    for (int i = 1; i <= 40; ++i) short_list.append(QStringLiteral("short %1").arg(i));
    // The 40-line record comes first and fits on page 0. The 300-line record does not fit in what
    // is left, so it starts on page 1.
    FakeDataSource data(QStringLiteral("List Table"), {"Lines"}, {{short_list.join("\r\n")}, {long_list.join("\r\n")}});
    const PrepareResult r = prepare(
        one_page(band("TfrxPageHeader", "PageHeader1", 0, 30, memo("Head", 0, 0, 300, 20, "Head")) +
                 band("TfrxMasterData", "MasterData1", 40, 20,
                      memo("Lines", 0, 0, 400, 18, "[List Table.&#34;Lines&#34;]", "StretchMode=\"smActualHeight\""),
                      "DataSetName=\"List Table\" Stretched=\"True\"")), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    const PreparedReport& p = *r.pages;
    // 300 lines cannot fit on fewer than three continuation pages, which with page 0 makes at
    // least four pages.
    QVERIFY(p.page_count() >= 4);
    const auto parts = find_name(p, "Lines");
    QStringList printed;
    for (int k = 1; k < parts.size(); ++k) {
        QCOMPARE(parts[k].page, k);  // the long list starts on a fresh page, then one part per page
        QVERIFY(parts[k].item.rect.bottom() <= top_px + printable_px + 0.01);
        // The master band's design Top is 40, but each part prints right under the 30 px page
        // header.
        QCOMPARE(parts[k].item.rect.top() - top_px, 30.0);  // under the repeated page header
        for (const auto& line : parts[k].item.lines.lines) printed.append(line.text);
    }
    QCOMPARE(parts[0].item.lines.lines.size(), 40);
    // Joining every part's lines in order must give back all 300 lines, each once, none dropped or
    // duplicated at a cut.
    QCOMPARE(printed, long_list);
    QCOMPARE(find_text(p, "Head").size(), p.page_count());
}

// The master table always has two rows, "a" and "b". tool_count decides whether each master has
// details to print.
void TestPrepare::detail_bands_print_under_each_master_record_data() {
    QTest::addColumn<int>("tool_count");
    QTest::addColumn<QByteArray>("master_attributes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("details under each master record") << 2 << QByteArray()
                                                      << QStringList{"M a", "D T1", "D T2", "M b", "D T1", "D T2"};
    // With no detail rows and no PrintIfDetailEmpty, both masters are left out, yet page 0 still
    // exists with no items.
    QTest::newRow("master left out when its details are empty") << 0 << QByteArray() << QStringList{};
    QTest::newRow("master printed without details when asked")
        << 0 << QByteArray("PrintIfDetailEmpty=\"True\"") << QStringList{"M a", "M b"};
}

void TestPrepare::detail_bands_print_under_each_master_record() {
    QFETCH(int, tool_count);
    QFETCH(QByteArray, master_attributes);
    QFETCH(QStringList, expected);
    FakeDataSource single(QStringLiteral("Single Table"), {"Name"}, {{"a"}, {"b"}});
    FakeDataSource data = tools(tool_count);
    // The detail band's table has no link to the master row, so the same two tools repeat under
    // both "a" and "b".
    const PrepareResult r = prepare(
        one_page(band("TfrxMasterData", "MasterData1", 0, 20, memo("M", 0, 0, 300, 18, "M [Single Table.&#34;Name&#34;]"),
                      "DataSetName=\"Single Table\" " + master_attributes) +
                 band("TfrxDetailData", "DetailData1", 30, 20, memo("D", 0, 0, 300, 18, "D " + tool_field("Tool")),
                      "DataSetName=\"Tool Table\"")),
        {&single, &data});
    QVERIFY2(r.pages, qPrintable(r.error));
    QStringList texts;
    // Items are read in page order, so the comparison checks both which bands printed and their
    // sequence.
    for (const PreparedItem& i : r.pages->pages()[0].items) texts.append(i.text);
    QCOMPARE(texts, expected);
}

void TestPrepare::band_without_data_prints_row_count_copies() {
    // Bands without a DataSetName: RowCount gives the number of copies, and a band with neither
    // prints nothing.
    const PrepareResult r = prepare(one_page(
        band("TfrxMasterData", "Three", 0, 20, memo("C", 0, 0, 300, 18, "copy [Line#]"), "RowCount=\"3\"") +
        band("TfrxMasterData", "Endless", 30, 0, memo("E", 0, 0, 10, 0, "e"), "RowCount=\"2000000000\"") +
        band("TfrxMasterData", "None", 60, 20, memo("N", 0, 0, 300, 18, "n"))));
    QVERIFY2(r.pages, qPrintable(r.error));
    QCOMPARE(find_text(*r.pages, "copy 3").size(), 1);
    QCOMPARE(find_name(*r.pages, "C").size(), 3);
    // "Endless" is 0 px tall, so its copies never force a page break. 2000000000 is cut to 10000
    // copies.
    QCOMPARE(find_name(*r.pages, "E").size(), 10000);  // a damaged count is capped, never a hang
    QVERIFY(find_name(*r.pages, "N").isEmpty());
}

void TestPrepare::groups_and_aggregates() {
    // "2,5" with a comma is summed as 2.5 under the C locale (1 + 2.5 = 3.5) but is printed
    // unchanged in the detail row as "v2,5".
    FakeDataSource data(QStringLiteral("Tool Table"), {"Group", "Value"}, {{"A", "1"}, {"A", "2,5"}, {"B", "5"}});
    // &#60; and &#62; are the XML entities for < and >, so the aggregates receive <Tool
    // Table."Value"> as their expression.
    const QByteArray value = "&#60;Tool Table.&#34;Value&#34;&#62;";
    const PrepareResult r = prepare(
        one_page(band("TfrxGroupHeader", "GroupHeader1", 0, 20, memo("G", 0, 0, 300, 18, "G [Tool Table.&#34;Group&#34;]"),
                      "Condition=\"Tool Table.&#34;Group&#34;\"") +
                 band("TfrxMasterData", "MasterData1", 30, 20, memo("V", 0, 0, 300, 18, "v" + tool_field("Value")),
                      "DataSetName=\"Tool Table\"") +
                 band("TfrxGroupFooter", "GroupFooter1", 60, 20,
                      memo("S", 0, 0, 300, 18, "Sum [SUM(" + value + ", MasterData1)] n [COUNT(MasterData1)] [Line#]")) +
                 band("TfrxReportSummary", "Summary1", 90, 20,
                      memo("T", 0, 0, 300, 18, "Total [SUM(" + value + ", MasterData1) #n%2.1f] max [MAX(" + value + ", MasterData1)]"))),
        {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    QStringList texts;
    for (const PreparedItem& i : r.pages->pages()[0].items) texts.append(i.text);
    // The group footer's [Line#] prints 2 after group A and 3 after group B, so it is not reset
    // per group. The summary's %2.1f turns 1 + 2.5 + 5 into 8.5.
    QCOMPARE(texts, QStringList({"G A", "v1", "v2,5", "Sum 3.5 n 2 2", "G B", "v5", "Sum 5 n 1 3", "Total 8.5 max 5"}));
}

void TestPrepare::system_values() {
    FakeDataSource data = tools(2);
    const PrepareResult r = prepare(
        one_page(band("TfrxReportTitle", "Title1", 0, 20, memo("D", 0, 0, 700, 18, "[Date]|[Time]|[Date #ddd.mm.yyyy]|[PAGE#]")) +
                 band("TfrxMasterData", "MasterData1", 30, 20, memo("L", 0, 0, 300, 18, "[Line#]:" + tool_field("Tool")),
                      "DataSetName=\"Tool Table\"")), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    // [Date] prints the date in the default locale's short format, which initTestCase fixed to C.
    const QString date = QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat);
    // The expected text needs the clock prepare uses to be fixed. The "#ddd.mm.yyyy" suffix picks
    // a custom format, and "[PAGE#]" in capitals still gives the page number.
    QCOMPARE(find_name(*r.pages, "D").first().item.text, date + "|14:05:09|07.03.2024|1");
    // [Line#] numbers master rows from 1, so the second tool prints as "2:T2".
    QCOMPARE(find_text(*r.pages, "2:T2").size(), 1);
}

void TestPrepare::page_count_prints_as_a_run_knowing_it_data() {
    QTest::addColumn<QByteArray>("footer");             // the footer's objects; the memo "Count" is checked
    QTest::addColumn<QByteArray>("footer_attributes");
    QTest::addColumn<QString>("variable");              // a report variable "Pages" with this value, if any
    QTest::addColumn<bool>("one_run");                  // the count is put in after one run
    QTest::addColumn<QString>("first_page");            // Count's text on page 1: %1 the page count, %2 one less
    QTest::addColumn<bool>("highlighted");              // Count on page 1 in its highlight's colour

    // A memo just wide enough for "of 1": "of 12" takes a second line.
    const PrepareResult sample = prepare(counted_template(memo("Count", 0, 0, 300, 18, "x")));
    const FontSpec font = find_name(*sample.pages, "Count").first().item.font;
    // "of 1" is laid out with no wrap width; 2 * 2 adds room on each side, and the net -0.5 leaves
    // the memo half a pixel short of "of 1" as this layout measures it. The two-digit count of the
    // test data then has to wrap.
    const double narrow = layout_memo_text({"of 1", {}}, font, 0, false, 2).widest_line + 2 * 2 - 1 + 0.5;

    QTest::newRow("page number and count in a footer")
        << memo("Count", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]") << QByteArray() << QString() << true
        << "Page 1 of %1" << false;
    QTest::newRow("count twice, with and without #")
        << memo("Count", 0, 0, 300, 18, "[TotalPages] / [TotalPages#]") << QByteArray() << QString() << true
        << "%1 / %1" << false;
    QTest::newRow("a text that is not expanded") << memo("Count", 0, 0, 300, 18, "[TotalPages#]", "AllowExpressions=\"False\"")
                                                 << QByteArray() << QString() << true << "[TotalPages#]" << false;
    QTest::newRow("count in arithmetic") << memo("Count", 0, 0, 300, 18, "[TotalPages# - 1] more") << QByteArray()
                                         << QString() << false << "%2 more" << false;
    QTest::newRow("count with a number format")
        << memo("Count", 0, 0, 300, 18, "[TotalPages#]", "DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2f\"")
        << QByteArray() << QString() << false << "%1.00" << false;
    QTest::newRow("footer growing with its text")
        << memo("Count", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]", "StretchMode=\"smActualHeight\"")
        << QByteArray("Stretched=\"True\"") << QString() << false << "Page 1 of %1" << false;
    QTest::newRow("memo as wide as its text")
        << memo("Count", 0, 0, 300, 18, "Page [Page#] of [TotalPages#]", "AutoWidth=\"True\"") << QByteArray()
        << QString() << false << "Page 1 of %1" << false;
    // Because the memo is narrow, the wrapped line count depends on the count's digits. That puts
    // this row among the cases needing a second run.
    QTest::newRow("count wrapping onto a second line") << memo("Count", 0, 0, narrow, 40, "of [TotalPages#]")
                                                       << QByteArray() << QString() << false << "of %1" << false;
    QTest::newRow("count in a highlight condition")
        << memo("Count", 0, 0, 300, 18, "[Page#]", "Highlight.Condition=\"TotalPages# &gt; 1\" Highlight.Font.Color=\"255\"")
        << QByteArray() << QString() << false << "1" << true;
    QTest::newRow("count through a report variable") << memo("Count", 0, 0, 300, 18, "[Pages] pages") << QByteArray()
                                                     << QString("TotalPages#") << false << "%1 pages" << false;
}

// Where the page count is only printed as a number, one run prints each page's number so far and
// the count is put in at the end; anything else that hangs on it gets a second run. Either way
// the pages are those of a run that knew the count from the start.
void TestPrepare::page_count_prints_as_a_run_knowing_it() {
    QFETCH(QByteArray, footer);
    QFETCH(QByteArray, footer_attributes);
    QFETCH(QString, variable);
    QFETCH(bool, one_run);
    QFETCH(QString, first_page);
    QFETCH(bool, highlighted);
    // 500 tools give at least ten pages. This makes the count two digits, so page numbers printed
    // early in a run are shorter than the count.
    FakeDataSource data = tools(500);
    ReportTemplate parsed = parse(counted_template(footer, footer_attributes));
    // The variable is added to the parsed template, not the XML. The ReportTemplate is then frozen
    // in a shared pointer used by all three runs below.
    if (!variable.isEmpty()) parsed.variables.append({QStringLiteral("Pages"), variable, {}});
    const auto report = std::make_shared<const ReportTemplate>(parsed);
    const PrepareResult r = prepare_report(report, {&data}, test_options());
    QVERIFY2(r.pages, qPrintable(r.error));
    const int count = r.pages->page_count();
    QVERIFY(count >= 10);
    // Whatever path prepare took, its pages must match those from prepared_in_two_runs item for
    // item; any difference is reported as text.
    const QString difference = first_difference(*r.pages, prepared_in_two_runs(report, {&data}, test_options()));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    const auto printed = find_name(*r.pages, "Count");
    QCOMPARE(printed.size(), count);
    // %2 covers rows that print the count minus one, such as "[TotalPages# - 1] more".
    QCOMPARE(printed.first().item.text, QString(first_page).replace("%1", QString::number(count))
                                            .replace("%2", QString::number(count - 1)));
    // 255 is the Highlight.Font.Color of the highlight row. The other rows must keep a different
    // colour on page 1.
    QCOMPARE(printed.first().item.font.color == 255, highlighted);
    ReportRun run(report, {&data}, test_options(), 0);
    run.run();
    // fill_in_page_count after a single run must be true exactly for the rows marked one_run,
    // where the count is only printed as text.
    QCOMPARE(run.fill_in_page_count(), one_run);
}

void TestPrepare::unknown_dataset_or_field_prints_empty() {
    FakeDataSource data = tools(2);
    // A second table, built with false as its last argument, backs the "Closed" band, which must
    // print nothing.
    FakeDataSource closed(QStringLiteral("List Table"), {"Lines"}, {{"x"}}, false);
    const PrepareResult r = prepare(
        one_page(band("TfrxReportTitle", "Title1", 0, 20,
                      memo("A", 0, 0, 300, 18, "a[Other Table.&#34;Tool&#34;]b") +
                      memo("B", 300, 0, 300, 18, "c" + tool_field("Nope") + "d")) +
                 band("TfrxMasterData", "Unbound", 30, 20, memo("U", 0, 0, 300, 18, "u"), "DataSetName=\"Other Table\"") +
                 band("TfrxMasterData", "Closed", 60, 20, memo("C", 0, 0, 300, 18, "c"), "DataSetName=\"List Table\"")),
        {&data, &closed});
    QVERIFY2(r.pages, qPrintable(r.error));
    // An unknown table or field expands to an empty string, leaving the text around it: "a...b"
    // becomes "ab".
    QCOMPARE(find_name(*r.pages, "A").first().item.text, QStringLiteral("ab"));
    QCOMPARE(find_name(*r.pages, "B").first().item.text, QStringLiteral("cd"));
    QVERIFY(find_name(*r.pages, "U").isEmpty());
    QVERIFY(find_name(*r.pages, "C").isEmpty());
    // Unknown names are not errors: preparation succeeds, and both names appear among the
    // warnings.
    QVERIFY(r.error.isEmpty());
    QVERIFY2(r.warnings.join(' ').contains("Other Table") && r.warnings.join(' ').contains("Nope"),
             qPrintable(r.warnings.join("; ")));
}

void TestPrepare::template_error_is_reported_data() {
    QTest::addColumn<QByteArray>("bands");
    QTest::addColumn<QString>("message_part");
    QTest::newRow("broken memo expression")
        << band("TfrxReportTitle", "Title1", 0, 20, memo("Memo7", 0, 0, 300, 18, "x [1 +] y")) << "Memo7";
    QTest::newRow("broken group condition")
        << band("TfrxGroupHeader", "GroupHeader1", 0, 20, QByteArray(), "Condition=\"(((\"") +
               band("TfrxMasterData", "MasterData1", 30, 20, QByteArray(), "DataSetName=\"Tool Table\"")
        << "GroupHeader1";
    // Child1 and Child2 name each other as Child, so the report is refused instead of following
    // the chain without end.
    QTest::newRow("child bands in a loop")
        << band("TfrxReportTitle", "Title1", 0, 20, QByteArray(), "Child=\"Child1\"") +
               band("TfrxChild", "Child1", 30, 20, QByteArray(), "Child=\"Child2\"") +
               band("TfrxChild", "Child2", 60, 20, QByteArray(), "Child=\"Child1\"")
        << "refer to each other";
}

void TestPrepare::template_error_is_reported() {
    QFETCH(QByteArray, bands);
    QFETCH(QString, message_part);
    FakeDataSource data = tools(2);
    const PrepareResult r = prepare(one_page(bands), {&data});
    // On an error no pages are returned at all, and r.error carries the message.
    QVERIFY(!r.pages);
    QVERIFY2(r.error.contains(message_part), qPrintable(r.error));
}

void TestPrepare::nothing_to_show_gives_no_pages_data() {
    QTest::addColumn<QByteArray>("xml");
    const QByteArray master = band("TfrxMasterData", "MasterData1", 30, 20, memo("M", 0, 0, 300, 18, "m"),
                                   "DataSetName=\"Tool Table\"");
    QTest::newRow("page not printed when its data is empty")
        << one_page(band("TfrxPageHeader", "PageHeader1", 0, 20, memo("H", 0, 0, 300, 18, "h")) + master,
                    "PrintIfEmpty=\"False\"");
    QTest::newRow("invisible page") << one_page(master, "Visible=\"False\"");
}

void TestPrepare::nothing_to_show_gives_no_pages() {
    QFETCH(QByteArray, xml);
    FakeDataSource empty = tools(0);
    // Both cases return no pages and no error, which distinguishes an empty report from a failed
    // one.
    const PrepareResult r = prepare(xml, {&empty});
    QVERIFY(!r.pages);
    QVERIFY(r.error.isEmpty());
}

void TestPrepare::two_hundred_tools_prepare_fast() {
    FakeDataSource data(QStringLiteral("Tool Table"), {"Tool", "Description", "Offset", "Speed", "Feed", "Notes"});
    for (int i = 1; i <= 200; ++i)
        data.add({QStringLiteral("T%1").arg(i), QStringLiteral("D%1 FLAT END MILL 4 FLUTE").arg(i % 20 + 1),
                  QString::number(i), QString::number(1000 + i * 10), QString::number(0.1 * i),
                  QStringLiteral("G0 X%1\r\nG1 Z-%2").arg(i).arg(i % 7)});
    QByteArray objects;
    // Six memos, 110 px wide at 115 px steps, each a framed stretching memo with a numeric display
    // format. This applies the format to text columns as well.
    const char* fields[] = {"Tool", "Description", "Offset", "Speed", "Feed", "Notes"};
    for (int f = 0; f < 6; ++f)
        objects += memo(fields[f], f * 115, 0, 110, 18, tool_field(fields[f]),
                        "StretchMode=\"smActualHeight\" Frame.Typ=\"15\" DisplayFormat.Kind=\"fkNumeric\" "
                        "DisplayFormat.FormatStr=\"%2.2n\"");
    // The six memos go into the master band just before ToolMemo, so they print with every tool
    // row.
    const QByteArray xml = list_template().replace("<TfrxMemoView Name=\"ToolMemo\"", objects + "<TfrxMemoView Name=\"ToolMemo\"");
    // The replaced attribute text occurs only in the master band, the one band of list_template
    // with a DataSetName, and this makes that band Stretched.
    const PrepareResult r = prepare(QByteArray(xml).replace("Height=\"20\" DataSetName", "Height=\"20\" Stretched=\"True\" DataSetName"), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    // Two-line Notes in 200 stretched rows must run past five pages. The test checks only that
    // preparation finishes with that result.
    QVERIFY(r.pages->page_count() > 5);
}

QTEST_MAIN(TestPrepare)
#include "test_prepare.moc"
