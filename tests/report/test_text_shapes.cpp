// Laid-out memo texts and shaped lines are kept for the texts used again. One text under any
// other setting must still be laid out or painted anew: a setting missing from what the kept
// results are found by would show one memo's breaks or alignment in another.

#include "report/ReportStyle.h"
#include "report/ReportText.h"
#include "report/TextShapeCache.h"

#include <QGlyphRun>

#include <thread>

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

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

// A text drawn at four times the 96-dpi size, so a hair of ink shows as pixels.
struct ClipCase {
    QString text;
    FontSpec font;
    HAlign align = HAlign::Left;
    QRectF box;           // where the lines are set (96-dpi pixels)
    bool word_wrap = false;
};

constexpr double kScale = 4;

QImage canvas()
{
    QImage image(int(160 * kScale), int(60 * kScale), QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(3780 * kScale));
    image.setDotsPerMeterY(qRound(3780 * kScale));
    image.fill(Qt::white);
    return image;
}

// The case painted with draw_memo_lines told the clip box (`clipped_by_caller` false), or with the
// painter clipped to that box by the caller and draw_memo_lines told nothing.
QImage paint_clipped(const ClipCase& c, bool clipped_by_caller)
{
    QImage image = canvas();
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(kScale, kScale);
    const MemoText text = layout_memo_text(RichText{c.text, {}}, c.font, c.box.width(), c.word_wrap, 0);
    const QRectF clip = c.box.adjusted(-1, -1, 1, 1);
    if (clipped_by_caller)
        painter.setClipRect(clip);
    draw_memo_lines(painter, text, c.font, Qt::black, c.box.topLeft(), c.box.width(), c.align, 96 * kScale,
                    clipped_by_caller ? nullptr : &clip);
    return image;
}

// Where QTextLayout sets the first glyph of `text` in one line of `width` aligned as given, and
// the line's advance (96-dpi device, design metrics, no wrapping: as memo lines are painted).
std::pair<double, double> first_glyph_x(const QString& text, const QFont& font, Qt::Alignment align, double width)
{
    QImage device(4, 4, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QTextLayout layout(text, font, &device);
    QTextOption option(align);
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return {runs.isEmpty() ? 0 : runs.first().positions().first().x(), line.horizontalAdvance()};
}

}  // namespace

Q_DECLARE_METATYPE(ClipCase)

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

    // Plain lines are shaped left-aligned once and placed by aligned_offset: each must stand to
    // the 1/64 pixel where QTextLayout aligns it, fitting its box or not.
    void aligned_offset_places_lines_as_qt_aligns_them_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("width");
        QTest::newRow("short value, odd width") << QStringLiteral("T12") << 1 << 50.0;
        QTest::newRow("description, fractional width") << QStringLiteral("12MM FLAT ENDMILL 3FL CARBIDE") << 0
                                                         << 196.7953;
        QTest::newRow("trailing blanks") << QStringLiteral("F101.   ") << 0 << 61.0;
        QTest::newRow("leading blanks and a tab") << QStringLiteral("  A\tB") << 0 << 300.0;
        QTest::newRow("italic letters") << QStringLiteral("fff") << 2 << 40.3;
        QTest::newRow("wider than its box") << QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW") << 0 << 33.33;
        QTest::newRow("accents") << QStringLiteral("\u00C5\u00C9 \u00FC") << 3 << 77.7;
    }
    void aligned_offset_places_lines_as_qt_aligns_them()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(double, width);
        FontSpec spec;
        spec.style = style;
        const QFont font = make_report_font(spec);
        const auto [left, advance] = first_glyph_x(text, font, Qt::AlignLeft, width);
        for (const Qt::Alignment align : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter})
            QCOMPARE(left + aligned_offset(width, advance, align), first_glyph_x(text, font, align, width).first);
    }

    // A damaged template can give a box far wider than any page (or not a number at all): the
    // line still gets a place, right of the left edge when aligned right, and nothing overflows.
    void aligned_offset_of_an_absurd_width_stays_in_range_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("wider than an int of 1/64 pixels") << 1e300;
        QTest::newRow("just past an int of 1/64 pixels") << 33554432.5;
        QTest::newRow("far negative") << -1e300;
    }
    void aligned_offset_of_an_absurd_width_stays_in_range()
    {
        QFETCH(double, width);
        const double right = aligned_offset(width, 56.3, Qt::AlignRight);
        const double centre = aligned_offset(width, 56.3, Qt::AlignHCenter);
        QVERIFY(std::isfinite(right) && std::isfinite(centre));
        QCOMPARE(right > 0, width > 0);
        QVERIFY(qAbs(centre) <= qAbs(right));
    }

    // Glyphs kept with a laid-out text hold the font engines of the thread that shaped them: a
    // text laid out in another thread keeps none, and paints as one laid out here.
    void text_laid_out_in_another_thread_paints_alike()
    {
        const FontSpec font;
        const RichText rich{QStringLiteral("T12 DRILL 8.5 MM"), {}};
        MemoText elsewhere;
        std::thread([&] { elsewhere = layout_memo_text(rich, font, 300, false, 0); }).join();
        const MemoText here = layout_memo_text(rich, font, 300, false, 0);
        QVERIFY(here.lines.first().glyphs);
        QVERIFY(!elsewhere.lines.first().glyphs);
        const auto paint_text = [&](const MemoText& text) {
            QImage image = canvas();
            QPainter painter(&image);
            painter.scale(kScale, kScale);
            draw_memo_lines(painter, text, font, Qt::black, QPointF(10, 10), 140, HAlign::Center, 96 * kScale);
            return image;
        };
        QCOMPARE(paint_text(elsewhere), paint_text(here));
    }

    // draw_memo_lines leaves out the clip where the ink stays inside it; what it draws must still
    // be exactly what the clipped drawing shows, to the pixel, whether the text fits or not.
    void lines_show_as_if_clipped_to_their_box_data()
    {
        QTest::addColumn<ClipCase>("c");
        QTest::addColumn<bool>("spills");  // ink falls outside the box: the clip must cut it
        FontSpec plain;
        FontSpec italic;
        italic.style = 2;
        italic.height = -20;
        FontSpec underlined;
        underlined.style = 4;
        QTest::newRow("short text well inside its box")
            << ClipCase{QStringLiteral("T12 DRILL"), plain, HAlign::Left, QRectF(10, 10, 120, 20)} << false;
        QTest::newRow("long word runs past the right edge")
            << ClipCase{QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWW"), plain, HAlign::Left, QRectF(10, 10, 60, 20)}
            << true;
        QTest::newRow("centred text wider than its box runs past both edges")
            << ClipCase{QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMM"), plain, HAlign::Center, QRectF(50, 10, 60, 20)}
            << true;
        QTest::newRow("lines run past the bottom edge")
            << ClipCase{QStringLiteral("ONE\r\nTWO\r\nTHREE\r\nFOUR"), plain, HAlign::Left, QRectF(10, 10, 120, 20)}
            << true;
        QTest::newRow("italic letters lean past the right edge")
            << ClipCase{QStringLiteral("fff"), italic, HAlign::Right, QRectF(10, 10, 60, 30)} << true;
        // A 13-pixel line is about 15 pixels high; capitals end at the baseline, 12 pixels down.
        QTest::newRow("capitals in a box lower than their line")
            << ClipCase{QStringLiteral("TOOL"), plain, HAlign::Left, QRectF(10, 10, 60, 12)} << false;
        QTest::newRow("descenders below a box lower than their line")
            << ClipCase{QStringLiteral("gap"), plain, HAlign::Left, QRectF(10, 10, 60, 12)} << true;
        QTest::newRow("underlined text inside its box")
            << ClipCase{QStringLiteral("T12 DRILL"), underlined, HAlign::Left, QRectF(10, 10, 120, 20)} << false;
        QTest::newRow("wrapped lines inside their box")
            << ClipCase{QStringLiteral("T12 FLAT END MILL 10 MM"), plain, HAlign::Center, QRectF(10, 5, 80, 50), true}
            << false;
    }
    void lines_show_as_if_clipped_to_their_box()
    {
        QFETCH(ClipCase, c);
        QFETCH(bool, spills);
        const QImage expected = paint_clipped(c, true);
        QCOMPARE(paint_clipped(c, false), expected);
        // The case shows what it claims: with no clip at all, ink would fall outside the box.
        QImage unclipped = canvas();
        {
            QPainter painter(&unclipped);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            painter.scale(kScale, kScale);
            const MemoText text = layout_memo_text(RichText{c.text, {}}, c.font, c.box.width(), c.word_wrap, 0);
            draw_memo_lines(painter, text, c.font, Qt::black, c.box.topLeft(), c.box.width(), c.align, 96 * kScale);
        }
        QCOMPARE(unclipped != expected, spills);
    }
};

QTEST_MAIN(TestTextShapes)
#include "test_text_shapes.moc"
