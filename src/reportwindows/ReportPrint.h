#pragma once
// Printing prepared report pages: on a printer the caller has set up (the preview's print
// dialog), or without any dialog on the system's default printer. A print answers true only when
// the job was handed to the printer; every failure (no printer installed, a printer that refuses
// the job) gives false and a text for the user.

#include <QString>

class QPrinter;

namespace qurlex::report {

class ReportPages;

// Prints pages `first`..`last` (0-based, inclusive; `last` -1 means the last page) on `printer`,
// which names its printer or PDF output file, copies and document name. The printer's paper size
// and orientation are set for each page from its size; a page larger than the paper the printer
// accepts is scaled down to fit. Leaves the printer set to the first page's paper, which a print
// queue takes as the paper of the whole job.
bool print_pages(const ReportPages& pages, QPrinter& printer, QString& error, int first = 0, int last = -1);

// Prints every page on the printer called `printer_name` without asking; an empty name means the
// system's default printer. `document_name` becomes the print job's title.
bool print_to_printer(const ReportPages& pages, const QString& printer_name, QString& error,
                      const QString& document_name = QString());

// print_to_printer on the system's default printer.
bool print_to_default_printer(const ReportPages& pages, QString& error, const QString& document_name = QString());

}  // namespace qurlex::report
