// The rule previews: the code strings each preview writes for the rules' edge cases (tool
// sequences, tool items, single and list items), the dispatcher, and the previews wired into a
// format window.

#include "FormRig.h"
#include "PreviewRig.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

class TestPreviews : public QObject {
    Q_OBJECT

private:
    // Temporary directory that initTestCase makes the HOME directory for the whole run, so
    // anything the program writes under the home directory lands here and is deleted when the test
    // object goes away.
    QTemporaryDir home_;

private slots:
    // Runs once before the first test, so every format window and preview in this run sees the
    // temporary home.
    void initTestCase() { qputenv("HOME", home_.path().toLocal8Bit()); }
    // Program state is reset before and after each test row so that globals such as
    // tool_start_line, tool_end_line and editor_inactive cannot carry over from one row to the
    // next.
    void init() { reset_program_state(); }
    void cleanup() { reset_program_state(); }

    // ---- Tool sequences ----------------------------------------------------------------------

    void tool_sections_data()
    {
        QTest::addColumn<QStringList>("rules");  // start, start contains, start not contain, end,
                                                 // end contains, end not contain
        QTest::addColumn<bool>("skip_after_m30");
        // One memo line per entry; the matching codes entry has one digit per character of that
        // line, so "G0 X0" (five characters) expects five digits.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("codes");
        // Shared rule: a sequence starts at a line holding "T" and ends at a line holding "M6",
        // with no contains or not-contain conditions.
        const QStringList t_m6{"T", "", "", "M6", "", ""};
        QTest::newRow("sequences alternate shades, next start sought from the end line")
            << t_m6 << false << QStringList{"T1", "G0 X0", "M6", "T2", "M6"}
            << QStringList{"66", "66666", "66", "55", "55"};
        QTest::newRow("empty start rule colours nothing")
            << QStringList{"", "", "", "M6", "", ""} << false << QStringList{"T1", "M6"} << QStringList{"00", "00"};
        // When start and end rules are the same, the start line is marked but no later line ends
        // or opens a sequence, so "T2" stays uncoloured.
        QTest::newRow("start and end rule alike mark the start line only")
            << QStringList{"T", "", "", "T", "", ""} << false << QStringList{"G0", "T1", "G1", "T2"}
            << QStringList{"00", "44", "00", "00"};
        // An open sequence that never reaches an end line marks only its start line; the lines
        // after it are left at 0.
        QTest::newRow("start line without end line is only marked")
            << t_m6 << false << QStringList{"G0", "T1", "G1"} << QStringList{"00", "44", "00"};
        // With skip_after_m30 set, the "M30" line closes the open sequence and is shaded with it,
        // and every line after it stays 0 even though "T2 … M6" would form a new sequence.
        QTest::newRow("M30 ends the open sequence and the preview")
            << t_m6 << true << QStringList{"T1", "G0", "M30", "T2", "M6"}
            << QStringList{"66", "66", "666", "00", "00"};
        QTest::newRow("M30 before any start line ends the preview")
            << t_m6 << true << QStringList{"G0", "M30", "T1", "M6"} << QStringList{"00", "000", "00", "00"};
        QTest::newRow("without the skip M30 is an ordinary line")
            << t_m6 << false << QStringList{"G0", "M30", "T1", "M6"} << QStringList{"00", "000", "66", "66"};
        // "N1" sits at position 0 of "N1 T1" and still satisfies the start-contains rule.
        QTest::newRow("start contains at the very start of the line")
            << QStringList{"T", "N1", "", "M6", "", ""} << false << QStringList{"N1 T1", "G0", "M6"}
            << QStringList{"66666", "66", "66"};
        QTest::newRow("start contains missing")
            << QStringList{"T", "N1", "", "M6", "", ""} << false << QStringList{"T1", "M6"} << QStringList{"00", "00"};
        // "T2" is rejected as a start line, so the next sequence only begins at "T3". That
        // sequence is the second one found, so it takes shade 5.
        QTest::newRow("start not contain rejects a start line")
            << QStringList{"T", "", "T2", "M6", "", ""} << false << QStringList{"T1", "M6", "T2", "M6", "T3", "M6"}
            << QStringList{"66", "66", "00", "00", "55", "55"};
        // "M6 (X)" holds the rejected "(", so it does not end the sequence and the plain "M6" on
        // the next line does.
        QTest::newRow("end not contain rejects an end line")
            << QStringList{"T", "", "", "M6", "", "("} << false << QStringList{"T1", "M6 (X)", "M6"}
            << QStringList{"66", "666666", "66"};
        // The first "M6" has no "G", so it is shaded but does not close the sequence. "G0 M6"
        // does.
        QTest::newRow("end contains required")
            << QStringList{"T", "", "", "M6", "G", ""} << false << QStringList{"T1", "M6", "G0 M6"}
            << QStringList{"66", "66", "66666"};
        // Address alternatives: "T01" counts as address T with value 1 and opens a sequence, while
        // "T3" matches neither "^T1" nor "^T2".
        QTest::newRow("address start rules")
            << QStringList{"^T1;^T2", "", "", "M6", "", ""} << false
            << QStringList{"T01", "M6", "T3", "M6", "T2", "M6"} << QStringList{"666", "66", "00", "00", "55", "55"};
        // The address end rule "^M6" is found in "G1 M6" even though M is not the line's first
        // word.
        QTest::newRow("M address end matches a later M word")
            << QStringList{"T", "", "", "^M6", "", ""} << false << QStringList{"T1 M3", "G1 M6"}
            << QStringList{"66666", "66666"};
        QTest::newRow("first line of the text starts a sequence")
            << t_m6 << false << QStringList{"T1 M3", "M6"} << QStringList{"66666", "66"};
    }
    // Each row fills all six sequence rules, then selects tab 3 so only sequence shading is drawn.
    // Afterwards the wait counter must be back at zero after at least two wait calls, meaning
    // every wait cursor that was set has been removed.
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

    // After a preview, the globals tool_start_line and tool_end_line hold the zero-based lines of
    // the last sequence found.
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
        // "T1 D1 M6" has eight characters, so every code string in the rows that use it has eight
        // digits.
        const QString t1 = QStringLiteral("T1 D1 M6");
        // Trace: "T1" is excluded (44), the value " D1 " is coloured (1111), the excluded end text
        // "M" gives 4, and the final "6" keeps the sequence shade 6.
        QTest::newRow("T1 to M, nothing included") << "T1" << "" << "" << "M" << false << false << t1 << "44111146";
        QTest::newRow("T1 to M, both included") << "T1" << "" << "" << "M" << true << true << t1 << "11111116";
        QTest::newRow("T1 to M, start included") << "T1" << "" << "" << "M" << true << false << t1 << "11111146";
        QTest::newRow("T1 to M, end included") << "T1" << "" << "" << "M" << false << true << t1 << "44111116";
        // With only a letter as start text, the item is the address word itself: "T" followed by
        // its number "12". The rest of the line keeps the sequence shade.
        QTest::newRow("address letter, start included") << "T" << "" << "" << "" << true << false << "T12 M6"
                                                        << "411666";
        QTest::newRow("address letter, start not included") << "T" << "" << "" << "" << false << false << "T12 M6"
                                                            << "611666";
        QTest::newRow("address letter with end text") << "T" << "" << "" << "M" << false << false << "T12 M6"
                                                      << "611666";
        // Each "@" in the template stands for one character, so "T@@" covers the three characters
        // "T12".
        QTest::newRow("template T@@") << "T@@" << "" << "" << "" << false << false << "T12 M6" << "411666";
        QTest::newRow("template T&@") << "T&@" << "" << "" << "" << false << false << "T12 M6" << "461666";
        QTest::newRow("template T&@, start included") << "T&@" << "" << "" << "" << true << false << "T12 M6"
                                                      << "161666";
        // A template made only of "@" matches nothing, so the line keeps its sequence shade
        // throughout.
        QTest::newRow("template of @ only matches nothing") << "@@" << "" << "" << "" << false << false << t1
                                                            << "66666666";
        QTest::newRow("address letter without its number") << "D" << "" << "" << "" << false << false << t1
                                                           << "66661666";
        // With no end text, the value runs from the start text to the end of the line.
        QTest::newRow("no end text, start not included") << "D1" << "" << "" << "" << false << false << t1
                                                         << "66644111";
        QTest::newRow("no end text, start included") << "D1" << "" << "" << "" << true << false << t1
                                                     << "66611111";
        QTest::newRow("end text left of the start") << "D1" << "" << "" << "T" << false << false << t1
                                                    << "66644111";
        QTest::newRow("start at the end text's position") << "M6" << "" << "" << "M" << false << false << t1
                                                          << "66666611";
        // When the end text is absent from the line, the line is skipped entirely and keeps the
        // sequence shade.
        QTest::newRow("end text missing skips the line") << "T1" << "" << "" << "X" << false << false << t1
                                                         << "66666666";
        QTest::newRow("line contains missing") << "T1" << "Q" << "" << "M" << false << false << t1 << "66666666";
        // "Q;D" holds two alternatives; "D" is in the line, so the contains condition passes.
        QTest::newRow("line contains present") << "T1" << "Q;D" << "" << "M" << false << false << t1 << "44111146";
        QTest::newRow("not contain present") << "T1" << "" << "D" << "M" << false << false << t1 << "66666666";
        // A single trailing ";" is dropped, so "T1;" behaves exactly like "T1".
        QTest::newRow("one trailing ; dropped") << "T1;" << "" << "" << "M" << false << false << t1 << "44111146";
        // The start text is not split on ";", so the literal "D;T" is searched for, is not found,
        // and nothing is coloured.
        QTest::newRow("start text never split") << "D;T" << "" << "" << "" << false << false << t1 << "66666666";
        QTest::newRow("end text inside the value's start") << "D1 M" << "" << "" << "M" << false << false << t1
                                                           << "66644446";
        QTest::newRow("M address end text") << "T1" << "" << "" << "^M6" << false << false << t1 << "44111146";
        // Quotes keep the blanks inside them, so the start text is "T1 " and the end text is " M".
        // The blank after D1 therefore takes the end colour.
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
        // in_sequence wraps the line so that it sits between two lines that open and close a
        // sequence. The start and end rules below are set to match those wrapper lines.
        rig.load(in_sequence(line));
        rig.inputs.config.tool_start = QStringLiteral("N1");
        rig.inputs.config.tool_end = QStringLiteral("N9");
        // rule_item takes its arguments in this order: start text, include start, line contains,
        // line not contain, end text, include end.
        rig.inputs.tool = rule_item(start, inc_start, contains, not_contain, end, inc_end);
        // Tab 0 is the tools tab, the only tab on which the tool item is drawn over the sequence
        // shade.
        rig.inputs.tab = 0;
        rig.tools.highlight_editor_tools_section();
        // The two wrapper lines have two characters each and keep sequence shade 6 around the line
        // under test.
        QCOMPARE(rig.codes(), (QStringList{"66", codes, "66"}));
    }

    void tool_item_first_only_data()
    {
        QTest::addColumn<bool>("first_only");
        QTest::addColumn<QStringList>("codes");
        // With first_only set, only the first coloured line "M6 X1" is coloured and "M6 X2" keeps
        // the sequence shade.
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
        // The start text "M6" occurs on three lines inside the sequence.
        rig.inputs.tool.begin_text = QStringLiteral("M6");
        // "X;M6" gives two end alternatives; on "M6 X1" the value is cut at "X".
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
        // "T5 X" and "T7 " lie outside any sequence, and "T0 M6" comes before the first sequence.
        rig.load({"T0 M6", "N1", "T1 M6", "N9", "T5 X", "N1", "T2 M6", "N9", "T7 "});
        rig.inputs.config.tool_start = QStringLiteral("N1");
        rig.inputs.config.tool_end = QStringLiteral("N9");
        rig.inputs.tool.begin_text = QStringLiteral("T");
        // Including the start text makes the "T" of each item take the value colour.
        rig.inputs.tool.include_begin_text = true;
        rig.inputs.tab = tab;
        rig.tools.highlight_editor_tools_section();
        QCOMPARE(rig.codes(), codes);
    }

    // ---- Single and list items ---------------------------------------------------------------

    void single_and_list_data()
    {
        QTest::addColumn<bool>("list");
        // The column order here differs from rule_item's argument order; the test body maps
        // rules[1], the end text, into the fifth argument.
        QTest::addColumn<QStringList>("rules");  // start, end, contains, not contain
        QTest::addColumn<bool>("inc_start");
        QTest::addColumn<bool>("inc_end");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("codes");
        const QStringList t_m{"T", "M", "", ""};
        const QStringList t1{"T1 D1 M6"};
        // Outside a sequence the characters past the excluded end text "M" stay 0, not a shade.
        QTest::newRow("T to M, nothing included") << false << t_m << false << false << t1 << QStringList{"41111140"};
        QTest::newRow("T to M, both included") << false << t_m << true << true << t1 << QStringList{"11111110"};
        QTest::newRow("T to M, start included") << false << t_m << true << false << t1 << QStringList{"11111140"};
        QTest::newRow("T to M, end included") << false << t_m << false << true << t1 << QStringList{"41111110"};
        QTest::newRow("no end text in the line: value to the end") << false << t_m << false << false
                                                                   << QStringList{"T5"} << QStringList{"41"};
        // In "M6 T1" the only "M" lies left of the start text, so only the start "T" is coloured.
        QTest::newRow("end text left of the start: start only") << false << t_m << false << false
                                                                << QStringList{"M6 T1"} << QStringList{"00040"};
        QTest::newRow("end text left of the start, included start") << false << t_m << true << false
                                                                    << QStringList{"M6 T1"} << QStringList{"00010"};
        // The end text "1" directly follows "T" on the first line, which leaves an empty value, so
        // the next line holding the start text is used instead.
        QTest::newRow("start just before the end text: next line taken")
            << false << QStringList{"T", "1", "", ""} << false << false << QStringList{"T1", "T2 M"}
            << QStringList{"00", "4111"};
        // A line with nothing after the start text gives no value: neither "T" alone nor "G0T" is
        // coloured.
        QTest::newRow("line of the start text alone") << false << t_m << false << false << QStringList{"T", "G0T"}
                                                      << QStringList{"0", "000"};
        QTest::newRow("single colours the first line only")
            << false << t_m << false << false << QStringList{"T1", "G0", "T2", "T3"}
            << QStringList{"41", "00", "00", "00"};
        QTest::newRow("list colours every line")
            << true << t_m << false << false << QStringList{"T1", "G0", "T2", "T3"}
            << QStringList{"41", "00", "41", "41"};
        // An address end text like "^M6" is never treated as found, so the value runs to the end
        // of the line.
        QTest::newRow("address end rule never counts as present")
            << false << QStringList{"T", "^M6", "", ""} << false << false << QStringList{"T1 M6"}
            << QStringList{"41111"};
        // "T1" lacks "M6", and "G0 T3 M6" holds the rejected "G0", so only "T2 M6" is coloured.
        QTest::newRow("line contains and not contain")
            << true << QStringList{"T", "", "M6", "G0"} << false << false << QStringList{"T1", "T2 M6", "G0 T3 M6"}
            << QStringList{"00", "41111", "00000000"};
        // "T1" fails the contains rule, "T5 H3" holds H3 rather than H2, and "G0 H2" has no "T".
        // So "T3 H2" is the first line that qualifies, and the single item colours only that line.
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
        // "O1001 (BRACKET OP1)" has 19 characters. The value "O1001" ends at the first blank, and
        // everything after that blank stays 0.
        QTest::newRow("end text of one blank cuts at the blank")
            << false << QStringList{"O", " ", "", ""} << true << false << QStringList{"O1001 (BRACKET OP1)"}
            << QStringList{"1111140000000000000"};
        QTest::newRow("end text in quotes cuts inside them") << false << QStringList{"T", "' M'", "", ""} << false
                                                             << false << t1 << QStringList{"41111440"};
        // An empty first alternative in ";M6" makes the whole contains rule no condition, so lines
        // without "M6" are coloured too.
        QTest::newRow("line contains without a first alternative is no condition")
            << true << QStringList{"T", "", ";M6", ""} << false << false << QStringList{"T1", "G0 T2"}
            << QStringList{"41", "00041"};
        // The end text "D" already lies inside the start text "T1 D". The start text alone is
        // marked and the rest of the line stays 0.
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
        // The reference binds to the member inside rig.inputs, so the assignment on the next line
        // changes the rules that the preview reads.
        ItemControls& item = list ? rig.inputs.list : rig.inputs.single;
        item = rule_item(rules[0], inc_start, rules[2], rules[3], rules[1], inc_end);
        // A list item is drawn by highlight_editor_list and a single item by
        // highlight_editor_single. Both read from rig.inputs.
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
        // The line has 21 characters, one byte each in Latin-1, so 21 codes. The 4 at index 15
        // falls on the Ø.
        QTest::newRow("Latin-1 file") << true << o_stroke << "000000000000000411400";
        // In UTF-8, Ä and Ø take two bytes each, giving 23 codes; the Ø covers the two bytes at
        // indexes 16 and 17.
        QTest::newRow("UTF-8 file") << false << o_stroke << "00000000000000004411400";
        QTest::newRow("Latin-1 file, address rule of that letter")
            << true << QStringLiteral("^") + o_stroke + QStringLiteral("63") << "000000000000000044400";
        QTest::newRow("UTF-8 file, address rule of a letter of two bytes")
            << false << QStringLiteral("^") + o_stroke + QStringLiteral("63") << "00000000000000000044400";
    }
    void memo_and_preview_read_latin1_and_utf8_alike()
    {
        QFETCH(bool, latin1);
        // A line with two non-ASCII letters; the Ø is followed by "63", which the address rows
        // read as an address value.
        const QString line = QString::fromUtf8("T1 (PLANFR\u00c4SER \u00d863) X");
        PreviewRig rig;
        // Raw bytes are loaded in the chosen encoding, so the memo must decode them itself. A
        // trailing newline is added to end the single line.
        rig.memo.load_bytes((latin1 ? line.toLatin1() : line.toUtf8()) + "\n");
        // The highlight array is built after the bytes are loaded directly, so it has an entry for
        // the line.
        rig.layer.InitHighLightArray();
        // Both encodings must decode to the same text.
        QCOMPARE(rig.memo.text(0).trimmed(), line);
        QFETCH(QString, rule);
        // The single item runs from the rule up to the closing ")", and neither end is included.
        rig.inputs.single = rule_item(rule, false, {}, {}, QStringLiteral(")"), false);
        rig.items.highlight_editor_single();
        // QTEST compares the first line's codes with this row's "codes" column.
        QTEST(rig.codes().value(0), "codes");
    }

    void contains_eol_looks_for_text_alternatives_only_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("found");
        QTest::newRow("text alternative present") << "X;M6" << true;
        QTest::newRow("text alternative absent") << "X;M7" << false;
        // An address alternative is not searched for by contains_eol, even though "M6" is in the
        // line.
        QTest::newRow("address alternative present") << "^M6" << false;
        QTest::newRow("empty rule") << "" << false;
    }
    void contains_eol_looks_for_text_alternatives_only()
    {
        QFETCH(QString, rule);
        QFETCH(bool, found);
        value_list_type items;
        // set_values splits the rule text into the alternatives that contains_eol tests against
        // "T1 M6".
        set_values(items, rule);
        QCOMPARE(SinglePreview::contains_eol(items, "T1 M6"), found);
    }

    // ---- Dispatcher, idle editor, wait cursor ------------------------------------------------

    void do_editor_picks_the_preview_of_a_tab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("codes");
        // Tool sequence "T1 M3" to "M6" is shaded 6, and the tool item "T" colours its value "1"
        // over it. "O100" lies outside any sequence.
        QTest::newRow("tools tab: sequences and tool item") << 0 << QStringList{"61666", "66", "0000"};
        // The single item starts at "O", includes it, and ends at the first "0" of "O100". The
        // tool lines are cleared of the earlier yellow.
        QTest::newRow("items tab: single item") << 1 << QStringList{"00000", "00", "1140"};
        QTest::newRow("lists tab: list item") << 2 << QStringList{"00000", "11", "0000"};
        QTest::newRow("config tab: sequences") << 3 << QStringList{"66666", "66", "0000"};
        // A tab without a preview clears every colour, including the earlier yellow.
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
        // do_editor picks the preview for the given tab from the shared colouring and the two
        // preview objects.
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
        // While the editor is marked inactive, none of the four previews changes the existing
        // colours or sets a wait cursor.
        editor_inactive = true;
        rig.tools.highlight_editor_tools_section();
        rig.tools.highlight_editor_tools_item();
        rig.items.highlight_editor_single();
        rig.items.highlight_editor_list();
        // "33" is the yellow set above, left unchanged on both lines.
        QCOMPARE(rig.codes(), (QStringList{"33", "33"}));
        QCOMPARE(rig.inputs.waits, 0);
    }

    void wait_cursor_is_removed_when_reading_the_rules_fails()
    {
        // Inputs whose rule reading throws, so the preview fails after it has set the wait cursor.
        struct FailingInputs : FakeInputs {
            FormatConfigControls config_controls() const override { throw std::runtime_error("gone"); }
        } inputs;
        PreviewRig rig;
        rig.load({"T1"});
        // A separate ToolPreview is built on the rig's colouring but reads from the failing inputs
        // instead of rig.inputs.
        ToolPreview tools(rig.colouring, inputs);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tools.highlight_editor_tools_section());
        QCOMPARE(inputs.waits, 0);
        // Exactly two wait calls, one to set the cursor and one to remove it, are made even though
        // the exception escapes the preview.
        QCOMPARE(inputs.wait_calls, 2);
    }

    // ---- In the format window ----------------------------------------------------------------

    void typing_a_rule_recolours_the_window_memo()
    {
        // Five text lines are given, so each codes() result below has five entries, one per line.
        FormRig f("(ABC)\nT1 M3\nG0 X1\nM6\nO100\n");
        FormatWindow& w = f.open();
        // dynamic_cast to a reference throws std::bad_cast if the window's layer is not a
        // HighlightLayer, and that failure would end the test.
        auto& layer = dynamic_cast<HighlightLayer&>(*w.MyEditor->highlight_layer());
        // Reads the highlight array on each call, so every comparison sees the colours as they are
        // at that moment.
        auto codes = [&] {
            QStringList out;
            for (int i = 0; i < layer.FHighlightArray().count(); ++i)
                out << QString::fromLatin1(layer.FHighlightArray().entry(i).toByteArray());
            return out;
        };
        // Opened on the Config tab: the tool sequences.
        QCOMPARE(codes(), (QStringList{"00000", "66666", "66666", "66", "0000"}));
        // Switching to the tools tab alone recolours the memo, without any rule being edited.
        w.SettingsTabControl->setCurrentIndex(0);
        QCOMPARE(codes(), (QStringList{"00000", "61666", "66666", "66", "0000"}));
        w.ToolFieldStart->setFocus();
        // keyClicks sends the key to the focused field, appending "1" to the "T" already in it.
        QTest::keyClicks(w.ToolFieldStart, QStringLiteral("1"));  // "T1"
        QCOMPARE(w.ToolFieldStart->text(), QStringLiteral("T1"));
        // The new start text "T1" is drawn at once: "T1" excluded (44), then its value (111).
        QCOMPARE(codes(), (QStringList{"00000", "44111", "66666", "66", "0000"}));
        w.SettingsTabControl->setCurrentIndex(1);
        // Switching to the items tab clears the sequence shading and draws only the single item,
        // on the last line.
        QCOMPARE(codes(), (QStringList{"00000", "00000", "00000", "00", "4111"}));
        w.SettingsTabControl->setCurrentIndex(2);
        QCOMPARE(codes(), (QStringList{"41111", "00000", "00000", "00", "0000"}));
        w.ListStartText->setFocus();
        QTest::keyClicks(w.ListStartText, QStringLiteral("m"));  // "(M": matches nothing
        QCOMPARE(codes(), (QStringList{"00000", "00000", "00000", "00", "0000"}));
        // After all these recolourings no override cursor is left on the application.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPreviews)
#include "test_previews.moc"
