// The memo's highlight layer and the rule previews: the code strings each preview writes for the
// rules' edge cases, what the memo then paints, and the previews wired into a format window.

#include "FormRig.h"
#include "PreviewRig.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;
namespace hc = qurlex::highlight_colour;

namespace {

constexpr QRgb kBackground = 0xFF1E1E1E;  // the memo's paper

// Tool sequences from "N1" to "N9" around the line under test, so a tool item is previewed on
// a line of its own inside a sequence shaded in the first colour ('6').
QStringList in_sequence(const QString& line)
{
    return {QStringLiteral("N1"), line, QStringLiteral("N9")};
}

// The nearest preview colour to a character's ink, or 0 when it is far from all of them.
QRgb colour_class(QRgb ink)
{
    QRgb best = 0;
    int best_distance = 120;
    for (QRgb c : {hc::white, hc::value, hc::delimiter, hc::shade_first, hc::shade_second}) {
        const int d = qAbs(qRed(c) - qRed(ink)) + qAbs(qGreen(c) - qGreen(ink)) + qAbs(qBlue(c) - qBlue(ink));
        if (d < best_distance) {
            best_distance = d;
            best = c;
        }
    }
    return best;
}

struct Painted {
    QImage image;
    const NcMemo* memo;
    QRgb ink(int line, int column) const { return ink_of(image, character_cell(*memo, line, column), kBackground); }
    QRgb colour(int line, int column) const { return colour_class(ink(line, column)); }
    bool holds(int line, int column, QRgb exact) const
    {
        return cell_holds(image, character_cell(*memo, line, column), exact);
    }
};

ItemControls rule_item(const QString& start, bool include_start, const QString& contains,
                       const QString& not_contain, const QString& end, bool include_end)
{
    ItemControls item;
    item.description = QStringLiteral("ITEM");
    item.begin_text = start;
    item.include_begin_text = include_start;
    item.contains = contains;
    item.not_contain = not_contain;
    item.end_text = end;
    item.include_end_text = include_end;
    return item;
}

Painted paint(PreviewRig& rig)
{
    return Painted{rig.memo.viewport()->grab().toImage(), &rig.memo};
}

// A milling program of about 3,000 lines: tool changes with a comment, feed moves between
// them (a different number per tool), the program number halfway and an M30 near the end.
QByteArray long_program()
{
    QByteArray out = "%\n";
    int line = 1;
    for (int tool = 1; line < 3000; ++tool) {
        out += QStringLiteral("N%1 T%2 M6\n(POCKET%1)\nS8000 M3\nG43 Z15. H%2\n").arg(tool).arg(tool % 24 + 1).toLatin1();
        line += 4;
        for (int k = 0; k < 20 + tool % 40; ++k, ++line)
            out += QStringLiteral("G1 X%1 Y%2\n").arg(k).arg(tool).toLatin1();
        out += "M5\n";
        ++line;
        if (tool == 30)
            out += "O1000 (BRACKET)\n";
        if (tool == 60)
            out += "M30\n";
        line += tool == 30 || tool == 60 ? 1 : 0;
    }
    return out;
}

// The code strings of the lines on screen.
QStringList codes_on_screen(HighlightLayer& layer)
{
    using B = QsciScintillaBase;
    const NcMemo& memo = layer.memo();
    const int first = int(memo.SendScintilla(B::SCI_GETFIRSTVISIBLELINE));
    const int count = int(memo.SendScintilla(B::SCI_LINESONSCREEN));
    QStringList out;
    for (int line = first; line < first + count; ++line)
        out << QStringLiteral("%1: %2").arg(line).arg(QString::fromLatin1(layer.entry(line).toByteArray()));
    return out;
}

void show_memo(PreviewRig& rig)
{
    // No caret in the pictures: it would be taken for a character's ink.
    rig.memo.SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE, QsciScintillaBase::CARETSTYLE_INVISIBLE);
    rig.memo.show();
    if (!QTest::qWaitForWindowExposed(&rig.memo))
        qFatal("memo not exposed");
}

}  // namespace

class TestPreviews : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;

private slots:
    void initTestCase() { qputenv("HOME", home_.path().toLocal8Bit()); }
    void init() { reset_program_state(); }
    void cleanup() { reset_program_state(); }

    // ---- Highlight list ----------------------------------------------------------------------

    void init_gives_every_character_code_0()
    {
        PreviewRig rig;
        rig.load({"G0 X1", "", "T12"});
        QCOMPARE(rig.codes(), (QStringList{"00000", "", "000"}));
        for (int line = 0; line < 3; ++line) {
            QVERIFY(rig.layer.all_one_color(line));
            QCOMPARE(rig.layer.get_color(0, line), hc::white);
        }
    }

    void set_chars_clips_to_the_code_string_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QString>("codes");
        QTest::newRow("to before from changes nothing") << 5 << 4 << hc::value << "00000";
        QTest::newRow("columns past the end are skipped") << 2 << 100 << hc::value << "00111";
        QTest::newRow("negative columns are skipped") << -3 << 1 << hc::delimiter << "44000";
        QTest::newRow("range wholly past the end") << 7 << 9 << hc::value << "00000";
        QTest::newRow("one column") << 0 << 0 << hc::shade_first << "60000";
        QTest::newRow("unknown colour stored as 0") << 0 << 4 << quint32(0xFF000000) << "00000";
    }
    void set_chars_clips_to_the_code_string()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(quint32, colour);
        QFETCH(QString, codes);
        PreviewRig rig;
        rig.load({"ABCDE"});
        rig.layer.SetHighLightArrayLines(0, 0, hc::value);
        rig.layer.InitHighLightArray();
        rig.layer.SetHighLightArrayChar(0, from, to, colour);
        QCOMPARE(rig.codes(), QStringList{codes});
    }

    void set_lines_keeps_lengths_and_skips_missing_lines()
    {
        PreviewRig rig;
        rig.load({"A", "BC", "", "ABCDEFGH"});
        rig.layer.SetHighLightArrayLines(3, 3, hc::shade_second);
        QCOMPARE(rig.codes(), (QStringList{"0", "00", "", "55555555"}));
        QVERIFY(rig.layer.all_one_color(3));
        rig.layer.SetHighLightArrayLines(2, 1, hc::value);    // to before from
        rig.layer.SetHighLightArrayLines(-5, -1, hc::value);  // before the first line
        rig.layer.SetHighLightArrayLines(4, 90, hc::value);   // after the last line
        rig.layer.SetHighLightArrayChar(9, 0, 3, hc::value);
        rig.layer.SetHighLightArrayChar(-1, 0, 3, hc::value);
        QCOMPARE(rig.codes(), (QStringList{"0", "00", "", "55555555"}));
        rig.layer.SetHighLightArrayLines(-2, 1, hc::delimiter);  // clipped to the list
        QCOMPARE(rig.codes(), (QStringList{"4", "44", "", "55555555"}));
    }

    void get_color_char_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<char>("code");
        QTest::newRow("value colour") << quint32(0xFFFF1C3A) << '1';
        QTest::newRow("green") << quint32(0xFF00FF00) << '2';
        QTest::newRow("yellow") << quint32(0xFFFFFF00) << '3';
        QTest::newRow("delimiter colour") << quint32(0xFFFFF550) << '4';
        QTest::newRow("second shade") << quint32(0xFF02E590) << '5';
        QTest::newRow("first shade") << quint32(0xFF0DF019) << '6';
        QTest::newRow("black is uncoloured") << quint32(0xFF000000) << '0';
        QTest::newRow("white is uncoloured") << quint32(0xFFFFFFFF) << '0';
        QTest::newRow("another alpha is another colour") << quint32(0x80FF1C3A) << '0';
    }
    void get_color_char()
    {
        QFETCH(quint32, colour);
        QFETCH(char, code);
        QCOMPARE(qurlex::get_color_char(colour), code);
        if (code != '0')
            QCOMPARE(color_of_code(code), colour);
    }

    void get_color_and_all_one_color_on_mixed_and_missing_lines()
    {
        PreviewRig rig;
        rig.load({"T12 M6", ""});
        rig.layer.SetHighLightArrayChar(0, 1, 2, hc::value);
        QCOMPARE(rig.layer.get_color(0, 0), hc::white);
        QCOMPARE(rig.layer.get_color(1, 0), hc::value);
        QCOMPARE(rig.layer.get_color(6, 0), hc::white);   // past the code string
        QCOMPARE(rig.layer.get_color(-1, 0), hc::white);
        QCOMPARE(rig.layer.get_color(0, 1), hc::white);   // empty code string
        QCOMPARE(rig.layer.get_color(0, 7), hc::white);   // no code string
        QVERIFY(!rig.layer.all_one_color(0));
        QVERIFY(rig.layer.all_one_color(1));
        QVERIFY(rig.layer.all_one_color(7));
    }

    // The previews' whole-text search finds what memmem finds: each needle taken from every
    // place of a text of few letters (so first and last bytes match in many places), with the
    // needle across the 16-byte blocks compared at a time, at the searched range's very end,
    // overlapping itself, and absent.
    void find_bytes_finds_the_first_place_memmem_finds()
    {
        QByteArray text;
        quint32 seed = 12345;
        for (int i = 0; i < 150; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += char('A' + (seed >> 16) % 3);
        }
        const char* data = text.constData();
        QList<QByteArray> needles{"D", "AD", "ABCABCABCABCABCABCD"};
        for (int at = 0; at < text.size(); ++at)
            for (int length = 1; length <= 20 && at + length <= text.size(); ++length)
                needles << text.mid(at, length);
        for (const QByteArray& needle : needles)
            for (int from : {0, 1, 9})
                for (int to : {int(text.size()), int(text.size()) - 1, 77}) {
                    const void* expected = memmem(data + from, size_t(to - from), needle.constData(), size_t(needle.size()));
                    const char* found = find_bytes(data + from, data + to, needle);
                    QCOMPARE(found, expected ? static_cast<const char*>(expected) : data + to);
                }
    }

    void memo_lines_split_as_the_memo_shows_them_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QByteArray("T1\nM6\n") << QStringList{"T1", "M6"};
        QTest::newRow("CR LF") << QByteArray("T1\r\nM6\r\n") << QStringList{"T1", "M6"};
        QTest::newRow("lone CR") << QByteArray("T1\rM6") << QStringList{"T1", "M6"};
        QTest::newRow("empty lines kept") << QByteArray("\n\nT1") << QStringList{"", "", "T1"};
        QTest::newRow("no final line end") << QByteArray("T1\nM6") << QStringList{"T1", "M6"};
        QTest::newRow("CR CR LF") << QByteArray("A\r\r\nB") << QStringList{"A", "", "B"};
        QTest::newRow("empty memo") << QByteArray() << QStringList{};
    }
    void memo_lines_split_as_the_memo_shows_them()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        PreviewRig rig;
        rig.memo.load_bytes(text);
        const MemoText& memo_text = rig.layer.memo_text();
        QStringList got;
        for (int i = 0; i < memo_text.count(); ++i) {
            got << QString::fromLatin1(memo_text.line(i).toByteArray());
            QCOMPARE(memo_text.line(i).toByteArray(), rig.memo.line(i));
        }
        QCOMPARE(got, lines);
        QCOMPARE(memo_text.count(), rig.memo.line_count());
    }

    void memo_lines_follow_typing()
    {
        PreviewRig rig;
        rig.load({"T1", "M6"});
        QCOMPARE(rig.layer.memo_text().count(), 2);
        rig.memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 2UL, "\nG0 X1");
        QCOMPARE(rig.layer.memo_text().count(), 3);
        QCOMPARE(rig.layer.memo_text().line(1).toByteArray(), QByteArray("G0 X1"));
        QCOMPARE(rig.codes(), (QStringList{"00", "00"}));  // no codes until the next preview
        QCOMPARE(rig.layer.get_color(0, 2), hc::white);
    }

    // ---- Painting ------------------------------------------------------------------------------

    void extracted_characters_paint_in_the_value_colour()
    {
        PreviewRig rig;
        show_memo(rig);
        rig.load({"T1 D1 M6", "G0 X0"});
        rig.inputs.single.begin_text = QStringLiteral("T");
        rig.inputs.single.end_text = QStringLiteral("M");
        rig.items.highlight_editor_single();
        QCOMPARE(rig.codes(), (QStringList{"41111140", "00000"}));
        const Painted p = paint(rig);
        bool exact_value = false;
        for (int column : {1, 3, 4}) {  // 1, D, 1: the extracted characters that show ink
            QCOMPARE(p.colour(0, column), QRgb(hc::value));
            exact_value = exact_value || p.holds(0, column, hc::value);
        }
        QVERIFY2(exact_value, "no pixel of exactly FFFF1C3A on the extracted characters");
        QCOMPARE(p.colour(0, 0), QRgb(hc::delimiter));
        QCOMPARE(p.colour(0, 6), QRgb(hc::delimiter));
        QCOMPARE(p.colour(0, 7), QRgb(hc::white));
        bool exact_white = false;
        for (int column : {0, 1, 3, 4}) {
            QCOMPARE(p.colour(1, column), QRgb(hc::white));
            QVERIFY(!p.holds(1, column, hc::value));
            exact_white = exact_white || p.holds(1, column, hc::white);
        }
        QVERIFY2(exact_white, "no pixel of exactly FFFFFFFF on the uncoloured characters");
    }

    void typed_characters_take_a_one_colour_line_colour()
    {
        PreviewRig rig;
        show_memo(rig);
        rig.load({"T1 M6", "T12 M6"});
        rig.layer.SetHighLightArrayLines(0, 0, hc::value);       // one colour: "11111"
        rig.layer.SetHighLightArrayChar(1, 0, 0, hc::delimiter);  // mixed: "400000"
        rig.memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 5UL, "XY");
        const long end_of_line_1 = rig.memo.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 1UL);
        rig.memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(end_of_line_1), "XY");
        rig.memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "");
        const Painted p = paint(rig);
        QCOMPARE(rig.codes(), (QStringList{"11111", "400000"}));
        QCOMPARE(p.colour(0, 5), QRgb(hc::value));
        QCOMPARE(p.colour(0, 6), QRgb(hc::value));
        QCOMPARE(p.colour(1, 0), QRgb(hc::delimiter));
        QCOMPARE(p.colour(1, 1), QRgb(hc::white));
        QCOMPARE(p.colour(1, 6), QRgb(hc::white));  // past the code string of a mixed line
        QCOMPARE(p.colour(1, 7), QRgb(hc::white));
    }

    void lines_typed_below_paint_white()
    {
        PreviewRig rig;
        show_memo(rig);
        rig.load({"T1"});
        rig.layer.SetHighLightArrayLines(0, 0, hc::value);
        const long length = rig.memo.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        rig.memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(length), "T2 M6\n");
        const Painted p = paint(rig);
        QCOMPARE(p.colour(1, 0), QRgb(hc::white));
        QCOMPARE(p.colour(1, 3), QRgb(hc::white));
    }

    void selection_paints_in_the_memo_colours()
    {
        PreviewRig rig;
        show_memo(rig);
        rig.load({"T1 D1 M6"});
        rig.layer.SetHighLightArrayChar(0, 0, 7, hc::value);
        rig.layer.SetHighLightArrayChar(0, 0, 0, hc::delimiter);  // mixed: "41111111"
        rig.memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, 3UL, 6L);
        Painted p = paint(rig);
        QCOMPARE(p.colour(0, 0), QRgb(hc::delimiter));
        QCOMPARE(p.colour(0, 1), QRgb(hc::value));
        QCOMPARE(p.colour(0, 3), QRgb(hc::white));  // selected: the memo's selection text colour
        QCOMPARE(p.colour(0, 4), QRgb(hc::white));
        QCOMPARE(p.colour(0, 6), QRgb(hc::white));  // after the selection: the memo's font colour
        QCOMPARE(p.colour(0, 7), QRgb(hc::white));
        rig.memo.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0UL);
        p = paint(rig);
        for (int column : {1, 3, 4, 6, 7})
            QCOMPARE(p.colour(0, column), QRgb(hc::value));
    }

    void colours_follow_scrolling_in_a_long_text()
    {
        PreviewRig rig;
        show_memo(rig);
        QByteArray text;
        for (int i = 0; i < 200000; ++i)
            text += i % 2 ? "G1 X1\n" : "T1 M6\n";
        rig.memo.load_bytes(text);
        rig.memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 199990UL);
        const long first_visible = rig.memo.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        QVERIFY(first_visible > 199900);
        rig.memo.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 10UL);
        rig.memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 199990UL);
        rig.inputs.list.begin_text = QStringLiteral("T");
        rig.inputs.list.end_text = QStringLiteral("M");
        rig.items.highlight_editor_list();
        QCOMPARE(rig.codes().at(199998), QStringLiteral("41140"));
        const Painted p = paint(rig);
        QCOMPARE(p.colour(199998, 1), QRgb(hc::value));
        QCOMPARE(p.colour(199998, 0), QRgb(hc::delimiter));
        QCOMPARE(p.colour(199999, 1), QRgb(hc::white));
        // The preview put the caret at the start without moving the view.
        QCOMPARE(rig.memo.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0L);
        QCOMPARE(rig.memo.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), first_visible);
    }

    // A key colours the lines on screen (and what they depend on); the rest is coloured when
    // scrolled to. Whatever order the lines are shown in, each looks exactly as it does when
    // the whole text is coloured at once.
    void lazy_colours_match_a_full_colouring_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("config");  // start, start contains, end, end not contain
        QTest::addColumn<bool>("skip_after_m30");
        QTest::addColumn<QStringList>("item");  // start, end, contains
        QTest::addColumn<bool>("first_only");
        QTest::addColumn<QString>("before");  // what the lazy memo went through first (see below)
        const QStringList t_m5{"T", "", "M5", ""};
        QTest::newRow("tool sequences and the tool number")
            << 0 << t_m5 << false << QStringList{"T", ""} << true << QString();
        QTest::newRow("item rule key after the sequences were found to the end")
            << 0 << t_m5 << false << QStringList{"G1 X", " Y"} << true << QStringLiteral("item key");
        QTest::newRow("item rule key after a sequence rule key")
            << 0 << QStringList{"M6", "", "M5", ""} << false << QStringList{"X", "Y"} << false
            << QStringLiteral("sequence key");
        QTest::newRow("sequence rule key taken back")
            << 3 << QStringList{"T", "N", "M5", "(X"} << true << QStringList{"T", ""} << false
            << QStringLiteral("sequence key taken back");
        QTest::newRow("tool item after the memo text was edited between keys")
            << 0 << t_m5 << false << QStringList{"T", ""} << true << QStringLiteral("memo edit");
        QTest::newRow("sequences after the memo text was edited between keys")
            << 3 << QStringList{"T;M5", "", "M5", ""} << false << QStringList{} << false
            << QStringLiteral("memo edit");
        QTest::newRow("tool item on every line of a sequence")
            << 0 << QStringList{"M6", "", "M5", ""} << false << QStringList{"X", "Y"} << false << QString();
        QTest::newRow("tool item first only, first line above the view")
            << 0 << t_m5 << false << QStringList{"G1 X", " Y"} << true << QString();
        QTest::newRow("sequences shaded only, M30 ends them")
            << 3 << QStringList{"T", "N", "M5", "(X"} << true << QStringList{"T", ""} << false << QString();
        QTest::newRow("end line that is the next start line")
            << 3 << QStringList{"T;M5", "", "M5", ""} << false << QStringList{} << false << QString();
        QTest::newRow("address rules, M30 ends the sequences")
            << 3 << QStringList{"^T5;^T7", "", "^M5", ""} << true << QStringList{} << false << QString();
        QTest::newRow("single item halfway down") << 1 << QStringList{} << false << QStringList{"O", "("} << false << QString();
        QTest::newRow("single address rule") << 1 << QStringList{} << false << QStringList{"^H9", ""} << false << QString();
        QTest::newRow("single item matching nothing") << 1 << QStringList{} << false << QStringList{"Q", ""} << false << QString();
        QTest::newRow("list item") << 2 << QStringList{} << false << QStringList{"(", ")"} << false << QString();
        // The single item's first line is kept between keys while the text and its rules stand.
        const QStringList pocket4{"(POCKET4", ""};
        QTest::newRow("single rule narrowed by a key at its end")
            << 1 << QStringList{} << false << pocket4 << false << QStringLiteral("single narrowed");
        QTest::newRow("single rule holding the text the sequences were searched for")
            << 1 << QStringList{} << false << QStringList{"(POCKET45", ""} << false
            << QStringLiteral("sequences with a held text");
        QTest::newRow("single rule widened by a key deleted at its end")
            << 1 << QStringList{} << false << pocket4 << false << QStringLiteral("single widened");
        QTest::newRow("single rule deleted back to an earlier one")
            << 1 << QStringList{} << false << pocket4 << false << QStringLiteral("single deleted back");
        QTest::newRow("single item after the memo was edited above its first line")
            << 1 << QStringList{} << false << QStringList{"M5", ""} << false << QStringLiteral("memo edit");
        QTest::newRow("single item after the memo was edited below its first line")
            << 1 << QStringList{} << false << pocket4 << false << QStringLiteral("memo edit below");
        QTest::newRow("single item whose line filter few lines pass")
            << 1 << QStringList{} << false << QStringList{"G1", "", "Y57;^Y49"} << false
            << QStringLiteral("view below first line");
        QTest::newRow("single item first line scrolled into view after a key below it")
            << 1 << QStringList{} << false << QStringList{"Y5", ""} << false
            << QStringLiteral("view below first line");
    }
    void lazy_colours_match_a_full_colouring()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, config);
        QFETCH(bool, skip_after_m30);
        QFETCH(QStringList, item);
        QFETCH(bool, first_only);
        QFETCH(QString, before);
        PreviewRig lazy, full;
        const QByteArray text = long_program();
        const auto set_rules = [&](PreviewRig& rig) {
            FormatConfigControls& c = rig.inputs.config;
            c.tool_start = config.value(0);
            c.start_tool_contains = config.value(1);
            c.tool_end = config.value(2);
            c.end_tool_not_contain = config.value(3);
            c.skip_after_m30 = skip_after_m30;
            ItemControls& i = tab == 0 ? rig.inputs.tool : tab == 1 ? rig.inputs.single : rig.inputs.list;
            i = rule_item(item.value(0), false, item.value(2), QString(), item.value(1), false);
            i.first_only = first_only;
            rig.inputs.tab = tab;
        };
        // A key, then the whole text looked at from the top to the end, as scrolling does.
        const auto key_and_scroll_down = [](PreviewRig& rig, int tab) {
            do_editor(tab, rig.colouring, rig.tools, rig.items);
            QCoreApplication::processEvents();
            for (int first : {0, 1500, 3000}) {
                rig.memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
                paint(rig);
            }
        };
        for (PreviewRig* rig : {&lazy, &full}) {
            show_memo(*rig);
            rig->memo.load_bytes(text);
            rig->layer.InitHighLightArray();
            set_rules(*rig);
        }
        // The lazy memo goes through other keys first: what they found must not colour the last.
        if (before == QLatin1String("item key")) {
            lazy.inputs.tool.begin_text = QStringLiteral("G43");
            key_and_scroll_down(lazy, tab);
        } else if (before == QLatin1String("sequence key")) {
            lazy.inputs.config.tool_start = QStringLiteral("T;O1000");
            lazy.inputs.config.tool_end = QStringLiteral("G43");
            key_and_scroll_down(lazy, tab);
        } else if (before == QLatin1String("sequence key taken back")) {
            key_and_scroll_down(lazy, tab);
            lazy.inputs.config.tool_start += QStringLiteral("1");
            key_and_scroll_down(lazy, tab);
            lazy.inputs.config.tool_start.chop(1);
            key_and_scroll_down(lazy, 0);  // the Tools tab's item colours on the found sequences
            key_and_scroll_down(lazy, tab);
        } else if (before == QLatin1String("memo edit")) {
            key_and_scroll_down(lazy, tab);
            // A new sequence at the top moves every later one and swaps their shades.
            for (PreviewRig* rig : {&lazy, &full})
                rig->memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "T9 M6\nG1 X1\nM5\nM5\n");
        } else if (before == QLatin1String("memo edit below")) {
            key_and_scroll_down(lazy, tab);
            for (PreviewRig* rig : {&lazy, &full}) {
                const long at = rig->memo.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2500UL);
                rig->memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at),
                                        "(POCKET4 EDIT)\n");
            }
        } else if (before == QLatin1String("sequences with a held text")) {
            // The sequences are searched to the end for a text the single item's rule holds.
            lazy.inputs.config.tool_start = QStringLiteral("POCKET4");
            lazy.inputs.config.tool_end = QStringLiteral("M5");
            key_and_scroll_down(lazy, 3);
        } else if (before.startsWith(QLatin1String("single"))) {
            // Keys in the single item's start text before the last one.
            QString& start = lazy.inputs.single.begin_text;
            const QString last_rule = start;
            if (before == QLatin1String("single narrowed")) {
                start.chop(1);
            } else {
                if (before == QLatin1String("single deleted back"))
                    key_and_scroll_down(lazy, tab);
                start += QStringLiteral("1");
            }
            key_and_scroll_down(lazy, tab);
            start = last_rule;
        } else if (before == QLatin1String("view below first line")) {
            // The key is made with a later line that holds the start text on screen (the lines
            // above decide whether it is the first), then the view moves up towards the first.
            const int holding = int(text.left(text.lastIndexOf(item.value(0).toLatin1())).count('\n'));
            for (int first : {holding - 5, holding / 2}) {
                lazy.memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
                if (first == holding - 5)
                    do_editor(tab, lazy.colouring, lazy.tools, lazy.items);
                paint(lazy);
            }
        }
        for (PreviewRig* rig : {&lazy, &full}) {
            set_rules(*rig);
            rig->memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
            do_editor(tab, rig->colouring, rig->tools, rig->items);
        }
        full.layer.colour_all();
        QCoreApplication::processEvents();  // both memos lay out their scroll bars
        const int last = lazy.memo.line_count() - 1;
        paint(lazy);
        QVERIFY2(!lazy.layer.is_coloured(last), "a line far below the view was coloured by the key");
        // The first coloured line is shown too.
        const QStringList full_codes = full.codes();
        int first_coloured = 0;
        while (first_coloured < last && !full_codes.at(first_coloured).contains(QRegularExpression("[1-6]")))
            ++first_coloured;
        for (int first : {0, 1530, 700, last - 10, 1710, 1, std::max(first_coloured - 3, 0)}) {
            for (PreviewRig* rig : {&lazy, &full})
                rig->memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
            const QImage shown = paint(lazy).image;
            QVERIFY(lazy.layer.is_coloured(first));
            QCOMPARE(codes_on_screen(lazy.layer), codes_on_screen(full.layer));
            QVERIFY2(shown == paint(full).image, qPrintable(QStringLiteral("line %1 on top").arg(first)));
        }
    }

    void editing_the_memo_keeps_the_codes_of_the_lines_not_yet_shown()
    {
        PreviewRig lazy, full;
        for (PreviewRig* rig : {&lazy, &full}) {
            show_memo(*rig);
            rig->memo.load_bytes(long_program());
            rig->layer.InitHighLightArray();
            rig->inputs.list.begin_text = QStringLiteral("G43");
            rig->items.highlight_editor_list();
        }
        full.layer.colour_all();
        paint(lazy);
        // Codes stay with line numbers while the text moves down a line, as they did before.
        for (PreviewRig* rig : {&lazy, &full})
            rig->memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "G0 X0\n");
        QCOMPARE(lazy.codes(), full.codes());
        // Line 4 now shows "S8000 M3" under the codes of the "G43 Z15. H2" that stood there.
        QCOMPARE(lazy.codes().at(4), QStringLiteral("44411111111"));
        QCOMPARE(lazy.codes().at(5), QStringLiteral("00000000"));
    }

    // ---- Tool sequences ----------------------------------------------------------------------

    void tool_sections_data()
    {
        QTest::addColumn<QStringList>("rules");  // start, start contains, start not contain, end,
                                                 // end contains, end not contain
        QTest::addColumn<bool>("skip_after_m30");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("codes");
        const QStringList t_m6{"T", "", "", "M6", "", ""};
        QTest::newRow("sequences alternate shades, next start sought from the end line")
            << t_m6 << false << QStringList{"T1", "G0 X0", "M6", "T2", "M6"}
            << QStringList{"66", "66666", "66", "55", "55"};
        QTest::newRow("empty start rule colours nothing")
            << QStringList{"", "", "", "M6", "", ""} << false << QStringList{"T1", "M6"} << QStringList{"00", "00"};
        QTest::newRow("start and end rule alike mark the start line only")
            << QStringList{"T", "", "", "T", "", ""} << false << QStringList{"G0", "T1", "G1", "T2"}
            << QStringList{"00", "44", "00", "00"};
        QTest::newRow("start line without end line is only marked")
            << t_m6 << false << QStringList{"G0", "T1", "G1"} << QStringList{"00", "44", "00"};
        QTest::newRow("M30 ends the open sequence and the preview")
            << t_m6 << true << QStringList{"T1", "G0", "M30", "T2", "M6"}
            << QStringList{"66", "66", "666", "00", "00"};
        QTest::newRow("M30 before any start line ends the preview")
            << t_m6 << true << QStringList{"G0", "M30", "T1", "M6"} << QStringList{"00", "000", "00", "00"};
        QTest::newRow("without the skip M30 is an ordinary line")
            << t_m6 << false << QStringList{"G0", "M30", "T1", "M6"} << QStringList{"00", "000", "66", "66"};
        QTest::newRow("start contains at the very start of the line")
            << QStringList{"T", "N1", "", "M6", "", ""} << false << QStringList{"N1 T1", "G0", "M6"}
            << QStringList{"66666", "66", "66"};
        QTest::newRow("start contains missing")
            << QStringList{"T", "N1", "", "M6", "", ""} << false << QStringList{"T1", "M6"} << QStringList{"00", "00"};
        QTest::newRow("start not contain rejects a start line")
            << QStringList{"T", "", "T2", "M6", "", ""} << false << QStringList{"T1", "M6", "T2", "M6", "T3", "M6"}
            << QStringList{"66", "66", "00", "00", "55", "55"};
        QTest::newRow("end not contain rejects an end line")
            << QStringList{"T", "", "", "M6", "", "("} << false << QStringList{"T1", "M6 (X)", "M6"}
            << QStringList{"66", "666666", "66"};
        QTest::newRow("end contains required")
            << QStringList{"T", "", "", "M6", "G", ""} << false << QStringList{"T1", "M6", "G0 M6"}
            << QStringList{"66", "66", "66666"};
        QTest::newRow("address start rules")
            << QStringList{"^T1;^T2", "", "", "M6", "", ""} << false
            << QStringList{"T01", "M6", "T3", "M6", "T2", "M6"} << QStringList{"666", "66", "00", "00", "55", "55"};
        QTest::newRow("M address end matches a later M word")
            << QStringList{"T", "", "", "^M6", "", ""} << false << QStringList{"T1 M3", "G1 M6"}
            << QStringList{"66666", "66666"};
        QTest::newRow("first line of the text starts a sequence")
            << t_m6 << false << QStringList{"T1 M3", "M6"} << QStringList{"66666", "66"};
    }
    void tool_sections()
    {
        QFETCH(QStringList, rules);
        QFETCH(bool, skip_after_m30);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, codes);
        PreviewRig rig;
        rig.load(lines);
        FormatConfigControls& c = rig.inputs.config;
        c.tool_start = rules[0];
        c.start_tool_contains = rules[1];
        c.start_tool_not_contain = rules[2];
        c.tool_end = rules[3];
        c.end_tool_contains = rules[4];
        c.end_tool_not_contain = rules[5];
        c.skip_after_m30 = skip_after_m30;
        rig.inputs.tab = 3;
        rig.tools.highlight_editor_tools_section();
        QCOMPARE(rig.codes(), codes);
        QCOMPARE(rig.inputs.waits, 0);
        QVERIFY(rig.inputs.wait_calls >= 2);
    }

    void tool_section_remembers_the_last_sequence()
    {
        PreviewRig rig;
        rig.load({"T1", "G0 X0", "M6", "T2", "M6", "G0"});
        rig.inputs.config.tool_start = QStringLiteral("T");
        rig.inputs.config.tool_end = QStringLiteral("M6");
        rig.tools.highlight_editor_tools_section();
        rig.codes();  // sequences are found as far as lines are coloured: here every line
        QCOMPARE(tool_start_line, 3);
        QCOMPARE(tool_end_line, 4);
    }

    void tool_items_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("not_contain");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("inc_start");
        QTest::addColumn<bool>("inc_end");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("codes");
        const QString t1 = QStringLiteral("T1 D1 M6");
        QTest::newRow("T1 to M, nothing included") << "T1" << "" << "" << "M" << false << false << t1 << "44111146";
        QTest::newRow("T1 to M, both included") << "T1" << "" << "" << "M" << true << true << t1 << "11111116";
        QTest::newRow("T1 to M, start included") << "T1" << "" << "" << "M" << true << false << t1 << "11111146";
        QTest::newRow("T1 to M, end included") << "T1" << "" << "" << "M" << false << true << t1 << "44111116";
        QTest::newRow("address letter, start included") << "T" << "" << "" << "" << true << false << "T12 M6"
                                                        << "411666";
        QTest::newRow("address letter, start not included") << "T" << "" << "" << "" << false << false << "T12 M6"
                                                            << "611666";
        QTest::newRow("address letter with end text") << "T" << "" << "" << "M" << false << false << "T12 M6"
                                                      << "611666";
        QTest::newRow("template T@@") << "T@@" << "" << "" << "" << false << false << "T12 M6" << "411666";
        QTest::newRow("template T&@") << "T&@" << "" << "" << "" << false << false << "T12 M6" << "461666";
        QTest::newRow("template T&@, start included") << "T&@" << "" << "" << "" << true << false << "T12 M6"
                                                      << "161666";
        QTest::newRow("template of @ only matches nothing") << "@@" << "" << "" << "" << false << false << t1
                                                            << "66666666";
        QTest::newRow("address letter without its number") << "D" << "" << "" << "" << false << false << t1
                                                           << "66661666";
        QTest::newRow("no end text, start not included") << "D1" << "" << "" << "" << false << false << t1
                                                         << "66644111";
        QTest::newRow("no end text, start included") << "D1" << "" << "" << "" << true << false << t1
                                                     << "66611111";
        QTest::newRow("end text left of the start") << "D1" << "" << "" << "T" << false << false << t1
                                                    << "66644111";
        QTest::newRow("start at the end text's position") << "M6" << "" << "" << "M" << false << false << t1
                                                          << "66666611";
        QTest::newRow("end text missing skips the line") << "T1" << "" << "" << "X" << false << false << t1
                                                         << "66666666";
        QTest::newRow("line contains missing") << "T1" << "Q" << "" << "M" << false << false << t1 << "66666666";
        QTest::newRow("line contains present") << "T1" << "Q;D" << "" << "M" << false << false << t1 << "44111146";
        QTest::newRow("not contain present") << "T1" << "" << "D" << "M" << false << false << t1 << "66666666";
        QTest::newRow("one trailing ; dropped") << "T1;" << "" << "" << "M" << false << false << t1 << "44111146";
        QTest::newRow("start text never split") << "D;T" << "" << "" << "" << false << false << t1 << "66666666";
        QTest::newRow("end text inside the value's start") << "D1 M" << "" << "" << "M" << false << false << t1
                                                           << "66644446";
        QTest::newRow("M address end text") << "T1" << "" << "" << "^M6" << false << false << t1 << "44111146";
        QTest::newRow("quoted start and end texts cut inside their quotes, as a run does")
            << "'T1 '" << "" << "" << "' M'" << false << false << t1 << "44411446";
    }
    void tool_items()
    {
        QFETCH(QString, start);
        QFETCH(QString, contains);
        QFETCH(QString, not_contain);
        QFETCH(QString, end);
        QFETCH(bool, inc_start);
        QFETCH(bool, inc_end);
        QFETCH(QString, line);
        QFETCH(QString, codes);
        PreviewRig rig;
        rig.load(in_sequence(line));
        rig.inputs.config.tool_start = QStringLiteral("N1");
        rig.inputs.config.tool_end = QStringLiteral("N9");
        rig.inputs.tool = rule_item(start, inc_start, contains, not_contain, end, inc_end);
        rig.inputs.tab = 0;
        rig.tools.highlight_editor_tools_section();
        QCOMPARE(rig.codes(), (QStringList{"66", codes, "66"}));
    }

    void tool_item_first_only_data()
    {
        QTest::addColumn<bool>("first_only");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("first only colours the first matching line") << true
            << QStringList{"66", "11", "44146", "66666", "66"};
        QTest::newRow("otherwise every matching line") << false
            << QStringList{"66", "11", "44146", "44146", "66"};
    }
    void tool_item_first_only()
    {
        QFETCH(bool, first_only);
        QFETCH(QStringList, codes);
        PreviewRig rig;
        // "M6": the start text stands at the end text's position, which does not count as the
        // first coloured line.
        rig.load({"N1", "M6", "M6 X1", "M6 X2", "N9"});
        rig.inputs.config.tool_start = QStringLiteral("N1");
        rig.inputs.config.tool_end = QStringLiteral("N9");
        rig.inputs.tool.begin_text = QStringLiteral("M6");
        rig.inputs.tool.end_text = QStringLiteral("X;M6");
        rig.inputs.tool.first_only = first_only;
        rig.tools.highlight_editor_tools_section();
        QCOMPARE(rig.codes(), codes);
    }

    void tool_item_in_every_sequence_on_the_tools_tab_only_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("codes");
        // The lines outside the sequences hold the item's start text too: they take no colours.
        QTest::newRow("tools tab colours the item")
            << 0 << QStringList{"00000", "66", "41666", "66", "0000", "55", "41555", "55", "000"};
        QTest::newRow("config tab shades only")
            << 3 << QStringList{"00000", "66", "66666", "66", "0000", "55", "55555", "55", "000"};
    }
    void tool_item_in_every_sequence_on_the_tools_tab_only()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, codes);
        PreviewRig rig;
        rig.load({"T0 M6", "N1", "T1 M6", "N9", "T5 X", "N1", "T2 M6", "N9", "T7 "});
        rig.inputs.config.tool_start = QStringLiteral("N1");
        rig.inputs.config.tool_end = QStringLiteral("N9");
        rig.inputs.tool.begin_text = QStringLiteral("T");
        rig.inputs.tool.include_begin_text = true;
        rig.inputs.tab = tab;
        rig.tools.highlight_editor_tools_section();
        QCOMPARE(rig.codes(), codes);
    }

    // ---- Single and list items ---------------------------------------------------------------

    void single_and_list_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QStringList>("rules");  // start, end, contains, not contain
        QTest::addColumn<bool>("inc_start");
        QTest::addColumn<bool>("inc_end");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("codes");
        const QStringList t_m{"T", "M", "", ""};
        const QStringList t1{"T1 D1 M6"};
        QTest::newRow("T to M, nothing included") << false << t_m << false << false << t1 << QStringList{"41111140"};
        QTest::newRow("T to M, both included") << false << t_m << true << true << t1 << QStringList{"11111110"};
        QTest::newRow("T to M, start included") << false << t_m << true << false << t1 << QStringList{"11111140"};
        QTest::newRow("T to M, end included") << false << t_m << false << true << t1 << QStringList{"41111110"};
        QTest::newRow("no end text in the line: value to the end") << false << t_m << false << false
                                                                   << QStringList{"T5"} << QStringList{"41"};
        QTest::newRow("end text left of the start: start only") << false << t_m << false << false
                                                                << QStringList{"M6 T1"} << QStringList{"00040"};
        QTest::newRow("end text left of the start, included start") << false << t_m << true << false
                                                                    << QStringList{"M6 T1"} << QStringList{"00010"};
        QTest::newRow("start just before the end text: next line taken")
            << false << QStringList{"T", "1", "", ""} << false << false << QStringList{"T1", "T2 M"}
            << QStringList{"00", "4111"};
        QTest::newRow("line of the start text alone") << false << t_m << false << false << QStringList{"T", "G0T"}
                                                      << QStringList{"0", "000"};
        QTest::newRow("single colours the first line only")
            << false << t_m << false << false << QStringList{"T1", "G0", "T2", "T3"}
            << QStringList{"41", "00", "00", "00"};
        QTest::newRow("list colours every line")
            << true << t_m << false << false << QStringList{"T1", "G0", "T2", "T3"}
            << QStringList{"41", "00", "41", "41"};
        QTest::newRow("address end rule never counts as present")
            << false << QStringList{"T", "^M6", "", ""} << false << false << QStringList{"T1 M6"}
            << QStringList{"41111"};
        QTest::newRow("line contains and not contain")
            << true << QStringList{"T", "", "M6", "G0"} << false << false << QStringList{"T1", "T2 M6", "G0 T3 M6"}
            << QStringList{"00", "41111", "00000000"};
        QTest::newRow("single: first line holding the start text that passes line contains")
            << false << QStringList{"T", "", "M6;^H2", ""} << false << false
            << QStringList{"T1", "T5 H3", "G0 H2", "T3 H2", "T4 M6"}
            << QStringList{"00", "00000", "00000", "41111", "00000"};
        QTest::newRow("empty start text colours nothing")
            << true << QStringList{"", "M", "", ""} << false << false << QStringList{"T1 M6"} << QStringList{"00000"};
        QTest::newRow("address start rule") << false << QStringList{"^T1", "M", "", ""} << true << false
                                            << QStringList{"N5 T01 M6"} << QStringList{"000011140"};
        QTest::newRow("quoted bracket end text cuts at the bracket, as a run does")
            << false << QStringList{"(", "')'", "", ""} << false << false << QStringList{"(AB) X"}
            << QStringList{"411400"};
        QTest::newRow("quoted blank end text cuts at the blank") << true << QStringList{"T", "' '", "", ""} << false
                                                                << false << QStringList{"T12 M6"}
                                                                << QStringList{"411400"};
        QTest::newRow("end text of one blank cuts at the blank")
            << false << QStringList{"O", " ", "", ""} << true << false << QStringList{"O1001 (BRACKET OP1)"}
            << QStringList{"1111140000000000000"};
        QTest::newRow("end text in quotes cuts inside them") << false << QStringList{"T", "' M'", "", ""} << false
                                                             << false << t1 << QStringList{"41111440"};
        QTest::newRow("line contains without a first alternative is no condition")
            << true << QStringList{"T", "", ";M6", ""} << false << false << QStringList{"T1", "G0 T2"}
            << QStringList{"41", "00041"};
        QTest::newRow("end text inside the start text") << false << QStringList{"T1 D", "D", "", ""} << false
                                                        << false << t1 << QStringList{"44440000"};
    }
    void single_and_list()
    {
        QFETCH(bool, list);
        QFETCH(QStringList, rules);
        QFETCH(bool, inc_start);
        QFETCH(bool, inc_end);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, codes);
        PreviewRig rig;
        rig.load(lines);
        ItemControls& item = list ? rig.inputs.list : rig.inputs.single;
        item = rule_item(rules[0], inc_start, rules[2], rules[3], rules[1], inc_end);
        if (list)
            rig.items.highlight_editor_list();
        else
            rig.items.highlight_editor_single();
        QCOMPARE(rig.codes(), codes);
    }

    // A Latin-1 and a UTF-8 test file: the memo shows the same characters, and a rule typed with
    // a non-ASCII character colours them in both, one code per byte of the file.
    void memo_and_preview_read_latin1_and_utf8_alike_data()
    {
        QTest::addColumn<bool>("latin1");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("codes");
        const QString o_stroke = QString::fromUtf8("\u00d8");
        QTest::newRow("Latin-1 file") << true << o_stroke << "000000000000000411400";
        QTest::newRow("UTF-8 file") << false << o_stroke << "00000000000000004411400";
        QTest::newRow("Latin-1 file, address rule of that letter")
            << true << QStringLiteral("^") + o_stroke + QStringLiteral("63") << "000000000000000044400";
        QTest::newRow("UTF-8 file, address rule of a letter of two bytes")
            << false << QStringLiteral("^") + o_stroke + QStringLiteral("63") << "00000000000000000044400";
    }
    void memo_and_preview_read_latin1_and_utf8_alike()
    {
        QFETCH(bool, latin1);
        const QString line = QString::fromUtf8("T1 (PLANFR\u00c4SER \u00d863) X");
        PreviewRig rig;
        rig.memo.load_bytes((latin1 ? line.toLatin1() : line.toUtf8()) + "\n");
        rig.layer.InitHighLightArray();
        QCOMPARE(rig.memo.text(0).trimmed(), line);
        QFETCH(QString, rule);
        rig.inputs.single = rule_item(rule, false, {}, {}, QStringLiteral(")"), false);
        rig.items.highlight_editor_single();
        QTEST(rig.codes().value(0), "codes");
    }

    void contains_eol_looks_for_text_alternatives_only_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("found");
        QTest::newRow("text alternative present") << "X;M6" << true;
        QTest::newRow("text alternative absent") << "X;M7" << false;
        QTest::newRow("address alternative present") << "^M6" << false;
        QTest::newRow("empty rule") << "" << false;
    }
    void contains_eol_looks_for_text_alternatives_only()
    {
        QFETCH(QString, rule);
        QFETCH(bool, found);
        value_list_type items;
        set_values(items, rule);
        QCOMPARE(SinglePreview::contains_eol(items, "T1 M6"), found);
    }

    // ---- Dispatcher, idle editor, wait cursor ------------------------------------------------

    void do_editor_picks_the_preview_of_a_tab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("tools tab: sequences and tool item") << 0 << QStringList{"61666", "66", "0000"};
        QTest::newRow("items tab: single item") << 1 << QStringList{"00000", "00", "1140"};
        QTest::newRow("lists tab: list item") << 2 << QStringList{"00000", "11", "0000"};
        QTest::newRow("config tab: sequences") << 3 << QStringList{"66666", "66", "0000"};
        QTest::newRow("other tab: cleared") << 7 << QStringList{"00000", "00", "0000"};
    }
    void do_editor_picks_the_preview_of_a_tab()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, codes);
        PreviewRig rig;
        rig.load({"T1 M3", "M6", "O100"});
        rig.layer.SetHighLightArrayLines(0, 2, hc::yellow);  // an earlier preview
        rig.inputs.config.tool_start = QStringLiteral("T");
        rig.inputs.config.tool_end = QStringLiteral("M6");
        rig.inputs.tool.begin_text = QStringLiteral("T");
        rig.inputs.single.begin_text = QStringLiteral("O");
        rig.inputs.single.include_begin_text = true;
        rig.inputs.single.end_text = QStringLiteral("0");
        rig.inputs.list.begin_text = QStringLiteral("M6");
        rig.inputs.list.include_begin_text = true;
        rig.inputs.tab = tab;
        do_editor(tab, rig.colouring, rig.tools, rig.items);
        QCOMPARE(rig.codes(), codes);
    }

    void idle_editor_keeps_the_colours()
    {
        PreviewRig rig;
        rig.load({"T1", "M6"});
        rig.layer.SetHighLightArrayLines(0, 1, hc::yellow);
        rig.inputs.config.tool_start = QStringLiteral("T");
        rig.inputs.config.tool_end = QStringLiteral("M6");
        rig.inputs.single.begin_text = rig.inputs.list.begin_text = QStringLiteral("T");
        editor_inactive = true;
        rig.tools.highlight_editor_tools_section();
        rig.tools.highlight_editor_tools_item();
        rig.items.highlight_editor_single();
        rig.items.highlight_editor_list();
        QCOMPARE(rig.codes(), (QStringList{"33", "33"}));
        QCOMPARE(rig.inputs.waits, 0);
    }

    void wait_cursor_is_removed_when_reading_the_rules_fails()
    {
        struct FailingInputs : FakeInputs {
            FormatConfigControls config_controls() const override { throw std::runtime_error("gone"); }
        } inputs;
        PreviewRig rig;
        rig.load({"T1"});
        ToolPreview tools(rig.colouring, inputs);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tools.highlight_editor_tools_section());
        QCOMPARE(inputs.waits, 0);
        QCOMPARE(inputs.wait_calls, 2);
    }

    // ---- In the format window ----------------------------------------------------------------

    void typing_a_rule_recolours_the_window_memo()
    {
        FormRig f("(ABC)\nT1 M3\nG0 X1\nM6\nO100\n");
        FormatWindow& w = f.open();
        auto& layer = dynamic_cast<HighlightLayer&>(*w.MyEditor->highlight_layer());
        auto codes = [&] {
            QStringList out;
            for (int i = 0; i < layer.FHighlightArray().count(); ++i)
                out << QString::fromLatin1(layer.FHighlightArray().entry(i).toByteArray());
            return out;
        };
        // Opened on the Config tab: the tool sequences.
        QCOMPARE(codes(), (QStringList{"00000", "66666", "66666", "66", "0000"}));
        w.SettingsTabControl->setCurrentIndex(0);
        QCOMPARE(codes(), (QStringList{"00000", "61666", "66666", "66", "0000"}));
        w.ToolFieldStart->setFocus();
        QTest::keyClicks(w.ToolFieldStart, QStringLiteral("1"));  // "T1"
        QCOMPARE(w.ToolFieldStart->text(), QStringLiteral("T1"));
        QCOMPARE(codes(), (QStringList{"00000", "44111", "66666", "66", "0000"}));
        w.SettingsTabControl->setCurrentIndex(1);
        QCOMPARE(codes(), (QStringList{"00000", "00000", "00000", "00", "4111"}));
        w.SettingsTabControl->setCurrentIndex(2);
        QCOMPARE(codes(), (QStringList{"41111", "00000", "00000", "00", "0000"}));
        w.ListStartText->setFocus();
        QTest::keyClicks(w.ListStartText, QStringLiteral("m"));  // "(M": matches nothing
        QCOMPARE(codes(), (QStringList{"00000", "00000", "00000", "00", "0000"}));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestPreviews)
#include "test_previews.moc"
