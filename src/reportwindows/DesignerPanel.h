#pragma once
// The property panel: what the selected object, band or page looks like, and every change made
// there as one undoable step of the document. Groups show by what is selected: a memo shows its
// text, alignment, word wrap, stretching, font, frame and fill; a picture its file or expression;
// a barcode its type and data; a shape its kind; a gradient its colours; a band its dataset and
// print options; the page (nothing selected) its paper and margins. Sizes are shown in
// millimetres; a value the user does not touch keeps its exact value in the template.

#include "reportwindows/DesignerDialogs.h"
#include "reportwindows/DesignerDocument.h"

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace qurlex::report {

class DesignerPropertyPanel : public QScrollArea {
    Q_OBJECT
public:
    DesignerPropertyPanel(DesignerDocument* document, const DesignerDialogs* dialogs, QWidget* parent = nullptr);

    // Names the band dataset choice offers (the datasets the designer was given).
    void set_dataset_names(const QStringList& names);
    // Cursor of the memo text editor (0-based, in the template's text with CR LF line breaks);
    // -1 while the user has not been in the editor since the memo was selected.
    int text_cursor_position() const;
    void set_text_cursor_position(int position);
    void focus_text();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- building (DesignerPanel.cpp)
    void build();
    QGroupBox* add_group(const QString& title, const QString& name, QFormLayout*& form);
    void build_general();
    void build_text();
    void build_font();
    void build_frame_and_fill();
    void build_picture_and_barcode();
    void build_shape_and_gradient();
    void build_band();
    void build_page();
    void fill();
    void fill_general(const ReportObject* o, const ReportBand* b);
    void fill_text(const ReportObject& o);
    void fill_look(const ReportObject* o, const ReportBand* b);
    void fill_kind(const ReportObject& o);
    void fill_band(const ReportBand& b);
    void fill_page(const ReportPage& p);
    void show_groups(const ReportObject* o, const ReportBand* b);

    // ---- edits (DesignerPanelEdits.cpp)
    void connect_general();
    void connect_text_and_font();
    void connect_frame_and_fill();
    void connect_kinds();
    void connect_band();
    void connect_page();
    QString key(const QString& property) const;
    void edit_object(const QString& text, const std::function<void(ReportObject&)>& change, const QString& property);
    void edit_band(const QString& text, const std::function<void(ReportBand&)>& change, const QString& property);
    void edit_frame(const QString& text, const std::function<void(FrameSpec&)>& change, const QString& property);
    void edit_fill(const QColor& color);
    void edit_font(const QString& text, const std::function<void(FontSpec&)>& change);
    FontSpec shown_font() const;
    void rename(const QString& name);
    void set_geometry(int which, double mm);
    void choose_color(QToolButton* button, const std::function<void(const QColor&)>& apply);
    void browse_picture();

    DesignerDocument* document_;
    const DesignerDialogs* dialogs_;
    QStringList dataset_names_;
    bool filling_ = false;
    DesignerRef text_owner_{-1, -1, -1};  // the memo whose text the editor shows
    bool text_cursor_known_ = false;

    QLabel* title_ = nullptr;
    QGroupBox *general_box_ = nullptr, *text_box_ = nullptr, *font_box_ = nullptr, *frame_box_ = nullptr,
              *fill_box_ = nullptr, *picture_box_ = nullptr, *barcode_box_ = nullptr, *shape_box_ = nullptr,
              *gradient_box_ = nullptr, *band_box_ = nullptr, *page_box_ = nullptr;
    QFormLayout *general_form_ = nullptr, *frame_form_ = nullptr, *band_form_ = nullptr;

    QLineEdit* name_ = nullptr;
    QDoubleSpinBox* geometry_[4] = {};  // left, top, width, height (mm)
    QCheckBox* visible_ = nullptr;

    QPlainTextEdit* text_ = nullptr;
    QComboBox *h_align_ = nullptr, *v_align_ = nullptr, *stretch_ = nullptr;
    QCheckBox* word_wrap_ = nullptr;

    QComboBox* font_name_ = nullptr;
    QDoubleSpinBox* font_size_ = nullptr;
    QCheckBox *bold_ = nullptr, *italic_ = nullptr, *underline_ = nullptr;
    QToolButton* font_color_ = nullptr;

    QCheckBox* frame_side_[4] = {};  // left, right, top, bottom
    QWidget* frame_sides_row_ = nullptr;
    QDoubleSpinBox* frame_width_ = nullptr;
    QComboBox* frame_style_ = nullptr;
    QToolButton* frame_color_ = nullptr;
    QToolButton* fill_color_ = nullptr;
    QToolButton* fill_none_ = nullptr;

    QLineEdit* picture_file_ = nullptr;
    QToolButton* picture_browse_ = nullptr;
    QCheckBox *picture_stretched_ = nullptr, *picture_aspect_ = nullptr, *picture_center_ = nullptr;

    QComboBox* bar_type_ = nullptr;
    QLineEdit *bar_text_ = nullptr, *bar_expression_ = nullptr;
    QCheckBox* bar_show_text_ = nullptr;

    QComboBox* shape_kind_ = nullptr;
    QToolButton *gradient_begin_ = nullptr, *gradient_end_ = nullptr;
    QComboBox* gradient_style_ = nullptr;

    QComboBox* band_dataset_ = nullptr;
    QSpinBox* band_rows_ = nullptr;
    QLineEdit* band_condition_ = nullptr;
    QCheckBox *band_stretched_ = nullptr, *band_new_page_ = nullptr, *band_reprint_ = nullptr,
              *band_first_page_ = nullptr;

    QComboBox *paper_ = nullptr, *orientation_ = nullptr;
    QDoubleSpinBox *paper_width_ = nullptr, *paper_height_ = nullptr;
    QDoubleSpinBox* margins_[4] = {};  // left, top, right, bottom
};

}  // namespace qurlex::report
