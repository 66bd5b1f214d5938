// Rule texts, line matching, address values and cutting values out of matched lines.

#include "extraction/RuleText.h"

#include <QtTest>

using namespace qurlex;

namespace {

// Exercises the rule-text helpers with QtTest data-driven slots: each *_data slot builds named
// rows and its partner slot fetches them and compares. A rule text is split into a fixed-size
// search_string_type by make_string_array, then find reports where a line matches it; address
// values, quote and blank removal, and the cutting of values out of matched lines are checked
// alongside. Most checks run both the byte-view and the QString overload to hold them to the same
// result.
QList<QByteArray> entries_of(const search_string_type& items)
{
    QList<QByteArray> out;
    // Entries are numbered from 1, so the loop runs from 1 to entry_count inclusive; reading every
    // entry, empty ones too, lets a comparison catch stale or misplaced entries.
    for (int n = 1; n <= search_string_type::entry_count; ++n)
        out << items.entry(n);
    return out;
}

QList<QByteArray> five(std::initializer_list<QByteArray> given)
{
    // Pads the listed entries with empty arrays up to entry_count, so a row lists only the
    // alternatives it cares about; a list already longer than entry_count is left as is.
    QList<QByteArray> out(given);
    while (out.size() < search_string_type::entry_count)
        out << QByteArray();
    return out;
}

qsizetype find_in(const QByteArray& rule, const QByteArray& line)
{
    // The result is find's: 0 when the rule sets no condition, -1 for no match, otherwise a
    // 1-based position, e.g. "M6" in "N10 T1 M6" starts at index 7 and gives 8.
    search_string_type items;
    make_string_array(QByteArrayView(rule), items);
    return find(items, line);
}

}  // namespace

class TestRuleText : public QObject {
    Q_OBJECT

private slots:
    void make_string_array_splits_data();
    void make_string_array_splits();
    void strtok_picks_data();
    void strtok_picks();
    void find_matches_data();
    void find_matches();
    void find_result_stays_inside_the_line();
    void rule_texts_from_the_database_match_utf8_lines();
    void rule_lengths_count_characters_data();
    void rule_lengths_count_characters();
    void pattern_value_takes_characters();
    void get_value_reads_data();
    void get_value_reads();
    void get_address_string_reads_data();
    void get_address_string_reads();
    void delete_quotes_removes_one_pair_data();
    void delete_quotes_removes_one_pair();
    void small_helpers();
    void nc_bytes_round_trip();
    void cut_value_cuts_data();
    void cut_value_cuts();
    void pattern_value_lays_pattern_data();
    void pattern_value_lays_pattern();
};

// ---- make_string_array and strtok ------------------------------------------------------------

void TestRuleText::make_string_array_splits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("entries");

    QTest::newRow("empty text") << QByteArray() << five({});
    QTest::newRow("one alternative") << QByteArray("T") << five({"T"});
    // A trailing semicolon closes the last alternative without opening an empty one, while a
    // leading or doubled semicolon does open an empty entry.
    QTest::newRow("trailing semicolon adds none") << QByteArray("A;B;") << five({"A", "B"});
    QTest::newRow("leading semicolon") << QByteArray(";A") << five({"", "A"});
    QTest::newRow("lone semicolon") << QByteArray(";") << five({});
    QTest::newRow("empty alternative in the middle") << QByteArray("A;;B") << five({"A", "", "B"});
    // Only the first entry_count alternatives are kept; the sixth is dropped without notice.
    QTest::newRow("sixth alternative dropped") << QByteArray("A;B;C;D;E;F")
                                               << five({"A", "B", "C", "D", "E"});
    QTest::newRow("eight semicolons keep five") << QByteArray("A;B;C;D;E;F;G;H;I")
                                                << five({"A", "B", "C", "D", "E"});
    // Up to eight semicolons are split normally, but with nine only the first alternative is
    // filled and every other entry stays empty; strtok behaves the same way.
    QTest::newRow("nine semicolons keep the first") << QByteArray("A;B;C;D;E;F;G;H;I;J")
                                                    << five({"A"});
    // An apostrophe standing alone in place 2 or later reads as a literal semicolon, the way to
    // put ';' into an alternative; in place 1, or beside other characters, it stays an apostrophe.
    QTest::newRow("apostrophe in place 2 is a semicolon") << QByteArray("X;'") << five({"X", ";"});
    QTest::newRow("lone apostrophe stays") << QByteArray("'") << five({"'"});
    QTest::newRow("apostrophe in place 1 stays") << QByteArray("';A") << five({"'", "A"});
    // Blanks around a semicolon stay in the entries, and matching depends on them.
    QTest::newRow("no trimming") << QByteArray("T1 ; M6") << five({"T1 ", " M6"});
    // Quotes survive the split; find strips one outer pair when it matches.
    QTest::newRow("quotes kept in the entry") << QByteArray("' M6';'A'") << five({"' M6'", "'A'"});
}

void TestRuleText::make_string_array_splits()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, entries);

    search_string_type items;
    // Entry 3 is filled first to prove that make_string_array overwrites every entry, not only the
    // ones the text fills.
    items.set_entry(3, "stale");
    make_string_array(QByteArrayView(text), items);
    QCOMPARE(entries_of(items), entries);

    search_string_type from_string;
    // The QString overload on the Latin-1 form of the same text must give an equal array.
    make_string_array(QString::fromLatin1(text), from_string);
    QVERIFY(from_string == items);
}

void TestRuleText::strtok_picks_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // strtok returns the n-th semicolon-separated piece counting from 1; an n of 0 or past the
    // last piece gives an empty result.
    QTest::newRow("first of two") << 1 << QByteArray("A;B") << QByteArray("A");
    QTest::newRow("first without semicolon") << 1 << QByteArray("AB") << QByteArray("AB");
    QTest::newRow("second without semicolon") << 2 << QByteArray("AB") << QByteArray();
    QTest::newRow("second of two") << 2 << QByteArray("A;B") << QByteArray("B");
    QTest::newRow("third of two") << 3 << QByteArray("A;B") << QByteArray();
    QTest::newRow("after a trailing semicolon") << 3 << QByteArray("A;B;") << QByteArray();
    // In "A;';B" the second piece is the lone apostrophe, which reads as ";".
    QTest::newRow("apostrophe reads semicolon") << 2 << QByteArray("A;';B") << QByteArray(";");
    QTest::newRow("apostrophe first stays") << 1 << QByteArray("';B") << QByteArray("'");
    QTest::newRow("two apostrophes stay") << 2 << QByteArray("A;''") << QByteArray("''");
    // Eight semicolons allow nine pieces, so the ninth is "9" and the tenth is empty.
    QTest::newRow("ninth of eight semicolons") << 9 << QByteArray("1;2;3;4;5;6;7;8;9")
                                               << QByteArray("9");
    QTest::newRow("tenth of eight semicolons") << 10 << QByteArray("1;2;3;4;5;6;7;8;9")
                                               << QByteArray();
    // With nine semicolons only the first piece can be read.
    QTest::newRow("second with nine semicolons") << 2 << QByteArray("1;2;3;4;5;6;7;8;9;10")
                                                 << QByteArray();
    QTest::newRow("first with nine semicolons") << 1 << QByteArray("1;2;3;4;5;6;7;8;9;10")
                                                << QByteArray("1");
    QTest::newRow("eleventh") << 11 << QByteArray("A;B") << QByteArray();
    QTest::newRow("zeroth") << 0 << QByteArray("A;B") << QByteArray();
}

void TestRuleText::strtok_picks()
{
    QFETCH(int, n);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    QCOMPARE(strtok(n, QByteArrayView(text)), expected);
    QCOMPARE(strtok(n, QString::fromLatin1(text)), QString::fromLatin1(expected));
}

// ---- find ------------------------------------------------------------------------------------

void TestRuleText::find_matches_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qsizetype>("expected");

    // A first alternative of up to 30 characters is a condition; at 31 or more the whole rule
    // counts as no condition and find returns 0 whatever the line, while later alternatives have
    // no such limit.
    const QByteArray thirty(30, 'x');
    auto row = [](const char* name, const QByteArray& rule, const QByteArray& line, qsizetype r) {
        QTest::newRow(name) << rule << line << r;
    };
    row("empty rule is no condition", "", "T1", 0);
    // An empty first alternative makes find return 0 even though the line holds the second
    // alternative.
    row("empty first alternative is no condition", ";A", "A", 0);
    row("lone semicolon is no condition", ";", "A", 0);
    // The thirty x's start at index 2 of "--xxx…", so the 1-based result is 3.
    row("first alternative of 30 is a condition", thirty, "--" + thirty, 3);
    row("first alternative of 31 is no condition", thirty + "y", "nothing", 0);
    row("long later alternative has no limit", "Q;" + thirty + "y", "-" + thirty + "y", 2);
    row("plain text", "M6", "N10 T1 M6", 8);
    row("plain text is case-sensitive", "M6", "m6", -1);
    row("no match", "M6", "N10 T1", -1);
    row("empty line", "M6", "", -1);
    // "M3" is absent and "M6" starts at index 4 of "N10 M6", giving 5.
    row("second alternative matches", "M3;M6", "N10 M6", 5);
    // "F" is the sixth alternative, dropped at the split, so nothing matches.
    row("alternatives dropped after the fifth", "A;B;C;D;E;F", "F", -1);
    row("fifth alternative matches", "A;B;C;D;E;F", "xE", 2);
    // The form "^" letter number reads the number after the letter in the line and compares it by
    // value, returning the letter's position: "D2 M6" gives 1.
    row("address second alternative", "^T1;^D2", "D2 M6", 1);
    // T01 and T1.0 both read as 1 and match; T12 does not.
    row("address with leading zero", "^T1", "T01 M6", 1);
    row("address with decimals", "^T1", "T1.0", 1);
    row("address unequal number", "^T1", "T12", -1);
    // Only the first G of the line is read; its value 0 differs from 43, so the later "G43" is
    // never seen.
    row("address compares only the first letter", "^G43", "G0 G43 H1", -1);
    // The rule's number and the line's number after T are both unreadable, and two unreadable
    // values compare equal, matching at 1.
    row("address both unreadable", "^TX", "TOOL CHANGE", 1);
    // A letter with nothing after it is unreadable, which differs from the readable 1.
    row("address letter alone in line", "^T1", "T", -1);
    row("address letter absent", "^T1", "M6", -1);
    // The rule's number is an expression: "1+1" gives 2, equal to T2, and T sits at index 3,
    // giving 4.
    row("address with expression", "^T1+1", "N5 T2", 4);
    row("address number with blank", "^T 1", "T1", 1);
    // A matching address stops the search, so the result is T's position 4, although "M6" stands
    // earlier in the line.
    row("address ends the search first", "^T1;M6", "M6 T1", 4);
    // When the address fails, the search goes on: "M6" starts at index 3 of "T2 M6", giving 4.
    row("address fails then plain", "^T1;M6", "T2 M6", 4);
    // A pattern entry matches at its leading character: T at index 4 of "N10 T12" gives 5.
    row("pattern alone gives its first character", "T@@", "N10 T12", 5);
    // A later plain alternative that matches wins over an earlier pattern: "M6" at index 8 gives
    // 9.
    row("pattern then plain gives the plain", "T@@;M6", "N10 T12 M6", 9);
    // A plain match ends the search, so the pattern "X@@" at position 1 is not tried.
    row("plain before pattern ends the search", "M6;X@@", "X1 M6", 4);
    // A later pattern match overrides an earlier one: X at position 1 replaces T at 4.
    row("later pattern overrides", "T@@;X@@", "X1 T2", 1);
    row("pattern without its character", "T@@", "M6", -1);
    // An entry of only two characters is plain text even with a caret or at sign, so "^T" is found
    // literally at 2.
    row("two characters with caret are plain", "^T", "A^T", 2);
    row("two characters with at sign are plain", "T@", "XT@", 2);
    row("quoted text", "'M6'", "N10 M6", 5);
    // One outer pair of quotes is removed and the inner blank kept: " M6" starts at index 3 of
    // "N10 M6", giving 4.
    row("quoted text keeps its blank", "' M6'", "N10 M6", 4);
    row("quoted blank not in line", "' M6'", "M6", -1);
    // Stripping the quotes leaves an empty text, which never matches; the result is -1, not the 0
    // of an empty rule.
    row("lone apostrophe never matches", "'", "'", -1);
    // The second entry is ";", found at index 1 of "A;B", giving 2.
    row("apostrophe stands for semicolon", "X;'", "A;B", 2);
    // Apostrophes not at both ends are ordinary characters.
    row("unquoted entry with quotes inside", "A'B", "xA'B", 2);
}

void TestRuleText::find_matches()
{
    QFETCH(QByteArray, rule);
    QFETCH(QByteArray, line);
    QFETCH(qsizetype, expected);

    QCOMPARE(find_in(rule, line), expected);
    search_string_type items;
    make_string_array(QString::fromLatin1(rule), items);
    search_string_type copy = items;  // a plain value: copies match the same
    QCOMPARE(find(copy, line), expected);
}

// Whatever form matched, a positive result is a valid 1-based position in the line.
void TestRuleText::find_result_stays_inside_the_line()
{
    // The rules mix every form and the lines include edge texts of only a caret, at signs or a
    // semicolon; a positive result minus 1 must always be a valid index into the line.
    const QList<QByteArray> rules{"^T1", "T@@", "'M6'", "M6;T@@", "^TX", "X;'", "^^1", "^@@"};
    const QList<QByteArray> lines{"", "T", "M6", "T1", "N10 T1 M6", "^", "^1", ";", "@@"};
    for (const QByteArray& rule : rules)
        for (const QByteArray& line : lines) {
            const qsizetype r = find_in(rule, line);
            QVERIFY2(r >= -1 && r <= line.size(), rule + " / " + line);
        }
}

void TestRuleText::rule_texts_from_the_database_match_utf8_lines()
{
    search_string_type items;
    // Built from a QString without an encoding, the rule is matched against UTF-8 bytes: "("
    // starts at index 3, giving 4.
    make_string_array(QString::fromUtf8("(\u00d8"), items);
    QCOMPARE(find(items, QByteArray("T1 (\xc3\x98" "6 MILL)")), qsizetype(4));
}

// A rule's lengths are those of the text as typed, in characters, whichever encoding the NC
// text has; the NC line is given here as characters and turned into that encoding's bytes.
void TestRuleText::rule_lengths_count_characters_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("sign");  // of find: 0 no condition, -1 no match, 1 a match
    // The text is 30 characters but 31 bytes in UTF-8 because of the umlaut; the 30-character
    // limit counts characters, so it is still a condition.
    const QString skip = QString::fromUtf8("(WERKZEUGWECHSEL \u00dcBERSPRINGEN)");
    QTest::newRow("30 characters with an umlaut are a condition that matches") << skip << skip << 1;
    QTest::newRow("30 characters with an umlaut are a condition that fails") << skip << "(T1 FRAESER)" << -1;
    QTest::newRow("31 characters with an umlaut are no condition") << skip + "X" << "(T1 FRAESER)" << 0;
    // "Ä@" is two characters though three UTF-8 bytes, so it counts as plain text, not a pattern,
    // and is not found in "Ä5".
    QTest::newRow("two characters with @ are plain text, not a pattern")
        << QString::fromUtf8("\u00c4@") << QString::fromUtf8("\u00c45") << -1;
    QTest::newRow("two characters with @ match as written")
        << QString::fromUtf8("\u00c4@") << QString::fromUtf8("X \u00c4@") << 1;
    // The address letter may be non-ASCII; Ø7 is compared by its number, 7, against 5.
    QTest::newRow("address with a non-ASCII letter compares its number")
        << QString::fromUtf8("^\u00d85") << QString::fromUtf8("\u00d87") << -1;
    QTest::newRow("address with a non-ASCII letter matches its number")
        << QString::fromUtf8("^\u00d85") << QString::fromUtf8("T1 \u00d85.0") << 1;
    // The euro sign has no Latin-1 byte, so in Latin-1 the row falls back to expecting -1.
    QTest::newRow("character outside Latin-1 matches only where the text can hold it")
        << QString::fromUtf8("\u20ac") << QString::fromUtf8("\u20ac") << 1;
}

void TestRuleText::rule_lengths_count_characters()
{
    QFETCH(QString, rule);
    QFETCH(QString, line);
    QFETCH(int, sign);
    for (const NcEncoding encoding : {NcEncoding::utf8, NcEncoding::latin1}) {
        // held is false only when the line loses characters in Latin-1; then the expected sign
        // becomes -1, as the line's bytes cannot hold the rule's text.
        const bool held = encoding == NcEncoding::utf8 || line == QString::fromLatin1(line.toLatin1());
        search_string_type items;
        make_string_array(QStringView(rule), items, encoding);
        const qsizetype r = find(items, to_nc_bytes(line, encoding));
        const int expected = held ? sign : -1;
        // Only the sign of find is compared, since byte positions differ between the two
        // encodings.
        QVERIFY2((r > 0 ? 1 : r < 0 ? -1 : 0) == expected,
                 qPrintable(QStringLiteral("%1 in %2: %3").arg(rule, encoding == NcEncoding::utf8 ? "UTF-8" : "Latin-1")
                                .arg(r)));
    }
}

void TestRuleText::pattern_value_takes_characters()
{
    // The key Ø is followed by three @, which take three characters: "Ä12", where Ä is two bytes
    // in UTF-8 but one character.
    const QString line = QString::fromUtf8("N1 \u00d8\u00c412 X");
    const QString pattern = QString::fromUtf8("\u00d8@@@");
    for (const NcEncoding encoding : {NcEncoding::utf8, NcEncoding::latin1})
        QCOMPARE(from_nc_bytes(pattern_value(to_nc_bytes(line, encoding), to_nc_bytes(pattern, encoding), encoding),
                               encoding),
                 QString::fromUtf8("\u00c412"));
}

// ---- Address values --------------------------------------------------------------------------

void TestRuleText::get_value_reads_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<qsizetype>("count");

    // get_value reads the number after the first occurrence of the letter and sets count to the
    // characters read after it; blanks inside are skipped, so "T 1 2" gives 12 with a count of 4.
    QTest::newRow("blanks inside the number") << 'T' << QByteArray("T 1 2") << 12.0 << qsizetype(4);
    // -999 marks an unreadable number, while an absent letter gives 0; both leave a count of 0.
    QTest::newRow("letter alone") << 'T' << QByteArray("T") << -999.0 << qsizetype(0);
    QTest::newRow("letter absent") << 'D' << QByteArray("T1") << 0.0 << qsizetype(0);
    // The run is evaluated as an expression: "100*2" gives 200 over 5 characters.
    QTest::newRow("product") << 'F' << QByteArray("F100*2") << 200.0 << qsizetype(5);
    QTest::newRow("negative") << 'X' << QByteArray("X-2") << -2.0 << qsizetype(2);
    QTest::newRow("no number character") << 'T' << QByteArray("T=12") << -999.0 << qsizetype(0);
    // The count of 3 covers "12" and the blank after it.
    QTest::newRow("trailing blank counted") << 'T' << QByteArray("N10 T12 M6") << 12.0
                                            << qsizetype(3);
    QTest::newRow("first occurrence only") << 'G' << QByteArray("G0 G43") << 0.0 << qsizetype(2);
    // A math error such as division by zero reads 0, while a syntax error reads -999; both still
    // report the characters read.
    QTest::newRow("math error reads zero") << 'X' << QByteArray("X1/0") << 0.0 << qsizetype(3);
    QTest::newRow("syntax error unreadable") << 'X' << QByteArray("X--2") << -999.0
                                             << qsizetype(3);
    QTest::newRow("blanks only") << 'X' << QByteArray("X  Y") << -999.0 << qsizetype(2);
    QTest::newRow("stops at the next letter") << 'X' << QByteArray("X1.5Y2") << 1.5 << qsizetype(3);
    QTest::newRow("leading point") << 'X' << QByteArray("X.5") << 0.5 << qsizetype(2);
    // E is a letter, so it ends the run and "S1E3" reads 1 over a count of 1.
    QTest::newRow("exponent letter ends the run") << 'S' << QByteArray("S1E3") << 1.0
                                                  << qsizetype(1);
    QTest::newRow("letter twice in a row") << 'T' << QByteArray("TT1") << -999.0 << qsizetype(0);
    // A run of 102 characters is read whole, and the product with 0 gives 0.
    QTest::newRow("long run") << 'X' << QByteArray("X" + QByteArray(100, '1') + "*0") << 0.0
                              << qsizetype(102);
}

void TestRuleText::get_value_reads()
{
    QFETCH(char, letter);
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QFETCH(qsizetype, count);

    // The count is preset to -5 to show that get_value writes it on every path, the absent-letter
    // case included.
    qsizetype got_count = -5;
    QCOMPARE(get_value(letter, text, got_count), value);
    QCOMPARE(got_count, count);
    got_count = -5;
    QCOMPARE(get_value(QChar(letter), QString::fromLatin1(text), got_count), value);
    QCOMPARE(got_count, count);
}

void TestRuleText::get_address_string_reads_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // get_address_string returns the raw text after the letter with blanks removed and without
    // evaluating it; when the letter is absent, the whole text comes back.
    QTest::newRow("blanks removed") << 'T' << QByteArray("N10 T 05 M6") << QByteArray("05");
    QTest::newRow("letter absent gives the text") << 'T' << QByteArray("N10 M6")
                                                  << QByteArray("N10 M6");
    QTest::newRow("nothing after the letter") << 'T' << QByteArray("T") << QByteArray();
    QTest::newRow("no number character") << 'T' << QByteArray("T=5") << QByteArray();
    QTest::newRow("not evaluated") << 'X' << QByteArray("X-1.5*2Y2") << QByteArray("-1.5*2");
}

void TestRuleText::get_address_string_reads()
{
    QFETCH(char, letter);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    QCOMPARE(get_address_string(letter, text), expected);
    QByteArray room;
    // The overload given a buffer is read while room is still alive, and must equal the allocating
    // overload.
    QCOMPARE(get_address_string(letter, text, room).toByteArray(), expected);
    QCOMPARE(get_address_string(QChar(letter), QString::fromLatin1(text)),
             QString::fromLatin1(expected));
}

// ---- Small helpers ---------------------------------------------------------------------------

void TestRuleText::delete_quotes_removes_one_pair_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // One pair is removed only when the text starts and ends with an apostrophe; a lone apostrophe
    // counts as both ends and leaves an empty text.
    QTest::newRow("quoted") << QByteArray("'M6'") << QByteArray("M6");
    QTest::newRow("quoted with blank") << QByteArray("' M6'") << QByteArray(" M6");
    QTest::newRow("lone apostrophe") << QByteArray("'") << QByteArray();
    QTest::newRow("two apostrophes") << QByteArray("''") << QByteArray();
    QTest::newRow("only the outer pair") << QByteArray("'a'b'") << QByteArray("a'b");
    QTest::newRow("opening only") << QByteArray("'A") << QByteArray("'A");
    QTest::newRow("closing only") << QByteArray("A'") << QByteArray("A'");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestRuleText::delete_quotes_removes_one_pair()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    QCOMPARE(delete_quotes(QByteArrayView(text)).toByteArray(), expected);
    QCOMPARE(delete_quotes(QString::fromLatin1(text)), QString::fromLatin1(expected));
}

void TestRuleText::small_helpers()
{
    // delete_spaces drops blanks only; the tab stays.
    QCOMPARE(delete_spaces(QByteArrayView(" a b\t ")), QByteArray("ab\t"));
    QCOMPARE(delete_spaces(QStringLiteral(" a b\t ")), QStringLiteral("ab\t"));
    // get_number_of counts every occurrence, adjacent ones included: 3 in "A;B;;".
    QCOMPARE(get_number_of(';', QByteArrayView("A;B;;")), qsizetype(3));
    QCOMPARE(get_number_of(QChar(';'), QStringLiteral("A;B;;")), qsizetype(3));
    QCOMPARE(get_number_of(';', QByteArrayView("")), qsizetype(0));
    // first_pos is 1-based and gives 0 when the text is absent or empty, unlike find's -1.
    QCOMPARE(first_pos("M6", "N1 M6 M6"), qsizetype(4));
    QCOMPARE(first_pos("", "N1"), qsizetype(0));
    QCOMPARE(first_pos("M7", "N1 M6"), qsizetype(0));
}

void TestRuleText::nc_bytes_round_trip()
{
    // Without an encoding, from_nc_bytes reads valid UTF-8 as UTF-8 and otherwise falls back to
    // Latin-1, so the lone byte 0xD8 also gives Ø; to_nc_bytes writes UTF-8 by default.
    QCOMPARE(from_nc_bytes(QByteArrayView("T1 \xc3\x98" "6")), QString::fromUtf8("T1 \u00d86"));
    QCOMPARE(from_nc_bytes(QByteArrayView("T1 \xd8" "6")), QString::fromUtf8("T1 \u00d86"));
    QCOMPARE(to_nc_bytes(QString::fromUtf8("\u00d8")), QByteArray("\xc3\x98"));
}

// ---- Cutting values --------------------------------------------------------------------------

void TestRuleText::cut_value_cuts_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("b1");
    QTest::addColumn<QByteArray>("e1");
    QTest::addColumn<bool>("include_begin");
    QTest::addColumn<bool>("include_end");
    QTest::addColumn<QByteArray>("expected");

    auto row = [](const char* name, const QByteArray& line, const QByteArray& b1,
                  const QByteArray& e1, bool ib, bool ie, const QByteArray& expected) {
        QTest::newRow(name) << line << b1 << e1 << ib << ie << expected;
    };
    // cut_value takes the text after b1 up to e1, adding either when its flag is set; a missing
    // end runs to the end of the line.
    row("missing end runs to the end of line", "(DRILL 5MM", "(", ")", false, false, "DRILL 5MM");
    // The end text is searched from the line start, so X at index 0 lies before D and gives an
    // empty cut, or just "X" when the end is included.
    row("end before start gives empty", "X1 D5", "D", "X", false, false, "");
    row("end before start with end included", "X1 D5", "D", "X", false, true, "X");
    row("no end text", "N10 T12 M6", "T", "", false, false, "12 M6");
    row("no end text start included", "N10 T12 M6", "T", "", true, false, "T12 M6");
    row("between brackets", "T1 (DRILL)", "(", ")", false, false, "DRILL");
    row("between brackets both included", "T1 (DRILL)", "(", ")", true, true, "(DRILL)");
    // include_end adds nothing when the end text is absent.
    row("missing end is not appended", "T5", "T", "M", false, true, "5");
    row("longer start text", "(TOOL:5 DRILL)", "TOOL:", "", false, false, "5 DRILL)");
    row("longer start text included", "(TOOL:5 DRILL)", "TOOL:", "", true, false,
        "TOOL:5 DRILL)");
    // "OL" is found at index 2, inside "TOOL" itself, so the cut is empty.
    row("end found inside the start text", "TOOL 5", "TOOL", "OL", false, false, "");
    // The first M lies before T, so the cut is empty even though a later "M6" follows T.
    row("end searched from the line start, not the start text", "M6 T1 M6", "T", "M", false,
        false, "");
    // The start text does not stand in the line as written: nothing is cut.
    row("another alternative matched", "D2 M6", "T", "", false, false, "");
    // b1 is searched literally: quotes and the caret are not interpreted, so these start texts are
    // not found and nothing is cut.
    row("quoted start text", "N1 M6", "'M6'", "", true, false, "");
    row("address start text", "N1 T1", "^T1", "", true, true, "");
    row("start text longer than the line", "T1", "TOOL NUMBER", "", true, false, "");
    // An empty start text cuts nothing, even when the end text is present.
    row("empty start text", "T1", "", "1", true, true, "");
}

void TestRuleText::cut_value_cuts()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, b1);
    QFETCH(QByteArray, e1);
    QFETCH(bool, include_begin);
    QFETCH(bool, include_end);
    QFETCH(QByteArray, expected);

    QCOMPARE(cut_value(line, b1, e1, include_begin, include_end), expected);
}

void TestRuleText::pattern_value_lays_pattern_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("expected");

    // The key is the text before the first @ or &; after the key, each @ takes one line character
    // and each & skips one, so "T&@@" on "T0123" skips 0 and takes "12".
    QTest::newRow("at signs take characters") << QByteArray("T1234") << QByteArray("T@@")
                                              << QByteArray("12");
    QTest::newRow("ampersand skips one") << QByteArray("T0123") << QByteArray("T&@@")
                                         << QByteArray("12");
    QTest::newRow("key further in the line") << QByteArray("N10 T12 M6") << QByteArray("T@@")
                                             << QByteArray("12");
    // A pattern running past the end of the line takes only what is there.
    QTest::newRow("pattern past the end of line") << QByteArray("N5 T9") << QByteArray("T@@@@")
                                                  << QByteArray("9");
    QTest::newRow("key at the very end") << QByteArray("AT") << QByteArray("T@@") << QByteArray();
    QTest::newRow("key absent") << QByteArray("M6") << QByteArray("T@@") << QByteArray();
    // A pattern without a key gives nothing.
    QTest::newRow("key made only of at and ampersand") << QByteArray("T12") << QByteArray("@@&")
                                                       << QByteArray();
    QTest::newRow("key of several characters") << QByteArray("(T=07)") << QByteArray("T=@@")
                                               << QByteArray("07");
}

void TestRuleText::pattern_value_lays_pattern()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, expected);

    QCOMPARE(pattern_value(line, pattern), expected);
}

QTEST_GUILESS_MAIN(TestRuleText)
#include "test_ruletext.moc"
