// Small templates that once printed wrong (tests/fixtures/report-regressions, README there): each
// is prepared, checked on the prepared pages against the template's positions, written to PDF and
// read back as the user's viewer shows it.

#include "PdfText.h"
#include "ReportTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace report_test;

namespace {

QString fixture_path(const QString& name) {
    return QStringLiteral(QURLEX_FIXTURES "/report-regressions/") + name;
}

QByteArray fixture(const QString& name) {
    QFile file(fixture_path(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture %s missing", qPrintable(name));
    return file.readAll();
}

// Lines of an NC fixture, without line ends.
QStringList nc_lines(const QString& name) {
    return QString::fromLatin1(fixture(name)).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

const double left_px = 10 * px_per_mm;
const double top_px = 10 * px_per_mm;

// Memo items of one page, in drawing order.
QList<PreparedItem> memos_on(const PreparedReport& pages, int page) {
    QList<PreparedItem> out;
    for (const PreparedItem& i : pages.pages()[page].items)
        if (i.kind == PreparedItem::Kind::Memo) out.append(i);
    return out;
}

}  // namespace

class TestReportRegressions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void split_band_keeps_memo_distances();
    void text_after_a_tab_prints();
    void aligned_objects_stand_beside_their_neighbours_data();
    void aligned_objects_stand_beside_their_neighbours();
    void unwrapped_text_wider_than_its_box_stays_one_centred_line();
    void text_a_fraction_of_a_pixel_too_wide_stays_on_one_line_data();
    void text_a_fraction_of_a_pixel_too_wide_stays_on_one_line();
    void auto_width_fits_the_unwrapped_text_data();
    void auto_width_fits_the_unwrapped_text();
    void vertical_band_prints_nothing();
    void qr_code_prints_the_text_stored_as_hex();
    void html_export_writes_texts_as_text();
};

// The tool list of split_band.nc as the format gives it: per tool sequence (M6 .. M5) the first
// line holding T, A, B and C. Bands of 5 memos run over three pages and are split at page ends.
void TestReportRegressions::split_band_keeps_memo_distances() {
    FakeDataSource single(QStringLiteral("Single Table"), {"NCFileName", "NCPath", "NCFileDate"},
                          {{"split_band.nc", "/tmp/", "17.12.2026"}});
    FakeDataSource tools(QStringLiteral("Tool Table"), {"Tool", "A", "B", "C"});
    QStringList record;
    for (const QString& line : nc_lines(QStringLiteral("split_band.nc"))) {
        if (line.contains(QLatin1String("M6"))) record = QStringList{line, {}, {}, {}};
        for (int f = 1; f < 4; ++f)
            if (line.startsWith(QLatin1Char("ABC"[f - 1]))) record[f] = line;
        if (line == QLatin1String("M5")) tools.add(record);
    }
    QCOMPARE(tools.record_count(), 40);
    const PrepareResult r = prepare(fixture(QStringLiteral("split_band.fr3")), {&single, &tools});
    QVERIFY2(r.pages, qPrintable(r.error));
    QVERIFY(r.pages->page_count() >= 3);
    int split_memos = 0;
    for (int p = 0; p < r.pages->page_count(); ++p) {
        const QList<PreparedItem> memos = memos_on(*r.pages, p);
        for (qsizetype a = 0; a < memos.size(); ++a)
            for (qsizetype b = a + 1; b < memos.size(); ++b) {
                const QRectF overlap = memos[a].rect & memos[b].rect;
                QVERIFY2(overlap.height() < 0.01, qPrintable(QStringLiteral("page %1: %2 \"%3\" over %4 \"%5\"")
                    .arg(p + 1).arg(memos[a].name, memos[a].text, memos[b].name, memos[b].text)));
            }
        // Memos of one band print one below the other as in the template (no gap between them),
        // also the part of a band that goes on at the top of the next page.
        for (qsizetype k = 1; k < memos.size(); ++k)
            if (memos[k].name > memos[k - 1].name && memos[k - 1].name >= QLatin1String("Memo5"))
                QVERIFY2(std::abs(memos[k].rect.top() - memos[k - 1].rect.bottom()) < 0.01,
                         qPrintable(QStringLiteral("page %1: %2 \"%3\"").arg(p + 1).arg(memos[k].name, memos[k].text)));
        if (p > 0 && memos.first().name > QLatin1String("Memo5")) ++split_memos;
    }
    QVERIFY(split_memos > 0);  // the fixture does split a band

    if (!have_pdftotext()) QSKIP("pdftotext is not installed: the PDF was not read back");
    const QList<PdfWord> words = pdf_words_of(*r.pages);
    for (qsizetype a = 0; a < words.size(); ++a)
        for (qsizetype b = a + 1; b < words.size() && words[b].page == words[a].page; ++b)
            QVERIFY2((words[a].box & words[b].box).isEmpty(),
                     qPrintable(QStringLiteral("\"%1\" over \"%2\"").arg(words[a].text, words[b].text)));
    for (int t = 1; t <= 40; ++t)
        for (const QString& text : {QStringLiteral("T|Tool|T%1 M6"), QStringLiteral("T|A|A%1"), QStringLiteral("T|C|C%1")})
            QCOMPARE(find_phrase(words, text.arg(t)).size(), 1);
}

// An NC comment after a TAB, and a TAB in the template's own text: what follows the TAB prints,
// on the same line, after the text before it.
void TestReportRegressions::text_after_a_tab_prints() {
    QStringList tool_lines;
    for (const QString& line : nc_lines(QStringLiteral("tab_in_memo.nc")))
        if (line.contains(QLatin1Char('T')) && line.contains(QLatin1String("M06"))) tool_lines.append(line);
    QCOMPARE(tool_lines.size(), 2);
    FakeDataSource single(QStringLiteral("Single Table"), {"S"}, {{tool_lines.first()}});
    FakeDataSource list(QStringLiteral("List Table"), {"TC"}, {{tool_lines.join(QStringLiteral("\r\n"))}});
    const PrepareResult r = prepare(fixture(QStringLiteral("tab_in_memo.fr3")), {&single, &list});
    QVERIFY2(r.pages, qPrintable(r.error));
    if (!have_pdftotext()) QSKIP("pdftotext is not installed: the PDF was not read back");
    const QList<PdfWord> words = pdf_words_of(*r.pages);
    const QString all = pdf_text_of(words);
    QCOMPARE(find_phrase(words, QStringLiteral("S|S|T1 M06")).size(), 1);
    QCOMPARE(find_phrase(words, QStringLiteral("(Select tool)")).size(), 2);  // single item and list item
    QCOMPARE(find_phrase(words, QStringLiteral("(Two)")).size(), 1);
    QCOMPARE(find_phrase(words, QStringLiteral("B (literal tab in the template)")).size(), 1);
    QVERIFY2(all.contains(QLatin1String("S|tabpos|7")), qPrintable(all));
    for (const QString& after : {QStringLiteral("(Select tool)"), QStringLiteral("B (literal")}) {
        const PdfWord tail = find_phrase(words, after).first();
        const QString head = after.startsWith(QLatin1Char('B')) ? QStringLiteral("S|literal|A") : QStringLiteral("S|S|T1 M06");
        const PdfWord before = find_phrase(words, head).first();
        QVERIFY(std::abs(tail.box.center().y() - before.box.center().y()) < 2);  // same line
        QVERIFY(tail.box.left() > before.box.right());
    }
}

void TestReportRegressions::aligned_objects_stand_beside_their_neighbours_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected");  // "name left width", 96-dpi pixels within the band
    QTest::newRow("left, left and width side by side") << fixture(QStringLiteral("align_left_neighbours.fr3"))
        << QStringList{"FIRST 0 100", "SECOND 100 100", "REST 200 518.11"};
    QTest::newRow("right-aligned pair stacks from the right edge, width fills between")
        << one_page(band("TfrxReportTitle", "T", 0, 40,
                         memo("L", 30, 0, 100, 20, "LEFTMOST", "Align=\"baLeft\"") +
                         memo("R1", 600, 0, 100, 20, "EDGE", "Align=\"baRight\"") +
                         memo("R2", 500, 0, 50, 20, "NEXT", "Align=\"baRight\"") +
                         memo("W", 200, 0, 50, 20, "MIDDLE", "Align=\"baWidth\"")))
        << QStringList{"LEFTMOST 0 100", "EDGE 618.11 100", "NEXT 568.11 50", "MIDDLE 100 468.11"};
    QTest::newRow("objects at another height are no neighbours")
        << one_page(band("TfrxReportTitle", "T", 0, 60,
                         memo("A", 50, 0, 100, 20, "UPPER", "Align=\"baLeft\"") +
                         memo("B", 150, 30, 100, 20, "LOWER", "Align=\"baLeft\"") +
                         memo("C", 300, 30, 100, 20, "WIDE", "Align=\"baWidth\"")))
        << QStringList{"UPPER 0 100", "LOWER 0 100", "WIDE 100 618.11"};
}

// Objects aligned to the left, the right or the width stack against their aligned neighbours, as
// the designer shows them: on the prepared page and in the PDF.
void TestReportRegressions::aligned_objects_stand_beside_their_neighbours() {
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    const PrepareResult r = prepare(xml);
    QVERIFY2(r.pages, qPrintable(r.error));
    const QList<PdfWord> words = have_pdftotext() ? pdf_words_of(*r.pages) : QList<PdfWord>();
    for (const QString& row : expected) {
        const QStringList parts = row.split(QLatin1Char(' '));
        const QList<Found> found = find_text(*r.pages, parts[0]);
        QCOMPARE(found.size(), 1);
        const QRectF rect = found.first().item.rect;
        QVERIFY2(std::abs(rect.left() - (left_px + parts[1].toDouble())) < 0.01, qPrintable(row));
        QVERIFY2(std::abs(rect.width() - parts[2].toDouble()) < 0.01, qPrintable(row));
        if (words.isEmpty()) continue;
        const QList<PdfWord> printed = find_phrase(words, parts[0]);
        QCOMPARE(printed.size(), 1);
        QVERIFY2(std::abs(printed.first().box.left() - (rect.left() + 2)) < px_per_mm, qPrintable(row));  // GapX 2
    }
    if (!have_pdftotext()) QSKIP("pdftotext is not installed: the PDF was not read back");
}

// WordWrap off: the whole text on one line, centred on the box as the template asks, cut only by
// the box's edges.
void TestReportRegressions::unwrapped_text_wider_than_its_box_stays_one_centred_line() {
    const PrepareResult r = prepare(fixture(QStringLiteral("nowrap_too_wide.fr3")));
    QVERIFY2(r.pages, qPrintable(r.error));
    const QList<Found> found = find_name(*r.pages, QStringLiteral("NoWrap"));
    QCOMPARE(found.size(), 1);
    const PreparedItem& item = found.first().item;
    QCOMPARE(item.lines.lines.size(), 1);
    QCOMPARE(item.lines.lines.first().text, QStringLiteral("alpha beta gamma delta"));
    QVERIFY(item.lines.widest_line > item.rect.width());  // the fixture's text is wider than the box
    const QRectF box(left_px, top_px, 120, 20);
    QCOMPARE(item.rect, box);
    const double dpi = 300;
    const QImage image = render(*r.pages, 0, dpi);
    QVERIFY(ink_in(image, box.adjusted(2, 3, -2, -3), dpi) > 100);
    QCOMPARE(ink_in(image, QRectF(box.right() + 2, box.top(), 40, box.height()), dpi), 0);  // cut at the box
    QCOMPARE(ink_in(image, QRectF(box.left() - 40, box.top(), 38, box.height()), dpi), 0);
    // Centred: as much ink in the left half as in the right half of the box.
    const int left_ink = ink_in(image, QRectF(box.left() + 2, box.top() + 2, 58, 16), dpi);
    const int right_ink = ink_in(image, QRectF(box.center().x(), box.top() + 2, 58, 16), dpi);
    QVERIFY2(std::abs(left_ink - right_ink) < (left_ink + right_ink) / 5, qPrintable(QStringLiteral("%1 %2").arg(left_ink).arg(right_ink)));

    if (!have_pdftotext()) QSKIP("pdftotext is not installed: the PDF was not read back");
    const QList<PdfWord> line = find_phrase(pdf_words_of(*r.pages), QStringLiteral("alpha beta gamma delta"));
    QCOMPARE(line.size(), 1);
    QVERIFY(std::abs(line.first().box.center().x() - box.center().x()) < px_per_mm);
    QVERIFY(std::abs(line.first().box.center().y() - box.center().y()) < px_per_mm);
}

void TestReportRegressions::text_a_fraction_of_a_pixel_too_wide_stays_on_one_line_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("label 0.3 px wider than its box") << "label_barely_too_wide.fr3" << "Label" << "Tool number:";
    QTest::newRow("control: 0.02 px narrower, no word wrap") << "control_fits_barely.fr3" << "A" << "Spindle speed max";
    QTest::newRow("control: 0.02 px narrower, word wrap") << "control_fits_barely.fr3" << "B" << "Spindle speed max";
}

// Text measured a fraction of a pixel wider than its box (font metrics differ that much between
// machines) is not broken: the last word would fall below the box and be cut away.
void TestReportRegressions::text_a_fraction_of_a_pixel_too_wide_stays_on_one_line() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, text);
    const PrepareResult r = prepare(fixture(file));
    QVERIFY2(r.pages, qPrintable(r.error));
    const QList<Found> found = find_name(*r.pages, name);
    QCOMPARE(found.size(), 1);
    const PreparedItem& item = found.first().item;
    QCOMPARE(item.lines.lines.size(), 1);
    QCOMPARE(item.lines.lines.first().text, text);
    if (!have_pdftotext()) QSKIP("pdftotext is not installed: the PDF was not read back");
    const QList<PdfWord> words = pdf_words_of(*r.pages);
    bool printed = false;
    for (const PdfWord& w : find_phrase(words, text))
        printed = printed || std::abs(w.box.left() - (item.rect.left() + 2)) < px_per_mm;
    QVERIFY2(printed, qPrintable(pdf_text_of(words)));
}

void TestReportRegressions::auto_width_fits_the_unwrapped_text_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("left");   // the box's left edge, or -1
    QTest::addColumn<double>("right");  // the box's right edge, or -1
    QTest::newRow("saved with width 0") << fixture(QStringLiteral("autowidth_zero_width.fr3")) << "Auto" << 0.0 << -1.0;
    QTest::newRow("right-aligned keeps its right edge")
        << one_page(band("TfrxReportTitle", "T", 0, 40, memo("Title", 500, 0, 40, 20, "Printed on [Date]",
                                                             "AutoWidth=\"True\" HAlign=\"haRight\"")))
        << "Title" << -1.0 << 540.0;
}

void TestReportRegressions::auto_width_fits_the_unwrapped_text() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, name);
    QFETCH(double, left);
    QFETCH(double, right);
    const PrepareResult r = prepare(xml);
    QVERIFY2(r.pages, qPrintable(r.error));
    const QList<Found> found = find_name(*r.pages, name);
    QCOMPARE(found.size(), 1);
    const PreparedItem& item = found.first().item;
    QCOMPARE(item.lines.lines.size(), 1);
    QVERIFY(item.text.startsWith(QLatin1String("Printed on ")) && item.text.contains(QLatin1String("2024")));
    QVERIFY(std::abs(item.rect.width() - (item.lines.widest_line + 5)) < 0.01);  // GapX each side and a pixel
    if (left >= 0) QVERIFY(std::abs(item.rect.left() - (left_px + left)) < 0.01);
    if (right >= 0) QVERIFY(std::abs(item.rect.right() - (left_px + right)) < 0.01);
    if (!have_pdftotext()) QSKIP("pdftotext is not installed: the PDF was not read back");
    const QList<PdfWord> printed = find_phrase(pdf_words_of(*r.pages), item.text);
    QCOMPARE(printed.size(), 1);
    QVERIFY(std::abs(printed.first().box.left() - (item.rect.left() + 2)) < px_per_mm);
    QVERIFY(std::abs(printed.first().box.right() - (item.rect.right() - 3)) < px_per_mm);
}

// Vertical bands are not supported: the rest of the report prints as laid out, on one page.
void TestReportRegressions::vertical_band_prints_nothing() {
    FakeDataSource tools(QStringLiteral("Tool Table"), {"TOOL"}, {{"T1"}, {"T2"}, {"T3"}});
    const PrepareResult r = prepare(fixture(QStringLiteral("vertical_band.fr3")), {&tools});
    QVERIFY2(r.pages, qPrintable(r.error));
    QCOMPARE(r.pages->page_count(), 1);
    QCOMPARE(find_name(*r.pages, QStringLiteral("Cell")).size(), 0);
    QCOMPARE(find_text(*r.pages, QStringLiteral("Tools")).size(), 1);
    if (!have_pdftotext()) QSKIP("pdftotext is not installed: the PDF was not read back");
    const QList<PdfWord> words = pdf_words_of(*r.pages);
    QCOMPARE(pdf_text_of(words), QStringLiteral("Tools"));
}

void TestReportRegressions::qr_code_prints_the_text_stored_as_hex() {
    const PrepareResult r = prepare(fixture(QStringLiteral("qr_hexdata.fr3")));
    QVERIFY2(r.pages, qPrintable(r.error));
    QVERIFY2(r.warnings.isEmpty(), qPrintable(r.warnings.join(QLatin1Char('\n'))));
    const QList<Found> found = find_name(*r.pages, QStringLiteral("Barcode2D1"));
    QCOMPARE(found.size(), 1);
    const PreparedItem& item = found.first().item;
    QCOMPARE(item.text, QStringLiteral("T01 D12 L75.5"));
    QVERIFY(item.barcode && item.barcode->ok && item.barcode->two_dimensional);
    const QImage image = render(*r.pages, 0, 150);
    const int ink = ink_in(image, item.rect, 150);
    const double area = item.rect.width() * item.rect.height() * (150.0 / 96) * (150.0 / 96);
    QVERIFY2(ink > area / 5 && ink < area * 4 / 5, qPrintable(QString::number(ink)));  // modules, not a block
}

// The HTML export of a set-up sheet: its texts are HTML text at their places (a reader can search
// and copy them), its frames CSS; only the picture and the barcode are picture files.
void TestReportRegressions::html_export_writes_texts_as_text() {
    QTemporaryDir dir;
    QImage drill(40, 80, QImage::Format_RGB32);
    drill.fill(Qt::darkGray);
    QVERIFY(drill.save(dir.filePath(QStringLiteral("drill.png"))));
    const PrepareResult r = prepare(
        one_page(band("TfrxReportTitle", "T", 0, 200,
                      memo("Title", 100, 10, 300, 30, "SET-UP SHEET &#38; NOTES",
                           "Font.Height=\"-24\" Font.Style=\"1\" ParentFont=\"False\" HAlign=\"haCenter\" Frame.Typ=\"15\"") +
                      memo("Label", 0, 60, 80.29, 18.9, "Tool number:",
                           "Font.Height=\"-12\" Font.Style=\"1\" ParentFont=\"False\"") +
                      memo("Rich", 0, 160, 300, 18.9, "Feed &#60;b&#62;400&#60;/b&#62; mm/min", "AllowHTMLTags=\"True\"") +
                      "<TfrxLineView Name=\"Rule\" Left=\"0\" Top=\"90\" Width=\"700\" Height=\"0\" Frame.Typ=\"4\"/>"
                      "<TfrxPictureView Name=\"Pic\" Left=\"500\" Top=\"60\" Width=\"40\" Height=\"80\" FileLink=\"drill.png\"/>"
                      "<TfrxBarCodeView Name=\"Code\" Left=\"300\" Top=\"100\" Width=\"150\" Height=\"50\" "
                      "BarType=\"bcCode128\" Text=\"12345678\"/>")),
        {}, dir.path());
    QVERIFY2(r.pages, qPrintable(r.error));
    const QString file = dir.filePath(QStringLiteral("sheet.html"));
    QString error;
    QVERIFY2(export_html(*r.pages, file, error), qPrintable(error));
    QFile html_file(file);
    QVERIFY(html_file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(html_file.readAll());

    const QStringList pictures = QDir(html_pictures_folder(file)).entryList(QDir::Files);
    QCOMPARE(pictures.size(), 2);  // the picture and the barcode, no page pictures
    QCOMPARE(html.count(QLatin1String("<img ")), 2);
    for (const QString& picture : pictures) QVERIFY(html.contains(QStringLiteral("sheet_files/") + picture));

    // Each text is a line of HTML text inside a box at the memo's place (one pixel wider each
    // side, as the page clips it).
    for (const char* name : {"Title", "Label"}) {
        const QList<Found> found = find_name(*r.pages, QLatin1String(name));
        QCOMPARE(found.size(), 1);
        const PreparedItem& item = found.first().item;
        QCOMPARE(item.lines.lines.size(), 1);
        const QString text = item.lines.lines.first().text.toHtmlEscaped();
        const QRegularExpression box(QStringLiteral("<div style=\"left:([\\d.]+)px;top:([\\d.]+)px;[^\"]*overflow:hidden[^>]*>\\n"
                                                    "<div class=\"l\"[^>]*><span>%1</span></div>")
                                         .arg(QRegularExpression::escape(text)));
        const auto m = box.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        QVERIFY(std::abs(m.captured(1).toDouble() - (item.rect.left() - 1)) < 0.01);
        QVERIFY(std::abs(m.captured(2).toDouble() - (item.rect.top() - 1)) < 0.01);
    }
    QVERIFY(html.contains(QLatin1String("<span>SET-UP SHEET &amp; NOTES</span>")));
    QVERIFY(html.contains(QLatin1String("<span>Feed <span style=\"font-weight:bold;\">400</span> mm/min</span>")));
    QVERIFY(html.contains(QLatin1String("font-weight:bold")));
    QVERIFY(html.contains(QLatin1String("justify-content:center")));
    QCOMPARE(html.count(QLatin1String("border-left:1.00px solid #000000")), 2);  // the title's frame sides
    QCOMPARE(html.count(QLatin1String("border-top:1.00px solid #000000")), 3);   // its top and bottom, the rule
}

QTEST_MAIN(TestReportRegressions)
#include "test_report_regressions.moc"
