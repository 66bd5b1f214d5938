// Laid-out memo texts and shaped lines are kept for the texts used again. One text under any
// other setting must still be laid out or painted anew: a setting missing from what the kept
// results are found by would show one memo's breaks or alignment in another.

#include "report/ReportText.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace qurlex::report;

namespace {

const QString kText = QStringLiteral("T12 FLAT END MILL 10 MM CARBIDE 4 FLUTES");

struct Setting {
    QList<QTextLayout::FormatRange> formats;
    FontSpec font;
    double width = 90;  // the text takes several lines
    bool word_wrap = true;
    double line_spacing = 0;
};

}  // namespace

Q_DECLARE_METATYPE(Setting)

namespace {

QString describe(const MemoText& t)
{
    QStringList out{QString::number(t.line_height), QString::number(t.widest_line)};
    for (const TextLine& line : t.lines)
        out << line.text + QLatin1Char('/') + QString::number(line.formats.size());
    return out.join(QLatin1Char('|'));
}

MemoText lay_out(const Setting& s)
{
    return layout_memo_text(RichText{kText, s.formats}, s.font, s.width, s.word_wrap, s.line_spacing);
}

QImage paint(HAlign align, double width)
{
    QImage image(420, 24, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    const FontSpec font;
    const MemoText text = layout_memo_text(RichText{QStringLiteral("T12 DRILL"), {}}, font, width, true, 0);
    draw_memo_lines(painter, text, font, Qt::black, QPointF(0, 0), width, align, 96);
    return image;
}

}  // namespace

class TestTextShapes : public QObject {
    Q_OBJECT

private slots:
    void each_setting_lays_the_text_out_anew_data()
    {
        QTest::addColumn<Setting>("changed");
        Setting s;
        s.width = 300;
        QTest::newRow("wider box") << s;
        s = {};
        s.word_wrap = false;
        QTest::newRow("without word wrap") << s;
        s = {};
        s.font.height = -20;
        QTest::newRow("bigger font") << s;
        s = {};
        s.font.name = QStringLiteral("Courier New");
        QTest::newRow("other font") << s;
        s = {};
        s.line_spacing = 4;
        QTest::newRow("line spacing") << s;
        s = {};
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        s.formats = {{0, 3, bold}};
        QTest::newRow("bold start") << s;
    }
    void each_setting_lays_the_text_out_anew()
    {
        QFETCH(Setting, changed);
        const QString base = describe(lay_out(Setting{}));
        const QString other = describe(lay_out(changed));
        QVERIFY2(other != base, qPrintable(other));
        QCOMPARE(describe(lay_out(Setting{})), base);
        QCOMPARE(describe(lay_out(changed)), other);
    }

    void painted_lines_follow_alignment_and_box()
    {
        const QImage left = paint(HAlign::Left, 400);
        const QImage right = paint(HAlign::Right, 400);
        const QImage centred_narrow = paint(HAlign::Center, 200);
        const QImage centred_wide = paint(HAlign::Center, 400);
        QVERIFY(left != right);
        QVERIFY(centred_narrow != centred_wide);
        QCOMPARE(paint(HAlign::Left, 400), left);
        QCOMPARE(paint(HAlign::Right, 400), right);
        QCOMPARE(paint(HAlign::Center, 200), centred_narrow);
    }
};

QTEST_MAIN(TestTextShapes)
#include "test_text_shapes.moc"
