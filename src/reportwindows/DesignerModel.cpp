/*
 * Free functions on ReportTemplate used by the designer. They resolve a DesignerRef (page, band
 * and object indices) to pointers and turn margins in millimetres and band-relative offsets into
 * design-page pixel rectangles. They also do hit testing, naming, and the edits that add, remove,
 * move and restack bands and objects. Refs are plain indices, so an insertion or removal shifts
 * what refs held elsewhere point to, which is why the editing functions return the ref of what
 * they created or moved. add_band, make_room_below and remove_at move later bands down or up so
 * that, in design order, they keep about band_gap between them.
 */
#include "reportwindows/DesignerModel.h"

#include "report/Fr3Properties.h"

#include <QHash>
#include <QLineF>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace qurlex::report {

// ---- access

const ReportPage* designer_page(const ReportTemplate& report, const DesignerRef& ref) {
    // A negative or too-large page index gives nullptr instead of an out-of-range access. The band
    // and object lookups build on this.
    return ref.page >= 0 && ref.page < report.pages.size() ? &report.pages[ref.page] : nullptr;
}

ReportPage* designer_page(ReportTemplate& report, const DesignerRef& ref) {
    return ref.page >= 0 && ref.page < report.pages.size() ? &report.pages[ref.page] : nullptr;
}

const ReportBand* designer_band(const ReportTemplate& report, const DesignerRef& ref) {
    const ReportPage* page = designer_page(report, ref);
    return page && ref.band >= 0 && ref.band < page->bands.size() ? &page->bands[ref.band] : nullptr;
}

ReportBand* designer_band(ReportTemplate& report, const DesignerRef& ref) {
    ReportPage* page = designer_page(report, ref);
    return page && ref.band >= 0 && ref.band < page->bands.size() ? &page->bands[ref.band] : nullptr;
}

const ReportObject* designer_object(const ReportTemplate& report, const DesignerRef& ref) {
    // object -1 means no object. With band >= 0 the object is looked up in that band, otherwise
    // among the objects placed directly on the page.
    if (ref.object < 0) return nullptr;
    if (ref.band >= 0) {
        const ReportBand* band = designer_band(report, ref);
        return band && ref.object < band->objects.size() ? &band->objects[ref.object] : nullptr;
    }
    const ReportPage* page = designer_page(report, ref);
    return page && ref.object < page->objects.size() ? &page->objects[ref.object] : nullptr;
}

ReportObject* designer_object(ReportTemplate& report, const DesignerRef& ref) {
    if (ref.object < 0) return nullptr;
    if (ref.band >= 0) {
        ReportBand* band = designer_band(report, ref);
        return band && ref.object < band->objects.size() ? &band->objects[ref.object] : nullptr;
    }
    ReportPage* page = designer_page(report, ref);
    return page && ref.object < page->objects.size() ? &page->objects[ref.object] : nullptr;
}

bool ref_is_valid(const ReportTemplate& report, const DesignerRef& ref) {
    if (!designer_page(report, ref)) return false;
    if (ref.is_object()) return designer_object(report, ref) != nullptr;
    if (ref.is_band()) return designer_band(report, ref) != nullptr;
    // A ref with neither an object nor a band names the page itself, which is valid whenever the
    // page exists.
    return true;
}

// ---- geometry

QPointF printable_origin(const ReportPage& page) {
    // Margins are in millimetres, and px_per_mm turns them into design pixels. Band and object
    // offsets are added unscaled, so they are already in those pixels.
    return {page.left_margin * px_per_mm, page.top_margin * px_per_mm};
}

double printable_width(const ReportPage& page) {
    return (page.paper_width - page.left_margin - page.right_margin) * px_per_mm;
}

QRectF band_rect(const ReportPage& page, const ReportBand& band) {
    // A band's left and top are relative to the printable origin, not to the paper corner.
    return QRectF(printable_origin(page) + QPointF(band.left, band.top), QSizeF(band.width, band.height));
}

QRectF object_rect(const ReportPage& page, const ReportBand* band, const ReportObject& object) {
    // Objects in a band are offset from the band's corner, and objects on the page itself from the
    // printable origin.
    const QPointF origin = band ? band_rect(page, *band).topLeft() : printable_origin(page);
    return QRectF(origin + QPointF(object.left, object.top), QSizeF(object.width, object.height));
}

QRectF ref_rect(const ReportTemplate& report, const DesignerRef& ref) {
    const ReportPage* page = designer_page(report, ref);
    if (!page) return {};
    if (const ReportObject* o = designer_object(report, ref)) return object_rect(*page, designer_band(report, ref), *o);
    if (const ReportBand* b = designer_band(report, ref)) return band_rect(*page, *b);
    // A page ref gives the whole design page.
    return design_page_rect(*page);
}

QRectF design_page_rect(const ReportPage& page) {
    // The design page is at least the paper height. It grows to hold the lowest band plus a band
    // gap and the bottom margin, so a band reaching past the paper still fits.
    double height = page.paper_height * px_per_mm;
    for (const ReportBand& b : page.bands)
        height = std::max(height, band_rect(page, b).bottom() + band_gap + page.bottom_margin * px_per_mm);
    return QRectF(0, 0, page.paper_width * px_per_mm, height);
}

QList<int> bands_in_design_order(const ReportPage& page) {
    QList<int> order(page.bands.size());
    // Sorts the indices 0..n-1 by band top, and stable_sort keeps list order for equal tops.
    // Example: tops {50, 10, 30} give the order {1, 2, 0}.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&page](int a, int b) { return page.bands[a].top < page.bands[b].top; });
    return order;
}

namespace {

bool object_hit(const QRectF& r, const ReportObject& o, QPointF point, double tolerance) {
    if (o.kind == ObjectKind::Line) {
        // A diagonal line runs corner to corner. Otherwise the longer side, compared with fabs
        // regardless of sign, chooses a horizontal line along the top edge or a vertical one along
        // the left edge.
        const QLineF line = o.diagonal ? QLineF(r.topLeft(), r.bottomRight())
                          : std::fabs(r.width()) >= std::fabs(r.height()) ? QLineF(r.topLeft(), r.topRight())
                                                                          : QLineF(r.topLeft(), r.bottomLeft());
        const QPointF d = line.p2() - line.p1();
        const double length2 = d.x() * d.x() + d.y() * d.y();
        // t projects the point onto the segment, clamped to its ends, and a zero-length line
        // measures to its start point. Example: line (0,0)-(10,0) and point (4,3) give t = 0.4,
        // nearest point (4,0), distance 3.
        const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(point - line.p1(), d) / length2, 0.0, 1.0) : 0.0;
        return QLineF(point, line.p1() + t * d).length() <= tolerance;
    }
    const QRectF box = r.normalized();
    // Only boxes thinner than twice the tolerance grow. A flat or zero-width object can then still
    // be hit, while larger boxes keep their exact edges. Example: tolerance 3 and height 0 grow
    // the box 3 on every side.
    const double grow = (box.width() < 2 * tolerance || box.height() < 2 * tolerance) ? tolerance : 0;
    return box.adjusted(-grow, -grow, grow, grow).contains(point);
}

}  // namespace

namespace {

// The object under `point`, the one drawn last first; an invalid ref (object -1) when none.
DesignerRef object_at(const ReportPage& page, int page_index, QPointF point, double tolerance, bool visible_only) {
    // With visible_only, hidden objects are skipped. hit_test passes false, so hidden objects can
    // still be picked there.
    const auto wanted = [&](const ReportBand* band, const ReportObject& o) {
        return (!visible_only || o.visible) && object_hit(object_rect(page, band, o), o, point, tolerance);
    };
    // Page-level objects take precedence over all band objects, and later bands over earlier ones.
    for (int i = int(page.objects.size()) - 1; i >= 0; --i)
        if (wanted(nullptr, page.objects[i])) return {page_index, -1, i};
    for (int b = int(page.bands.size()) - 1; b >= 0; --b) {
        const ReportBand& band = page.bands[b];
        for (int i = int(band.objects.size()) - 1; i >= 0; --i)
            if (wanted(&band, band.objects[i])) return {page_index, b, i};
    }
    return {page_index, -1, -1};
}

}  // namespace

// When nothing is hit, the page ref itself comes back, and also when page_index is out of range.
DesignerRef hit_test(const ReportTemplate& report, int page_index, QPointF point, double tolerance) {
    const DesignerRef none{page_index, -1, -1};
    const ReportPage* page = designer_page(report, none);
    if (!page) return none;
    // Objects win over bands: band bodies and captions are tested only when no object is hit.
    if (const DesignerRef hit = object_at(*page, page_index, point, tolerance, false); hit.is_object()) return hit;
    for (int b = int(page->bands.size()) - 1; b >= 0; --b) {
        const QRectF body = band_rect(*page, page->bands[b]);
        // Each band's caption strip sits just above its body, band_caption_height tall, and counts
        // as part of the band.
        const QRectF caption(body.left(), body.top() - band_caption_height, body.width(), band_caption_height);
        if (body.contains(point) || caption.contains(point)) return {page_index, b, -1};
    }
    return none;
}

DesignerRef visible_object_at(const ReportTemplate& report, int page_index, QPointF point) {
    const ReportPage* page = designer_page(report, {page_index, -1, -1});
    // Tolerance 0 means only points inside an object's rectangle, or exactly on a line, count.
    return page ? object_at(*page, page_index, point, 0, true) : DesignerRef{page_index, -1, -1};
}

bool is_frame_only(const ReportObject& o) {
    // A text object whose text is empty or whitespace and that has no data field shows only its
    // frame.
    return (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) && o.text.trimmed().isEmpty() &&
           o.data_field.isEmpty();
}

QString insert_with_blanks(const QString& text, int index, const QString& insert) {
    // Clamping first turns any out-of-range index into the start or the end of the text.
    int at = std::clamp(index, 0, int(text.size()));
    // Never inside an [expression]: after its closing bracket (which may end a word, see below).
    const int open = int(text.lastIndexOf(QLatin1Char('['), at - 1));
    // The position is inside an expression when the last '[' before it has no ']' after it and
    // before the position.
    if (open >= 0 && text.lastIndexOf(QLatin1Char(']'), at - 1) < open) {
        const int close = int(text.indexOf(QLatin1Char(']'), at));
        // An expression that is never closed pushes the insertion to the end of the text.
        at = close < 0 ? int(text.size()) : close + 1;
    }
    // Never inside a word: to the nearer of its ends.
    if (at > 0 && at < text.size() && !text[at - 1].isSpace() && !text[at].isSpace()) {
        int start = at, end = at;
        while (start > 0 && !text[start - 1].isSpace()) --start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        // Ties go to the word's end. Example: in "hello" at 2, start is 0 and end is 5. Since 2 -
        // 0 < 5 - 2, the insertion goes before the word.
        at = at - start < end - at ? start : end;
    }
    // A blank is added only on a side that touches non-space text, so existing spacing is not
    // doubled. Example: inserting "[x]" at 5 in "hello world" gives "hello [x] world".
    const bool blank_before = at > 0 && !text[at - 1].isSpace();
    const bool blank_after = at < text.size() && !text[at].isSpace();
    return text.left(at) + (blank_before ? QStringLiteral(" ") : QString()) + insert +
           (blank_after ? QStringLiteral(" ") : QString()) + text.mid(at);
}

QRectF new_text_rect(const ReportPage& page, int band_index, QPointF at, const DesignerRef& cell) {
    const double default_width = 120, default_height = 20, min_width = 16;
    // The caller must pass a valid band_index. The point and the result are in the band's own
    // coordinates.
    const ReportBand& band = page.bands[band_index];
    const QRectF body(0, 0, band.width, band.height);
    QRectF room = body;
    // When cell names an object of this band, the room is that object's box clipped to the band,
    // so the new text stays inside the object it was dropped on.
    if (const ReportObject* o = cell.band == band_index && cell.object >= 0 && cell.object < band.objects.size()
                                    ? &band.objects[cell.object] : nullptr)
        room = QRectF(o->left, o->top, o->width, o->height).normalized() & body;
    // The gap on that row between the objects or column lines left and right of the point.
    double left = room.left(), right = room.right();
    // Objects overlapping the row from at.y to one default height below it narrow the gap. The
    // nearest left edge to the right of the point becomes the right limit, and the nearest right
    // edge at or left of it becomes the left limit.
    for (const ReportObject& o : band.objects) {
        const QRectF r = QRectF(o.left, o.top, o.width, o.height).normalized();
        const bool on_row = r.top() <= at.y() + default_height && r.bottom() >= at.y();
        // An object that contains the point is skipped, so the one dropped on does not close the
        // gap. Zero-width objects are never skipped and still act as limits.
        if (!on_row || (r.contains(at) && r.width() > 0)) continue;
        if (r.left() > at.x() && r.left() < right) right = r.left();
        if (r.right() <= at.x() && r.right() > left) left = r.right();
    }
    // A gap up to twice the usual width is a column: the text fills it. In open space it starts
    // where it was dropped.
    if (right - left > 2 * default_width) left = std::clamp(at.x(), left, std::max(left, right - min_width));
    const double width = std::clamp(right - left, min_width, right - left > 2 * default_width ? default_width : right - left);
    // The top is clamped so that a full default height fits in the room where it can. The height
    // shrinks only when the room is shorter, never below 1.
    const double top = std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - default_height));
    const double height = std::min(default_height, std::max(1.0, room.bottom() - top));
    return QRectF(left, top, std::max(min_width, width), height);
}

int band_at(const ReportPage& page, QPointF point) {
    // The search runs from the end of the list, so where band rectangles overlap the later band
    // wins. Unlike in hit_test, caption strips do not count here.
    for (int b = int(page.bands.size()) - 1; b >= 0; --b)
        if (band_rect(page, page.bands[b]).contains(point)) return b;
    return -1;
}

// ---- names

QString name_prefix(const QString& class_name) {
    // Example: TfrxMemoView becomes Memo. A class name of just TfrxView leaves nothing and falls
    // back to Object.
    QString prefix = class_name;
    if (prefix.startsWith(QLatin1String("Tfrx"))) prefix.remove(0, 4);
    if (prefix.endsWith(QLatin1String("View"))) prefix.chop(4);
    return prefix.isEmpty() ? QStringLiteral("Object") : prefix;
}

namespace {

QSet<QString> names_in_use(const ReportTemplate& report) {
    // Page, band and object names share one set, stored in lower case so the comparison ignores
    // case.
    QSet<QString> names;
    for (const ReportPage& p : report.pages) {
        names.insert(p.name.toLower());
        for (const ReportObject& o : p.objects) names.insert(o.name.toLower());
        for (const ReportBand& b : p.bands) {
            names.insert(b.name.toLower());
            for (const ReportObject& o : b.objects) names.insert(o.name.toLower());
        }
    }
    return names;
}

}  // namespace

QString unique_name(const ReportTemplate& report, const QString& prefix) {
    const QSet<QString> names = names_in_use(report);
    // Numbering starts at 1 and takes the first free number, so the gap a deleted item leaves is
    // reused. With Memo1 and Memo3 in use, the result is Memo2.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!names.contains(name.toLower())) return name;
    }
}

bool name_in_use(const ReportTemplate& report, const QString& name, const DesignerRef& except) {
    const auto same = [&name](const QString& other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
    for (int p = 0; p < report.pages.size(); ++p) {
        const ReportPage& page = report.pages[p];
        // except skips only the item it names, so giving an item its own name again, in any case,
        // is not reported as a clash.
        if (same(page.name) && !(except.page == p && except.is_page())) return true;
        for (int o = 0; o < page.objects.size(); ++o)
            if (same(page.objects[o].name) && !(except == DesignerRef{p, -1, o})) return true;
        for (int b = 0; b < page.bands.size(); ++b) {
            if (same(page.bands[b].name) && !(except == DesignerRef{p, b, -1})) return true;
            for (int o = 0; o < page.bands[b].objects.size(); ++o)
                if (same(page.bands[b].objects[o].name) && !(except == DesignerRef{p, b, o})) return true;
        }
    }
    return false;
}

QString band_title(BandKind kind) {
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("Report Title");
    case BandKind::ReportSummary: return QStringLiteral("Report Summary");
    case BandKind::PageHeader: return QStringLiteral("Page Header");
    case BandKind::PageFooter: return QStringLiteral("Page Footer");
    case BandKind::Header: return QStringLiteral("Header");
    case BandKind::Footer: return QStringLiteral("Footer");
    case BandKind::MasterData: return QStringLiteral("Master Data");
    case BandKind::DetailData: return QStringLiteral("Detail Data");
    case BandKind::SubdetailData: return QStringLiteral("Subdetail Data");
    case BandKind::DataBand4: return QStringLiteral("Data Band 4");
    case BandKind::DataBand5: return QStringLiteral("Data Band 5");
    case BandKind::DataBand6: return QStringLiteral("Data Band 6");
    case BandKind::GroupHeader: return QStringLiteral("Group Header");
    case BandKind::GroupFooter: return QStringLiteral("Group Footer");
    case BandKind::Child: return QStringLiteral("Child");
    case BandKind::ColumnHeader: return QStringLiteral("Column Header");
    case BandKind::ColumnFooter: return QStringLiteral("Column Footer");
    case BandKind::Overlay: return QStringLiteral("Overlay");
    // Other falls through to the generic title.
    case BandKind::Other: break;
    }
    return QStringLiteral("Band");
}

QString object_title(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("Text");
    case ObjectKind::SysMemo: return QStringLiteral("System Text");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Shape: return QStringLiteral("Shape");
    case ObjectKind::Barcode: return QStringLiteral("Barcode");
    case ObjectKind::Barcode2D: return QStringLiteral("2D Barcode");
    case ObjectKind::Gradient: return QStringLiteral("Gradient");
    case ObjectKind::Other: break;
    }
    return QStringLiteral("Object");
}

// ---- editing

ReportObject new_object(const ReportTemplate& report, ObjectKind kind, QPointF position) {
    // The object starts from the defaults for its class and the template's format, and gets a
    // fresh name. The position is in the coordinates of whatever it is later added to.
    ReportObject o = default_object(object_class_name(kind), report.is_fmx);
    o.name = unique_name(report, name_prefix(o.class_name));
    o.left = position.x();
    o.top = position.y();
    QSizeF size(120, 20);
    switch (kind) {
    case ObjectKind::Picture: size = {100, 100}; break;
    // A zero height with the default width makes object_hit treat a non-diagonal line as
    // horizontal.
    case ObjectKind::Line: size = {100, 0}; break;
    case ObjectKind::Shape: size = {100, 60}; break;
    case ObjectKind::Gradient: size = {100, 60}; break;
    case ObjectKind::Barcode:
        size = {160, 60};
        // A new barcode gets a type and sample text, so it does not start empty.
        o.bar_type = QStringLiteral("bcCode128");
        o.text = QStringLiteral("12345678");
        break;
    default: break;
    }
    o.width = size.width();
    o.height = size.height();
    return o;
}

DesignerRef add_object(ReportTemplate& report, int page_index, int band_index, const ReportObject& object) {
    DesignerRef ref{page_index, band_index, -1};
    // An existing band takes the object. Otherwise it goes on the page itself with band -1. If
    // neither exists, the returned ref keeps object -1.
    if (ReportBand* band = designer_band(report, ref)) {
        band->objects.append(object);
        ref.object = int(band->objects.size()) - 1;
    } else if (ReportPage* page = designer_page(report, ref)) {
        page->objects.append(object);
        ref.band = -1;
        ref.object = int(page->objects.size()) - 1;
    }
    return ref;
}

namespace {

// Where a band kind belongs on the design page: page-top bands, the data area, page-bottom bands.
int stack_rank(BandKind kind) {
    switch (kind) {
    case BandKind::ReportTitle: return 0;
    case BandKind::PageHeader: return 1;
    case BandKind::ColumnHeader: return 2;
    case BandKind::Overlay: return 3;
    case BandKind::ReportSummary: return 8;
    case BandKind::ColumnFooter: return 9;
    case BandKind::PageFooter: return 10;
    // Every other kind, including data, header, footer, group and child bands, ranks 5, the data
    // area.
    default: return 5;
    }
}

bool goes_above_selection(BandKind kind) { return kind == BandKind::Header || kind == BandKind::GroupHeader; }

// Position in design order (0..size) where a new band of `kind` is stacked.
int stack_position(const ReportPage& page, const QList<int>& order, BandKind kind, const DesignerRef& selected) {
    const int rank = stack_rank(kind);
    // at is the selected band's position in design order, or -1 when no band is selected.
    const int at = selected.band >= 0 ? int(order.indexOf(selected.band)) : -1;
    // A child band always goes directly below the selected band.
    if (at >= 0 && kind == BandKind::Child) return at + 1;
    // A data-area band added next to a selected data-area band goes just above it if it is a
    // header and just below it otherwise.
    if (at >= 0 && rank == 5 && stack_rank(page.bands[selected.band].kind) == 5)
        return goes_above_selection(kind) ? at : at + 1;
    // Otherwise the band goes before the first band of a higher rank, which is after every band of
    // its own rank. Example: a new Page Footer (rank 10) on a page with a Page Header and Master
    // Data goes last.
    for (int i = 0; i < order.size(); ++i)
        if (stack_rank(page.bands[order[i]].kind) > rank) return i;
    return int(order.size());
}

}  // namespace

DesignerRef add_band(ReportTemplate& report, int page_index, BandKind kind, const DesignerRef& selected) {
    ReportPage* page = designer_page(report, {page_index, -1, -1});
    if (!page) return {page_index, -1, -1};
    ReportBand band = default_band(band_class_name(kind), report.is_fmx);
    band.name = unique_name(report, name_prefix(band.class_name));
    band.width = printable_width(*page);
    band.height = default_band_height;
    if (kind == BandKind::MasterData || kind == BandKind::DetailData || kind == BandKind::SubdetailData)
        band.row_count = 1;  // prints once until a dataset is chosen
    const QList<int> order = bands_in_design_order(*page);
    const int position = stack_position(*page, order, kind, selected);
    // The new band starts one band gap below the band that will sit above it in design order, or
    // one gap below the page top when it comes first.
    if (position > 0) {
        const ReportBand& above = page->bands[order[position - 1]];
        band.top = above.top + above.height + band_gap;
    } else {
        band.top = band_gap;
    }
    // The new child is linked to the selected band by name only when that band has no child yet.
    // Otherwise the new band is added unlinked.
    if (kind == BandKind::Child && selected.band >= 0 && selected.page == page_index &&
        selected.band < page->bands.size() && page->bands[selected.band].child.isEmpty())
        page->bands[selected.band].child = band.name;
    // The list keeps the design order where it can, so the file reads top to bottom.
    const int list_index = position < order.size() ? order[position] : int(page->bands.size());
    // Inserting at the list index of the band that follows in design order shifts that band and
    // all later ones up by one index.
    page->bands.insert(list_index, band);
    // The bands below are pushed down to make space for the new one.
    make_room_below(*page, list_index);
    return {page_index, list_index, -1};
}

void make_room_below(ReportPage& page, int band_index) {
    const QList<int> order = bands_in_design_order(page);
    const int at = int(order.indexOf(band_index));
    // An index that names no band on the page is ignored.
    if (at < 0) return;
    double bottom = page.bands[band_index].top + page.bands[band_index].height;
    for (int i = at + 1; i < order.size(); ++i) {
        ReportBand& b = page.bands[order[i]];
        // Bands are only pushed down, never pulled up: one stays put unless it starts less than
        // band_gap below the previous bottom. Example: with a gap of 4 and a previous bottom of
        // 100, a top of 90 becomes 104.
        b.top = std::max(b.top, bottom + band_gap);
        bottom = b.top + b.height;
    }
}

void set_band_height(ReportPage& page, int band_index, double height) {
    if (band_index < 0 || band_index >= page.bands.size()) return;
    // Negative heights become 0.
    page.bands[band_index].height = std::max(0.0, height);
    make_room_below(page, band_index);
}

void remove_at(ReportTemplate& report, const DesignerRef& ref) {
    ReportPage* page = designer_page(report, ref);
    if (!page) return;
    if (ref.is_object()) {
        if (ref.band >= 0) {
            // Removing an object shifts the indices of the objects after it in the same list.
            if (ReportBand* band = designer_band(report, ref); band && ref.object < band->objects.size())
                band->objects.removeAt(ref.object);
        } else if (ref.object < page->objects.size()) {
            page->objects.removeAt(ref.object);
        }
        return;
    }
    if (!ref.is_band() || ref.band >= page->bands.size()) return;
    const ReportBand removed = page->bands.takeAt(ref.band);
    // Any band whose child named the removed band, compared without case, loses that link.
    for (ReportBand& b : page->bands)
        if (b.child.compare(removed.name, Qt::CaseInsensitive) == 0) b.child.clear();
    // The bands below close the gap, never closer than the band gap to the band above them.
    const double shift = removed.height + band_gap;
    double bottom = -1e9;
    for (int index : bands_in_design_order(*page)) {
        ReportBand& b = page->bands[index];
        // Only bands that started below the removed one move. Each moves up by at most the removed
        // height plus a gap, and never closer than band_gap to the band above it in the new order.
        // Example: removing a band at top 100 with height 50 and gap 5 moves a band at 160 up to
        // 105, if the band above ends by 100.
        if (b.top > removed.top) b.top = std::min(b.top, std::max(b.top - shift, bottom + band_gap));
        bottom = b.top + b.height;
    }
}

DesignerRef place_object(ReportTemplate& report, const DesignerRef& ref, const QRectF& design_rect) {
    ReportPage* page = designer_page(report, ref);
    ReportObject* object = designer_object(report, ref);
    if (!page || !object) return ref;
    DesignerRef placed = ref;
    if (ref.band >= 0) {
        // The centre of the new rectangle decides the band. If it lands over another band, the
        // object moves to the end of that band's list and the returned ref points there.
        // Page-level objects never change owner here.
        const int target = band_at(*page, design_rect.center());
        if (target >= 0 && target != ref.band) {
            // takeAt shifts later objects in the source band, and the old pointer no longer refers
            // to the moved object, so object is set again below.
            ReportObject moved = page->bands[ref.band].objects.takeAt(ref.object);
            page->bands[target].objects.append(moved);
            placed = {ref.page, target, int(page->bands[target].objects.size()) - 1};
            object = &page->bands[target].objects.last();
        }
    }
    // design_rect is in design-page pixels. Subtracting the owner's origin gives the offsets
    // stored in the object.
    const QPointF origin = placed.band >= 0 ? band_rect(*page, page->bands[placed.band]).topLeft()
                                            : printable_origin(*page);
    object->left = design_rect.left() - origin.x();
    object->top = design_rect.top() - origin.y();
    object->width = design_rect.width();
    object->height = design_rect.height();
    return placed;
}

void set_page_layout(ReportPage& page, double paper_width, double paper_height, int paper_size, bool landscape,
                     double left, double top, double right, double bottom) {
    // Bands that spanned the old printable width, within 0.01, are resized to the new width. Bands
    // of any other width keep it.
    const double old_width = printable_width(page);
    page.paper_width = paper_width;
    page.paper_height = paper_height;
    page.paper_size = paper_size;
    page.landscape = landscape;
    page.left_margin = left;
    page.top_margin = top;
    page.right_margin = right;
    page.bottom_margin = bottom;
    const double new_width = printable_width(page);
    for (ReportBand& b : page.bands)
        if (std::fabs(b.width - old_width) < 0.01) b.width = new_width;
}

const QList<PaperSize>& paper_sizes() {
    // Sizes in millimetres, portrait, each with the code paper_size_code returns for it.
    static const QList<PaperSize> sizes{
        {QStringLiteral("A4"), 9, 210, 297},        {QStringLiteral("A3"), 8, 297, 420},
        {QStringLiteral("A5"), 11, 148, 210},       {QStringLiteral("Letter"), 1, 215.9, 279.4},
        {QStringLiteral("Legal"), 5, 215.9, 355.6},
    };
    return sizes;
}

int paper_size_code(double width, double height) {
    // Matches within half a millimetre in either orientation, so a landscape A4 (297 × 210) gets
    // A4's code.
    const auto near = [](double a, double b) { return std::fabs(a - b) < 0.5; };
    for (const PaperSize& p : paper_sizes())
        if ((near(p.width, width) && near(p.height, height)) || (near(p.width, height) && near(p.height, width)))
            return p.code;
    // Any size not in the list returns 256.
    return 256;
}

// ---- data

QString field_expression(const QString& dataset, const QString& field) {
    // Example: dataset Orders and field Total give [Orders."Total"].
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

QString dataset_component_name(const QString& user_name) {
    QString name = user_name;
    // Only spaces are removed: "My Data" becomes frxMyData.
    name.remove(QLatin1Char(' '));
    return QStringLiteral("frx") + name;
}

void ensure_dataset_listed(ReportTemplate& report, const QString& user_name) {
    // An empty name, or one already listed in any case, adds nothing, so repeated calls add at
    // most one entry.
    if (user_name.isEmpty() || listed_dataset_names(report).contains(user_name, Qt::CaseInsensitive)) return;
    DatasetRef ref;
    ref.dataset = dataset_component_name(user_name);
    ref.dataset_name = user_name;
    report.datasets.append(ref);
}

// ---- grid

double snap_to_grid(double value, double grid) {
    // A grid of 0 or less turns snapping off. Example: 13 on a grid of 8 snaps to 16.
    return grid > 0 ? std::round(value / grid) * grid : value;
}

double next_grid_line(double value, double grid, int direction) {
    // Without a grid, each step moves one unit in the given direction.
    if (grid <= 0) return value + direction;
    const double k = value / grid;
    // The 1e-6 slack makes a value already on a grid line, or a hair off it, move to the next line
    // instead of staying put. Example: grid 8 and direction +1 take 16 to 24 and 13 to 16.
    // Direction -1 takes 16 to 8.
    const double n = direction > 0 ? std::floor(k + 1e-6) + 1 : std::ceil(k - 1e-6) - 1;
    return n * grid;
}

}  // namespace qurlex::report
