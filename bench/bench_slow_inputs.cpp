// Inputs that grow large must cost time in proportion to their size, with a small constant:
//   picture   a template's embedded picture stream of 20 MB full of chance "BM" pairs, decoded,
//             against a hex decode of the same stream (bar: under 1 s)
//   start-up  the program's windows made on a database of 3,000 formats of 16+16+16 items,
//             against 30 formats (bar: under 1 s)
//   long word one word of 64 MB in a memo laid out, against a word of 1 MB (bar: under 2 s)
// Each line prints the time, the ratio to its small case and PASS or FAIL against the bar; the
// program exits with 1 when one misses it.
//
//   bench_slow_inputs [picture|startup|word]...

#include "app/RunFixture.h"
#include "app/StartUp.h"
#include "report/ReportPicture.h"
#include "report/ReportText.h"
#include "support/StartupSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>
#include <functional>

using namespace qurlex;

namespace {

double seconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

bool report(const char* what, double big, double small, double bar)
{
    const bool pass = big < bar;
    std::printf("%-10s %8.3f s   ratio to the small case %7.1f   bar %.1f s   %s\n", what, big,
                small > 0 ? big / small : 0.0, bar, pass ? "PASS" : "FAIL");
    std::fflush(stdout);
    return pass;
}

// A picture stream as templates hold it: a class name, chance "BM" pairs in junk, then a bitmap.
QString picture_stream(qsizetype junk_bytes)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    QByteArray data("\x07TBitmap");
    for (qsizetype i = 0; data.size() < junk_bytes; ++i)
        data.append(i % 3 ? "BM\x10\x00\x00\x00junk" : "xyBM", i % 3 ? 10 : 4);
    return QString::fromLatin1((data + bitmap).toHex());
}

bool bench_picture()
{
    const QString big = picture_stream(20 << 20);
    double hex_only = seconds([&] { volatile qsizetype n = QByteArray::fromHex(big.toLatin1()).size(); (void)n; });
    QImage image;
    const double decode = seconds([&] { image = report::decode_embedded_picture(big); });
    if (image.isNull())
        std::printf("picture    the bitmap after the junk was not found\n");
    return report("picture", decode, hex_only, 1.0) && !image.isNull();
}

// A data folder whose database holds `formats` formats of 16 items of each kind.
bool make_formats(const QString& folder, int formats)
{
    if (!test::make_run_data(folder))
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_%1").arg(formats));
    db.setDatabaseName(folder + QStringLiteral("qurlex.sqlite"));
    bool ok = db.open() && db.transaction();
    QSqlQuery q(db);
    for (int f = 0; ok && f < formats; ++f) {
        const QString name = QStringLiteral("FORMAT %1").arg(f);
        q.prepare(QStringLiteral("INSERT INTO FormatSettings (FormatName, StartofTool, EndofTool) VALUES (?, 'M6', 'M5')"));
        q.addBindValue(name);
        ok = q.exec();
        for (const char* table : {"ToolSettings", "SingleSettings", "ListSettings"})
            for (int slot = 1; ok && slot <= 16; ++slot) {
                q.prepare(QStringLiteral("INSERT INTO %1 (FormatName, ReportField, Description, SeqOrder, BeginText) "
                                         "VALUES (?, ?, ?, ?, 'T')").arg(QLatin1String(table)));
                const QString item = QStringLiteral("ITEM%1").arg(slot);
                q.addBindValue(name);
                q.addBindValue(item);
                q.addBindValue(item);
                q.addBindValue(slot);
                ok = q.exec();
            }
    }
    ok = ok && db.commit();
    db.close();
    return ok;
}

double start_up(int formats)
{
    test::TempHome home;
    home.make_data_folder();
    if (!make_formats(home.data_folder(), formats))
        return -1;
    return seconds([] {
        ProgramWindows windows;
        create_program(windows);
    });
}

bool bench_startup()
{
    const double small = start_up(30);
    const double big = start_up(3000);
    return report("start-up", big, small, 1.0);
}

double lay_out_word(qsizetype length)
{
    report::RichText text;
    text.text = QString(length, QLatin1Char('C'));
    report::FontSpec font;
    return seconds([&] { report::layout_memo_text(text, font, 300, true, 2); });
}

bool bench_word()
{
    const double small = lay_out_word(1 << 20);
    const double big = lay_out_word(64 << 20);
    return report("long word", big, small, 2.0);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList which = app.arguments().mid(1);
    if (which.isEmpty())
        which = {QStringLiteral("picture"), QStringLiteral("startup"), QStringLiteral("word")};
    bool pass = true;
    if (which.contains(QLatin1String("picture")))
        pass = bench_picture() && pass;
    if (which.contains(QLatin1String("startup")))
        pass = bench_startup() && pass;
    if (which.contains(QLatin1String("word")))
        pass = bench_word() && pass;
    return pass ? 0 : 1;
}
