/*
 * Keeps one template, the datasets bound to it and the last prepared pages. A failed load stores
 * its error in load_error_, and every later PrepareReport returns that error until a good load,
 * set_report_template or clear() resets it.
 */
#include "report/Report.h"

#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/ReportEngine.h"

#include <QFileInfo>

namespace qurlex::report {

// The new component starts with make_new_report's empty template, so PrepareReport can run without
// a file being loaded.
Report::Report() : template_(std::make_shared<ReportTemplate>(make_new_report())) {}

bool Report::LoadFromFile(const QString& path) {
    Fr3ReadResult read = read_fr3_file(path);
    file_name_ = path;
    if (!read.ok) {
        template_ = std::make_shared<ReportTemplate>();  // nothing of an earlier template is run
        load_error_ = error_ = read.error;
        return false;
    }
    template_ = std::make_shared<ReportTemplate>(std::move(read.report));
    load_error_.clear();
    error_.clear();
    return true;
}

bool Report::SaveToFile(const QString& path) {
    error_.clear();
    // file_name_ changes only when the write succeeds.
    if (!write_fr3_file(*template_, path, error_)) return false;
    file_name_ = path;
    return true;
}

bool Report::PrepareReport(bool clear_last) {
    Q_UNUSED(clear_last);
    // The old pages are dropped first, so a failed run leaves prepared() null; holders of the
    // earlier shared pages keep them.
    prepared_.reset();
    warnings_.clear();
    error_ = load_error_;
    if (!load_error_.isEmpty()) return false;
    PrepareOptions options;
    // base_dir lets the run load pictures by paths relative to the template's folder.
    if (!file_name_.isEmpty()) options.base_dir = QFileInfo(file_name_).absolutePath();
    // The run works on its own copy, so later edits of the template cannot touch prepared pages.
    PrepareResult result = prepare_report(std::make_shared<const ReportTemplate>(*template_), datasets_, options);
    error_ = result.error;
    warnings_ = result.warnings;
    prepared_ = result.pages;
    return prepared_ != nullptr;
}

void Report::bind_dataset(const ReportDataSource* dataset) {
    if (!dataset) return;
    for (auto& d : datasets_)
        if (d->user_name().compare(dataset->user_name(), Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the dataset's first binding position.
            d = dataset;
            return;
        }
    datasets_.append(dataset);
}

void Report::clear_datasets() { datasets_.clear(); }

void Report::set_report_template(const ReportTemplate& report) {
    template_ = std::make_shared<ReportTemplate>(report);
    load_error_.clear();
}

void Report::clear() {
    set_report_template(make_new_report());
    // Without a file name, the next run has no base folder for relative picture paths.
    file_name_.clear();
}

}  // namespace qurlex::report
