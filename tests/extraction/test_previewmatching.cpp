// The format editor's rule matching: parsing rule texts into alternatives and locating them in
// memo lines with 0-based positions and matched lengths.

#include "extraction/PreviewMatching.h"
#include "extraction/RuleText.h"

#include <QtTest>

using namespace qurlex;

namespace {

// The alternatives of a list as readable text: T:<s> for text, A:<letter><value> for address.
QStringList describe(const value_list_type& items)
{
    // Each record's value_type picks its form; records of any other type, such as value_empty, are
    // left out, so unused places add nothing and a rule with no alternatives describes as an empty
    // list.
    QStringList out;
    for (const value_record& r : items) {
        if (r.value_type == value_text)
            out << QStringLiteral("T:") + QString::fromLatin1(r.s);
        else if (r.value_type == value_address)
            out << QStringLiteral("A:%1%2").arg(QLatin1Char(r.address)).arg(r.value);
    }
    return out;
}

}  // namespace

class TestPreviewMatching : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a rule as typed in the editor with the alternatives set_values should leave,
    // in describe()'s notation.
    void set_values_parses_alternatives_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty rule has no alternative") << "" << QStringList{};
        QTest::newRow("blanks only are searched as written") << "   " << QStringList{"T:   "};
        QTest::newRow("single alternative is not trimmed") << "  T1 \t" << QStringList{"T:  T1 \t"};
        QTest::newRow("alternatives with ; are not trimmed") << "T; D" << QStringList{"T:T", "T: D"};
        QTest::newRow("trailing ; adds nothing") << "A;B;" << QStringList{"T:A", "T:B"};
        QTest::newRow("empty middle alternative is skipped as the run skips it") << "A;;B"
                                                                                 << QStringList{"T:A", "T:B"};
        // The empty alternative still takes one of the five places, so A, the empty one, B, C and
        // D fill them and E is dropped; describe() then skips the empty record.
        QTest::newRow("fifth place counts an empty alternative") << "A;;B;C;D;E"
                                                                 << QStringList{"T:A", "T:B", "T:C", "T:D"};
        QTest::newRow("quotes enclose the searched text") << "' M6'" << QStringList{"T: M6"};
        QTest::newRow("pattern searches its first character") << "T@@" << QStringList{"T:T"};
        // A rule that starts with ";" yields no alternatives at all, even though "A" follows.
        QTest::newRow("empty first alternative gives nothing") << ";A" << QStringList{};
        QTest::newRow("seven alternatives keep five")
            << "A;B;C;D;E;F;G" << QStringList{"T:A", "T:B", "T:C", "T:D", "T:E"};
        QTest::newRow("two characters are text") << "^G" << QStringList{"T:^G"};
        QTest::newRow("address alternative") << "^G0" << QStringList{"A:G0"};
        // The text after the address letter is evaluated as an expression: 2*3 gives 6.
        QTest::newRow("address with expression") << "^H2*3" << QStringList{"A:H6"};
        QTest::newRow("address among texts") << "X;^T12;M6" << QStringList{"T:X", "A:T12", "T:M6"};
        // An apostrophe standing alone as a later alternative is read as a ";" to search for.
        QTest::newRow("lone apostrophe later is ;") << "X;'" << QStringList{"T:X", "T:;"};
        QTest::newRow("enclosing quotes are removed as a run removes them") << "'M6'" << QStringList{"T:M6"};
        QTest::newRow("quoted blank is a blank") << "X;' '" << QStringList{"T:X", "T: "};
        QTest::newRow("no 30 character limit")
            << "ABCDEFGHIJABCDEFGHIJABCDEFGHIJK" << QStringList{"T:ABCDEFGHIJABCDEFGHIJABCDEFGHIJK"};
    }
    void set_values_parses_alternatives()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, expected);
        value_list_type items;
        // Place 4 is the fifth and last place; it is filled before parsing so that any rule with
        // fewer alternatives shows "old" unless set_values clears every place first.
        items[4].value_type = value_text;  // an earlier parse must not survive
        items[4].s = "old";
        set_values(items, rule);
        QCOMPARE(describe(items), expected);
    }

    // After a parse that fills all five places, clear_array must reset every field of every
    // record, not just the type.
    void clear_array_empties_every_entry()
    {
        value_list_type items;
        set_values(items, QStringLiteral("^T1;A;B;C;D"));
        clear_array(items);
        for (const value_record& r : items) {
            QCOMPARE(r.value_type, value_empty);
            QCOMPARE(r.address, '\0');
            QCOMPARE(r.value, 0.0);
            QVERIFY(r.s.isEmpty());
        }
    }

    // pos is the 0-based position pos_item reports and len the length it reports; -1 with len -7
    // means no match and the length untouched, since -7 is the value the test puts in got_len
    // beforehand.
    void pos_item_positions_and_lengths_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("len");
        // For a T address the position is that of the digit after T: T is at index 4, so 5, with
        // length 2.
        QTest::newRow("address gives the digit after T") << "^T1" << QByteArray("N10 T1 M6") << 5 << 2;
        // Only the first M word on the line is compared; M3 differs from 6, so the later M6 is not
        // tried.
        QTest::newRow("a later M word does not count, as in the run") << "^M6" << QByteArray("G0 M3 M6") << -1 << -7;
        QTest::newRow("first M word matches") << "^M3" << QByteArray("G0 M3 M6") << 3 << 2;
        // For a G address the position is that of the G itself; numbers compare by value, so 01
        // equals 1.
        QTest::newRow("G1 matches G01") << "^G1" << QByteArray("G01 X5") << 0 << 3;
        QTest::newRow("a later G word does not count, as in the run") << "^G43" << QByteArray("G0 G43 H1") << -1 << -7;
        QTest::newRow("T1 matches T01") << "^T1" << QByteArray("T01 M6") << 1 << 3;
        QTest::newRow("T1 matches T1.0") << "^T1" << QByteArray("T1.0") << 1 << 3;
        QTest::newRow("T1 does not match T1.5") << "^T1" << QByteArray("T1.5") << -1 << -7;
        QTest::newRow("only the first T is compared") << "^T2" << QByteArray("T1 T2") << -1 << -7;
        QTest::newRow("absent letter") << "^T1" << QByteArray("G0 X1") << -1 << -7;
        QTest::newRow("text alternative") << "M6" << QByteArray("G0 M6") << 3 << 2;
        QTest::newRow("second alternative matches") << "X;^G0" << QByteArray("G0") << 0 << 1;
        QTest::newRow("entry order decides") << "M6;G0" << QByteArray("G0 M6") << 3 << 2;
        QTest::newRow("case sensitive") << "m6" << QByteArray("M6") << -1 << -7;
        QTest::newRow("empty rule matches nothing") << "" << QByteArray("T1") << -1 << -7;
        // A rule of one blank finds the first blank of the line, at index 5.
        QTest::newRow("rule of blanks matches blanks") << " " << QByteArray("O1001 (BRACKET OP1)") << 5 << 1;
        QTest::newRow("rule of two blanks needs two blanks") << "  " << QByteArray("T1 M6") << -1 << -7;
        // A number that cannot be read on either side compares equal, giving position 1 and length
        // 0.
        QTest::newRow("unreadable numbers compare equal") << "^TX" << QByteArray("TOOL") << 1 << 0;
        QTest::newRow("quoted text is searched inside its quotes") << "'M6'" << QByteArray("G0 M6") << 3 << 2;
        QTest::newRow("quoted bracket") << "')'" << QByteArray("(DRILL) X") << 6 << 1;
        QTest::newRow("quoted blank, trimmed alone, still a blank") << "' '" << QByteArray("T1 M6") << 2 << 1;
        // The second alternative keeps its leading blank, so " M6" is found at index 2 with length
        // 3.
        QTest::newRow("untrimmed second alternative") << "X; M6" << QByteArray("G0 M6") << 2 << 3;
        QTest::newRow("G word never matches an M alternative") << "^G0;^M3" << QByteArray("G3 X1") << -1 << -7;
        QTest::newRow("G word matches another G alternative") << "^G0;^G3" << QByteArray("G3 X1") << 0 << 2;
        // A T with nothing after it gives no match.
        QTest::newRow("address at the end of the line") << "^T1" << QByteArray("N5 T") << -1 << -7;
    }
    void pos_item_positions_and_lengths()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, line);
        QFETCH(int, pos);
        QFETCH(int, len);
        value_list_type items;
        set_values(items, rule);
        // Starts at the sentinel so a row can tell whether pos_item wrote a length.
        qsizetype got_len = -7;
        QCOMPARE(int(pos_item(items, line, got_len)), pos);
        QCOMPARE(int(got_len), len);
    }

    // Each row tests one occurrence of M in "G0 M3 M6" against the rule "^M6"; unlike pos_item, a
    // miss sets the length to 0.
    void pos_multi_gcode_value_tests_one_occurrence_data()
    {
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("len");
        QTest::newRow("first M is M3") << 1 << -1 << 0;
        // The second M is at index 6 and its value 6 equals the rule's, length 1.
        QTest::newRow("second M is M6") << 2 << 6 << 1;
        QTest::newRow("no third M") << 3 << -1 << 0;
        // Occurrence 0 and occurrence 3 both find nothing.
        QTest::newRow("occurrence zero") << 0 << -1 << 0;
    }
    void pos_multi_gcode_value_tests_one_occurrence()
    {
        QFETCH(int, occurrence);
        QFETCH(int, pos);
        QFETCH(int, len);
        value_list_type items;
        set_values(items, QStringLiteral("^M6"));
        qsizetype got_len = -7;
        QCOMPARE(int(pos_multi_gcode_value(occurrence, items, 'M', got_len, QByteArrayView("G0 M3 M6"))), pos);
        QCOMPARE(int(got_len), len);
    }

    // The memo's text in either reading: an address rule with a non-ASCII letter compares the
    // number after that letter, and "^" with one non-ASCII letter is two characters, so text.
    void address_letters_count_as_characters_data()
    {
        QTest::addColumn<bool>("latin1");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("found");
        // Every row is added once per reading, so each case runs under Latin-1 and under UTF-8.
        for (const bool latin1 : {true, false}) {
            const char* reading = latin1 ? "Latin-1" : "UTF-8";
            QTest::addRow("%s: other number after the letter", reading)
                << latin1 << QString::fromUtf8("^\u00d85") << QString::fromUtf8("X \u00d87") << false;
            QTest::addRow("%s: same number after the letter", reading)
                << latin1 << QString::fromUtf8("^\u00d85") << QString::fromUtf8("X \u00d85.0") << true;
            QTest::addRow("%s: two characters are text", reading)
                << latin1 << QString::fromUtf8("^\u00d8") << QString::fromUtf8("A^\u00d8") << true;
        }
    }
    void address_letters_count_as_characters()
    {
        QFETCH(bool, latin1);
        QFETCH(QString, rule);
        QFETCH(QString, line);
        const NcEncoding encoding = latin1 ? NcEncoding::latin1 : NcEncoding::utf8;
        // memo_encoding is global; it is switched only around set_values so the rule is parsed in
        // the chosen reading, then restored so later tests see the value they started with.
        const NcEncoding saved = memo_encoding;
        memo_encoding = encoding;
        value_list_type items;
        set_values(items, rule);
        memo_encoding = saved;
        qsizetype len = 0;
        // The line is turned into bytes in the same encoding, and the match result is compared
        // with the row's "found" column.
        QTEST(pos_item(items, to_nc_bytes(line, encoding), len) >= 0, "found");
    }
    // The preview matches a line exactly when the run's find() does, for every kind of rule.
    void preview_matches_where_the_run_matches()
    {
        // The rules cover blanks, leading and trailing blanks, quotes, empty alternatives, a lone
        // apostrophe, addresses, patterns with @ and several alternatives.
        const QStringList rules{" ", "  ", " M6", "M6 ", "'M6'", "' M6'", "A;;M6", "X;'", "^M6", "^M3", "^G43",
                                "^G0;^G43", "^T1", "^T1;^D2", "T@@", "X;M@@", "(;)", "M6;M06", "^TX"};
        const QList<QByteArray> lines{"G0 M3 M6", "T1 M6", "N10 T01 M06", "G0 G43 H1", "D2 M6", "O1001 (BRACKET OP1)",
                                      "X1;Y2", "TOOL CHANGE", "M6", ""};
        for (const QString& rule : rules) {
            search_string_type run;
            // The run's search strings are built from the same rule text; find() returning above
            // zero counts as a match, while pos_item counts any position from zero up.
            make_string_array(QStringView(rule), run);
            value_list_type items;
            set_values(items, rule);
            for (const QByteArray& line : lines) {
                qsizetype len = 0;
                const bool preview = pos_item(items, line, len) >= 0;
                const bool extracted = find(run, line) > 0;
                QVERIFY2(preview == extracted, qPrintable(QStringLiteral("rule \"%1\" on \"%2\": preview %3, run %4")
                                                               .arg(rule, QString::fromLatin1(line))
                                                               .arg(preview)
                                                               .arg(extracted)));
            }
        }
    }

    void rule_text_is_matched_as_nc_bytes()
    {
        // The memo holds the file's bytes; a rule typed with a non-ASCII letter matches the
        // UTF-8 bytes of a UTF-8 file, as the extraction does.
        value_list_type items;
        set_values(items, QStringLiteral("\u00D8"));
        qsizetype len = 0;
        // The line holds the letter as its two UTF-8 bytes after "(D ", so the match starts at
        // byte 3 and its length counts both bytes.
        QCOMPARE(int(pos_item(items, QByteArrayView("(D \xC3\x98 10)"), len)), 3);
        QCOMPARE(int(len), 2);
    }
};

QTEST_GUILESS_MAIN(TestPreviewMatching)
#include "test_previewmatching.moc"
