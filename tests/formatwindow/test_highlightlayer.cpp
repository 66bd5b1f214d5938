// The memo's highlight layer: the code string of each line, how the memo paints it (typed,
// selected, scrolled, edited), and colours given lazily for the lines shown matching a full colouring.

#include "PreviewRig.h"
#include "store/QurLexTypes.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

// Each slot builds one or two PreviewRig objects and checks three things: the highlight layer's
// per-line code strings, its colour lookups, and the pixels painted for them. Qt Test runs the
// slots in order and calls init before and cleanup after every one of them.
class TestHighlightLayer : public QObject {
    Q_OBJECT

private:
    // The directory is created with the test object and removed with it. initTestCase points HOME
    // at it, so anything written under the home directory during the run lands there.
    QTemporaryDir home_;

private slots:
    // Runs once before any rig exists, so code that reads HOME later already sees the temporary
    // directory.
    void initTestCase() { qputenv("HOME", home_.path().toLocal8Bit()); }
    // Program state is reset both before and after each test, so whatever one test leaves behind,
    // even when it fails, cannot reach the next.
    void init() { reset_program_state(); }
    void cleanup() { reset_program_state(); }

    // ---- Highlight list ----------------------------------------------------------------------

    void init_gives_every_character_code_0()
    {
        PreviewRig rig;
        rig.load({"G0 X1", "", "T12"});
        // codes() gives one string per memo line with one code character per text character. "G0
        // X1" gives five zeros, and the empty line gives an empty string rather than being
        // dropped.
        QCOMPARE(rig.codes(), (QStringList{"00000", "", "000"}));
        for (int line = 0; line < 3; ++line) {
            QVERIFY(rig.layer.all_one_color(line));
            // Code '0' reads back from get_color as hc::white.
            QCOMPARE(rig.layer.get_color(0, line), hc::white);
        }
    }

    // from and to are an inclusive column range on the five-character line "ABCDE", as the
    // one-column row 0..0 shows. For example, 2..100 sets columns 2, 3 and 4 and drops the rest,
    // giving "00111". The range -3..1 keeps columns 0 and 1, giving "44000".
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
        // This sets the whole line to code '1' just before InitHighLightArray. Every expected
        // string keeps '0' wherever the row writes nothing, so the init must clear earlier codes
        // and each row starts from a blank line.
        rig.layer.SetHighLightArrayLines(0, 0, hc::value);
        rig.layer.InitHighLightArray();
        rig.layer.SetHighLightArrayChar(0, from, to, colour);
        QCOMPARE(rig.codes(), QStringList{codes});
    }

    void set_lines_keeps_lengths_and_skips_missing_lines()
    {
        PreviewRig rig;
        rig.load({"A", "BC", "", "ABCDEFGH"});
        // The code string keeps the line's length: eight characters on "ABCDEFGH" become eight
        // '5's, and the shorter lines are left alone.
        rig.layer.SetHighLightArrayLines(3, 3, hc::shade_second);
        QCOMPARE(rig.codes(), (QStringList{"0", "00", "", "55555555"}));
        QVERIFY(rig.layer.all_one_color(3));
        // None of these five calls hits an existing line or a valid range, so the codes checked
        // next must equal those above exactly.
        rig.layer.SetHighLightArrayLines(2, 1, hc::value);    // to before from
        rig.layer.SetHighLightArrayLines(-5, -1, hc::value);  // before the first line
        rig.layer.SetHighLightArrayLines(4, 90, hc::value);   // after the last line
        rig.layer.SetHighLightArrayChar(9, 0, 3, hc::value);
        rig.layer.SetHighLightArrayChar(-1, 0, 3, hc::value);
        QCOMPARE(rig.codes(), (QStringList{"0", "00", "", "55555555"}));
        rig.layer.SetHighLightArrayLines(-2, 1, hc::delimiter);  // clipped to the list
        QCOMPARE(rig.codes(), (QStringList{"4", "44", "", "55555555"}));
    }

    // Each row pairs a full ARGB value with its code. The match covers all 32 bits: the value
    // colour with a different alpha is not recognised. Black, white and any unlisted value give
    // '0'.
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
        // '0' stands for several colours, so it cannot map back to one. Only codes '1' to '6' are
        // round-tripped through color_of_code.
        if (code != '0')
            QCOMPARE(color_of_code(code), colour);
    }

    void get_color_and_all_one_color_on_mixed_and_missing_lines()
    {
        PreviewRig rig;
        rig.load({"T12 M6", ""});
        // Columns 1 and 2 of the six-character line get code '1', so the code string is "011000".
        rig.layer.SetHighLightArrayChar(0, 1, 2, hc::value);
        QCOMPARE(rig.layer.get_color(0, 0), hc::white);
        QCOMPARE(rig.layer.get_color(1, 0), hc::value);
        // Column 6 is one past the six codes. Out-of-range columns, empty code strings and lines
        // with no code string all read back as white, not as an error.
        QCOMPARE(rig.layer.get_color(6, 0), hc::white);   // past the code string
        QCOMPARE(rig.layer.get_color(-1, 0), hc::white);
        QCOMPARE(rig.layer.get_color(0, 1), hc::white);   // empty code string
        QCOMPARE(rig.layer.get_color(0, 7), hc::white);   // no code string
        QVERIFY(!rig.layer.all_one_color(0));
        QVERIFY(rig.layer.all_one_color(1));
        // An empty code string and a line with no code string both count as one colour, like a
        // line of one code.
        QVERIFY(rig.layer.all_one_color(7));
    }

    // The previews' whole-text search finds what memmem finds: each needle taken from every
    // place of a text of few letters (so first and last bytes match in many places), with the
    // needle across the 16-byte blocks compared at a time, at the searched range's very end,
    // overlapping itself, and absent.
    void find_bytes_finds_the_first_place_memmem_finds()
    {
        QByteArray text;
        // A linear congruential generator with a fixed seed, so the text is identical on every
        // run. (seed >> 16) % 3 picks A, B or C, giving 150 bytes from three letters.
        quint32 seed = 12345;
        for (int i = 0; i < 150; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += char('A' + (seed >> 16) % 3);
        }
        const char* data = text.constData();
        // These needles cannot be found, since 'D' never occurs. The long one's opening can match
        // repeatedly before failing at its last byte.
        QList<QByteArray> needles{"D", "AD", "ABCABCABCABCABCABCD"};
        // Every substring of 1 to 20 bytes at every offset is added, so each of these needles
        // occurs at least once in the whole text, though not always inside the searched range.
        for (int at = 0; at < text.size(); ++at)
            for (int length = 1; length <= 20 && at + length <= text.size(); ++length)
                needles << text.mid(at, length);
        for (const QByteArray& needle : needles)
            for (int from : {0, 1, 9})
                for (int to : {int(text.size()), int(text.size()) - 1, 77}) {
                    const void* expected = memmem(data + from, size_t(to - from), needle.constData(), size_t(needle.size()));
                    const char* found = find_bytes(data + from, data + to, needle);
                    // memmem returns null when nothing is found, while find_bytes returns the
                    // range's end. Null is mapped to data + to before comparing.
                    QCOMPARE(found, expected ? static_cast<const char*>(expected) : data + to);
                }
    }

    void memo_lines_split_as_the_memo_shows_them_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        // "CR LF" and "lone CR" each count as one line end. In "A\r\r\nB" the first CR ends "A"
        // and the CR LF ends an empty line, giving three lines. A final line end adds no trailing
        // empty line, and an empty memo has no lines.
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
            // Each line the layer sees must equal the memo's own line byte for byte, and the
            // counts must match. The layer therefore splits the text exactly as the memo shows it.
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
        // Position 2 is just after "T1", so the text becomes "T1", "G0 X1", "M6".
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
        // With begin text "T" and end text "M", the T and the M get the delimiter code and the
        // characters between them the value code. The 6 after M stays '0', giving "41111140"; the
        // second line is untouched.
        rig.items.highlight_editor_single();
        QCOMPARE(rig.codes(), (QStringList{"41111140", "00000"}));
        const Painted p = paint(rig);
        bool exact_value = false;
        // Columns 2 and 5 are spaces and paint no ink, so only the characters 1, D and 1 are
        // sampled. At least one of them must hold a pixel of exactly the value colour, not just a
        // nearby one.
        for (int column : {1, 3, 4}) {  // 1, D, 1: the extracted characters that show ink
            QCOMPARE(p.colour(0, column), QRgb(hc::value));
            exact_value = exact_value || p.holds(0, column, hc::value);
        }
        QVERIFY2(exact_value, "no pixel of exactly FFFF1C3A on the extracted characters");
        QCOMPARE(p.colour(0, 0), QRgb(hc::delimiter));
        QCOMPARE(p.colour(0, 6), QRgb(hc::delimiter));
        QCOMPARE(p.colour(0, 7), QRgb(hc::white));
        bool exact_white = false;
        // The second line's code '0' must paint white with no pixel of the value colour, and
        // somewhere with a pixel of exactly white.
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
        // An empty insert leaves the text as it is. The checks below must still hold after it.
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

    // Keys that make lines come or go move the text below with its styles, while the codes stay
    // with line numbers: every line shown is styled again from the codes now at its number.
    void styles_follow_lines_that_come_or_go_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pasted");  // with Ctrl+V over the text from the caret to line 2, column 2
        QTest::newRow("Enter splits a line") << 1 << 2 << int(Qt::Key_Return) << QString();
        QTest::newRow("Backspace at a line's start joins it to the line above") << 2 << 0 << int(Qt::Key_Backspace) << QString();
        QTest::newRow("Delete at a line's end joins the line below") << 1 << 5 << int(Qt::Key_Delete) << QString();
        QTest::newRow("a letter inside a line") << 2 << 2 << int(Qt::Key_X) << QString();
        QTest::newRow("a paste over a line end as many lines long") << 1 << 2 << int(Qt::Key_V) << "M3\nT9 M";
    }
    void styles_follow_lines_that_come_or_go()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(QString, pasted);
        PreviewRig rig;
        show_memo(rig);
        rig.load({"T1 M6", "G0 X1", "T2 M6", "G1 Y2", "T3 M6", "G2 Z3"});
        for (int l = 0; l < 6; l += 2) {  // mixed codes on every other line: "41111"
            rig.layer.SetHighLightArrayChar(l, 0, 4, hc::value);
            rig.layer.SetHighLightArrayChar(l, 0, 0, hc::delimiter);
        }
        // Paints once so the lines already carry styles that the key could carry along with the
        // moving text.
        paint(rig);  // the lines are styled before the key
        rig.memo.setFocus();
        rig.memo.setCursorPosition(line, column);
        if (pasted.isEmpty()) {
            QTest::keyClick(&rig.memo, Qt::Key(key));
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            rig.memo.setSelection(line, column, 2, 2);
            QTest::keyClick(&rig.memo, Qt::Key(key), Qt::ControlModifier);
            // The paste keeps the line count at six, so only the colours can reveal whether styles
            // moved with the text.
            QCOMPARE(rig.memo.line_count(), 6);  // as many lines as before: only the styles tell
        }
        const Painted p = paint(rig);
        for (int l = 0; l < rig.memo.line_count(); ++l) {
            const QByteArray text = rig.memo.line(l);
            for (int c = 0; c < int(text.size()); ++c) {
                // Spaces paint no ink and cannot be compared.
                if (text[c] == ' ')
                    continue;
                const QString where = QStringLiteral("line %1 column %2").arg(l).arg(c);
                // After the key, each painted character must match get_color at its current line
                // and column, that is, the codes now at that line number, not the style the text
                // had before moving.
                QVERIFY2(p.colour(l, c) == QRgb(rig.layer.get_color(c, l)), qPrintable(where));
            }
        }
    }

    void selection_paints_in_the_memo_colours()
    {
        PreviewRig rig;
        show_memo(rig);
        rig.load({"T1 D1 M6"});
        rig.layer.SetHighLightArrayChar(0, 0, 7, hc::value);
        rig.layer.SetHighLightArrayChar(0, 0, 0, hc::delimiter);  // mixed: "41111111"
        // Selects positions 3 to 6, the three characters "D1 " at columns 3 to 5.
        rig.memo.SendScintilla(QsciScintillaBase::SCI_SETSEL, 3UL, 6L);
        Painted p = paint(rig);
        QCOMPARE(p.colour(0, 0), QRgb(hc::delimiter));
        QCOMPARE(p.colour(0, 1), QRgb(hc::value));
        QCOMPARE(p.colour(0, 3), QRgb(hc::white));  // selected: the memo's selection text colour
        QCOMPARE(p.colour(0, 4), QRgb(hc::white));
        QCOMPARE(p.colour(0, 6), QRgb(hc::white));  // after the selection: the memo's font colour
        QCOMPARE(p.colour(0, 7), QRgb(hc::white));
        // Emptying the selection at position 0 removes it. Every code-'1' column, including
        // columns 6 and 7 that painted white while the selection stood, must then paint the value
        // colour.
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
        // On "T1 M6" the T and M are delimiters and "1 " lies between them, giving "41140".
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
        // Tab 0 uses the tool item, tab 1 the single item, and any other tab the list item, as
        // set_rules below chooses.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("config");  // start, start contains, end, end not contain
        QTest::addColumn<bool>("skip_after_m30");
        QTest::addColumn<QStringList>("item");  // start, end, contains
        QTest::addColumn<bool>("first_only");
        QTest::addColumn<QString>("before");  // what the lazy memo went through first (see below)
        // Sequences start at a line holding "T" and end at one holding "M5", with both "contains"
        // conditions left empty.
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
            // QStringList::value returns an empty string for an index out of range, so short or
            // empty lists leave those fields empty.
            c.tool_start = config.value(0);
            c.start_tool_contains = config.value(1);
            c.tool_end = config.value(2);
            c.end_tool_not_contain = config.value(3);
            c.skip_after_m30 = skip_after_m30;
            ItemControls& i = tab == 0 ? rig.inputs.tool : tab == 1 ? rig.inputs.single : rig.inputs.list;
            // The item lists give start, end and contains in that order, and they are passed to
            // rule_item as its first, fifth and third arguments.
            i = rule_item(item.value(0), false, item.value(2), QString(), item.value(1), false);
            i.first_only = first_only;
            rig.inputs.tab = tab;
        };
        // A key, then the whole text looked at from the top to the end, as scrolling does.
        const auto key_and_scroll_down = [](PreviewRig& rig, int tab) {
            // do_editor applies the key for the given tab. processEvents then lets anything it
            // posted to the event loop run before painting.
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
            // Both memos start from cleared codes after loading, so only the keys below decide
            // their colours.
            rig->layer.InitHighLightArray();
            set_rules(*rig);
        }
        // The lazy memo goes through other keys first: what they found must not colour the last.
        if (before == QLatin1String("item key")) {
            lazy.inputs.tool.begin_text = QStringLiteral("G43");
            key_and_scroll_down(lazy, tab);
        } else if (before == QLatin1String("sequence key")) {
            // A different pair of sequence rules: the sequences and colours found for them must
            // not survive into the final key.
            lazy.inputs.config.tool_start = QStringLiteral("T;O1000");
            lazy.inputs.config.tool_end = QStringLiteral("G43");
            key_and_scroll_down(lazy, tab);
        } else if (before == QLatin1String("sequence key taken back")) {
            key_and_scroll_down(lazy, tab);
            // Rules go "T" to "T1" and back to "T", and the Tools tab is keyed in between, so
            // stale sequences from both the longer rule and another tab's item are possible.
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
            // The single item's final rule "(POCKET45" holds the sequence start text "POCKET4", so
            // anything kept from this search must not stand in for the final rule's own search.
            lazy.inputs.config.tool_end = QStringLiteral("M5");
            key_and_scroll_down(lazy, 3);
        } else if (before.startsWith(QLatin1String("single"))) {
            // Keys in the single item's start text before the last one.
            QString& start = lazy.inputs.single.begin_text;
            const QString last_rule = start;
            if (before == QLatin1String("single narrowed")) {
                // For "(POCKET4" the earlier key used "(POCKET", so the final key narrows the rule
                // by adding a character at its end.
                start.chop(1);
            } else {
                if (before == QLatin1String("single deleted back"))
                    key_and_scroll_down(lazy, tab);
                // The earlier key used "(POCKET41", so the final "(POCKET4" widens it. For
                // "deleted back", a key with "(POCKET4" itself comes first, then "(POCKET41", then
                // back again.
                start += QStringLiteral("1");
            }
            key_and_scroll_down(lazy, tab);
            // Restores the final rule that set_rules applies again below.
            start = last_rule;
        } else if (before == QLatin1String("view below first line")) {
            // The key is made with a later line that holds the start text on screen (the lines
            // above decide whether it is the first), then the view moves up towards the first.
            const int holding = int(text.left(text.lastIndexOf(item.value(0).toLatin1())).count('\n'));
            // The key is made with the view five lines above that line, then the view jumps to
            // half its line number, between the top and that line.
            for (int first : {holding - 5, holding / 2}) {
                lazy.memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
                if (first == holding - 5)
                    do_editor(tab, lazy.colouring, lazy.tools, lazy.items);
                paint(lazy);
            }
        }
        // Both memos get the final rules, their first visible line set to 0, and the key for the
        // tab under test.
        for (PreviewRig* rig : {&lazy, &full}) {
            set_rules(*rig);
            rig->memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
            do_editor(tab, rig->colouring, rig->tools, rig->items);
        }
        // full colours every line at once and serves as the reference for each view the lazy memo
        // paints.
        full.layer.colour_all();
        QCoreApplication::processEvents();  // both memos lay out their scroll bars
        const int last = lazy.memo.line_count() - 1;
        paint(lazy);
        // Only the top of the text has been shown, so the last line being coloured would mean the
        // key coloured the whole text instead of the lines on screen.
        QVERIFY2(!lazy.layer.is_coloured(last), "a line far below the view was coloured by the key");
        // The first coloured line is shown too.
        const QStringList full_codes = full.codes();
        int first_coloured = 0;
        // Finds the first line holding any of codes 1 to 6 in the full colouring. If none does,
        // the loop stops at last.
        while (first_coloured < last && !full_codes.at(first_coloured).contains(QRegularExpression("[1-6]")))
            ++first_coloured;
        for (int first : {0, 1530, 700, last - 10, 1710, 1, std::max(first_coloured - 3, 0)}) {
            for (PreviewRig* rig : {&lazy, &full})
                rig->memo.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
            const QImage shown = paint(lazy).image;
            QVERIFY(lazy.layer.is_coloured(first));
            // The codes of every line on screen and the whole painted image must both match the
            // full colouring.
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
            // The list item with begin text "G43" is applied to the same long program in both
            // memos.
            rig->items.highlight_editor_list();
        }
        full.layer.colour_all();
        // Only the lines at the top of the lazy memo are coloured before the edit.
        paint(lazy);
        // Codes stay with line numbers while the text moves down a line, as they did before.
        for (PreviewRig* rig : {&lazy, &full})
            rig->memo.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "G0 X0\n");
        // The lazy memo's codes, including lines never shown, must equal those of the fully
        // coloured memo after the edit.
        QCOMPARE(lazy.codes(), full.codes());
        // Line 4 now shows "S8000 M3" under the codes of the "G43 Z15. H2" that stood there.
        QCOMPARE(lazy.codes().at(4), QStringLiteral("44411111111"));
        QCOMPARE(lazy.codes().at(5), QStringLiteral("00000000"));
    }

};

QTEST_MAIN(TestHighlightLayer)
#include "test_highlightlayer.moc"
