#pragma once
// What the report designer does to a template, as free functions on the template model: where
// bands and objects stand on the design page, what lies under a point, unique names, adding and
// removing bands and objects, moving an object into another band, grid snapping and the field
// expressions the field list inserts.
//
// Design coordinates are 96-dpi pixels from the paper's top-left corner. A band stands at its
// `top` below the printable area's top (the file keeps the designer's layout there); the engine
// only uses that value to order the bands, so the designer may move bands down to make room.

#include "report/Fr3Model.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace qurlex::report {

// What is selected on a design page: an object of a band (band >= 0, object >= 0), a band
// (object < 0), an object placed directly on the page (band < 0, object >= 0) or the page itself.
struct DesignerRef {
    int page = 0;
    int band = -1;
    int object = -1;
    bool is_object() const { return object >= 0; }
    bool is_band() const { return band >= 0 && object < 0; }
    bool is_page() const { return band < 0 && object < 0; }
    bool operator==(const DesignerRef&) const = default;
};

inline constexpr double band_gap = 20;            // free space above a band, for its caption
inline constexpr double band_caption_height = 17;  // caption strip drawn in that space
inline constexpr double default_band_height = 24;

// Access through a ref; null when the ref does not point into the template.
const ReportPage* designer_page(const ReportTemplate& report, const DesignerRef& ref);
ReportPage* designer_page(ReportTemplate& report, const DesignerRef& ref);
const ReportBand* designer_band(const ReportTemplate& report, const DesignerRef& ref);
ReportBand* designer_band(ReportTemplate& report, const DesignerRef& ref);
const ReportObject* designer_object(const ReportTemplate& report, const DesignerRef& ref);
ReportObject* designer_object(ReportTemplate& report, const DesignerRef& ref);
bool ref_is_valid(const ReportTemplate& report, const DesignerRef& ref);

// ---- geometry (design coordinates)
QPointF printable_origin(const ReportPage& page);
double printable_width(const ReportPage& page);  // px
QRectF band_rect(const ReportPage& page, const ReportBand& band);
// Rect of the band's or page's object; a line keeps its zero width or height.
QRectF object_rect(const ReportPage& page, const ReportBand* band, const ReportObject& object);
QRectF ref_rect(const ReportTemplate& report, const DesignerRef& ref);
// The paper, made taller when bands reach below it.
QRectF design_page_rect(const ReportPage& page);
// Indexes of the page's bands from the top of the design page down.
QList<int> bands_in_design_order(const ReportPage& page);

// The object under `point` (the one drawn last wins; lines are hit within `tolerance`), else the
// band whose body or caption holds the point, else the page.
DesignerRef hit_test(const ReportTemplate& report, int page, QPointF point, double tolerance = 3);
// The top-most object under `point` that prints (invisible ones are passed over); object -1 when none.
DesignerRef visible_object_at(const ReportTemplate& report, int page, QPointF point);
// A text object that shows no text, only its frame and fill (a table cell, a row's frame).
bool is_frame_only(const ReportObject& object);
// `text` with `insert` put in at `index` (0-based; moved past an [expression] or to the nearer end
// of a word it would split),
// with a blank before and after where it would touch other text.
QString insert_with_blanks(const QString& text, int index, const QString& insert);
// Where a new text object dropped at `at` (band coordinates) goes on band `band`, inside the
// frame-only object `cell` when given: filling the column between the objects or lines left and
// right of the point on that row, or, in open space, at the point with the usual width.
QRectF new_text_rect(const ReportPage& page, int band, QPointF at, const DesignerRef& cell);
// Index of the band whose body holds `point`, or -1.
int band_at(const ReportPage& page, QPointF point);

// ---- names
// Name prefix of a class: TfrxMemoView -> Memo, TfrxMasterData -> MasterData.
QString name_prefix(const QString& class_name);
// The prefix followed by the lowest number no band or object of the template is called.
QString unique_name(const ReportTemplate& report, const QString& prefix);
// True when a band or object other than `except` is called `name` (without regard to case).
bool name_in_use(const ReportTemplate& report, const QString& name, const DesignerRef& except = {-1, -1, -1});
// How the designer calls a band kind: "Master Data", "Page Footer"...
QString band_title(BandKind kind);
QString object_title(ObjectKind kind);

// ---- editing
// A new object of `kind` with the designer's defaults, its top-left at `position` (band
// coordinates). Memos take their parent's font (Arial 10 pt on a new report).
ReportObject new_object(const ReportTemplate& report, ObjectKind kind, QPointF position);
// Appends `object` to the band (or the page when `band` < 0) and returns its ref.
DesignerRef add_object(ReportTemplate& report, int page, int band, const ReportObject& object);
// Adds a band of `kind` where the designer stacks it: title and headers of the page at the top,
// summary and footers at the bottom, headers and group headers right above the selected data
// band, data bands, footers and child bands right below the selected band (a new child band
// becomes the selected band's child). Bands below are moved down to make room.
DesignerRef add_band(ReportTemplate& report, int page, BandKind kind, const DesignerRef& selected);
// Removes a band (with its objects), an object or nothing (page refs). Child links to a removed
// band are cleared; the bands below a removed band move up into its place.
void remove_at(ReportTemplate& report, const DesignerRef& ref);
// Changes a band's height and moves the bands below down when they would overlap it.
void set_band_height(ReportPage& page, int band, double height);
// Moves the bands below `band` down so that none overlaps the one above it.
void make_room_below(ReportPage& page, int band);
// Gives a band's or page's object a new rect (design coordinates). An object of a band whose
// centre lands in another band moves into that band. Returns the object's new ref.
DesignerRef place_object(ReportTemplate& report, const DesignerRef& ref, const QRectF& design_rect);
// Sets paper size, orientation and margins; bands that filled the old printable width fill the new.
void set_page_layout(ReportPage& page, double paper_width, double paper_height, int paper_size, bool landscape,
                     double left, double top, double right, double bottom);

// Paper sizes the designer offers (portrait, mm) with their Windows paper codes.
struct PaperSize {
    QString name;
    int code;
    double width, height;
};
const QList<PaperSize>& paper_sizes();
// The code of a paper of this size in either orientation; 256 (custom) when none matches.
int paper_size_code(double width, double height);

// ---- data
// `[Tool Table."TOOL_NO"]`
QString field_expression(const QString& dataset, const QString& field);
// Lists the dataset in the template's <Datasets> when the template does not name it yet.
void ensure_dataset_listed(ReportTemplate& report, const QString& user_name);
// The component name the program gives a dataset: "Tool Table" -> "frxToolTable".
QString dataset_component_name(const QString& user_name);

// ---- grid
double snap_to_grid(double value, double grid);
// The next grid line after `value` in `direction` (+1 or -1).
double next_grid_line(double value, double grid, int direction);

}  // namespace qurlex::report
