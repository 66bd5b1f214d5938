// A word longer than a memo's line (an NC comment of a megabyte without a blank) is broken into
// lines in time that grows with its length, not with its square, and no letter is lost or moved.

#include "ReportTestUtil.h"
#include "report/ReportStyle.h"
#include "report/ReportText.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <QtTest>

#include <limits>

using namespace report_test;

namespace {

// Courier New 10 pt (or its metric twin Liberation Mono) sets every letter 1229/2048 of 13 px
// apart: 7.80 px. A box of 394 px holds 50 of them with half a letter to spare either way.
constexpr int letters_per_line = 50;
const QByteArray comment_memo =
    memo("Comment", 0, 0, 394, 18, "[Tool Table.&#34;Comment&#34;]",
         "StretchMode=\"smActualHeight\" GapX=\"0\" ParentFont=\"False\" Font.Name=\"Courier New\" "
         "Font.Height=\"-13\"");

struct Prepared {
    QStringList lines;  // every printed line of the comment, on whatever page
};

Prepared prepare_comment(const QString& comment) {
    const FakeDataSource tools(QStringLiteral("Tool Table"), {"Comment"}, {{comment}});
    const QByteArray xml = one_page(
        band("TfrxMasterData", "MasterData1", 0, 20, comment_memo, "DataSetName=\"Tool Table\" Stretched=\"True\""));
    const PrepareResult r = prepare(xml, {&tools});
    Prepared out;
    if (!r.pages) qFatal("the comment does not prepare: %s", qPrintable(r.error));
    for (const Found& part : find_name(*r.pages, QStringLiteral("Comment")))
        for (const TextLine& line : part.item.lines.lines) out.lines.append(line.text);
    return out;
}

// What is wrong with `lines` as the wrapping of `text` into full lines of letters_per_line
// letters and a last one with the rest; empty when nothing is.
QString wrap_fault(const QStringList& lines, const QString& text) {
    const qsizetype expected = (text.size() + letters_per_line - 1) / letters_per_line;
    if (lines.size() != expected) return QStringLiteral("%1 lines, not %2").arg(lines.size()).arg(expected);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].size() != letters_per_line)
            return QStringLiteral("line %1 holds %2 letters: %3").arg(i + 1).arg(lines[i].size()).arg(lines[i]);
    if (lines.join(QString()) != text) return QStringLiteral("the lines do not join to the text");
    return {};
}

}  // namespace

class TestLongText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        if (!QFontDatabase::hasFamily(QStringLiteral("Courier New")) &&
            !QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")))
            QSKIP("neither Courier New nor Liberation Mono is installed");
    }
    void comment_without_blanks_wraps_into_full_lines_data();
    void comment_without_blanks_wraps_into_full_lines();
    void a_long_word_breaks_where_the_text_layout_breaks_it_data();
    void a_long_word_breaks_where_the_text_layout_breaks_it();
};

void TestLongText::comment_without_blanks_wraps_into_full_lines_data() {
    QTest::addColumn<QString>("pattern");  // repeated to 100 KB and to 1 MB
    QTest::newRow("one letter") << "C";
    QTest::newRow("coordinates") << "X10.5Y-2.25G01";
}

void TestLongText::comment_without_blanks_wraps_into_full_lines() {
    QFETCH(QString, pattern);
    const QString small = pattern.repeated((100 << 10) / pattern.size() + 1).left(100 << 10);
    const QString large = pattern.repeated((1 << 20) / pattern.size() + 1).left(1 << 20);
    const Prepared a = prepare_comment(small);
    const Prepared b = prepare_comment(large);
    const QString small_fault = wrap_fault(a.lines, small);
    QVERIFY2(small_fault.isEmpty(), qPrintable(small_fault));
    const QString large_fault = wrap_fault(b.lines, large);
    QVERIFY2(large_fault.isEmpty(), qPrintable(large_fault));
}

// However the long word is laid out, its lines are the ones the text layout gives the whole
// word: kerned pairs and ligatures included, in proportional fonts as in fixed ones.
void TestLongText::a_long_word_breaks_where_the_text_layout_breaks_it_data() {
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("pattern");
    for (const char* font : {"Arial", "Times New Roman", "Courier New"})
        for (const char* pattern : {"C", "AVAWAY", "X10.5Y-2.25G01", "fiffl", "To.Ty-"})
            QTest::addRow("%s: %s", font, pattern) << font << pattern;
}

void TestLongText::a_long_word_breaks_where_the_text_layout_breaks_it() {
    QFETCH(QString, font);
    QFETCH(QString, pattern);
    const QString word = pattern.repeated(6000 / pattern.size());
    RichText text;
    text.text = word;
    FontSpec spec;
    spec.name = font;
    const MemoText laid_out = layout_memo_text(text, spec, 300, true, 2);
    QImage device(4, 4, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QTextLayout layout(word, make_report_font(spec), &device);
    QTextOption option(Qt::AlignLeft);
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList expected;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(300);
        expected << word.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    QStringList got;
    for (const TextLine& line : laid_out.lines) got << line.text;
    QCOMPARE(got, expected);
}

QTEST_MAIN(TestLongText)
#include "test_long_text.moc"
