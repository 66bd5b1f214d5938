// A set-up sheet: each sample template of the data folder loaded, prepared with a Tool Table
// of 200 and of 5,000 records (pictures from the data folder's tool pictures) and written to a
// PDF file.
//
//   bench_report_pdf [runs] [folder] [records]
//       default 7 runs after the first; the PDFs are kept in folder when one is given (not "-"),
//       to compare outputs; with records (200 or 5000) only that size is run, to profile it
//
// Printed per template and size: the first run (the one a user waits for after start-up, fonts
// not yet loaded) and the median of the further runs, split into load, prepare and PDF, with the
// page count. Bars: the first run of 200 records under 2 s; the median run of 200 records
// within 0.1 s and of 5,000 records within 1.5 s. Exits with 1 when a template misses one.

#include "report/FakeDataSource.h"
#include "report/Report.h"
#include "report/ReportExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace qurlex::report;

namespace {

constexpr double kFirstRunBar = 2.0;  // 200 records, first run

struct Size {
    int tools;
    double median_bar;  // seconds
};
constexpr Size kSizes[] = {{200, 0.1}, {5000, 1.5}};

// The values a run of the mill and lathe formats gives, with the picture of each tool.
std::unique_ptr<FakeDataSource> tool_table(const QStringList& pictures, int count)
{
    const QStringList fields{"Tool", "Description", "Length_Offset", "Radius_Offset", "Speed", "Feeds",
                             "Picture", "Diameter", "Offset", "Spindle_RPM", "Surface_Speed"};
    auto tools = std::make_unique<FakeDataSource>(QStringLiteral("Tool Table"), fields);
    for (int t = 1; t <= count; ++t) {
        const QString n = QString::number(t);
        tools->add({n, QStringLiteral("%1MM FLAT ENDMILL 3FL CARBIDE").arg(2 + t % 20), n, n,
                    QString::number(1000 + 37 * t), QStringLiteral("F%1.\r\nF%2.").arg(100 + t).arg(50 + t),
                    pictures.isEmpty() ? QString() : pictures[t % pictures.size()], QString::number(2 + t % 20),
                    QStringLiteral("G5%1").arg(4 + t % 6), QString::number(800 + t), QString::number(120 + t % 60)});
    }
    return tools;
}

std::unique_ptr<FakeDataSource> single_table()
{
    return std::make_unique<FakeDataSource>(
        QStringLiteral("Single Table"),
        QStringList{"NCFileName", "NCPath", "NCFileDate", "Program_Number", "Program_Name", "Material", "Chucking",
                    "Max_Spindle", "Programmed", "Stock", "Work_Zero"},
        QList<QStringList>{{"O1001-BRACKET.nc", "/home/user/Documents/Qurlex/", "07.03.2024 14:05", "O1001",
                            "BRACKET OP1", "AL 6061", "3-JAW", "4000", "J. SMITH", "100 x 60 x 20",
                            "TOP CENTRE"}});
}

std::unique_ptr<FakeDataSource> list_table()
{
    auto list = std::make_unique<FakeDataSource>(QStringLiteral("List Table"), QStringList{"Comments"});
    for (int i = 1; i <= 20; ++i)
        list->add({QStringLiteral("OPERATION %1 - ROUGH AND FINISH POCKET").arg(i)});
    return list;
}

// Processor time of this process, in seconds: on a busy machine the wall time of a run varies
// with what else runs, its processor time much less.
double cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Timing {
    double load = 0, prepare = 0, pdf = 0;
    double cpu = 0;
    int pages = 0;
    double total() const { return load + prepare + pdf; }
};

Timing run_once(const QString& template_path, const QList<const ReportDataSource*>& datasets, const QString& pdf)
{
    Timing t;
    const double cpu_start = cpu_seconds();
    QElapsedTimer timer;
    timer.start();
    Report report;
    if (!report.LoadFromFile(template_path))
        qFatal("%s does not load: %s", qPrintable(template_path), qPrintable(report.error_text()));
    for (const ReportDataSource* d : datasets)
        report.bind_dataset(d);
    t.load = timer.nsecsElapsed() / 1e9;
    timer.restart();
    if (!report.PrepareReport())
        qFatal("%s does not prepare: %s", qPrintable(template_path), qPrintable(report.error_text()));
    t.prepare = timer.nsecsElapsed() / 1e9;
    timer.restart();
    QString error;
    if (!export_pdf(*report.prepared_pages(), pdf, error))
        qFatal("PDF not written: %s", qPrintable(error));
    t.pdf = timer.nsecsElapsed() / 1e9;
    t.cpu = cpu_seconds() - cpu_start;
    t.pages = report.prepared_pages()->page_count();
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QStringList pictures;
    const QDir picture_dir(QStringLiteral(QURLEX_BENCH_PICTURES));
    for (const QFileInfo& f : picture_dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        pictures << f.absoluteFilePath();
    if (pictures.isEmpty())
        std::fprintf(stderr, "no tool pictures in %s: the sheets are measured without them\n",
                     qPrintable(picture_dir.path()));
    const auto single = single_table();
    const auto list = list_table();
    const QDir templates(QStringLiteral(QURLEX_SOURCE_DIR "/data/folder"));
    const QFileInfoList files = templates.entryInfoList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        qFatal("no sample templates in %s", qPrintable(templates.path()));
    QTemporaryDir temporary;
    const bool keep = argc > 2 && qstrcmp(argv[2], "-") != 0;
    const QDir out(keep ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;
    std::printf("bars: 200 tool records prepared and written to PDF under %.0f s in the first run; median run "
                "of 200 records within %.1f s, of 5000 within %.1f s (%lld tool pictures)\n",
                kFirstRunBar, kSizes[0].median_bar, kSizes[1].median_bar, static_cast<long long>(pictures.size()));
    bool pass = true;
    for (const Size& size : kSizes) {
        if (only != 0 && size.tools != only)
            continue;
        const auto tools = tool_table(pictures, size.tools);
        const QList<const ReportDataSource*> datasets{single.get(), tools.get(), list.get()};
        for (const QFileInfo& file : files) {
            const QString pdf =
                out.filePath(QStringLiteral("%1-%2.pdf").arg(file.completeBaseName()).arg(size.tools));
            const Timing first = run_once(file.absoluteFilePath(), datasets, pdf);
            std::vector<Timing> further;
            for (int r = 0; r < runs; ++r)
                further.push_back(run_once(file.absoluteFilePath(), datasets, pdf));
            std::sort(further.begin(), further.end(),
                      [](const Timing& a, const Timing& b) { return a.total() < b.total(); });
            const Timing& median = further[further.size() / 2];
            const bool ok = median.total() <= size.median_bar &&
                            (size.tools != kSizes[0].tools || first.total() < kFirstRunBar);
            pass = pass && ok;
            std::printf("  %4d records %-28s first %6.3f s (load %.3f, prepare %.3f, PDF %.3f)  median %6.3f s "
                        "(load %.3f, prepare %.3f, PDF %.3f; processor %.3f s)  %d pages, %lld KB  %s\n",
                        size.tools, qPrintable(file.fileName()), first.total(), first.load, first.prepare,
                        first.pdf, median.total(), median.load, median.prepare, median.pdf, median.cpu, first.pages,
                        static_cast<long long>(QFileInfo(pdf).size() / 1024), ok ? "PASS" : "FAIL");
        }
    }
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
