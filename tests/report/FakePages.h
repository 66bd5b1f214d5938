#pragma once
// Fake prepared pages for the output tests, and checks of what an export or a print wrote: every
// page a black block at (10,10) mm of 20 x 10 mm, a blue one at (40,10) mm, and the text "Page n"
// at (10,40) mm, 5 mm high.

#include "report/ReportPages.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace output_test {

using namespace qurlex::report;

inline const QSizeF a4_portrait(210, 297);
inline const QSizeF a4_landscape(297, 210);
inline const QSizeF a5_portrait(148, 210);

class FakePages : public ReportPages {
public:
    explicit FakePages(QList<QSizeF> sizes) : sizes_(std::move(sizes)) {}
    int page_count() const override { return int(sizes_.size()); }
    QSizeF page_size_mm(int page) const override { return sizes_.at(page); }
    void paint_page(QPainter& painter, int page) const override
    {
        painter.fillRect(QRectF(10, 10, 20, 10), Qt::black);
        painter.fillRect(QRectF(40, 10, 20, 10), QColor(0, 0, 255));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(5);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(10, 45), QStringLiteral("Page %1").arg(page + 1));
    }
private:
    QList<QSizeF> sizes_;
};

inline FakePages three_pages()
{
    return FakePages({a4_portrait, a4_landscape, a5_portrait});
}

// Runs a command-line tool; empty result with `found` false when the tool is not installed.
inline QString run_tool(const QString& program, const QStringList& arguments, bool& found)
{
    found = !QStandardPaths::findExecutable(program).isEmpty();
    if (!found)
        return QString();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Page sizes of a PDF in millimetres, from pdfinfo; or only the page count (sizes left empty)
// by counting page objects when pdfinfo is not installed.
inline QList<QSizeF> pdf_page_sizes(const QString& file_name, int& page_count)
{
    bool found = false;
    const QString info = run_tool(QStringLiteral("pdfinfo"),
                                  {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("99"), file_name},
                                  found);
    QList<QSizeF> sizes;
    if (!found) {
        QFile file(file_name);
        file.open(QIODevice::ReadOnly);
        page_count = int(QString::fromLatin1(file.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
        return sizes;
    }
    const QRegularExpression pages_line(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    page_count = pages_line.match(info).captured(1).toInt();
    const QRegularExpression size_line(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                       QRegularExpression::MultilineOption);
    for (auto it = size_line.globalMatch(info); it.hasNext();) {
        const auto match = it.next();
        sizes.append(QSizeF(match.captured(1).toDouble() * 25.4 / 72, match.captured(2).toDouble() * 25.4 / 72));
    }
    return sizes;
}

inline bool near(QSizeF a, QSizeF b)
{
    return qAbs(a.width() - b.width()) < 1.0 && qAbs(a.height() - b.height()) < 1.0;
}

// Checks page count and, where pdfinfo tells them, the page sizes of a PDF.
inline void check_pdf_pages(const QString& file_name, const QList<QSizeF>& expected)
{
    int count = 0;
    const QList<QSizeF> sizes = pdf_page_sizes(file_name, count);
    QCOMPARE(count, int(expected.size()));
    if (sizes.isEmpty())
        return;
    QCOMPARE(sizes.size(), expected.size());
    for (int i = 0; i < sizes.size(); ++i)
        QVERIFY2(near(sizes[i], expected[i]), qPrintable(QStringLiteral("page %1: %2 x %3 mm").arg(i + 1)
                                                             .arg(sizes[i].width()).arg(sizes[i].height())));
}

inline bool is_dark(QRgb pixel) { return qGray(pixel) < 80; }
inline bool is_bluish(QRgb pixel) { return qBlue(pixel) > 180 && qRed(pixel) < 80 && qGreen(pixel) < 80; }
inline bool is_white(QRgb pixel) { return qGray(pixel) > 235; }

// Checks an image of a fake page at `dpi`: black and blue blocks where painted, white paper elsewhere.
inline void check_page_image(const QImage& image, int dpi)
{
    const auto at_mm = [&](qreal x, qreal y) { return image.pixel(qRound(x * dpi / 25.4), qRound(y * dpi / 25.4)); };
    QVERIFY(is_dark(at_mm(20, 15)));
    QVERIFY(is_bluish(at_mm(50, 15)));
    QVERIFY(is_white(at_mm(100, 100)));
}

}  // namespace output_test
