#pragma once
// The report designer window: the design page in the middle with page tabs above it, the object
// tools on the left, the report tree, the field list and the property panel on the right, menus
// and a tool bar for saving, preview, undo and redo, zoom and the grid.
//
// open_report_designer() is what the format window's "Edit Report" button and the preview's edit
// button call: it opens the template, lets the user work on it with the datasets as they are, and
// returns when the window is closed.

#include "report/ReportData.h"
#include "reportwindows/DesignerDialogs.h"
#include "reportwindows/DesignerDocument.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMainWindow;
class QScrollArea;
class QTabBar;

namespace qurlex::report {

class DesignerCanvas;
class DesignerFieldList;
class DesignerPropertyPanel;
class DesignerReportTree;

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    // `datasets` feed the field list and the preview; they must outlive the window.
    explicit DesignerWindow(const QList<const ReportDataSource*>& datasets, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    // Opens a template. A path that does not exist starts a new report that is saved there.
    // False, with the error shown, when the file cannot be read as a template (the designer then
    // holds a new report without a file name, so nothing overwrites the file).
    bool open_template(const QString& path);
    // A new empty report (A4 portrait, 10 mm margins, Arial 10 pt) without a file name.
    void new_report();
    // Saves to the template's file (Save As when it has none). False when cancelled or failed.
    bool save();
    bool save_as();
    // Prepares the report with the datasets as they are and shows it in the preview window.
    void preview();
    // Deletes the selected object or band.
    void delete_selection();
    // Adds a band where the designer stacks it (see add_band in DesignerModel.h) and selects it.
    DesignerRef add_band(BandKind kind);
    // Adds an object on the band under `design_position` (snapped to the grid) and selects it.
    // An invalid ref when no band is there.
    DesignerRef add_object(ObjectKind kind, QPointF design_position);
    // Puts the field expression into the text being edited at its caret (on the design page, or in
    // the property panel's text when the user is there); otherwise a new memo holding it goes on
    // the selected band or the selected object's band (or, with none, the band of that dataset).
    bool insert_field(const QString& dataset, const QString& field);
    // A field dropped at a point goes to the top-most visible object there: into a text at the
    // drop position, set off by blanks; on empty band space or a frame-only object it becomes a
    // new memo of a sensible size at that point.
    bool drop_field(const QString& dataset, const QString& field, QPointF design_position);

    void set_dialogs(const DesignerDialogs& dialogs) { dialogs_ = dialogs; }
    DesignerDocument* document() { return &document_; }
    DesignerCanvas* canvas() const { return canvas_; }
    DesignerPropertyPanel* properties() const { return panel_; }
    DesignerFieldList* field_list() const { return fields_; }
    // True once the template was saved in this session.
    bool saved() const { return saved_; }

    // Closes the window, asking first to save unsaved changes (the close stays off when cancelled).
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* add_action(const QString& name, const QString& text, const std::function<void()>& handler,
                        const QKeySequence& shortcut = {});
    void build_actions();
    void build_menus();
    void build_tool_bars();
    void build_central();
    void build_docks();
    void build_status_bar();
    void connect_document();
    bool confirm_discard();
    void insert_chosen_field();
    bool write_to(const QString& path);
    void update_title();
    void update_page_tabs();
    void update_status();
    void apply_zoom();
    void run_guarded(const std::function<void()>& body);

    DesignerDocument document_;
    DesignerDialogs dialogs_;
    QList<const ReportDataSource*> datasets_;
    bool saved_ = false;

    QMainWindow* main_ = nullptr;
    DesignerCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QTabBar* page_tabs_ = nullptr;
    DesignerPropertyPanel* panel_ = nullptr;
    DesignerFieldList* fields_ = nullptr;
    DesignerReportTree* tree_ = nullptr;
    QComboBox* zoom_box_ = nullptr;
    QComboBox* grid_box_ = nullptr;
    QLabel* position_label_ = nullptr;
    QLabel* selection_label_ = nullptr;
    QActionGroup* tools_ = nullptr;
    QAction* select_tool_ = nullptr;
    QHash<int, QAction*> insert_tools_;  // by ObjectKind
    QHash<QString, QAction*> actions_;
};

}  // namespace qurlex::report

namespace qurlex {

// Opens the report designer on `template_path` (modal) with `datasets` ("Single Table", "Tool
// Table", "List Table") in its field list and preview. A path that does not exist is created
// when the user saves. Returns true when the user saved the template.
bool open_report_designer(const QString& template_path, const QList<const report::ReportDataSource*>& datasets,
                          QWidget* parent);

}  // namespace qurlex
