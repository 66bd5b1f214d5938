// A full extraction run (16 tool, 16 single and 16 list items) over synthetic NC programs of
// growing size, against one plain read of the same file in the same process.
//
//   bench_run [--sizes 1,10,100] [--pairs 7] [--crlf-200]
//   bench_run --profile-runs N [--sizes 100]   only N runs per size, nothing else timed: for perf
//
// For each size a realistic program is written to a temporary folder (a header with the tool
// list, tool changes with comment descriptions and pictures, offsets, speeds, drilling cycles
// and long 3D surfacing runs; LF line ends, or CR LF with --crlf-200 for an extra 200 MB run).
// Printed per size, as medians of paired runs (at least 7; each pair reads the file once into a
// fresh buffer of its size, as the NC source does, then runs): the plain read, the run
// (reset_all_tables + print_sheet, as Preview does) and the median of the pairs' ratios; grep -F
// -c -f with the format's start texts over the same file and the run's ratio to it; the run with
// the candidate scan switched off (and with it the threads: one pass after another, as on a small
// text); the process's peak memory during the first run (VmHWM, reset just before it) and its
// growth over the memory before the run. Judged from 100 MB up (below
// 32 MiB the allocator hands a freed buffer back, so a read there copies into memory already
// touched): run <= 3 x the read, faster than grep, growth <= 1.1 x the file size.

#include "extraction/CandidateScan.h"
#include "extraction/NcSource.h"
#include "extraction/PassFixture.h"
#include "extraction/Passes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <vector>

using namespace qurlex;
using namespace qurlex::test;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A "Vm..." value of /proc/self/status in bytes (0 when unknown).
double status_bytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0;
}

// Lets VmHWM start again from the current resident size.
void reset_peak_memory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// ---- The synthetic program -------------------------------------------------------------------

const char* const descriptions[] = {
    "FLAT END MILL 6MM", "FLAT END MILL 10MM", "BALL END MILL 6MM", "BALL END MILL 3MM",
    "DRILL 6.8MM", "SPOT DRILL 90DEG 10MM", "TAP M8X1.25", "CHAMFER MILL 45DEG 8MM",
    "FACE MILL 50MM", "BULL NOSE 12MM R1", "REAMER 8MM H7", "THREAD MILL 6MM",
    "T-SLOT CUTTER 20MM", "DOVETAIL 60DEG 12MM", "ENGRAVER 0.2MM", "BORING BAR 16MM",
};
constexpr int tool_kinds = 16;

class ProgramWriter {
public:
    ProgramWriter(QFile& file, bool crlf) : file_(file), end_(crlf ? "\r\n" : "\n") { buffer_.reserve(1 << 20); }
    ~ProgramWriter() { flush(); }

    void line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        buffer_.append(text, qMin(n, int(sizeof text) - 1)).append(end_);
        written_ += n + qsizetype(std::strlen(end_));
        if (buffer_.size() >= (1 << 20))
            flush();
    }
    void block(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        line("N%d %s", number_ += 5, text);
    }
    qsizetype written() const { return written_; }

private:
    void flush()
    {
        file_.write(buffer_);
        buffer_.clear();
    }
    QFile& file_;
    const char* end_;
    QByteArray buffer_;
    qsizetype written_ = 0;
    int number_ = 0;
};

void write_header(ProgramWriter& w)
{
    w.line("%%");
    w.line("O4711 (HOUSING OP 10)");
    w.line("(PART: HOUSING-4711 REV C)");
    w.line("(MATERIAL: AL 6082-T6)");
    w.line("(PROGRAMMER: JS)");
    w.line("(DATE: 2024-06-11)");
    w.line("(MACHINE: VMC 850)");
    for (int t = 1; t <= tool_kinds; ++t)
        w.line("(T%d D=%d. CR=0. - ZMIN=-%d. - %s)", t, 2 + t, 5 + t, descriptions[t - 1]);
    w.line("(NOTE CHECK CLAMPING PRESSURE)");
    w.block("G90 G94 G17 G49 G40 G80");
    w.block("G21");
}

// One operation: a tool change, its set-up blocks and a cutting run of about `moves` blocks.
void write_operation(ProgramWriter& w, int op, int tool, int moves)
{
    w.line("%s", "");
    w.line("(OP %d %s)", op, tool % 3 == 0 ? "DRILLING" : tool % 3 == 1 ? "ROUGHING" : "FINISHING");
    w.block("T%d M6", tool);
    w.line("(%s)", descriptions[tool - 1]);
    w.line("(PIC tool%d)", tool);
    w.block("S%d M3", 2000 + 500 * tool);
    w.block("G5%d", 4 + op % 3);
    w.block("G0 X%.3f Y%.3f", -5.0 - tool, -5.0);
    w.block("G43 Z15. H%d M8", tool);
    if (tool % 3 == 0) {
        w.block("G81 X10. Y10. Z-%d. R3. F%d.", 5 + tool, 100 + tool);
        for (int i = 0; i < moves / 4; ++i)
            w.block("X%.3f Y%.3f", 10.0 + (i % 40) * 2.5, 10.0 + (i / 40 % 40) * 2.5);
        w.block("G80");
    } else {
        w.block("G1 Z-1. F%d.", 300 + tool * 10);
        for (int i = 0; i < moves; ++i) {
            const double x = (i % 200) * 0.25;
            const double y = (i / 200) * 0.5;
            const double z = -2.0 - ((i * 7) % 100) * 0.013;
            if (i % 25 == 0)
                w.block("G1 X%.3f Y%.3f Z%.3f F%d.", x, y, z, 1200 + (i / 25 % 4) * 50);
            else
                w.block("X%.3f Y%.3f Z%.3f", x, y, z);
        }
    }
    w.block("G0 Z15.");
    w.block("M9");
    w.block("M5");
    w.block("G28 G91 Z0.");
    if (op % 7 == 0)
        w.line("(NOTE MEASURE BORE AFTER OP %d)", op);
    if (op % 5 == 0)
        w.block("M1");
}

// Writes a program of about `bytes` bytes; returns its path.
QString write_program(const QTemporaryDir& dir, qsizetype bytes, bool crlf)
{
    const QString path = dir.filePath(crlf ? QStringLiteral("program_crlf.nc") : QStringLiteral("program.nc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    ProgramWriter w(file, crlf);
    write_header(w);
    for (int op = 1; w.written() < bytes - 64; ++op)
        write_operation(w, op, (op - 1) % tool_kinds + 1, 1000 + (op * 37) % 3000);
    w.block("M30");
    w.line("%%");
    return path;
}

// ---- The format ------------------------------------------------------------------------------

ItemRow item(const char* name, int slot, const char* begin, const char* end = "", const char* contains = "",
             const char* not_contain = "")
{
    ItemRow row;
    row.name = QString::fromLatin1(name);
    row.slot = slot;
    row.begin = QString::fromLatin1(begin);
    row.end = QString::fromLatin1(end);
    row.contains = QString::fromLatin1(contains);
    row.not_contain = QString::fromLatin1(not_contain);
    return row;
}

ItemRow flags(ItemRow row, bool first_only, bool unique_only, bool include_begin = false)
{
    row.first_only = first_only;
    row.unique_only = unique_only;
    row.include_begin = include_begin;
    return row;
}

void add_format(PassFixture& f)
{
    SequenceRules rules;
    rules.start = QStringLiteral("M6");
    rules.end = QStringLiteral("M5");
    rules.end_not_contain = QStringLiteral("(");
    f.add_format(rules);
    const std::vector<ItemRow> tools = {
        flags(item("TOOL NO", 1, "T"), true, false),
        flags(item("DESCRIPTION", 2, "(", ")", "MM;DEG", "OP ;PIC"), true, false),
        item("H", 3, "H", "", "G43"),
        item("SPEED", 4, "S", " M3"),
        flags(item("FEEDS", 5, "F"), false, true),
        item("PICTURE", 6, "(PIC ", ")"),
        flags(item("OFFSET", 7, "G5"), true, false, true),
        flags(item("COOLANT", 8, "M8;M7"), true, false, true),
        flags(item("FIRST Z", 9, "Z"), true, false),
        flags(item("CYCLE", 10, "G8", " "), true, false, true),
        flags(item("DEPTH", 11, "Z-", " ", "G81"), false, true),
        item("OPERATION", 12, "(OP ", ")"),
        flags(item("RETRACT", 13, "R", ".", "G81"), true, false),
        flags(item("STOP", 14, "M1"), false, false, true),
        item("NEVER", 15, "(NEVER IN THIS PROGRAM"),
        flags(item("PLUNGE", 16, "F", ".", "G1 Z"), true, false),
    };
    for (const ItemRow& row : tools)
        f.add_item(ItemKind::Tool, row);
    const std::vector<ItemRow> singles = {
        item("PROGRAM", 1, "O", " "),       item("PART", 2, "(PART: ", ")"),
        item("MATERIAL", 3, "(MATERIAL: ", ")"), item("PROGRAMMER", 4, "(PROGRAMMER: ", ")"),
        item("DATE", 5, "(DATE: ", ")"),    item("MACHINE", 6, "(MACHINE: ", ")"),
        item("UNITS", 7, "G21;G20"),        item("FIRST TOOL", 8, "T", " ", "M6"),
        item("FIRST WCS", 9, "G5", "", "", "G5 "), item("LAST LINE", 10, "M30"),
        item("CUSTOMER", 11, "(CUSTOMER: ", ")"), item("ORDER", 12, "(ORDER: ", ")"),
        item("FIXTURE", 13, "(FIXTURE: ", ")"), item("REVISION", 14, "REV ", ")"),
        item("FIRST NOTE", 15, "(NOTE ", ")"), item("SETUP", 16, "(SETUP: ", ")"),
    };
    for (const ItemRow& row : singles)
        f.add_item(ItemKind::Single, row);
    const std::vector<ItemRow> lists = {
        item("NOTES", 1, "(NOTE ", ")"),   item("OPERATIONS", 2, "(OP ", ")"),
        item("TOOL CALLS", 3, "T", " ", "M6"), item("TOOL LIST", 4, "(T", ")", "D="),
        item("WORK OFFSETS", 5, "G5"),     item("OPTIONAL STOPS", 6, "M1"),
        item("DRILL CYCLES", 7, "G81", ""), item("SPEEDS", 8, "S", " M3"),
        item("PICTURES", 9, "(PIC ", ")"), item("COOLANT", 10, "M8"),
        item("RETURNS", 11, "G28"),        item("HEIGHTS", 12, "H", " ", "G43"),
        item("SUBPROGRAMS", 13, "M98"),    item("DWELLS", 14, "G4 "),
        item("PROBING", 15, "G65"),        item("MESSAGES", 16, "(MSG", ")"),
    };
    for (const ItemRow& row : lists)
        f.add_item(ItemKind::List, row);
    f.load();
}

// ---- Measuring -------------------------------------------------------------------------------

// The start texts of the format's 48 items, one alternative a line: what grep -F -f searches for.
QString write_start_texts(const QTemporaryDir& dir, PassFixture& f)
{
    QByteArray lines;
    for (const char* table : {"SingleSettings", "ToolSettings", "ListSettings"}) {
        QSqlQuery query(f.module.SettingsConnection());
        query.exec(QStringLiteral("SELECT BeginText FROM %1").arg(QLatin1String(table)));
        while (query.next())
            for (const QString& alternative : query.value(0).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts))
                lines += alternative.toUtf8() + '\n';
    }
    const QString path = dir.filePath(QStringLiteral("start-texts.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// One plain read of the file into a fresh buffer of its size, as the NC source reads it.
double plain_read_seconds(const QString& path)
{
    const Clock::time_point start = Clock::now();
    QByteArray bytes;
    if (read_whole_file(path, bytes) != 0)
        qFatal("cannot read %s", qPrintable(path));
    volatile char sink = bytes.isEmpty() ? 0 : bytes.back();
    (void)sink;
    return seconds_since(start);
}

// The whole run as Preview does it: the tables rebuilt, the file read, the three passes.
double run_seconds(PassFixture& f, const QString& path)
{
    const Clock::time_point start = Clock::now();
    f.main.file_name = path;
    reset_all_tables();
    if (!print_sheet(path))
        qFatal("the run was refused");
    return seconds_since(start);
}

// grep -F -c -f <start texts> <file>, the process started and waited for; -1 without grep.
double grep_seconds(const QString& patterns, const QString& path)
{
    QProcess grep;
    const Clock::time_point start = Clock::now();
    grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("-f"), patterns, path});
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit)
        return -1;
    return seconds_since(start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// N runs and nothing else after the program is written, for a profiler to see the run alone.
void profile_runs(qsizetype megabytes, int runs)
{
    QTemporaryDir dir;
    const QString path = write_program(dir, megabytes << 20, false);
    PassFixture f;
    add_format(f);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run_seconds(f, path));
    std::printf("%4lld MB  %d runs  median %7.4f s\n", static_cast<long long>(megabytes), runs, median(times));
}

bool bench_one(qsizetype megabytes, bool crlf, int pairs)
{
    QTemporaryDir dir;
    const QString path = write_program(dir, megabytes << 20, crlf);
    const double size = double(QFileInfo(path).size());

    PassFixture f;
    add_format(f);
    const QString patterns = write_start_texts(dir, f);

    // Memory: the first run, its peak against the resident size just before it.
    malloc_trim(0);  // memory freed earlier is not the run's
    const double resident_before = status_bytes("VmRSS:");
    reset_peak_memory();
    run_seconds(f, path);
    const double peak = status_bytes("VmHWM:");
    const double growth = (peak - resident_before) / size;
    const int tools = f.module.ToolTable.record_count();

    // Time: paired runs in turn (read, run, grep, run without the candidate scan), so a busy
    // moment of the machine weighs on each alike; the medians of the pairs' ratios.
    std::vector<double> reads, runs, greps, plain_runs, run_read, run_grep, plain_read_ratio;
    for (int i = 0; i < pairs; ++i) {
        reads.push_back(plain_read_seconds(path));
        runs.push_back(run_seconds(f, path));
        greps.push_back(grep_seconds(patterns, path));
        set_candidate_scan(CandidateScan::never);
        plain_runs.push_back(run_seconds(f, path));
        set_candidate_scan(CandidateScan::large_texts);
        run_read.push_back(runs.back() / reads.back());
        run_grep.push_back(greps.back() > 0 ? runs.back() / greps.back() : -1);
        plain_read_ratio.push_back(plain_runs.back() / reads.back());
    }
    const double ratio = median(run_read);
    const double against_grep = median(run_grep);
    const bool judged = megabytes >= 100;
    const bool pass = ratio <= 3.0 && against_grep > 0 && against_grep < 1.0 && growth <= 1.1;
    std::printf("%4lld MB %-5s read %7.4f s  run %7.4f s  ratio %5.2f  grep %7.4f s  run/grep %5.2f  "
                "peak %7.1f MB  growth %4.2f x file  tools %d  without scan %7.4f s (ratio %5.2f)  pairs %d  %s\n",
                static_cast<long long>(megabytes), crlf ? "CRLF" : "LF", median(reads), median(runs), ratio,
                median(greps), against_grep, peak / 1048576.0, growth, tools, median(plain_runs),
                median(plain_read_ratio), pairs, judged ? (pass ? "PASS" : "FAIL") : "(not judged)");
    return !judged || pass;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<qsizetype> sizes = {1, 10, 100};
    bool crlf_200 = false;
    int pairs = 7;
    int profile = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crlf-200") == 0) {
            crlf_200 = true;
        } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            sizes.clear();
            for (const QByteArray& n : QByteArray(argv[++i]).split(','))
                sizes.push_back(n.toLongLong());
        } else if (std::strcmp(argv[i], "--profile-runs") == 0 && i + 1 < argc) {
            profile = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) {
            pairs = std::max(7, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_run [--sizes 1,10,100] [--pairs 7] [--crlf-200] [--profile-runs N]\n");
            return 2;
        }
    }
    if (profile > 0) {
        for (qsizetype megabytes : sizes)
            profile_runs(megabytes, profile);
        return 0;
    }
    std::printf("targets (from 100 MB): run <= 3 x one plain read and faster than grep -F -c -f with the same "
                "start texts (medians of paired runs), memory growth <= 1.1 x the file size\n");
    bool all_pass = true;
    for (qsizetype megabytes : sizes)
        all_pass = bench_one(megabytes, false, pairs) && all_pass;
    if (crlf_200)
        all_pass = bench_one(200, true, pairs) && all_pass;
    return all_pass ? 0 : 1;
}
