// Painting prepared pages: texts, pictures (embedded, by file name, by data value), barcodes,
// gradients, shapes, fonts; and the Report component the application calls.

#include "ReportTestUtil.h"
#include "report/Fr3Writer.h"
#include "report/Report.h"
#include "report/ReportExport.h"
#include "report/ReportStyle.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace report_test;

namespace {

// Template coordinates are relative to the band, while prepared items sit on the page, so the
// tests add this offset to every template left (and top_px to every top) before comparing
// positions.
const double left_px = 10 * px_per_mm;
const double top_px = 10 * px_per_mm;

// Encodes a solid-colour image as PNG in memory; the 8 by 8 default is enough for pictures that
// are scaled into their boxes.
QByteArray png_of(const QColor& color, QSize size = QSize(8, 8)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The hex property stream a template keeps an embedded PNG in.
QByteArray picture_prop_data(const QByteArray& png) {
    // The stream is a fixed header, then a four-byte length in the machine's own byte order, then
    // an 11-byte type marker and the PNG itself; the result is upper-case hex, the form the
    // Picture.PropData attribute takes in the templates below.
    QByteArray stream("\x04" "Data\x0A", 6);
    // The length covers the marker and the PNG: for a PNG of 100 bytes it is 111.
    const quint32 length = quint32(png.size() + 11);
    stream.append(reinterpret_cast<const char*>(&length), 4);
    stream.append("\x0ATPNGObject", 11);
    stream.append(png);
    return stream.toHex().toUpper();
}

// Coordinates are truncated, not rounded, and not scaled by any resolution, so they must already
// be in the pixels of the image passed in.
QRgb pixel_at(const QImage& image, QPointF px96) { return image.pixel(int(px96.x()), int(px96.y())); }

// A grey level below 100 of 255 counts as dark, so pale anti-aliased edges and light fills are not
// taken for lines.
bool is_dark(QRgb c) { return qGray(c) < 100; }

}  // namespace

// Each slot prepares a small template, or calls a colour, font or Report function directly, and
// checks the result on the prepared items, on a raster image or on the exported PDF.
class TestReportRender : public QObject {
    Q_OBJECT
private slots:
    // Locale-aware formatting and parsing in the code under test then behave the same on every
    // machine, with '.' as the decimal point.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void memo_text_paints_inside_its_box();
    void pdf_shows_nothing_outside_an_objects_box();
    void pictures_from_template_file_and_data();
    void missing_picture_draws_nothing();
    void picture_file_changed_between_runs_shows_anew();
    void barcodes_draw_bars_or_nothing();
    void gradients_shapes_and_fills();
    void page_frame_surrounds_the_printable_area();
    void fonts_fall_back_to_metric_compatible_ones_data();
    void fonts_fall_back_to_metric_compatible_ones();
    void colours_decode_by_dialect_data();
    void colours_decode_by_dialect();
    void report_component_loads_prepares_and_saves();
};

// A large centred bold title, a text rotated 90 degrees in a tall narrow box, and an empty framed
// memo with a fill, each checked at two resolutions.
void TestReportRender::memo_text_paints_inside_its_box() {
    const PrepareResult r = prepare(one_page(band(
        "TfrxReportTitle", "Title1", 0, 100,
        memo("Big", 100, 10, 300, 30, "SET-UP SHEET", "Font.Height=\"-24\" Font.Style=\"1\" ParentFont=\"False\" HAlign=\"haCenter\"") +
        memo("Turned", 500, 0, 30, 100, "vertical", "Rotation=\"90\"") +
        memo("Boxed", 10, 60, 80, 20, "", "Frame.Typ=\"15\" Fill.BackColor=\"255\""))));
    QVERIFY2(r.pages, qPrintable(r.error));
    // ink_in takes the rectangle in layout pixels plus the dpi, while image.pixel needs device
    // pixels, hence the explicit scaling by dpi / 96 below: at 300 dpi a layout x of 100 becomes
    // pixel 312.
    for (const double dpi : {96.0, 300.0}) {
        const QImage image = render(*r.pages, 0, dpi);
        const QRectF big(left_px + 100, top_px + 10, 300, 30);
        QVERIFY(ink_in(image, big, dpi) > 100);
        // The title box ends at top_px + 40; the strip starts two pixels lower so that
        // anti-aliasing on the edge does not count.
        QCOMPARE(ink_in(image, QRectF(left_px + 100, top_px + 42, 300, 10), dpi), 0);  // nothing spills below
        // Only an inner 20 by 80 part of the 30 by 100 box is tested, where the turned glyphs must
        // fall.
        QVERIFY(ink_in(image, QRectF(left_px + 505, top_px + 10, 20, 80), dpi) > 20);  // the turned text
        const QRgb inside = image.pixel(int((left_px + 50) * dpi / 96), int((top_px + 70) * dpi / 96));
        QCOMPARE(QColor(inside), QColor(Qt::red));  // BGR 255 is red
    }
}

// Texts and pictures larger than their box are cut at the box in the PDF (the painter clips only
// those), and what is drawn after them shows whole.
void TestReportRender::pdf_shows_nothing_outside_an_objects_box() {
    // The export is rasterised by the external pdftoppm, so without it nothing here can be
    // checked.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed: the PDF cannot be rendered");
    // A thirty-letter unwrapped word in a 100-pixel box, four text lines in a box one line high,
    // and a 120-pixel picture left unstretched in a 40-pixel box; each is followed by an object
    // drawn after it, to show the clipping ends with the object.
    const QByteArray objects =
        memo("Spills", 0, 0, 100, 20, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WordWrap=\"False\"") +
        memo("Fits", 200, 0, 100, 20, "T12 DRILL") +
        memo("Tall", 0, 40, 100, 20, "ONE&#13;&#10;TWO&#13;&#10;THREE&#13;&#10;FOUR") +
        "<TfrxPictureView Name=\"Big\" Left=\"0\" Top=\"120\" Width=\"40\" Height=\"40\" Stretched=\"False\" "
        "Picture.PropData=\"" + picture_prop_data(png_of(Qt::red, QSize(120, 120))) + "\"/>" +
        memo("After", 60, 120, 100, 20, "T13 TAP");
    const PrepareResult r = prepare(one_page(band("TfrxReportTitle", "Title1", 0, 300, objects)));
    QVERIFY2(r.pages, qPrintable(r.error));
    QTemporaryDir dir;
    QString error;
    QVERIFY2(export_pdf(*r.pages, dir.filePath("clip.pdf"), error), qPrintable(error));
    QProcess pdftoppm;
    // At 96 dpi one PDF raster pixel equals one layout pixel, so the rectangles below need no
    // scaling; -singlefile names the output clip.png without a page suffix.
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), dir.filePath("clip.pdf"),
                                                 dir.filePath("clip")});
    QVERIFY(pdftoppm.waitForFinished(30000));
    const QImage image(dir.filePath("clip.png"));
    QVERIFY(!image.isNull());
    const QPointF origin(left_px, top_px);
    auto ink = [&](double x, double y, double w, double h) { return ink_in(image, QRectF(origin + QPointF(x, y), QSizeF(w, h))); };
    QVERIFY(ink(0, 0, 100, 20) > 50);    // the long word up to its box
    // Starts three pixels past the box's right edge at 100 and stops before the next memo at 200.
    QCOMPARE(ink(103, 0, 95, 20), 0);    // and not beyond
    QVERIFY(ink(200, 0, 100, 20) > 50);  // the memo drawn after it
    QVERIFY(ink(0, 40, 100, 20) > 50);   // the lines that fit the box
    QCOMPARE(ink(0, 63, 100, 50), 0);    // not those below it
    // The middle of the 40-pixel picture box must be the picture's own red.
    const QRgb picture = image.pixel((origin + QPointF(20, 140)).toPoint());
    QVERIFY(qRed(picture) > 240 && qGreen(picture) < 16 && qBlue(picture) < 16);
    // The strip from 43 to 58 lies between the picture box ending at 40 and the memo starting at
    // 60.
    QCOMPARE(ink(43, 120, 15, 40), 0);   // the picture is cut at its box
    QCOMPARE(ink(0, 163, 40, 40), 0);
    QVERIFY(ink(60, 120, 100, 20) > 50);  // the memo drawn after it
}

// Four ways to get a picture: bytes embedded in the template, a full path read from a data field,
// a FileLink expression that yields a bare file name, and a fixed relative FileLink; relative
// names are resolved against the folder passed to prepare.
void TestReportRender::pictures_from_template_file_and_data() {
    QTemporaryDir dir;
    QFile blue(dir.filePath("tool5.png"));
    QVERIFY(blue.open(QIODevice::WriteOnly));
    blue.write(png_of(Qt::blue));
    blue.close();
    FakeDataSource data(QStringLiteral("Tool Table"), {"Picture", "Name"}, {{dir.filePath("tool5.png"), "tool5.png"}});
    const QByteArray pictures =
        "<TfrxPictureView Name=\"Embedded\" Left=\"0\" Top=\"0\" Width=\"40\" Height=\"40\" Picture.PropData=\"" +
        picture_prop_data(png_of(Qt::red)) + "\"/>"
        "<TfrxPictureView Name=\"ByData\" Left=\"50\" Top=\"0\" Width=\"40\" Height=\"40\" DataSetName=\"Tool Table\" DataField=\"Picture\"/>"
        "<TfrxPictureView Name=\"ByLink\" Left=\"100\" Top=\"0\" Width=\"40\" Height=\"40\" FileLink=\"[Tool Table.&#34;Name&#34;]\"/>"
        "<TfrxPictureView Name=\"Fixed\" Left=\"150\" Top=\"0\" Width=\"40\" Height=\"20\" Center=\"True\" FileLink=\"tool5.png\"/>";
    const PrepareResult r = prepare(one_page(band("TfrxMasterData", "MasterData1", 0, 50, pictures,
                                                  "DataSetName=\"Tool Table\"")), {&data}, dir.path());
    QVERIFY2(r.pages, qPrintable(r.error));
    const QImage image = render(*r.pages, 0);
    const QPointF origin(left_px, top_px);
    QCOMPARE(QColor(pixel_at(image, origin + QPointF(20, 20))), QColor(Qt::red));
    QCOMPARE(QColor(pixel_at(image, origin + QPointF(70, 20))), QColor(Qt::blue));
    QCOMPARE(QColor(pixel_at(image, origin + QPointF(120, 20))), QColor(Qt::blue));  // relative name, template folder
    // The square PNG is fitted into the 40 by 20 box as 20 by 20 and centred, so it covers x 160
    // to 180: x 170 is inside it and x 152 is white margin.
    QCOMPARE(QColor(pixel_at(image, origin + QPointF(170, 10))), QColor(Qt::blue));  // kept proportions, centred
    QCOMPARE(QColor(pixel_at(image, origin + QPointF(152, 10))), QColor(Qt::white));
}

// Decoded pictures are kept between runs of the process; a file changed since is read again.
void TestReportRender::picture_file_changed_between_runs_shows_anew() {
    // Same template, same file name, new content on every pass: a cache keyed only on the name
    // would keep showing blue.
    QTemporaryDir dir;
    const QString name = dir.filePath("tool7.png");
    const auto write = [&](const QColor& color) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(png_of(color));
    };
    const QByteArray xml = one_page(band("TfrxReportTitle", "Title1", 0, 50,
        "<TfrxPictureView Name=\"P\" Left=\"0\" Top=\"0\" Width=\"40\" Height=\"40\" FileLink=\"tool7.png\"/>"));
    const QPointF inside(left_px + 20, top_px + 20);
    // Each pass rewrites the file before preparing, and the rendered centre must show that pass's
    // colour.
    for (const QColor& color : {QColor(Qt::blue), QColor(Qt::red), QColor(Qt::green)}) {
        write(color);
        const PrepareResult r = prepare(xml, {}, dir.path());
        QVERIFY2(r.pages, qPrintable(r.error));
        QCOMPARE(QColor(pixel_at(render(*r.pages, 0), inside)), color);
    }
    QFile::remove(name);
    // Once the file is gone, the picture item is left without an image rather than showing a
    // cached one.
    const PrepareResult gone = prepare(xml, {}, dir.path());
    QVERIFY(find_name(*gone.pages, "P").first().item.image.isNull());
}

void TestReportRender::missing_picture_draws_nothing() {
    // Three records: an absolute path that does not exist, an empty value and a Windows-style
    // path, so the band prints three times.
    FakeDataSource data(QStringLiteral("Tool Table"), {"Picture"}, {{"/no/such/folder/tool9.png"}, {""}, {"C:\\CNC\\pic.bmp"}});
    const PrepareResult r = prepare(one_page(band(
        "TfrxMasterData", "MasterData1", 0, 50,
        "<TfrxPictureView Name=\"P\" Left=\"0\" Top=\"0\" Width=\"40\" Height=\"40\" FileLink=\"[Tool Table.&#34;Picture&#34;]\"/>"
        "<TfrxPictureView Name=\"Broken\" Left=\"50\" Top=\"0\" Width=\"40\" Height=\"40\" Picture.PropData=\"0446617461ZZ00\"/>",
        "DataSetName=\"Tool Table\"")), {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    for (const Found& f : find_name(*r.pages, "P")) QVERIFY(f.item.image.isNull());
    QCOMPARE(find_name(*r.pages, "P").size(), 3);
    QVERIFY(find_name(*r.pages, "Broken").first().item.image.isNull());
    // No ink anywhere on the page: neither failed picture draws a placeholder.
    QCOMPARE(ink_in(render(*r.pages, 0), QRectF(0, 0, 800, 1100)), 0);
}

// A Code 128 barcode from an expression with its text shown, an EAN-13 fed letters, an EAN-13 with
// digits, and a QR code from a data field.
void TestReportRender::barcodes_draw_bars_or_nothing() {
    FakeDataSource data(QStringLiteral("Tool Table"), {"Tool"}, {{"T12345"}});
    const PrepareResult r = prepare(one_page(band(
        "TfrxReportTitle", "Title1", 0, 200,
        "<TfrxBarCodeView Name=\"Code\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"60\" BarType=\"bcCode128\" "
        "Expression=\"&#60;Tool Table.&#34;Tool&#34;&#62;\" ShowText=\"True\"/>"
        "<TfrxBarCodeView Name=\"Bad\" Left=\"300\" Top=\"0\" Width=\"200\" Height=\"60\" BarType=\"bcCodeEAN13\" Text=\"ABC\"/>"
        "<TfrxBarCodeView Name=\"Ean\" Left=\"300\" Top=\"80\" Width=\"120\" Height=\"50\" BarType=\"bcCodeEAN13\" Text=\"4006381333932\"/>"
        "<TfrxBarcode2DView Name=\"QR\" Left=\"0\" Top=\"80\" Width=\"100\" Height=\"100\" Text=\"[Tool Table.&#34;Tool&#34;]\"/>")),
        {&data});
    QVERIFY2(r.pages, qPrintable(r.error));
    const PreparedItem code = find_name(*r.pages, "Code").first().item;
    QVERIFY(code.barcode && code.barcode->ok);
    QCOMPARE(code.text, QStringLiteral("T12345"));
    const PreparedItem bad = find_name(*r.pages, "Bad").first().item;
    QVERIFY(bad.barcode && !bad.barcode->ok);
    // The failed barcode is reported by its object name in the warnings, not as an error that
    // stops preparing.
    QVERIFY(r.warnings.join(' ').contains("Bad"));
    QVERIFY(find_name(*r.pages, "Ean").first().item.barcode->ok);  // a wrong check digit is computed anew
    const PreparedItem qr = find_name(*r.pages, "QR").first().item;
    QVERIFY(qr.barcode && qr.barcode->ok && qr.barcode->two_dimensional);
    const QImage image = render(*r.pages, 0, 200);
    // The bars fill the upper 45 pixels of the 60-pixel box; the strip below them, from 47, holds
    // the printed text.
    QVERIFY(ink_in(image, QRectF(left_px, top_px, 200, 45), 200) > 500);
    QVERIFY(ink_in(image, QRectF(left_px, top_px + 47, 200, 13), 200) > 20);  // the human-readable text
    // The failed barcode leaves its whole box empty.
    QCOMPARE(ink_in(image, QRectF(left_px + 300, top_px, 200, 60), 200), 0);
    QVERIFY(ink_in(image, QRectF(left_px, top_px + 80, 100, 100), 200) > 500);
}

// The band's own fill is the VCL value the colour rows below decode as RGB(243,243,243), which is
// what shows around the shapes.
void TestReportRender::gradients_shapes_and_fills() {
    const PrepareResult r = prepare(one_page(band(
        "TfrxReportTitle", "Title1", 0, 200,
        "<TfrxGradientView Name=\"G\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"40\" BeginColor=\"255\" EndColor=\"16711680\"/>"
        "<TfrxGradientView Name=\"V\" Left=\"220\" Top=\"0\" Width=\"40\" Height=\"100\" Style=\"gsVertical\" BeginColor=\"65280\"/>"
        "<TfrxShapeView Name=\"E\" Left=\"0\" Top=\"60\" Width=\"100\" Height=\"100\" Shape=\"skEllipse\" Color=\"65280\" Frame.Color=\"536870911\"/>"
        "<TfrxShapeView Name=\"R\" Left=\"120\" Top=\"60\" Width=\"60\" Height=\"60\" Frame.Width=\"3\"/>",
        "Fill.BackColor=\"15987699\"")));
    QVERIFY2(r.pages, qPrintable(r.error));
    const QImage image = render(*r.pages, 0);
    const QPointF o(left_px, top_px);
    // The horizontal gradient is sampled three pixels in from each end: begin colour at the left,
    // end colour at the right.
    const QColor left = pixel_at(image, o + QPointF(3, 20)), right = pixel_at(image, o + QPointF(197, 20));
    QVERIFY(left.red() > 200 && left.blue() < 60);
    QVERIFY(right.blue() > 200 && right.red() < 60);
    const QColor top = pixel_at(image, o + QPointF(240, 3)), bottom = pixel_at(image, o + QPointF(240, 97));
    QVERIFY(top.green() > 200 && top.red() < 60);
    // The vertical gradient gives only a begin colour, and its bottom is expected to be a neutral
    // grey with equal red and blue.
    QVERIFY(bottom.red() > 100 && bottom.red() == bottom.blue());  // towards gray
    QCOMPARE(QColor(pixel_at(image, o + QPointF(50, 110))), QColor(Qt::green));
    QCOMPARE(QColor(pixel_at(image, o + QPointF(3, 63))), QColor(243, 243, 243));  // the band's fill outside the ellipse
    // The frame of the rectangle, three pixels wide, starts at x 120; its inside at x 150 is left
    // unfilled and shows the band.
    QVERIFY(is_dark(pixel_at(image, o + QPointF(120, 90))));  // the rectangle's outline
    QCOMPARE(QColor(pixel_at(image, o + QPointF(150, 90))), QColor(243, 243, 243));
}

void TestReportRender::page_frame_surrounds_the_printable_area() {
    // A page without bands, only a frame two pixels wide, sampled halfway down at y 500.
    const PrepareResult r = prepare(one_page({}, "Frame.Typ=\"15\" Frame.Width=\"2\""));
    QVERIFY2(r.pages, qPrintable(r.error));
    const QImage image = render(*r.pages, 0);
    // The left side lies at left_px and the right side at 200 mm; ten pixels inside the left side
    // there must be no ink.
    QVERIFY(is_dark(pixel_at(image, QPointF(left_px, 500))));
    QVERIFY(is_dark(pixel_at(image, QPointF(200 * px_per_mm, 500))));
    QVERIFY(!is_dark(pixel_at(image, QPointF(left_px + 10, 500))));
}

void TestReportRender::fonts_fall_back_to_metric_compatible_ones_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stand_in");
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
    QTest::newRow("unknown font") << "No Such Font 123" << "Liberation Sans";
}

void TestReportRender::fonts_fall_back_to_metric_compatible_ones() {
    QFETCH(QString, name);
    QFETCH(QString, stand_in);
    if (!QFontDatabase::hasFamily(stand_in)) QSKIP("the Liberation fonts are not installed");
    const QString expected = QFontDatabase::hasFamily(name) ? name : stand_in;
    QCOMPARE(resolve_font_family(name), expected);
    // Same metrics: a text measures as wide as it would in the named font (Arial 10 pt: about 67 px).
    if (name == QLatin1String("Arial")) {
        FontSpec spec;
        // Measured with a default FontSpec, which the test takes to be the Arial-compatible 10 pt
        // font the comment above refers to.
        const MemoText text = layout_memo_text(RichText{QStringLiteral("Hello World"), {}}, spec, 500, false, 0);
        QVERIFY2(qAbs(text.widest_line - 67.0) < 1.5, qPrintable(QString::number(text.widest_line)));
    }
}

void TestReportRender::colours_decode_by_dialect_data() {
    // raw is the colour as stored in the template, fmx selects the FMX dialect rather than VCL,
    // and use is the ColorUse as an int so that it fits a test column.
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<bool>("fmx");
    QTest::addColumn<int>("use");
    QTest::addColumn<QColor>("expected");
    const int fill = int(ColorUse::Fill), text = int(ColorUse::Text);
    QTest::newRow("VCL red is BGR 255") << qint64(255) << false << fill << QColor(255, 0, 0);
    QTest::newRow("VCL RGB(243,243,243)") << qint64(15987699) << false << fill << QColor(243, 243, 243);
    QTest::newRow("VCL RGB(255,218,70)") << qint64(4643583) << false << fill << QColor(255, 218, 70);
    QTest::newRow("VCL none fill is not drawn") << color_none << false << fill << QColor();
    QTest::newRow("VCL none text is black") << color_none << false << text << QColor(0, 0, 0);
    QTest::newRow("system window text") << qint64(-16777208) << false << text << QColor(0, 0, 0);
    QTest::newRow("system button face") << qint64(-16777201) << false << fill << QColor(240, 240, 240);
    QTest::newRow("FMX navy") << qint64(-16777088) << true << text << QColor(0, 0, 128);
    QTest::newRow("FMX white") << qint64(-1) << true << fill << QColor(255, 255, 255);
    QTest::newRow("FMX transparent fill") << qint64(0) << true << fill << QColor();
}

void TestReportRender::colours_decode_by_dialect() {
    QFETCH(qint64, raw);
    QFETCH(bool, fmx);
    QFETCH(int, use);
    QFETCH(QColor, expected);
    QCOMPARE(decode_color(raw, fmx, ColorUse(use)), expected);
    // Encoding must give the stored value back, e.g. RGB(255,218,70) encodes to 4643583 in VCL;
    // negative values, the none marker and colours that decode to nothing have no single stored
    // form and are not checked.
    if (expected.isValid() && raw >= 0 && raw != color_none) QCOMPARE(encode_color(expected, fmx), raw);
}

// The Report sequence the application follows: load, bind data sets, prepare, read the pages,
// save, clear; and what remains after each kind of failure.
void TestReportRender::report_component_loads_prepares_and_saves() {
    QTemporaryDir dir;
    Report report;
    QVERIFY(!report.LoadFromFile(dir.filePath("missing.fr3")));
    QVERIFY(report.error_text().contains("missing.fr3"));
    // After a failed load, preparing fails too and keeps the load error text.
    QVERIFY(!report.PrepareReport());  // nothing of an earlier template runs after a failed load
    QVERIFY(report.error_text().contains("missing.fr3"));
    QFile file(dir.filePath("sheet.fr3"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(one_page(band("TfrxMasterData", "MasterData1", 0, 20,
                             memo("M", 0, 0, 300, 18, "[Tool Table.&#34;Tool&#34;] [Single Table.&#34;NCFileName&#34;]"),
                             "DataSetName=\"Tool Table\"")));
    file.close();
    QVERIFY2(report.LoadFromFile(file.fileName()), qPrintable(report.error_text()));
    FakeDataSource old_tools = [] { FakeDataSource d(QStringLiteral("Tool Table"), {"Tool"}, {{"old"}}); return d; }();
    // The name differs from the first Tool Table only in case, yet the output below shows T2 and
    // never old, so binding treats the two names as one.
    FakeDataSource new_tools(QStringLiteral("TOOL TABLE"), {"Tool"}, {{"T1"}, {"T2"}});
    FakeDataSource single(QStringLiteral("Single Table"), {"NCFileName", "NCPath", "NCFileDate"}, {{"part.nc", "/", "1.1.24"}});
    report.bind_dataset(&old_tools);
    report.bind_dataset(&single);
    report.bind_dataset(&new_tools);  // same name: replaces the first
    QVERIFY2(report.PrepareReport(true), qPrintable(report.error_text()));
    // The pages are taken as a shared pointer, so they outlive the failed load further down, as
    // the check on page_count shows.
    const std::shared_ptr<const ReportPages> pages = report.prepared_pages();
    QCOMPARE(find_text(*report.prepared(), "T2 part.nc").size(), 1);
    QVERIFY(find_text(*report.prepared(), "old part.nc").isEmpty());
    QVERIFY(ink_in(render(*pages, 0), QRectF(left_px, top_px, 300, 40)) > 0);
    QVERIFY(report.SaveToFile(dir.filePath("copy.fr3")));
    Report copy;
    QVERIFY(copy.LoadFromFile(dir.filePath("copy.fr3")));
    // Saving and loading again gives an equal template.
    QCOMPARE(copy.report_template(), report.report_template());
    QVERIFY(!report.LoadFromFile(dir.filePath("missing.fr3")));
    QCOMPARE(pages->page_count(), 1);  // pages handed out stay valid
    // Saving into a folder that does not exist fails and leaves an error text.
    QVERIFY(!report.SaveToFile(dir.filePath("no/such/folder/x.fr3")));
    QVERIFY(!report.error_text().isEmpty());
    report.clear();
    // After clear the template is the same as a new empty report.
    QCOMPARE(report.report_template(), make_new_report());
    report.clear_datasets();
    // With no data sets bound, preparing still succeeds and gives the empty page.
    QVERIFY(report.PrepareReport());  // an empty page still shows
}

QTEST_MAIN(TestReportRender)
#include "test_report_render.moc"
