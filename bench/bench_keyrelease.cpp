// A key release in a rule edit of the format window: the item is saved, shown again from the
// database and the preview recoloured and painted. Keys are typed into a real window (offscreen)
// over a generated NC program of 10,000, 200,000 and 1,000,000 lines, in a rule edit of each tab,
// first with the top of the text on screen, then with its end (the lines above the view decide
// the colours there: the tool sequences are counted from the top, a single item's first line
// found from it), and with keys that make rules no earlier key made; then typed into the test
// text itself, near its top and near its end.
//
//   bench_keyrelease [keys]     (default 41 keys per edit and text)
//
// Prints the median time of one key (press, release and the memo's repaint) per edit and text,
// with PASS or FAIL against the bar of one frame (16 ms) at every size, and how many times a key
// flushed a file to the disk (fsync and fdatasync calls, counted in this process).
// Exits with 1 when any edit misses its bar.
//
// The settings database lies where a user's does: in a folder under the home folder
// (~/.qurlex-bench-XXXXXX, removed at the end), not under $TMPDIR, which may be held in memory
// and would hide what the disk costs.

#include "formatwindow/FormRig.h"
#include "formatwindow/HighlightLayer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/vfs.h>
#include <vector>

using namespace qurlex;

// Disk flushes of this process. The executable exports these two (ENABLE_EXPORTS), so the
// SQLite library loaded with the database driver calls them in place of the C library's,
// which they then call: no LD_PRELOAD and no tracer slowing the keys down.
namespace {
std::atomic<long> flushes{0};

template <typename Fn>
Fn next_symbol(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd)
{
    static const auto real = next_symbol<int (*)(int)>("fsync");
    ++flushes;
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = next_symbol<int (*)(int)>("fdatasync");
    ++flushes;
    return real(fd);
}

namespace {

constexpr double kBarMs = 16;  // one frame at 60 Hz

// A milling program as CAM systems write them: CR LF, one tool change about every 60 lines,
// a comment per tool, rapid and feed moves.
QByteArray make_program(int lines)
{
    QByteArray out = "%\r\nO1000 (BRACKET)\r\n(T1 D=10. CR=0. - ZMIN=-5. - FLAT END MILL)\r\nG90 G94 G17\r\nG21\r\n";
    int written = 5;
    int n = 10;
    for (int tool = 1; written < lines - 2; ++tool) {
        const int t = (tool - 1) % 24 + 1;
        out += QStringLiteral("N%1 T%2 M6\r\n(POCKET%3)\r\nS8000 M3\r\nG54\r\nG0 X0. Y0.\r\nG43 Z15. H%2\r\n")
                   .arg(n).arg(t).arg(tool).toLatin1();
        written += 6;
        n += 10;
        for (int k = 0; k < 50 && written < lines - 5; ++k, ++written)
            out += QStringLiteral("G1 X%1 Y%2 F1000.\r\n").arg(k * 1.25, 0, 'f', 3).arg(tool * 0.5, 0, 'f', 3).toLatin1();
        out += "G0 Z15.\r\nM5\r\nM9\r\n";
        written += 3;
    }
    out += "M30\r\n%\r\n";
    return out;
}

struct Edit {
    const char* name;
    int tab;
    QLineEdit* FormatWindow::*edit;
    const char* keys;  // typed in turn, one per measured key release
    bool at_end = false;  // the memo shows the end of the text, so every line above is looked at
    // When given, the edit is set to this text before each key, untimed and without a key, with
    // "%" replaced by a letter that stands nowhere in the program, a different one each time for
    // five keys in turn: every key then makes a rule that none of the last four keys made, so no
    // search kept from an earlier key serves it.
    const char* fresh_rule = nullptr;
};

// The rule an edit with fresh_rule holds before key k.
QString fresh_rule(const Edit& e, int k)
{
    static const char letters[] = "JQUVW";
    return QString::fromLatin1(e.fresh_rule).replace(QLatin1Char('%'), QLatin1Char(letters[k % 5]));
}

// Lines holding at least one coloured character: shows that the keys really recoloured.
int coloured_lines(FormatWindow& form)
{
    auto* layer = dynamic_cast<HighlightLayer*>(form.MyEditor->highlight_layer());
    if (!layer)
        return 0;
    const HighlightCodes& codes = layer->FHighlightArray();  // colours every line
    int n = 0;
    for (int i = 0; i < codes.count(); ++i)
        n += codes.entry(i).contains("0") && layer->all_one_color(i) ? 0 : 1;
    return n;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One key: press and release (in a rule edit the release saves, shows again and recolours),
// then the memo's repaint, which gives the lines on screen their new styles.
double time_key(FormatWindow& form, QWidget* widget, char key)
{
    QElapsedTimer timer;
    timer.start();
    if (key == '\b')
        QTest::keyClick(widget, Qt::Key_Backspace);
    else
        QTest::keyClick(widget, key);
    form.MyEditor->viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Prints one edit's line; true when its median is within the bar.
bool report(const char* name, const std::vector<double>& times, long flushes_made, int keys, const QString& what)
{
    const double m = median(times);
    const bool ok = m <= kBarMs;
    std::printf("  %-24s median %7.2f ms  max %7.2f ms  fsync %4.1f per key  %s  (%s)\n", name, m,
                *std::max_element(times.begin(), times.end()), double(flushes_made) / keys, ok ? "PASS" : "FAIL",
                qPrintable(what));
    return ok;
}

bool run(int lines, int keys)
{
    const QByteArray program = make_program(lines);
    test::FormRig rig(program);
    // Sequences from the tool change to the spindle stop; the tool number, the program number
    // and the comments as items.
    rig.exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'M6', EndofTool = 'M5'"));
    rig.exec(QStringLiteral("UPDATE ToolSettings SET BeginText = 'T', Contains = 'M6'"));
    FormatWindow& form = rig.open();
    const Edit edits[] = {
        {"Tools: ToolFieldStart", 0, &FormatWindow::ToolFieldStart, "1\b"},
        {"Items: StartText", 1, &FormatWindow::StartText, "1\b"},
        {"Lists: ListStartText", 2, &FormatWindow::ListStartText, "P\b"},
        {"Config: ToolStart", 3, &FormatWindow::ToolStart, " \b"},
        {"Tools, view at end", 0, &FormatWindow::ToolFieldStart, "1\b", true},
        {"Items, view at end", 1, &FormatWindow::StartText, "Q\b", true},  // "OQ" is nowhere
        {"Config, view at end", 3, &FormatWindow::ToolStart, " \b", true},
        // Sequences ending at "M5" or a letter found nowhere: all sequences are searched again.
        {"Config, new rule, at end", 3, &FormatWindow::ToolEnd, "5", true, "%;M"},
        // The first line of "M30" is the last but one: the whole text is searched for the rule.
        {"Items, new rule, at end", 1, &FormatWindow::StartText, "0", true, "%;M3"},
    };
    std::printf("%d lines (%lld bytes), bar %.0f ms median\n", form.MyEditor->line_count(),
                static_cast<long long>(program.size()), kBarMs);
    bool pass = true;
    for (const Edit& e : edits) {
        form.SettingsTabControl->setCurrentIndex(e.tab);
        form.MyEditor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                                     static_cast<unsigned long>(e.at_end ? lines : 0));
        QLineEdit* edit = form.*(e.edit);
        edit->setFocus();
        edit->end(false);
        std::vector<double> times;
        const long flushes_before = flushes;
        for (int k = 0; k < keys; ++k) {
            if (e.fresh_rule)
                edit->setText(fresh_rule(e, k));
            times.push_back(time_key(form, edit, e.keys[k % std::strlen(e.keys)]));
        }
        const QString what = QStringLiteral("rule \"%1\", %2 lines coloured").arg(edit->text()).arg(coloured_lines(form));
        pass = report(e.name, times, flushes - flushes_before, keys, what) && pass;
    }
    // Typing into the test text, with the Tools tab's colours on: a letter, then Backspace.
    for (const bool at_end : {false, true}) {
        form.SettingsTabControl->setCurrentIndex(0);
        const int line = at_end ? form.MyEditor->line_count() - 3 : 5;
        form.MyEditor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(line - 5));
        form.MyEditor->setFocus();
        form.MyEditor->setCursorPosition(line, 0);
        std::vector<double> times;
        const long flushes_before = flushes;
        for (int k = 0; k < keys; ++k)
            times.push_back(time_key(form, form.MyEditor, "X\b"[k % 2]));
        pass = report(at_end ? "Memo typing, near end" : "Memo typing, near top", times,
                      flushes - flushes_before, keys, QStringLiteral("line %1").arg(line + 1)) && pass;
    }
    return pass;
}

// The kind of file system a folder lies on, for the output.
const char* file_system_kind(const QString& path)
{
    struct statfs fs {};
    if (statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return "unknown file system";
    return fs.f_type == 0x01021994 ? "tmpfs: in memory" : "on disk";
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The rig makes its data folder with QTemporaryDir, which follows TMPDIR: pointing TMPDIR
    // into a folder of the real home puts the database where a user's lies. HOME moves into it
    // too, so the program never sees the user's own data folder.
    QTemporaryDir bench_folder(QDir::homePath() + QStringLiteral("/.qurlex-bench-XXXXXX"));
    if (!bench_folder.isValid()) {
        std::fprintf(stderr, "cannot make a folder in the home folder %s\n", qPrintable(QDir::homePath()));
        return 2;
    }
    QDir(bench_folder.path()).mkpath(QStringLiteral("home"));
    qputenv("TMPDIR", bench_folder.path().toLocal8Bit());
    qputenv("HOME", (bench_folder.path() + QStringLiteral("/home")).toLocal8Bit());
    QApplication app(argc, argv);
    std::printf("settings database under %s (%s)\n", qPrintable(bench_folder.path()),
                file_system_kind(bench_folder.path()));
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    bool pass = run(10000, keys);
    pass = run(200000, std::max(1, keys / 2)) && pass;
    pass = run(1000000, std::max(1, keys / 2)) && pass;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
