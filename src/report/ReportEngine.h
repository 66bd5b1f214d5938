#pragma once
// Preparing a report: runs the template's pages against the bound datasets and gives the finished
// pages.
//
// Bands print in the engine's order: report title, page header, column header, then each master
// data band once per record of its dataset (with its group headers and footers, header, child
// bands, detail bands and footer), the report summary, and the page footer at the bottom of each
// page. A band that does not fit the rest of the page goes to a new page, where the page header
// and the headers marked to repeat print again; a band taller than a page is split. Memo texts
// take their [expression] parts from the datasets and from system values (Date, Time, Page#,
// TotalPages#, Line#...). The template's script is not run.

#include "report/Fr3Model.h"
#include "report/PreparedReport.h"
#include "report/ReportData.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <memory>

namespace qurlex::report {

struct PrepareOptions {
    QString base_dir;   // folder relative picture paths are looked up in (the template's folder)
    QDateTime now;      // the moment printed as Date and Time (invalid: the current time)
};

struct PrepareResult {
    std::shared_ptr<PreparedReport> pages;  // null when nothing was prepared
    QString error;                          // a template error, for the user; empty otherwise
    QStringList warnings;                   // names the template uses that this program does not have
};

// Prepares `report` with `datasets` (matched to the names templates use, without regard to case).
// Returns no pages and an empty error when there is nothing to show; no pages and an error when
// the template cannot be run. Never throws. Needs a QGuiApplication (text is measured).
PrepareResult prepare_report(std::shared_ptr<const ReportTemplate> report,
                             const QList<const ReportDataSource*>& datasets, const PrepareOptions& options = {});

}  // namespace qurlex::report
