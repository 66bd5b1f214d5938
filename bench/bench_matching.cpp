// Line matching and line splitting against a plain memchr line count of the same bytes.
//
//   bench_matching [megabytes]     (default 100: the size of the generated file to split)
//
// 1. find(): a realistic NC program held as lines, repeated to about 20 MB: the sample programs
//    in ../shared/nc-samples beside the source folder (where the tests find them), else a
//    generated one; the output names which. Each rule of a typical format is tested on every
//    line. Prints lines per second per rule and the ratio to counting the lines with memchr.
// 2. Splitting: a CR LF file of the given size is generated in a temporary folder, opened with
//    assign_nc_file and read with readln_nc_file; compared with one plain read of the file into
//    a fresh buffer (as the NC source reads it) plus a memchr line count, and rewinds with a
//    memchr count over the bytes in memory.
// Every time is the median of 7 runs; the open and the plain read are run in pairs, and their
// ratio is the median of the pairs' ratios.

#include "extraction/NcSource.h"
#include "extraction/RuleText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>
#include <vector>

using namespace qurlex;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Resident memory of this process now, in bytes (0 where /proc is missing).
double resident_bytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

qsizetype memchr_line_count(const QByteArray& bytes)
{
    qsizetype lines = 0;
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end) {
        const void* lf = std::memchr(p, '\n', size_t(end - p));
        ++lines;
        if (!lf)
            break;
        p = static_cast<const char*>(lf) + 1;
    }
    return lines;
}

constexpr int runs = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Work>
double seconds_of(Work&& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return seconds_since(start);
}

// The median of `runs` runs, so one slow or one lucky run does not decide.
template <class Work>
double median_seconds(Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(seconds_of(work));
    return median(times);
}

const char* const generated_block =
    "%\r\nO1001 (BRACKET OP 20)\r\n(T1 | FLAT END MILL - 6 | H1 | D1 | TOOL DIA. - 6.)\r\n"
    "(T5 | SPOT DRILL 90DEG | H5)\r\nN100 G21\r\nN110 G0 G17 G40 G49 G80 G90\r\n"
    "N120 T1 M6\r\nN130 G0 G90 G54 X-6. Y-62. A0. S17825 M3\r\nN140 G43 H1 Z15. M8\r\n"
    "N150 G1 Z-2.5 F500.\r\nN160 X12.345 Y-6.789\r\nN170 G2 X20. Y0. I4. J0.\r\n"
    "N180 G1 X25.4 Y12.7 F1200.\r\nN190 G0 Z15.\r\nN200 M5\r\nN210 G91 G28 Z0. M9\r\n"
    "N220 T5 M6\r\n(PIC spot_drill.png)\r\nN230 S3000 M3\r\nN240 G43 H5 Z20.\r\n"
    "N250 G81 X10. Y10. Z-3. R2. F150.\r\nN260 X20.\r\nN270 G80\r\nN280 M30\r\n%\r\n";

// The sample programs when present, else a generated one; repeated to about target bytes.
QByteArray realistic_program(qsizetype target)
{
    QByteArray one;
    int files = 0;
    const QDir samples(QStringLiteral(QURLEX_SHARED_SAMPLES "/nc-samples"));
    for (const QString& name : samples.entryList({"*.nc", "*.NC", "*.ngc", "*.tap", "*.txt"})) {
        QFile file(samples.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            one += file.readAll() + "\n";
            ++files;
        }
    }
    if (one.isEmpty())
        std::printf("input: a generated 24-line program (no sample programs in %s)\n",
                    qPrintable(samples.absolutePath()));
    else
        std::printf("input: %d sample programs from %s, %lld bytes\n", files, qPrintable(samples.absolutePath()),
                    static_cast<long long>(one.size()));
    if (one.isEmpty())
        one = generated_block;
    QByteArray program;
    program.reserve(target + one.size());
    while (program.size() < target)
        program += one;
    return program;
}

void bench_find()
{
    NcText text;
    text.assign(realistic_program(20 << 20));
    std::vector<QByteArrayView> lines;
    while (!text.at_end())
        lines.push_back(text.next_line());
    QByteArray again;  // the baseline counts the same bytes, LFs included
    for (QByteArrayView line : lines)
        again.append(line).append('\n');
    const double baseline = median_seconds([&] {
        volatile qsizetype n = memchr_line_count(again);
        (void)n;
    });
    const double baseline_rate = double(lines.size()) / baseline;
    std::printf("%zu lines; memchr line count: %.0f lines/s\n", lines.size(), baseline_rate);

    const char* const rules[] = {
        "M6", "T", "^T1;^T5", "T@@", "(T", "'(PIC '", "^H1", "G43;G44", "S", "F", "M30",
        "X;Y;Z", "N10;N20;N30;N40;N50", "TOOL DIA.", "^G81", "ZZZ",
    };
    double total = 0;
    for (const char* rule : rules) {
        search_string_type items;
        make_string_array(QByteArrayView(rule), items);
        const double seconds = median_seconds([&] {
            qsizetype hits = 0;
            for (QByteArrayView line : lines)
                hits += find(items, line) > 0;
            volatile qsizetype sink = hits;
            (void)sink;
        });
        total += seconds;
        const double rate = double(lines.size()) / seconds;
        std::printf("  find %-22s %12.0f lines/s  memchr/find %6.1f\n", rule, rate,
                    baseline_rate / rate);
    }
    const double rate = double(lines.size()) * std::size(rules) / total;
    std::printf("all %zu rules: %.0f line tests/s; one line through all of them costs %.1f memchr "
                "line counts\n\n", std::size(rules), rate, baseline_rate * std::size(rules) / rate);
}

QString write_big_file(const QTemporaryDir& dir, qsizetype bytes)
{
    const QString name = dir.filePath(QStringLiteral("big.nc"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += generated_block;
    for (qsizetype written = 0; written < bytes; written += chunk.size())
        file.write(chunk.constData(), qMin(chunk.size(), bytes - written));
    return name;
}

qsizetype read_source_lines()
{
    qsizetype lines = 0;
    QByteArrayView line;
    while (!eof_nc_file()) {
        readln_nc_file(line);
        ++lines;
    }
    return lines;
}

void bench_split(qsizetype megabytes)
{
    QTemporaryDir dir;
    const QString name = write_big_file(dir, megabytes << 20);
    const qsizetype size = QFile(name).size();

    // Pairs: the source opened and read line by line, then the file read plainly into a fresh
    // buffer and its lines counted.
    std::vector<double> opens, plains, ratios;
    qsizetype lines = 0;
    qsizetype counted = 0;
    double held = 0;
    for (int i = 0; i < runs; ++i) {
        const double resident_before = resident_bytes();
        opens.push_back(seconds_of([&] {
            if (assign_nc_file(name) != 0)
                qFatal("cannot open %s", qPrintable(name));
            lines = read_source_lines();
        }));
        held = resident_bytes() - resident_before;
        close_nc_file();
        plains.push_back(seconds_of([&] {
            QByteArray plain;
            if (read_whole_file(name, plain) != 0)
                qFatal("cannot read %s", qPrintable(name));
            counted = memchr_line_count(plain);
        }));
        ratios.push_back(opens.back() / plains.back());
    }
    if (assign_nc_file(name) != 0)
        return;
    const double rewound = median_seconds([] {
        reset_nc_file();
        read_source_lines();
    });
    close_nc_file();
    QByteArray plain;
    read_whole_file(name, plain);
    const double count_only = median_seconds([&] {
        volatile qsizetype n = memchr_line_count(plain);
        (void)n;
    });

    std::printf("file of %lld bytes, %lld lines (memchr counts %lld)\n", (long long)size,
                (long long)lines, (long long)counted);
    std::printf("  open + read all lines     %8.3f s  %12.0f lines/s\n", median(opens), lines / median(opens));
    std::printf("  plain read + memchr count %8.3f s  ratio %.2f\n", median(plains), median(ratios));
    std::printf("  rewind + read all lines   %8.3f s  %12.0f lines/s\n", rewound, lines / rewound);
    std::printf("  memchr count in memory    %8.3f s  ratio %.2f\n", count_only, rewound / count_only);
    std::printf("  memory held while open: %.2f x the file size\n", held / double(size));
}

}  // namespace

int main(int argc, char** argv)
{
    const qsizetype megabytes = argc > 1 ? qMax(1, std::atoi(argv[1])) : 100;
    bench_find();
    bench_split(megabytes);
    return 0;
}
