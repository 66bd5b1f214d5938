// Fuzzes the exports of a template read from any bytes: prepared with the three datasets, its
// pages (at most three, at a low resolution, to keep runs fast) written to PDF, HTML, JPEG and
// GIF files in a folder in memory. Each export either writes its file or says why not.
//
//   fuzz_fr3_exports corpus data/folder -dict=fuzz/fr3.dict

#include "FontLeaks.h"
#include "FuzzDatasets.h"
#include "report/Fr3Reader.h"
#include "report/Report.h"
#include "report/ReportExport.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace qurlex::report;

namespace {

Datasets* data_sets = nullptr;
QTemporaryDir* folder = nullptr;

constexpr int kMaxPages = 3;
constexpr int kDpi = 12;

void require_written(bool ok, const QString& error, const QString& file)
{
    if (ok ? !QFileInfo::exists(file) : error.isEmpty())
        std::abort();  // an export that claims success wrote its file; a failure says why
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    data_sets = new Datasets;
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    folder = new QTemporaryDir(base + QStringLiteral("/fuzz_fr3_exports-XXXXXX"));
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fr3ReadResult read = read_fr3_bytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read.ok)
        return 0;
    Report report;
    report.set_report_template(read.report);
    report.bind_dataset(data_sets->single.get());
    report.bind_dataset(data_sets->tool.get());
    report.bind_dataset(data_sets->list.get());
    if (!report.PrepareReport())
        return 0;
    const auto pages = report.prepared_pages();
    if (pages->page_count() > kMaxPages)
        return 0;
    QString error;
    const QString pdf = folder->filePath(QStringLiteral("sheet.pdf"));
    require_written(export_pdf(*pages, pdf, error), error, pdf);
    error.clear();
    const QString html = folder->filePath(QStringLiteral("sheet.html"));
    require_written(export_html(*pages, html, error, kDpi), error, html);
    error.clear();
    const QString jpeg = folder->filePath(QStringLiteral("sheet.jpg"));
    require_written(export_jpeg(*pages, jpeg, error, kDpi), error, jpeg);
    error.clear();
    const QString gif = folder->filePath(QStringLiteral("sheet.gif"));
    require_written(export_gif(*pages, gif, error, kDpi), error, gif);
    return 0;
}
