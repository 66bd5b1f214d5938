#pragma once
// Run and report output: the report component of the format window (frxReport1) with its three
// dataset bridges, and the ways its prepared pages leave the program: the preview window, the
// printer without a dialog, the designer.
//
// The main window's Preview and Print handlers (defined in ReportOutput.cpp) rebuild the result
// tables, check the NC file and the format, run the extraction through print_sheet, load the
// format's template into the component, prepare it and show or print it. The format window's
// report buttons use the same component.

#include "report/Report.h"
#include "report/ReportData.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace qurlex {

class ResultDataset;
class SettingsTables;

namespace report {
class PreparedReport;
}

// One result table of settings_tables as the report engine reads it ("Single Table", "Tool Table",
// "List Table"). The table is looked up in settings_tables at every read, so the bridge follows the
// data module the program runs on; without one it reads as a closed dataset. The bridge only
// reads: it never opens, closes or empties its table.
class ResultDataBridge : public report::ReportDataSource {
public:
    ResultDataBridge(QString user_name, ResultDataset SettingsTables::*table);

    QString user_name() const override { return user_name_; }
    bool is_open() const override;
    QStringList field_names() const override;
    int record_count() const override;
    QString value(int record, const QString& field) const override;

private:
    const ResultDataset* table() const;

    QString user_name_;
    ResultDataset SettingsTables::*table_;
};

// The report component: one template loaded, prepared with the three result tables bound under
// their user names. The format window owns it (as its child object "frxReport1"); the main
// window's Preview and Print and the format window's report buttons all use this one.
class ReportComponent : public QObject {
    Q_OBJECT
public:
    explicit ReportComponent(QObject* owner = nullptr);

    // Loads a template file; the answer is kept for the prepare (a template that cannot be read
    // fails there with the reader's text).
    bool LoadFromFile(const QString& path);
    // Builds the pages from the loaded template and the three tables. False when there is
    // nothing to show; when the template cannot be run, the engine's text is shown as a message.
    bool PrepareReport(bool clear_last = true);
    // Shows the prepared pages (the preview window, modal over parent; see set_pages_shower). Its
    // Edit opens the designer on the loaded template file; when the designer has saved over it,
    // the component loads it again and the window shows it prepared anew.
    void ShowPreparedReport(QWidget* parent);
    // Prints the prepared pages on the default printer without a dialog. False, with a message
    // naming the reason (no printer installed, the printer refused the job), when nothing was
    // printed.
    bool Print();

    // The title of the preview window, the proposed export names and the print job.
    QString document_name;

    report::Report frxReport1;
    ResultDataBridge frxSingleTable;
    ResultDataBridge frxToolTable;
    ResultDataBridge frxListTable;
};

// The program's report component: the child "frxReport1" of the format window (format_view),
// made on first use. Without a format window, one component owned by the application object.
ReportComponent& report_component();

// How prepared pages are shown: by default the preview window, modal over parent. Tests replace
// it (an empty function restores the window). Returns the previous one.
using PagesShower = std::function<void(const report::PreparedReport& pages, const QString& document_name,
                                       QWidget* parent)>;
PagesShower set_pages_shower(PagesShower shower);

// How prepared pages are printed without a dialog: by default on the system's default printer.
// True when the job was handed to the printer; otherwise false with the reason in error. Tests
// replace it (an empty function restores the default printer). Returns the previous one.
using PagesPrinter = std::function<bool(const report::PreparedReport& pages, const QString& document_name,
                                        QString& error)>;
PagesPrinter set_pages_printer(PagesPrinter printer);

// The report designer on the component's loaded template (template_path is where it was read
// from and where the designer saves), with the result tables bound and filled. Returns when the
// designer is closed. Defined in ReportDesignerCall.cpp, the one place the designer is opened
// from (the format window's "Edit Report" and the preview's Edit).
void open_report_designer(ReportComponent& component, const QString& template_path, QWidget* parent);

// What "Edit Report" and the preview's Edit open: open_report_designer, unless a test has put something in its place
// (an empty function restores it). Returns the previous one.
using DesignerOpener = std::function<void(ReportComponent& component, const QString& template_path,
                                          QWidget* parent)>;
DesignerOpener set_designer_opener(DesignerOpener opener);
void show_report_designer(ReportComponent& component, const QString& template_path, QWidget* parent);

}  // namespace qurlex
