/*
 * A dialog holding an embedded QMainWindow that builds the report designer around one
 * DesignerDocument: the canvas in a scroll area under page tabs, docks for the field list, report
 * tree and property panel, plus actions, menus, tool bars and a status bar. The constructor builds
 * the canvas and docks before the actions and menus, because those connect to canvas_ and attach
 * to fields_, and it connects the document before new_report fills it. Handlers run through
 * run_guarded, which hands them to designer_guarded with the dialogs. Each change goes through
 * document_.edit with a label and a lambda that alters the template and the selection; the
 * document's signals then refresh tabs, title and status. Templates are read and written as fr3
 * files, and saved_ is set each time a write succeeds.
 */
#include "reportwindows/DesignerWindow.h"

#include "report/Fr3Properties.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/ReportEngine.h"
#include "reportwindows/DesignerCanvas.h"
#include "reportwindows/DesignerIcons.h"
#include "reportwindows/DesignerPanel.h"
#include "reportwindows/DesignerTextEditor.h"
#include "reportwindows/DesignerTrees.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace qurlex::report {

namespace {

const QList<ObjectKind>& tool_kinds() {
    // The six insertable kinds, in the order used by the Insert menu, the object tool bar and the
    // keys of insert_tools_.
    static const QList<ObjectKind> kinds{ObjectKind::Memo, ObjectKind::Picture, ObjectKind::Line,
                                         ObjectKind::Shape, ObjectKind::Barcode, ObjectKind::Gradient};
    return kinds;
}

const QList<BandKind>& offered_bands() {
    static const QList<BandKind> kinds{
        BandKind::ReportTitle, BandKind::ReportSummary, BandKind::PageHeader, BandKind::PageFooter,
        BandKind::Header, BandKind::Footer, BandKind::MasterData, BandKind::DetailData, BandKind::SubdetailData,
        BandKind::GroupHeader, BandKind::GroupFooter, BandKind::Child, BandKind::ColumnHeader,
        BandKind::ColumnFooter, BandKind::Overlay};
    return kinds;
}

// Design pixels to millimetres with one decimal: a value of 2.5 * px_per_mm shows as "2.5".
QString mm_text(double px) { return QString::number(px / px_per_mm, 'f', 1); }

// A null object counts as not text; SysMemo counts as text along with Memo.
bool is_text(const ReportObject* o) { return o && (o->kind == ObjectKind::Memo || o->kind == ObjectKind::SysMemo); }

}  // namespace

DesignerWindow::DesignerWindow(const QList<const ReportDataSource*>& datasets, QWidget* parent)
    : QDialog(parent), dialogs_(DesignerDialogs::system()), datasets_(datasets) {
    setObjectName(QStringLiteral("DesignerWindow"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1280, 860);
    // A QMainWindow used as a plain child widget (Qt::Widget) gives the dialog dock and tool bar
    // areas; adding it to the layout makes the dialog its parent.
    main_ = new QMainWindow(nullptr, Qt::Widget);
    main_->setObjectName(QStringLiteral("DesignerMain"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(main_);
    // Order matters: build_actions connects to canvas_, build_menus adds an action to fields_, and
    // build_tool_bars looks up the band menu that build_menus creates.
    build_central();
    build_docks();
    build_actions();
    build_menus();
    build_tool_bars();
    build_status_bar();
    connect_document();
    new_report();
}

// An edit still open is dropped here: hiding the window would hand it to a document that is gone.
DesignerWindow::~DesignerWindow() { canvas_->text_editor()->finish(false); }

// ---- building

QAction* DesignerWindow::add_action(const QString& name, const QString& text, const std::function<void()>& handler,
                                    const QKeySequence& shortcut) {
    // Each action is added to the dialog so its shortcut works wherever the focus is in the
    // window, and is stored by object name in actions_ for menus and tool bars to look up.
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, handler] { run_guarded(handler); });
    addAction(action);
    actions_.insert(name, action);
    return action;
}

void DesignerWindow::build_actions() {
    QStyle* s = style();
    add_action(QStringLiteral("NewReportAction"), QStringLiteral("&New Report"), [this] {
        // Asks about unsaved changes first; only a discard or a successful save starts the new
        // report.
        if (confirm_discard()) new_report();
    }, QKeySequence::New)->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    add_action(QStringLiteral("SaveAction"), QStringLiteral("&Save"), [this] { save(); }, QKeySequence::Save)
        ->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    add_action(QStringLiteral("SaveAsAction"), QStringLiteral("Save &As..."), [this] { save_as(); },
               QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    add_action(QStringLiteral("PreviewAction"), QStringLiteral("&Preview"), [this] { preview(); },
               QKeySequence(QStringLiteral("Ctrl+P")))->setIcon(designer_preview_icon());
    add_action(QStringLiteral("CloseAction"), QStringLiteral("&Close"), [this] { reject(); });
    // Undo and redo come from the QUndoStack, so their enabled state and text follow the stack;
    // they bypass add_action, are not wrapped in run_guarded, and are registered in actions_ by
    // hand.
    QAction* undo = document_.undo_stack()->createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("UndoAction"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setIcon(s->standardIcon(QStyle::SP_ArrowBack));
    QAction* redo = document_.undo_stack()->createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("RedoAction"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    addAction(undo), addAction(redo);
    actions_.insert(undo->objectName(), undo), actions_.insert(redo->objectName(), redo);
    add_action(QStringLiteral("DeleteAction"), QStringLiteral("&Delete"), [this] { delete_selection(); })
        ->setIcon(s->standardIcon(QStyle::SP_TrashIcon));

    // A QActionGroup is exclusive by default, so checking an insert tool unchecks Select and the
    // other tools.
    tools_ = new QActionGroup(this);
    select_tool_ = add_action(QStringLiteral("SelectToolAction"), QStringLiteral("Select"),
                              [this] { canvas_->set_insert_kind(std::nullopt); });
    select_tool_->setIcon(designer_select_icon());
    for (QAction* a : {select_tool_}) a->setCheckable(true), tools_->addAction(a);
    for (ObjectKind kind : tool_kinds()) {
        const QString title = object_title(kind);
        // The object name is built from the kind's class name via name_prefix, and insert_tools_
        // is keyed by int(kind) for build_menus and build_tool_bars.
        QAction* a = add_action(QStringLiteral("Insert%1Action").arg(name_prefix(object_class_name(kind))),
                                QStringLiteral("Insert ") + title, [this, kind] { canvas_->set_insert_kind(kind); });
        a->setIcon(designer_object_icon(kind));
        a->setToolTip(QStringLiteral("%1: click or drag on a band to place it").arg(title));
        a->setCheckable(true);
        tools_->addAction(a);
        insert_tools_.insert(int(kind), a);
    }
    // setChecked does not emit triggered, so the canvas is not sent set_insert_kind here and keeps
    // its own starting mode.
    select_tool_->setChecked(true);

    add_action(QStringLiteral("InsertFieldAction"), QStringLiteral("Insert &Field"), [this] { insert_chosen_field(); })
        ->setToolTip(QStringLiteral("Put the field chosen in the data tree into the text being edited, or a new text"));

    // The triggered handler does nothing; the toggled connection does the work and also fires for
    // tool bar clicks. The first setChecked(true) runs before that connect, so the canvas is not
    // told about it.
    QAction* grid = add_action(QStringLiteral("ShowGridAction"), QStringLiteral("Show &Grid"), [] {});
    grid->setCheckable(true), grid->setChecked(true);
    connect(grid, &QAction::toggled, canvas_, &DesignerCanvas::set_show_grid);
    QAction* snap = add_action(QStringLiteral("SnapToGridAction"), QStringLiteral("&Snap to Grid"), [] {});
    snap->setCheckable(true), snap->setChecked(true);
    connect(snap, &QAction::toggled, canvas_, &DesignerCanvas::set_snap);
}

void DesignerWindow::build_menus() {
    QMenuBar* bar = main_->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    for (const char* name : {"NewReportAction", "SaveAction", "SaveAsAction"}) file->addAction(actions_.value(name));
    file->addSeparator();
    file->addAction(actions_.value("PreviewAction"));
    file->addSeparator();
    file->addAction(actions_.value("CloseAction"));
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    for (const char* name : {"UndoAction", "RedoAction", "DeleteAction"}) edit->addAction(actions_.value(name));
    QMenu* insert = bar->addMenu(QStringLiteral("&Insert"));
    for (ObjectKind kind : tool_kinds()) insert->addAction(insert_tools_.value(int(kind)));
    insert->addAction(actions_.value("InsertFieldAction"));
    // fields_ uses ActionsContextMenu (set in build_docks), so this action is what a right-click
    // there shows.
    fields_->addAction(actions_.value("InsertFieldAction"));  // its context menu
    QMenu* bands = insert->addMenu(designer_band_icon(), QStringLiteral("&Band"));
    bands->setObjectName(QStringLiteral("AddBandMenu"));
    for (BandKind kind : offered_bands()) {
        QAction* a = bands->addAction(band_title(kind));
        a->setObjectName(QStringLiteral("AddBand") + name_prefix(band_class_name(kind)));
        // Band actions are not put in actions_; each adds its kind through run_guarded.
        connect(a, &QAction::triggered, this, [this, kind] { run_guarded([this, kind] { add_band(kind); }); });
    }
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->addAction(actions_.value("ShowGridAction"));
    view->addAction(actions_.value("SnapToGridAction"));
}

void DesignerWindow::build_tool_bars() {
    QToolBar* standard = main_->addToolBar(QStringLiteral("Standard"));
    standard->setObjectName(QStringLiteral("StandardToolBar"));
    standard->setIconSize(QSize(20, 20));
    standard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const char* name : {"NewReportAction", "SaveAction", "PreviewAction"}) standard->addAction(actions_.value(name));
    standard->addSeparator();
    for (const char* name : {"UndoAction", "RedoAction", "DeleteAction"}) standard->addAction(actions_.value(name));
    standard->addSeparator();
    zoom_box_ = new QComboBox;
    zoom_box_->setObjectName(QStringLiteral("ZoomBox"));
    // Each entry stores its zoom factor as item data, e.g. "125%" stores 1.25; "Page width" stores
    // 0.0, which apply_zoom treats as fit to width.
    for (int percent : {50, 75, 100, 125, 150, 200}) zoom_box_->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    zoom_box_->addItem(QStringLiteral("Page width"), 0.0);
    // Index 2 is 100%; setCurrentIndex does not emit activated, so apply_zoom does not run here.
    zoom_box_->setCurrentIndex(2);
    connect(zoom_box_, &QComboBox::activated, this, &DesignerWindow::apply_zoom);
    standard->addWidget(new QLabel(QStringLiteral(" Zoom ")));
    standard->addWidget(zoom_box_);
    standard->addSeparator();
    standard->addAction(actions_.value("ShowGridAction"));
    standard->addAction(actions_.value("SnapToGridAction"));
    grid_box_ = new QComboBox;
    grid_box_->setObjectName(QStringLiteral("GridBox"));
    // Sizes are in design pixels; "1 mm" stores px_per_mm. Index 1 (4 px) is only shown, since
    // activated is not emitted and the canvas keeps its own grid until the user picks an entry.
    grid_box_->addItem(QStringLiteral("2 px"), 2.0), grid_box_->addItem(QStringLiteral("4 px"), 4.0);
    grid_box_->addItem(QStringLiteral("8 px"), 8.0), grid_box_->addItem(QStringLiteral("1 mm"), px_per_mm);
    grid_box_->addItem(QStringLiteral("2.5 mm"), 2.5 * px_per_mm), grid_box_->addItem(QStringLiteral("5 mm"), 5 * px_per_mm);
    grid_box_->setCurrentIndex(1);
    connect(grid_box_, &QComboBox::activated, this, [this] { canvas_->set_grid(grid_box_->currentData().toDouble()); });
    standard->addWidget(grid_box_);

    QToolBar* objects = new QToolBar(QStringLiteral("Objects"));
    objects->setObjectName(QStringLiteral("ObjectToolBar"));
    objects->setIconSize(QSize(24, 24));
    main_->addToolBar(Qt::LeftToolBarArea, objects);
    objects->addAction(select_tool_);
    objects->addSeparator();
    for (ObjectKind kind : tool_kinds()) objects->addAction(insert_tools_.value(int(kind)));
    objects->addSeparator();
    auto* band_button = new QToolButton;
    band_button->setObjectName(QStringLiteral("AddBandButton"));
    band_button->setIcon(designer_band_icon());
    band_button->setToolTip(QStringLiteral("Add a band"));
    band_button->setPopupMode(QToolButton::InstantPopup);
    // The button shares the menu created in build_menus, found by object name under the menu bar;
    // it is null if build_menus has not run.
    band_button->setMenu(main_->menuBar()->findChild<QMenu*>(QStringLiteral("AddBandMenu")));
    objects->addWidget(band_button);
}

void DesignerWindow::build_central() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    page_tabs_ = new QTabBar;
    page_tabs_->setObjectName(QStringLiteral("PageTabs"));
    page_tabs_->setDrawBase(true);
    page_tabs_->setExpanding(false);
    // Choosing a tab switches the document's page; update_page_tabs blocks this signal while it
    // rewrites the tabs.
    connect(page_tabs_, &QTabBar::currentChanged, this, [this](int page) { document_.set_current_page(page); });
    canvas_ = new DesignerCanvas(&document_);
    canvas_->set_dialogs(&dialogs_);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("DesignerScroll"));
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea#DesignerScroll { background: rgb(112,116,122); }"));
    layout->addWidget(page_tabs_);
    layout->addWidget(scroll_, 1);
    main_->setCentralWidget(central);
    // After a placement, Select is checked again so the exclusive group no longer shows the insert
    // tool as active.
    connect(canvas_, &DesignerCanvas::insert_finished, this, [this] { select_tool_->setChecked(true); });
    connect(canvas_, &DesignerCanvas::delete_requested, this, [this] { run_guarded([this] { delete_selection(); }); });
    connect(canvas_, &DesignerCanvas::field_dropped, this, [this](const QString& d, const QString& f, QPointF at) {
        run_guarded([&] { drop_field(d, f, at); });
    });
    connect(canvas_, &DesignerCanvas::cursor_moved, this, [this](QPointF at) {
        // Design coordinates from the canvas are shown in millimetres, e.g. "X 10.0 mm   Y 5.5
        // mm".
        position_label_->setText(QStringLiteral("X %1 mm   Y %2 mm").arg(mm_text(at.x()), mm_text(at.y())));
    });
}

void DesignerWindow::build_docks() {
    fields_ = new DesignerFieldList;
    // The data sources are given once to the constructor; the list and the panel's dataset names
    // are filled only here.
    fields_->set_datasets(datasets_);
    fields_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(fields_, &DesignerFieldList::field_activated, this, [this](const QString& d, const QString& f) {
        run_guarded([&] { insert_field(d, f); });
    });
    tree_ = new DesignerReportTree(&document_);
    panel_ = new DesignerPropertyPanel(&document_, &dialogs_);
    QStringList names;
    for (const ReportDataSource* d : datasets_)
        if (d) names.append(d->user_name());
    panel_->set_dataset_names(names);
    // With the field list as companion, moving the focus into it does not end an in-place edit, so
    // a double-clicked field goes in at the caret.
    canvas_->text_editor()->set_companion(fields_);
    const auto dock = [this](const QString& title, const QString& name, QWidget* content) {
        auto* d = new QDockWidget(title, main_);
        d->setObjectName(name);
        d->setWidget(content);
        // Docks can be moved and floated but not closed, since DockWidgetClosable is left out.
        d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        main_->addDockWidget(Qt::RightDockWidgetArea, d);
        return d;
    };
    QDockWidget* data = dock(QStringLiteral("Data"), QStringLiteral("DataDock"), fields_);
    QDockWidget* tree = dock(QStringLiteral("Report Tree"), QStringLiteral("ReportTreeDock"), tree_);
    QDockWidget* properties = dock(QStringLiteral("Properties"), QStringLiteral("PropertiesDock"), panel_);
    // Data and Report Tree share one tabbed area, with Data shown first; Properties sits below
    // them.
    main_->tabifyDockWidget(data, tree);
    data->raise();
    main_->resizeDocks({data, properties}, {260, 560}, Qt::Vertical);
    main_->resizeDocks({properties}, {320}, Qt::Horizontal);
}

void DesignerWindow::build_status_bar() {
    position_label_ = new QLabel;
    position_label_->setObjectName(QStringLiteral("PositionLabel"));
    position_label_->setMinimumWidth(180);
    selection_label_ = new QLabel;
    selection_label_->setObjectName(QStringLiteral("SelectionLabel"));
    // The selection text stretches across the bar; the position label stays at its right.
    main_->statusBar()->addWidget(selection_label_, 1);
    main_->statusBar()->addPermanentWidget(position_label_);
}

void DesignerWindow::connect_document() {
    // Any change can rename or add pages and move the selected item, so tabs and status are both
    // refreshed.
    connect(&document_, &DesignerDocument::changed, this, [this] { update_page_tabs(), update_status(); });
    connect(&document_, &DesignerDocument::selection_changed, this, &DesignerWindow::update_status);
    connect(&document_, &DesignerDocument::path_changed, this, &DesignerWindow::update_title);
    // cleanChanged covers undoing back to the saved state, which clears the modified mark without
    // a save.
    connect(document_.undo_stack(), &QUndoStack::cleanChanged, this, &DesignerWindow::update_title);
}

// ---- state shown around the page

void DesignerWindow::update_title() {
    const QString name = document_.path().isEmpty() ? QStringLiteral("New report") : QFileInfo(document_.path()).fileName();
    // Qt replaces the [*] placeholder with the modified mark only while setWindowModified(true) is
    // in effect.
    setWindowTitle(QStringLiteral("Report Designer - %1[*]").arg(name));
    setWindowModified(document_.modified());
}

void DesignerWindow::update_page_tabs() {
    const QList<ReportPage>& pages = document_.report().pages;
    // Blocking keeps the tab changes below from calling set_current_page while the tabs are
    // rewritten.
    const QSignalBlocker block(page_tabs_);
    while (page_tabs_->count() > pages.size()) page_tabs_->removeTab(page_tabs_->count() - 1);
    for (int i = 0; i < pages.size(); ++i) {
        const QString name = pages[i].name.isEmpty() ? QStringLiteral("Page%1").arg(i + 1) : pages[i].name;
        if (i < page_tabs_->count()) page_tabs_->setTabText(i, name);
        else page_tabs_->addTab(name);
    }
    page_tabs_->setCurrentIndex(document_.current_page());
}

void DesignerWindow::update_status() {
    const ReportTemplate& r = document_.report();
    const DesignerRef s = document_.selection();
    QString text;
    // An object takes priority over a band and a band over the page; with none of them resolved,
    // the label is cleared.
    if (const ReportObject* o = designer_object(r, s))
        text = QStringLiteral("%1 (%2)   left %3  top %4  width %5  height %6 mm")
                   .arg(o->name, object_title(o->kind), mm_text(o->left), mm_text(o->top), mm_text(o->width), mm_text(o->height));
    else if (const ReportBand* b = designer_band(r, s))
        text = QStringLiteral("%1 (%2)   height %3 mm").arg(b->name, band_title(b->kind), mm_text(b->height));
    else if (const ReportPage* p = designer_page(r, s))
        text = QStringLiteral("%1   %2 x %3 mm").arg(p->name).arg(p->paper_width).arg(p->paper_height);
    selection_label_->setText(text);
    // Delete is enabled only for an object or a band, the cases delete_selection handles.
    actions_.value(QStringLiteral("DeleteAction"))->setEnabled(s.is_object() || s.is_band());
}

void DesignerWindow::apply_zoom() {
    double zoom = zoom_box_->currentData().toDouble();
    // Fit to width traced: a viewport 850 px wide and a page 794 px wide give (850 - 56) / 794 =
    // 1.0. The value is computed only when an entry is activated.
    if (zoom <= 0) {
        const ReportPage* p = designer_page(document_.report(), {document_.current_page(), -1, -1});
        const double width = p ? design_page_rect(*p).width() : 794;
        zoom = (scroll_->viewport()->width() - 56) / width;
    }
    canvas_->set_zoom(zoom);
}

void DesignerWindow::run_guarded(const std::function<void()>& body) { designer_guarded(this, &dialogs_, body); }

// ---- files

void DesignerWindow::new_report() {
    // A new report has no path, so the canvas base directory is cleared with it.
    document_.reset(make_new_report(), QString());
    canvas_->set_base_dir(QString());
    update_title();
}

bool DesignerWindow::open_template(const QString& path) {
    // An empty or missing path opens a new report bound to that path as given, so the first Save
    // writes there; this case returns true.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        document_.reset(make_new_report(), path);
        canvas_->set_base_dir(path.isEmpty() ? QString() : QFileInfo(path).absolutePath());
        update_title();
        return true;
    }
    const Fr3ReadResult read = read_fr3_file(path);
    // A read failure leaves a fresh report and shows the error; the false result makes
    // open_report_designer return without showing the window.
    if (!read.ok) {
        new_report();
        if (dialogs_.show_error) dialogs_.show_error(this, QStringLiteral("Cannot read the report template"), path + QStringLiteral("\n") + read.error);
        return false;
    }
    document_.reset(read.report, QFileInfo(path).absoluteFilePath());
    canvas_->set_base_dir(QFileInfo(path).absolutePath());
    update_title();
    return true;
}

bool DesignerWindow::write_to(const QString& path) {
    QString error;
    // On success the document takes the absolute path, mark_saved clears the modified state, and
    // the canvas base directory follows the new file.
    if (!write_fr3_file(document_.report(), path, error)) {
        if (dialogs_.show_error) dialogs_.show_error(this, QStringLiteral("Cannot save the report template"), path + QStringLiteral("\n") + error);
        return false;
    }
    document_.set_path(QFileInfo(path).absoluteFilePath());
    document_.mark_saved();
    canvas_->set_base_dir(QFileInfo(path).absolutePath());
    saved_ = true;
    update_title();
    return true;
}

bool DesignerWindow::save() {
    // With no path yet, Save behaves as Save As.
    return document_.path().isEmpty() ? save_as() : write_to(document_.path());
}

bool DesignerWindow::save_as() {
    // Without a save-file callback Save As fails, so saving a report with no path fails too and
    // confirm_discard's Save answer does not proceed.
    if (!dialogs_.save_file_name) return false;
    const QString proposed = document_.path().isEmpty() ? QStringLiteral("Report.fr3") : document_.path();
    QString path = dialogs_.save_file_name(this, proposed);
    if (path.isEmpty()) return false;
    // A suffix is added only when there is none: "Report" becomes "Report.fr3", while "Report.xml"
    // is kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".fr3");
    return write_to(path);
}

bool DesignerWindow::confirm_discard() {
    // Nothing changed, or no way to ask, means the caller may go on.
    if (!document_.modified() || !dialogs_.ask_save_changes) return true;
    switch (dialogs_.ask_save_changes(this)) {
    // Save proceeds only if the save succeeds; cancelling the file dialog returns false and keeps
    // the window open.
    case SaveAnswer::Save: return save();
    case SaveAnswer::Discard: return true;
    case SaveAnswer::Cancel: break;
    }
    return false;
}

void DesignerWindow::reject() {
    // Committing first lets the modified check in confirm_discard include the text still being
    // typed.
    canvas_->text_editor()->finish(true);  // the text being edited counts as a change
    if (confirm_discard()) QDialog::reject();
}

// Escape belongs to the design page (leave the insert tool) and the editors, not to closing.
void DesignerWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return event->accept();
    QDialog::keyPressEvent(event);
}

void DesignerWindow::preview() {
    PrepareOptions options;
    if (!document_.path().isEmpty()) options.base_dir = QFileInfo(document_.path()).absolutePath();
    // make_shared copies the template, so the preview works on a snapshot; an unsaved report gets
    // no base directory.
    const PrepareResult result = prepare_report(std::make_shared<const ReportTemplate>(document_.report()), datasets_, options);
    // No pages means failure; an empty error message is replaced by a generic one.
    if (!result.pages) {
        if (dialogs_.show_error)
            dialogs_.show_error(this, QStringLiteral("The report cannot be previewed"),
                                result.error.isEmpty() ? QStringLiteral("It has no pages to show.") : result.error);
        return;
    }
    const QString name = document_.path().isEmpty() ? QStringLiteral("Report") : QFileInfo(document_.path()).completeBaseName();
    // completeBaseName drops only the last suffix: "Sales.v2.fr3" gives "Sales.v2".
    if (dialogs_.show_preview) dialogs_.show_preview(this, *result.pages, name);
}

// ---- editing

void DesignerWindow::delete_selection() {
    const DesignerRef s = document_.selection();
    const ReportTemplate& r = document_.report();
    // A page or empty selection yields an empty name and the method returns before any edit.
    const QString name = s.is_object() ? designer_object(r, s)->name : s.is_band() ? designer_band(r, s)->name : QString();
    if (name.isEmpty()) return;
    // After removal the selection falls back to the page the deleted item was on.
    document_.edit(QStringLiteral("Delete ") + name, [](ReportTemplate& t, DesignerRef& sel) {
        remove_at(t, sel);
        sel = {sel.page, -1, -1};
    });
}

DesignerRef DesignerWindow::add_band(BandKind kind) {
    document_.edit(QStringLiteral("Add ") + band_title(kind), [kind](ReportTemplate& t, DesignerRef& s) {
        // report::add_band returns the new band's ref, which becomes the selection this method
        // returns.
        s = report::add_band(t, s.page, kind, s);
    });
    return document_.selection();
}

DesignerRef DesignerWindow::add_object(ObjectKind kind, QPointF design_position) {
    const ReportPage* page = designer_page(document_.report(), {document_.current_page(), -1, -1});
    // Objects are placed only on a band; outside any band the page ref comes back and nothing is
    // edited.
    const int band = page ? band_at(*page, design_position) : -1;
    if (band < 0) return {document_.current_page(), -1, -1};
    // The snapped point becomes band-relative: snapped (100, 260) in a band whose rect starts at
    // (0, 240) gives (100, 20).
    const QPointF at = canvas_->snap_point(design_position, band) - band_rect(*page, page->bands[band]).topLeft();
    document_.edit(QStringLiteral("Insert ") + object_title(kind), [&](ReportTemplate& t, DesignerRef& s) {
        s = report::add_object(t, document_.current_page(), band, new_object(t, kind, at));
    });
    return document_.selection();
}

namespace {

// Left edge for a new memo on a band: right of what stands in the band's top row, or the start.
double free_left(const ReportBand& band, double width) {
    // Objects reaching into the band's top 20 px push the start to their right edge: objects
    // ending at 120 and 300 with width 100 give 300 when 400 fits in band.width, else 0.
    double left = 0;
    for (const ReportObject& o : band.objects)
        if (o.top < 20 && o.top + o.height > 0) left = std::max(left, o.left + o.width);
    return left + width <= band.width ? left : 0;
}

int band_of_dataset(const ReportPage& page, const QString& dataset) {
    // Returns the first band in design order whose effective dataset name matches, ignoring case,
    // or -1.
    for (int b : bands_in_design_order(page))
        if (effective_dataset_name(page.bands[b].dataset_name, page.bands[b].dataset).compare(dataset, Qt::CaseInsensitive) == 0)
            return b;
    return -1;
}

}  // namespace

bool DesignerWindow::insert_field(const QString& dataset, const QString& field) {
    const QString expression = field_expression(dataset, field);
    // An open in-place edit takes precedence over the selection and the panel.
    if (canvas_->editing_text()) {
        canvas_->insert_into_edit(expression, dataset);
        return true;
    }
    const ReportTemplate& r = document_.report();
    DesignerRef s = document_.selection();
    const int cursor = panel_->text_cursor_position();  // -1: the user has not been in the panel's text
    // With a text object selected and a known panel cursor the field goes in there, clamped to the
    // text length: cursor 50 in a 12-character text inserts at 12.
    if (const ReportObject* o = designer_object(r, s); is_text(o) && cursor >= 0) {
        const int at = std::min(cursor, int(o->text.size()));
        document_.edit(QStringLiteral("Insert field"), [&](ReportTemplate& t, DesignerRef& sel) {
            designer_object(t, sel)->text.insert(at, expression);
            // Inside the same edit, so one undo removes both the text and the dataset entry.
            ensure_dataset_listed(t, dataset);
        });
        // The panel cursor moves past the inserted expression, so repeated inserts follow each
        // other.
        panel_->set_text_cursor_position(at + int(expression.size()));
        return true;
    }
    const ReportPage* page = designer_page(r, {document_.current_page(), -1, -1});
    // A selected band or an object on a band gives s.band; otherwise the first band bound to the
    // dataset is used.
    const int band = s.band >= 0 ? s.band : page ? band_of_dataset(*page, dataset) : -1;
    // No page or no usable band returns false without an edit.
    if (!page || band < 0 || band >= page->bands.size()) return false;
    document_.edit(QStringLiteral("Insert field"), [&](ReportTemplate& t, DesignerRef& sel) {
        ReportObject memo = new_object(t, ObjectKind::Memo, {});
        memo.left = free_left(page->bands[band], memo.width);
        memo.text = expression;
        sel = report::add_object(t, document_.current_page(), band, memo);
        ensure_dataset_listed(t, dataset);
    });
    return true;
}

void DesignerWindow::insert_chosen_field() {
    // Used by the field list's context menu and the Insert menu; a header or no current item does
    // nothing.
    const QTreeWidgetItem* item = fields_->currentItem();
    const QString dataset = fields_->dataset_of(item);
    if (!dataset.isEmpty()) insert_field(dataset, fields_->field_of(item));
}

bool DesignerWindow::drop_field(const QString& dataset, const QString& field, QPointF design_position) {
    // Commits any in-place edit first, so the drop works on the committed text.
    canvas_->text_editor()->finish(true);
    const QString expression = field_expression(dataset, field);
    const ReportTemplate& r = document_.report();
    const DesignerRef hit = visible_object_at(r, document_.current_page(), design_position);
    const ReportObject* target = designer_object(r, hit);
    // A drop on a text object that is not frame-only inserts the expression at the text position
    // under the pointer and selects that object.
    if (is_text(target) && !is_frame_only(*target)) {
        const int index = canvas_->text_position_at(hit, design_position);
        document_.edit(QStringLiteral("Insert field"), [&](ReportTemplate& t, DesignerRef& sel) {
            QString& text = designer_object(t, hit)->text;
            text = insert_with_blanks(text, index, expression);
            ensure_dataset_listed(t, dataset);
            sel = hit;
        });
        return true;
    }
    const ReportPage* page = designer_page(r, {document_.current_page(), -1, -1});
    const int band = page ? band_at(*page, design_position) : -1;
    if (band < 0) return false;
    const QPointF at = canvas_->snap_point(design_position, band) - band_rect(*page, page->bands[band]).topLeft();
    // A frame-only text object hit on the same band is passed as a cell to new_text_rect;
    // otherwise a default ref is passed.
    const DesignerRef cell = target && is_frame_only(*target) && hit.band == band ? hit : DesignerRef{};
    const QRectF place = new_text_rect(*page, band, at, cell);
    // The new memo takes position and size from place, and the dataset is listed in the same undo
    // step.
    document_.edit(QStringLiteral("Insert field"), [&](ReportTemplate& t, DesignerRef& sel) {
        ReportObject memo = new_object(t, ObjectKind::Memo, place.topLeft());
        memo.width = place.width();
        memo.height = place.height();
        memo.text = expression;
        sel = report::add_object(t, document_.current_page(), band, memo);
        ensure_dataset_listed(t, dataset);
    });
    return true;
}

}  // namespace qurlex::report

namespace qurlex {

bool open_report_designer(const QString& template_path, const QList<const report::ReportDataSource*>& datasets,
                          QWidget* parent) {
    report::DesignerWindow window(datasets, parent);
    if (!window.open_template(template_path)) return false;  // the error was shown; the file stays as it is
    window.exec();
    // The exec result is ignored; the function reports window.saved().
    return window.saved();
}

}  // namespace qurlex
