// The property panel's edits: each control changes the selected object, band or page through the
// document, as one undoable step. Repeated changes of one value (typing, spinning) merge into one.

#include "reportwindows/DesignerPanel.h"

#include "report/ReportStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>

namespace qurlex::report {

namespace {

// Reads the colour kept in the button's "color" property; with no property set this gives an
// invalid QColor, which is then offered to the colour dialog as the starting colour.
QColor button_color(const QToolButton* button) { return button->property("color").value<QColor>(); }

// Sets or clears the given bits and leaves the others alone: mask 5 with bit 4 turned off gives 1,
// and mask 1 with bit 2 turned on gives 3.
void set_bit(int& mask, int bit, bool on) { mask = on ? (mask | bit) : (mask & ~bit); }

}  // namespace

// Builds the key under which the document merges repeated edits into one undo step. An empty
// property gives an empty key, so that edit stands as its own step. The selection is part of the
// key, so the same property on another object starts a new step: text on page 0, band 2, object 5
// gives "prop:text:0/2/5".
QString DesignerPropertyPanel::key(const QString& property) const {
    if (property.isEmpty()) return {};
    const DesignerRef s = document_->selection();
    return QStringLiteral("prop:%1:%2/%3/%4").arg(property).arg(s.page).arg(s.band).arg(s.object);
}

// Changes that the panel makes while fill() loads the controls are ignored, so loading a selection
// never becomes an undo step. Real edits run inside designer_guarded with this panel and the
// dialogs.
void DesignerPropertyPanel::edit_object(const QString& text, const std::function<void(ReportObject&)>& change,
                                        const QString& property) {
    if (!filling_) designer_guarded(this, dialogs_, [&] { document_->edit_object(text, change, key(property)); });
}

void DesignerPropertyPanel::edit_band(const QString& text, const std::function<void(ReportBand&)>& change,
                                      const QString& property) {
    if (!filling_) designer_guarded(this, dialogs_, [&] { document_->edit_band(text, change, key(property)); });
}

// A frame belongs to the selected object when there is one; otherwise the change goes to the
// selected band's frame.
void DesignerPropertyPanel::edit_frame(const QString& text, const std::function<void(FrameSpec&)>& change,
                                       const QString& property) {
    if (document_->selection().is_object()) edit_object(text, [&](ReportObject& o) { change(o.frame); }, property);
    else edit_band(text, [&](ReportBand& b) { change(b.frame); }, property);
}

// A fill colour goes where the template keeps its background: the older `Color` when only that is
// set, else `Fill.BackColor`. No colour clears both.
void DesignerPropertyPanel::edit_fill(const QColor& color) {
    // The document's fmx flag is passed to every colour encode and decode, so values are written
    // in the form the template uses.
    const bool fmx = document_->is_fmx();
    const auto change = [&](FillSpec& fill) {
        const qint64 raw = encode_color(color, fmx);
        // The older field is used only when it holds a real colour and Fill.BackColor does not. A
        // template with only `Color` set keeps using `Color`; one with both set, or with neither,
        // gets Fill.BackColor.
        const bool legacy = decode_color(fill.legacy_color, fmx, ColorUse::Fill).isValid() &&
                            !decode_color(fill.back_color, fmx, ColorUse::Fill).isValid();
        if (!color.isValid()) fill.back_color = fill.legacy_color = raw;
        else if (legacy) fill.legacy_color = raw;
        else fill.back_color = raw;
        // A visible colour on a fill whose style is bsClear (in any case) would not show, so the
        // style becomes bsSolid.
        if (color.isValid() && fill.style.compare(QLatin1String("bsClear"), Qt::CaseInsensitive) == 0)
            fill.style = QStringLiteral("bsSolid");
    };
    // The merge key is empty, so each colour picked is a separate undo step.
    if (document_->selection().is_object()) edit_object(QStringLiteral("Fill"), [&](ReportObject& o) { change(o.fill); }, {});
    else edit_band(QStringLiteral("Fill"), [&](ReportBand& b) { change(b.fill); }, {});
}

// The object gets a font of its own, starting from the one it prints with now.
void DesignerPropertyPanel::edit_font(const QString& text, const std::function<void(FontSpec&)>& change) {
    // The change is applied to a copy of the font shown now, so the object gets every other font
    // setting it had before, not just the one that changed.
    FontSpec font = shown_font();
    change(font);
    edit_object(text, [&font](ReportObject& o) {
        // Clearing parent_font and storing the whole font together makes the edited font belong to
        // this object.
        o.parent_font = false;
        o.font = font;
    }, {});
}

void DesignerPropertyPanel::choose_color(QToolButton* button, const std::function<void(const QColor&)>& apply) {
    // Does nothing when no colour dialog hook is set. A dialog that returns no colour (an empty
    // optional) leaves the template unchanged.
    if (!dialogs_ || !dialogs_->choose_color) return;
    if (const std::optional<QColor> color = dialogs_->choose_color(this, button_color(button))) apply(*color);
}

// ---- general

void DesignerPropertyPanel::rename(const QString& wanted) {
    // Leading and trailing spaces are dropped before the name is checked and compared.
    const QString name = wanted.trimmed();
    const DesignerRef s = document_->selection();
    const ReportTemplate& r = document_->report();
    // The old name comes from the selected object or band; for any other selection it is empty,
    // and the return on the next line ends the call.
    const QString old = s.is_object() ? designer_object(r, s)->name : s.is_band() ? designer_band(r, s)->name : QString();
    if (filling_ || name == old || (!s.is_object() && !s.is_band())) return;
    // Accepts names such as "Memo1" or "_total"; "1Memo" and "my memo" fail.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QString problem;
    if (!identifier.match(name).hasMatch())
        problem = QStringLiteral("A name is made of letters, digits and \"_\" and does not begin with a digit.");
    else if (name_in_use(r, name, s))
        problem = QStringLiteral("Another band or object is already called \"%1\".").arg(name);
    if (!problem.isEmpty()) {
        // fill() puts the stored name back into the line edit before the error is shown, so the
        // panel never keeps a name the template does not have.
        fill();  // back to the name it has
        if (dialogs_ && dialogs_->show_error) dialogs_->show_error(this, QStringLiteral("The name cannot be used"), problem);
        return;
    }
    designer_guarded(this, dialogs_, [&] {
        document_->edit(QStringLiteral("Rename ") + old, [&](ReportTemplate& t, DesignerRef& sel) {
            // For an object, only its name changes.
            if (ReportObject* o = designer_object(t, sel)) {
                o->name = name;
                return;
            }
            // Every band on the page whose child link names the old band (compared without case)
            // is switched to the new name before the band is renamed, so the link still reaches
            // this band.
            for (ReportBand& b : t.pages[sel.page].bands)
                if (b.child.compare(old, Qt::CaseInsensitive) == 0) b.child = name;  // keep the child link
            designer_band(t, sel)->name = name;
        });
    });
}

void DesignerPropertyPanel::set_geometry(int which, double mm) {
    if (filling_) return;
    // Millimetres from the spin box are turned into template units with px_per_mm before they are
    // stored.
    const double px = mm * px_per_mm;
    const QString names[4] = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height")};
    if (document_->selection().is_band()) {
        // A band only has a height here (index 3); left, top and width changes are ignored. The
        // height goes through set_band_height on the whole page and merges under the key "height".
        if (which != 3) return;
        designer_guarded(this, dialogs_, [&] {
            document_->edit(QStringLiteral("Band height"), [px](ReportTemplate& t, DesignerRef& s) {
                set_band_height(t.pages[s.page], s.band, px);
            }, key(QStringLiteral("height")));
        });
        return;
    }
    // Left and top are stored as given, even when negative. Width and height cannot go below zero:
    // a width of -2 mm is stored as 0. The field name is the merge key, so spinning one value
    // builds a single step.
    edit_object(names[which], [which, px](ReportObject& o) {
        double* fields[4] = {&o.left, &o.top, &o.width, &o.height};
        *fields[which] = which >= 2 ? std::max(0.0, px) : px;
    }, names[which]);
}

void DesignerPropertyPanel::connect_general() {
    // The name is committed on editingFinished rather than on each keystroke, so it is checked
    // once, when complete.
    connect(name_, &QLineEdit::editingFinished, this, [this] { rename(name_->text()); });
    for (int i = 0; i < 4; ++i)
        connect(geometry_[i], &QDoubleSpinBox::valueChanged, this, [this, i](double mm) { set_geometry(i, mm); });
    connect(visible_, &QCheckBox::toggled, this, [this](bool on) {
        if (document_->selection().is_band()) edit_band(QStringLiteral("Visible"), [on](ReportBand& b) { b.visible = on; }, {});
        else edit_object(QStringLiteral("Visible"), [on](ReportObject& o) { o.visible = on; }, {});
    });
}

// ---- text and font

void DesignerPropertyPanel::connect_text_and_font() {
    // textChanged fires on every keystroke; the "text" merge key turns a run of typing in one memo
    // into one undo step.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        QString text = text_->toPlainText();
        // The editor uses "\n" while the template keeps CR LF, so "a\nb" is stored as "a\r\nb".
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        edit_object(QStringLiteral("Text"), [&text](ReportObject& o) { o.text = text; }, QStringLiteral("text"));
    });
    // activated is emitted only for a user's choice, not when fill() sets the index. Each item's
    // data holds the enum value.
    connect(h_align_, &QComboBox::activated, this, [this] {
        const auto value = HAlign(h_align_->currentData().toInt());
        edit_object(QStringLiteral("Alignment"), [value](ReportObject& o) { o.h_align = value; }, {});
    });
    connect(v_align_, &QComboBox::activated, this, [this] {
        const auto value = VAlign(v_align_->currentData().toInt());
        edit_object(QStringLiteral("Alignment"), [value](ReportObject& o) { o.v_align = value; }, {});
    });
    connect(stretch_, &QComboBox::activated, this, [this] {
        const auto value = StretchMode(stretch_->currentData().toInt());
        edit_object(QStringLiteral("Stretch"), [value](ReportObject& o) { o.stretch_mode = value; }, {});
    });
    connect(word_wrap_, &QCheckBox::toggled, this, [this](bool on) {
        edit_object(QStringLiteral("Word wrap"), [on](ReportObject& o) { o.word_wrap = on; }, {});
    });
    // Serves both picking a font from the list and typing a name. Empty names and the name already
    // shown are ignored, so committing an unchanged font adds no step.
    const auto set_name = [this] {
        const QString name = font_name_->currentText().trimmed();
        if (!filling_ && !name.isEmpty() && name != shown_font().name)
            edit_font(QStringLiteral("Font"), [&name](FontSpec& f) { f.name = name; });
    };
    connect(font_name_, &QComboBox::activated, this, set_name);
    connect(font_name_->lineEdit(), &QLineEdit::editingFinished, this, set_name);
    // filling_ is checked here because edit_font reads shown_font before edit_object checks the
    // flag. Points become a negative height at 96 per inch: 12 pt gives -16.
    connect(font_size_, &QDoubleSpinBox::valueChanged, this, [this](double points) {
        if (!filling_) edit_font(QStringLiteral("Font size"), [points](FontSpec& f) { f.height = -points * 96.0 / 72.0; });
    });
    // Bits in FontSpec::style: 1 bold, 2 italic, 4 underline.
    const std::pair<QCheckBox*, int> styles[] = {{bold_, 1}, {italic_, 2}, {underline_, 4}};
    for (const auto& [box, bit] : styles)
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
            if (!filling_) edit_font(QStringLiteral("Font style"), [bit, on](FontSpec& f) { set_bit(f.style, bit, on); });
        });
    connect(font_color_, &QToolButton::clicked, this, [this] {
        choose_color(font_color_, [this](const QColor& c) {
            const qint64 raw = encode_color(c, document_->is_fmx());
            edit_font(QStringLiteral("Font colour"), [raw](FontSpec& f) { f.color = raw; });
        });
    });
}

// ---- frame and fill

void DesignerPropertyPanel::connect_frame_and_fill() {
    // Side i sets bit 1 << i, following frame_side_'s order: left 1, right 2, top 4, bottom 8.
    // Sides ticked during fill() are dropped by the filling_ check in edit_object or edit_band.
    for (int i = 0; i < 4; ++i)
        connect(frame_side_[i], &QCheckBox::toggled, this, [this, i](bool on) {
            edit_frame(QStringLiteral("Frame"), [i, on](FrameSpec& f) { set_bit(f.typ, 1 << i, on); }, {});
        });
    connect(frame_width_, &QDoubleSpinBox::valueChanged, this, [this](double width) {
        // The "frame.width" key merges spinning into one step.
        if (!filling_) edit_frame(QStringLiteral("Frame width"), [width](FrameSpec& f) { f.width = width; }, QStringLiteral("frame.width"));
    });
    connect(frame_style_, &QComboBox::activated, this, [this] {
        // The stored style is the item's data, not its visible text.
        const QString style = frame_style_->currentData().toString();
        edit_frame(QStringLiteral("Frame style"), [&style](FrameSpec& f) { f.style = style; }, {});
    });
    connect(frame_color_, &QToolButton::clicked, this, [this] {
        choose_color(frame_color_, [this](const QColor& c) {
            const qint64 raw = encode_color(c, document_->is_fmx());
            edit_frame(QStringLiteral("Frame colour"), [raw](FrameSpec& f) { f.color = raw; }, {});
        });
    });
    connect(fill_color_, &QToolButton::clicked, this, [this] {
        choose_color(fill_color_, [this](const QColor& c) { edit_fill(c); });
    });
    // The "none" button passes an invalid colour, which edit_fill writes into both colour fields.
    connect(fill_none_, &QToolButton::clicked, this, [this] { edit_fill(QColor()); });
}

// ---- pictures, barcodes, shapes, gradients

void DesignerPropertyPanel::browse_picture() {
    if (!dialogs_ || !dialogs_->open_picture_file) return;
    // The file dialog opens in the template's folder once the template has a path; an unsaved
    // template passes an empty folder.
    const QString folder = document_->path().isEmpty() ? QString() : QFileInfo(document_->path()).absolutePath();
    const QString chosen = dialogs_->open_picture_file(this, folder);
    if (chosen.isEmpty()) return;
    // A picture beside the template is named relative to it, so the two can move together.
    const QString relative = folder.isEmpty() ? chosen : QDir(folder).relativeFilePath(chosen);
    // The relative form is kept only when it stays at or below the template's folder and really is
    // relative. With the template at /r/a.frf, /r/img/logo.png becomes "img/logo.png", while
    // /x/logo.png gives "../x/logo.png" and keeps its full path.
    const QString link = !folder.isEmpty() && !relative.startsWith(QLatin1String("..")) && QFileInfo(relative).isRelative()
                             ? relative : chosen;
    picture_file_->setText(link);
    // Emitting editingFinished sends the chosen file through the same commit as a typed name.
    emit picture_file_->editingFinished();
}

void DesignerPropertyPanel::connect_kinds() {
    connect(picture_file_, &QLineEdit::editingFinished, this, [this] {
        const QString link = picture_file_->text().trimmed();
        const ReportObject* o = designer_object(document_->report(), document_->selection());
        // The picture commit applies only while a picture object is selected.
        if (!o || o->kind != ObjectKind::Picture) return;
        // For a picture bound to a field, the panel shows the field expression. If the user
        // commits that same text unchanged, the binding is kept and no step is added.
        const QString bound = o->data_field.isEmpty() ? QString()
                            : field_expression(effective_dataset_name(o->dataset_name, o->dataset), o->data_field);
        if (link == o->file_link || (o->file_link.isEmpty() && link == bound)) return;
        edit_object(QStringLiteral("Picture"), [&link](ReportObject& p) {
            p.file_link = link;
            p.data_field.clear();  // the file or expression takes the place of a bound field
            p.dataset_name.clear();
            p.dataset.clear();
        }, {});
    });
    connect(picture_browse_, &QToolButton::clicked, this, &DesignerPropertyPanel::browse_picture);
    // Each row pairs a checkbox with the bool member it sets and the undo text for the change.
    struct Flag {
        QCheckBox* box;
        bool ReportObject::*field;
        const char* text;
    };
    const Flag flags[] = {{picture_stretched_, &ReportObject::stretched, "Stretch picture"},
                          {picture_aspect_, &ReportObject::keep_aspect_ratio, "Keep aspect ratio"},
                          {picture_center_, &ReportObject::center, "Centre picture"},
                          {bar_show_text_, &ReportObject::show_text, "Show barcode text"}};
    for (const Flag& flag : flags)
        connect(flag.box, &QCheckBox::toggled, this, [this, flag](bool on) {
            // The outer lambda holds its own copy of the row, so the inner lambda's reference to
            // it is valid while the edit runs.
            edit_object(QString::fromLatin1(flag.text), [&flag, on](ReportObject& o) { o.*(flag.field) = on; }, {});
        });
    connect(bar_type_, &QComboBox::activated, this, [this] {
        // The barcode type is stored as the item's visible text.
        const QString type = bar_type_->currentText();
        edit_object(QStringLiteral("Barcode type"), [&type](ReportObject& o) { o.bar_type = type; }, {});
    });
    connect(bar_text_, &QLineEdit::editingFinished, this, [this] {
        const QString text = bar_text_->text();
        // The barcode's data text goes into the same text field a memo uses.
        edit_object(QStringLiteral("Barcode text"), [&text](ReportObject& o) { o.text = text; }, {});
    });
    connect(bar_expression_, &QLineEdit::editingFinished, this, [this] {
        const QString text = bar_expression_->text();
        edit_object(QStringLiteral("Barcode expression"), [&text](ReportObject& o) { o.expression = text; }, {});
    });
    connect(shape_kind_, &QComboBox::activated, this, [this] {
        const auto kind = ShapeKind(shape_kind_->currentData().toInt());
        edit_object(QStringLiteral("Shape"), [kind](ReportObject& o) { o.shape = kind; }, {});
    });
    connect(gradient_style_, &QComboBox::activated, this, [this] {
        const auto style = GradientStyle(gradient_style_->currentData().toInt());
        edit_object(QStringLiteral("Gradient"), [style](ReportObject& o) { o.gradient_style = style; }, {});
    });
    // Each gradient button is paired with the colour member it sets; each pick is a separate undo
    // step.
    const std::pair<QToolButton*, qint64 ReportObject::*> gradient_colors[] = {
        {gradient_begin_, &ReportObject::begin_color}, {gradient_end_, &ReportObject::end_color}};
    for (const auto& [button, field] : gradient_colors)
        connect(button, &QToolButton::clicked, this, [this, button = button, field = field] {
            choose_color(button, [this, field](const QColor& c) {
                const qint64 raw = encode_color(c, document_->is_fmx());
                edit_object(QStringLiteral("Gradient colour"), [field, raw](ReportObject& o) { o.*field = raw; }, {});
            });
        });
}

// ---- bands

void DesignerPropertyPanel::connect_band() {
    connect(band_dataset_, &QComboBox::activated, this, [this] {
        const QString name = band_dataset_->currentData().toString();
        const ReportBand* b = designer_band(document_->report(), document_->selection());
        // No step is made when the chosen dataset is already the band's effective dataset.
        if (filling_ || !b || name == effective_dataset_name(b->dataset_name, b->dataset)) return;
        designer_guarded(this, dialogs_, [&] {
            document_->edit(QStringLiteral("Dataset"), [&name](ReportTemplate& t, DesignerRef& s) {
                ReportBand* band = designer_band(t, s);
                band->dataset_name = name;
                // An empty choice clears both fields. Otherwise the component name is derived from
                // the dataset name, and ensure_dataset_listed is called on the template with that
                // name.
                band->dataset = name.isEmpty() ? QString() : dataset_component_name(name);
                ensure_dataset_listed(t, name);
            });
        });
    });
    connect(band_rows_, &QSpinBox::valueChanged, this, [this](int rows) {
        // The "rows" key merges spinning the row count into one step.
        edit_band(QStringLiteral("Rows"), [rows](ReportBand& b) { b.row_count = rows; }, QStringLiteral("rows"));
    });
    connect(band_condition_, &QLineEdit::editingFinished, this, [this] {
        const QString condition = band_condition_->text();
        edit_band(QStringLiteral("Condition"), [&condition](ReportBand& b) { b.condition = condition; }, {});
    });
    // Each row pairs a checkbox with the bool member of the band it sets.
    const std::pair<QCheckBox*, bool ReportBand::*> flags[] = {
        {band_stretched_, &ReportBand::stretched}, {band_new_page_, &ReportBand::start_new_page},
        {band_reprint_, &ReportBand::reprint_on_new_page}, {band_first_page_, &ReportBand::print_on_first_page}};
    for (const auto& [box, field] : flags)
        connect(box, &QCheckBox::toggled, this, [this, field = field](bool on) {
            edit_band(QStringLiteral("Band"), [field, on](ReportBand& b) { b.*field = on; }, {});
        });
}

// ---- page

void DesignerPropertyPanel::connect_page() {
    // A shared helper for page edits: it skips edits made during fill(), and a merge key is made
    // only when a property name is given.
    const auto layout = [this](const QString& text, const std::function<void(ReportPage&)>& change, const QString& merge) {
        if (filling_) return;
        designer_guarded(this, dialogs_, [&] { document_->edit_page(text, change, merge.isEmpty() ? QString() : key(merge)); });
    };
    connect(paper_, &QComboBox::activated, this, [this, layout] {
        const int code = paper_->currentData().toInt();
        // The chosen paper code is looked up in paper_sizes. In landscape the size's width and
        // height are swapped, so a 210 × 297 size gives a page 297 wide and 210 high; the margins
        // are kept.
        for (const PaperSize& size : paper_sizes())
            if (size.code == code)
                layout(QStringLiteral("Paper"), [&size](ReportPage& p) {
                    const double w = p.landscape ? size.height : size.width, h = p.landscape ? size.width : size.height;
                    set_page_layout(p, w, h, size.code, p.landscape, p.left_margin, p.top_margin, p.right_margin, p.bottom_margin);
                }, {});
    });
    connect(orientation_, &QComboBox::activated, this, [this, layout] {
        const bool landscape = orientation_->currentData().toBool();
        layout(QStringLiteral("Orientation"), [landscape](ReportPage& p) {
            if (landscape == p.landscape) return;
            // Switching orientation swaps the current width and height and keeps the paper code
            // and margins; choosing the orientation the page already has changes nothing.
            set_page_layout(p, p.paper_height, p.paper_width, p.paper_size, landscape, p.left_margin, p.top_margin,
                            p.right_margin, p.bottom_margin);
        }, {});
    });
    for (QDoubleSpinBox* box : {paper_width_, paper_height_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, layout, box](double mm) {
            layout(QStringLiteral("Paper size"), [box, mm, this](ReportPage& p) {
                // Only the dimension whose spin box changed is replaced. The paper code is then
                // worked out again from the new width and height, and the box's object name keeps
                // width and height spinning in separate merged steps.
                const double w = box == paper_width_ ? mm : p.paper_width, h = box == paper_height_ ? mm : p.paper_height;
                set_page_layout(p, w, h, paper_size_code(w, h), p.landscape, p.left_margin, p.top_margin,
                                p.right_margin, p.bottom_margin);
            }, box->objectName());
        });
    for (int i = 0; i < 4; ++i)
        connect(margins_[i], &QDoubleSpinBox::valueChanged, this, [this, layout, i](double mm) {
            layout(QStringLiteral("Margins"), [i, mm](ReportPage& p) {
                // Only margin i (left, top, right, bottom) changes; the paper and orientation are
                // passed back unchanged.
                double m[4] = {p.left_margin, p.top_margin, p.right_margin, p.bottom_margin};
                m[i] = mm;
                set_page_layout(p, p.paper_width, p.paper_height, p.paper_size, p.landscape, m[0], m[1], m[2], m[3]);
            }, margins_[i]->objectName());
        });
}

}  // namespace qurlex::report
