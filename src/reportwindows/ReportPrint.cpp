#include "reportwindows/ReportPrint.h"

#include "report/ReportExport.h"
#include "report/ReportPages.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace qurlex::report {

namespace {

constexpr qreal mm_per_inch = 25.4;
// Standard paper sizes are matched within about a millimetre; a page that much larger than the
// paper still prints at full size.
constexpr qreal fit_tolerance_mm = 1.5;

// Sets the printer's paper to a page's size and orientation; where the printer refuses that
// exact paper, the nearest standard size in the page's orientation.
void set_paper(QPrinter& printer, QSizeF size_mm)
{
    const QPageLayout layout = page_layout_for_size(size_mm);
    if (printer.setPageLayout(layout))
        return;
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
}

// Paints a page onto the printer's current sheet, shrunk when the sheet is smaller than the page.
void paint_on_sheet(QPainter& painter, const QPrinter& printer, const ReportPages& pages, int page)
{
    const QSizeF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSizeF size = pages.page_size_mm(page);
    qreal fit = 1.0;
    if (size.width() > sheet.width() + fit_tolerance_mm || size.height() > sheet.height() + fit_tolerance_mm)
        fit = qMin(sheet.width() / size.width(), sheet.height() / size.height());
    paint_page_scaled(painter, pages, page, fit * printer.resolution() / mm_per_inch);
}

// Tells why a printer could not be used before anything was sent to it; empty when it can.
QString printer_problem(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName().isEmpty() ? QStringLiteral("No file to print to was chosen") : QString();
    if (printer.printerName().isEmpty())
        return QStringLiteral("No printer installed");
    return QString();
}

QString start_failure(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("Cannot write the file \"%1\"").arg(QDir::toNativeSeparators(printer.outputFileName()));
    return QStringLiteral("The printer \"%1\" cannot print").arg(printer.printerName());
}

bool print_range(const ReportPages& pages, QPrinter& printer, QPainter& painter, int first, int last, QString& error)
{
    for (int page = first; page <= last; ++page) {
        if (page > first) {
            set_paper(printer, pages.page_size_mm(page));
            if (!printer.newPage()) {
                error = QStringLiteral("The printer stopped before page %1").arg(page + 1);
                return false;
            }
        }
        paint_on_sheet(painter, printer, pages, page);
    }
    return true;
}

}  // namespace

bool print_pages(const ReportPages& pages, QPrinter& printer, QString& error, int first, int last)
{
    const int count = pages.page_count();
    if (count <= 0) {
        error = QStringLiteral("The report has no pages");
        return false;
    }
    if (last < 0 || last >= count)
        last = count - 1;
    first = qMax(0, first);
    if (first > last) {
        error = QStringLiteral("The chosen pages are not in the report");
        return false;
    }
    error = printer_problem(printer);
    if (!error.isEmpty())
        return false;
    printer.setFullPage(true);
    set_paper(printer, pages.page_size_mm(first));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = start_failure(printer);
        return false;
    }
    const bool printed = print_range(pages, printer, painter, first, last, error);
    // A print queue gives the whole job one paper, the one the printer holds at the end: make it
    // the first page's, the report's main paper, rather than whatever the last page asked for.
    set_paper(printer, pages.page_size_mm(first));
    const bool ended = painter.end();
    if (printed && (!ended || printer.printerState() == QPrinter::Error)) {
        error = QStringLiteral("The print job failed on \"%1\"").arg(printer.printerName());
        return false;
    }
    return printed;
}

bool print_to_printer(const ReportPages& pages, const QString& printer_name, QString& error,
                      const QString& document_name)
{
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (installed.isEmpty()) {
        error = QStringLiteral("No printer installed");
        return false;
    }
    const QString name = printer_name.isEmpty() ? QPrinterInfo::defaultPrinterName() : printer_name;
    if (name.isEmpty()) {
        error = QStringLiteral("No default printer is set");
        return false;
    }
    if (!installed.contains(name)) {
        error = QStringLiteral("The printer \"%1\" is not installed").arg(name);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != name) {
        error = QStringLiteral("The printer \"%1\" cannot be used").arg(name);
        return false;
    }
    printer.setDocName(document_name.isEmpty() ? QStringLiteral("Report") : document_name);
    return print_pages(pages, printer, error);
}

bool print_to_default_printer(const ReportPages& pages, QString& error, const QString& document_name)
{
    return print_to_printer(pages, QString(), error, document_name);
}

}  // namespace qurlex::report
