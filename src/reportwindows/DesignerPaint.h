#pragma once
// Drawing a template page as the designer shows it: every object through the engine's own
// painting (so it looks as it prints), with its text as written ([expressions] unexpanded),
// bands with their named caption strips, and placeholders for what has no look of its own yet
// (a picture named by an expression, an object this engine only keeps).

#include "report/PreparedReport.h"
#include "report/ReportPicture.h"
#include "reportwindows/DesignerModel.h"

#include <QHash>
#include <QList>
#include <memory>

class QPainter;

namespace qurlex::report {

struct DesignItem {
    DesignerRef ref;
    PreparedItem item;  // in design coordinates; points into the template it was made from
    QString placeholder;  // non-empty: drawn as a labelled box (no picture, unknown object)
};

// Pictures and barcodes the designer has drawn before, so a redraw does not decode them again.
struct DesignResources {
    QString base_dir;  // where relative picture files are looked up (the template's folder)
    PictureCache pictures;
    QHash<QString, QImage> embedded;
    QHash<QString, std::shared_ptr<const BarcodeSymbol>> barcodes;
};

// Builds the look of one object at `rect` (design coordinates).
DesignItem design_item(const ReportTemplate& report, const DesignerRef& ref, const QRectF& rect,
                       DesignResources& resources);
// Every object of a page, in drawing order (bands in file order, then the page's own objects).
QList<DesignItem> design_items(const ReportTemplate& report, int page, DesignResources& resources);

// Painters work in design coordinates (96-dpi pixels from the paper's top-left corner).
void paint_design_item(QPainter& painter, const DesignItem& item, bool fmx);
// The band's tinted body, its own fill and frame, and its caption strip above it.
void paint_design_band(QPainter& painter, const ReportPage& page, const ReportBand& band, bool fmx);
// A dotted outline for objects whose frame does not show where they are.
void paint_design_outline(QPainter& painter, const DesignItem& item);
QString band_caption(const ReportBand& band);

}  // namespace qurlex::report
