#include "windows/ReportOutput.h"

#include "extraction/ResultTables.h"
#include "extraction/RunJob.h"
#include "files/FileCheck.h"
#include "files/FilePaths.h"
#include "report/PreparedReport.h"
#include "report/ReportEngine.h"
#include "reportwindows/PreviewWindow.h"
#include "reportwindows/ReportPrint.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "windows/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <memory>
#include <optional>

namespace qurlex {

// ---- Dataset bridges -----------------------------------------------------------------------

ResultDataBridge::ResultDataBridge(QString user_name, ResultDataset SettingsTables::*table)
    : user_name_(std::move(user_name)), table_(table)
{
}

const ResultDataset* ResultDataBridge::table() const
{
    return settings_tables ? &(settings_tables->*table_) : nullptr;
}

bool ResultDataBridge::is_open() const
{
    const ResultDataset* t = table();
    return t && t->is_open();
}

QStringList ResultDataBridge::field_names() const
{
    return is_open() ? table()->field_names() : QStringList();
}

int ResultDataBridge::record_count() const
{
    return is_open() ? table()->record_count() : 0;
}

QString ResultDataBridge::value(int record, const QString& field) const
{
    if (!is_open() || record < 0 || record >= table()->record_count())
        return QString();
    return table()->value(record, field);
}

// ---- Showing and printing ------------------------------------------------------------------

namespace {

PagesShower pages_shower;
PagesPrinter pages_printer;
DesignerOpener designer_opener;

// Every page of the template on the paper, orientation and margins of `layout`.
report::ReportTemplate on_paper(report::ReportTemplate copy, const QPageLayout& layout)
{
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    for (report::ReportPage& page : copy.pages) {
        page.paper_width = paper.width();
        page.paper_height = paper.height();
        page.landscape = layout.orientation() == QPageLayout::Landscape;
        page.paper_size = 256;  // custom: the width and height above are what counts
        page.left_margin = margins.left();
        page.right_margin = margins.right();
        page.top_margin = margins.top();
        page.bottom_margin = margins.bottom();
    }
    return copy;
}

QByteArray file_bytes(const QString& path)
{
    QByteArray bytes;
    QString problem;
    read_input_file(path, InputKind::Template, bytes, problem);
    return bytes;
}

// What the preview window of one run shows: the template it was prepared from (replaced when
// the user edits it from the preview) and the component's three tables.
class PreviewSource {
public:
    explicit PreviewSource(ReportComponent& component)
        : component_(component),
          path_(component.frxReport1.file_name()),
          report_(std::make_shared<const report::ReportTemplate>(component.frxReport1.report_template()))
    {
    }

    bool has_file() const { return !path_.isEmpty(); }

    // The pages of the template on `layout`, or on its own paper without one; nullptr (after a
    // message naming the engine's reason, if it gives one) when there is nothing to show.
    std::unique_ptr<report::ReportPages> prepare(const std::optional<QPageLayout>& layout) const
    {
        report::PrepareOptions options;
        options.base_dir = QFileInfo(path_).absolutePath();
        const QList<const report::ReportDataSource*> datasets{&component_.frxSingleTable, &component_.frxToolTable,
                                                              &component_.frxListTable};
        const report::PrepareResult result = report::prepare_report(
            layout ? std::make_shared<const report::ReportTemplate>(on_paper(*report_, *layout)) : report_, datasets,
            options);
        if (!result.pages) {
            if (!result.error.isEmpty())
                LocalMessage(QStringLiteral("Cannot Prepare Report"), result.error, 0);
            return nullptr;
        }
        return std::make_unique<report::PreparedReport>(*result.pages);
    }

    // The preview's Edit: the designer on the template file; when it has written the file anew,
    // the component loads it and the window shows it prepared again on its own paper.
    void edit(report::PreviewWindow& window)
    {
        const QByteArray before = file_bytes(path_);
        show_report_designer(component_, path_, &window);
        if (file_bytes(path_) == before)
            return;  // nothing saved over the template: the pages shown still hold
        if (!component_.LoadFromFile(path_)) {
            LocalMessage(QStringLiteral("Cannot Prepare Report"), component_.frxReport1.error_text(), 0);
            return;
        }
        report_ = std::make_shared<const report::ReportTemplate>(component_.frxReport1.report_template());
        window.prepare_again();
    }

private:
    ReportComponent& component_;
    QString path_;
    std::shared_ptr<const report::ReportTemplate> report_;
};

void show_in_preview_window(ReportComponent& component, const report::PreparedReport& pages,
                            QWidget* parent)
{
    report::PreviewWindow window(pages, parent);
    window.set_document_name(component.document_name);
    window.set_zoom_percent(100);  // the paper at its real size
    PreviewSource source(component);
    window.set_reprepare([&source](const std::optional<QPageLayout>& layout) { return source.prepare(layout); });
    if (source.has_file())
        window.set_edit_handler([&source, &window] { guarded([&] { source.edit(window); }); });
    window.show_modal();
}

}  // namespace

PagesShower set_pages_shower(PagesShower shower)
{
    PagesShower previous = std::move(pages_shower);
    pages_shower = std::move(shower);
    return previous;
}

PagesPrinter set_pages_printer(PagesPrinter printer)
{
    PagesPrinter previous = std::move(pages_printer);
    pages_printer = std::move(printer);
    return previous;
}

DesignerOpener set_designer_opener(DesignerOpener opener)
{
    DesignerOpener previous = std::move(designer_opener);
    designer_opener = std::move(opener);
    return previous;
}

void show_report_designer(ReportComponent& component, const QString& template_path, QWidget* parent)
{
    if (designer_opener)
        designer_opener(component, template_path, parent);
    else
        open_report_designer(component, template_path, parent);
}

// ---- The report component ------------------------------------------------------------------

ReportComponent::ReportComponent(QObject* owner)
    : QObject(owner),
      frxSingleTable(QStringLiteral("Single Table"), &SettingsTables::SingleItemsTable),
      frxToolTable(QStringLiteral("Tool Table"), &SettingsTables::ToolTable),
      frxListTable(QStringLiteral("List Table"), &SettingsTables::ListTable)
{
    setObjectName(QStringLiteral("frxReport1"));
    frxReport1.bind_dataset(&frxSingleTable);
    frxReport1.bind_dataset(&frxToolTable);
    frxReport1.bind_dataset(&frxListTable);
}

bool ReportComponent::LoadFromFile(const QString& path)
{
    return frxReport1.LoadFromFile(path);
}

bool ReportComponent::PrepareReport(bool clear_last)
{
    if (frxReport1.PrepareReport(clear_last))
        return true;
    // The engine's own report of a template it cannot run; "nothing to show" says nothing.
    const QString error = frxReport1.error_text();
    if (!error.isEmpty())
        LocalMessage(QStringLiteral("Cannot Prepare Report"), error, 0);
    return false;
}

void ReportComponent::ShowPreparedReport(QWidget* parent)
{
    const std::shared_ptr<const report::PreparedReport> pages = frxReport1.prepared();
    if (!pages)
        return;
    if (pages_shower)
        pages_shower(*pages, document_name, parent);
    else
        show_in_preview_window(*this, *pages, parent);
}

bool ReportComponent::Print()
{
    const std::shared_ptr<const report::PreparedReport> pages = frxReport1.prepared();
    if (!pages)
        return false;
    QString error;
    const bool printed = pages_printer ? pages_printer(*pages, document_name, error)
                                       : report::print_to_default_printer(*pages, error, document_name);
    if (!printed)
        LocalMessage(QStringLiteral("Cannot Print Report"),
                     error.isEmpty() ? QStringLiteral("The printer did not take the job") : error, 0);
    return printed;
}

ReportComponent& report_component()
{
    QObject* owner = dynamic_cast<QObject*>(format_view);
    if (!owner)
        owner = QCoreApplication::instance();
    auto* component = owner ? owner->findChild<ReportComponent*>(QStringLiteral("frxReport1"),
                                                                  Qt::FindDirectChildrenOnly)
                            : nullptr;
    if (!component)
        component = new ReportComponent(owner);
    return *component;
}

// ---- The main window's run -----------------------------------------------------------------

namespace {

// The format's template as the format window shows it, resolved against the data folder.
QString report_template_path()
{
    const QString shown = format_view ? format_view->report_file() : QString();
    return fix_path(shown, user_data_path);
}

// "Cannot Find Report File" when the template file is missing; true when it is there.
bool report_file_found(const QString& path)
{
    if (QFileInfo(path).isFile())
        return true;
    const QString shown = format_view ? format_view->report_file() : QString();
    LocalMessage(QStringLiteral("Cannot Find Report File"),
                 shown.isEmpty() ? QStringLiteral("No Report file in Settings") : path, 0);
    return false;
}

// Loads and prepares the format's template; true when there are pages to show or print.
bool prepare_format_report(ReportComponent& component, const QString& nc_name)
{
    const QString path = report_template_path();
    if (!report_file_found(path))
        return false;
    component.document_name = nc_name.isEmpty() ? QFileInfo(path).completeBaseName() : split_path(nc_name).name;
    component.LoadFromFile(path);
    return component.PrepareReport(true);
}

// The window the preview stands over: the modal window that asked (the format window's
// Preview Report), else the main window.
QWidget* preview_parent(QWidget* main_window)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : main_window;
}

}  // namespace

bool MainWindow::check_if_ready()
{
    return qurlex::check_if_ready();
}

bool MainWindow::print_sheet(const QString& file_name)
{
    return qurlex::print_sheet(file_name);
}

// The preview rebuilds the result tables before any check; a refusal then leaves them empty.
void MainWindow::PreviewButtonClick()
{
    guarded([this] {
        reset_all_tables();
        const QString nc_name = fix_path(FilenameEdit->text(), user_data_path);
        if (!check_if_ready() || !print_sheet(nc_name))
            return;
        ReportComponent& component = report_component();
        if (prepare_format_report(component, nc_name))
            component.ShowPreparedReport(preview_parent(this));
    });
}

// The print checks first and rebuilds the result tables only for a run that goes ahead; it never
// shows a print dialog.
void MainWindow::PrintButtonClick()
{
    guarded([this] {
        if (FilenameEdit->text().isEmpty()) {
            LocalMessage(QStringLiteral("Need File Name"), QString(), 0);
            return;
        }
        const QString nc_name = fix_path(FilenameEdit->text(), user_data_path);
        if (!check_if_ready())
            return;
        reset_all_tables();
        if (!print_sheet(nc_name))
            return;
        ReportComponent& component = report_component();
        if (prepare_format_report(component, nc_name))
            component.Print();
    });
}

}  // namespace qurlex
