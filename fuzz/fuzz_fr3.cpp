// Fuzzes the .fr3 reader and everything a template read from a file reaches: any bytes either
// read as a template or give an error text; a template that reads is written out and reads back,
// and writing that is stable; it prepares with the three datasets (a few records each) without
// a crash, and its first pages paint onto a small image.
//
//   fuzz_fr3 corpus data/folder ../shared/fr3-samples -dict=fuzz/fr3.dict

#include "FontLeaks.h"
#include "FuzzDatasets.h"
#include "report/FakeDataSource.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/Report.h"
#include "report/ReportExport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace qurlex::report;

namespace {

Datasets* data_sets = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    data_sets = new Datasets;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Fr3ReadResult read = read_fr3_bytes(bytes);
    if (!read.ok) {
        if (read.error.isEmpty())
            std::abort();  // a refused template always says why
        return 0;
    }

    const QByteArray written = write_fr3_bytes(read.report);
    const Fr3ReadResult again = read_fr3_bytes(written);
    if (!again.ok || write_fr3_bytes(again.report) != written)
        std::abort();

    Report report;
    report.set_report_template(read.report);
    report.bind_dataset(data_sets->single.get());
    report.bind_dataset(data_sets->tool.get());
    report.bind_dataset(data_sets->list.get());
    if (!report.PrepareReport())
        return 0;
    const auto pages = report.prepared_pages();
    QImage image(120, 160, QImage::Format_RGB32);
    for (int page = 0; page < pages->page_count() && page < 2; ++page) {
        QPainter painter(&image);
        paint_page_scaled(painter, *pages, page, 0.5);
    }
    return 0;
}
