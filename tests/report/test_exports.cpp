// The report engine's exports: PDF, images and HTML of a fake prepared report whose pages paint
// known blocks and texts; file names of multi-page image exports; refused targets and pages.

#include "FakePages.h"
#include "report/ReportExport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace qurlex::report;
using namespace output_test;

class TestExports : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pdf_export_has_one_vector_page_per_page();
    // QtTest runs each _data slot before the slot of the same name without the suffix, then runs
    // that slot once per row it added.
    void image_exports_write_one_file_per_page_data();
    void image_exports_write_one_file_per_page();
    void gif_keeps_many_colours_to_a_palette();
    void html_export_shows_every_page();
    void unwritable_target_fails_with_error_data();
    void unwritable_target_fails_with_error();
    void report_without_usable_pages_is_refused_data();
    void report_without_usable_pages_is_refused();
    void page_image_names();

private:
    // All files of every test function and data row go into this one folder, which lives as long
    // as the test object; names such as sheet.jpg are reused and overwritten from row to row.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

void TestExports::init()
{
    // init runs before every test function, so each test stops at once when the temporary folder
    // could not be made.
    QVERIFY(dir_.isValid());
}

void TestExports::pdf_export_has_one_vector_page_per_page()
{
    const FakePages pages = three_pages();
    const QString file = path(QStringLiteral("sheet.pdf"));
    QString error;
    // Checks page count and sizes together; without pdfinfo, check_pdf_pages only counts the page
    // objects in the file.
    QVERIFY2(export_pdf(pages, file, error), qPrintable(error));
    check_pdf_pages(file, {a4_portrait, a4_landscape, a5_portrait});

    // `found` is reused for both tools: a missing pdftotext skips only the text check, and the
    // rendering below still runs.
    bool found = false;
    // Text comes back out of the PDF: pages are drawn as vectors and text, not as pictures.
    const QString text = run_tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, found);
    if (found)
        for (int page = 1; page <= 3; ++page)
            QVERIFY(text.contains(QStringLiteral("Page %1").arg(page)));

    // pdftoppm names its pictures after the prefix and the page number, so three pages give
    // render-1.png to render-3.png in the test folder.
    run_tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                          file, path(QStringLiteral("render"))}, found);
    // Skips only after the page and text checks have passed.
    if (!found)
        QSKIP("pdftoppm is not installed: the PDF was not rendered");
    for (int page = 1; page <= 3; ++page) {
        const QImage image(path(QStringLiteral("render-%1.png").arg(page)));
        QVERIFY(!image.isNull());
        // At 50 dpi an A4 portrait page is 210 * 50 / 25.4 ≈ 413.4 by 297 * 50 / 25.4 ≈ 584.6
        // pixels; the one-pixel slack allows pdftoppm to round differently from page_pixel_size.
        const QSize expected = page_pixel_size(pages.page_size_mm(page - 1), 50);
        QVERIFY(qAbs(image.width() - expected.width()) <= 1 && qAbs(image.height() - expected.height()) <= 1);
        check_page_image(image, 50);
    }
}

void TestExports::image_exports_write_one_file_per_page_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("dpi");
    // default_image_dpi is the resolution the exports use when none is given; each format is also
    // tried at one explicit resolution.
    QTest::newRow("jpeg at the default resolution") << "jpg" << default_image_dpi;
    QTest::newRow("jpeg at 72 dpi") << "jpg" << 72;
    QTest::newRow("gif at the default resolution") << "gif" << default_image_dpi;
    QTest::newRow("gif at 96 dpi") << "gif" << 96;
}

void TestExports::image_exports_write_one_file_per_page()
{
    QFETCH(QString, format);
    QFETCH(int, dpi);
    const FakePages pages = three_pages();
    const QString file = path(QStringLiteral("sheet.") + format);
    QString error;
    const bool written = format == QLatin1String("gif") ? export_gif(pages, file, error, dpi)
                                                        : export_jpeg(pages, file, error, dpi);
    QVERIFY2(written, qPrintable(error));
    // The first page keeps the given name, and later pages get _n before the suffix.
    const QStringList names{QStringLiteral("sheet."), QStringLiteral("sheet_2."), QStringLiteral("sheet_3.")};
    for (int page = 0; page < 3; ++page) {
        const QString name = path(names[page] + format);
        // The name helper must agree with the files the export actually wrote.
        QCOMPARE(page_image_file_name(file, page), name);
        const QImage image(name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.size(), page_pixel_size(pages.page_size_mm(page), dpi));
        check_page_image(image, dpi);
    }
    // No fourth file: three pages give exactly three pictures.
    QVERIFY(!QFile::exists(path(QStringLiteral("sheet_4.") + format)));
    // A4 at 150 dpi, counted by hand.
    if (dpi == 150)
        QCOMPARE(QImage(file).size(), QSize(1240, 1754));
}

void TestExports::gif_keeps_many_colours_to_a_palette()
{
    // Its colours run through all 256 values on two channels, far more than one palette can hold,
    // so write_gif has to reduce them.
    QImage rainbow(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < rainbow.height(); ++y)
        for (int x = 0; x < rainbow.width(); ++x)
            rainbow.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QString file = path(QStringLiteral("rainbow.gif"));
    QString error;
    QVERIFY2(write_gif(rainbow, file, error), qPrintable(error));
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Every GIF file starts with these four bytes, whatever version follows.
    QVERIFY(raw.read(4) == "GIF8");
    const QImage back(file);
    QCOMPARE(back.size(), rainbow.size());
    QVERIFY(back.colorCount() <= 256);
}

void TestExports::html_export_shows_every_page()
{
    const FakePages pages = three_pages();
    const QString file = path(QStringLiteral("set-up sheet.html"));
    QString error;
    QVERIFY2(export_html(pages, file, error), qPrintable(error));
    QFile html(file);
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\" width=\"(\\d+)\" height=\"(\\d+)\""));
    int page = 0;
    // `page` counts the img tags and picks the page whose size each picture must have.
    for (auto it = img.globalMatch(text); it.hasNext(); ++page) {
        const auto match = it.next();
        const QString source = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
        // The src must be relative; it is resolved against the HTML file's folder below.
        QVERIFY2(!QDir::isAbsolutePath(source), qPrintable(source));
        const QImage image(QFileInfo(file).dir().filePath(source));
        QVERIFY2(!image.isNull(), qPrintable(source));
        QCOMPARE(image.size(), page_pixel_size(pages.page_size_mm(page), default_image_dpi));
        // Pictures are made at default_image_dpi, but the tag's width and height give the 96-dpi
        // size, so at the 96 CSS pixels per inch each page shows at paper size.
        QCOMPARE(QSize(match.captured(2).toInt(), match.captured(3).toInt()), page_pixel_size(pages.page_size_mm(page), 96));
    }
    QCOMPARE(page, 3);
    QVERIFY(QFileInfo(html_pictures_folder(file)).isDir());
}

void TestExports::unwritable_target_fails_with_error_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("target");
    const QStringList formats{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("html")};
    for (const QString& format : formats) {
        // Every format meets both kinds of unwritable target.
        QTest::addRow("%s into a folder that does not exist", qPrintable(format))
            << format << QStringLiteral("no such folder/out.") + format;
        QTest::addRow("%s into a plain file taken for a folder", qPrintable(format))
            << format << QStringLiteral("plain.txt/out.") + format;
    }
}

void TestExports::unwritable_target_fails_with_error()
{
    QFETCH(QString, format);
    QFETCH(QString, target);
    // plain.txt is made again for every row, so "plain.txt/out.x" always asks for a folder where a
    // file stands.
    QFile plain(path(QStringLiteral("plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const FakePages pages = three_pages();
    const QString file = path(target);
    QString error;
    bool written = true;
    if (format == QLatin1String("pdf"))
        written = export_pdf(pages, file, error);
    else if (format == QLatin1String("jpg"))
        written = export_jpeg(pages, file, error);
    else if (format == QLatin1String("gif"))
        written = export_gif(pages, file, error);
    else
        written = export_html(pages, file, error);
    QVERIFY(!written);
    QVERIFY2(!error.isEmpty(), "no error text");
    QVERIFY2(error.contains(QStringLiteral("Cannot write")), qPrintable(error));
    // A failed export leaves no file behind.
    QVERIFY(!QFile::exists(file));
    // It also must not create the missing folder; in the other row the parent path is the plain
    // file itself.
    QVERIFY(!QFileInfo::exists(QFileInfo(file).absolutePath()) || QFileInfo(file).absolutePath().endsWith(QStringLiteral("plain.txt")));
}

void TestExports::report_without_usable_pages_is_refused_data()
{
    QTest::addColumn<QList<QSizeF>>("sizes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no pages") << QList<QSizeF>{} << "no pages";
    // The error names the bad page 1-based: index 1 of zero width gives "Page 2".
    QTest::newRow("page of zero width") << QList<QSizeF>{a4_portrait, QSizeF(0, 297)} << "Page 2";
    QTest::newRow("page of negative height") << QList<QSizeF>{QSizeF(210, -1)} << "Page 1";
}

void TestExports::report_without_usable_pages_is_refused()
{
    QFETCH(QList<QSizeF>, sizes);
    QFETCH(QString, expected);
    const FakePages pages(sizes);
    QString error;
    // PDF and JPEG exports must both refuse the same pages with the same message.
    QVERIFY(!export_pdf(pages, path(QStringLiteral("x.pdf")), error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    error.clear();
    QVERIFY(!export_jpeg(pages, path(QStringLiteral("x.jpg")), error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(!QFile::exists(path(QStringLiteral("x.pdf"))));
}

void TestExports::page_image_names()
{
    // The suffix is the part after the last dot of the file name, not of a folder: "b.c" stays,
    // page 9 gives _10, "sheet.v2.gif" becomes "sheet.v2_2.gif", and a name without a suffix just
    // gets _2 appended.
    QCOMPARE(page_image_file_name(QStringLiteral("/a/b.c/sheet.jpg"), 0), QStringLiteral("/a/b.c/sheet.jpg"));
    QCOMPARE(page_image_file_name(QStringLiteral("/a/b.c/sheet.jpg"), 9), QStringLiteral("/a/b.c/sheet_10.jpg"));
    QCOMPARE(page_image_file_name(QStringLiteral("/a/sheet.v2.gif"), 1), QStringLiteral("/a/sheet.v2_2.gif"));
    QCOMPARE(page_image_file_name(QStringLiteral("/a/sheet"), 1), QStringLiteral("/a/sheet_2"));
    QCOMPARE(html_pictures_folder(QStringLiteral("/a/sheet.html")), QStringLiteral("/a/sheet_files"));
}

// QTEST_MAIN sets up a GUI application object, which painting text into pictures and PDFs needs.
QTEST_MAIN(TestExports)
#include "test_exports.moc"
