#pragma once
// Arithmetic evaluator for the number texts that follow an address letter in an NC line.
//
// A table-driven LR shift-reduce parser (27 states, 14 productions) that evaluates while it
// parses: + - * /, a right-associative power "^", unary minus, parentheses, decimal numbers with
// an optional upper-case exponent ("1.5E-3") and twelve upper-case functions whose angles are in
// degrees (ABS ATAN TAN COTAN COS EXP LN ROUND SIN SQRT SQR TRUNC).
//
// Every call works on a parser object of its own, so Parse is re-entrant and thread-safe.

#include <QtGlobal>
#include <string_view>

class QString;

namespace qurlex {

// The attribute word Parse reports its outcome in.
enum ParseAttribute : quint16 {
    parse_syntax_error = 0,  // includes an expression too deep for the 20-entry parse stack
    parse_value = 1,
    parse_math_error = 5,    // well formed, but a numeric operation failed; the value is 0
    parse_empty = 9,         // nothing left once blanks are removed
};

// Evaluates text after removing every blank (U+0020; other white space stays and is a bad
// token). Returns the value when attribute is parse_value and 0 for every other attribute.
// A syntax error outranks a math error. Besides the documented limits, any intermediate result
// or number text that is not a finite double (1E999, 1E300*1E300, COTAN(0)) is a math error.
double Parse(std::string_view text, quint16& attribute);
// The same on a QString: characters above U+00FF are bad tokens, as every non-ASCII one is.
double Parse(const QString& text, quint16& attribute);

}  // namespace qurlex
