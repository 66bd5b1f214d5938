// The property panel: its groups and how they show the selection. The edits are in
// DesignerPanelEdits.cpp.

#include "reportwindows/DesignerPanel.h"

#include "report/ReportStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qurlex::report {

namespace {

// With keyboard tracking off, valueChanged fires on Enter or focus loss rather than on every
// keystroke; acceleration speeds up held arrow steps.
QDoubleSpinBox* number_box(const QString& name, double low, double high, const QString& suffix, int decimals = 2) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    box->setAccelerated(true);
    return box;
}

QCheckBox* check_box(const QString& text, const QString& name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

// Each item carries its value as user data, which select_data looks up with findData.
QComboBox* choice_box(const QString& name, const QList<QPair<QString, QVariant>>& choices) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const auto& [text, value] : choices) box->addItem(text, value);
    return box;
}

QToolButton* color_button(const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIconSize(QSize(36, 14));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

// An invalid colour means none and is drawn as a red diagonal on white. The colour is also stored
// in the button's dynamic "color" property, so it can be read back from the button.
void show_color(QToolButton* button, const QColor& color) {
    QPixmap swatch(36, 14);
    swatch.fill(Qt::white);
    QPainter p(&swatch);
    if (color.isValid()) {
        p.fillRect(swatch.rect(), color);
    } else {
        p.setPen(QColor(200, 60, 60));
        p.drawLine(0, 13, 35, 0);
    }
    p.setPen(QColor(120, 120, 120));
    p.drawRect(0, 0, 35, 13);
    p.end();
    button->setIcon(QIcon(swatch));
    button->setToolTip(color.isValid() ? color.name() : QStringLiteral("None"));
    button->setProperty("color", color);
}

// The text is written only when it differs, so refreshing during an edit does not reset the cursor
// of the line being typed in.
void set_text(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

// The value is written only when it differs by more than 1e-9, so a refresh with the same value
// leaves the box untouched.
void set_value(QDoubleSpinBox* box, double value) {
    if (std::fabs(box->value() - value) > 1e-9) box->setValue(value);
}

// A string value the list does not offer, such as a frame style or dataset name from the template,
// is appended and selected so it is shown rather than lost. A missing non-string value gives index
// -1, which clears the selection.
void select_data(QComboBox* box, const QVariant& value) {
    int index = box->findData(value);
    if (index < 0 && value.typeId() == QMetaType::QString) {
        box->addItem(value.toString(), value);  // a value of the template the list does not offer
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Zero margins let the row line up with the form's other fields.
QHBoxLayout* row_layout(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}

// The 1D types offered in the type box; fill_kind appends an object's own type when it is missing
// here.
const QStringList& bar_types() {
    static const QStringList types{
        "bcCode128", "bcCode128A", "bcCode128B", "bcCode128C", "bcCode39", "bcCode39Extended", "bcCode93",
        "bcCode93Extended", "bcCode_2_5_interleaved", "bcCode_2_5_industrial", "bcCode_2_5_matrix", "bcCodeCodabar",
        "bcCodeMSI", "bcCodePostNet", "bcCodeEAN8", "bcCodeEAN13", "bcCodeUPC_A", "bcCodeUPC_E0", "bcCodeUPC_E1",
        "bcCodeEAN128A", "bcCodeEAN128B", "bcCodeEAN128C"};
    return types;
}

const QStringList& bar_types_2d() {
    static const QStringList types{"bcCodeQR", "bcCodeDataMatrix", "bcCodePDF417", "bcCodeAztec", "bcCodeMaxiCode"};
    return types;
}

}  // namespace

// build must create the widgets before the connect_* calls wire them. fill then runs on every
// document change and every selection change, and once here so the panel shows the current
// selection from the start.
DesignerPropertyPanel::DesignerPropertyPanel(DesignerDocument* document, const DesignerDialogs* dialogs, QWidget* parent)
    : QScrollArea(parent), document_(document), dialogs_(dialogs) {
    setObjectName(QStringLiteral("PropertyPanel"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    build();
    connect_general();
    connect_text_and_font();
    connect_frame_and_fill();
    connect_kinds();
    connect_band();
    connect_page();
    connect(document_, &DesignerDocument::changed, this, &DesignerPropertyPanel::fill);
    connect(document_, &DesignerDocument::selection_changed, this, &DesignerPropertyPanel::fill);
    fill();
}

// The names feed the band dataset box that fill_band rebuilds, so the panel is refilled to show
// them.
void DesignerPropertyPanel::set_dataset_names(const QStringList& names) {
    dataset_names_ = names;
    fill();
}

// ---- building

QGroupBox* DesignerPropertyPanel::add_group(const QString& title, const QString& name, QFormLayout*& form) {
    // `form` is an out parameter set to the group's new form layout. The box is appended to the
    // scroll area's content layout, so build must have installed the content widget first.
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setContentsMargins(8, 6, 8, 6);
    form->setVerticalSpacing(4);
    widget()->layout()->addWidget(box);
    return box;
}

// The groups stack in call order; the closing stretch keeps them at the top when there is spare
// height.
void DesignerPropertyPanel::build() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    setWidget(content);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("PropertyTitle"));
    title_->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px 4px;"));
    layout->addWidget(title_);
    build_general();
    build_text();
    build_font();
    build_frame_and_fill();
    build_picture_and_barcode();
    build_shape_and_gradient();
    build_band();
    build_page();
    layout->addStretch(1);
}

void DesignerPropertyPanel::build_general() {
    general_box_ = add_group(QStringLiteral("General"), QStringLiteral("GeneralGroup"), general_form_);
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("PropName"));
    general_form_->addRow(QStringLiteral("Name"), name_);
    // geometry_ is indexed Left, Top, Width, Height. show_groups hides the first three for bands,
    // which leaves only Height.
    const QString names[4] = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height")};
    for (int i = 0; i < 4; ++i) {
        geometry_[i] = number_box(QStringLiteral("Prop") + names[i], -2000, 5000, QStringLiteral(" mm"));
        general_form_->addRow(names[i], geometry_[i]);
    }
    visible_ = check_box(QStringLiteral("Visible"), QStringLiteral("PropVisible"));
    general_form_->addRow(QString(), visible_);
}

void DesignerPropertyPanel::build_text() {
    QFormLayout* form = nullptr;
    text_box_ = add_group(QStringLiteral("Text"), QStringLiteral("TextGroup"), form);
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("PropText"));
    // The filter notes when the text gets focus; see eventFilter and text_cursor_position.
    text_->installEventFilter(this);
    text_->setMinimumHeight(70);
    text_->setMaximumHeight(120);
    text_->setToolTip(QStringLiteral("Text with [expressions]; double-click a field of the field list to put it in"));
    form->addRow(text_);
    // Alignment and stretch choices carry their enum values as ints.
    h_align_ = choice_box(QStringLiteral("PropHAlign"), {{"Left", int(HAlign::Left)}, {"Center", int(HAlign::Center)},
                                                           {"Right", int(HAlign::Right)}, {"Justify", int(HAlign::Block)}});
    v_align_ = choice_box(QStringLiteral("PropVAlign"), {{"Top", int(VAlign::Top)}, {"Center", int(VAlign::Center)},
                                                           {"Bottom", int(VAlign::Bottom)}});
    stretch_ = choice_box(QStringLiteral("PropStretch"), {{"Don't stretch", int(StretchMode::DontStretch)},
                                                           {"Actual height", int(StretchMode::ActualHeight)},
                                                           {"Max height", int(StretchMode::MaxHeight)}});
    word_wrap_ = check_box(QStringLiteral("Word wrap"), QStringLiteral("PropWordWrap"));
    form->addRow(QStringLiteral("Horizontal"), h_align_);
    form->addRow(QStringLiteral("Vertical"), v_align_);
    form->addRow(QStringLiteral("Stretch"), stretch_);
    form->addRow(QString(), word_wrap_);
}

void DesignerPropertyPanel::build_font() {
    QFormLayout* form = nullptr;
    font_box_ = add_group(QStringLiteral("Font"), QStringLiteral("FontGroup"), form);
    font_name_ = new QComboBox;
    font_name_->setObjectName(QStringLiteral("PropFontName"));
    font_name_->setEditable(true);
    // The box is editable so a font name the list lacks can be shown and typed.
    font_name_->addItems({"Arial", "Arial Narrow", "Courier New", "Tahoma", "Times New Roman", "Verdana"});
    font_size_ = number_box(QStringLiteral("PropFontSize"), 1, 300, QStringLiteral(" pt"), 1);
    bold_ = check_box(QStringLiteral("Bold"), QStringLiteral("PropBold"));
    italic_ = check_box(QStringLiteral("Italic"), QStringLiteral("PropItalic"));
    underline_ = check_box(QStringLiteral("Underline"), QStringLiteral("PropUnderline"));
    font_color_ = color_button(QStringLiteral("PropFontColor"));
    auto* styles = new QWidget;
    QHBoxLayout* row = row_layout(styles);
    row->addWidget(bold_), row->addWidget(italic_), row->addWidget(underline_), row->addStretch(1);
    form->addRow(QStringLiteral("Name"), font_name_);
    form->addRow(QStringLiteral("Size"), font_size_);
    form->addRow(QString(), styles);
    form->addRow(QStringLiteral("Colour"), font_color_);
}

void DesignerPropertyPanel::build_frame_and_fill() {
    frame_box_ = add_group(QStringLiteral("Frame"), QStringLiteral("FrameGroup"), frame_form_);
    frame_sides_row_ = new QWidget;
    QHBoxLayout* row = row_layout(frame_sides_row_);
    // The order Left, Right, Top, Bottom matches bits 0..3 of frame.typ as fill_look reads them,
    // e.g. typ 5 checks Left and Top.
    const QString sides[4] = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Top"), QStringLiteral("Bottom")};
    for (int i = 0; i < 4; ++i) {
        frame_side_[i] = check_box(sides[i], QStringLiteral("PropFrame") + sides[i]);
        row->addWidget(frame_side_[i]);
    }
    row->addStretch(1);
    frame_width_ = number_box(QStringLiteral("PropFrameWidth"), 0.1, 50, QStringLiteral(" px"), 1);
    // Styles are stored as strings, so select_data appends a template style the list does not
    // offer.
    frame_style_ = choice_box(QStringLiteral("PropFrameStyle"),
                              {{"Solid", "fsSolid"}, {"Dash", "fsDash"}, {"Dot", "fsDot"}, {"Dash dot", "fsDashDot"},
                               {"Dash dot dot", "fsDashDotDot"}, {"Double", "fsDouble"}});
    frame_color_ = color_button(QStringLiteral("PropFrameColor"));
    frame_form_->addRow(frame_sides_row_);
    frame_form_->addRow(QStringLiteral("Width"), frame_width_);
    frame_form_->addRow(QStringLiteral("Style"), frame_style_);
    frame_form_->addRow(QStringLiteral("Colour"), frame_color_);

    QFormLayout* form = nullptr;
    fill_box_ = add_group(QStringLiteral("Fill"), QStringLiteral("FillGroup"), form);
    fill_color_ = color_button(QStringLiteral("PropFillColor"));
    fill_none_ = new QToolButton;
    fill_none_->setObjectName(QStringLiteral("PropFillNone"));
    fill_none_->setText(QStringLiteral("No fill"));
    auto* fill_row = new QWidget;
    QHBoxLayout* fill_layout = row_layout(fill_row);
    fill_layout->addWidget(fill_color_), fill_layout->addWidget(fill_none_), fill_layout->addStretch(1);
    form->addRow(QStringLiteral("Colour"), fill_row);
}

void DesignerPropertyPanel::build_picture_and_barcode() {
    QFormLayout* form = nullptr;
    picture_box_ = add_group(QStringLiteral("Picture"), QStringLiteral("PictureGroup"), form);
    picture_file_ = new QLineEdit;
    picture_file_->setObjectName(QStringLiteral("PropPictureFile"));
    picture_file_->setToolTip(QStringLiteral("A picture file, or an expression such as [Tool Table.\"Picture\"]"));
    picture_browse_ = new QToolButton;
    picture_browse_->setObjectName(QStringLiteral("PropPictureBrowse"));
    picture_browse_->setText(QStringLiteral("..."));
    auto* file_row = new QWidget;
    QHBoxLayout* row = row_layout(file_row);
    row->addWidget(picture_file_, 1), row->addWidget(picture_browse_);
    // Three independent options, each mirroring one picture flag of the object.
    picture_stretched_ = check_box(QStringLiteral("Stretch to the box"), QStringLiteral("PropPictureStretched"));
    picture_aspect_ = check_box(QStringLiteral("Keep aspect ratio"), QStringLiteral("PropPictureAspect"));
    picture_center_ = check_box(QStringLiteral("Centre"), QStringLiteral("PropPictureCenter"));
    form->addRow(QStringLiteral("File"), file_row);
    form->addRow(QString(), picture_stretched_);
    form->addRow(QString(), picture_aspect_);
    form->addRow(QString(), picture_center_);

    barcode_box_ = add_group(QStringLiteral("Barcode"), QStringLiteral("BarcodeGroup"), form);
    bar_type_ = new QComboBox;
    bar_type_->setObjectName(QStringLiteral("PropBarType"));
    bar_text_ = new QLineEdit;
    bar_text_->setObjectName(QStringLiteral("PropBarcodeText"));
    bar_text_->setToolTip(QStringLiteral("The data: text with [expressions]"));
    bar_expression_ = new QLineEdit;
    bar_expression_->setObjectName(QStringLiteral("PropBarcodeExpression"));
    bar_expression_->setToolTip(QStringLiteral("An expression whose value is the data (takes the place of the text)"));
    bar_show_text_ = check_box(QStringLiteral("Show text"), QStringLiteral("PropBarcodeShowText"));
    form->addRow(QStringLiteral("Type"), bar_type_);
    form->addRow(QStringLiteral("Text"), bar_text_);
    form->addRow(QStringLiteral("Expression"), bar_expression_);
    form->addRow(QString(), bar_show_text_);
}

void DesignerPropertyPanel::build_shape_and_gradient() {
    QFormLayout* form = nullptr;
    shape_box_ = add_group(QStringLiteral("Shape"), QStringLiteral("ShapeGroup"), form);
    shape_kind_ = choice_box(QStringLiteral("PropShape"),
                             {{"Rectangle", int(ShapeKind::Rectangle)}, {"Rounded rectangle", int(ShapeKind::RoundRectangle)},
                              {"Ellipse", int(ShapeKind::Ellipse)}, {"Triangle", int(ShapeKind::Triangle)},
                              {"Diamond", int(ShapeKind::Diamond)}, {"Diagonal /", int(ShapeKind::Diagonal1)},
                              {"Diagonal \\", int(ShapeKind::Diagonal2)}});
    form->addRow(QStringLiteral("Kind"), shape_kind_);

    gradient_box_ = add_group(QStringLiteral("Gradient"), QStringLiteral("GradientGroup"), form);
    gradient_begin_ = color_button(QStringLiteral("PropGradientBegin"));
    gradient_end_ = color_button(QStringLiteral("PropGradientEnd"));
    gradient_style_ = choice_box(QStringLiteral("PropGradientStyle"),
                                 {{"Horizontal", int(GradientStyle::Horizontal)}, {"Vertical", int(GradientStyle::Vertical)},
                                  {"Horizontal centre", int(GradientStyle::HorizCenter)},
                                  {"Vertical centre", int(GradientStyle::VertCenter)},
                                  {"Elliptic", int(GradientStyle::Elliptic)}, {"Rectangle", int(GradientStyle::Rectangle)}});
    form->addRow(QStringLiteral("Begin colour"), gradient_begin_);
    form->addRow(QStringLiteral("End colour"), gradient_end_);
    form->addRow(QStringLiteral("Style"), gradient_style_);
}

void DesignerPropertyPanel::build_band() {
    band_box_ = add_group(QStringLiteral("Band"), QStringLiteral("BandGroup"), band_form_);
    band_dataset_ = new QComboBox;
    band_dataset_->setObjectName(QStringLiteral("PropDataSet"));
    band_rows_ = new QSpinBox;
    band_rows_->setObjectName(QStringLiteral("PropRowCount"));
    band_rows_->setRange(0, 100000);
    band_rows_->setKeyboardTracking(false);
    band_rows_->setToolTip(QStringLiteral("Without a dataset: how many times the band prints"));
    band_condition_ = new QLineEdit;
    band_condition_->setObjectName(QStringLiteral("PropCondition"));
    band_stretched_ = check_box(QStringLiteral("Stretch to its objects"), QStringLiteral("PropStretched"));
    band_new_page_ = check_box(QStringLiteral("Start new page"), QStringLiteral("PropStartNewPage"));
    band_reprint_ = check_box(QStringLiteral("Reprint on new page"), QStringLiteral("PropReprintOnNewPage"));
    band_first_page_ = check_box(QStringLiteral("Print on first page"), QStringLiteral("PropPrintOnFirstPage"));
    band_form_->addRow(QStringLiteral("Dataset"), band_dataset_);
    band_form_->addRow(QStringLiteral("Rows"), band_rows_);
    band_form_->addRow(QStringLiteral("Condition"), band_condition_);
    band_form_->addRow(QString(), band_stretched_);
    band_form_->addRow(QString(), band_new_page_);
    band_form_->addRow(QString(), band_reprint_);
    band_form_->addRow(QString(), band_first_page_);
}

void DesignerPropertyPanel::build_page() {
    QFormLayout* form = nullptr;
    page_box_ = add_group(QStringLiteral("Page"), QStringLiteral("PageGroup"), form);
    QList<QPair<QString, QVariant>> papers;
    for (const PaperSize& p : paper_sizes()) papers.append({p.name, p.code});
    // Custom (256) comes after the listed papers and matches the fallback of paper_size_code, so
    // an unmatched size selects it.
    papers.append({QStringLiteral("Custom"), 256});
    paper_ = choice_box(QStringLiteral("PropPaper"), papers);
    // Orientation values are bools, so select_data always finds them and never appends.
    orientation_ = choice_box(QStringLiteral("PropOrientation"), {{"Portrait", false}, {"Landscape", true}});
    paper_width_ = number_box(QStringLiteral("PropPaperWidth"), 10, 5000, QStringLiteral(" mm"), 1);
    paper_height_ = number_box(QStringLiteral("PropPaperHeight"), 10, 5000, QStringLiteral(" mm"), 1);
    form->addRow(QStringLiteral("Paper"), paper_);
    form->addRow(QStringLiteral("Orientation"), orientation_);
    form->addRow(QStringLiteral("Width"), paper_width_);
    form->addRow(QStringLiteral("Height"), paper_height_);
    const QString names[4] = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"), QStringLiteral("Bottom")};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = number_box(QStringLiteral("PropMargin") + names[i], 0, 500, QStringLiteral(" mm"), 1);
        form->addRow(names[i] + QStringLiteral(" margin"), margins_[i]);
    }
}

// ---- showing the selection

void DesignerPropertyPanel::fill() {
    // filling_ stays true for the whole refresh and false otherwise, which lets handlers of widget
    // signals tell a refresh from a user edit.
    filling_ = true;
    const ReportTemplate& r = document_->report();
    const DesignerRef s = document_->selection();
    const ReportObject* o = designer_object(r, s);
    // b is set only when the band itself is selected. For an object of a band, o is set and b
    // stays null, so only object groups show.
    const ReportBand* b = s.is_band() ? designer_band(r, s) : nullptr;
    show_groups(o, b);
    if (o) title_->setText(o->name + QStringLiteral("  \u2014  ") + object_title(o->kind));
    else if (b) title_->setText(b->name + QStringLiteral("  \u2014  ") + band_title(b->kind));
    else title_->setText(QStringLiteral("Page"));
    fill_general(o, b);
    if (o) fill_text(*o), fill_kind(*o);
    fill_look(o, b);
    if (b) fill_band(*b);
    // The page group is filled only when nothing else is selected, from the document's current
    // page rather than from the selection's page.
    if (const ReportPage* p = designer_page(r, {document_->current_page(), -1, -1}); p && !o && !b) fill_page(*p);
    filling_ = false;
}

// With no object, kind is Other, so every kind test fails and the frame group keeps the title
// "Frame".
void DesignerPropertyPanel::show_groups(const ReportObject* o, const ReportBand* b) {
    const ObjectKind kind = o ? o->kind : ObjectKind::Other;
    const bool text = o && (kind == ObjectKind::Memo || kind == ObjectKind::SysMemo);
    const bool barcode = o && (kind == ObjectKind::Barcode || kind == ObjectKind::Barcode2D);
    general_box_->setVisible(o || b);
    text_box_->setVisible(text);
    font_box_->setVisible(text || barcode);
    frame_box_->setVisible(b || (o && kind != ObjectKind::Other));
    fill_box_->setVisible(b || (o && kind != ObjectKind::Other && kind != ObjectKind::Line && kind != ObjectKind::Gradient));
    picture_box_->setVisible(o && kind == ObjectKind::Picture);
    barcode_box_->setVisible(barcode);
    shape_box_->setVisible(o && kind == ObjectKind::Shape);
    gradient_box_->setVisible(o && kind == ObjectKind::Gradient);
    band_box_->setVisible(b != nullptr);
    page_box_->setVisible(!o && !b);
    // Left, Top and Width show only for objects; bands keep only Height.
    for (int i = 0; i < 3; ++i) general_form_->setRowVisible(geometry_[i], o != nullptr);
    frame_box_->setTitle(kind == ObjectKind::Line || kind == ObjectKind::Shape ? QStringLiteral("Line") : QStringLiteral("Frame"));
    // Lines and shapes get a "Line" group without side checkboxes; frames, bands and other objects
    // keep the sides row.
    frame_form_->setRowVisible(frame_sides_row_, !(o && (kind == ObjectKind::Line || kind == ObjectKind::Shape)));
    // Band rows are set only for a selected band; otherwise the band group is hidden anyway.
    if (!b) return;
    // Dataset and Rows show only for the six data band kinds, Condition only for group headers,
    // Reprint only for headers and group headers, and First page only for page headers and
    // footers.
    const bool data = b->kind == BandKind::MasterData || b->kind == BandKind::DetailData ||
                      b->kind == BandKind::SubdetailData || b->kind == BandKind::DataBand4 ||
                      b->kind == BandKind::DataBand5 || b->kind == BandKind::DataBand6;
    band_form_->setRowVisible(band_dataset_, data);
    band_form_->setRowVisible(band_rows_, data);
    band_form_->setRowVisible(band_condition_, b->kind == BandKind::GroupHeader);
    band_form_->setRowVisible(band_reprint_, b->kind == BandKind::Header || b->kind == BandKind::GroupHeader);
    band_form_->setRowVisible(band_first_page_, b->kind == BandKind::PageHeader || b->kind == BandKind::PageFooter);
}

void DesignerPropertyPanel::fill_general(const ReportObject* o, const ReportBand* b) {
    set_text(name_, o ? o->name : b ? b->name : QString());
    if (o) {
        const double values[4] = {o->left, o->top, o->width, o->height};
        // The template holds pixels and the panel shows millimetres. At 96 dpi a millimetre is
        // about 3.78 px, so a left of 37.8 px shows as 10 mm.
        for (int i = 0; i < 4; ++i) set_value(geometry_[i], values[i] / px_per_mm);
    } else if (b) {
        set_value(geometry_[3], b->height / px_per_mm);
    }
    // With nothing selected the box is checked, but the general group is hidden then.
    visible_->setChecked(o ? o->visible : b ? b->visible : true);
}

void DesignerPropertyPanel::fill_text(const ReportObject& o) {
    if (o.kind != ObjectKind::Memo && o.kind != ObjectKind::SysMemo) return;
    // A new selection forgets the cursor, so text_cursor_position returns -1 until the text gets
    // focus or a position is set.
    if (text_owner_ != document_->selection()) {
        text_owner_ = document_->selection();
        text_cursor_known_ = false;
    }
    QString shown = o.text;
    // The template stores CR LF and the edit holds LF, so the text is compared in LF form.
    // Unchanged text is not reset, which keeps the user's cursor; replaced text puts the cursor at
    // the end.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text_->toPlainText() != shown) {
        text_->setPlainText(shown);
        text_->moveCursor(QTextCursor::End);
    }
    select_data(h_align_, int(o.h_align));
    select_data(v_align_, int(o.v_align));
    select_data(stretch_, int(o.stretch_mode));
    word_wrap_->setChecked(o.word_wrap);
}

void DesignerPropertyPanel::fill_look(const ReportObject* o, const ReportBand* b) {
    if (!o && !b) return;
    const bool fmx = document_->is_fmx();
    // Bands and objects share the frame and fill widgets; the font rows below are filled only for
    // objects.
    const FrameSpec& frame = o ? o->frame : b->frame;
    const FillSpec& fill = o ? o->fill : b->fill;
    // Bits 0..3 of typ are the four sides, e.g. typ 9 (1 + 8) checks Left and Bottom.
    for (int i = 0; i < 4; ++i) frame_side_[i]->setChecked(frame.typ & (1 << i));
    set_value(frame_width_, frame.width);
    select_data(frame_style_, frame.style);
    show_color(frame_color_, decode_color(frame.color, fmx, ColorUse::Line));
    show_color(fill_color_, fill_color(fill, fmx));
    if (!o) return;
    // The font shown is the inherited one from shown_font, not just o.font, so a memo using its
    // band's font shows that font.
    const FontSpec font = shown_font();
    if (font_name_->currentText() != font.name) font_name_->setCurrentText(font.name);
    // The font height is stored negated and in 96-dpi pixels; points = -height * 72 / 96, so a
    // height of -16 shows 12 pt.
    set_value(font_size_, -font.height * 72.0 / 96.0);
    // Style bits: 1 bold, 2 italic, 4 underline.
    bold_->setChecked(font.style & 1);
    italic_->setChecked(font.style & 2);
    underline_->setChecked(font.style & 4);
    show_color(font_color_, decode_color(font.color, fmx, ColorUse::Text));
}

void DesignerPropertyPanel::fill_kind(const ReportObject& o) {
    const bool fmx = document_->is_fmx();
    switch (o.kind) {
    case ObjectKind::Picture:
        // With no file link but a bound field, the field's expression fills the file box, e.g.
        // dataset "Tool Table" and field "Picture" give [Tool Table."Picture"].
        set_text(picture_file_, o.file_link.isEmpty() && !o.data_field.isEmpty()
                                    ? field_expression(effective_dataset_name(o.dataset_name, o.dataset), o.data_field)
                                    : o.file_link);
        picture_stretched_->setChecked(o.stretched);
        picture_aspect_->setChecked(o.keep_aspect_ratio);
        picture_center_->setChecked(o.center);
        break;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D:
        // The type list is rebuilt on every fill with the 1D or 2D names, and the object's own
        // type is appended when the list lacks it so it stays selected.
        bar_type_->clear();
        bar_type_->addItems(o.kind == ObjectKind::Barcode2D ? bar_types_2d() : bar_types());
        if (bar_type_->findText(o.bar_type) < 0) bar_type_->addItem(o.bar_type);
        bar_type_->setCurrentText(o.bar_type);
        set_text(bar_text_, o.text);
        set_text(bar_expression_, o.expression);
        bar_show_text_->setChecked(o.show_text);
        break;
    case ObjectKind::Shape: select_data(shape_kind_, int(o.shape)); break;
    case ObjectKind::Gradient:
        show_color(gradient_begin_, decode_color(o.begin_color, fmx, ColorUse::Fill));
        show_color(gradient_end_, decode_color(o.end_color, fmx, ColorUse::Fill));
        select_data(gradient_style_, int(o.gradient_style));
        break;
    default: break;
    }
}

void DesignerPropertyPanel::fill_band(const ReportBand& b) {
    // The list is rebuilt on every fill. "(none)" carries an empty string, so a band without a
    // dataset selects it, and a dataset the list lacks is appended by select_data.
    band_dataset_->clear();
    band_dataset_->addItem(QStringLiteral("(none)"), QString());
    for (const QString& name : dataset_names_) band_dataset_->addItem(name, name);
    select_data(band_dataset_, effective_dataset_name(b.dataset_name, b.dataset));
    band_rows_->setValue(b.row_count);
    set_text(band_condition_, b.condition);
    band_stretched_->setChecked(b.stretched);
    band_new_page_->setChecked(b.start_new_page);
    band_reprint_->setChecked(b.reprint_on_new_page);
    band_first_page_->setChecked(b.print_on_first_page);
}

void DesignerPropertyPanel::fill_page(const ReportPage& p) {
    // The paper entry is chosen from the width and height in either orientation, not from a stored
    // code; sizes that match no listed paper select Custom.
    select_data(paper_, paper_size_code(p.paper_width, p.paper_height));
    select_data(orientation_, p.landscape);
    // Paper size and margins are kept in millimetres and shown without conversion, unlike object
    // geometry.
    set_value(paper_width_, p.paper_width);
    set_value(paper_height_, p.paper_height);
    const double margins[4] = {p.left_margin, p.top_margin, p.right_margin, p.bottom_margin};
    for (int i = 0; i < 4; ++i) set_value(margins_[i], margins[i]);
}

// The font the selected object prints with: its own, else its band's or page's.
FontSpec DesignerPropertyPanel::shown_font() const {
    const ReportTemplate& r = document_->report();
    const DesignerRef s = document_->selection();
    const ReportObject* o = designer_object(r, s);
    const ReportBand* b = designer_band(r, s);
    const ReportPage* p = designer_page(r, s);
    // Returns a default FontSpec when the selection is not an object.
    if (!o || !p) return {};
    return !o->parent_font ? o->font : b && !b->parent_font ? b->font : p->font;
}

// The result is an offset into the template's text, where every LF counts twice because the
// template stores CR LF. In "ab\ncd" with the cursor after 'c' (plain 4), `before` is "ab\nc": 4
// characters plus 1 newline gives 5. The result is -1 while the position is unknown.
int DesignerPropertyPanel::text_cursor_position() const {
    if (!text_cursor_known_) return -1;
    const QString before = text_->toPlainText().left(text_->textCursor().position());
    return int(before.size() + before.count(QLatin1Char('\n')));  // CR LF in the template
}

// The inverse walk steps through plain characters, adding 2 per newline and 1 otherwise, until the
// count reaches `position`. Position 5 in "ab\ncd" stops at plain 4; position 3, which falls
// between CR and LF, lands just after the newline. Positions past the end stop at the text's
// length.
void DesignerPropertyPanel::set_text_cursor_position(int position) {
    const QString text = text_->toPlainText();
    int plain = 0;
    for (int crlf = 0; plain < text.size() && crlf < position; ++plain)
        crlf += text[plain] == QLatin1Char('\n') ? 2 : 1;
    QTextCursor cursor = text_->textCursor();
    cursor.setPosition(plain);
    text_->setTextCursor(cursor);
    text_cursor_known_ = true;
}

bool DesignerPropertyPanel::eventFilter(QObject* watched, QEvent* event) {
    // Focus on the text marks the cursor position as meaningful; the event still goes on to the
    // base class.
    if (watched == text_ && event->type() == QEvent::FocusIn) text_cursor_known_ = true;
    return QScrollArea::eventFilter(watched, event);
}

void DesignerPropertyPanel::focus_text() {
    // Only focuses the text when the text group is shown, i.e. a memo is selected.
    if (!text_box_->isHidden()) text_->setFocus(Qt::OtherFocusReason);
}

}  // namespace qurlex::report
