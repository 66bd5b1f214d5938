// Fuzzes the designer's loader: a template read from any bytes is turned into what the designer
// shows of each page (at most three), its bands and objects drawn onto a small image as the
// designer draws them, pictures and barcodes included.
//
//   fuzz_designer corpus data/folder -dict=fuzz/fr3.dict

#include "FontLeaks.h"
#include "report/Fr3Reader.h"
#include "reportwindows/DesignerPaint.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>

using namespace qurlex::report;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fr3ReadResult read = read_fr3_bytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read.ok)
        return 0;
    const ReportTemplate& report = read.report;
    DesignResources resources;
    QImage image(160, 200, QImage::Format_ARGB32_Premultiplied);
    for (int page = 0; page < report.pages.size() && page < 3; ++page) {
        QPainter painter(&image);
        painter.scale(0.2, 0.2);
        const ReportPage& shown = report.pages[page];
        for (const ReportBand& band : shown.bands)
            paint_design_band(painter, shown, band, report.is_fmx);
        for (const DesignItem& item : design_items(report, page, resources)) {
            paint_design_item(painter, item, report.is_fmx);
            paint_design_outline(painter, item);
        }
    }
    return 0;
}
