#pragma once
// A prepared report as the output side sees it: a number of pages, each with its paper size,
// that can paint itself onto any painter (screen, PDF, image, printer). The preview window,
// printing and every export work on this interface only.

#include <QMarginsF>
#include <QSizeF>

class QPainter;

namespace qurlex::report {

class ReportPages {
public:
    virtual ~ReportPages() = default;
    virtual int page_count() const = 0;
    // Paper size of a page (0-based) in millimetres, orientation already applied.
    virtual QSizeF page_size_mm(int page) const = 0;
    // Margins of a page (0-based) in millimetres, as its template gives them: what a page setup
    // shows and keeps. Pages that do not know theirs have none.
    virtual QMarginsF page_margins_mm(int /*page*/) const { return {}; }
    // Paints page `page` with the painter's current transform mapping 1 unit to 1 millimetre
    // of paper, origin at the paper's top-left corner. The caller sets scale and translation.
    virtual void paint_page(QPainter& painter, int page) const = 0;
};

}  // namespace qurlex::report
