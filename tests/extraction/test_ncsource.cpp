// The NC text source: file lines and their ends, rewinds, failures and the memo source.

#include "NcLinesReference.h"
#include "extraction/NcSource.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qurlex;

namespace {

// One message as passed to Messenger::message: its text, detail and kind.
struct Message {
    QString text;
    QString detail;
    int kind;
};

// Stores every message in order and answers each with mrOk. init() installs it and cleanup()
// removes it.
class Recorder : public Messenger {
public:
    int message(const QString& text, const QString& detail, int kind) override
    {
        messages.append({text, detail, kind});
        return mrOk;
    }
    QList<Message> messages;
};

// Serves a fixed list of lines as the editor's memo. line() uses at(), so callers must stay within
// line_count().
class FakeMemo : public MemoLines {
public:
    explicit FakeMemo(QList<QByteArray> lines) : lines_(std::move(lines)) {}
    int line_count() const override { return int(lines_.size()); }
    QByteArray line(int index) const override { return lines_.at(index); }
private:
    QList<QByteArray> lines_;
};

// Records what the reader tells it.
class RecordingWatcher : public ReadWatcher {
public:
    // Marks the watch as broken if a call comes after bytes_move, if the buffer address changes
    // between calls, or if the count does not grow. It keeps a copy of the latest bytes.
    void read_so_far(const char* data, qsizetype read) override
    {
        if (moves > 0 || (this->data && data != this->data) || read <= told)
            broken = true;
        this->data = data;
        told = read;
        seen = QByteArray(data, read);
    }
    // Counts how often the reader says its bytes move; file_lines expects exactly one move, after
    // all calls to read_so_far.
    void bytes_move() override { ++moves; }

    const char* data = nullptr;
    qsizetype told = 0;
    QByteArray seen;  // the bytes told of last
    int moves = 0;
    bool broken = false;
};

QList<QByteArray> read_source()
{
    // Reads lines until the source reports its end. Each line is copied out of its view, so the
    // list does not depend on the source's buffer.
    QList<QByteArray> lines;
    while (!eof_nc_file()) {
        QByteArrayView line;
        readln_nc_file(line);
        lines << line.toByteArray();
    }
    return lines;
}

}  // namespace

class TestNcSource : public QObject {
    Q_OBJECT

private:
    // One folder serves every test in the class. write_file always writes program.nc there and
    // truncates it first.
    QTemporaryDir dir;
    Recorder recorder;

    QString write_file(const QByteArray& bytes)
    {
        const QString name = dir.filePath(QStringLiteral("program.nc"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return name;
    }

private slots:
    void init()
    {
        // Clears the global program state, the recorded messages and any memo source, so no test
        // sees what an earlier one left.
        reset_program_state();
        recorder.messages.clear();
        set_messenger(&recorder);
        set_memo_lines(nullptr);
    }
    void cleanup() { set_messenger(nullptr); }

    void file_lines_data();
    void file_lines();
    void rewinds_read_the_same_lines();
    void empty_file_is_at_its_end_at_once();
    void missing_file_is_refused();
    void folder_is_refused();
    void no_source_reads_nothing();
    void memo_lines_are_read_in_order();
    void memo_past_its_end_leaves_the_line();
    void empty_memo_is_refused();
    void memo_source_is_dropped_after_close();
    void sample_programs_split_as_written();
};

void TestNcSource::file_lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");

    using L = QList<QByteArray>;
    QTest::newRow("LF line ends") << QByteArray("A\nB\n") << L{"A", "B"};
    QTest::newRow("CR LF line ends") << QByteArray("A\r\nB\r\n") << L{"A", "B"};
    QTest::newRow("last line without line end") << QByteArray("A\nB") << L{"A", "B"};
    // A lone CR is not a line end. It is dropped, so the three pieces join into one line.
    QTest::newRow("CR alone joins the lines") << QByteArray("A\rB\rC\r") << L{"ABC"};
    QTest::newRow("CR inside a line dropped") << QByteArray("T1\r M6\n") << L{"T1 M6"};
    QTest::newRow("several CRs before LF") << QByteArray("A\r\r\nB") << L{"A", "B"};
    QTest::newRow("empty line kept") << QByteArray("A\n\nB\n") << L{"A", "", "B"};
    QTest::newRow("single line end") << QByteArray("\n") << L{""};
    QTest::newRow("single CR LF") << QByteArray("\r\n") << L{""};
    // After the last LF, a CR alone still makes one more line, which is empty once the CR is
    // dropped.
    QTest::newRow("CR-only last line is an empty line") << QByteArray("A\n\r") << L{"A", ""};
    QTest::newRow("CR only") << QByteArray("\r") << L{""};
    // The length 5 is given so the embedded NUL is kept in the bytes instead of ending the string.
    QTest::newRow("NUL and 8-bit bytes kept") << QByteArray("A\0\xd8\xff\n", 5)
                                              << L{QByteArray("A\0\xd8\xff", 4)};
    // CRs are dropped 16 bytes at a time: lines of every length put a CR at every place of a
    // block; several CRs in a block, whole blocks of CRs and CRs in the last bytes count too.
    QByteArray every_length;
    L lengths;
    // Line n has n copies of one letter, cycling from a, so lengths 0 through 40 put each CR at
    // every offset within a 16-byte block.
    for (int n = 0; n <= 40; ++n) {
        every_length += QByteArray(n, char('a' + n % 26)) + "\r\n";
        lengths.append(QByteArray(n, char('a' + n % 26)));
    }
    QTest::newRow("CR LF lines of every length") << every_length << lengths;
    QTest::newRow("several CRs in one block") << QByteArray("a\rb\r\rc\rd\r\ne\rf\r\r\r\rg\r\nh")
                                              << L{"abcd", "efg", "h"};
    QTest::newRow("blocks of CRs only") << "A" + QByteArray(40, '\r') + "B\n" + QByteArray(33, '\r') + "C\r"
                                        << L{"AB", "C"};
    QTest::newRow("8-bit bytes beside CRs") << QByteArray("\xff\r\x8d\x0d\xfe\x8c\r\n\xff\xff\xff\xff\xff\xff\xff\xff\r")
                                            << L{"\xff\x8d\xfe\x8c", "\xff\xff\xff\xff\xff\xff\xff\xff"};
    // A large file is read, and its CRs dropped, in pieces of 256 KiB: CRs in a later piece, at
    // either edge of one, or making up a whole piece are dropped all the same.
    constexpr int piece = 256 << 10;
    // long_line is one byte short of a piece (262143 bytes), so one added byte moves the next CR
    // onto a piece edge.
    const QByteArray long_line(piece - 1, 'A');
    // Two long lines and three more bytes place the first CR at offset 2*piece+1, inside the third
    // piece.
    QTest::newRow("first CR in a later piece") << long_line + "B\nC" + long_line + "\r\nD\r\n"
                                                << L{long_line + "B", "C" + long_line, "D"};
    QTest::newRow("first CR at the last byte of a piece") << long_line + "\r\nB\r\n" << L{long_line, "B"};
    QTest::newRow("first CR at the first byte of a piece") << long_line + "B\r\nC\r" << L{long_line + "B", "C"};
    // Holds 262144 CRs in a row, as many as one piece, running from offset 3 into the second
    // piece.
    QTest::newRow("a whole piece of CRs") << "A\r\n" + QByteArray(piece, '\r') + "B\r\nC" << L{"A", "B", "C"};
    // Each line is 20 bytes, so 60000 lines make 1,200,000 bytes, spread over five pieces.
    QTest::newRow("CR LF lines over several pieces") << QByteArray("N10 G1 X1.5 Y-2.25\r\n").repeated(60000)
                                                     << L(60000, "N10 G1 X1.5 Y-2.25");
    QTest::newRow("no CR in several pieces") << long_line + "\n" + long_line + "\n" + long_line
                                              << L{long_line, long_line, long_line};
}

void TestNcSource::file_lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);

    // Checks the expected lines against the reference split first, so a wrong case fails here and
    // not as a reader fault.
    QCOMPARE(expected_nc_lines(bytes), lines);  // the reference agrees with the cases
    QCOMPARE(assign_nc_file(write_file(bytes)), 0);
    QCOMPARE(read_source(), lines);
    close_nc_file();
    QVERIFY(recorder.messages.isEmpty());

    // Watched while read: told of growing pieces of one buffer without their CRs, let go once;
    // the source's text is what the watcher was told of, in the same place (but where the file
    // ends in a line of CRs only, which gains its line end).
    RecordingWatcher watcher;
    QCOMPARE(assign_nc_file(write_file(bytes), &watcher), 0);
    QCOMPARE(read_source(), lines);
    QVERIFY(!watcher.broken);
    QCOMPARE(watcher.moves, 1);
    // The watcher must have been told of every byte of the file, with its CRs removed.
    QCOMPARE(watcher.seen, QByteArray(bytes).replace("\r", ""));
    const QByteArrayView text = nc_source_bytes();
    // The source gains one byte when the file ends in a CR and the last line consists only of CRs.
    // For example, "A\n\r" is watched as "A\n", and the source text is one byte longer.
    const bool line_added = bytes.endsWith('\r') && (watcher.seen.isEmpty() || watcher.seen.endsWith('\n'));
    QCOMPARE(text.size(), watcher.told + (line_added ? 1 : 0));
    QVERIFY(text.startsWith(watcher.seen));
    // The source's text must sit in the same buffer the watcher was told of, except when a line
    // was added or nothing was read.
    if (!line_added && watcher.told > 0)
        QCOMPARE(static_cast<const void*>(text.data()), static_cast<const void*>(watcher.data));
    close_nc_file();
}

void TestNcSource::rewinds_read_the_same_lines()
{
    QCOMPARE(assign_nc_file(write_file("%\r\nN10 T1 M6\r\nN20 G0 X1\r\n%")), 0);
    const QList<QByteArray> first = read_source();
    // The file holds four lines: "%", two blocks and "%".
    QCOMPARE(first.size(), 4);
    // Rewinds many times, and a rewind followed by one read must give the first line again.
    for (int pass = 0; pass < 33; ++pass) {
        reset_nc_file();
        QCOMPARE(read_source(), first);
    }
    reset_nc_file();
    QByteArrayView line;
    readln_nc_file(line);
    QCOMPARE(line.toByteArray(), QByteArray("%"));
    close_nc_file();
}

void TestNcSource::empty_file_is_at_its_end_at_once()
{
    QCOMPARE(assign_nc_file(write_file(QByteArray())), 0);
    QVERIFY(eof_nc_file());
    QByteArrayView line("unchanged");
    // At the end of a file, reading sets the line to empty and replaces what it held.
    readln_nc_file(line);
    QVERIFY(line.isEmpty());
    close_nc_file();
}

void TestNcSource::missing_file_is_refused()
{
    const QString name = dir.filePath(QStringLiteral("no such program.nc"));
    // A missing file gives a nonzero result and one message of kind 0 whose detail holds the path.
    // The source reports its end afterwards.
    const int result = assign_nc_file(name);
    QVERIFY(result != 0);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Can't Open File"));
    QVERIFY2(recorder.messages[0].detail.contains(name), qPrintable(recorder.messages[0].detail));
    QCOMPARE(recorder.messages[0].kind, 0);
    QVERIFY(eof_nc_file());
}

void TestNcSource::folder_is_refused()
{
    // A folder is refused like a missing file, with its path in the message detail.
    QVERIFY(assign_nc_file(dir.path()) != 0);
    QCOMPARE(recorder.messages.size(), 1);
    QVERIFY2(recorder.messages[0].detail.contains(dir.path()), qPrintable(recorder.messages[0].detail));
}

// Reading before any open, or after close, gives no line and never fails.
void TestNcSource::no_source_reads_nothing()
{
    QVERIFY(eof_nc_file());
    QCOMPARE(assign_nc_file(write_file("A\nB\n")), 0);
    close_nc_file();
    QVERIFY(eof_nc_file());
    QByteArrayView line;
    readln_nc_file(line);
    QVERIFY(line.isEmpty());
}

void TestNcSource::memo_lines_are_read_in_order()
{
    FakeMemo memo({"N10 T1 M6", "", "N30 M30"});
    set_memo_lines(&memo);
    // With editor_is_source set, the memo is read and the file name is ignored. editor_line_count
    // is taken from the memo, and a rewind sets editor_line back to 0.
    editor_is_source = true;
    QCOMPARE(assign_nc_file(QStringLiteral("ignored.nc")), 0);
    QCOMPARE(editor_line_count, 3);
    QCOMPARE(read_source(), (QList<QByteArray>{"N10 T1 M6", "", "N30 M30"}));
    QVERIFY(eof_nc_file());
    reset_nc_file();
    QCOMPARE(editor_line, 0);
    QCOMPARE(read_source().size(), 3);
    close_nc_file();
    QVERIFY(recorder.messages.isEmpty());
}

void TestNcSource::memo_past_its_end_leaves_the_line()
{
    FakeMemo memo({"ONLY"});
    set_memo_lines(&memo);
    editor_is_source = true;
    QCOMPARE(assign_nc_file(QString()), 0);
    QByteArrayView line;
    // Past the memo's end, a read leaves the view as it was, pointing at the same bytes. Unlike
    // the file source, it does not empty it. editor_line still advances, to 2.
    readln_nc_file(line);
    QCOMPARE(line.toByteArray(), QByteArray("ONLY"));
    QVERIFY(eof_nc_file());
    const QByteArrayView kept("kept");
    line = kept;
    readln_nc_file(line);
    QCOMPARE(line.data(), kept.data());
    QCOMPARE(editor_line, 2);
    close_nc_file();
}

void TestNcSource::empty_memo_is_refused()
{
    FakeMemo memo({});
    set_memo_lines(&memo);
    editor_is_source = true;
    // An empty memo gives 9 and the message "Need File Loaded into Editor" with no detail.
    QCOMPARE(assign_nc_file(QStringLiteral("x.nc")), 9);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("Need File Loaded into Editor"));
    QCOMPARE(recorder.messages[0].detail, QString());
    QCOMPARE(recorder.messages[0].kind, 0);

    set_memo_lines(nullptr);  // no memo installed reads as an empty one
    QCOMPARE(assign_nc_file(QStringLiteral("x.nc")), 9);
}

void TestNcSource::memo_source_is_dropped_after_close()
{
    FakeMemo memo({"M6"});
    set_memo_lines(&memo);
    editor_is_source = true;
    QCOMPARE(assign_nc_file(QString()), 0);
    read_source();
    // Closing clears editor_is_source and editor_line, so the next assign reads a file and not the
    // memo.
    close_nc_file();
    QVERIFY(!editor_is_source);
    QCOMPARE(editor_line, 0);

    // The next run reads the file again.
    QCOMPARE(assign_nc_file(write_file("FILE\n")), 0);
    QCOMPARE(read_source(), QList<QByteArray>{"FILE"});
    close_nc_file();
}

void TestNcSource::sample_programs_split_as_written()
{
    // QURLEX_SHARED_SAMPLES is a build-time path. The test is skipped when its nc-samples folder
    // is missing or holds no files.
    const QDir samples(QStringLiteral(QURLEX_SHARED_SAMPLES "/nc-samples"));
    const QStringList names = samples.entryList(QDir::Files);
    if (!samples.exists() || names.isEmpty())
        QSKIP("no sample NC programs on this machine");
    for (const QString& name : names) {
        QFile file(samples.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Each sample must split into the lines the reference gives for its bytes.
        QCOMPARE(assign_nc_file(file.fileName()), 0);
        QCOMPARE(read_source(), expected_nc_lines(bytes));
        close_nc_file();
    }
}

QTEST_GUILESS_MAIN(TestNcSource)
#include "test_ncsource.moc"
