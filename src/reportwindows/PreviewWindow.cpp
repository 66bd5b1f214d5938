/*
 * Implements the preview dialog around a PreviewPageView: a tool bar of actions, a zoom box, a
 * page number box and two side panels for the outline and the thumbnails. The window reads pages
 * through pages_, which points either at the caller's pages or at own_pages_ after a file is
 * loaded or the report is prepared again. show_new_pages then refreshes the view, page box,
 * thumbnails, outline and zoom. current_page_, zoom_mode_ and percent_ are shared state.
 * go_to_page, set_current_page and apply_zoom keep the view, page box, thumbnail row and zoom box
 * in step, using signal blockers so updates do not loop back. Every action runs through
 * run_guarded, which turns exceptions into messages shown by dialogs_.
 */
#include "reportwindows/PreviewWindow.h"

#include "report/PreparedReport.h"
#include "report/PreparedReportFile.h"
#include "report/ReportExport.h"
#include "report/ReportPages.h"
#include "reportwindows/PreviewIcons.h"
#include "reportwindows/ReportPrint.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <exception>

namespace qurlex::report {

namespace {

// The zoom box: two fit modes, then the zoom levels in per cent (also the Ctrl+wheel steps).
constexpr std::array<int, 7> zoom_levels{50, 75, 100, 150, 200, 300, 400};
// Index of the first percent entry in the zoom box, after the two fit modes: activated index 4
// maps to zoom_levels[2] = 100 %.
constexpr int zoom_box_first_level = 2;
// Lowest zoom a fit mode may reach; fit_scale clamps fitted scales to 5..400 % of the screen
// scale.
constexpr int min_fit_percent = 5;

// Pixel box the thumbnail pictures are fitted into.
const QSize thumbnail_box(100, 140);

// Dialog caption, file filter, default extension and overwrite confirmation for one export format.
struct ExportKind {
    const char* caption;
    const char* filter;
    const char* suffix;
    bool confirm_overwrite;
};

// Indexed by ExportFormat. PDF is written without asking before replacing a file.
constexpr std::array<ExportKind, 4> export_kinds{{
    {"Export to PDF", "PDF file (*.pdf)", "pdf", false},
    {"Export to HTML", "HTML file (*.html *.htm)", "html", true},
    {"Export to GIF", "GIF picture (*.gif)", "gif", true},
    {"Export to JPEG", "JPEG picture (*.jpg *.jpeg)", "jpg", true},
}};

const QString prepared_filter = QStringLiteral("Prepared report (*.fp3)");

// Shows or hides a panel beside the pages, with the check mark of the button that toggles it.
void show_side_panel(QWidget* panel, QAction* toggle, bool on)
{
    panel->setVisible(on);
    // The action's signals are blocked while its check mark is set to match the panel.
    const QSignalBlocker block(toggle);
    toggle->setChecked(on);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Preview window

PreviewWindow::PreviewWindow(const ReportPages& pages, QWidget* parent)
    : QDialog(parent), pages_(&pages), dialogs_(std::make_unique<SystemPreviewDialogs>())
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Dialogs start in the documents folder; later they follow the last file written or opened.
    export_folder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The printer starts with the first page's paper size and margins; without pages it keeps its
    // default layout.
    if (pages_->page_count() > 0)
        printer_.setPageLayout(page_layout_for_size(pages_->page_size_mm(0), pages_->page_margins_mm(0)));
    // build_layout must run before show_new_pages, which fills the widgets created there.
    build_layout();
    show_new_pages();
    resize(1000, 800);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::set_reprepare(Reprepare reprepare)
{
    reprepare_ = std::move(reprepare);
}

void PreviewWindow::set_edit_handler(std::function<void()> handler)
{
    edit_handler_ = std::move(handler);
    // The Edit button shows only while a handler is set.
    edit_action_->setVisible(bool(edit_handler_));
}

void PreviewWindow::set_dialogs(std::unique_ptr<PreviewDialogs> dialogs)
{
    // A null argument restores the system dialogs, so dialogs_ is never null.
    dialogs_ = dialogs ? std::move(dialogs) : std::make_unique<SystemPreviewDialogs>();
}

void PreviewWindow::set_document_name(const QString& name)
{
    document_name_ = name;
    setWindowTitle(name.isEmpty() ? QStringLiteral("Preview") : QStringLiteral("Preview - %1").arg(name));
    printer_.setDocName(name);
}

void PreviewWindow::show_modal()
{
    setWindowModality(Qt::ApplicationModal);
    exec();
}

QAction* PreviewWindow::add_action(const QString& name, const QString& text, const std::function<void()>& handler)
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    // Every action calls its handler through run_guarded, so an exception becomes an error message
    // instead of leaving the slot.
    connect(action, &QAction::triggered, this, [this, handler] { run_guarded(handler); });
    return action;
}

void PreviewWindow::build_layout()
{
    tool_bar_ = new QToolBar(this);
    tool_bar_->setObjectName(QStringLiteral("PreviewToolBar"));
    // Labels under the icons: every button fits the window's width, none hides behind the extension.
    tool_bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    view_ = new PreviewPageView(this);
    thumbnails_ = new QListWidget(this);
    thumbnails_->setObjectName(QStringLiteral("ThumbnailList"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setIconSize(thumbnail_box);
    // A fixed grid: pictures of landscape and portrait pages line up, and drawing them later
    // does not need a new layout.
    thumbnails_->setGridSize(thumbnail_box + QSize(16, 28));
    thumbnails_->setFixedWidth(thumbnail_box.width() + 40);
    thumbnails_->setVisible(false);
    outline_ = new QTreeWidget(this);
    outline_->setObjectName(QStringLiteral("OutlineTree"));
    outline_->setHeaderHidden(true);
    outline_->setFixedWidth(220);
    outline_->setVisible(false);
    // The tool bar needs view_ and the panels, and it creates page_box_, which the filter below
    // uses.
    build_tool_bar();

    auto* pages_row = new QHBoxLayout;
    pages_row->setSpacing(0);
    pages_row->addWidget(outline_);
    pages_row->addWidget(thumbnails_);
    pages_row->addWidget(view_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tool_bar_);
    layout->addLayout(pages_row, 1);

    connect(view_, &PreviewPageView::scrolled_by_user, this, &PreviewWindow::take_page_from_view);
    connect(view_, &PreviewPageView::zoom_step_requested, this, &PreviewWindow::zoom_by_steps);
    // In a fit mode a resize changes the room, so the scale is computed again; a fixed percent
    // stays as it is.
    connect(view_, &PreviewPageView::view_resized, this, [this] {
        if (zoom_mode_ != ZoomMode::Percent)
            apply_zoom();
    });
    connect(outline_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Outline items carry their page in UserRole and their y position in UserRole + 1, as
        // stored by fill_outline.
        run_guarded([&] { go_to_position(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toDouble()); });
    });
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means no current row and turns no page.
        if (row >= 0)
            go_to_page(row);
    });
    // Page Up/Down reaching these widgets becomes a page turn in eventFilter.
    page_box_->installEventFilter(this);
    thumbnails_->installEventFilter(this);
    view_->setFocus();
}

void PreviewWindow::build_tool_bar()
{
    const auto add = [this](const char* name, const char* text, PreviewIcon icon, const std::function<void()>& handler) {
        QAction* action = add_action(QString::fromLatin1(name), QString::fromLatin1(text), handler);
        action->setIcon(preview_icon(icon));
        tool_bar_->addAction(action);
        return action;
    };
    add("PrintAction", "Print...", PreviewIcon::Print, [this] { print_report(); });
    add("LoadAction", "Open...", PreviewIcon::Open, [this] { load_report(); })
        ->setToolTip(QStringLiteral("Open a saved prepared report (.fp3)"));
    save_action_ = add("SaveAction", "Save...", PreviewIcon::Save, [this] { save_report(); });
    save_action_->setToolTip(QStringLiteral("Save the prepared report (.fp3)"));
    add("PageSetupAction", "Page Setup...", PreviewIcon::PageSetup, [this] { page_setup(); });
    build_export_menu();
    edit_action_ = add("EditAction", "Edit...", PreviewIcon::Edit, [this] {
        if (edit_handler_)
            edit_handler_();
    });
    edit_action_->setToolTip(QStringLiteral("Edit the report in the designer"));
    edit_action_->setVisible(false);
    tool_bar_->addSeparator();
    build_zoom_box();
    tool_bar_->addSeparator();
    build_navigation();
    tool_bar_->addSeparator();
    outline_action_ = add("OutlineAction", "Outline", PreviewIcon::Outline,
                          [this] { set_outline_visible(outline_action_->isChecked()); });
    outline_action_->setCheckable(true);
    thumbnails_action_ = add("ThumbnailsAction", "Thumbnails", PreviewIcon::Thumbnails,
                             [this] { set_thumbnails_visible(thumbnails_action_->isChecked()); });
    thumbnails_action_->setCheckable(true);
    full_screen_action_ = add("FullScreenAction", "Full Screen", PreviewIcon::FullScreen,
                              [this] { set_full_screen(full_screen_action_->isChecked()); });
    full_screen_action_->setCheckable(true);
    tool_bar_->addSeparator();
    add("CloseAction", "Close", PreviewIcon::Close, [this] { close(); });
}

void PreviewWindow::build_export_menu()
{
    auto* menu = new QMenu(this);
    const std::array<std::pair<const char*, ExportFormat>, 4> entries{{
        {"ExportPdfAction", ExportFormat::Pdf},
        {"ExportHtmlAction", ExportFormat::Html},
        {"ExportGifAction", ExportFormat::Gif},
        {"ExportJpegAction", ExportFormat::Jpeg},
    }};
    for (const auto& [name, format] : entries) {
        // export_kinds is indexed by the format's value, so its entries must follow ExportFormat's
        // order.
        const QString text = QString::fromLatin1(export_kinds[size_t(format)].caption) + QStringLiteral("...");
        const ExportFormat chosen = format;
        menu->addAction(add_action(QString::fromLatin1(name), text, [this, chosen] { export_report(chosen); }));
    }
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("ExportButton"));
    button->setText(QStringLiteral("Export"));
    button->setIcon(preview_icon(PreviewIcon::Export));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // InstantPopup opens the menu on any click; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    tool_bar_->addWidget(button);
}

void PreviewWindow::build_zoom_box()
{
    zoom_box_ = new QComboBox(this);
    zoom_box_->setObjectName(QStringLiteral("ZoomBox"));
    zoom_box_->addItem(QStringLiteral("Page width"));
    zoom_box_->addItem(QStringLiteral("Whole page"));
    for (int level : zoom_levels)
        zoom_box_->addItem(QStringLiteral("%1%").arg(level));
    // activated fires only on the user's choice, so sync_zoom_box's setCurrentIndex does not come
    // back here.
    connect(zoom_box_, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            set_zoom_mode(ZoomMode::PageWidth);
        else if (index == 1)
            set_zoom_mode(ZoomMode::WholePage);
        else
            set_zoom_percent(zoom_levels[size_t(index - zoom_box_first_level)]);
    });
    tool_bar_->addWidget(zoom_box_);
}

void PreviewWindow::build_navigation()
{
    const std::array<std::tuple<const char*, const char*, QStyle::StandardPixmap, void (PreviewWindow::*)()>, 4> moves{{
        {"FirstPageAction", "First Page", QStyle::SP_MediaSkipBackward, &PreviewWindow::first_page},
        {"PriorPageAction", "Previous Page", QStyle::SP_MediaSeekBackward, &PreviewWindow::prior_page},
        {"NextPageAction", "Next Page", QStyle::SP_MediaSeekForward, &PreviewWindow::next_page},
        {"LastPageAction", "Last Page", QStyle::SP_MediaSkipForward, &PreviewWindow::last_page},
    }};
    for (size_t i = 0; i < moves.size(); ++i) {
        // The page box goes before the third move, between Previous Page and Next Page.
        if (i == 2)
            build_page_box();
        const auto [name, text, icon, move] = moves[i];
        // The member pointer from the table is called on this window.
        auto* action = add_action(QString::fromLatin1(name), QString::fromLatin1(text), [this, move] { (this->*move)(); });
        action->setIcon(style()->standardIcon(icon));
        tool_bar_->addAction(action);
        // Arrows only; the text stays as tool tip.
        static_cast<QToolButton*>(tool_bar_->widgetForAction(action))->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

// The page number box "n of N" between the backward and the forward buttons.
void PreviewWindow::build_page_box()
{
    page_box_ = new QSpinBox(this);
    page_box_->setObjectName(QStringLiteral("PageNumberBox"));
    // Without keyboard tracking, the value changes and the page turns only when typing is
    // finished, not at each digit.
    page_box_->setKeyboardTracking(false);
    page_count_label_ = new QLabel(this);
    page_count_label_->setObjectName(QStringLiteral("PageCountLabel"));
    tool_bar_->addWidget(page_box_);
    tool_bar_->addWidget(page_count_label_);
    // The box shows 1-based numbers, and go_to_page takes 0-based ones.
    connect(page_box_, &QSpinBox::valueChanged, this, [this](int number) { go_to_page(number - 1); });
}

void PreviewWindow::show_new_pages()
{
    view_->set_pages(pages_);
    const int count = page_count();
    {
        // Range 0..0 without pages, 1..N otherwise. It is blocked because a range that clamps the
        // value would otherwise turn a page.
        const QSignalBlocker block(page_box_);
        page_box_->setRange(count > 0 ? 1 : 0, count);
    }
    page_count_label_->setText(QStringLiteral(" of %1 ").arg(count));
    // Only a PreparedReport can be saved as a prepared report file.
    save_action_->setEnabled(prepared() != nullptr);
    fill_thumbnails();
    fill_outline();
    apply_zoom();
    // Keeps the current page after a replacement, cut back to the last page when there are fewer.
    // With no pages, go_to_page returns at once.
    go_to_page(qMin(current_page_, count - 1));
}

int PreviewWindow::page_count() const
{
    return pages_->page_count();
}

void PreviewWindow::go_to_page(int page)
{
    if (page_count() <= 0)
        return;
    // Out-of-range requests are clamped: next_page on the last page stays there.
    set_current_page(qBound(0, page, page_count() - 1));
    if (zoom_mode_ == ZoomMode::WholePage)
        apply_zoom();  // the new page may have another paper size
    else
        view_->scroll_to_page(current_page_);
}

void PreviewWindow::first_page() { go_to_page(0); }
void PreviewWindow::prior_page() { go_to_page(current_page_ - 1); }
void PreviewWindow::next_page() { go_to_page(current_page_ + 1); }
void PreviewWindow::last_page() { go_to_page(page_count() - 1); }

// Shows `page` as the current one in the page box and the thumbnails, without scrolling.
void PreviewWindow::set_current_page(int page)
{
    current_page_ = page;
    {
        // Blocked so the box and the list do not call go_to_page back, which would scroll the
        // view.
        const QSignalBlocker block(page_box_);
        page_box_->setValue(page + 1);
    }
    const QSignalBlocker block(thumbnails_);
    thumbnails_->setCurrentRow(page);
}

void PreviewWindow::take_page_from_view()
{
    // Called after user scrolling: the page box and thumbnails follow the view without moving it.
    const int page = view_->most_visible_page();
    if (page >= 0)
        set_current_page(page);
}

qreal PreviewWindow::screen_pixels_per_mm() const
{
    // Logical dots per inch over 25.4 mm per inch. At 96 dpi that is 3.78 pixels per millimetre,
    // which counts as 100 %.
    return view_->logicalDpiX() / 25.4;
}

qreal PreviewWindow::fit_scale() const
{
    const QSize room = view_->room();
    qreal scale = 0;
    // Page width fits the widest page, so all pages share one scale; whole page fits only the
    // current page.
    if (zoom_mode_ == ZoomMode::PageWidth) {
        qreal widest = 0;
        for (int page = 0; page < page_count(); ++page)
            widest = qMax(widest, pages_->page_size_mm(page).width());
        // Room 800 px and a widest page of 210 mm give 3.81 px/mm.
        scale = widest > 0 ? room.width() / widest : 0;
    } else if (page_count() > 0) {
        const QSizeF size = pages_->page_size_mm(current_page_);
        if (size.width() > 0 && size.height() > 0)
            scale = qMin(room.width() / size.width(), room.height() / size.height());
    }
    const qreal screen = screen_pixels_per_mm();
    // A scale of 0 from a page without size becomes the 5 % minimum.
    return qBound(screen * min_fit_percent / 100.0, scale, screen * zoom_levels.back() / 100.0);
}

void PreviewWindow::apply_zoom()
{
    const bool fitting = zoom_mode_ != ZoomMode::Percent;
    view_->set_scale(fitting ? fit_scale() : screen_pixels_per_mm() * percent_ / 100.0);
    if (fitting && zoom_mode_ == ZoomMode::WholePage)
        view_->scroll_to_page(current_page_);
    sync_zoom_box();
}

int PreviewWindow::zoom_percent() const
{
    // The zoom really in effect, in fit modes too: 7.56 px/mm at 96 dpi reads 200.
    return qRound(view_->scale() / screen_pixels_per_mm() * 100.0);
}

void PreviewWindow::set_zoom_mode(ZoomMode mode)
{
    zoom_mode_ = mode;
    apply_zoom();
}

void PreviewWindow::set_zoom_percent(int percent)
{
    // Clamped to 50..400.
    percent_ = qBound(zoom_levels.front(), percent, zoom_levels.back());
    zoom_mode_ = ZoomMode::Percent;
    apply_zoom();
}

void PreviewWindow::zoom_by_steps(int steps)
{
    const int now = zoom_percent();
    int index = 0;
    if (steps > 0) {
        // The next level above the zoom in effect, then further levels.
        while (index < int(zoom_levels.size()) - 1 && zoom_levels[size_t(index)] <= now)
            ++index;
        // At 120 % the search stops at 150 for one step up; two steps add one more level, 200.
        index += steps - 1;
    } else {
        // Downward mirrors this with the last level below the zoom in effect: at 120 % one step
        // down gives 100.
        index = int(zoom_levels.size()) - 1;
        while (index > 0 && zoom_levels[size_t(index)] >= now)
            --index;
        index += steps + 1;
    }
    // Steps past either end clamp to 50 or 400.
    set_zoom_percent(zoom_levels[size_t(qBound(0, index, int(zoom_levels.size()) - 1))]);
}

void PreviewWindow::sync_zoom_box()
{
    // The box's signals are blocked while its selection follows the mode.
    const QSignalBlocker block(zoom_box_);
    if (zoom_mode_ == ZoomMode::PageWidth)
        zoom_box_->setCurrentIndex(0);
    else if (zoom_mode_ == ZoomMode::WholePage)
        zoom_box_->setCurrentIndex(1);
    else
        zoom_box_->setCurrentIndex(zoom_box_->findText(QStringLiteral("%1%").arg(percent_)));
}

bool PreviewWindow::full_screen() const
{
    return windowState() & Qt::WindowFullScreen;
}

void PreviewWindow::set_full_screen(bool on)
{
    // Only the full-screen flag changes; other window states stay as they are.
    setWindowState(on ? windowState() | Qt::WindowFullScreen : windowState() & ~Qt::WindowFullScreen);
    const QSignalBlocker block(full_screen_action_);
    full_screen_action_->setChecked(on);
}

bool PreviewWindow::thumbnails_visible() const
{
    // isHidden rather than isVisible, so the answer holds before the window is shown.
    return !thumbnails_->isHidden();
}

void PreviewWindow::set_thumbnails_visible(bool on)
{
    show_side_panel(thumbnails_, thumbnails_action_, on);
    // The pictures are drawn on the first showing, then kept.
    if (on)
        draw_thumbnails();
}

// One entry per page; the pictures are drawn the first time the panel is shown.
void PreviewWindow::fill_thumbnails()
{
    // Blocked so clearing and refilling the list does not move the current page.
    const QSignalBlocker block(thumbnails_);
    thumbnails_->clear();
    for (int page = 0; page < page_count(); ++page) {
        auto* item = new QListWidgetItem(QString::number(page + 1), thumbnails_);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    // New pages need new pictures: they are drawn now if the panel is shown, otherwise at its next
    // showing.
    thumbnails_drawn_ = false;
    if (thumbnails_visible())
        draw_thumbnails();
}

void PreviewWindow::draw_thumbnails()
{
    if (thumbnails_drawn_)
        return;
    for (int page = 0; page < thumbnails_->count(); ++page)
        thumbnails_->item(page)->setIcon(page_thumbnail(*pages_, page, thumbnail_box));
    // The items are laid out again once their icons have sizes.
    thumbnails_->doItemsLayout();
    thumbnails_drawn_ = true;
}

bool PreviewWindow::outline_visible() const
{
    return !outline_->isHidden();
}

void PreviewWindow::set_outline_visible(bool on)
{
    show_side_panel(outline_, outline_action_, on);
}

// The outline entries as a tree: each entry under its parent, in document order.
void PreviewWindow::fill_outline()
{
    outline_->clear();
    const PreparedReport* report = prepared();
    const QList<OutlineEntry> entries = report ? report->outline() : QList<OutlineEntry>();
    QList<QTreeWidgetItem*> items;
    items.reserve(entries.size());
    for (const OutlineEntry& entry : entries) {
        // parent is an index into the entries already made. A negative index, or one not yet made,
        // gives a top-level item.
        QTreeWidgetItem* parent = entry.parent >= 0 && entry.parent < items.size() ? items[entry.parent] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(outline_);
        item->setText(0, entry.text);
        item->setToolTip(0, QStringLiteral("Page %1").arg(entry.page + 1));
        item->setData(0, Qt::UserRole, entry.page);
        item->setData(0, Qt::UserRole + 1, entry.y);
        items.append(item);
    }
    // Only the top-level entries are expanded.
    outline_->expandToDepth(0);
    // The panel shows exactly when there are entries, so new pages reset it.
    set_outline_visible(!entries.isEmpty());
}

void PreviewWindow::go_to_position(int page, double y_px)
{
    go_to_page(page);
    // In whole page mode, go_to_page has already fitted the page and shown it from its top, so no
    // scroll within the page follows.
    if (zoom_mode_ != ZoomMode::WholePage)
        view_->scroll_to_position(current_page_, y_px / px_per_mm);
}

const PreparedReport* PreviewWindow::prepared() const
{
    // Null for pages that are not a PreparedReport; saving and the outline need that type.
    return dynamic_cast<const PreparedReport*>(pages_);
}

bool PreviewWindow::save_report()
{
    const PreparedReport* report = prepared();
    if (!report)
        return false;
    // The last argument asks before an existing file is replaced.
    const QString name = ask_save_name(QStringLiteral("Save Prepared Report"), QString::fromLatin1(prepared_report_suffix),
                                       prepared_filter, true);
    if (name.isEmpty())
        return false;
    QString error;
    if (!write_prepared_report(*report, name, error)) {
        dialogs_->show_error(this, error);
        return false;
    }
    return true;
}

bool PreviewWindow::load_report()
{
    const QString name = dialogs_->open_file_name(this, QStringLiteral("Open Prepared Report"), export_folder_,
                                                  prepared_filter + QStringLiteral(";;All files (*)"));
    // The open dialog starts in export_folder_; a cancel returns false without reading.
    return !name.isEmpty() && load_report_file(name);
}

bool PreviewWindow::load_report_file(const QString& path)
{
    PreparedReadResult read = read_prepared_report(path);
    if (!read.report) {
        dialogs_->show_error(this, QStringLiteral("Cannot open the prepared report %1\n%2").arg(path, read.error));
        return false;
    }
    // Later dialogs start in this file's folder.
    export_folder_ = QFileInfo(path).absolutePath();
    // Copies the read report into the window's own storage; pages_ then points there rather than
    // at the caller's pages.
    own_pages_ = std::make_unique<PreparedReport>(*read.report);
    pages_ = own_pages_.get();
    // The pages are the file's now: preparing again or editing would show another report.
    reprepare_ = {};
    // This also hides the Edit button.
    set_edit_handler({});
    set_document_name(QFileInfo(path).completeBaseName());
    printer_.setPageLayout(page_layout_for_size(pages_->page_size_mm(0)));
    // The loaded report starts at its first page.
    current_page_ = 0;
    show_new_pages();
    return true;
}

void PreviewWindow::print_report()
{
    if (!dialogs_->print_dialog(this, printer_))
        return;
    int first = 0;
    int last = -1;
    // Printer page numbers are 1-based. A toPage of 0 is passed as last = -1, the same value used
    // when the whole report is printed.
    if (printer_.printRange() == QPrinter::PageRange && printer_.fromPage() > 0) {
        first = printer_.fromPage() - 1;
        last = printer_.toPage() > 0 ? printer_.toPage() - 1 : -1;
    } else if (printer_.printRange() == QPrinter::CurrentPage) {
        // The current page setting prints that one page.
        first = last = current_page_;
    }
    QString error;
    if (!print_pages(*pages_, printer_, error, first, last))
        dialogs_->show_error(this, error);
}

void PreviewWindow::page_setup()
{
    // A confirmed page setup prepares the report again for the printer's new layout; without a
    // reprepare function the pages stay.
    if (dialogs_->page_setup_dialog(this, printer_))
        replace_pages(printer_.pageLayout());
}

bool PreviewWindow::prepare_again()
{
    if (!replace_pages(std::nullopt))
        return false;
    // After a preparation without a layout, the printer takes the new first page's size and
    // margins.
    printer_.setPageLayout(page_layout_for_size(pages_->page_size_mm(0), pages_->page_margins_mm(0)));
    return true;
}

// The one way pages are replaced: what the reprepare makes for `layout`, shown in place.
bool PreviewWindow::replace_pages(const std::optional<QPageLayout>& layout)
{
    if (!reprepare_)
        return false;
    std::unique_ptr<ReportPages> fresh = reprepare_(layout);
    if (!fresh || fresh->page_count() <= 0)
        return false;  // the engine has told the user why; the pages shown stay
    // The window owns the new pages from here on, and any pages it owned before are released.
    own_pages_ = std::move(fresh);
    pages_ = own_pages_.get();
    show_new_pages();
    return true;
}

// Asks where to write, proposing the report's name in the last folder written to; a name without
// an extension gets `suffix`. The empty text when cancelled.
QString PreviewWindow::ask_save_name(const QString& caption, const QString& suffix, const QString& filter,
                                     bool confirm_overwrite)
{
    QString base = document_name_.isEmpty() ? QStringLiteral("Report") : document_name_;
    // Characters not allowed in file names become underscores: "A/B: C" gives "A_B_ C".
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    QString name = dialogs_->save_file_name(this, caption, QDir(export_folder_).filePath(base + QLatin1Char('.') + suffix),
                                            filter, confirm_overwrite);
    if (name.isEmpty())
        return name;
    // A typed name without an extension, such as "sales", gets the format's suffix, such as
    // ".pdf".
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + suffix;
    // Later dialogs start in the folder just chosen.
    export_folder_ = QFileInfo(name).absolutePath();
    return name;
}

bool PreviewWindow::export_report(ExportFormat format)
{
    const ExportKind& kind = export_kinds[size_t(format)];
    const QString name = ask_save_name(QString::fromLatin1(kind.caption), QString::fromLatin1(kind.suffix),
                                       QString::fromLatin1(kind.filter), kind.confirm_overwrite);
    if (name.isEmpty())
        return false;
    QString error;
    bool written = false;
    bool cancelled = false;
    switch (format) {
    case ExportFormat::Pdf: {
        // Progress runs over the pages, and the callback returns false to stop the export once
        // Cancel is pressed.
        QProgressDialog progress(QStringLiteral("Exporting to PDF..."), QStringLiteral("Cancel"), 0, page_count(), this);
        progress.setWindowModality(Qt::WindowModal);
        written = export_pdf(*pages_, name, error, [&progress, &cancelled](int done, int) {
            progress.setValue(done);
            // Kept so that a cancelled export shows no error.
            cancelled = progress.wasCanceled();
            return !cancelled;
        });
        break;
    }
    case ExportFormat::Html: written = export_html(*pages_, name, error); break;
    case ExportFormat::Gif: written = export_gif(*pages_, name, error); break;
    case ExportFormat::Jpeg: written = export_jpeg(*pages_, name, error); break;
    }
    // A failed export shows the writer's error and a cancel stays quiet; the result says whether
    // the file was written.
    if (!written && !cancelled)
        dialogs_->show_error(this, error);
    return written;
}

void PreviewWindow::run_guarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        // what() is read in the local 8-bit encoding.
        dialogs_->show_error(this, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        dialogs_->show_error(this, QStringLiteral("Unexpected error"));
    }
}

// Page Up/Down and Home/End turn pages wherever the focus is; Esc leaves full screen first,
// then closes the window.
bool PreviewWindow::turn_page_by_key(int key)
{
    switch (key) {
    case Qt::Key_PageUp: prior_page(); return true;
    case Qt::Key_PageDown: next_page(); return true;
    case Qt::Key_Home: first_page(); return true;
    case Qt::Key_End: last_page(); return true;
    default: return false;
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    if (turn_page_by_key(event->key())) {
        event->accept();
        return;
    }
    // Esc first leaves full screen; otherwise QDialog handles it, which closes the dialog.
    if (event->key() == Qt::Key_Escape && full_screen()) {
        set_full_screen(false);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The page box and the thumbnail list would step or scroll on these keys.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Page Up/Down are taken here; Home and End still act inside the box and the list.
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && turn_page_by_key(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The viewport has its real size only once shown, so the fit and the scroll are done again.
    apply_zoom();
    view_->scroll_to_page(current_page_);
}

}  // namespace qurlex::report
