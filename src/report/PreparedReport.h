#pragma once
// A prepared report: the finished pages, each a list of placed items (band backgrounds, texts,
// pictures, lines, shapes, barcodes, gradients) at their final positions. It paints itself through
// the ReportPages interface, and tests read its items to see what stands where.

#include "report/Fr3Model.h"
#include "report/ReportBarcode.h"
#include "report/ReportPages.h"
#include "report/ReportText.h"

#include <QImage>
#include <QRectF>
#include <memory>

namespace qurlex::report {

// Where a memo prints the report's page count, for putting the count in once the pages are known:
// the count then printed (the page number so far) stands at each `at` (start, length) of the
// item's text, which was laid out `width` wide.
struct PageCountSlots {
    QList<std::pair<qsizetype, qsizetype>> at;
    double width = 0;
};

struct PreparedItem {
    enum class Kind { Band, Memo, Picture, Line, Shape, Barcode, Gradient };
    Kind kind = Kind::Memo;
    const ReportObject* object = nullptr;  // the template object (null for band backgrounds)
    QString name;                          // name of the object or band
    QRectF rect;                           // 96-dpi pixels from the paper's top-left corner
    FontSpec font;                         // resolved: parent font and style applied
    FrameSpec frame;
    FillSpec fill;
    QString text;                          // memo: the printed text; barcode: its data
    MemoText lines;                        // memo: laid-out lines (barcode: its human-readable text)
    QImage image;                          // picture
    std::shared_ptr<const BarcodeSymbol> barcode;
    std::shared_ptr<const PageCountSlots> page_count;  // memo, while preparing: see PageCountSlots
};

struct PreparedPage {
    QSizeF size_mm;
    QMarginsF margins_mm;       // the template page's margins (left, top, right, bottom)
    QList<PreparedItem> items;  // in drawing order
};

// One entry of the report's outline: the text of a band's OutlineText where that band printed.
// The entries form a tree in document order; a parent always comes before its children.
struct OutlineEntry {
    QString text;
    int page = 0;     // 0-based page the band printed on
    double y = 0;     // the band's top on that page, 96-dpi pixels from the paper's top edge
    int parent = -1;  // index of the parent entry; -1 at the top level
    bool operator==(const OutlineEntry&) const = default;
};

class PreparedReport : public ReportPages {
public:
    PreparedReport(std::shared_ptr<const ReportTemplate> report, QList<PreparedPage> pages);

    int page_count() const override;
    QSizeF page_size_mm(int page) const override;
    QMarginsF page_margins_mm(int page) const override;
    void paint_page(QPainter& painter, int page) const override;

    const QList<PreparedPage>& pages() const { return pages_; }
    const ReportTemplate& report() const { return *report_; }
    std::shared_ptr<const ReportTemplate> shared_report() const { return report_; }

    const QList<OutlineEntry>& outline() const { return outline_; }
    void set_outline(QList<OutlineEntry> outline) { outline_ = std::move(outline); }

private:
    std::shared_ptr<const ReportTemplate> report_;  // items point into it
    QList<PreparedPage> pages_;
    QList<OutlineEntry> outline_;
};

// Paints one item; the painter's unit is the 96-dpi pixel. `fmx`: the template's colour dialect.
void paint_item(QPainter& painter, const PreparedItem& item, bool fmx);

}  // namespace qurlex::report
