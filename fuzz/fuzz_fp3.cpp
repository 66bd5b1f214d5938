// Fuzzes the prepared-report reader (.fp3, opened from the preview): any bytes either read as a
// report or give an error text; a report that reads is written out and reads back to the same
// bytes, and its first pages paint onto a small image.
//
//   fuzz_fp3 corpus tests/fixtures/fuzz/fp3-seeds -dict=fuzz/fp3.dict

#include "report/PreparedReportFile.h"
#include "report/ReportExport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

using namespace qurlex::report;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const PreparedReadResult read = read_prepared_report_bytes(bytes);
    if (!read.report) {
        if (read.error.isEmpty())
            std::abort();  // a refused file always says why
        return 0;
    }
    if (read.report->page_count() <= 0)
        std::abort();

    const QByteArray written = prepared_report_bytes(*read.report);
    const PreparedReadResult again = read_prepared_report_bytes(written);
    if (!again.report || prepared_report_bytes(*again.report) != written)
        std::abort();

    QImage image(120, 160, QImage::Format_RGB32);
    for (int page = 0; page < read.report->page_count() && page < 2; ++page) {
        QPainter painter(&image);
        paint_page_scaled(painter, *read.report, page, 0.5);
    }
    return 0;
}
