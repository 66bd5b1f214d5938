#pragma once
// The template model: what a .fr3 report template holds, as plain values.
//
// Positions and sizes of bands and objects are in pixels at 96 dpi (1 mm = 3.77953 px), relative
// to the parent band (objects) or to the printable area of the page (bands, free objects). Paper
// sizes and margins are in millimetres. Colours are kept as the raw integers of the file (see
// decode_color); the file's dialect (VCL or FMX) decides how they read.
//
// Everything the reader does not understand is kept: unknown attributes in `extra`, unknown child
// elements in `unknown_children`, so a template read and written back loses nothing.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qurlex::report {

inline constexpr double px_per_mm = 3.77953;  // 96 dpi pixels per millimetre

struct Fr3Attribute {
    QString name;
    QString value;
    bool operator==(const Fr3Attribute&) const = default;
};
using Fr3AttributeList = QList<Fr3Attribute>;

// One XML element kept as it was read (also the reader's and writer's intermediate tree).
// `position`: for an unknown child kept in a typed parent, how many typed siblings came before it,
// so the writer puts it back in place.
struct Fr3Element {
    QString tag;
    Fr3AttributeList attributes;
    QList<Fr3Element> children;
    int position = 0;

    QString attribute(const QString& name) const;
    bool has_attribute(const QString& name) const;
    void set_attribute(const QString& name, const QString& value);
    bool operator==(const Fr3Element&) const;  // defaulted where the type is complete
};

// Which attributes the file gave an element, so that saving writes back what was read and what
// was changed since, and adds nothing else. Not part of what the template means: two elements that
// differ only here are equal.
struct Fr3ReadState {
    bool from_file = false;
    QSet<QString> names;              // attributes read, in lower case
    QHash<QString, QString> implied;  // unread attributes that reading gave a value (lower-case name -> text)
    bool operator==(const Fr3ReadState&) const { return true; }
};

// Raw colour values of the VCL dialect.
inline constexpr qint64 color_none = 0x1FFFFFFF;  // not drawn
inline constexpr qint64 color_black = 0;
inline constexpr qint64 color_white = 0xFFFFFF;
inline constexpr qint64 color_gray = 0x808080;

struct FontSpec {
    QString name = QStringLiteral("Arial");
    double height = -13;  // negative character height in 96-dpi pixels (-13 = 10 pt)
    int style = 0;        // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    qint64 color = color_black;
    int charset = 1;
    bool operator==(const FontSpec&) const = default;
};

struct FrameSpec {
    int typ = 0;  // bits: 1 left, 2 right, 4 top, 8 bottom
    double width = 1;
    qint64 color = color_black;
    QString style = QStringLiteral("fsSolid");
    bool drop_shadow = false;
    double shadow_width = 4;
    qint64 shadow_color = color_black;
    bool operator==(const FrameSpec&) const = default;
};

// Background: older files give `Color`, newer ones `FillType` + `Fill.*`.
struct FillSpec {
    QString fill_type = QStringLiteral("ftBrush");
    qint64 back_color = color_none;
    qint64 fore_color = color_black;
    QString style = QStringLiteral("bsSolid");
    qint64 legacy_color = color_none;  // the `Color` attribute
    qint64 gradient_start = color_white;
    qint64 gradient_end = color_black;
    QString gradient_style = QStringLiteral("gsHorizontal");
    bool operator==(const FillSpec&) const = default;
};

enum class DisplayKind { Text, Numeric, DateTime, Boolean };

struct DisplayFormat {
    DisplayKind kind = DisplayKind::Text;
    QString format_str;
    QString decimal_separator;   // empty: the locale's
    QString thousand_separator;  // empty: the locale's
    Fr3AttributeList extra;
    bool operator==(const DisplayFormat&) const = default;
};

enum class ObjectKind { Memo, SysMemo, Picture, Line, Shape, Barcode, Barcode2D, Gradient, Other };
enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class StretchMode { DontStretch, ActualHeight, MaxHeight };
enum class ShiftMode { Always, WhenOverlapped, DontShift };
enum class ObjectAlign { None, Left, Right, Center, Width, Bottom, Client };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };
enum class GradientStyle { Horizontal, Vertical, Elliptic, Rectangle, VertCenter, HorizCenter };

// One view (text, picture, line, shape, barcode, gradient, or a kind this engine only keeps).
// One struct for every kind: a field that does not belong to the kind keeps its default.
struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString class_name = QStringLiteral("TfrxMemoView");
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    ObjectAlign align = ObjectAlign::None;
    ShiftMode shift_mode = ShiftMode::Always;
    StretchMode stretch_mode = StretchMode::DontStretch;
    bool visible = true;
    bool printable = true;
    QString dataset_name;  // user name of the bound dataset (`DataSetName`)
    QString dataset;       // host component name (`DataSet`), used when `dataset_name` is empty
    QString data_field;
    QString style_name;    // a <Styles> item
    bool parent_font = true;
    FontSpec font;
    FrameSpec frame;
    FillSpec fill;

    // Text objects (memo, system memo)
    QString text;  // literal text with [expression] parts; lines joined with CR LF
    HAlign h_align = HAlign::Left;
    VAlign v_align = VAlign::Top;
    bool word_wrap = true;
    bool auto_width = false;
    bool allow_expressions = true;
    bool allow_html_tags = false;
    bool hide_zeros = false;
    QString expression_delimiters = QStringLiteral("[,]");
    double rotation = 0;  // degrees counter-clockwise (also barcodes)
    double gap_x = 2, gap_y = 1;
    double line_spacing = 2;
    double char_spacing = 0;
    double paragraph_gap = 0;
    DisplayFormat display_format;
    QList<DisplayFormat> formats;  // one per [expression] when the text holds several

    // Pictures
    QString file_link;
    QString picture_data;  // hex of the embedded picture's property stream, as in the file
    bool stretched = true;
    bool keep_aspect_ratio = true;
    bool center = false;
    bool transparent = false;
    qint64 transparent_color = color_white;

    // Lines and shapes
    bool diagonal = false;
    ShapeKind shape = ShapeKind::Rectangle;
    double curve = 0;

    // Barcodes
    QString bar_type;
    QString expression;
    bool show_text = true;
    double zoom = 1;
    double wide_bar_ratio = 2;
    bool calc_checksum = false;
    qint64 color_bar = color_black;

    // Gradients
    qint64 begin_color = color_white;
    qint64 end_color = color_gray;
    GradientStyle gradient_style = GradientStyle::Horizontal;

    Fr3AttributeList extra;
    QList<Fr3Element> unknown_children;
    Fr3ReadState read_state;
    bool operator==(const ReportObject&) const = default;
};

enum class BandKind {
    ReportTitle, ReportSummary, PageHeader, PageFooter, Header, Footer,
    MasterData, DetailData, SubdetailData, DataBand4, DataBand5, DataBand6,
    GroupHeader, GroupFooter, Child, ColumnHeader, ColumnFooter, Overlay, Other
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    QString class_name = QStringLiteral("TfrxMasterData");
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    QString dataset_name;
    QString dataset;
    int row_count = 0;
    bool stretched = false;
    QString child;      // name of the child band printed right after this one
    QString condition;  // group header expression
    QString filter;     // data band row filter expression
    bool visible = true;
    bool reprint_on_new_page = false;
    bool start_new_page = false;
    bool allow_split = false;
    bool keep_together = false;
    bool print_child_if_invisible = false;
    bool print_if_detail_empty = false;
    bool footer_after_each = false;
    bool print_on_first_page = true;
    bool print_on_last_page = true;
    bool print_on_top = false;  // overlay drawn over everything
    bool parent_font = true;
    FontSpec font;
    FrameSpec frame;
    FillSpec fill;
    QList<ReportObject> objects;
    Fr3AttributeList extra;
    QList<Fr3Element> unknown_children;
    Fr3ReadState read_state;
    bool operator==(const ReportBand&) const = default;
};

struct ReportPage {
    QString name;
    double paper_width = 210, paper_height = 297;  // mm, orientation applied
    int paper_size = 9;                            // Windows paper code: 9 = A4, 256 = custom
    bool landscape = false;
    double left_margin = 10, right_margin = 10, top_margin = 10, bottom_margin = 10;
    bool title_before_header = true;
    bool print_if_empty = true;
    bool endless_height = false;
    bool visible = true;
    QString dataset_name;
    QString dataset;
    FontSpec font;
    FrameSpec frame;
    FillSpec fill;
    QList<ReportBand> bands;
    QList<ReportObject> objects;  // objects placed on the page outside any band
    Fr3AttributeList extra;
    QList<Fr3Element> unknown_children;
    Fr3ReadState read_state;
    bool operator==(const ReportPage&) const = default;
};

struct DatasetRef {
    QString dataset;
    QString dataset_name;
    Fr3AttributeList extra;
    bool operator==(const DatasetRef&) const = default;
};

// A report variable. A name starting with a space is a category header, not a variable.
struct ReportVariable {
    QString name;
    QString value;  // expression text
    Fr3AttributeList extra;
    bool operator==(const ReportVariable&) const = default;
};

struct ReportStyle {
    QString name;
    FontSpec font;
    FrameSpec frame;
    FillSpec fill;
    Fr3AttributeList extra;
    bool operator==(const ReportStyle&) const = default;
};

struct ReportTemplate {
    bool is_fmx = false;  // FMX dialect: colours are ARGB
    QString version;
    QString script_language = QStringLiteral("PascalScript");
    QString script_text;
    QString printer = QStringLiteral("Default");
    QString prop_data;  // root hex blob (older files list their datasets there)
    QList<DatasetRef> datasets;
    QList<ReportVariable> variables;
    QList<ReportStyle> styles;
    QList<ReportPage> pages;
    Fr3AttributeList extra;
    QList<Fr3Element> unknown_children;
    Fr3ReadState read_state;
    bool operator==(const ReportTemplate&) const = default;
};

// A new empty template as the designer starts it: one A4 portrait page (paper code 9), 10 mm
// margins, default font Arial 10 pt.
ReportTemplate make_new_report();

// Dataset user names the template lists (<Datasets>, the root hex blob), in order, no duplicates.
QStringList listed_dataset_names(const ReportTemplate& report);

// Name of a band's or object's dataset: `DataSetName`, else `DataSet`.
QString effective_dataset_name(const QString& dataset_name, const QString& dataset);

}  // namespace qurlex::report
