/*
 * Builds the attribute tables that tie each .fr3 attribute name to a field of the template model,
 * plus the class tables and defaults used when an element is read. Each table entry pairs a name
 * with a reader that parses text into the field, a writer that formats it back, an equality test
 * between two owners and a write rule. Small factories make entries per value type from an
 * accessor lambda, and shared groups cover font, frame, fill and geometry. Tables are
 * function-local statics built on first call and searched case-insensitively by name. The default
 * makers start from the model's VCL defaults and convert them to ARGB for FMX files.
 */
#include "report/Fr3Properties.h"

#include <utility>

namespace qurlex::report {

// ---- value codecs ------------------------------------------------------------------------------

bool read_fr3_double(const QString& text, double& value) {
    // Both decimal separators are accepted: "12,5" and " 12.5 " each read as 12.5.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);  // QString::toDouble always uses the C locale
    // On failure the field keeps its previous value, usually its default; the same holds for every
    // reader below.
    if (ok) value = v;
    return ok;
}

QString write_fr3_double(double value) {
    if (value == 0) return QStringLiteral("0");  // also turns -0 into 0
    // Fixed notation with shortest round-trip precision avoids exponents and trailing zeros: 3.5
    // gives "3.5", 12 gives "12", 0.0000001 gives "0.0000001".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

bool read_fr3_bool(const QString& text, bool& value) {
    const QString t = text.trimmed();
    // Only True or False in any letter case, after trimming; "1" or "yes" fails and leaves value
    // unchanged.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) value = true;
    else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) value = false;
    else return false;
    return true;
}

namespace {

// Writes the capitalised spelling that read_fr3_bool accepts, so written values read back.
QString write_bool(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

bool read_int(const QString& text, int& value) {
    bool ok = false;
    // Decimal digits only after trimming; text such as "1.0", or a number outside int range,
    // fails.
    const int v = text.trimmed().toInt(&ok);
    if (ok) value = v;
    return ok;
}

bool read_int64(const QString& text, qint64& value) {
    bool ok = false;
    // Colours read as plain decimal 64-bit integers, negative values included.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok) value = v;
    return ok;
}

// ---- property factories ------------------------------------------------------------------------
// `access` is a generic lambda returning a reference to the field, for const and non-const owners.

#define FIELD(member) [](auto& o) -> auto& { return o.member; }

// The entry is built from, in order, the attribute name, a reader returning whether the text
// parsed, a writer, an equality test on the same field of two owners, and the write rule; the
// accessor is copied into each lambda.
template <class Owner, class Access>
Fr3Property<Owner> double_prop(const char* name, Access access, WriteRule rule = WriteRule::IfChanged) {
    return {QString::fromLatin1(name),
            [access](Owner& o, const QString& v) { return read_fr3_double(v, access(o)); },
            [access](const Owner& o) { return write_fr3_double(access(o)); },
            [access](const Owner& a, const Owner& b) { return access(a) == access(b); }, rule};
}

template <class Owner, class Access>
Fr3Property<Owner> int_prop(const char* name, Access access, WriteRule rule = WriteRule::IfChanged) {
    return {QString::fromLatin1(name),
            [access](Owner& o, const QString& v) { return read_int(v, access(o)); },
            [access](const Owner& o) { return QString::number(access(o)); },
            [access](const Owner& a, const Owner& b) { return access(a) == access(b); }, rule};
}

template <class Owner, class Access>
Fr3Property<Owner> color_prop(const char* name, Access access, WriteRule rule = WriteRule::IfChanged) {
    // Colours are written back as the same plain decimal integers they were read as.
    return {QString::fromLatin1(name),
            [access](Owner& o, const QString& v) { return read_int64(v, access(o)); },
            [access](const Owner& o) { return QString::number(access(o)); },
            [access](const Owner& a, const Owner& b) { return access(a) == access(b); }, rule};
}

template <class Owner, class Access>
Fr3Property<Owner> bool_prop(const char* name, Access access, WriteRule rule = WriteRule::IfChanged) {
    return {QString::fromLatin1(name),
            [access](Owner& o, const QString& v) { return read_fr3_bool(v, access(o)); },
            [access](const Owner& o) { return write_bool(access(o)); },
            [access](const Owner& a, const Owner& b) { return access(a) == access(b); }, rule};
}

template <class Owner, class Access>
Fr3Property<Owner> text_prop(const char* name, Access access, WriteRule rule = WriteRule::IfChanged) {
    // Text is stored as given, without trimming, and reading never fails, so an empty attribute
    // clears the field.
    return {QString::fromLatin1(name),
            [access](Owner& o, const QString& v) { access(o) = v; return true; },
            [access](const Owner& o) { return access(o); },
            [access](const Owner& a, const Owner& b) { return access(a) == access(b); }, rule};
}

// Enumerations are Delphi identifiers; an unknown identifier is kept as an unknown attribute.
template <class E>
using EnumNames = std::vector<std::pair<E, const char*>>;

template <class Owner, class E, class Access>
Fr3Property<Owner> enum_prop(const char* name, Access access, EnumNames<E> names) {
    // Matching is case-insensitive on the trimmed text. The name list is copied into both lambdas,
    // so the entry keeps its own copy, and enum entries always use the IfChanged rule.
    return {QString::fromLatin1(name),
            [access, names](Owner& o, const QString& v) {
                for (const auto& [value, text] : names)
                    if (v.trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
                        access(o) = value;
                        return true;
                    }
                return false;
            },
            [access, names](const Owner& o) {
                // A value missing from the list writes an empty string.
                for (const auto& [value, text] : names)
                    if (value == access(o)) return QString::fromLatin1(text);
                return QString();
            },
            [access](const Owner& a, const Owner& b) { return access(a) == access(b); },
            WriteRule::IfChanged};
}

// Each table maps model enum values to the identifiers written in the file; the first entry whose
// identifier matches the text wins.
const EnumNames<HAlign> halign_names{{HAlign::Left, "haLeft"}, {HAlign::Right, "haRight"},
                                     {HAlign::Center, "haCenter"}, {HAlign::Block, "haBlock"}};
const EnumNames<VAlign> valign_names{{VAlign::Top, "vaTop"}, {VAlign::Bottom, "vaBottom"},
                                     {VAlign::Center, "vaCenter"}};
const EnumNames<StretchMode> stretch_names{{StretchMode::DontStretch, "smDontStretch"},
                                           {StretchMode::ActualHeight, "smActualHeight"},
                                           {StretchMode::MaxHeight, "smMaxHeight"}};
const EnumNames<ShiftMode> shift_names{{ShiftMode::Always, "smAlways"},
                                       {ShiftMode::WhenOverlapped, "smWhenOverlapped"},
                                       {ShiftMode::DontShift, "smDontShift"}};
const EnumNames<ObjectAlign> align_names{
    {ObjectAlign::None, "baNone"},   {ObjectAlign::Left, "baLeft"},     {ObjectAlign::Right, "baRight"},
    {ObjectAlign::Center, "baCenter"}, {ObjectAlign::Width, "baWidth"}, {ObjectAlign::Bottom, "baBottom"},
    {ObjectAlign::Client, "baClient"}};
const EnumNames<ShapeKind> shape_names{
    {ShapeKind::Rectangle, "skRectangle"}, {ShapeKind::RoundRectangle, "skRoundRectangle"},
    {ShapeKind::Ellipse, "skEllipse"},     {ShapeKind::Triangle, "skTriangle"},
    {ShapeKind::Diamond, "skDiamond"},     {ShapeKind::Diagonal1, "skDiagonal1"},
    {ShapeKind::Diagonal2, "skDiagonal2"}};
const EnumNames<GradientStyle> gradient_names{
    {GradientStyle::Horizontal, "gsHorizontal"}, {GradientStyle::Vertical, "gsVertical"},
    {GradientStyle::Elliptic, "gsElliptic"},     {GradientStyle::Rectangle, "gsRectangle"},
    {GradientStyle::VertCenter, "gsVertCenter"}, {GradientStyle::HorizCenter, "gsHorizCenter"}};
const EnumNames<DisplayKind> display_kind_names{
    {DisplayKind::Text, "fkText"}, {DisplayKind::Numeric, "fkNumeric"},
    {DisplayKind::DateTime, "fkDateTime"}, {DisplayKind::Boolean, "fkBoolean"}};
// Orientation maps onto the page's landscape flag: poLandscape sets it, and poPortrait clears it.
const EnumNames<bool> orientation_names{{false, "poPortrait"}, {true, "poLandscape"}};

// Moves the group's entries onto the end, keeping table order as built.
template <class Owner>
void append(std::vector<Fr3Property<Owner>>& to, std::vector<Fr3Property<Owner>> more) {
    for (auto& p : more) to.push_back(std::move(p));
}

// ---- shared groups -----------------------------------------------------------------------------

template <class Owner>
std::vector<Fr3Property<Owner>> font_group(bool with_parent_font) {
    // With ParentFont present, the font attributes use the FontGroup rule and ParentFont gets its
    // own rule; pages and styles pass false and get ordinary IfChanged font attributes.
    const WriteRule r = with_parent_font ? WriteRule::FontGroup : WriteRule::IfChanged;
    std::vector<Fr3Property<Owner>> v{
        int_prop<Owner>("Font.Charset", FIELD(font.charset), r),
        color_prop<Owner>("Font.Color", FIELD(font.color), r),
        double_prop<Owner>("Font.Height", FIELD(font.height), r),
        text_prop<Owner>("Font.Name", FIELD(font.name), r),
        int_prop<Owner>("Font.Style", FIELD(font.style), r),
    };
    // The requires check keeps the ParentFont entry from being compiled for owners without a
    // parent_font field, such as pages and styles.
    if constexpr (requires(Owner o) { o.parent_font; })
        if (with_parent_font) v.push_back(bool_prop<Owner>("ParentFont", FIELD(parent_font), WriteRule::ParentFont));
    return v;
}

template <class Owner>
std::vector<Fr3Property<Owner>> frame_group() {
    // Frame attributes all take the default IfChanged rule.
    return {
        int_prop<Owner>("Frame.Typ", FIELD(frame.typ)),
        double_prop<Owner>("Frame.Width", FIELD(frame.width)),
        color_prop<Owner>("Frame.Color", FIELD(frame.color)),
        text_prop<Owner>("Frame.Style", FIELD(frame.style)),
        bool_prop<Owner>("Frame.DropShadow", FIELD(frame.drop_shadow)),
        double_prop<Owner>("Frame.ShadowWidth", FIELD(frame.shadow_width)),
        color_prop<Owner>("Frame.ShadowColor", FIELD(frame.shadow_color)),
    };
}

template <class Owner>
std::vector<Fr3Property<Owner>> fill_group() {
    // Both the newer FillType and Fill.* attributes and the older Color attribute are listed, each
    // bound to its own field, so either form survives a round trip.
    return {
        text_prop<Owner>("FillType", FIELD(fill.fill_type)),
        color_prop<Owner>("Fill.BackColor", FIELD(fill.back_color)),
        color_prop<Owner>("Fill.ForeColor", FIELD(fill.fore_color)),
        text_prop<Owner>("Fill.Style", FIELD(fill.style)),
        color_prop<Owner>("Fill.StartColor", FIELD(fill.gradient_start)),
        color_prop<Owner>("Fill.EndColor", FIELD(fill.gradient_end)),
        text_prop<Owner>("Fill.GradientStyle", FIELD(fill.gradient_style)),
        color_prop<Owner>("Color", FIELD(fill.legacy_color)),
    };
}

template <class Owner>
std::vector<Fr3Property<Owner>> geometry_group() {
    // Position and size use the Always rule, while Name is written only when changed.
    return {
        text_prop<Owner>("Name", FIELD(name)),
        double_prop<Owner>("Left", FIELD(left), WriteRule::Always),
        double_prop<Owner>("Top", FIELD(top), WriteRule::Always),
        double_prop<Owner>("Width", FIELD(width), WriteRule::Always),
        double_prop<Owner>("Height", FIELD(height), WriteRule::Always),
    };
}

template <class Owner>
std::vector<Fr3Property<Owner>> display_format_group(const char* k, const char* f, const char* d, const char* t) {
    // Attribute names are parameters so the same four fields can be bound under other spellings;
    // the format item table passes the bare names.
    return {
        enum_prop<Owner, DisplayKind>(k, FIELD(kind), display_kind_names),
        text_prop<Owner>(f, FIELD(format_str)),
        text_prop<Owner>(d, FIELD(decimal_separator)),
        text_prop<Owner>(t, FIELD(thousand_separator)),
    };
}

// ---- object tables -----------------------------------------------------------------------------

std::vector<Fr3Property<ReportObject>> view_properties(bool style_is_name) {
    using O = ReportObject;
    // Every object table starts from this common view table: geometry, layout flags, data binding,
    // then style, font, frame and fill.
    std::vector<Fr3Property<O>> v = geometry_group<O>();
    append(v, {
        enum_prop<O, ObjectAlign>("Align", FIELD(align), align_names),
        enum_prop<O, ShiftMode>("ShiftMode", FIELD(shift_mode), shift_names),
        enum_prop<O, StretchMode>("StretchMode", FIELD(stretch_mode), stretch_names),
        bool_prop<O>("Visible", FIELD(visible)),
        bool_prop<O>("Printable", FIELD(printable)),
        text_prop<O>("DataSet", FIELD(dataset)),
        text_prop<O>("DataSetName", FIELD(dataset_name)),
        text_prop<O>("DataField", FIELD(data_field)),
    });
    // Style is a style name for most views; gradients reuse that attribute for their direction and
    // so pass false.
    if (style_is_name) v.push_back(text_prop<O>("Style", FIELD(style_name)));
    append(v, font_group<O>(true));
    append(v, frame_group<O>());
    append(v, fill_group<O>());
    return v;
}

std::vector<Fr3Property<ReportObject>> memo_properties() {
    using O = ReportObject;
    std::vector<Fr3Property<O>> v = view_properties(true);
    // The memo's display format attributes are listed with their DisplayFormat prefix rather than
    // through display_format_group.
    append(v, {
        text_prop<O>("Text", FIELD(text)),
        text_prop<O>("Memo.Text", FIELD(text), WriteRule::Never),  // very old files; written as Text
        enum_prop<O, HAlign>("HAlign", FIELD(h_align), halign_names),
        enum_prop<O, VAlign>("VAlign", FIELD(v_align), valign_names),
        bool_prop<O>("WordWrap", FIELD(word_wrap)),
        bool_prop<O>("AutoWidth", FIELD(auto_width)),
        bool_prop<O>("AllowExpressions", FIELD(allow_expressions)),
        bool_prop<O>("AllowHTMLTags", FIELD(allow_html_tags)),
        bool_prop<O>("HideZeros", FIELD(hide_zeros)),
        text_prop<O>("ExpressionDelimiters", FIELD(expression_delimiters)),
        double_prop<O>("Rotation", FIELD(rotation)),
        double_prop<O>("GapX", FIELD(gap_x)),
        double_prop<O>("GapY", FIELD(gap_y)),
        double_prop<O>("LineSpacing", FIELD(line_spacing)),
        double_prop<O>("CharSpacing", FIELD(char_spacing)),
        double_prop<O>("ParagraphGap", FIELD(paragraph_gap)),
        enum_prop<O, DisplayKind>("DisplayFormat.Kind", FIELD(display_format.kind), display_kind_names),
        text_prop<O>("DisplayFormat.FormatStr", FIELD(display_format.format_str)),
        text_prop<O>("DisplayFormat.DecimalSeparator", FIELD(display_format.decimal_separator)),
        text_prop<O>("DisplayFormat.ThousandSeparator", FIELD(display_format.thousand_separator)),
    });
    return v;
}

std::vector<Fr3Property<ReportObject>> picture_properties() {
    using O = ReportObject;
    std::vector<Fr3Property<O>> v = view_properties(true);
    // Picture.PropData holds the embedded picture as the hex text found in the file, not decoded
    // here.
    append(v, {
        text_prop<O>("FileLink", FIELD(file_link)),
        text_prop<O>("Picture.PropData", FIELD(picture_data)),
        bool_prop<O>("Stretched", FIELD(stretched)),
        bool_prop<O>("KeepAspectRatio", FIELD(keep_aspect_ratio)),
        bool_prop<O>("Center", FIELD(center)),
        bool_prop<O>("Transparent", FIELD(transparent)),
        color_prop<O>("TransparentColor", FIELD(transparent_color)),
    });
    return v;
}

std::vector<Fr3Property<ReportObject>> line_shape_properties() {
    using O = ReportObject;
    std::vector<Fr3Property<O>> v = view_properties(true);
    append(v, {
        bool_prop<O>("Diagonal", FIELD(diagonal)),
        enum_prop<O, ShapeKind>("Shape", FIELD(shape), shape_names),
        double_prop<O>("Curve", FIELD(curve)),
    });
    return v;
}

std::vector<Fr3Property<ReportObject>> barcode_properties() {
    using O = ReportObject;
    std::vector<Fr3Property<O>> v = view_properties(true);
    // Barcodes share the memo's text, rotation and h_align fields under the same attribute names.
    append(v, {
        text_prop<O>("BarType", FIELD(bar_type)),
        text_prop<O>("Expression", FIELD(expression)),
        text_prop<O>("Text", FIELD(text)),
        bool_prop<O>("ShowText", FIELD(show_text)),
        double_prop<O>("Zoom", FIELD(zoom)),
        double_prop<O>("Rotation", FIELD(rotation)),
        double_prop<O>("WideBarRatio", FIELD(wide_bar_ratio)),
        bool_prop<O>("CalcCheckSum", FIELD(calc_checksum)),
        color_prop<O>("ColorBar", FIELD(color_bar)),
        enum_prop<O, HAlign>("HAlign", FIELD(h_align), halign_names),
    });
    return v;
}

std::vector<Fr3Property<ReportObject>> gradient_properties() {
    using O = ReportObject;
    std::vector<Fr3Property<O>> v = view_properties(false);  // `Style` is the gradient's direction
    append(v, {
        color_prop<O>("BeginColor", FIELD(begin_color)),
        color_prop<O>("EndColor", FIELD(end_color)),
        enum_prop<O, GradientStyle>("Style", FIELD(gradient_style), gradient_names),
    });
    return v;
}

}  // namespace

// ---- tables ------------------------------------------------------------------------------------

template <class Owner>
Fr3PropertyTable<Owner>::Fr3PropertyTable(std::vector<Fr3Property<Owner>> properties)
    : properties_(std::move(properties)) {
    // Keys are lower-cased names mapped to positions; if two entries share a name, insert keeps
    // the later position.
    for (int i = 0; i < int(properties_.size()); ++i) index_.insert(properties_[i].name.toLower(), i);
}

template <class Owner>
const Fr3Property<Owner>* Fr3PropertyTable<Owner>::find(const QString& name) const {
    // The query is lower-cased too, so Font.Name and font.name find the same entry; null for a
    // name the table does not know.
    const auto it = index_.constFind(name.toLower());
    return it == index_.cend() ? nullptr : &properties_[*it];
}

// Each table is built once, on first call, and shared afterwards; C++ makes that first
// initialisation thread-safe.
const Fr3PropertyTable<ReportObject>& object_properties(ObjectKind kind) {
    static const Fr3PropertyTable<ReportObject> memo(memo_properties());
    static const Fr3PropertyTable<ReportObject> picture(picture_properties());
    static const Fr3PropertyTable<ReportObject> line_shape(line_shape_properties());
    static const Fr3PropertyTable<ReportObject> barcode(barcode_properties());
    static const Fr3PropertyTable<ReportObject> gradient(gradient_properties());
    static const Fr3PropertyTable<ReportObject> other(view_properties(true));
    switch (kind) {
    case ObjectKind::Memo:
    // System memos read like memos; lines and shapes share one table, as do 1D and 2D barcodes.
    case ObjectKind::SysMemo: return memo;
    case ObjectKind::Picture: return picture;
    case ObjectKind::Line:
    case ObjectKind::Shape: return line_shape;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D: return barcode;
    case ObjectKind::Gradient: return gradient;
    case ObjectKind::Other: break;
    }
    // Other, and any value the switch does not list, gets the plain view table.
    return other;
}

const Fr3PropertyTable<ReportBand>& band_properties() {
    using B = ReportBand;
    static const Fr3PropertyTable<B> table([] {
        // Band table order: geometry, data binding and printing flags, then font with ParentFont,
        // frame and fill.
        std::vector<Fr3Property<B>> v = geometry_group<B>();
        append(v, {
            text_prop<B>("DataSet", FIELD(dataset)),
            text_prop<B>("DataSetName", FIELD(dataset_name)),
            int_prop<B>("RowCount", FIELD(row_count)),
            bool_prop<B>("Stretched", FIELD(stretched)),
            text_prop<B>("Child", FIELD(child)),
            text_prop<B>("Condition", FIELD(condition)),
            text_prop<B>("Filter", FIELD(filter)),
            bool_prop<B>("Visible", FIELD(visible)),
            bool_prop<B>("ReprintOnNewPage", FIELD(reprint_on_new_page)),
            bool_prop<B>("StartNewPage", FIELD(start_new_page)),
            bool_prop<B>("AllowSplit", FIELD(allow_split)),
            bool_prop<B>("KeepTogether", FIELD(keep_together)),
            bool_prop<B>("PrintChildIfInvisible", FIELD(print_child_if_invisible)),
            bool_prop<B>("PrintIfDetailEmpty", FIELD(print_if_detail_empty)),
            bool_prop<B>("FooterAfterEach", FIELD(footer_after_each)),
            bool_prop<B>("PrintOnFirstPage", FIELD(print_on_first_page)),
            bool_prop<B>("PrintOnLastPage", FIELD(print_on_last_page)),
            bool_prop<B>("PrintOnTop", FIELD(print_on_top)),
        });
        append(v, font_group<B>(true));
        append(v, frame_group<B>());
        append(v, fill_group<B>());
        return v;
    }());
    return table;
}

const Fr3PropertyTable<ReportPage>& page_properties() {
    using P = ReportPage;
    static const Fr3PropertyTable<P> table([] {
        // Pages have no geometry group; their size comes from the paper and margin attributes.
        std::vector<Fr3Property<P>> v{
            text_prop<P>("Name", FIELD(name)),
            enum_prop<P, bool>("Orientation", FIELD(landscape), orientation_names),
            double_prop<P>("PaperWidth", FIELD(paper_width), WriteRule::Always),
            double_prop<P>("PaperHeight", FIELD(paper_height), WriteRule::Always),
            int_prop<P>("PaperSize", FIELD(paper_size), WriteRule::Always),
            double_prop<P>("LeftMargin", FIELD(left_margin), WriteRule::Always),
            double_prop<P>("RightMargin", FIELD(right_margin), WriteRule::Always),
            double_prop<P>("TopMargin", FIELD(top_margin), WriteRule::Always),
            double_prop<P>("BottomMargin", FIELD(bottom_margin), WriteRule::Always),
            bool_prop<P>("TitleBeforeHeader", FIELD(title_before_header)),
            bool_prop<P>("PrintIfEmpty", FIELD(print_if_empty)),
            bool_prop<P>("EndlessHeight", FIELD(endless_height)),
            bool_prop<P>("Visible", FIELD(visible)),
            text_prop<P>("DataSet", FIELD(dataset)),
            text_prop<P>("DataSetName", FIELD(dataset_name)),
        };
        // Pages have no ParentFont, so their font attributes are written only when changed.
        append(v, font_group<P>(false));
        append(v, frame_group<P>());
        append(v, fill_group<P>());
        return v;
    }());
    return table;
}

const Fr3PropertyTable<ReportTemplate>& report_properties() {
    using R = ReportTemplate;
    // Root values such as the script text and printer are flat dotted attribute names on the root
    // element.
    static const Fr3PropertyTable<R> table(std::vector<Fr3Property<R>>{
        text_prop<R>("Version", FIELD(version)),
        bool_prop<R>("ReportOptions.IsFMXReport", FIELD(is_fmx)),
        text_prop<R>("PrintOptions.Printer", FIELD(printer)),
        text_prop<R>("PropData", FIELD(prop_data)),
        text_prop<R>("ScriptLanguage", FIELD(script_language)),
        text_prop<R>("ScriptText.Text", FIELD(script_text)),
    });
    return table;
}

const Fr3PropertyTable<DatasetRef>& dataset_properties() {
    using D = DatasetRef;
    static const Fr3PropertyTable<D> table(std::vector<Fr3Property<D>>{
        text_prop<D>("DataSet", FIELD(dataset)),
        text_prop<D>("DataSetName", FIELD(dataset_name)),
    });
    return table;
}

const Fr3PropertyTable<ReportVariable>& variable_properties() {
    using V = ReportVariable;
    static const Fr3PropertyTable<V> table(std::vector<Fr3Property<V>>{
        text_prop<V>("Name", FIELD(name)),
        text_prop<V>("Value", FIELD(value)),
    });
    return table;
}

const Fr3PropertyTable<ReportStyle>& style_properties() {
    using S = ReportStyle;
    static const Fr3PropertyTable<S> table([] {
        // Styles carry a name plus the font, frame and fill groups, without ParentFont.
        std::vector<Fr3Property<S>> v{text_prop<S>("Name", FIELD(name))};
        append(v, font_group<S>(false));
        append(v, frame_group<S>());
        append(v, fill_group<S>());
        return v;
    }());
    return table;
}

const Fr3PropertyTable<DisplayFormat>& format_item_properties() {
    // Items of an object's formats list use the bare attribute names, without the DisplayFormat
    // prefix.
    static const Fr3PropertyTable<DisplayFormat> table(
        display_format_group<DisplayFormat>("Kind", "FormatStr", "DecimalSeparator", "ThousandSeparator"));
    return table;
}

#undef FIELD

// The constructor and find are defined in this file, so each owner type used elsewhere is
// instantiated here; a new owner type needs its own line.
template class Fr3PropertyTable<ReportObject>;
template class Fr3PropertyTable<ReportBand>;
template class Fr3PropertyTable<ReportPage>;
template class Fr3PropertyTable<ReportTemplate>;
template class Fr3PropertyTable<DatasetRef>;
template class Fr3PropertyTable<ReportVariable>;
template class Fr3PropertyTable<ReportStyle>;
template class Fr3PropertyTable<DisplayFormat>;

// ---- classes -----------------------------------------------------------------------------------

const QHash<QString, ObjectClass>& object_classes() {
    // Maps file class names to object kinds with an optional hook that adjusts fresh defaults;
    // TfrxBarcode2DView sets its bar type to bcCodeQR, and the other classes take the plain
    // defaults.
    static const QHash<QString, ObjectClass> classes{
        {QStringLiteral("TfrxMemoView"), {ObjectKind::Memo, nullptr}},
        {QStringLiteral("TfrxSysMemoView"), {ObjectKind::SysMemo, nullptr}},
        {QStringLiteral("TfrxPictureView"), {ObjectKind::Picture, nullptr}},
        {QStringLiteral("TfrxLineView"), {ObjectKind::Line, nullptr}},
        {QStringLiteral("TfrxShapeView"), {ObjectKind::Shape, nullptr}},
        {QStringLiteral("TfrxBarCodeView"), {ObjectKind::Barcode, nullptr}},
        {QStringLiteral("TfrxBarcode2DView"),
         {ObjectKind::Barcode2D, [](ReportObject& o) { o.bar_type = QStringLiteral("bcCodeQR"); }}},
        {QStringLiteral("TfrxGradientView"), {ObjectKind::Gradient, nullptr}},
    };
    return classes;
}

const QHash<QString, BandKind>& band_classes() {
    // Every BandKind appears once here, with TfrxNullBand standing for Other.
    static const QHash<QString, BandKind> classes{
        {QStringLiteral("TfrxReportTitle"), BandKind::ReportTitle},
        {QStringLiteral("TfrxReportSummary"), BandKind::ReportSummary},
        {QStringLiteral("TfrxPageHeader"), BandKind::PageHeader},
        {QStringLiteral("TfrxPageFooter"), BandKind::PageFooter},
        {QStringLiteral("TfrxHeader"), BandKind::Header},
        {QStringLiteral("TfrxFooter"), BandKind::Footer},
        {QStringLiteral("TfrxMasterData"), BandKind::MasterData},
        {QStringLiteral("TfrxDetailData"), BandKind::DetailData},
        {QStringLiteral("TfrxSubdetailData"), BandKind::SubdetailData},
        {QStringLiteral("TfrxDataBand4"), BandKind::DataBand4},
        {QStringLiteral("TfrxDataBand5"), BandKind::DataBand5},
        {QStringLiteral("TfrxDataBand6"), BandKind::DataBand6},
        {QStringLiteral("TfrxGroupHeader"), BandKind::GroupHeader},
        {QStringLiteral("TfrxGroupFooter"), BandKind::GroupFooter},
        {QStringLiteral("TfrxChild"), BandKind::Child},
        {QStringLiteral("TfrxColumnHeader"), BandKind::ColumnHeader},
        {QStringLiteral("TfrxColumnFooter"), BandKind::ColumnFooter},
        {QStringLiteral("TfrxOverlay"), BandKind::Overlay},
        {QStringLiteral("TfrxNullBand"), BandKind::Other},
    };
    return classes;
}

QString band_class_name(BandKind kind) {
    const auto& classes = band_classes();
    // Reverse lookup by linear scan; since each kind has one class name, the result does not
    // depend on hash order.
    for (auto it = classes.cbegin(); it != classes.cend(); ++it)
        if (it.value() == kind) return it.key();
    return QStringLiteral("TfrxNullBand");
}

QString object_class_name(ObjectKind kind) {
    const auto& classes = object_classes();
    // ObjectKind::Other has no class in the table, so it maps to the TfrxView fallback.
    for (auto it = classes.cbegin(); it != classes.cend(); ++it)
        if (it.value().kind == kind) return it.key();
    return QStringLiteral("TfrxView");
}

namespace {

// FMX colours are ARGB: opaque black, white, gray; "none" is fully transparent (0).
constexpr qint64 fmx_black = -16777216;  // FF000000
constexpr qint64 fmx_white = -1;
constexpr qint64 fmx_gray = -8355712;  // FF808080
constexpr qint64 fmx_none = 0;

// Only the four model default colours are translated, and any other value passes through
// unchanged: color_white 0xFFFFFF becomes -1, while 0x123456 stays 0x123456.
qint64 fmx_of(qint64 vcl) {
    switch (vcl) {
    case color_black: return fmx_black;
    case color_white: return fmx_white;
    case color_gray: return fmx_gray;
    case color_none: return fmx_none;
    default: return vcl;
    }
}

template <class T>
void use_fmx_colors(T& o) {
    o.font.color = fmx_of(o.font.color);
    o.frame.color = fmx_of(o.frame.color);
    o.frame.shadow_color = fmx_of(o.frame.shadow_color);
    o.fill.back_color = fmx_of(o.fill.back_color);
    o.fill.fore_color = fmx_of(o.fill.fore_color);
    o.fill.legacy_color = fmx_of(o.fill.legacy_color);
    o.fill.gradient_start = fmx_of(o.fill.gradient_start);
    o.fill.gradient_end = fmx_of(o.fill.gradient_end);
}

}  // namespace

ReportObject default_object(const QString& class_name, bool fmx) {
    ReportObject o;
    o.class_name = class_name;
    const auto it = object_classes().constFind(class_name);
    // An unknown class name keeps its name but gets kind Other and no init hook.
    o.kind = it == object_classes().cend() ? ObjectKind::Other : it->kind;
    // The hook runs before the FMX conversion, so any default colour it set would be converted as
    // well.
    if (it != object_classes().cend() && it->init) it->init(o);
    if (fmx) {
        use_fmx_colors(o);
        // Object-only colours are converted here, since use_fmx_colors covers only font, frame and
        // fill.
        o.transparent_color = fmx_of(o.transparent_color);
        o.color_bar = fmx_of(o.color_bar);
        o.begin_color = fmx_of(o.begin_color);
        o.end_color = fmx_of(o.end_color);
    }
    return o;
}

ReportBand default_band(const QString& class_name, bool fmx) {
    ReportBand b;
    b.class_name = class_name;
    // An unknown class name gives kind Other and keeps the given class name.
    b.kind = band_classes().value(class_name, BandKind::Other);
    if (fmx) use_fmx_colors(b);
    return b;
}

ReportPage default_page(bool fmx) {
    // Page and style defaults differ from the model's only in their FMX colours.
    ReportPage p;
    if (fmx) use_fmx_colors(p);
    return p;
}

ReportStyle default_style(bool fmx) {
    ReportStyle s;
    if (fmx) use_fmx_colors(s);
    return s;
}

}  // namespace qurlex::report
