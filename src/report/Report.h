#pragma once
// The report component the application uses: load a template file, bind the datasets by their
// user names ("Single Table", "Tool Table", "List Table"), prepare the pages, hand them to the
// preview, printing and exports (ReportPages), and save a template.

#include "report/Fr3Model.h"
#include "report/PreparedReport.h"
#include "report/ReportData.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace qurlex::report {

class Report {
public:
    Report();

    // Loads a template. False when the file cannot be read as a template: error_text() says why,
    // and the component then holds no template, so a following PrepareReport fails with that text.
    bool LoadFromFile(const QString& path);
    // Writes the template (atomically). False with error_text() on failure.
    bool SaveToFile(const QString& path);
    // Builds the pages from the template and the bound datasets, dropping the pages of an earlier
    // run. False when there is nothing to show (error_text() empty) or the template cannot be run
    // (error_text() says why). `clear_last` is accepted for the familiar call; the earlier pages
    // are always replaced.
    bool PrepareReport(bool clear_last = true);

    // Datasets are matched to template names without regard to case. The component does not own
    // them; they must live until the last PrepareReport. A dataset of the same user name replaces
    // the one bound before.
    void bind_dataset(const ReportDataSource* dataset);
    void clear_datasets();

    // The prepared pages (null before a successful PrepareReport). They stay valid after the
    // component loads or prepares again.
    std::shared_ptr<const ReportPages> prepared_pages() const { return prepared_; }
    std::shared_ptr<const PreparedReport> prepared() const { return prepared_; }

    QString error_text() const { return error_; }
    QStringList warnings() const { return warnings_; }  // names the template uses that are not here
    QString file_name() const { return file_name_; }

    // The template itself, e.g. for the designer; clear() starts a new empty one (A4 portrait,
    // 10 mm margins, Arial 10 pt).
    const ReportTemplate& report_template() const { return *template_; }
    void set_report_template(const ReportTemplate& report);
    void clear();

private:
    std::shared_ptr<ReportTemplate> template_;
    QString file_name_;
    QString load_error_;
    QList<const ReportDataSource*> datasets_;
    std::shared_ptr<PreparedReport> prepared_;
    QString error_;
    QStringList warnings_;
};

}  // namespace qurlex::report
