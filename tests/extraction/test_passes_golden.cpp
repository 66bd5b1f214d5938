// Golden runs: small NC programs with a format each (tests/fixtures/passes/<case>/program.nc and
// format.json), run whole, and the three tables compared with expected.txt. Each case runs three
// ways: from the file (print_sheet), through the NC source opened by assign_nc_file, and from
// the format window's text; all must give the same tables.
// Set QURLEX_UPDATE_GOLDEN=1 to rewrite the expected dumps after a deliberate change.
//
// Also: the line filters that let the passes skip lines never skip a line the rule passes, the
// one scan that lists the candidate lines of all rules lists exactly the lines holding each text,
// and runs give the same tables with and without that scan, on the golden formats over the
// golden programs, the sample NC programs (when present) and generated text, and on random
// formats over random text.

#include "PassFixture.h"

#include "extraction/CandidateScan.h"
#include "extraction/NcSource.h"
#include "extraction/Passes.h"
#include "extraction/ScanText.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

namespace {

const QString golden_root = QStringLiteral(QURLEX_FIXTURES "/passes");

QByteArray read_file(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// One row per JSON object: its keys are the table's columns; FormatName and ReportField are added.
void insert_rows(PassFixture& f, const QString& table, const QJsonArray& rows)
{
    for (const QJsonValue& value : rows) {
        QJsonObject row = value.toObject();
        row.insert(QStringLiteral("FormatName"), QString::fromLatin1(PassFixture::format));
        if (table != QLatin1String("FormatSettings") && !row.contains(QStringLiteral("ReportField")))
            row.insert(QStringLiteral("ReportField"), make_field(row.value(QStringLiteral("Description")).toString()));
        QStringList marks;
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            marks << QStringLiteral("?");
            values << (it->isBool() ? QVariant(int(it->toBool())) : it->toVariant());
        }
        f.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, QStringList(row.keys()).join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               values);
    }
}

void load_format(PassFixture& f, const QByteArray& json)
{
    const QJsonObject format = QJsonDocument::fromJson(json).object();
    insert_rows(f, QStringLiteral("FormatSettings"), QJsonArray{format.value(QStringLiteral("config"))});
    insert_rows(f, QStringLiteral("SingleSettings"), format.value(QStringLiteral("single")).toArray());
    insert_rows(f, QStringLiteral("ToolSettings"), format.value(QStringLiteral("tool")).toArray());
    insert_rows(f, QStringLiteral("ListSettings"), format.value(QStringLiteral("list")).toArray());
    f.load();
}

QString escaped(const QString& text)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\')
            out += QStringLiteral("\\\\");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// NCPath and NCFileDate name the machine's folder and the file's date: left out.
QString dump(const ResultDataset& table)
{
    if (!table.is_open())
        return QStringLiteral("[%1] closed\n").arg(table.user_name());
    QString out = QStringLiteral("[%1] %2 record(s)\n").arg(table.user_name()).arg(table.record_count());
    for (int r = 0; r < table.record_count(); ++r) {
        out += QStringLiteral("#%1\n").arg(r + 1);
        for (const ResultField& field : table.fields()) {
            if (field.name == kNCPath || field.name == kNCFileDate)
                continue;
            out += QStringLiteral("  %1 = %2\n").arg(field.name, escaped(table.value(r, field.name)));
        }
    }
    return out;
}

QString dump_all(const SettingsTables& module)
{
    return dump(module.SingleItemsTable) + dump(module.ToolTable) + dump(module.ListTable);
}

class TextMemo : public MemoLines {
public:
    int line_count() const override { return int(lines.size()); }
    QByteArray line(int index) const override { return lines.at(index); }
    QList<QByteArray> lines;
};

// The tables of a run of the file without the candidate scan and with it (also on a small text).
QPair<QString, QString> both_ways(PassFixture& f, const QString& program)
{
    set_candidate_scan(CandidateScan::never);
    const bool plain_ran = f.run(program);
    const QString plain = dump_all(f.module);
    set_candidate_scan(CandidateScan::always);
    const bool scanned_ran = f.run(program);
    set_candidate_scan(CandidateScan::large_texts);
    return {plain_ran ? plain : QStringLiteral("refused"), scanned_ran ? dump_all(f.module) : QStringLiteral("refused")};
}

// NC-like text that meets the golden formats' rules now and then: tool changes, comments,
// pictures, offsets, the letters of address rules, lower case, odd bytes, empty lines.
QByteArray generated_program(quint32 seed, int lines, bool some_crlf = true)
{
    static const char* const pieces[] = {
        "N10 T1 M6", "T12 M06", "(T5 D=6. - DRILL)", "(PIC tool7)", "G43 H12 Z15.", "S2000 M3", "M5",
        "M30", "G0 X1. Y2.", "G1 Z-2. F300.", "(OP 2 ROUGH)", "O1234 (PART)", "t3 m6", "(MSG HELLO)", "",
        "G81 X1. Y1. Z-5. R2. F100.", "T0101", "(TOOL:5 DRILL)", "N20 G54", "M8", "\xe9T\xff" "1", "%",
    };
    QRandomGenerator random(seed);
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        text += pieces[random.bounded(int(std::size(pieces)))];
        if (random.bounded(4) == 0)
            text += QByteArray(" X") + QByteArray::number(random.bounded(1000));
        text += some_crlf && random.bounded(3) == 0 ? "\r\n" : "\n";
    }
    return text;
}

// A random rule text or line over the characters that matter to the three forms.
QByteArray random_text(QRandomGenerator& random, int longest, const char* alphabet)
{
    const int size = random.bounded(longest + 1);
    const qsizetype letters = qstrlen(alphabet);
    QByteArray text;
    for (int i = 0; i < size; ++i)
        text += alphabet[random.bounded(int(letters))];
    return text;
}

// Fewer than `most` random lines of up to 12 characters, the last one with or without an LF.
QByteArray random_lines(QRandomGenerator& random, int most, const char* alphabet)
{
    QByteArray bytes;
    const int lines = random.bounded(1, most);
    for (int i = 0; i < lines; ++i)
        bytes += random_text(random, 12, alphabet) + (i + 1 < lines || random.bounded(2) ? "\n" : "");
    return bytes;
}

}  // namespace

class TestPassesGolden : public QObject {
    Q_OBJECT

private slots:
    void golden_runs_data()
    {
        QTest::addColumn<QString>("folder");
        const QStringList cases = QDir(golden_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(cases.size() >= 4);
        for (const QString& name : cases)
            QTest::newRow(qPrintable(name)) << golden_root + QLatin1Char('/') + name;
    }
    void golden_runs()
    {
        QFETCH(QString, folder);
        PassFixture f;
        load_format(f, read_file(folder + QStringLiteral("/format.json")));
        const QString program = folder + QStringLiteral("/program.nc");

        QVERIFY(f.run(program));
        const QString from_file = dump_all(f.module);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char(','))));

        // Through the NC source, as a caller that opens it with assign_nc_file does.
        reset_all_tables();
        QCOMPARE(assign_nc_file(program), 0);
        set_all_data();
        close_nc_file();
        QCOMPARE(dump_all(f.module), from_file);

        // From the format window's text, holding the same lines.
        TextMemo memo;
        NcText text;
        text.assign(read_file(program));
        while (!text.at_end())
            memo.lines << text.next_line().toByteArray();
        set_memo_lines(&memo);
        editor_is_source = true;
        reset_all_tables();
        QVERIFY(print_sheet(QString()));
        set_memo_lines(nullptr);
        QCOMPARE(dump_all(f.module), from_file);

        const QString expected_file = folder + QStringLiteral("/expected.txt");
        if (qEnvironmentVariableIsSet("QURLEX_UPDATE_GOLDEN")) {
            QFile out(expected_file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(from_file.toUtf8());
        }
        QCOMPARE(from_file, QString::fromUtf8(read_file(expected_file)));
    }

    // A run lists candidates with one scan; without it every filter searches for itself. The
    // tables must not tell the two apart.
    void scan_gives_the_same_tables_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("program");
        const QStringList cases = QDir(golden_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QStringList programs;
        const QDir samples(QStringLiteral(QURLEX_SHARED_SAMPLES "/nc-samples"));
        for (const QString& name : samples.entryList(QDir::Files, QDir::Name))
            if (name != QLatin1String("SOURCES.md"))
                programs << samples.filePath(name);
        for (const QString& name : cases) {
            const QString folder = golden_root + QLatin1Char('/') + name;
            QTest::addRow("%s format, its own program", qPrintable(name)) << folder << folder + QStringLiteral("/program.nc");
            QTest::addRow("%s format, generated program", qPrintable(name)) << folder << QString();
            // Without CRs the text is the file as read, so the lines listed while reading it count.
            QTest::addRow("%s format, generated program without CRs", qPrintable(name)) << folder << QStringLiteral("LF");
            for (const QString& program : programs)
                QTest::addRow("%s format, sample %s", qPrintable(name), qPrintable(QFileInfo(program).fileName()))
                    << folder << program;
        }
    }
    void scan_gives_the_same_tables()
    {
        QFETCH(QString, folder);
        QFETCH(QString, program);
        PassFixture f;
        load_format(f, read_file(folder + QStringLiteral("/format.json")));
        if (program.isEmpty() || program == QLatin1String("LF"))
            program = f.write_nc(generated_program(qHash(QFileInfo(folder).fileName()), 3000, program.isEmpty()));
        const auto [plain, scanned] = both_ways(f, program);
        QCOMPARE(scanned, plain);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char(','))));
    }

    // Random formats (rules over a few characters, every flag) over random text.
    void random_formats_give_the_same_tables_with_and_without_the_scan()
    {
        const char* const alphabet = "T1^@'; (X2.M6";
        QRandomGenerator random(20250117);
        for (int round = 0; round < 40; ++round) {
            PassFixture f;
            SequenceRules rules;
            rules.start = QString::fromLatin1(random_text(random, 4, alphabet));
            rules.start_contains = QString::fromLatin1(random_text(random, 2, alphabet));
            rules.end = QString::fromLatin1(random_text(random, 4, alphabet));
            rules.end_not_contain = QString::fromLatin1(random_text(random, 2, alphabet));
            f.add_format(rules);
            for (ItemKind kind : {ItemKind::Single, ItemKind::Tool, ItemKind::List}) {
                for (int slot = 1; slot <= 5; ++slot) {
                    ItemRow row;
                    row.name = QStringLiteral("ITEM %1").arg(slot);
                    row.slot = slot;
                    row.begin = QString::fromLatin1(random_text(random, 5, alphabet));
                    row.contains = QString::fromLatin1(random_text(random, 3, alphabet));
                    row.not_contain = QString::fromLatin1(random_text(random, 2, alphabet));
                    row.end = QString::fromLatin1(random_text(random, 3, alphabet));
                    row.include_begin = random.bounded(2);
                    row.include_end = random.bounded(2);
                    row.first_only = random.bounded(2);
                    row.unique_only = random.bounded(2);
                    f.add_item(kind, row);
                }
            }
            f.load();
            QByteArray nc;
            for (int i = 0; i < 300; ++i)
                nc += random_text(random, 16, alphabet) + (random.bounded(5) == 0 ? "\r\n" : "\n");
            const auto [plain, scanned] = both_ways(f, f.write_nc(nc));
            QVERIFY2(scanned == plain, qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }

    // The scan lists, for each text, exactly the lines that hold it, each once and in order:
    // texts that overlap, repeat on a line, stand at the ends of the text or hold NUL bytes.
    // (A text the matcher cannot take, one starting with NUL, is not listed and does not keep
    // the others from being listed.)
    void candidate_scan_lists_each_line_holding_a_text()
    {
        QRandomGenerator random(4711);
        for (int round = 0; round < 200; ++round) {
            QByteArray bytes = random_lines(random, 30, "TT1M6(Z.");
            bytes.replace('Z', '\0');
            std::vector<QByteArray> needles;
            std::vector<NeedleChoice> rules;
            for (int n = 0; n < 6; ++n) {
                needles.push_back(random_text(random, 3, "TT1M6(Z.").replace('Z', '\0'));
                rules.push_back({{needles.back()}});
            }
            // Listed twice: the second time with the sets compiled for the first, which must
            // be the sets of these texts and no earlier round's.
            for (int again = 0; again < 2; ++again) {
                const CandidateIndex index(bytes, rules);
                for (const QByteArray& needle : needles) {
                    const std::vector<qsizetype>* listed = index.lines_of(needle);
                    // Nothing to list; a text starting with NUL is left to its filter.
                    if (needle.isEmpty() || bytes.isEmpty() || needle.front() == '\0') {
                        QVERIFY(!listed);
                        continue;
                    }
                    QVERIFY2(listed, qPrintable(QStringLiteral("round %1").arg(round)));  // few lines: all listed
                    std::vector<qsizetype> expected;
                    qsizetype begin = 0;
                    for (const QByteArray& line : bytes.split('\n')) {
                        if (line.contains(needle))
                            expected.push_back(begin);
                        begin += line.size() + 1;
                    }
                    QVERIFY2(*listed == expected, qPrintable(QStringLiteral("round %1, text '%2'")
                                                                 .arg(round).arg(QString::fromLatin1(needle.toPercentEncoding()))));
                }
            }
        }
    }

    // A short text in the last bytes of a text, or of a part listed while reading, is listed like
    // any other: the matcher alone misses such matches for sets of two-byte texts.
    void candidate_scan_lists_a_text_in_the_last_bytes_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("last_line");
        QTest::addColumn<QByteArray>("needle");  // the text the last line holds
        QTest::newRow("two-byte texts sharing a byte, line with LF") << QStringList{"m5", "m6"} << QByteArray("t3 m6\n")
                                                                    << QByteArray("m6");
        QTest::newRow("two-byte texts sharing a byte, no LF at the end") << QStringList{"m5", "m6"} << QByteArray("t3 m6")
                                                                        << QByteArray("m6");
        QTest::newRow("tool numbers") << QStringList{"T1", "T2", "T3"} << QByteArray("N90 T2 M6\n") << QByteArray("T2");
        QTest::newRow("single bytes") << QStringList{"t", "s"} << QByteArray("t3\n") << QByteArray("t");
        QTest::newRow("texts of different lengths") << QStringList{"M30", "G43", "M6"} << QByteArray("M30\n")
                                                   << QByteArray("M30");
    }
    void candidate_scan_lists_a_text_in_the_last_bytes()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, last_line);
        QFETCH(QByteArray, needle);
        std::vector<NeedleChoice> rules;
        for (const QString& text : texts)
            rules.push_back({{text.toLatin1()}});
        for (int pad = 0; pad < 300; pad += 7) {
            const QByteArray bytes = QByteArray(pad, 'x') + "\n" + last_line;
            const std::vector<qsizetype> expected{pad + 1};
            const CandidateIndex index(bytes, rules);
            const std::vector<qsizetype>* listed = index.lines_of(needle);
            QVERIFY2(listed && *listed == expected, qPrintable(QStringLiteral("one scan, %1 bytes before").arg(pad)));

            // Listed while read, in parts of a few dozen bytes, each ending at a line's end.
            set_candidate_scan(CandidateScan::always);
            StreamedIndex streamed(rules, bytes.size());
            streamed.read_so_far(bytes.constData(), bytes.size());
            const auto from_reading = streamed.index_for(bytes, rules);
            set_candidate_scan(CandidateScan::large_texts);
            QVERIFY2(from_reading, qPrintable(QStringLiteral("not listed while read, %1 bytes before").arg(pad)));
            listed = from_reading->lines_of(needle);
            QVERIFY2(listed && *listed == expected, qPrintable(QStringLiteral("while read, %1 bytes before").arg(pad)));
        }
    }

    // The lists made while a file is read, piece by piece as the reader hands them over, are those
    // of one scan of the whole text, encoding included; they are given only for exactly the text
    // that was read and the same rules.
    void lists_made_while_reading_are_those_of_one_scan()
    {
        set_candidate_scan(CandidateScan::always);  // small parts, so the texts are listed in many
        QRandomGenerator random(1789);
        for (int round = 0; round < 200; ++round) {
            const QByteArray bytes = random_lines(random, 80, "TT1M6(Z.\xe4");
            std::vector<QByteArray> needles;
            std::vector<NeedleChoice> rules;
            for (int n = 0; n < 6; ++n) {
                needles.push_back(random_text(random, 3, "TT1M6(Z."));
                rules.push_back({{needles.back()}});
            }
            StreamedIndex streamed(rules, bytes.size());
            for (qsizetype read = 0; read < bytes.size();) {
                read = std::min(bytes.size(), read + random.bounded(1, 200));
                streamed.read_so_far(bytes.constData(), read);
            }
            streamed.bytes_move();
            const QString where = QStringLiteral("round %1").arg(round);
            const std::shared_ptr<const CandidateIndex> index = streamed.index_for(bytes, rules);
            const CandidateIndex whole(bytes, rules, true);
            QVERIFY2(bool(index) == (whole.listed_needles() > 0), qPrintable(where));
            if (!index)
                continue;
            QVERIFY2(index->valid_utf8() == whole.valid_utf8(), qPrintable(where));
            for (const QByteArray& needle : needles) {
                const std::vector<qsizetype>* listed = index->lines_of(needle);
                const std::vector<qsizetype>* expected = whole.lines_of(needle);
                QVERIFY2(bool(listed) == bool(expected), qPrintable(where));
                if (listed)
                    QVERIFY2(*listed == *expected, qPrintable(where + QStringLiteral(", text ") + QString::fromLatin1(needle)));
            }
        }
        set_candidate_scan(CandidateScan::large_texts);
    }

    void lists_made_while_reading_are_given_only_for_the_text_read_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("the same text: given") << 0;
        QTest::newRow("a CR removed after reading (shorter text): not given") << 1;
        QTest::newRow("the same bytes in another place: not given") << 2;
        QTest::newRow("other rules: not given") << 3;
        QTest::newRow("the reader gave up the bytes half way: not given") << 4;
    }
    void lists_made_while_reading_are_given_only_for_the_text_read()
    {
        QFETCH(int, change);
        const QByteArray bytes = QByteArray("N10 T1 M6\nG1 X1.\n").repeated(200) + "M30\n";
        const std::vector<NeedleChoice> rules{{{"M6"}}, {{"M30"}}};
        StreamedIndex streamed(rules, bytes.size());
        const qsizetype half = bytes.size() / 2;
        streamed.read_so_far(bytes.constData(), half);
        if (change != 4)
            streamed.read_so_far(bytes.constData(), bytes.size());
        streamed.bytes_move();
        const QByteArray copy(bytes.constData(), bytes.size());
        const QByteArrayView text = change == 1 ? QByteArrayView(bytes).chopped(1)
                                    : change == 2 ? QByteArrayView(copy)
                                                  : QByteArrayView(bytes);
        const std::vector<NeedleChoice> other{{{"M6"}}};
        const std::shared_ptr<const CandidateIndex> index = streamed.index_for(text, change == 3 ? other : rules);
        QCOMPARE(bool(index), change == 0);
        if (index)
            QCOMPARE(index->lines_of("M30")->size(), size_t(1));
    }

    // The reader leaves CRs out as it reads, so the lists made while a CR LF file is read are
    // those of the text the passes see, and they are given for it; a file ending in a line of
    // CRs only gains that line's end after reading, and is scanned again.
    void lists_made_while_reading_a_file_are_given_for_its_text_data()
    {
        QTest::addColumn<QByteArray>("line_end");
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<bool>("given");
        QTest::newRow("LF") << QByteArray("\n") << QByteArray() << true;
        QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray() << true;
        QTest::newRow("CRs inside lines") << QByteArray("\r\r\n") << QByteArray("\rM\r3\r0") << true;
        QTest::newRow("last line of CRs only: not given") << QByteArray("\r\n") << QByteArray("\r") << false;
    }
    void lists_made_while_reading_a_file_are_given_for_its_text()
    {
        QFETCH(QByteArray, line_end);
        QFETCH(QByteArray, last);
        QFETCH(bool, given);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program.nc"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("N10 T1 M6" + line_end + "G1 X1." + line_end).repeated(3000) + "M30" + line_end + last);
        file.close();
        const std::vector<QByteArray> needles{"M6", "M30", "X1."};
        std::vector<NeedleChoice> rules;
        for (const QByteArray& needle : needles)
            rules.push_back({{needle}});
        set_candidate_scan(CandidateScan::always);  // small parts, listed while read
        const int opened = open_run_text(path, &rules);
        set_candidate_scan(CandidateScan::large_texts);
        QCOMPARE(opened, 0);
        const QByteArrayView text = nc_source_bytes();
        QVERIFY(!text.contains('\r'));
        const std::shared_ptr<const CandidateIndex> index = listed_while_read(text, rules);
        const CandidateIndex whole(text, rules, true);
        close_run_text();
        QCOMPARE(bool(index), given);
        if (!index)
            return;
        for (const QByteArray& needle : needles) {
            QCOMPARE(bool(index->lines_of(needle)), bool(whole.lines_of(needle)));
            if (whole.lines_of(needle))
                QCOMPARE(*index->lines_of(needle), *whole.lines_of(needle));
        }
    }

    // A large text is scanned in parts at once: the lists are those of one scan, also for lines
    // next to the parts' borders.
    void candidate_scan_of_a_large_text_lists_each_line_once()
    {
        QRandomGenerator random(17);
        const char* const pieces[] = {"N10 T1 M6", "G81 X1.", "(PIC A)", "T", "G1 X1. Z-2. F300.", "M5"};
        QByteArray bytes;
        bytes.reserve(36 << 20);
        while (bytes.size() < (34 << 20)) {  // the texts on few lines, as in a real program
            bytes += random.bounded(40) ? "X2. Y3. Z4." : pieces[random.bounded(int(std::size(pieces)))];
            bytes += random.bounded(2000) ? "\n" : "M30\n";
        }
        const std::vector<QByteArray> needles{"M6", "G81", "M30", "T", "(PIC "};
        std::vector<NeedleChoice> rules;
        for (const QByteArray& needle : needles)
            rules.push_back({{needle}});
        const CandidateIndex index(bytes, rules);
        for (const QByteArray& needle : needles) {
            const std::vector<qsizetype>* listed = index.lines_of(needle);
            QVERIFY2(listed, needle.constData());
            std::vector<qsizetype> expected;
            for (qsizetype begin = 0; begin < bytes.size();) {
                const qsizetype end = bytes.indexOf('\n', begin);
                if (QByteArrayView(bytes).sliced(begin, end - begin).contains(needle))
                    expected.push_back(begin);
                begin = end + 1;
            }
            QVERIFY2(*listed == expected, needle.constData());
        }
    }

    // A large text's encoding is decided by the candidate scan on its way through the text, in
    // parts and slices read by several threads. It must be that of the whole text wherever the
    // deciding bytes stand: in the first or last line, right after a slice's or a part's start,
    // cut by the text's end. A scan that lists nothing leaves the encoding to the plain check.
    void candidate_scan_decides_the_encoding_of_the_whole_text_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<double>("where");  // share of the text before the piece's line
        QTest::addColumn<bool>("rules");
        QTest::newRow("ASCII only") << QByteArray() << 0.0 << true;
        QTest::newRow("UTF-8 letters in the middle") << QByteArray("(B\xc3\xa4R \xe2\x82\xac)") << 0.5 << true;
        QTest::newRow("Latin-1 letter in the first line") << QByteArray("(B\xe4R)") << 0.0 << true;
        QTest::newRow("Latin-1 letter after the first slice") << QByteArray("(B\xe4R)") << 0.04 << true;
        QTest::newRow("Latin-1 letter where the second part starts") << QByteArray("\xe4") << 0.5 << true;
        QTest::newRow("Latin-1 letter in the last line") << QByteArray("(B\xe4R)") << 1.0 << true;
        QTest::newRow("UTF-8 sequence cut by an LF") << QByteArray("(B\xc3\n\xa4R)") << 0.5 << true;
        QTest::newRow("UTF-8 sequence cut by the text's end") << QByteArray("\xc3") << 2.0 << true;
        QTest::newRow("Latin-1 letter, rules without texts") << QByteArray("(B\xe4R)") << 0.5 << false;
    }
    void candidate_scan_decides_the_encoding_of_the_whole_text()
    {
        QFETCH(QByteArray, piece);
        QFETCH(double, where);
        QFETCH(bool, rules);
        const QByteArray line("G1 X1. Y2. Z-2.\n");
        QByteArray bytes = QByteArray("N10 T1 M6\n") + line.repeated((33 << 20) / line.size()) + "M30\n";
        if (where > 1.5) {
            bytes += piece;
        } else if (!piece.isEmpty()) {
            // At the start of the line holding that share of the text.
            qsizetype at = qsizetype(double(bytes.size()) * where);
            at = at >= bytes.size() ? bytes.lastIndexOf('\n', bytes.size() - 2) + 1 : at - at % line.size();
            bytes.insert(at, piece);
        }
        std::vector<NeedleChoice> choices;
        if (rules)
            choices = {{{"M6"}}, {{"M30"}}};
        const bool valid = QByteArrayView(bytes).isValidUtf8();

        const CandidateIndex index(bytes, choices, true);
        QCOMPARE(index.valid_utf8(), rules ? std::optional<bool>(valid) : std::nullopt);

        set_candidate_scan(CandidateScan::always);
        RunText text;
        text.refer_to(bytes);
        text.list_candidates(choices);
        set_candidate_scan(CandidateScan::large_texts);
        QCOMPARE(text.encoding(), valid ? NcEncoding::utf8 : NcEncoding::latin1);
    }

    // For random rules and lines: every line on which find gives 0 or more is a line the rule's
    // filter lets through.
    void filters_never_skip_a_passing_line()
    {
        QRandomGenerator random(20240611);
        for (int round = 0; round < 400; ++round) {
            QList<QByteArray> lines;
            QByteArray bytes;
            for (int i = 0; i < 40; ++i) {
                lines << random_text(random, 12, "T1^@'; (X2.");
                bytes += lines.last() + '\n';
            }
            RunText text;
            text.refer_to(bytes);
            const ByteFrequency freq(text.bytes());
            for (int rule = 0; rule < 20; ++rule) {
                const QByteArray rule_text = random_text(random, 14, "T1^@'; (X2.");
                search_string_type set;
                make_string_array(QByteArrayView(rule_text), set);
                LineFilter filter = LineFilter::of_set(set);
                filter.tune(freq);
                qsizetype begin = 0;
                for (const QByteArray& line : lines) {
                    const TextLine where{begin, begin + line.size()};
                    if (find(set, line) >= 0)
                        QVERIFY2(filter.hits(text.bytes(), where),
                                 qPrintable(QStringLiteral("rule '%1' line '%2'")
                                                .arg(QString::fromLatin1(rule_text), QString::fromLatin1(line))));
                    begin = where.end + 1;
                }
            }
        }
    }

    // The search for a filter's texts by their rarest byte finds every occurrence, also where
    // texts overlap, stand at the ends of the text or repeat their rare byte.
    void filter_finds_each_line_holding_its_text_data()
    {
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text at the very start and end") << QByteArray("ab") << QByteArray("abxx\nxx\nxxab");
        QTest::newRow("overlapping repeats") << QByteArray("aab") << QByteArray("aaab\naaaab\naab");
        QTest::newRow("rare byte repeated inside the text") << QByteArray("QxQ") << QByteArray("QQxQ\nxQx\nQxQQ");
        QTest::newRow("text longer than the lines") << QByteArray("abcdef") << QByteArray("abc\ndef\n");
        QTest::newRow("NUL bytes") << QByteArray("\0a", 2) << QByteArray("x\0a\n\0\na\0", 8);
    }
    void filter_finds_each_line_holding_its_text()
    {
        QFETCH(QByteArray, needle);
        QFETCH(QByteArray, bytes);
        RunText text;
        text.refer_to(bytes);
        LineFilter filter = LineFilter::holding(needle);
        filter.tune(ByteFrequency(text.bytes()));
        qsizetype begin = 0;
        for (const QByteArray& line : bytes.split('\n')) {
            const TextLine where{begin, begin + line.size()};
            QCOMPARE(filter.hits(text.bytes(), where), line.contains(needle));
            begin = where.end + 1;
        }
    }
};

QTEST_GUILESS_MAIN(TestPassesGolden)
#include "test_passes_golden.moc"
