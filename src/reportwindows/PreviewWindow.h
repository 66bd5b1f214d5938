#pragma once
// The preview window of a prepared report: the pages on white paper on a grey desk, zoom,
// page navigation, the outline and thumbnails beside the pages, full screen, print with the
// system's print dialog, page setup, saving and opening prepared-report files (.fp3), the
// exports and, where the program offers it, editing the report's template. Every command is
// a QAction of the window (objectName below), so menus, keys and tests run the same code; the
// dialogs it opens go through PreviewDialogs (PreviewDialogs.h), which a test replaces. The page
// view itself is PreviewPageView (PreviewPageView.h).

#include "reportwindows/PreviewDialogs.h"
#include "reportwindows/PreviewPageView.h"

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QPageLayout>
#include <QPrinter>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qurlex::report {

class PreparedReport;
class ReportPages;

enum class ExportFormat { Pdf, Html, Gif, Jpeg };

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Makes new pages: on the paper of `layout` (a page setup), or with no layout on the report's
    // own paper (its template has changed). nullptr keeps the pages shown.
    using Reprepare = std::function<std::unique_ptr<ReportPages>(const std::optional<QPageLayout>& layout)>;
    enum class ZoomMode { PageWidth, WholePage, Percent };

    // Shows `pages`, which must outlive the window (pages made by a page setup belong to it).
    explicit PreviewWindow(const ReportPages& pages, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    void set_reprepare(Reprepare reprepare);
    // What the Edit action (objectName "EditAction") runs; the action is shown only while a
    // handler is set (an empty function hides it again).
    void set_edit_handler(std::function<void()> handler);
    void set_dialogs(std::unique_ptr<PreviewDialogs> dialogs);
    // Names the report: window title, proposed export file names, print job title.
    void set_document_name(const QString& name);
    QPrinter& printer() { return printer_; }
    const ReportPages& pages() const { return *pages_; }

    // Shows the window modally; returns when it is closed.
    void show_modal();

    // Navigation; pages are 0-based and every request is clamped to the report.
    int page_count() const;
    int current_page() const { return current_page_; }
    void go_to_page(int page);
    void first_page();
    void prior_page();
    void next_page();
    void last_page();

    ZoomMode zoom_mode() const { return zoom_mode_; }
    // The zoom in effect (100: paper at its real size on the screen), whatever the mode.
    int zoom_percent() const;
    void set_zoom_mode(ZoomMode mode);
    // 50..400; switches to ZoomMode::Percent.
    void set_zoom_percent(int percent);
    // Steps through the zoom levels of the zoom box: positive zooms in.
    void zoom_by_steps(int steps);

    bool full_screen() const;
    void set_full_screen(bool on);
    bool thumbnails_visible() const;
    void set_thumbnails_visible(bool on);
    // The outline panel: the tree of the report's outline entries. It is shown by itself when a
    // report with entries is shown, and hidden for one without.
    bool outline_visible() const;
    void set_outline_visible(bool on);
    // Shows page `page` (0-based) with the point `y_px` (96-dpi pixels from the paper's top) at
    // the top of the view, as a click on an outline entry does.
    void go_to_position(int page, double y_px);

    // The commands behind the print, page setup and export actions.
    void print_report();
    void page_setup();
    // Prepares the pages again on the report's own paper and shows them in place of the current
    // ones, keeping the page number where it still exists; the printer's paper follows the new
    // first page. False, with the pages shown kept, without a reprepare or when it gives no pages.
    bool prepare_again();
    // Asks for a file name and writes the export; false when cancelled or failed (the error shown).
    bool export_report(ExportFormat format);
    // Save writes the pages shown to a prepared-report file (.fp3); Load asks for one and shows
    // it in place of the pages, for printing and exporting as they were saved (they are not
    // prepared again: page setup then only sets the printer's paper, and Edit is gone). False when
    // cancelled or failed (the error shown; the pages shown stay).
    bool save_report();
    bool load_report();
    bool load_report_file(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAction* add_action(const QString& name, const QString& text, const std::function<void()>& handler);
    void build_tool_bar();
    void build_navigation();
    void build_page_box();
    void build_zoom_box();
    void build_export_menu();
    void build_layout();
    bool replace_pages(const std::optional<QPageLayout>& layout);
    void show_new_pages();
    void apply_zoom();
    qreal screen_pixels_per_mm() const;
    qreal fit_scale() const;
    void set_current_page(int page);
    void fill_thumbnails();
    void draw_thumbnails();
    void fill_outline();
    QString ask_save_name(const QString& caption, const QString& suffix, const QString& filter, bool confirm_overwrite);
    const PreparedReport* prepared() const;
    void sync_zoom_box();
    void take_page_from_view();
    void run_guarded(const std::function<void()>& body);
    bool turn_page_by_key(int key);

    const ReportPages* pages_;
    std::unique_ptr<ReportPages> own_pages_;
    Reprepare reprepare_;
    std::function<void()> edit_handler_;
    std::unique_ptr<PreviewDialogs> dialogs_;
    QPrinter printer_{QPrinter::HighResolution};
    QString document_name_;
    QString export_folder_;
    int current_page_ = 0;
    ZoomMode zoom_mode_ = ZoomMode::PageWidth;
    int percent_ = 100;
    bool thumbnails_drawn_ = false;

    QToolBar* tool_bar_ = nullptr;
    PreviewPageView* view_ = nullptr;
    QListWidget* thumbnails_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    QSpinBox* page_box_ = nullptr;
    QLabel* page_count_label_ = nullptr;
    QComboBox* zoom_box_ = nullptr;
    QAction* thumbnails_action_ = nullptr;
    QAction* outline_action_ = nullptr;
    QAction* save_action_ = nullptr;
    QAction* full_screen_action_ = nullptr;
    QAction* edit_action_ = nullptr;
};

}  // namespace qurlex::report
