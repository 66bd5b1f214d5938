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
//
// Characters: a rule text is what the user typed, so its lengths (the 30-character limit, the
// three characters of the address and pattern forms) count its characters. An NC text is read
// as the format window's memo reads it: UTF-8 when the whole text is valid UTF-8, otherwise
// Latin-1, one character per byte (NcEncoding). A run turns its rules into bytes of the NC text's
// encoding once, so matching stays a byte search; a character Latin-1 cannot hold becomes a
// byte no line holds (LF), so an alternative holding it never matches such a text.
// The QStringView overloads serve the format editor, whose memo lines are QStrings; they count
// positions in UTF-16 code units and behave as the byte versions do on Latin-1 text. (They take
// QStringView, not QString, so a QByteArray or a literal argument picks the byte version.)

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

namespace qurlex {

// How an NC text's bytes are read as characters.
enum class NcEncoding : quint8 { utf8, latin1 };

// UTF-8 when the bytes are valid UTF-8 throughout (pure ASCII included), else Latin-1.
NcEncoding nc_encoding_of(QByteArrayView text);

// The alternatives of one rule text, entries 1 to 5 (an entry without an alternative is empty).
// A plain value: copy it freely. Each entry is classified once when it is set, so find() does
// no parsing per line.
class search_string_type {
public:
    static constexpr int entry_count = 5;

    // Entry n, 1-based (1 to 5), as bytes of encoding(); an n outside that range gives an empty
    // text.
    const QByteArray& entry(int n) const;
    // Entry 1 (the first alternative, which alone decides where a value is cut).
    QByteArrayView first() const { return entries_[0].text; }
    // Sets entry n from the characters of one alternative, turned into bytes of encoding().
    void set_entry(int n, QStringView text);
    // Sets entry n from bytes of encoding() (bytes that are not valid UTF-8 read as Latin-1).
    void set_entry(int n, QByteArrayView text);
    // Empties every entry; the entries set from now on are bytes of `encoding`.
    void clear(NcEncoding encoding = NcEncoding::utf8);
    NcEncoding encoding() const { return encoding_; }
    // No alternative at all (entry 1 empty). find() also treats entry 1 longer than 30 as none.
    bool empty() const { return entries_[0].text.isEmpty(); }
    // What find() treats as no condition: entry 1 empty or longer than 30 characters.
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
        qsizetype chars = 0;  // the alternative's length in characters
        double value = 0;     // address form: the value of its number text
        QByteArray key;       // what find looks for: the address letter, the pattern's first
                              // character, the plain text inside its quotes
    };
    static Entry classify(QStringView text, NcEncoding encoding);
    static qsizetype match(const Entry& e, QByteArrayView line, bool& stop);

    std::array<Entry, entry_count> entries_;
    NcEncoding encoding_ = NcEncoding::utf8;
};

// ---- Text helpers ----------------------------------------------------------------------------

// Text as bytes of an NC text's encoding (a character Latin-1 cannot hold becomes "?"), and
// bytes of an NC text read back as characters (every byte of a Latin-1 text survives).
QByteArray to_nc_bytes(QStringView text, NcEncoding encoding);
QString from_nc_bytes(QByteArrayView bytes, NcEncoding encoding);
// A rule's characters as bytes for matching in an NC text of `encoding`: a character Latin-1
// cannot hold becomes an LF, which no line holds.
QByteArray rule_bytes(QStringView text, NcEncoding encoding);
// The encoding of the format window's test text, as the memo reads it (set when the memo loads
// a text). The previews match their rules in it.
extern NcEncoding memo_encoding;
// A rule as bytes for matching in the memo's text: rule_bytes(text, memo_encoding).
QByteArray to_nc_bytes(QStringView text);
// Bytes read as their own encoding says (nc_encoding_of).
QString from_nc_bytes(QByteArrayView bytes);
// How many characters the bytes hold in `encoding` (a malformed UTF-8 byte counts as one).
qsizetype nc_char_count(QByteArrayView bytes, NcEncoding encoding);
// The length in bytes of the character starting at bytes[at] (at least 1, never past the end).
qsizetype nc_char_size(QByteArrayView bytes, qsizetype at, NcEncoding encoding);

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
// The QString form counts characters and makes bytes of `encoding`; the byte form reads bytes of
// `encoding` (or, without one, UTF-8 when they are valid UTF-8, else Latin-1) as characters.
void make_string_array(QByteArrayView text, search_string_type& items);
void make_string_array(QByteArrayView text, search_string_type& items, NcEncoding encoding);
void make_string_array(QStringView text, search_string_type& items, NcEncoding encoding = NcEncoding::utf8);

// Tests a line against items: 0 when items are no condition (entry 1 empty or longer than 30
// characters), -1 when no alternative matches, otherwise the 1-based position of the match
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
// The same for a letter of one or more bytes (a non-ASCII character in UTF-8).
double get_value(QByteArrayView letter, QByteArrayView text, qsizetype& count);

// The number text after the first occurrence of letter, blanks removed, not evaluated: the
// whole text when letter does not occur, empty when nothing (or no number character) follows.
QByteArray get_address_string(char letter, QByteArrayView text);
// The same as a piece of text where it can be (the number text holds no blank), else copied into
// `room`: a pass that reads many lines allocates nothing for most of them.
QByteArrayView get_address_string(char letter, QByteArrayView text, QByteArray& room);
// The same for a letter of several bytes (a non-ASCII character in UTF-8).
QByteArray get_address_string(QByteArrayView letter, QByteArrayView text);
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
// in the line and the pattern laid over it from there, character by character in `encoding`;
// each "@" takes the line's character under it, every other character takes nothing, places
// past the line's end give nothing ("T@@" on "T1234" gives "12", "T&@@" on "T0123" gives "12").
// Empty when the key is empty or absent.
QByteArray pattern_value(QByteArrayView line, QByteArrayView pattern, NcEncoding encoding = NcEncoding::utf8);

}  // namespace qurlex
