/*
 * Evaluates an arithmetic text with a table-driven LR parser that computes while it parses. Parse
 * removes blanks and gives the text to a Parser of its own. run pushes state 0, then loops on the
 * ACTION row of the state on top and the scanned token. A shift puts the token on the stack and
 * scans the next one (NextToken, scan_number, IsFunc). A reduce pops a production's right side,
 * computes the left symbol's value (reduce_value, power, apply_function) and pushes it in the
 * state the GOTO table gives. A failed number or operation only sets math_error and goes on with
 * 0, so a later syntax error, which stops the loop, is still found.
 */
#include "extraction/ExpressionParser.h"

#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace qurlex {

namespace {

// Angles are in degrees; the factor is this decimal constant, not 180/pi, so results such as
// SIN(30) and ATAN(1) stay what users of earlier versions saw.
constexpr double degree_factor = 57.2957795131;
// Counts parse stack entries, the bottom state 0 included; a Push beyond it sets token_error, so
// an expression nested too deeply ends as a syntax error.
constexpr int stack_size = 20;

// The order is the column order of the ACTION table's shift arrays, and token_count sizes them;
// t_end comes once the input is used up, t_bad for any character or letter run that is no token.
enum Token : quint8 { t_plus, t_minus, t_times, t_divide, t_power, t_open, t_close,
                      t_number, t_function, t_end, t_bad, token_count };

// The order is the row order of goto_table. The grammar, read from the tables: expression is
// expression + term, expression - term or term; term is term * power, term / power or power; power
// is signed ^ power or signed; signed is - operand or operand; operand is primary; primary is (
// expression ), a number or function ( expression ). So a sign takes only an operand after it
// ("--5" is a syntax error) and binds tighter than ^.
enum Symbol : quint8 { s_expression, s_term, s_power, s_signed, s_operand, s_primary };

// ---- Functions -------------------------------------------------------------------------------

// Each returns false on a math error (out is then left alone).
using Apply = bool (*)(double x, double& out);

bool f_abs(double x, double& out) { out = std::fabs(x); return true; }
bool f_atan(double x, double& out) { out = std::atan(x) * degree_factor; return true; }
bool f_tan(double x, double& out) { out = std::tan(x / degree_factor); return true; }
// COTAN(0) divides by tan(0) = 0; the infinity is caught in Reduce and becomes a math error.
bool f_cotan(double x, double& out) { out = 1.0 / std::tan(x / degree_factor); return true; }
bool f_cos(double x, double& out) { out = std::cos(x / degree_factor); return true; }
bool f_sin(double x, double& out) { out = std::sin(x / degree_factor); return true; }

bool f_exp(double x, double& out)
{
    // Bounding the argument to -88 .. 88 keeps the result well inside a double in both directions;
    // outside it EXP is a math error.
    if (x < -88 || x > 88)
        return false;
    out = std::exp(x);
    return true;
}

bool f_ln(double x, double& out)
{
    // LN(0) and negative arguments are math errors.
    if (x <= 0)
        return false;
    out = std::log(x);
    return true;
}

bool f_sqrt(double x, double& out)
{
    if (x < 0)
        return false;
    out = std::sqrt(x);
    return true;
}

bool f_sqr(double x, double& out)
{
    // The bound keeps x*x at most 1E36.
    if (x < -1E18 || x > 1E18)
        return false;
    out = x * x;
    return true;
}

// Half goes to the even neighbour: nearbyint under the default rounding mode.
bool f_round(double x, double& out)
{
    // ROUND and TRUNC take only arguments from -1E9 to 1E9. ROUND(2.5) is 2 and ROUND(3.5) is 4.
    if (x < -1E9 || x > 1E9)
        return false;
    out = std::nearbyint(x);
    return true;
}

bool f_trunc(double x, double& out)
{
    if (x < -1E9 || x > 1E9)
        return false;
    out = std::trunc(x);
    return true;
}

// Pairs an upper-case name with its code; names are matched as exact prefixes of the input, case
// included.
struct Function {
    std::string_view name;
    Apply apply;
};

// Tried in this order: ATAN before TAN, COTAN before COS, SQRT before SQR.
constexpr std::array<Function, 12> functions{{
    {"ABS", f_abs}, {"ATAN", f_atan}, {"TAN", f_tan}, {"COTAN", f_cotan}, {"COS", f_cos},
    {"EXP", f_exp}, {"LN", f_ln}, {"ROUND", f_round}, {"SIN", f_sin}, {"SQRT", f_sqrt},
    {"SQR", f_sqr}, {"TRUNC", f_trunc},
}};

// Finds the entry again for production 14, whose first symbol carries the name IsFunc stored; a
// name not found makes apply_function a math error.
const Function* function_named(std::string_view name)
{
    for (const Function& f : functions)
        if (f.name == name)
            return &f;
    return nullptr;
}

// ---- Tables ----------------------------------------------------------------------------------

// One state of the ACTION table: the state each token shifts to (-1: not shifted), and what
// every other token does (0: error, p > 0: reduce by production p). State 1 accepts at the end.
struct Row {
    // Indexed by Token.
    std::array<qint8, token_count> shift;
    qint8 otherwise;
};

constexpr qint8 X = -1;
//                                 +   -   *   /   ^   (   )  num fun end bad
constexpr Row operand_row      {{{ X,  5,  X,  X,  X,  8,  X,  9, 10,  X,  X }}, 0};
// A state that shifts nothing and reduces by `reduce` on any token; a wrong next token is caught
// in a later state.
constexpr Row none_row(int reduce) { return {{{ X, X, X, X, X, X, X, X, X, X, X }}, qint8(reduce)}; }
// A state after a complete term that may still take * or /, and otherwise reduces to the enclosing
// expression.
constexpr Row times_row(int reduce) { return {{{ X, X, 13, 14, X, X, X, X, X, X, X }}, qint8(reduce)}; }
// A state after an expression inside parentheses: + or - continues it, `close` is the state a ")"
// leads to, anything else is an error.
constexpr Row sum_row(int close) { return {{{ 11, 12, X, X, X, X, qint8(close), X, X, X, X }}, 0}; }

// Trace of "2*3": state 0 shifts 2 to 9, which reduces it through primary (7), operand (6), signed
// (4) and power (3) to term (2). State 2 shifts * to 13, where 3 climbs to power in 21. Reduce 4
// leaves the term 6 in state 2, and reduce 3 gives the expression in state 1, which accepts at the
// end.
constexpr std::array<Row, 27> action_table{{
    operand_row,                                                    // 0
    {{{ 11, 12,  X,  X,  X,  X,  X,  X,  X,  X,  X }}, 0},          // 1 (end accepts)
    times_row(3),                                                   // 2
    none_row(6),                                                    // 3
    {{{  X,  X,  X,  X, 15,  X,  X,  X,  X,  X,  X }}, 8},          // 4
    {{{  X,  X,  X,  X,  X,  8,  X,  9, 10,  X,  X }}, 0},          // 5
    none_row(10),                                                   // 6
    none_row(11),                                                   // 7
    operand_row,                                                    // 8
    none_row(13),                                                   // 9
    {{{  X,  X,  X,  X,  X, 18,  X,  X,  X,  X,  X }}, 0},          // 10
    operand_row, operand_row, operand_row, operand_row, operand_row, // 11 - 15
    none_row(9),                                                    // 16
    sum_row(24),                                                    // 17
    operand_row,                                                    // 18
    times_row(1),                                                   // 19
    times_row(2),                                                   // 20
    none_row(4),                                                    // 21
    none_row(5),                                                    // 22
    none_row(7),                                                    // 23
    none_row(12),                                                   // 24
    sum_row(26),                                                    // 25
    none_row(14),                                                   // 26
}};

// left is the symbol a reduce makes; length is how many stack entries it pops.
struct Production {
    Symbol left;
    quint8 length;
};

// Productions 1 to 14 (index 0 unused).
constexpr std::array<Production, 15> productions{{
    {s_expression, 0},
    {s_expression, 3}, {s_expression, 3}, {s_expression, 1},
    {s_term, 3}, {s_term, 3}, {s_term, 1},
    {s_power, 3}, {s_power, 1},
    {s_signed, 2}, {s_signed, 1},
    {s_operand, 1},
    {s_primary, 3}, {s_primary, 1}, {s_primary, 4},
}};

// GOTO table: the state entered after reducing to a symbol, by the state then on top (-1: none).
constexpr std::array<std::array<qint8, 27>, 6> goto_table{{
    //  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26
    {{  1, X, X, X, X, X, X, X,17, X, X, X, X, X, X, X, X, X,25, X, X, X, X, X, X, X, X }},
    {{  2, X, X, X, X, X, X, X, 2, X, X,19,20, X, X, X, X, X, 2, X, X, X, X, X, X, X, X }},
    {{  3, X, X, X, X, X, X, X, 3, X, X, 3, 3,21,22,23, X, X, 3, X, X, X, X, X, X, X, X }},
    {{  4, X, X, X, X, X, X, X, 4, X, X, 4, 4, 4, 4, 4, X, X, 4, X, X, X, X, X, X, X, X }},
    {{  6, X, X, X, X,16, X, X, 6, X, X, 6, 6, 6, 6, 6, X, X, 6, X, X, X, X, X, X, X, X }},
    {{  7, X, X, X, X, 7, X, X, 7, X, X, 7, 7, 7, 7, 7, X, X, 7, X, X, X, X, X, X, X, X }},
}};

// ---- Number conversion -----------------------------------------------------------------------

// Locale-independent strtod, used only to tell overflow from underflow.
double strtod_c(const char* text)
{
    // Created once on first use, as a function-local static initialised thread-safely, and kept
    // for the life of the process.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text, nullptr, c_locale);
}

// Converts a complete number text; false when it is not a number ("1E") or overflows.
bool convert_number(std::string_view text, double& value)
{
    // from_chars reads "1.5E-3" the same whatever the process locale. It must consume the whole
    // text, so "1E", which it reads only up to the E, is rejected.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return false;
    if (ec == std::errc())
        return true;
    if (ec != std::errc::result_out_of_range)
        return false;
    // On out of range from_chars does not set value. strtod gives infinity for an overflow, which
    // fails the check, and 0 or a tiny value for an underflow, which is kept: "1E-999" reads as 0.
    value = strtod_c(std::string(text).c_str());  // underflow gives 0 or a tiny value
    return std::isfinite(value);
}

// ---- The parser ------------------------------------------------------------------------------

struct TokenRec {
    // State is the parser state entered with this entry; VALUE is a number token's number or a
    // reduced symbol's value; FuncName is a function token's matched name, a view into the
    // functions table.
    quint8 State = 0;
    double VALUE = 0;
    std::string_view FuncName;
};

class Parser {
public:
    explicit Parser(std::string_view input) : parser_input(input) {}
    double run(quint16& attribute);

private:
    Token NextToken();
    Token scan_number();
    bool IsFunc(std::string_view name);
    void Push(const TokenRec& entry);
    TokenRec Pop();
    int GotoState(int production);
    void Shift(int state);
    void Reduce(int production);
    double reduce_value(int production, const TokenRec* rhs);
    double power(double base, double exponent);
    double apply_function(std::string_view name, double x);

    std::array<TokenRec, stack_size> parse_stack;
    quint16 stack_top = 0;
    TokenRec current_token;  // the scanned token waiting to be shifted
    Token token_type = t_end;
    std::string_view parser_input;
    // math_error is only recorded and parsing goes on; token_error ends the loop in run.
    bool math_error = false;
    bool token_error = false;
};

Token Parser::NextToken()
{
    // Clears the previous token's value and name, so operator tokens carry 0 and no name.
    current_token = TokenRec{};
    if (parser_input.empty())
        return t_end;
    const char c = parser_input.front();
    if (c == '.' || (c >= '0' && c <= '9'))
        return scan_number();
    // A letter must begin a name from the table, tried in table order so the longer name of each
    // listed pair wins. A lower-case or unknown name gives t_bad without consuming it; no state
    // shifts t_bad, so no further token is read.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        for (const Function& f : functions)
            if (IsFunc(f.name))
                return t_function;
        return t_bad;
    }
    parser_input.remove_prefix(1);
    switch (c) {
    case '+': return t_plus;
    case '-': return t_minus;
    case '*': return t_times;
    case '/': return t_divide;
    case '^': return t_power;
    case '(': return t_open;
    case ')': return t_close;
    default: return t_bad;
    }
}

// Digits with at most one point, then optionally "E", one sign and up to three digits.
// A leading point reads as "0." (".5" is 0.5, "." alone is 0).
Token Parser::scan_number()
{
    std::string_view in = parser_input;
    size_t n = 0;
    bool point = false;
    while (n < in.size() && ((in[n] >= '0' && in[n] <= '9') || (in[n] == '.' && !point))) {
        point = point || in[n] == '.';
        ++n;
    }
    // Only an upper-case E starts an exponent; a lower-case e ends the number and is then a bad
    // token. "1.5E-3+2" takes "1.5E-3" and leaves "+2". "1E1234" takes "1E123" and leaves "4", a
    // second number in a row, which is a syntax error.
    if (n < in.size() && in[n] == 'E') {
        ++n;
        if (n < in.size() && (in[n] == '+' || in[n] == '-'))
            ++n;
        for (int digits = 0; digits < 3 && n < in.size() && in[n] >= '0' && in[n] <= '9'; ++digits)
            ++n;
    }
    std::string text;
    if (in.front() == '.')
        text = "0";
    text.append(in.substr(0, n));
    parser_input.remove_prefix(n);
    // A bad or overflowing number is still a t_number with value 0, so the rest is parsed and a
    // syntax error can still outrank it.
    if (!convert_number(text, current_token.VALUE)) {
        math_error = true;
        current_token.VALUE = 0;
    }
    return t_number;
}

bool Parser::IsFunc(std::string_view name)
{
    // Compares case included; on a match the name is consumed and kept for production 14.
    if (!parser_input.starts_with(name))
        return false;
    parser_input.remove_prefix(name.size());
    current_token.FuncName = name;
    return true;
}

void Parser::Push(const TokenRec& entry)
{
    // The entry is dropped and a syntax error flagged; run's loop stops before it reads the stack
    // again.
    if (stack_top >= stack_size) {
        token_error = true;
        return;
    }
    parse_stack[stack_top++] = entry;
}

TokenRec Parser::Pop()
{
    if (stack_top == 0) {  // cannot happen with these tables; kept so a slip cannot underflow
        token_error = true;
        return TokenRec{};
    }
    return parse_stack[--stack_top];
}

int Parser::GotoState(int production)
{
    // The state left under the popped right side picks the GOTO entry.
    const int top = stack_top > 0 ? parse_stack[stack_top - 1].State : 0;
    return goto_table[productions[production].left][top];
}

void Parser::Shift(int state)
{
    current_token.State = quint8(state);
    Push(current_token);
    token_type = NextToken();
}

void Parser::Reduce(int production)
{
    const int length = productions[production].length;
    std::array<TokenRec, 4> rhs;
    // Pops right to left so rhs[0] ends up as the leftmost symbol; production 14 is the longest at
    // 4 entries.
    for (int i = length - 1; i >= 0; --i)
        rhs[i] = Pop();
    TokenRec left;
    left.VALUE = reduce_value(production, rhs.data());
    // Any infinity or NaN, such as from 1E300*1E300, becomes a math error with value 0, so later
    // operations work on a finite number.
    if (!std::isfinite(left.VALUE)) {
        math_error = true;
        left.VALUE = 0;
    }
    const int state = GotoState(production);
    if (state < 0) {
        token_error = true;
        return;
    }
    left.State = quint8(state);
    Push(left);
}

// rhs[0] is the leftmost symbol of the production's right side.
double Parser::reduce_value(int production, const TokenRec* rhs)
{
    switch (production) {
    case 1: return rhs[0].VALUE + rhs[2].VALUE;
    case 2: return rhs[0].VALUE - rhs[2].VALUE;
    case 4: return rhs[0].VALUE * rhs[2].VALUE;
    case 5:
        if (rhs[2].VALUE == 0) {
            math_error = true;
            return 0;
        }
        return rhs[0].VALUE / rhs[2].VALUE;
    case 7: return power(rhs[0].VALUE, rhs[2].VALUE);
    // Production 9 is "-" operand, so rhs[1] is the operand.
    case 9: return -rhs[1].VALUE;
    case 12: return rhs[1].VALUE;
    // Production 14 is function ( expression ): rhs[0] carries the name, rhs[2] the argument.
    case 14: return apply_function(rhs[0].FuncName, rhs[2].VALUE);
    default: return rhs[0].VALUE;  // productions with a single symbol pass its value on
    }
}

// Computed as e^(exponent * ln base), so only a positive base is allowed, also for whole
// exponents, and the bounds on the logarithm keep the result inside a double.
double Parser::power(double base, double exponent)
{
    // -2^2 is a math error because the sign belongs to the base. 2^-2 gives exp(-2 ln 2) = 0.25,
    // and 2^3^2 is 2^9.
    if (base <= 0) {
        math_error = true;
        return 0;
    }
    const double l = exponent * std::log(base);
    if (l < -88 || l > 88) {
        math_error = true;
        return 0;
    }
    return std::exp(l);
}

double Parser::apply_function(std::string_view name, double x)
{
    const Function* f = function_named(name);
    double out = 0;
    if (!f || !f->apply(x, out)) {
        math_error = true;
        return 0;
    }
    return out;
}

double Parser::run(quint16& attribute)
{
    Push(TokenRec{});
    token_type = NextToken();
    bool accepted = false;
    while (!accepted && !token_error) {
        // The state on top picks the row; a shift is tried before the accept test and before a
        // reduce.
        const int state = parse_stack[stack_top - 1].State;
        const Row& row = action_table[state];
        if (row.shift[token_type] >= 0)
            Shift(row.shift[token_type]);
        else if (state == 1 && token_type == t_end)
            accepted = true;
        else if (row.otherwise > 0)
            Reduce(row.otherwise);
        else
            token_error = true;
    }
    if (token_error) {
        attribute = parse_syntax_error;
        return 0;
    }
    if (math_error) {
        attribute = parse_math_error;
        return 0;
    }
    attribute = parse_value;
    // On accept the top entry is that expression and carries the result.
    return parse_stack[stack_top - 1].VALUE;
}

std::string strip_spaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out.push_back(c);
    return out;
}

}  // namespace

double Parse(std::string_view text, quint16& attribute)
{
    std::string stripped;
    // Copies only when a blank is present; otherwise the caller's text is parsed in place.
    if (text.find(' ') != std::string_view::npos) {
        stripped = strip_spaces(text);
        text = stripped;
    }
    // A text of blanks only arrives here empty too.
    if (text.empty()) {
        attribute = parse_empty;
        return 0;
    }
    return Parser(text).run(attribute);
}

double Parse(const QString& text, quint16& attribute)
{
    const QByteArray bytes = text.toLatin1();
    return Parse(std::string_view(bytes.constData(), size_t(bytes.size())), attribute);
}

}  // namespace qurlex
