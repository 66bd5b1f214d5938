#pragma once
// Inside of preparing (not for use outside src/report): one run of a template over the datasets.
// The work is split over three files: ReportRun.cpp (the flow of pages and bands),
// ReportBandLayout.cpp (laying out one band: object contents, stretching, shifting, splitting) and
// ReportRunContext.cpp (what expressions read: fields, variables, aggregates).

#include "report/ReportEngine.h"
#include "report/ReportExpression.h"
#include "report/ReportPicture.h"

#include <QHash>
#include <QSet>
#include <stdexcept>
#include <vector>

namespace qurlex::report {

// A real error of the template: ends the run with its message.
struct TemplateError : std::runtime_error {
    explicit TemplateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct GroupNode {
    const ReportBand* header = nullptr;
    const ReportBand* footer = nullptr;
};

// A data band with the bands that belong to it.
struct DataNode {
    const ReportBand* band = nullptr;
    const ReportBand* header = nullptr;
    const ReportBand* footer = nullptr;
    QList<GroupNode> groups;  // outermost first
    std::vector<DataNode> details;
};

// A template page sorted into the roles of its bands.
struct PagePlan {
    const ReportPage* page = nullptr;
    const ReportBand* report_title = nullptr;
    const ReportBand* report_summary = nullptr;
    const ReportBand* page_header = nullptr;
    const ReportBand* page_footer = nullptr;
    const ReportBand* column_header = nullptr;
    const ReportBand* column_footer = nullptr;
    QList<const ReportBand*> overlays;
    std::vector<DataNode> roots;
    QHash<QString, const ReportBand*> bands_by_name;  // lower-case names
};

// A band laid out for printing: its height and its items, placed relative to the band's top-left.
struct LaidOutBand {
    const ReportBand* band = nullptr;
    double height = 0;
    QList<PreparedItem> items;
};

// Boxes of `objects` in an area of `width` x `height` once their `Align` is applied (ReportBandLayout.cpp).
QList<QRectF> aligned_places(const QList<ReportObject>& objects, double width, double height);

class ReportRun : public ExpressionContext {
public:
    ReportRun(std::shared_ptr<const ReportTemplate> report, const QList<const ReportDataSource*>& datasets,
              const PrepareOptions& options, int total_pages);
    // Runs every page of the template. Throws TemplateError.
    void run();
    QList<PreparedPage> take_pages() { return std::move(pages_); }
    QList<OutlineEntry> take_outline() { return std::move(outline_); }
    QStringList warnings() const { return warnings_; }
    // Whether the run printed or used the page count (TotalPages) before it was known.
    bool read_page_count() const { return page_count_reads_ > 0; }
    // After a run without the page count: puts the count where the memos print it. False, with the
    // pages left as they were, when anything else hangs on it (a condition, a sum, a text whose
    // lines or size would change): the pages must then be prepared again with the count known.
    bool fill_in_page_count();

    std::optional<ReportValue> field(const QString& dataset, const QString& field) override;
    std::optional<ReportValue> variable(const QString& name) override;
    std::optional<ReportValue> aggregate(const QString& function, const ExprNode* expr, const QString& band,
                                         int flags) override;
    void warn(const QString& message) override;

private:
    // ---- flow (ReportRun.cpp)
    PagePlan plan_page(const ReportPage& page);
    void run_page(const PagePlan& plan);
    void start_page(bool first);
    void finish_page(bool last);
    void new_page();
    void run_data(const DataNode& node);
    bool details_have_rows(const DataNode& node);
    // Evaluates the group conditions for the current record; `opened_from` is the outermost group
    // that starts here (-1: none).
    bool check_groups(const DataNode& node, int& opened_from);
    void close_groups(const DataNode& node, int from, int record);
    void show_band(const ReportBand* band, int depth = 0);
    void place(LaidOutBand band);
    void emit_band(LaidOutBand band, double y);
    int rows_of(const ReportBand& band, const ReportDataSource*& dataset);
    double printable_height() const;
    // The outline: an entry for a band with an OutlineText, under the entries still open.
    // Returns the entry's index, -1 for a band without an OutlineText.
    int add_outline(const ReportBand& band);
    void open_outline() { if (outline_added_ >= 0) outline_parents_.append(outline_added_); }
    void close_outline(qsizetype depth) { if (outline_parents_.size() > depth) outline_parents_.resize(depth); }

    // ---- one band (ReportBandLayout.cpp)
    LaidOutBand layout_band(const ReportBand& band);
    // False for objects that print nothing (invisible, or of a kind this engine does not draw).
    // `place`: the object's box in the band once aligned (aligned_places).
    bool lay_out_object(const ReportObject& o, const ReportBand& band, const QRectF& place, PreparedItem& item);
    void apply_highlight(PreparedItem& item, const ReportObject& o);
    void fill_memo(PreparedItem& item, const ReportObject& o, const ReportBand& band);
    void fit_width_to_text(PreparedItem& item, const ReportObject& o, const RichText& rich);
    void fill_picture(PreparedItem& item, const ReportObject& o);
    void fill_barcode(PreparedItem& item, const ReportObject& o);
    void resolve_style(PreparedItem& item, const ReportObject& o, const ReportBand& band) const;
    std::pair<LaidOutBand, LaidOutBand> split(const LaidOutBand& band, double at) const;

    // ---- expressions (ReportRunContext.cpp)
    ReportValue eval(const QString& expression, const QString& where);
    // `page_count`: where the text prints the page count as it stands (see PageCountSlots) is added
    // there, when the count is not known yet.
    QString expand_text(const ReportObject& o, const QString& text,
                        QList<std::pair<qsizetype, qsizetype>>* page_count = nullptr);
    QString object_value_text(const ReportObject& o);
    const ReportDataSource* dataset(const QString& name);
    void count_row(const DataNode& node, int record);
    QList<int> aggregate_rows(const QString& band_name, const ReportBand*& data_band);

    std::shared_ptr<const ReportTemplate> report_;
    PrepareOptions options_;
    int total_pages_ = 0;
    int page_count_reads_ = 0;  // TotalPages read while total_pages_ was not known
    int page_count_slots_ = 0;  // of those, reads recorded in a PageCountSlots
    QHash<QString, const ReportDataSource*> datasets_;  // lower-case names
    QHash<const ReportDataSource*, int> current_record_;
    QHash<QString, ExprPtr> parsed_;
    QSet<QString> variables_in_use_;  // guards report variables that refer to themselves
    PictureCache pictures_;
    QHash<const ReportObject*, QImage> embedded_;
    QHash<QString, std::shared_ptr<const BarcodeSymbol>> barcodes_;
    QStringList warnings_;
    QSet<QString> warned_;

    // Page state.
    QList<PreparedPage> pages_;
    PreparedPage current_;
    const PagePlan* plan_ = nullptr;
    bool page_open_ = false;
    int page_number_ = 0;
    double y_ = 0;            // next band's top, from the printable area's top
    double data_top_ = 0;     // y_ after the page's headers: a band there is on a fresh page
    double bottom_limit_ = 0; // lowest y_ a band may reach (above the page footer)
    bool first_page_of_plan_ = true;
    bool starting_ = false;   // placing page headers and footers: no page breaks
    QList<const ReportBand*> reprint_;  // headers printed again on each new page
    const ReportBand* band_in_layout_ = nullptr;

    // Rows printed, for Line, Line# and the aggregates.
    QHash<const ReportBand*, QList<int>> rows_all_;
    QHash<const ReportBand*, QList<int>> rows_page_;
    QHash<const ReportBand*, int> scope_start_;  // index into rows_all_ where the band's footer scope starts
    QHash<const ReportBand*, int> group_start_;  // group header -> index into rows_all_ of its data band
    QHash<const ReportBand*, const ReportBand*> data_band_of_;  // footer/group footer -> its data band
    QHash<const ReportBand*, const ReportBand*> group_header_of_;  // group footer -> its group header
    QHash<const ReportBand*, QString> group_values_;  // group header -> last condition value
    QHash<QString, QList<TextPart>> split_texts_;
    const ReportBand* current_data_band_ = nullptr;
    QList<OutlineEntry> outline_;
    QList<int> outline_parents_;               // open entries, innermost last
    QHash<const ReportBand*, qsizetype> outline_group_depth_;  // group header -> depth before it
    int outline_added_ = -1;                   // entry of the band shown last (-1: none)
    QHash<const ReportBand*, int> outline_pending_;  // entries whose band has not been placed yet
    int line_ = 0;         // row number within the current data band
    int line_total_ = 0;   // running row number
};

}  // namespace qurlex::report
