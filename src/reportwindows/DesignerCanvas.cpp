/*
 * A widget that paints the current page of the document's template and turns mouse, key and drop
 * input into document edits. rebuild copies the template into shown_ and the design items from it
 * on each document change, and painting and hit tests read that copy. A press picks a drag mode
 * (insert, resize, band height, move or none). Each move keeps the previewed rect in current_, and
 * the release turns it into a single document edit. The text editor overlay commits its text back
 * through commit_text as one edit. Widget points are desk_margin plus design points times zoom_.
 */
#include "reportwindows/DesignerCanvas.h"

#include "report/ReportStyle.h"
#include "reportwindows/DesignerTextEditor.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>
#include <cmath>

namespace qurlex::report {

namespace {

// Used by to_design, to_widget and resize_to_page alike, so a change to it moves painting and hit
// testing together.
constexpr double desk_margin = 24;    // widget pixels around the paper
constexpr double handle_size = 6;     // widget pixels
// Handles are hit within a square of ±4 pixels, band edges within half of that, and objects with
// grab_distance / zoom_ in design units.
constexpr double grab_distance = 4;   // widget pixels around a handle or edge

bool is_line(const ReportObject* o) { return o && o->kind == ObjectKind::Line; }

// Gives "page/band/object", put after "key:move:", "key:size:" or "key:band:" to form the key
// passed with keyboard edits of that object or band.
QString ref_key(const DesignerRef& r) { return QStringLiteral("%1/%2/%3").arg(r.page).arg(r.band).arg(r.object); }

}  // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument* document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("DesignerCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A document change rebuilds items. A selection change only repaints, because the items stay
    // the same.
    connect(document_, &DesignerDocument::changed, this, &DesignerCanvas::rebuild);
    connect(document_, &DesignerDocument::selection_changed, this, qOverload<>(&QWidget::update));
    // A committed text is applied inside designer_guarded, so its errors go to dialogs_.
    text_editor_ = new DesignerTextEditor(this);
    connect(text_editor_, &DesignerTextEditor::committed, this, [this](const QString& text) {
        designer_guarded(this, dialogs_, [&] { commit_text(text); });
    });
    // Fills shown_ and items_ and sizes the widget before the first paint.
    rebuild();
}

bool DesignerCanvas::edit_text(const DesignerRef& ref) {
    const ReportObject* o = designer_object(shown_, ref);
    if (!o || (o->kind != ObjectKind::Memo && o->kind != ObjectKind::SysMemo)) return false;
    // Ends any open edit before editing_ is overwritten. Any commit this causes reads editing_,
    // which still names the earlier object here.
    text_editor_->finish(true);
    document_->select(ref);
    editing_ = ref;
    editing_datasets_.clear();
    FontSpec spec = o->font;
    // The font of the shown item overrides the object's own font, and the last matching item wins.
    for (const DesignItem& item : items_)
        if (item.ref == ref) spec = item.item.font;
    QFont font = make_report_font(spec);
    // Pixel size is |height| × zoom, at least 6. For example, height -10 at zoom 1.5 gives 15 px,
    // and at zoom 0.25 gives 2.5, which rounds to 3 and is raised to 6.
    font.setPixelSize(std::max(6, int(std::lround(std::fabs(spec.height) * zoom_))));
    const QRectF r = ref_rect(shown_, ref).normalized();
    // The object's design rect is moved into widget pixels and rounded outward to whole pixels.
    QRect where = QRectF(to_widget(r.topLeft()), to_widget(r.bottomRight())).toAlignedRect();
    // Room for a few lines of the text at its size, also over a small cell.
    const QFontMetrics metrics(font);
    where.setWidth(std::max(where.width(), std::min(metrics.horizontalAdvance(o->text) + 24, 360)));
    where.setWidth(std::max(where.width(), 160));
    where.setHeight(std::max(where.height(), metrics.lineSpacing() * 3 + 10));
    // For example, a text 500 px wide gets width min(524, 360) = 360, unless the cell is already
    // wider.
    text_editor_->open(o->text, where, font);
    return true;
}

bool DesignerCanvas::editing_text() const { return text_editor_->is_open(); }

void DesignerCanvas::insert_into_edit(const QString& text, const QString& dataset) {
    if (!editing_text()) return;
    // Each dataset is listed once, however many of its fields are put in.
    if (!dataset.isEmpty() && !editing_datasets_.contains(dataset)) editing_datasets_.append(dataset);
    text_editor_->insert_at_caret(text);
}

// One undoable step for the whole edit, fields put in included.
void DesignerCanvas::commit_text(const QString& text) {
    // Copied into locals so the edit callback works on the values as they stand when the commit
    // starts.
    const DesignerRef ref = editing_;
    const QStringList datasets = editing_datasets_;
    document_->edit(QStringLiteral("Edit text"), [&](ReportTemplate& t, DesignerRef& s) {
        ReportObject* o = designer_object(t, ref);
        // If the object no longer exists in the template being edited, nothing changes.
        if (!o) return;
        o->text = text;
        // Datasets are listed only if the new text differs from the object's text in
        // document_->report(). An edit that ends with the text unchanged lists none.
        if (!datasets.isEmpty() && text != designer_object(document_->report(), ref)->text)
            for (const QString& d : datasets) ensure_dataset_listed(t, d);
        // After the edit, the selection is the edited object.
        s = ref;
    });
}

int DesignerCanvas::text_position_at(const DesignerRef& ref, QPointF design) const {
    const ReportObject* o = designer_object(shown_, ref);
    if (!o) return 0;
    const QString& text = o->text;
    const DesignItem* shown = nullptr;
    for (const DesignItem& item : items_)
        if (item.ref == ref) shown = &item;
    // With no laid-out lines or no line height to divide by, the answer is the end of the text.
    if (!shown || shown->item.lines.lines.isEmpty() || shown->item.lines.line_height <= 0) return int(text.size());
    const MemoText& lines = shown->item.lines;
    const QRectF r = shown->item.rect.normalized();
    // Row = floor((y − top − gap_y) / line_height). For example, with top 100, gap_y 2, line
    // height 14 and y 131, that is floor(29/14) = 2. A point above the text gives a negative row.
    const int row = int(std::floor((design.y() - r.top() - o->gap_y) / lines.line_height));
    if (row >= lines.lines.size()) return int(text.size());
    // Where each laid-out line starts in the text: the lines are the text's pieces in order.
    int start = 0;
    // Finds each line in the text from where the previous one ended, stepping past each earlier
    // line. A line that is not found leaves start where it was.
    for (int i = 0; i <= std::max(0, row); ++i) {
        const int found = int(text.indexOf(lines.lines[i].text, start));
        if (found >= 0) start = found;
        if (i < std::max(0, row)) start += int(lines.lines[i].text.size());
    }
    // A point above the first line maps to where the first line starts.
    if (row < 0) return start;
    const QString& line = lines.lines[row].text;
    // The line is laid out alone as one line in the report font, at design scale, so xToCursor
    // reads positions in design pixels.
    QTextLayout layout(line, make_report_font(shown->item.font));
    layout.beginLayout();
    QTextLine l = layout.createLine();
    layout.endLayout();
    if (!l.isValid()) return start;
    const double inner = r.width() - 2 * o->gap_x;
    double x = design.x() - r.left() - o->gap_x;
    if (o->h_align == HAlign::Right) x -= inner - l.naturalTextWidth();
    else if (o->h_align == HAlign::Center) x -= (inner - l.naturalTextWidth()) / 2;
    return start + l.xToCursor(x);
}

void DesignerCanvas::set_zoom(double zoom) {
    text_editor_->finish(true);  // it stands where the text stood at the old zoom
    // Zoom is held to 0.25..4 whatever the caller passes.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    resize_to_page();
    update();
}

void DesignerCanvas::set_grid(double grid) {
    grid_ = grid;
    update();
}

void DesignerCanvas::set_show_grid(bool on) {
    show_grid_ = on;
    update();
}

void DesignerCanvas::set_base_dir(const QString& dir) {
    // All resources are reset to defaults, not only base_dir, before the items are rebuilt.
    resources_ = DesignResources{};
    resources_.base_dir = dir;
    rebuild();
}

void DesignerCanvas::set_insert_kind(std::optional<ObjectKind> kind) {
    insert_kind_ = kind;
    setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

QPointF DesignerCanvas::to_design(QPointF widget) const {
    // For example, widget point (48,48) at zoom 2 is design point (12,12).
    return (widget - QPointF(desk_margin, desk_margin)) / zoom_;
}

QPointF DesignerCanvas::to_widget(QPointF design) const {
    return QPointF(desk_margin, desk_margin) + design * zoom_;
}

const ReportPage* DesignerCanvas::page() const {
    // A ref with band and object set to -1 names the current page itself.
    return designer_page(shown_, {document_->current_page(), -1, -1});
}

void DesignerCanvas::rebuild() {
    shown_ = document_->report();
    // An edit whose object vanished is dropped with finish(false). One left on another page is
    // committed with finish(true).
    if (editing_text() && !designer_object(shown_, editing_)) text_editor_->finish(false);
    else if (editing_text() && editing_.page != document_->current_page()) text_editor_->finish(true);
    items_ = design_items(shown_, document_->current_page(), resources_);
    resize_to_page();
    update();
}

void DesignerCanvas::resize_to_page() {
    const ReportPage* p = page();
    // Without a page, a fixed 794×1123 paper still gives the widget a size.
    const QRectF paper = p ? design_page_rect(*p) : QRectF(0, 0, 794, 1123);
    // For example, a 794-wide paper at zoom 1.5 gives ceil(1191 + 48) = 1239 pixels.
    const QSize size(int(std::ceil(paper.width() * zoom_ + 2 * desk_margin)),
                     int(std::ceil(paper.height() * zoom_ + 2 * desk_margin)));
    setMinimumSize(size);
    resize(size);
}

QPointF DesignerCanvas::band_origin(int band) const {
    const ReportPage* p = page();
    if (!p) return {};
    // An out-of-range band, including -1, falls back to the printable area's origin.
    if (band >= 0 && band < p->bands.size()) return band_rect(*p, p->bands[band]).topLeft();
    return printable_origin(*p);
}

QPointF DesignerCanvas::snap_point(QPointF design, int band) const {
    // With snapping off, or a grid of 0 or less, the point is returned unchanged.
    if (!snap_ || grid_ <= 0) return design;
    const ReportPage* p = page();
    // The band under the point wins over `band`. Grid lines are counted from that band's origin,
    // not the page's.
    const int under = p ? band_at(*p, design) : -1;
    const QPointF origin = band_origin(under >= 0 ? under : band);
    const QPointF local = design - origin;
    return origin + QPointF(snap_to_grid(local.x(), grid_), snap_to_grid(local.y(), grid_));
}

// ---- painting

void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent is set, so the whole widget is filled here before anything else is
    // drawn.
    painter.fillRect(rect(), QColor(112, 116, 122));
    const ReportPage* p = page();
    // With no page, only the grey desk is drawn.
    if (!p) return;
    painter.save();
    painter.translate(desk_margin, desk_margin);
    painter.scale(zoom_, zoom_);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF paper = design_page_rect(*p);
    // Offset 3 / zoom_ so the shadow stays 3 screen pixels at any zoom.
    painter.fillRect(paper.translated(3 / zoom_, 3 / zoom_), QColor(0, 0, 0, 70));
    painter.fillRect(paper, Qt::white);
    const QPointF origin = printable_origin(*p);
    // Width 0 makes a cosmetic pen, one device pixel wide at any zoom.
    painter.setPen(QPen(QColor(190, 190, 190), 0, Qt::DashLine));
    // The dashed rect shows the printable area inside the page margins.
    painter.drawRect(QRectF(origin, QPointF(paper.right() - p->right_margin * px_per_mm,
                                            paper.bottom() - p->bottom_margin * px_per_mm)));
    for (const ReportBand& band : p->bands) paint_design_band(painter, *p, band, shown_.is_fmx);
    if (show_grid_) paint_grid(painter, *p);
    const DesignerRef selected = document_->selection();
    // A preview is shown only once the mouse has moved past the drag threshold.
    const bool moving = (drag_ == Drag::Move || drag_ == Drag::Resize) && dragged_;
    for (const DesignItem& item : items_) {
        if (moving && item.ref == selected) {
            // The selected item is built again at current_, so the move or resize shows before it
            // becomes an edit.
            const DesignItem shifted = design_item(shown_, item.ref, current_, resources_);
            paint_design_item(painter, shifted, shown_.is_fmx);
            paint_design_outline(painter, shifted);
            continue;
        }
        paint_design_item(painter, item, shown_.is_fmx);
        paint_design_outline(painter, item);
    }
    painter.restore();
    // The selection is drawn after restore, in widget pixels, so handles keep their screen size at
    // any zoom.
    paint_selection(painter);
}

void DesignerCanvas::paint_grid(QPainter& painter, const ReportPage& p) const {
    if (grid_ <= 0) return;
    double step = grid_;
    while (step * zoom_ < 6) step *= 2;
    painter.save();
    // Width 1.2 / zoom_ keeps the dots about 1.2 screen pixels wide.
    painter.setPen(QPen(QColor(150, 150, 160), 1.2 / zoom_));
    for (const ReportBand& band : p.bands) {
        const QRectF body = band_rect(p, band);
        QPolygonF dots;
        // Dots start one step inside the band and stop before its far edges.
        for (double y = step; y < body.height(); y += step)
            for (double x = step; x < body.width(); x += step) dots.append(body.topLeft() + QPointF(x, y));
        painter.drawPoints(dots);
    }
    painter.restore();
}

QRectF DesignerCanvas::selection_rect() const {
    // During a move, resize or band-height drag, the selection shows the dragged rect. An insert
    // draws its own dashed rect instead.
    if (drag_ != Drag::None && drag_ != Drag::Insert && dragged_) return current_;
    const DesignerRef s = document_->selection();
    // A selected page, or a selection on another page, has no rect.
    if (s.is_page() || s.page != document_->current_page()) return {};
    return ref_rect(shown_, s);
}

QList<QPair<int, QPointF>> DesignerCanvas::handles() const {
    QList<QPair<int, QPointF>> out;
    const DesignerRef s = document_->selection();
    const QRectF r = selection_rect();
    // An object with a null rect still gets its handles.
    if (r.isNull() && !s.is_object()) return out;
    const QRectF w(to_widget(r.topLeft()), to_widget(r.bottomRight()));
    const QPointF points[8] = {w.topLeft(), QPointF(w.center().x(), w.top()), w.topRight(),
                               QPointF(w.right(), w.center().y()), w.bottomRight(),
                               QPointF(w.center().x(), w.bottom()), w.bottomLeft(),
                               QPointF(w.left(), w.center().y())};
    QList<int> which;
    const ReportObject* o = designer_object(shown_, s);
    // A band has only its bottom handle. A straight line gets its two end handles on its long
    // axis, a diagonal one corners 0 and 4, and any other object all eight. A page selection gets
    // none.
    if (s.is_band()) which = {5};
    else if (is_line(o) && !o->diagonal) which = std::fabs(r.width()) >= std::fabs(r.height()) ? QList<int>{7, 3} : QList<int>{1, 5};
    else if (is_line(o)) which = {0, 4};
    else if (o) which = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i : which) out.append({i, points[i]});
    return out;
}

void DesignerCanvas::paint_selection(QPainter& painter) const {
    const QRectF r = selection_rect();
    if (r.isNull() && !document_->selection().is_object()) {
        if (drag_ == Drag::Insert && dragged_) {
            painter.setPen(QPen(QColor(30, 110, 220), 1, Qt::DashLine));
            painter.drawRect(QRectF(to_widget(current_.topLeft()), to_widget(current_.bottomRight())));
        }
        return;
    }
    painter.save();
    const QRectF w = QRectF(to_widget(r.topLeft()), to_widget(r.bottomRight())).normalized();
    // A band's frame is dashed and an object's is solid.
    painter.setPen(QPen(QColor(30, 110, 220), 1, document_->selection().is_band() ? Qt::DashLine : Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(w);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(30, 110, 220));
    for (const auto& [index, point] : handles())
        painter.drawRect(QRectF(point - QPointF(handle_size / 2, handle_size / 2), QSizeF(handle_size, handle_size)));
    painter.restore();
}

// ---- mouse

int DesignerCanvas::handle_at(QPointF widget) const {
    // The first handle in the list within the grab square wins.
    for (const auto& [index, point] : handles())
        if (std::fabs(point.x() - widget.x()) <= grab_distance && std::fabs(point.y() - widget.y()) <= grab_distance)
            return index;
    return -1;
}

bool DesignerCanvas::on_band_edge(QPointF widget) const {
    const ReportPage* p = page();
    if (!p) return false;
    for (const ReportBand& band : p->bands) {
        const QRectF body = band_rect(*p, band);
        const QPointF bottom = to_widget(body.bottomLeft());
        const double right = to_widget(body.bottomRight()).x();
        // Only the band's bottom edge counts, within half the grab distance and across the band's
        // width.
        if (std::fabs(widget.y() - bottom.y()) <= grab_distance / 2 && widget.x() >= bottom.x() && widget.x() <= right)
            return true;
    }
    return false;
}

void DesignerCanvas::update_cursor(QPointF widget) {
    // While an insert tool is armed, the cursor stays a cross over everything.
    if (insert_kind_) return setCursor(Qt::CrossCursor);
    switch (handle_at(widget)) {
    case 0: case 4: return setCursor(Qt::SizeFDiagCursor);
    case 2: case 6: return setCursor(Qt::SizeBDiagCursor);
    case 1: case 5: return setCursor(Qt::SizeVerCursor);
    case 3: case 7: return setCursor(Qt::SizeHorCursor);
    default: break;
    }
    if (on_band_edge(widget)) return setCursor(Qt::SizeVerCursor);
    // The hit tolerance is turned into design units, so it stays 4 screen pixels at any zoom.
    const DesignerRef hit = hit_test(shown_, document_->current_page(), to_design(widget), grab_distance / zoom_);
    setCursor(hit.is_object() ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event) {
    // Focus is taken on any button, so arrow keys act on what was clicked.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPointF widget = event->position();
    press_ = to_design(widget);
    dragged_ = false;
    const ReportPage* p = page();
    if (!p) return;
    if (insert_kind_) {
        const int band = band_at(*p, press_);
        // A press outside every band starts no drag.
        if (band < 0) return;  // objects are placed on bands
        // The start corner of the new object is snapped within the band it was pressed on.
        press_ = snap_point(press_, band);
        drag_ = Drag::Insert;
        current_ = QRectF(press_, QSizeF());
        return;
    }
    handle_ = handle_at(widget);
    if (handle_ >= 0) {
        // On a selected band, its handle drags the band's height rather than resizing it.
        drag_ = document_->selection().is_band() ? Drag::BandHeight : Drag::Resize;
    } else if (on_band_edge(widget)) {
        int band = -1;
        for (int b = 0; b < p->bands.size(); ++b)
            if (std::fabs(band_rect(*p, p->bands[b]).bottom() - press_.y()) * zoom_ <= grab_distance / 2) band = b;
        document_->select({document_->current_page(), band, -1});
        drag_ = Drag::BandHeight;
        // Handle 5 is the bottom edge.
        handle_ = 5;
    } else {
        const DesignerRef hit = hit_test(shown_, document_->current_page(), press_, grab_distance / zoom_);
        document_->select(hit);
        drag_ = hit.is_object() ? Drag::Move : Drag::None;
    }
    // start_ and current_ start equal, so a click without movement changes nothing.
    start_ = current_ = ref_rect(shown_, document_->selection());
}

QRectF DesignerCanvas::resized(const QRectF& start, int handle, QPointF to) const {
    QRectF r = start;
    const QPointF at = snap_point(to, document_->selection().band);
    // Each handle moves only its own edges. Handle 3, for example, moves only the right edge.
    if (handle == 0 || handle == 6 || handle == 7) r.setLeft(at.x());
    if (handle == 2 || handle == 3 || handle == 4) r.setRight(at.x());
    if (handle == 0 || handle == 1 || handle == 2) r.setTop(at.y());
    if (handle == 4 || handle == 5 || handle == 6) r.setBottom(at.y());
    // Normalising lets a drag past the opposite edge flip the rect instead of giving it a negative
    // size.
    return r.normalized();
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF widget = event->position();
    const QPointF design = to_design(widget);
    emit cursor_moved(design);
    if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::None) {
        update_cursor(widget);
        return;
    }
    // Movement under 3 screen pixels is not a drag, so a plain click never moves anything.
    if (!dragged_ && QLineF(to_widget(press_), widget).length() < 3) return;
    dragged_ = true;
    const ReportPage* p = page();
    if (drag_ == Drag::Move) {
        // The rect follows the mouse delta, moves to the band its centre is over, and then snaps
        // its top-left corner in that band's grid.
        current_ = start_.translated(design - press_);
        const int band = p ? band_at(*p, current_.center()) : -1;
        current_.moveTopLeft(snap_point(current_.topLeft(), band >= 0 ? band : document_->selection().band));
    } else if (drag_ == Drag::Resize) {
        current_ = resized(start_, handle_, design);
        // On a line, odd handles are the ends of a straight line, and the cross dimension is set
        // back to 0.
        if (is_line(designer_object(shown_, document_->selection())) && handle_ % 2 == 1) {
            // a straight line stays straight
            if (handle_ == 3 || handle_ == 7) current_.setHeight(0);
            else current_.setWidth(0);
        }
    } else if (drag_ == Drag::BandHeight) {
        const double bottom = snap_point(design, document_->selection().band).y();
        // Only the bottom moves, never above the top, so the height never goes below 0.
        current_ = QRectF(start_.topLeft(), QPointF(start_.right(), std::max(start_.top(), bottom)));
    } else if (drag_ == Drag::Insert) {
        // No band is passed, so the free corner snaps in the grid of whatever band is under it.
        current_ = QRectF(press_, snap_point(design)).normalized();
    }
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The drag state is reset after finish_drag has run.
    designer_guarded(this, dialogs_, [this] { finish_drag(); });
    drag_ = Drag::None;
    dragged_ = false;
    update_cursor(event->position());
    update();
}

void DesignerCanvas::finish_drag() {
    const DesignerRef selected = document_->selection();
    const ReportObject* object = designer_object(shown_, selected);
    // No edit is made for a click, or for a drag that ends where it started.
    if ((drag_ == Drag::Move || drag_ == Drag::Resize) && dragged_ && object && current_ != start_) {
        const QString text = (drag_ == Drag::Move ? QStringLiteral("Move ") : QStringLiteral("Resize ")) + object->name;
        const QRectF target = current_;
        // place_object returns the object's ref after placing, which may be in another band, and
        // that becomes the selection.
        document_->edit(text, [target](ReportTemplate& r, DesignerRef& s) { s = place_object(r, s, target); });
    } else if (drag_ == Drag::BandHeight && dragged_ && selected.is_band()) {
        const double height = current_.height();
        document_->edit(QStringLiteral("Resize band"), [height](ReportTemplate& r, DesignerRef& s) {
            // The band resized is the one named by the selection.
            set_band_height(r.pages[s.page], s.band, height);
        });
    } else if (drag_ == Drag::Insert && insert_kind_) {
        const ReportPage* p = page();
        const int band = p ? band_at(*p, press_) : -1;
        const ObjectKind kind = *insert_kind_;
        const QRectF drawn = current_;
        // A drag of under 4 pixels in both directions counts as a click, and the new object keeps
        // the size new_object gives it.
        const bool sized = dragged_ && (drawn.width() >= 4 || drawn.height() >= 4);
        const QPointF origin = band_origin(band);
        document_->edit(QStringLiteral("Insert ") + object_title(kind),
                        [&, kind, band, sized, drawn, origin](ReportTemplate& r, DesignerRef& s) {
            // The object's position is the press point relative to its band's origin.
            ReportObject o = new_object(r, kind, press_ - origin);
            if (sized) {
                o.width = drawn.width();
                o.height = drawn.height();
                if (kind == ObjectKind::Line) (o.width >= o.height ? o.height : o.width) = 0;
            }
            s = add_object(r, s.page, band, o);
        });
        // The insert tool is disarmed after each insert.
        set_insert_kind(std::nullopt);
        emit insert_finished();
    }
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const DesignerRef hit = hit_test(shown_, document_->current_page(), to_design(event->position()), grab_distance / zoom_);
    document_->select(hit);
    // edit_text opens the editor only for memo objects, so double-clicks on anything else just
    // select.
    designer_guarded(this, dialogs_, [&] { edit_text(hit); });
}

// ---- keys

void DesignerCanvas::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Delete only emits a request.
    if (key == Qt::Key_Delete) return emit delete_requested();
    if (key == Qt::Key_Escape) {
        if (insert_kind_) {
            set_insert_kind(std::nullopt);
            emit insert_finished();
        } else {
            // With no tool armed, Escape selects the page.
            document_->select({document_->current_page(), -1, -1});
        }
        return;
    }
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return QWidget::keyPressEvent(event);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    designer_guarded(this, dialogs_, [&] {
        if (document_->selection().is_band()) resize_band_by_key(key, modifiers);
        else move_by_key(key, modifiers);
    });
}

void DesignerCanvas::move_by_key(int key, Qt::KeyboardModifiers modifiers) {
    const ReportObject* o = designer_object(document_->report(), document_->selection());
    if (!o) return;
    // Ctrl, or having no snapping, steps by one pixel instead of to the next grid line.
    const bool fine = (modifiers & Qt::ControlModifier) || !snap_ || grid_ <= 0;
    const bool resize = modifiers & Qt::ShiftModifier;
    const int direction = (key == Qt::Key_Right || key == Qt::Key_Down) ? 1 : -1;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    const auto step = [&](double value) { return fine ? value + direction : next_grid_line(value, grid_, direction); };
    const QString name = o->name;
    document_->edit_object(
        (resize ? QStringLiteral("Resize ") : QStringLiteral("Move ")) + name,
        [&](ReportObject& object) {
            // Resizing moves the far edge and keeps the near edge. For example, in fine mode with
            // left 10 and width 30, Right gives width 31. The size never goes below 0.
            if (resize && horizontal) object.width = std::max(0.0, step(object.left + object.width) - object.left);
            else if (resize) object.height = std::max(0.0, step(object.top + object.height) - object.top);
            else if (horizontal) object.left = step(object.left);
            else object.top = step(object.top);
        },
        QStringLiteral("key:") + (resize ? QStringLiteral("size:") : QStringLiteral("move:")) + ref_key(document_->selection()));
}

void DesignerCanvas::resize_band_by_key(int key, Qt::KeyboardModifiers modifiers) {
    // Only Shift+Up and Shift+Down change a band's height.
    if (!(modifiers & Qt::ShiftModifier) || (key != Qt::Key_Up && key != Qt::Key_Down)) return;
    const ReportBand* band = designer_band(document_->report(), document_->selection());
    if (!band) return;
    const bool fine = (modifiers & Qt::ControlModifier) || !snap_ || grid_ <= 0;
    const int direction = key == Qt::Key_Down ? 1 : -1;
    const double height = fine ? band->height + direction : next_grid_line(band->height, grid_, direction);
    document_->edit(QStringLiteral("Resize ") + band->name, [height](ReportTemplate& r, DesignerRef& s) {
        set_band_height(r.pages[s.page], s.band, std::max(0.0, height));
    }, QStringLiteral("key:band:") + ref_key(document_->selection()));
}

// ---- fields dropped from the field list

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry a field are accepted.
    if (event->mimeData()->hasFormat(QLatin1String(field_mime_type))) event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent* event) {
    const ReportPage* p = page();
    // The drop is accepted only over a band, where objects can be placed.
    if (p && band_at(*p, to_design(event->position())) >= 0) event->acceptProposedAction();
    else event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent* event) {
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(QLatin1String(field_mime_type))).split(QLatin1Char('\n'));
    // The payload must split into exactly dataset and field, otherwise the drop is ignored.
    if (parts.size() != 2) return;
    event->acceptProposedAction();
    emit field_dropped(parts[0], parts[1], to_design(event->position()));
}

}  // namespace qurlex::report
