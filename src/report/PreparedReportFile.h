#pragma once
// The prepared-report file (.fp3): the finished pages of a report as XML, so that a report can be
// saved from the preview and shown, printed and exported again later without its data.
//
// The file holds the template the pages were prepared from (the items' drawing settings live
// there), every page with its paper size and every placed item with its final position, font,
// frame, fill, laid-out text lines, picture and barcode bars, and the outline. Pictures are
// stored once as PNG however many items show them. A loaded report paints exactly as the saved
// one did: nothing is laid out or prepared again.

#include "report/PreparedReport.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace qurlex::report {

inline constexpr const char* prepared_report_suffix = "fp3";

struct PreparedReadResult {
    std::shared_ptr<PreparedReport> report;  // null when the file cannot be read
    QString error;                           // why, for the user, when `report` is null
};

QByteArray prepared_report_bytes(const PreparedReport& report);
// Writes atomically (a failed write leaves an existing file as it was). False with `error`.
bool write_prepared_report(const PreparedReport& report, const QString& path, QString& error);

// Any bytes either give a report with at least one page or an error text; never throws.
PreparedReadResult read_prepared_report_bytes(const QByteArray& bytes);
PreparedReadResult read_prepared_report(const QString& path);

}  // namespace qurlex::report
