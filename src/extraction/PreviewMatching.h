#pragma once
// Rule matching for the format editor's previews.
//
// The previews colour exactly the characters a rule matches, so they need a 0-based position
// in the memo line together with the matched length; the extraction's find() gives neither.
// A rule text is parsed once into a value_list_type and then located in each line with
// pos_item. What matches is what the extraction's find() matches (the alternatives it reads,
// quotes and all, an address compared at the letter's first occurrence), so the preview
// colours what a run cuts; only the positions are the preview's own (0-based, with a length).
// Left as they were: a pattern ("T@@") is located at its first character and ends the search
// like any other alternative.
//
// Memo lines are the test text's bytes, so positions and lengths are byte counts. Rule texts
// arrive as QStrings from the edits and are turned into bytes of the memo text's reading
// (to_nc_bytes: UTF-8 or Latin-1, memo_encoding) as a run turns its rules into bytes of its NC
// text, so the preview shows what a run would match.

#include "extraction/RuleText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <array>

namespace qurlex {

// One alternative of a rule text.
struct value_record {
    qint32 value_type = 0;  // 0 empty entry, 1 text alternative, 2 address alternative
    char address = 0;       // address alternative: its letter (the null character when the letter
                            // takes several bytes, which s then holds); otherwise null
    double value = 0;       // address alternative: the number that must follow the letter
    QByteArray s;           // text alternative: the text searched for
};

constexpr qint32 value_empty = 0;
constexpr qint32 value_text = 1;
constexpr qint32 value_address = 2;

// The alternatives of one rule text in the order written, filled from the front without gaps;
// the remaining entries are empty. (Index 0 holds the first alternative.)
using value_list_type = std::array<value_record, 5>;

// Every entry empty.
void clear_array(value_list_type& items);

// Parses a rule text into items, from the alternatives the run reads (make_string_array): an
// address alternative when it begins with "^" and is longer than two characters ("^G0": letter
// G, value 0), otherwise a text alternative holding what the run searches for (the text inside
// one pair of enclosing quotes; a pattern's first character). Nothing is trimmed; empty
// alternatives are left out; a rule whose first alternative is empty gives no items (a lone
// "'" in place 2 to 5 stands for ";").
// The QStringView form turns the rule into bytes of the memo's text (to_nc_bytes, memo_encoding);
// the byte forms read bytes of `encoding` (without one: UTF-8 when valid, else Latin-1), so the
// lengths above count characters.
void set_values(value_list_type& items, QByteArrayView text);
void set_values(value_list_type& items, QByteArrayView text, NcEncoding encoding);
void set_values(value_list_type& items, QStringView text);

// The 0-based position at which the first alternative, in entry order, that matches the line
// matches it; -1 when none does (len is then untouched). On a match len receives the matched
// length:
//   text alternative            first occurrence of the text; len = its length (an empty text
//                               never matches)
//   address, letter G or M      the number after the letter's first occurrence equals the
//                               value: the index of that letter; len = the length of its
//                               number text
//   address, any other letter   the number after the letter's first occurrence equals the
//                               value: the index right after the letter; len = the length of
//                               the number text
// A number text is the run of blanks, digits, ".", "+", "-", "*" and "/" after the letter,
// blanks included, evaluated as get_value does; values are compared exactly.
qsizetype pos_item(const value_list_type& items, QByteArrayView line, qsizetype& len);

// One G or M word: the occurrence-th (1-based) occurrence of letter in the line, tested
// against the address alternatives of items written with that same letter. (pos_item looks at
// the first occurrence only, as the run does.) Returns the
// letter's 0-based index and sets len to its number text's length when the number after it
// equals one of their values; otherwise -1 with len 0.
qsizetype pos_multi_gcode_value(int occurrence, const value_list_type& items, char letter,
                                qsizetype& len, QByteArrayView line);

}  // namespace qurlex
