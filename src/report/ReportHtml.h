#pragma once
// HTML export of prepared pages (inside of ReportExport, not for use elsewhere): each page a box of
// paper size holding its texts as positioned HTML text (searchable, selectable, copyable), its
// fills, frames and lines as CSS boxes, and only what cannot be written so (pictures, barcodes,
// gradients, turned texts, slanted lines and shapes other than boxes and ellipses) as pictures in
// the pictures folder. One CSS pixel is 1/96 inch, the unit of the prepared pages.

#include <QString>

namespace qurlex::report {

class PreparedReport;

// The HTML document; the pictures it names are written into `folder` (which must exist) at `dpi`,
// their names relative to the document through `folder_name`. False with `error` when a picture
// cannot be written.
bool html_of_prepared_pages(const PreparedReport& pages, const QString& title, const QString& folder,
                            const QString& folder_name, int dpi, QString& html, QString& error);

}  // namespace qurlex::report
