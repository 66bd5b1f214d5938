// The flow of a report run: pages, bands in the engine's order, data bands per record, groups,
// page breaks.

#include "report/Fr3Properties.h"
#include "report/ReportRun.h"
#include "report/ReportStyle.h"

#include <QGuiApplication>
#include <algorithm>
#include <limits>

namespace qurlex::report {

namespace {

// Upper bound on page_number_, checked in start_page, which throws TemplateError past it; it also
// bounds the number of passes of the page-break loop in place.
constexpr int max_pages = 20000;
// Used only by rows_of, which clamps RowCount to 0..max_copies for a band without a dataset, so a
// negative RowCount prints nothing.
constexpr int max_copies = 10000;  // a band printed more often without data comes from a damaged template
// Tolerance in pixels for comparing y_ with data_top_ and bottom_limit_, so rounding does not
// cause a page break; a band that ends 0.005 below the limit still counts as fitting.
constexpr double epsilon = 0.01;

// Nesting depth of a data band, used by plan_page to build the master/detail tree; 0 marks a band
// that is not a data band, which plan_page then leaves out of the tree.
int data_level(BandKind kind) {
    switch (kind) {
    case BandKind::MasterData: return 1;
    case BandKind::DetailData: return 2;
    case BandKind::SubdetailData: return 3;
    case BandKind::DataBand4: return 4;
    case BandKind::DataBand5: return 5;
    case BandKind::DataBand6: return 6;
    default: return 0;
    }
}

// Vertical bands (columns across the page) are not supported: they print nothing rather than run
// as horizontal bands a page high.
bool is_vertical(const ReportBand& band) {
    // Every attribute named Vertical, compared without case, is read in turn, so the last one
    // decides.
    bool vertical = false;
    for (const auto& a : band.extra)
        if (a.name.compare(QLatin1String("Vertical"), Qt::CaseInsensitive) == 0) read_fr3_bool(a.value, vertical);
    return vertical;
}

// Pages shown inside another page through a subreport object are not run on their own.
QSet<QString> subreport_pages(const ReportTemplate& report) {
    // Names are stored lower-cased; run compares them with the page name lower-cased. Only
    // subreport objects lying directly on a page or directly in one of its bands are found.
    QSet<QString> names;
    const auto collect = [&names](const QList<ReportObject>& objects) {
        for (const auto& o : objects)
            if (o.class_name == QLatin1String("TfrxSubreport"))
                for (const auto& a : o.extra)
                    if (a.name == QLatin1String("Page")) names.insert(a.value.toLower());
    };
    for (const auto& p : report.pages) {
        collect(p.objects);
        for (const auto& b : p.bands) collect(b.objects);
    }
    return names;
}

}  // namespace

// Datasets are keyed by lower-cased user name. Null entries are skipped, and when two share a name
// the first one is kept.
ReportRun::ReportRun(std::shared_ptr<const ReportTemplate> report, const QList<const ReportDataSource*>& datasets,
                     const PrepareOptions& options, int total_pages)
    : report_(std::move(report)), options_(options), total_pages_(total_pages) {
    for (const ReportDataSource* d : datasets)
        if (d && !datasets_.contains(d->user_name().toLower())) datasets_.insert(d->user_name().toLower(), d);
}

void ReportRun::run() {
    // A page bound to a dataset is run once per record, with that record made current. A closed
    // dataset gives zero runs, so the page is not printed at all. A page without a dataset, or
    // naming an unknown one, runs once.
    const QSet<QString> sub_pages = subreport_pages(*report_);
    for (const ReportPage& page : report_->pages) {
        if (!page.visible || sub_pages.contains(page.name.toLower())) continue;
        const PagePlan plan = plan_page(page);
        const QString name = effective_dataset_name(page.dataset_name, page.dataset);
        const ReportDataSource* ds = name.isEmpty() ? nullptr : dataset(name);
        if (!ds) {
            run_page(plan);
            continue;
        }
        const int rows = ds->is_open() ? ds->record_count() : 0;
        for (int r = 0; r < rows; ++r) {
            current_record_[ds] = r;
            run_page(plan);
        }
    }
}

// ---- plan --------------------------------------------------------------------------------------

PagePlan ReportRun::plan_page(const ReportPage& page) {
    // bands_by_name is filled with QHash::insert, so among bands with the same name the last one
    // wins. stable_sort keeps template order for bands with the same top.
    PagePlan plan;
    plan.page = &page;
    QList<const ReportBand*> sorted;
    for (const auto& b : page.bands) {
        sorted.append(&b);
        plan.bands_by_name.insert(b.name.toLower(), &b);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const ReportBand* a, const ReportBand* b) { return a->top < b->top; });

    // One data band with the index of its parent in `flat` (-1 for a root) and its nesting level.
    struct Flat {
        DataNode node;
        int parent;
        int level;
    };
    std::vector<Flat> flat;
    // Indices into `flat` of the chain of data bands still open, innermost last.
    std::vector<int> stack;
    // A Header and GroupHeaders seen since the last data band belong to the next data band. A
    // second Header before that band replaces the first.
    const ReportBand* pending_header = nullptr;
    QList<GroupNode> pending_groups;
    // Only the first band of each page role, in top order, is used; later ones of the same kind
    // are ignored.
    const auto set_once = [](const ReportBand*& slot, const ReportBand* b) { if (!slot) slot = b; };
    for (const ReportBand* b : sorted) {
        if (is_vertical(*b)) continue;
        switch (b->kind) {
        case BandKind::ReportTitle: set_once(plan.report_title, b); continue;
        case BandKind::ReportSummary: set_once(plan.report_summary, b); continue;
        case BandKind::PageHeader: set_once(plan.page_header, b); continue;
        case BandKind::PageFooter: set_once(plan.page_footer, b); continue;
        case BandKind::ColumnHeader: set_once(plan.column_header, b); continue;
        case BandKind::ColumnFooter: set_once(plan.column_footer, b); continue;
        case BandKind::Overlay: plan.overlays.append(b); continue;
        case BandKind::Header: pending_header = b; continue;
        case BandKind::GroupHeader: pending_groups.append({b, nullptr}); continue;
        // A Footer goes to the innermost open data band that has no footer yet. When every open
        // band already has one, or none is open, the footer is dropped.
        case BandKind::Footer:
            for (auto it = stack.rbegin(); it != stack.rend(); ++it)
                if (!flat[*it].node.footer) {
                    flat[*it].node.footer = b;
                    data_band_of_.insert(b, flat[*it].node.band);
                    break;
                }
            continue;
        // A GroupFooter closes the innermost group still without a footer. Data bands are searched
        // innermost first and their groups last first; with groups G1, G2 on one band, the first
        // footer goes to G2 and the next to G1.
        case BandKind::GroupFooter: {
            bool attached = false;
            for (auto it = stack.rbegin(); it != stack.rend() && !attached; ++it)
                for (qsizetype g = flat[*it].node.groups.size() - 1; g >= 0 && !attached; --g)
                    if (!flat[*it].node.groups[g].footer) {
                        flat[*it].node.groups[g].footer = b;
                        data_band_of_.insert(b, flat[*it].node.band);
                        group_header_of_.insert(b, flat[*it].node.groups[g].header);
                        attached = true;
                    }
            continue;
        }
        default: break;
        }
        const int level = data_level(b->kind);
        if (level == 0) continue;  // child bands print after their parent; others are not run
        while (!stack.empty() && flat[stack.back()].level >= level) stack.pop_back();
        // A data band with no open band above it becomes a root.
        flat.push_back({DataNode{b, pending_header, nullptr, pending_groups, {}}, stack.empty() ? -1 : stack.back(), level});
        // Group headers are mapped to their data band so aggregates printed in them know which
        // rows to read.
        for (const auto& g : pending_groups) data_band_of_.insert(g.header, b);
        stack.push_back(int(flat.size()) - 1);
        pending_header = nullptr;
        pending_groups.clear();
    }
    // Assemble the tree from the innermost bands outwards.
    for (int i = int(flat.size()) - 1; i >= 0; --i) {
        // Children have higher indices, so each node already holds all its children before it
        // moves into its parent. They were added last-first, and the reverse restores top order.
        std::reverse(flat[i].node.details.begin(), flat[i].node.details.end());
        if (flat[i].parent >= 0) flat[flat[i].parent].node.details.push_back(std::move(flat[i].node));
    }
    // Nodes already moved into a parent have parent >= 0 and are skipped, so only roots are taken.
    for (auto& f : flat)
        if (f.parent < 0) plan.roots.push_back(std::move(f.node));
    return plan;
}

// ---- pages -------------------------------------------------------------------------------------

double ReportRun::printable_height() const {
    // Height in pixels between the top and bottom margins, at least 10. A broken paper size, for
    // example 20 mm with margins of 10 mm each, therefore still gives a usable area.
    const ReportPage& p = *plan_->page;
    return std::max(10.0, (p.paper_height - p.top_margin - p.bottom_margin) * px_per_mm);
}

void ReportRun::run_page(const PagePlan& plan) {
    plan_ = &plan;
    // These counters let the end of the method drop this plan's pages when no data row was
    // printed.
    const qsizetype pages_before = pages_.size();
    const int rows_before = line_total_;
    start_page(true);
    // When the title itself overflowed onto a further page, page_number_ has moved on. In that
    // case the first-page header, column header and free objects are left out.
    const int first_page = page_number_;
    if (plan.report_title) show_band(plan.report_title);
    if (page_number_ == first_page) {
        const ReportPage& p = *plan.page;
        // With title_before_header, start_page held back the first page header, so it prints here,
        // below the title.
        if (p.title_before_header && plan.page_header && plan.page_header->print_on_first_page) show_band(plan.page_header);
        if (plan.column_header) show_band(plan.column_header);
        // Objects lying on the page outside any band are laid out as one band covering the
        // printable area. That band is emitted at its top without moving y_.
        if (!p.objects.isEmpty()) {
            LaidOutBand free;
            ReportBand area;
            area.width = (p.paper_width - p.left_margin - p.right_margin) * px_per_mm;
            area.height = printable_height();
            PreparedItem item;
            const QList<QRectF> places = aligned_places(p.objects, area.width, area.height);
            for (qsizetype k = 0; k < p.objects.size(); ++k)
                if (lay_out_object(p.objects[k], area, places[k], item)) free.items.append(item);
            emit_band(free, 0);
        }
        // Set after the title and headers, so the first data band counts as being on a fresh page.
        data_top_ = y_;
    }
    for (const DataNode& node : plan.roots) run_data(node);
    if (plan.report_summary) show_band(plan.report_summary);
    finish_page(true);
    // Pages are dropped only when the plan has data bands and none printed a row. page_number_ is
    // rewound and outline entries pointing at the dropped pages are removed.
    if (!plan.page->print_if_empty && !plan.roots.empty() && line_total_ == rows_before) {
        page_number_ -= int(pages_.size() - pages_before);
        pages_.resize(pages_before);  // nothing to show on this page
        while (!outline_.isEmpty() && outline_.last().page >= pages_before) outline_.removeLast();
    }
    outline_parents_.clear();
    plan_ = nullptr;
}

void ReportRun::start_page(bool first) {
    // The number is raised before the check, so page max_pages + 1 throws.
    if (++page_number_ > max_pages)
        throw TemplateError(QStringLiteral("The report would have more than %1 pages.").arg(max_pages));
    const ReportPage& p = *plan_->page;
    // A paper side of 1 mm or less gives an A4 page size (210 x 297). The printable height still
    // uses the template's values.
    const bool sane = p.paper_width > 1 && p.paper_height > 1;
    current_ = PreparedPage{sane ? QSizeF(p.paper_width, p.paper_height) : QSizeF(210, 297),
                            QMarginsF(p.left_margin, p.top_margin, p.right_margin, p.bottom_margin), {}};
    if (!pages_.isEmpty()) current_.items.reserve(pages_.last().items.size());  // pages are much alike
    page_open_ = true;
    first_page_of_plan_ = first;
    rows_page_.clear();
    y_ = 0;
    // Room for the page footer and column footer is reserved by laying them out now. On the last
    // page the space stays reserved even where finish_page leaves the footer out.
    bottom_limit_ = printable_height();
    if (plan_->page_footer && plan_->page_footer->visible && (!first || plan_->page_footer->print_on_first_page))
        bottom_limit_ -= layout_band(*plan_->page_footer).height;
    if (plan_->column_footer && plan_->column_footer->visible) bottom_limit_ -= layout_band(*plan_->column_footer).height;
    // Endless pages have practically no limit; the quarter of the maximum keeps sums of heights
    // finite.
    if (p.endless_height) bottom_limit_ = std::numeric_limits<double>::max() / 4;
    // The background needs a known height, so endless pages get none.
    if (!p.endless_height && (fill_color(p.fill, report_->is_fmx).isValid() || p.frame.typ != 0)) {
        // The page's own background and frame, around the printable area.
        PreparedItem background;
        background.kind = PreparedItem::Kind::Band;
        background.name = p.name;
        background.rect = QRectF(p.left_margin * px_per_mm, p.top_margin * px_per_mm,
                                 (p.paper_width - p.left_margin - p.right_margin) * px_per_mm, printable_height());
        background.frame = p.frame;
        background.fill = p.fill;
        current_.items.append(background);
    }
    // While starting_ is set, place never breaks pages, show_band ignores StartNewPage and outline
    // entries get no parent.
    starting_ = true;
    for (const ReportBand* o : plan_->overlays)
        if (!o->print_on_top && o->visible) emit_band(layout_band(*o), 0);
    const ReportBand* header = plan_->page_header;
    // On a first page the header prints here only when it is not held back for the title and has
    // print_on_first_page; otherwise run_page handles it.
    if (header && (!first || (!p.title_before_header && header->print_on_first_page))) show_band(header);
    if (!first) {
        if (plan_->column_header) show_band(plan_->column_header);
        // Headers marked reprint_on_new_page are shown again in the order run_data added them.
        for (const ReportBand* h : QList<const ReportBand*>(reprint_)) show_band(h);
    }
    starting_ = false;
    data_top_ = y_;
}

void ReportRun::finish_page(bool last) {
    // With no page open the call does nothing, so a second finish is harmless.
    if (!page_open_) return;
    starting_ = true;
    const ReportPage& p = *plan_->page;
    if (plan_->column_footer) show_band(plan_->column_footer);
    const ReportBand* footer = plan_->page_footer;
    if (footer && footer->visible && (!first_page_of_plan_ || footer->print_on_first_page) &&
        (!last || footer->print_on_last_page)) {
        const LaidOutBand laid = layout_band(*footer);
        // The footer is pinned to the bottom of the printable area, in the room start_page
        // reserved. On endless pages it follows the last band instead.
        const double at = p.endless_height ? y_ : printable_height() - laid.height;
        emit_band(laid, at);
        if (p.endless_height) y_ += laid.height;
    }
    for (const ReportBand* o : plan_->overlays)
        if (o->print_on_top && o->visible) emit_band(layout_band(*o), 0);
    starting_ = false;
    // An endless page becomes as tall as its margins plus the height used, converted back to
    // millimetres.
    if (p.endless_height) current_.size_mm.setHeight(p.top_margin + p.bottom_margin + y_ / px_per_mm);
    pages_.append(std::move(current_));
    current_ = {};
    page_open_ = false;
}

void ReportRun::new_page() {
    finish_page(false);
    start_page(false);
}

// ---- data --------------------------------------------------------------------------------------

int ReportRun::rows_of(const ReportBand& band, const ReportDataSource*& ds) {
    // Returns the number of rows to print and sets `ds` to the band's dataset, or null. With
    // RowCount 5 and 3 records this gives 3; RowCount 0 gives all records.
    ds = nullptr;
    const QString name = effective_dataset_name(band.dataset_name, band.dataset);
    if (!name.isEmpty()) ds = dataset(name);
    if (!ds) return std::clamp(band.row_count, 0, max_copies);  // no data: RowCount copies, if any
    // A dataset that is not open prints no rows, even with RowCount set.
    if (!ds->is_open()) return 0;
    const int n = ds->record_count();
    return band.row_count > 0 ? std::min(n, band.row_count) : n;
}

bool ReportRun::check_groups(const DataNode& node, int& opened_from) {
    // Every group's value is stored, even after a change is found, so inner groups stay current.
    // With groups Country and City, a change of City alone gives 1; a change of Country gives 0
    // and reopens City too. Values compare as text, and a header with no stored value counts as
    // changed.
    opened_from = -1;
    for (int g = 0; g < node.groups.size(); ++g) {
        const ReportBand* header = node.groups[g].header;
        const QString value = eval(header->condition, header->name).to_text();
        const auto it = group_values_.constFind(header);
        if (opened_from < 0 && (it == group_values_.cend() || *it != value)) opened_from = g;
        group_values_.insert(header, value);
    }
    return opened_from >= 0;
}

void ReportRun::close_groups(const DataNode& node, int from, int record) {
    const ReportBand* band = node.band;
    const ReportDataSource* ds = nullptr;
    // The footers are shown with the last record of the closing group made current, so they read
    // that group's rows and not the row that opens the next one. The current record is restored
    // afterwards.
    rows_of(*band, ds);
    const int keep = ds ? current_record_.value(ds) : 0;
    if (ds) current_record_[ds] = record;
    // Groups close innermost first, down to `from`. Each one cuts the outline back to the depth
    // stored when its header opened; a header with no stored depth leaves the outline as it is.
    for (int g = int(node.groups.size()) - 1; g >= from; --g) {
        close_outline(outline_group_depth_.value(node.groups[g].header, outline_parents_.size()));
        if (node.groups[g].footer) show_band(node.groups[g].footer);
        reprint_.removeAll(node.groups[g].header);
    }
    if (ds) current_record_[ds] = keep;
}

// A master record whose detail bands have nothing to print is left out, unless the band asks
// to be printed all the same.
bool ReportRun::details_have_rows(const DataNode& node) {
    const ReportDataSource* ds = nullptr;
    // Only the RowCount and record count of the direct details are checked; their filters are not
    // evaluated here.
    for (const DataNode& detail : node.details)
        if (rows_of(*detail.band, ds) > 0) return true;
    return false;
}

void ReportRun::run_data(const DataNode& node) {
    const ReportDataSource* ds = nullptr;
    const int rows = rows_of(*node.band, ds);
    // With no rows, neither header nor footer prints.
    if (rows <= 0) return;
    // Marks where this pass's rows start in rows_all_, so footer aggregates cover only this pass,
    // for example the details of one master record.
    scope_start_[node.band] = int(rows_all_[node.band].size());
    // Clearing the stored values makes every group open on the first printed row of each pass.
    for (const auto& g : node.groups) group_values_.remove(g.header);
    int printed = 0;
    int last_record = -1;
    for (int r = 0; r < rows; ++r) {
        if (ds) current_record_[ds] = r;
        // Filtered records count for nothing: no line number, no group change, no aggregate row.
        if (!node.band->filter.trimmed().isEmpty() && !eval(node.band->filter, node.band->name).to_bool()) continue;
        if (!node.details.empty() && !node.band->print_if_detail_empty && !details_have_rows(node)) continue;
        int opened_from = -1;
        if (check_groups(node, opened_from)) {
            if (printed > 0) close_groups(node, opened_from, last_record);
            for (int g = opened_from; g < node.groups.size(); ++g) {
                const ReportBand* header = node.groups[g].header;
                group_start_[header] = int(rows_all_[node.band].size());
                // A StartNewPage group header breaks the page only after the first printed row,
                // and only when the page holds more than its headers. show_band skips StartNewPage
                // for group headers, so this is the only check for them.
                if (header->start_new_page && printed > 0 && y_ > data_top_ + epsilon) new_page();
                outline_group_depth_[header] = outline_parents_.size();
                show_band(header);
                open_outline();
                if (header->reprint_on_new_page) reprint_.append(header);
            }
        }
        // The header prints once, before the first row and after that row's group headers.
        if (printed == 0 && node.header) {
            show_band(node.header);
            if (node.header->reprint_on_new_page) reprint_.append(node.header);
        }
        count_row(node, r);
        // line_ is 1-based within this pass, while line_total_ runs over the whole report.
        line_ = ++printed;
        ++line_total_;
        current_data_band_ = node.band;
        // Outline entries opened by this row and its details are closed after the details have
        // run.
        const qsizetype outline_depth = outline_parents_.size();
        show_band(node.band);
        open_outline();
        for (const DataNode& detail : node.details) run_data(detail);
        close_outline(outline_depth);
        if (node.band->footer_after_each && node.footer) show_band(node.footer);
        last_record = r;
    }
    if (printed == 0) return;
    close_groups(node, 0, last_record);
    // Leaves the last printed record current, so the footer reads the last row.
    if (ds) current_record_[ds] = last_record;
    if (node.footer && !node.band->footer_after_each) show_band(node.footer);
    reprint_.removeAll(node.header);
}

// ---- bands -------------------------------------------------------------------------------------

void ReportRun::show_band(const ReportBand* band, int depth) {
    // Child chains deeper than 64 are taken as a cycle of bands naming each other.
    if (depth > 64) throw TemplateError(QStringLiteral("The child bands of band %1 refer to each other.").arg(band->name));
    // Only a top-level call resets and sets outline_added_, so a child's entry never replaces its
    // parent's for open_outline.
    if (depth == 0) outline_added_ = -1;
    if (band->visible) {
        // StartNewPage is ignored while headers and footers are being placed, on a page holding
        // only its headers, and for group headers, which run_data handles.
        if (band->start_new_page && !starting_ && y_ > data_top_ + epsilon && band->kind != BandKind::GroupHeader)
            new_page();
        // The entry is added before placing, so emit_band can record the page and position the
        // band really lands on.
        const int entry = add_outline(*band);
        place(layout_band(*band));  // a page break on the way shows the page header, with its own entry
        if (depth == 0) outline_added_ = entry;
    }
    // An invisible band's child prints only with print_child_if_invisible. A child name that
    // matches no band prints nothing.
    if (band->child.isEmpty() || (!band->visible && !band->print_child_if_invisible)) return;
    const ReportBand* child = plan_->bands_by_name.value(band->child.toLower());
    if (child) show_band(child, depth + 1);
}

void ReportRun::place(LaidOutBand band) {
    int guard = 0;
    // While headers and footers are being placed, bands are never broken and may run past the
    // limit.
    while (!starting_ && y_ + band.height > bottom_limit_ + epsilon) {
        if (++guard > max_pages) throw TemplateError(QStringLiteral("The report cannot be laid out on pages."));
        // Fresh means the page holds nothing but its headers.
        const bool fresh = y_ <= data_top_ + epsilon;
        // A band that may not split moves whole to the next page, unless the page is fresh.
        if (!fresh && !band.band->allow_split) {
            new_page();
            continue;
        }
        // The band is cut at the height left. The part that fits prints here and the rest goes on
        // to the next page, where the loop checks it again.
        auto [head, rest] = split(band, bottom_limit_ - y_);
        if (head.items.isEmpty() && fresh) break;  // nothing of it fits anywhere: print it whole
        if (!head.items.isEmpty()) emit_band(std::move(head), y_);
        new_page();
        band = std::move(rest);
    }
    const double height = band.height;
    emit_band(std::move(band), y_);
    y_ += height;
}

// An OutlineText is an expression; one with [brackets] is a text with expressions in it. An
// expression that does not read is shown as written rather than ending the run.
int ReportRun::add_outline(const ReportBand& band) {
    QString text;
    for (const auto& a : band.extra)
        if (a.name.compare(QLatin1String("OutlineText"), Qt::CaseInsensitive) == 0) text = a.value;
    if (text.trimmed().isEmpty()) return -1;
    // On an error in the expression, the text stays as written and a warning is recorded once.
    try {
        static const ReportObject plain;
        text = text.contains(QLatin1Char('[')) ? expand_text(plain, text) : eval(text, band.name).to_text();
    } catch (const TemplateError& e) {
        warn(QString::fromStdString(e.what()));
    }
    // Bands of the page itself (headers and footers shown at a page break) belong to no data row.
    const int parent = starting_ || outline_parents_.isEmpty() ? -1 : outline_parents_.last();
    // The page is provisional; emit_band corrects it and sets y when the band is actually placed.
    outline_.append({text, int(pages_.size()), 0, parent});
    outline_pending_.insert(&band, int(outline_.size()) - 1);
    return int(outline_.size()) - 1;
}

void ReportRun::emit_band(LaidOutBand band, double y) {
    const ReportPage& p = *plan_->page;
    const QPointF origin(p.left_margin * px_per_mm, p.top_margin * px_per_mm + y);
    // The first emission of a band fixes its outline entry, so for a split band the first part
    // decides.
    if (const auto pending = outline_pending_.find(band.band); pending != outline_pending_.end()) {
        outline_[*pending].page = int(pages_.size());
        outline_[*pending].y = origin.y();
        outline_pending_.erase(pending);
    }
    for (PreparedItem& item : band.items) {
        // Items move from band-relative coordinates to page coordinates. `y` is measured from the
        // top of the printable area and origin adds the margins in pixels.
        item.rect.translate(origin);
        current_.items.append(std::move(item));
    }
}

// ---- entry point -------------------------------------------------------------------------------

PrepareResult prepare_report(std::shared_ptr<const ReportTemplate> report,
                             const QList<const ReportDataSource*>& datasets, const PrepareOptions& options) {
    PrepareResult result;
    // Text measuring needs a QGuiApplication; without one the result carries only an error.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        result.error = QStringLiteral("The report cannot be prepared without the graphical application (text cannot be measured).");
        return result;
    }
    if (!report || report->pages.isEmpty()) {
        result.error = QStringLiteral("The report template has no report page.");
        return result;
    }
    PrepareOptions fixed = options;
    // One fixed time is used, so Date, Time and Now are the same in both runs.
    if (!fixed.now.isValid()) fixed.now = QDateTime::currentDateTime();
    try {
        // The page count is known only at the end: a run prints the pages so far where a text
        // asks for it, and the count is put in afterwards; where more hangs on it than a number
        // in a text, the pages are prepared a second time with the count known.
        auto run = std::make_unique<ReportRun>(report, datasets, fixed, 0);
        run->run();
        // The first run's pages are used only for their count. A second run, with total_pages
        // known, replaces them.
        if (run->read_page_count() && !run->fill_in_page_count()) {
            const int total_pages = int(run->take_pages().size());
            run = std::make_unique<ReportRun>(report, datasets, fixed, total_pages);
            run->run();
        }
        QList<PreparedPage> pages = run->take_pages();
        result.warnings = run->warnings();
        // With no pages, result.pages stays null and no error is set.
        if (!pages.isEmpty()) {
            result.pages = std::make_shared<PreparedReport>(report, std::move(pages));
            result.pages->set_outline(run->take_outline());
        }
    } catch (const TemplateError& e) {
        result.error = QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        result.error = QStringLiteral("The report cannot be prepared: %1").arg(QString::fromStdString(e.what()));
    }
    return result;
}

}  // namespace qurlex::report
