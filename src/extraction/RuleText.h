#pragma once
// Rule texts and line matching.
//
// A rule text holds up to five alternatives separated by ";". Each alternative is read in one of
// three forms when tested against an NC line:
//   address  "^", a letter and a number text (^T1, ^H12.5): the number after the letter's first
//            occurrence in the line has the same value;
//   pattern  three or more characters with "@" (T@@): the line holds the first character;
//   plain    anything else, one enclosing pair of single quotes removed: a substring of the line.
// An alternative in place 2 to 5 that is a lone "'" stands for ";". A rule whose first
// alternative is empty (or longer than 30 characters) is no condition.
//
// NC text is 8-bit: the matching routines work on bytes (QByteArrayView) and report 1-based byte
// positions. Comparison is exact and case-sensitive; "first occurrence" is the leftmost one.
// The QStringView overloads serve the format editor, whose memo lines are QStrings; they count
// positions in UTF-16 code units and behave as the byte versions do on Latin-1 text. (They take
// QStringView, not QString, so a QByteArray or a literal argument picks the byte version.)

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

namespace qurlex {

// The alternatives of one rule text, entries 1 to 5 (an entry without an alternative is empty).
// A plain value: copy it freely. Each entry is classified once when it is set, so find() does
// no parsing per line.
class search_string_type {
public:
    static constexpr int entry_count = 5;

    // Entry n, 1-based (1 to 5); an n outside that range gives an empty text.
    const QByteArray& entry(int n) const;
    // Entry 1 (the first alternative, which alone decides where a value is cut).
    QByteArrayView first() const { return entries_[0].text; }
    void set_entry(int n, QByteArrayView text);
    void clear();
    // No alternative at all (entry 1 empty). find() also treats entry 1 longer than 30 as none.
    bool empty() const { return entries_[0].text.isEmpty(); }
    // What find() treats as no condition: entry 1 empty or longer than 30 bytes.
    bool no_condition() const;
    // The text find() looks for in a line for entry n (1 to 5): an address entry's letter, a
    // pattern's first character, a plain entry's text inside its quotes. Empty for an empty
    // entry, a plain entry with nothing inside its quotes, and an n outside 1 to 5. A view into
    // the entry.
    QByteArrayView searched_text(int n) const;

    friend bool operator==(const search_string_type& a, const search_string_type& b);
    friend qsizetype find(const search_string_type& items, QByteArrayView line);

private:
    enum class Form : quint8 { empty, address, pattern, plain };
    struct Entry {
        QByteArray text;
        Form form = Form::empty;
        char letter = 0;         // address form: the address letter
        double value = 0;        // address form: the value of its number text
        qsizetype key_from = 0;  // the text find looks for is text.mid(key_from, key_size)
        qsizetype key_size = 0;
    };
    static Entry classify(QByteArrayView text);
    static qsizetype match(const Entry& e, QByteArrayView line, bool& stop);

    std::array<Entry, entry_count> entries_;
};

// ---- Text helpers ----------------------------------------------------------------------------

// Rule texts come from the settings database as QStrings and meet NC bytes as UTF-8; values cut
// from NC lines go back as UTF-8 when they are valid UTF-8 and as Latin-1 otherwise, so every
// byte of an 8-bit file survives.
QByteArray to_nc_bytes(QStringView text);
QString from_nc_bytes(QByteArrayView bytes);

// Every blank (U+0020) removed; other white space stays.
QByteArray delete_spaces(QByteArrayView text);
QString delete_spaces(QStringView text);

// Without one enclosing pair of single quotes ("'M6'" -> "M6"; a lone "'" -> empty); any other
// text unchanged. The byte version returns a view into text.
QByteArrayView delete_quotes(QByteArrayView text);
QString delete_quotes(QStringView text);

// How often c occurs in text.
qsizetype get_number_of(char c, QByteArrayView text);
qsizetype get_number_of(QChar c, QStringView text);

// ---- Rule texts ------------------------------------------------------------------------------

// Alternative n (1-based) of a rule text. Empty for n > 10, for n >= 2 when the text has nine or
// more ";" or fewer than n - 1, and for n < 1. For n >= 2 an alternative that is exactly "'"
// reads ";".
QByteArray strtok(int n, QByteArrayView text);
QString strtok(int n, QStringView text);

// Splits a rule text into items. A text without ";" goes whole into entry 1 (no quote or
// apostrophe handling); otherwise up to five alternatives by strtok, a trailing ";" adding none.
void make_string_array(QByteArrayView text, search_string_type& items);
void make_string_array(QStringView text, search_string_type& items);

// Tests a line against items: 0 when items are no condition (entry 1 empty or longer than 30
// bytes), -1 when no alternative matches, otherwise the 1-based position of the match
// (1 <= result <= line.size()). The first matching address or plain alternative ends the search;
// a matching pattern alternative records its position and a later match overrides it.
// Callers reject a line on < 0 for start, end and contains rules and on > 0 for not-contain.
qsizetype find(const search_string_type& items, QByteArrayView line);

// ---- Address values --------------------------------------------------------------------------

// The value of the number text after the first occurrence of letter in text: the run of blanks,
// digits, ".", "+", "-", "*" and "/" right after it, blanks removed, evaluated by Parse.
// Gives 0 when letter does not occur, -999 when nothing follows it, the run is empty or blank,
// or the run is not a well-formed expression, and 0 after a math error (2/0).
// count receives the run's length, blanks included (0 when the letter is absent).
double get_value(char letter, QByteArrayView text, qsizetype& count);
double get_value(QChar letter, QStringView text, qsizetype& count);

// The number text after the first occurrence of letter, blanks removed, not evaluated: the
// whole text when letter does not occur, empty when nothing (or no number character) follows.
QByteArray get_address_string(char letter, QByteArrayView text);
QString get_address_string(QChar letter, QStringView text);

// ---- Cutting values out of matched lines -----------------------------------------------------
// A line may pass its rule without the first alternative standing in it as written (another
// alternative matched, an address or quoted form, a start text over 30 characters, which is no
// condition). The cut is defined by the first alternative only; these routines never index
// outside the line and give an empty value when the start text does not stand in the line.

// 1-based position of the first occurrence of what in text; 0 when absent or what is empty.
qsizetype first_pos(QByteArrayView what, QByteArrayView text);

// The value between start text b1 and end text e1 of a line (the single, list and tool passes):
// from the first b1 up to (not including) the first e1, e1 searched from the line's start; to
// the end of the line when e1 is empty or absent; nothing when e1 starts at or before b1.
// Without include_begin the first b1.size() bytes of that are dropped; with include_end the e1
// found in the line is appended (also after nothing). Empty when b1 is empty or does not occur
// in the line.
QByteArray cut_value(QByteArrayView line, QByteArrayView b1, QByteArrayView e1,
                     bool include_begin, bool include_end);

// A tool item's start pattern laid over a line: the key (pattern without "@" and "&") is found
// in the line and the pattern laid over it from there; each "@" takes the line's byte under it,
// every other character takes nothing, bytes past the line's end give nothing ("T@@" on
// "T1234" gives "12", "T&@@" on "T0123" gives "12"). Empty when the key is empty or absent.
QByteArray pattern_value(QByteArrayView line, QByteArrayView pattern);

}  // namespace qurlex
