/*
 * Two tree widgets over report data. The field list is filled from data sources by set_datasets;
 * field items carry dataset and field names in item data roles, which a double-click turns into
 * field_activated and a drag packs into a "dataset\nfield" mime payload. The report tree mirrors
 * the current page of a DesignerDocument, with a packed DesignerRef on each item: rebuild runs on
 * every document change, show_selection moves the current item to the document's selection, and
 * take_selection sends the user's choice back. The filling_ flag keeps the tree's own current-item
 * changes during rebuild or show_selection from feeding back into select.
 */
#include "reportwindows/DesignerTrees.h"

#include "reportwindows/DesignerCanvas.h"

#include <QHeaderView>
#include <QMimeData>

namespace qurlex::report {

namespace {

// dataset_role and field_role are set only on field children, not on dataset headers, so an empty
// dataset_role marks a non-field item; ref_role holds a packed DesignerRef in the report tree.
constexpr int dataset_role = Qt::UserRole;
constexpr int field_role = Qt::UserRole + 1;
constexpr int ref_role = Qt::UserRole + 2;

// Stored as a three-int list so that QVariant equality in show_selection compares page, band and
// object; -1 stands for no band or no object, e.g. {0, -1, -1} for page 0 itself.
QVariant pack(const DesignerRef& r) { return QList<QVariant>{r.page, r.band, r.object}; }

DesignerRef unpack(const QVariant& v) {
    const QList<QVariant> l = v.toList();
    // Anything but a three-item list, including an item with no ref_role data, unpacks to a
    // default DesignerRef.
    return l.size() == 3 ? DesignerRef{l[0].toInt(), l[1].toInt(), l[2].toInt()} : DesignerRef{};
}

}  // namespace

DesignerFieldList::DesignerFieldList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("FieldList"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setToolTip(QStringLiteral("Double-click a field to put it into the selected text, or drag it onto a band"));
    connect(this, &QTreeWidget::itemDoubleClicked, this, &DesignerFieldList::activate);
}

void DesignerFieldList::set_datasets(const QList<const ReportDataSource*>& datasets) {
    clear();
    for (const ReportDataSource* d : datasets) {
        if (!d) continue;
        auto* top = new QTreeWidgetItem(this, {d->user_name()});
        // Headers are enabled but neither selectable nor draggable, and having no dataset_role
        // they are ignored by activate and mimeData.
        top->setFlags(Qt::ItemIsEnabled);
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        // Only the header text changes here; the children below still come from field_names, as
        // for an open source.
        if (!d->is_open()) top->setText(0, d->user_name() + QStringLiteral("  (no fields)"));
        for (const QString& field : d->field_names()) {
            auto* item = new QTreeWidgetItem(top, {field});
            item->setData(0, dataset_role, d->user_name());
            item->setData(0, field_role, field);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        top->setExpanded(true);
    }
}

// Walks two levels and returns the first match, so a field name repeated within one source
// resolves to its first item.
QTreeWidgetItem* DesignerFieldList::field_item(const QString& dataset, const QString& field) const {
    for (int t = 0; t < topLevelItemCount(); ++t)
        for (int c = 0; c < topLevelItem(t)->childCount(); ++c) {
            QTreeWidgetItem* item = topLevelItem(t)->child(c);
            if (item->data(0, dataset_role).toString() == dataset && item->data(0, field_role).toString() == field)
                return item;
        }
    return nullptr;
}

QString DesignerFieldList::dataset_of(const QTreeWidgetItem* item) {
    return item ? item->data(0, dataset_role).toString() : QString();
}

QString DesignerFieldList::field_of(const QTreeWidgetItem* item) {
    return item ? item->data(0, field_role).toString() : QString();
}

void DesignerFieldList::activate(QTreeWidgetItem* item) {
    const QString dataset = dataset_of(item);
    // Headers have no dataset, so a double-click on them emits nothing.
    if (!dataset.isEmpty()) emit field_activated(dataset, field_of(item));
}

QStringList DesignerFieldList::mimeTypes() const { return {QLatin1String(field_mime_type)}; }

QMimeData* DesignerFieldList::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Only the first dragged item is used; returning null for a header means Qt starts no drag.
    if (items.isEmpty() || items[0]->data(0, dataset_role).toString().isEmpty()) return nullptr;
    auto* data = new QMimeData;
    // For dataset Orders and field Total the payload is "Orders\nTotal", encoded as UTF-8.
    const QString packed = items[0]->data(0, dataset_role).toString() + QLatin1Char('\n') +
                           items[0]->data(0, field_role).toString();
    data->setData(QLatin1String(field_mime_type), packed.toUtf8());
    return data;
}

DesignerReportTree::DesignerReportTree(DesignerDocument* document, QWidget* parent)
    : QTreeWidget(parent), document_(document) {
    setObjectName(QStringLiteral("ReportTree"));
    setHeaderHidden(true);
    // Every document change clears and refills the whole tree, while a selection change only moves
    // the current item.
    connect(document_, &DesignerDocument::changed, this, &DesignerReportTree::rebuild);
    connect(document_, &DesignerDocument::selection_changed, this, &DesignerReportTree::show_selection);
    connect(this, &QTreeWidget::currentItemChanged, this, &DesignerReportTree::take_selection);
    rebuild();
}

void DesignerReportTree::rebuild() {
    // clear() and the new items move the current item and emit currentItemChanged; filling_ makes
    // take_selection ignore those, so a rebuild does not change the document's selection.
    filling_ = true;
    clear();
    const int page_index = document_->current_page();
    const ReportPage* page = designer_page(document_->report(), {page_index, -1, -1});
    if (page) {
        auto* root = new QTreeWidgetItem(this, {page->name.isEmpty() ? QStringLiteral("Page") : page->name});
        root->setData(0, ref_role, pack({page_index, -1, -1}));
        const auto add_object = [](QTreeWidgetItem* parent, const ReportObject& o, const DesignerRef& ref) {
            auto* item = new QTreeWidgetItem(parent, {o.name + QStringLiteral("  (") + object_title(o.kind) + QLatin1Char(')')});
            item->setData(0, ref_role, pack(ref));
        };
        // Bands are listed in design order, but each ref keeps the band's index in page->bands, so
        // tree order and stored index can differ.
        for (int b : bands_in_design_order(*page)) {
            const ReportBand& band = page->bands[b];
            auto* item = new QTreeWidgetItem(root, {band_title(band.kind) + QStringLiteral(": ") + band.name});
            item->setData(0, ref_role, pack({page_index, b, -1}));
            for (int o = 0; o < band.objects.size(); ++o) add_object(item, band.objects[o], {page_index, b, o});
        }
        // Objects placed directly on the page (band -1) come after all bands under the root.
        for (int o = 0; o < page->objects.size(); ++o) add_object(root, page->objects[o], {page_index, -1, o});
        expandAll();
    }
    filling_ = false;
    show_selection();
}

void DesignerReportTree::show_selection() {
    const QVariant wanted = pack(document_->selection());
    filling_ = true;
    // Picks the first item whose packed ref equals the selection; if none matches, the current
    // item is left as it was.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->data(0, ref_role) == wanted) {
            setCurrentItem(*it);
            scrollToItem(*it);
            break;
        }
    filling_ = false;
}

void DesignerReportTree::take_selection() {
    // currentItem() is null right after clear(); an item with no ref data unpacks to a default
    // DesignerRef.
    if (filling_ || !currentItem()) return;
    document_->select(unpack(currentItem()->data(0, ref_role)));
}

}  // namespace qurlex::report
