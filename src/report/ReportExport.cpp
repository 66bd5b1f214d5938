/*
 * Writes finished report pages out as PDF, JPEG, GIF or HTML files. Each export first checks that
 * the report has pages and that every page size is usable. Raster formats render each page through
 * render_page_image and paint_page_scaled, which scales the painter so ReportPages paints in
 * millimetres. PDF and JPEG files are written through QSaveFile, so a failure does not leave a
 * half-written file. GIF goes through giflib and removes its file on failure. Multi-page image
 * exports name page 1 after the given file and later pages with a _N suffix. HTML delegates to the
 * prepared-report HTML writer when it can, and otherwise writes a JPEG per page plus a page list.
 */
#include "report/ReportExport.h"

#include "report/PreparedReport.h"
#include "report/ReportHtml.h"
#include "report/ReportPages.h"

#include <gif_lib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QUrl>

#include <vector>

namespace qurlex::report {

namespace {

constexpr qreal mm_per_inch = 25.4;
// Beyond this the raster painter cannot draw; a page this large is a broken template.
constexpr int max_image_side = 32767;
// GIF stores sizes in 16 bits.
constexpr int max_gif_side = 65535;
// PDF device units are 1/1200 inch, so pages are painted at 1200 / 25.4, about 47.24 dots per
// millimetre.
constexpr int pdf_dpi = 1200;

QString cancelled_text() { return QStringLiteral("Export cancelled"); }

// The path is shown with the platform's separators, for the user.
QString cannot_write(const QString& file_name, const QString& reason)
{
    return QStringLiteral("Cannot write the file \"%1\": %2").arg(QDir::toNativeSeparators(file_name), reason);
}

// The upper bound rejects absurd sizes before they reach pixel or page-layout arithmetic.
bool page_size_usable(QSizeF size_mm)
{
    return size_mm.width() > 0 && size_mm.height() > 0
        && size_mm.width() < 100000 && size_mm.height() < 100000;
}

QString bad_page_size(int page, QSizeF size_mm)
{
    // Page numbers are shown 1-based, for the user.
    return QStringLiteral("Page %1 has an unusable paper size (%2 x %3 mm)")
        .arg(page + 1).arg(size_mm.width()).arg(size_mm.height());
}

// Checks that there is something to export and that every page has a usable size.
bool check_pages(const ReportPages& pages, QString& error)
{
    if (pages.page_count() <= 0) {
        error = QStringLiteral("The report has no pages");
        return false;
    }
    for (int page = 0; page < pages.page_count(); ++page) {
        if (!page_size_usable(pages.page_size_mm(page))) {
            error = bad_page_size(page, pages.page_size_mm(page));
            return false;
        }
    }
    return true;
}

bool report_progress(const ExportProgress& progress, int done, int total, QString& error)
{
    // No callback means the export is never cancelled. A callback returning false cancels and sets
    // the error.
    if (!progress || progress(done, total))
        return true;
    error = cancelled_text();
    return false;
}

// Writes `image` through Qt's image writer in `format`, all or nothing.
bool write_image(const QImage& image, const QString& file_name, const char* format, int quality, QString& error)
{
    // QSaveFile replaces the target only on commit(). cancelWriting() discards what was written.
    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly)) {
        error = cannot_write(file_name, file.errorString());
        return false;
    }
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        error = cannot_write(file_name, writer.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = cannot_write(file_name, file.errorString());
        return false;
    }
    return true;
}

using PageWriter = std::function<bool(const QImage& image, const QString& file_name, QString& error)>;

// Renders every page and hands each image with its file name to `write`.
bool export_page_images(const ReportPages& pages, const QString& file_name, int dpi, QString& error,
                        const PageWriter& write)
{
    // Every page is checked before any file is written. A failure on a later page still leaves the
    // files of earlier pages, which are already committed.
    if (!check_pages(pages, error))
        return false;
    for (int page = 0; page < pages.page_count(); ++page) {
        // On a null image, render_page_image has already set the error.
        const QImage image = render_page_image(pages, page, dpi, error);
        if (image.isNull() || !write(image, page_image_file_name(file_name, page), error))
            return false;
    }
    return true;
}

// The image as 8-bit palette indices with a palette of at most 256 colours.
QImage quantise(const QImage& image)
{
    if (image.format() == QImage::Format_Indexed8)
        return image;
    // Converting to RGB32 first sends every source format through one path into a palette image.
    return image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
}

// giflib wants a palette whose size is a power of two (2..256); unused entries are black.
ColorMapObject* make_gif_palette(const QImage& indexed)
{
    const QList<QRgb> table = indexed.colorTable();
    // The palette is rounded up to a power of two, at least 2. Example: 5 colours give 8 entries,
    // 1 colour gives 2, and 256 stay 256.
    int size = 2;
    while (size < table.size())
        size *= 2;
    std::vector<GifColorType> colours(size, GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                  GifByteType(qBlue(table[i]))};
    return GifMakeMapObject(size, colours.data());
}

QString gif_error(int code)
{
    const char* text = GifErrorString(code);
    // GifErrorString gives null for a code it does not know, so the number itself is reported.
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("GIF error %1").arg(code);
}

// Writes descriptor and rows of an open GIF; false with `code` set on the first failure.
bool put_gif_image(GifFileType* gif, const QImage& indexed, int& code)
{
    ColorMapObject* palette = make_gif_palette(indexed);
    if (!palette) {
        code = E_GIF_ERR_NOT_ENOUGH_MEM;
        return false;
    }
    // GifBitSize gives the bits needed per palette index, for example 8 for 256 entries.
    const int bits = GifBitSize(palette->ColorCount);
    // Background colour index 0 and a global palette. The palette is freed whether or not the
    // screen descriptor was written.
    const bool described = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, palette) != GIF_ERROR;
    GifFreeMapObject(palette);
    // One image covering the whole screen, not interlaced, with no local palette, so it uses the
    // global one.
    if (!described || EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_ERROR) {
        code = gif->Error;
        return false;
    }
    for (int y = 0; y < indexed.height(); ++y) {
        // giflib takes a non-const row; it only reads it.
        auto* row = const_cast<GifPixelType*>(indexed.constScanLine(y));
        if (EGifPutLine(gif, row, indexed.width()) == GIF_ERROR) {
            code = gif->Error;
            return false;
        }
    }
    return true;
}

// Builds the HTML for reports that are not prepared reports. Picture names come from
// page_image_file_name on "page.jpg", giving page.jpg, page_2.jpg and so on. These match the files
// export_html writes into the pictures folder. The folder and file names are percent-encoded
// separately, so the slash stays a separator.
QString html_document(const ReportPages& pages, const QString& html_file_name)
{
    const QFileInfo info(html_file_name);
    const QString folder = QFileInfo(html_pictures_folder(html_file_name)).fileName();
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
        "body { background: #808080; margin: 0; padding: 16px 0; }\n"
        "img { display: block; margin: 0 auto 16px auto; background: #fff; box-shadow: 3px 3px 6px #404040; }\n"
        "</style>\n</head>\n<body>\n").arg(info.completeBaseName().toHtmlEscaped());
    for (int page = 0; page < pages.page_count(); ++page) {
        // Shown at paper size: CSS pixels are 1/96 inch.
        const QSize shown = page_pixel_size(pages.page_size_mm(page), 96);
        const QString picture = QFileInfo(page_image_file_name(QStringLiteral("page.jpg"), page)).fileName();
        const QString source = QString::fromUtf8(QUrl::toPercentEncoding(folder)) + QLatin1Char('/')
                             + QString::fromUtf8(QUrl::toPercentEncoding(picture));
        html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"Page %4\">\n")
                    .arg(source).arg(shown.width()).arg(shown.height()).arg(page + 1);
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html;
}

bool write_text_file(const QString& file_name, const QString& text, QString& error)
{
    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly)) {
        error = cannot_write(file_name, file.errorString());
        return false;
    }
    // The text is written as UTF-8, matching the document's charset meta tag.
    file.write(text.toUtf8());
    if (!file.commit()) {
        error = cannot_write(file_name, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

// QPageSize takes portrait dimensions, and the orientation carries landscape. Example: 297 x 210
// mm becomes a 210 x 297 size in Landscape. FuzzyMatch lets Qt snap to a standard size that is
// close. FullPageMode is set before the margins, so the margins do not shrink the area painted on.
QPageLayout page_layout_for_size(QSizeF size_mm, QMarginsF margins_mm)
{
    const bool landscape = size_mm.width() > size_mm.height();
    const QSizeF portrait_size = landscape ? size_mm.transposed() : size_mm;
    QPageLayout layout(QPageSize(portrait_size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    layout.setMargins(margins_mm);
    return layout;
}

void paint_page_scaled(QPainter& painter, const ReportPages& pages, int page, qreal dots_per_mm)
{
    // Restores the painter also when painting the page throws.
    struct SavedState {
        QPainter& painter;
        explicit SavedState(QPainter& p) : painter(p) { painter.save(); }
        ~SavedState() { painter.restore(); }
    } saved(painter);
    // After scaling, one unit is one millimetre, so paint_page works in page millimetres. The clip
    // intersects any clip the caller already set.
    painter.scale(dots_per_mm, dots_per_mm);
    const QSizeF size = pages.page_size_mm(page);
    painter.setClipRect(QRectF(0, 0, size.width(), size.height()), Qt::IntersectClip);
    pages.paint_page(painter, page);
}

QSize page_pixel_size(QSizeF size_mm, int dpi)
{
    // Each side is at least 1 pixel. Example: 210 mm at 300 dpi is 2480.3, giving 2480 pixels.
    return QSize(qMax(1, qRound(size_mm.width() * dpi / mm_per_inch)),
                 qMax(1, qRound(size_mm.height() * dpi / mm_per_inch)));
}

QImage render_page_image(const ReportPages& pages, int page, int dpi, QString& error)
{
    const QSizeF size_mm = pages.page_size_mm(page);
    // A dpi of 0 or below is reported with the same paper-size message.
    if (!page_size_usable(size_mm) || dpi <= 0) {
        error = bad_page_size(page, size_mm);
        return QImage();
    }
    const QSize pixels = page_pixel_size(size_mm, dpi);
    // Example: an A4 height of 297 mm at 4000 dpi needs 46772 pixels, which is refused.
    if (pixels.width() > max_image_side || pixels.height() > max_image_side) {
        error = QStringLiteral("Page %1 is too large for a picture at %2 dpi").arg(page + 1).arg(dpi);
        return QImage();
    }
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull()) {
        error = QStringLiteral("Not enough memory for a picture of page %1").arg(page + 1);
        return QImage();
    }
    // Dots per metre are stored so viewers know the resolution. Example: 300 dpi gives 11811.
    image.setDotsPerMeterX(qRound(dpi / mm_per_inch * 1000));
    image.setDotsPerMeterY(qRound(dpi / mm_per_inch * 1000));
    // The image is filled white because a new RGB32 image's contents are undefined. The painter
    // ends when it goes out of scope at return.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paint_page_scaled(painter, pages, page, dpi / mm_per_inch);
    return image;
}

// Page index 0 keeps the given name. Index 2 of report.jpg gives report_3.jpg, and of report gives
// report_3. completeBaseName keeps inner dots, so a.b.jpg gives a.b_2.jpg.
QString page_image_file_name(const QString& file_name, int page)
{
    if (page == 0)
        return file_name;
    const QFileInfo info(file_name);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(QStringLiteral("%1_%2%3").arg(base).arg(page + 1).arg(suffix));
}

// Example: out.html gets the folder out_files beside it.
QString html_pictures_folder(const QString& html_file_name)
{
    const QFileInfo info(html_file_name);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_files"));
}

bool export_pdf(const ReportPages& pages, const QString& file_name, QString& error, const ExportProgress& progress)
{
    if (!check_pages(pages, error))
        return false;
    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly)) {
        error = cannot_write(file_name, file.errorString());
        return false;
    }
    QPdfWriter writer(&file);
    writer.setResolution(pdf_dpi);
    writer.setCreator(QStringLiteral("QurLex"));
    writer.setTitle(QFileInfo(file_name).completeBaseName());
    // The first page's layout is set before painting begins. Later pages change the layout before
    // newPage() so each page keeps its own size and orientation.
    writer.setPageLayout(page_layout_for_size(pages.page_size_mm(0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = cannot_write(file_name, QStringLiteral("the PDF writer could not start"));
        file.cancelWriting();
        return false;
    }
    for (int page = 0; page < pages.page_count(); ++page) {
        if (page > 0) {
            writer.setPageLayout(page_layout_for_size(pages.page_size_mm(page)));
            writer.newPage();
        }
        paint_page_scaled(painter, pages, page, pdf_dpi / mm_per_inch);
        // Progress is reported after each page. Cancelling ends the painter and discards the
        // partly written PDF.
        if (!report_progress(progress, page + 1, pages.page_count(), error)) {
            painter.end();
            file.cancelWriting();
            return false;
        }
    }
    // The painter is ended before commit so the PDF is complete when it replaces the target.
    painter.end();
    if (!file.commit()) {
        error = cannot_write(file_name, file.errorString());
        return false;
    }
    return true;
}

bool export_jpeg(const ReportPages& pages, const QString& file_name, QString& error, int dpi, int quality)
{
    // Every page is written as JPEG with the caller's quality.
    return export_page_images(pages, file_name, dpi, error,
                              [quality](const QImage& image, const QString& name, QString& err) {
                                  return write_image(image, name, "jpeg", quality, err);
                              });
}

bool export_gif(const ReportPages& pages, const QString& file_name, QString& error, int dpi)
{
    return export_page_images(pages, file_name, dpi, error, &write_gif);
}

bool export_html(const ReportPages& pages, const QString& file_name, QString& error, int dpi)
{
    if (!check_pages(pages, error))
        return false;
    const QString folder = html_pictures_folder(file_name);
    // The HTML file's folder must already exist. Only the pictures folder beside it is created,
    // and only one level deep.
    if (!QFileInfo(file_name).dir().exists()) {
        error = cannot_write(file_name, QStringLiteral("the folder does not exist"));
        return false;
    }
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        error = cannot_write(folder, QStringLiteral("the folder for its pictures cannot be made"));
        return false;
    }
    // Prepared reports get their HTML from html_of_prepared_pages, which gets the folder path and
    // its name for links. The HTML file is written only if that succeeds.
    if (const auto* prepared = dynamic_cast<const PreparedReport*>(&pages)) {
        QString html;
        return html_of_prepared_pages(*prepared, QFileInfo(file_name).completeBaseName(), folder,
                                      QFileInfo(folder).fileName(), dpi, html, error)
            && write_text_file(file_name, html, error);
    }
    const QString first_picture = QDir(folder).filePath(QStringLiteral("page.jpg"));
    // Otherwise each page becomes a JPEG at default quality in the pictures folder. The HTML file
    // is written last, after all pictures succeed.
    return export_page_images(pages, first_picture, dpi, error,
                              [](const QImage& image, const QString& name, QString& err) {
                                  return write_image(image, name, "jpeg", default_jpeg_quality, err);
                              })
        && write_text_file(file_name, html_document(pages, file_name), error);
}

bool write_gif(const QImage& image, const QString& file_name, QString& error)
{
    // Sides above 65535 cannot be stored in GIF's 16-bit fields.
    if (image.isNull() || image.width() > max_gif_side || image.height() > max_gif_side) {
        error = cannot_write(file_name, QStringLiteral("the picture is empty or too large for GIF"));
        return false;
    }
    const QImage indexed = quantise(image);
    int code = 0;
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(file_name).constData(), false, &code);
    if (!gif) {
        error = cannot_write(file_name, gif_error(code));
        return false;
    }
    const bool written = put_gif_image(gif, indexed, code);
    int close_code = 0;
    // EGifCloseFile frees the handle whether or not it succeeds.
    const bool closed = EGifCloseFile(gif, &close_code) != GIF_ERROR;
    if (written && closed)
        return true;
    // An error from writing the image takes precedence over one from closing. The partial file is
    // removed, since giflib writes to the target directly.
    error = cannot_write(file_name, gif_error(written ? close_code : code));
    QFile::remove(file_name);
    return false;
}

}  // namespace qurlex::report
