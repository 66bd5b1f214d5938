#pragma once
// Writers that turn prepared report pages into files: PDF (vector, one PDF page per report page),
// JPEG and GIF (one image file per page) and HTML (a page that shows the page images).
// Every writer answers true only when every file it names was written completely; on false,
// `error` holds a text for the user and no half-written file is left under the target name.

#include <functional>

#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPainter;

namespace qurlex::report {

class ReportPages;

// Resolution of the image exports (JPEG, GIF, the pictures of HTML) unless the caller gives one.
inline constexpr int default_image_dpi = 150;
// JPEG quality (0..100) of the image exports.
inline constexpr int default_jpeg_quality = 90;

// Called after each page is written with the pages done so far and the total; answering false
// stops the export, which then fails with the error "Export cancelled".
using ExportProgress = std::function<bool(int done, int total)>;

// Paper layout for a page of `size_mm` (orientation already applied to the size): a standard
// paper where one matches, landscape when wider than high, with `margins_mm` (none by default).
// The layout is in full-page mode: pages paint the whole sheet, margins included, so the margins
// only tell a page setup what the report's are.
QPageLayout page_layout_for_size(QSizeF size_mm, QMarginsF margins_mm = {});

// Paints page `page` (0-based) with `dots_per_mm` device units per millimetre, the paper's
// top-left corner at the painter's current origin. Restores the painter's state afterwards.
void paint_page_scaled(QPainter& painter, const ReportPages& pages, int page, qreal dots_per_mm);

// Pixel size of a page of `size_mm` at `dpi` (each side rounded, at least 1).
QSize page_pixel_size(QSizeF size_mm, int dpi);

// The page on white paper as an RGB image at `dpi`; a null image with `error` set when the page
// size is unusable or the image cannot be allocated.
QImage render_page_image(const ReportPages& pages, int page, int dpi, QString& error);

// Name of the image file of page `page` (0-based) for an export to `file_name`: the first page
// keeps the name, page n gets "_n" before the extension ("sheet.jpg", "sheet_2.jpg", ...).
QString page_image_file_name(const QString& file_name, int page);

// Folder (beside the HTML file, named after it with "_files") that holds an HTML export's pictures.
QString html_pictures_folder(const QString& html_file_name);

bool export_pdf(const ReportPages& pages, const QString& file_name, QString& error,
                const ExportProgress& progress = {});
bool export_jpeg(const ReportPages& pages, const QString& file_name, QString& error,
                 int dpi = default_image_dpi, int quality = default_jpeg_quality);
// Each page quantised to a palette of at most 256 colours.
bool export_gif(const ReportPages& pages, const QString& file_name, QString& error,
                int dpi = default_image_dpi);
// One HTML file showing the pages at their paper size (fixed width) one below the other. Prepared
// report pages are written as positioned HTML text, with fills, frames and lines in CSS and only
// pictures, barcodes and the like as pictures in html_pictures_folder(file_name) (ReportHtml.h);
// other pages as one JPEG picture each, in that folder.
bool export_html(const ReportPages& pages, const QString& file_name, QString& error,
                 int dpi = default_image_dpi);

// Writes one GIF file from `image` (any format; quantised to 256 colours when it has more).
bool write_gif(const QImage& image, const QString& file_name, QString& error);

}  // namespace qurlex::report
