#pragma once
// Small helpers of the report tests: templates written as XML in the test, preparing them with
// fake datasets, finding what stands where on the prepared pages, painting a page to an image.

#include "FakeDataSource.h"
#include "report/Fr3Reader.h"
#include "report/ReportEngine.h"
#include "report/ReportRun.h"

#include <QImage>
#include <QPainter>
#include <memory>

namespace report_test {

using namespace qurlex::report;

// A template with one A4 portrait page (10 mm margins) holding `bands`.
inline QByteArray one_page(const QByteArray& bands, const QByteArray& page_attributes = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.4.1\">\n"
           "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
           "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" " + page_attributes + ">\n" +
           bands + "\n</TfrxReportPage>\n</TfrxReport>\n";
}

// A band of the full printable width of A4 with `objects` inside.
inline QByteArray band(const char* cls, const char* name, double top, double height, const QByteArray& objects,
                       const QByteArray& attributes = {}) {
    return "<" + QByteArray(cls) + " Name=\"" + name + "\" Left=\"0\" Top=\"" + QByteArray::number(top) +
           "\" Width=\"718,1107\" Height=\"" + QByteArray::number(height) + "\" " + attributes + ">" + objects +
           "</" + cls + ">\n";
}

// A memo; `text` is written as the attribute value (escape quotes as &#34; and CR LF as &#13;&#10;).
inline QByteArray memo(const char* name, double left, double top, double width, double height, const QByteArray& text,
                       const QByteArray& attributes = {}) {
    return "<TfrxMemoView Name=\"" + QByteArray(name) + "\" Left=\"" + QByteArray::number(left) + "\" Top=\"" +
           QByteArray::number(top) + "\" Width=\"" + QByteArray::number(width) + "\" Height=\"" +
           QByteArray::number(height) + "\" Text=\"" + text + "\" " + attributes + "/>";
}

inline ReportTemplate parse(const QByteArray& xml) {
    const Fr3ReadResult r = read_fr3_bytes(xml);
    if (!r.ok) qFatal("test template does not read: %s", qPrintable(r.error));
    return r.report;
}

inline PrepareOptions test_options(const QString& base_dir = {}) {
    PrepareOptions options;
    options.base_dir = base_dir;
    options.now = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9));
    return options;
}

inline PrepareResult prepare(const QByteArray& xml, const QList<const ReportDataSource*>& datasets = {},
                             const QString& base_dir = {}) {
    return prepare_report(std::make_shared<const ReportTemplate>(parse(xml)), datasets, test_options(base_dir));
}

// The pages prepared the plain way where a template prints the page count: one run to count the
// pages, a second that knows the count from the start.
inline PreparedReport prepared_in_two_runs(const std::shared_ptr<const ReportTemplate>& report,
                                           const QList<const ReportDataSource*>& datasets,
                                           const PrepareOptions& options) {
    ReportRun counting(report, datasets, options, 0);
    counting.run();
    ReportRun run(report, datasets, options, int(counting.take_pages().size()));
    run.run();
    return PreparedReport(report, run.take_pages());
}

// The first difference between two prepared reports in what each item is, where it stands and
// what it prints (line by line); empty when they are alike.
inline QString first_difference(const PreparedReport& a, const PreparedReport& b) {
    if (a.page_count() != b.page_count())
        return QStringLiteral("%1 pages against %2").arg(a.page_count()).arg(b.page_count());
    for (int p = 0; p < a.page_count(); ++p) {
        const QList<PreparedItem>& x = a.pages()[p].items;
        const QList<PreparedItem>& y = b.pages()[p].items;
        if (x.size() != y.size()) return QStringLiteral("page %1: %2 items against %3").arg(p + 1).arg(x.size()).arg(y.size());
        for (qsizetype i = 0; i < x.size(); ++i) {
            QStringList lines_x, lines_y;
            for (const TextLine& l : x[i].lines.lines) lines_x.append(l.text);
            for (const TextLine& l : y[i].lines.lines) lines_y.append(l.text);
            if (x[i].kind != y[i].kind || x[i].name != y[i].name || x[i].rect != y[i].rect || x[i].text != y[i].text ||
                lines_x != lines_y || x[i].lines.height() != y[i].lines.height() || !(x[i].font == y[i].font) ||
                !(x[i].fill == y[i].fill))
                return QStringLiteral("page %1, item %2 (%3): \"%4\" against \"%5\"")
                    .arg(p + 1).arg(i).arg(x[i].name, x[i].text, y[i].text);
        }
    }
    return {};
}

struct Found {
    int page = -1;
    PreparedItem item;
};

// Every memo whose printed text is `text`, in page and drawing order.
inline QList<Found> find_text(const PreparedReport& pages, const QString& text) {
    QList<Found> out;
    for (int p = 0; p < pages.page_count(); ++p)
        for (const PreparedItem& i : pages.pages()[p].items)
            if (i.kind == PreparedItem::Kind::Memo && i.text == text) out.append({p, i});
    return out;
}

// Every item of the object or band called `name`.
inline QList<Found> find_name(const PreparedReport& pages, const QString& name) {
    QList<Found> out;
    for (int p = 0; p < pages.page_count(); ++p)
        for (const PreparedItem& i : pages.pages()[p].items)
            if (i.name == name) out.append({p, i});
    return out;
}

inline QImage render(const ReportPages& pages, int page, double dpi = 96) {
    const QSizeF mm = pages.page_size_mm(page);
    QImage image(QSize(qRound(mm.width() * dpi / 25.4), qRound(mm.height() * dpi / 25.4)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(dpi / 25.4, dpi / 25.4);
    pages.paint_page(painter, page);
    painter.end();
    return image;
}

// Pixels of `image` inside `rect_px96` (96-dpi page pixels) that are not white.
inline int ink_in(const QImage& image, const QRectF& rect_px96, double dpi = 96) {
    const QRect r = QRectF(rect_px96.topLeft() * dpi / 96, rect_px96.size() * dpi / 96).toAlignedRect() & image.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
    return n;
}

}  // namespace report_test
