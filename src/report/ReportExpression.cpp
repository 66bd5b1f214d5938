/*
 * Turns expression text into a tree of ExprNode values, and cuts memo texts into literal parts and
 * bracketed expression parts. parse_expression first runs the Lexer over the whole text, which
 * yields a token list that always ends with an End token. It then hands that list to a
 * recursive-descent Parser whose methods run from the loosest binding (or, xor) down to the
 * tightest (signs, primary operands). The parser keeps only the first error it meets and answers
 * null whenever one was recorded. split_memo_text finds each opening delimiter, asks
 * closing_delimiter for its partner, and strips an old-style inline format off the expression.
 */
#include "report/ReportExpression.h"

#include <QRegularExpression>

namespace qurlex::report {

// ---- tokens ------------------------------------------------------------------------------------

namespace {

// One lexical unit. For Field tokens `text` holds the dataset and `field` the field name; for
// Number tokens only `number` is used.
struct Token {
    enum class Type { End, Number, String, Ident, Field, Op };
    Type type = Type::End;
    QString text;   // identifier, operator, string value
    QString field;  // Field: the field name (text = dataset)
    double number = 0;
};

// Operators spelled as words. The lexer recognises them in any case and turns them into lower-case
// Op tokens. A bare field whose dataset part starts with one of them followed by a space is not
// taken as a field.
const QStringList word_operators{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("xor"),
                                 QStringLiteral("not"), QStringLiteral("div"), QStringLiteral("mod")};

class Lexer {
public:
    explicit Lexer(const QString& text) : s_(text) {}

    // Reads all tokens; false with `error` on a character that starts no token.
    bool run(std::vector<Token>& out, QString& error) {
        for (;;) {
            skip_space();
            if (i_ >= s_.size()) break;
            Token t;
            // Remembered because `next` may already have moved `i_` past the start of the failed
            // token, and the message must name the character where that token began.
            const int start = i_;
            if (!next(t)) {
                const QChar c = s_[start];
                // A leading quote means `string` ran off the end of the text. Positions in
                // messages are 1-based.
                error = c == u'\'' || c == u'"'
                            ? QStringLiteral("the text starting at position %1 is not closed").arg(start + 1)
                            : QStringLiteral("unexpected character '%1' at position %2").arg(c).arg(start + 1);
                return false;
            }
            out.push_back(t);
        }
        // The closing End token lets the parser read t_[p_] without bounds checks.
        // parse_expression treats a list holding only this token as an empty expression.
        out.push_back(Token{});
        return true;
    }

private:
    void skip_space() {
        while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    }

    // Anchored at `i_`, so a pattern only matches if it starts exactly at the current character.
    // On success the cursor moves past the match; on failure it stays where it was.
    bool match(const QRegularExpression& re, QRegularExpressionMatch& m) {
        m = re.match(s_, i_, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) return false;
        i_ = int(m.capturedEnd());
        return true;
    }

    // Tries the token forms in a fixed order for the current character. The angle-bracket field is
    // tried before the angle-bracket name, so <Data."F"> becomes a field and <Page#> a name. A '<'
    // that matches neither falls through to the operators '<', '<=' and '<>'.
    bool next(Token& t) {
        static const QRegularExpression angle_field(QStringLiteral("<\\s*([^<>\"]+?)\\s*\\.\\s*\"([^\"]*)\"\\s*>"));
        static const QRegularExpression angle_name(QStringLiteral("<\\s*([\\w#.][\\w#. ]*?)\\s*>"));
        // The dataset part of a bare field may contain spaces but no quotes, brackets, commas or
        // arithmetic signs. In a+My Data."F", therefore, only "My Data" becomes the dataset.
        static const QRegularExpression bare_field(
            QStringLiteral("([^\\s\"'<>()\\[\\],+\\-*/=;][^\"'<>()\\[\\],+\\-*/=;]*?)\\s*\\.\\s*\"([^\"]*)\""));
        // Has no sign; a leading minus is read as an Op and handled by the parser's sign().
        static const QRegularExpression number(QStringLiteral("\\d+(?:\\.\\d+)?(?:[eE][+-]?\\d+)?"));
        static const QRegularExpression hex(QStringLiteral("\\$([0-9A-Fa-f]+)"));
        // #65 or #$41 each give a one-character String token; the parser joins it with any
        // neighbouring strings.
        static const QRegularExpression char_code(QStringLiteral("#(\\d+|\\$[0-9A-Fa-f]+)"));
        static const QRegularExpression ident(QStringLiteral("[\\w][\\w#.]*"));
        QRegularExpressionMatch m;
        const QChar c = s_[i_];
        if (c == u'<' && (match(angle_field, m))) return field(t, m);
        if (c == u'<' && match(angle_name, m)) return name(t, m.captured(1));
        if (c == u'\'' || c == u'"') return string(t);
        if (c == u'#' && match(char_code, m)) {
            const QString code = m.captured(1);
            bool ok = false;
            // `ok` is false for a code that does not fit in uint. The token then fails and run
            // reports an unexpected '#'.
            const uint value = code.startsWith(u'$') ? code.mid(1).toUInt(&ok, 16) : code.toUInt(&ok);
            t.type = Token::Type::String;
            t.text = QString(QChar(char16_t(value)));
            return ok;
        }
        if (c.isDigit() && match(number, m)) {
            t.type = Token::Type::Number;
            t.number = m.captured(0).toDouble();
            return true;
        }
        if (c == u'$' && match(hex, m)) {
            t.type = Token::Type::Number;
            // Hex number literal: $FF gives 255.
            t.number = double(m.captured(1).toLongLong(nullptr, 16));
            return true;
        }
        if (c.isLetter() || c == u'_') {
            const int start = i_;
            // Tried first so that a name with spaces, such as My Data."F", becomes one field. The
            // match is rejected when its dataset begins with a word operator and a space, so not
            // Data."F" stays the operator not followed by a field.
            if (match(bare_field, m) && !starts_with_word_operator(m.captured(1))) return field(t, m);
            // Rewinds the cursor, which a rejected field match has already moved.
            i_ = start;
            if (match(ident, m)) return name(t, m.captured(0));
        }
        // Anything else, including a '<' that formed no angle token, must be an operator or the
        // token fails.
        return op(t);
    }

    // True only when the name holds a space and its first word is a word operator. A single word
    // such as "Order" or "or" is never rejected here.
    static bool starts_with_word_operator(const QString& name) {
        const QString first = name.section(QLatin1Char(' '), 0, 0).toLower();
        return name.contains(QLatin1Char(' ')) && word_operators.contains(first);
    }

    static bool field(Token& t, const QRegularExpressionMatch& m) {
        t.type = Token::Type::Field;
        t.text = m.captured(1).trimmed();
        t.field = m.captured(2);
        return true;
    }

    static bool name(Token& t, const QString& text) {
        // Word operators become lower-case Op tokens so the parser compares them in one spelling.
        // Other names keep their case.
        t.type = word_operators.contains(text.toLower()) ? Token::Type::Op : Token::Type::Ident;
        t.text = t.type == Token::Type::Op ? text.toLower() : text.trimmed();
        return true;
    }

    // Reads a string opened by either quote character. A doubled quote stands for one quote, so
    // 'it''s' gives it's.
    bool string(Token& t) {
        const QChar quote = s_[i_++];
        t.type = Token::Type::String;
        while (i_ < s_.size()) {
            if (s_[i_] == quote) {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {
                    t.text += quote;
                    i_ += 2;
                    continue;
                }
                ++i_;
                return true;
            }
            t.text += s_[i_++];
        }
        return false;  // unclosed string
    }

    bool op(Token& t) {
        static const QStringList two{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        static const QString one = QStringLiteral("+-*/=<>(),");
        t.type = Token::Type::Op;
        // Two-character operators are checked first, so "<=" is not read as "<" followed by "=".
        if (two.contains(s_.mid(i_, 2))) {
            t.text = s_.mid(i_, 2);
            i_ += 2;
            return true;
        }
        // Characters outside the operator set, such as ';' or '[', fail the token.
        if (!one.contains(s_[i_])) return false;
        t.text = s_[i_++];
        return true;
    }

    // Refers to the caller's text, so a Lexer must not outlive the string it was built from.
    const QString& s_;
    int i_ = 0;
};

// ---- parser ------------------------------------------------------------------------------------

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    // Parses the token list as a single or-expression. Tokens left over, as in "1 2", are reported
    // as unexpected.
    std::unique_ptr<ExprNode> run(QString& error) {
        auto node = or_expr();
        if (node && !at_end()) fail(QStringLiteral("unexpected '%1'").arg(t_[p_].text));
        if (!error_.isEmpty()) {
            error = error_;
            return nullptr;
        }
        return node;
    }

private:
    bool at_end() const { return t_[p_].type == Token::Type::End; }
    bool is_op(const char* text) const {
        return t_[p_].type == Token::Type::Op && t_[p_].text == QLatin1String(text);
    }
    // Keeps only the first message, so the place where parsing first broke is reported rather than
    // later consequences.
    std::unique_ptr<ExprNode> fail(const QString& message) {
        if (error_.isEmpty()) error_ = message;
        return nullptr;
    }

    static std::unique_ptr<ExprNode> binary(const QString& op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) {
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Binary;
        n->name = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // Parses operands of the next level joined by any of `ops` and builds the tree leftwards, so
    // 1-2-3 becomes (1-2)-3. A null operand ends the parse, because its error is already recorded.
    template <class Next>
    std::unique_ptr<ExprNode> left_assoc(const QStringList& ops, Next next) {
        auto node = (this->*next)();
        while (node && t_[p_].type == Token::Type::Op && ops.contains(t_[p_].text)) {
            const QString op = t_[p_++].text;
            auto rhs = (this->*next)();
            if (!rhs) return nullptr;
            node = binary(op, std::move(node), std::move(rhs));
        }
        return node;
    }

    // Precedence from loosest to tightest: or/xor, and, not, comparisons, + -, * / div mod, signs.
    std::unique_ptr<ExprNode> or_expr() { return left_assoc({"or", "xor"}, &Parser::and_expr); }
    std::unique_ptr<ExprNode> and_expr() { return left_assoc({"and"}, &Parser::not_expr); }
    // "not" binds looser than comparisons, so not a = b means not (a = b). It may repeat, as in
    // not not x.
    std::unique_ptr<ExprNode> not_expr() {
        if (!is_op("not")) return comparison();
        ++p_;
        return unary(QStringLiteral("not"), not_expr());
    }
    std::unique_ptr<ExprNode> comparison() { return left_assoc({"=", "<>", "<", ">", "<=", ">="}, &Parser::additive); }
    std::unique_ptr<ExprNode> additive() { return left_assoc({"+", "-"}, &Parser::term); }
    std::unique_ptr<ExprNode> term() { return left_assoc({"*", "/", "div", "mod"}, &Parser::sign); }
    // Unary signs bind tightest and may stack, as in --1.
    std::unique_ptr<ExprNode> sign() {
        if (is_op("-") || is_op("+")) {
            const QString op = t_[p_++].text;
            return unary(op, sign());
        }
        return primary();
    }

    std::unique_ptr<ExprNode> unary(const QString& op, std::unique_ptr<ExprNode> operand) {
        if (!operand) return nullptr;
        auto n = std::make_unique<ExprNode>();
        n->kind = ExprNode::Kind::Unary;
        n->name = op;
        n->args.push_back(std::move(operand));
        return n;
    }

    std::unique_ptr<ExprNode> primary() {
        const Token& t = t_[p_];
        auto n = std::make_unique<ExprNode>();
        switch (t.type) {
        case Token::Type::End: return fail(QStringLiteral("the expression ends too early"));
        case Token::Type::Number:
            n->literal = ReportValue::of_number(t.number);
            ++p_;
            return n;
        case Token::Type::String: {
            // Adjacent String tokens are merged into one text literal.
            QString text;
            while (t_[p_].type == Token::Type::String) text += t_[p_++].text;  // 'a'#13#10'b'
            n->literal = ReportValue::of_text(text);
            return n;
        }
        case Token::Type::Field:
            n->kind = ExprNode::Kind::Field;
            n->name = t.text;
            n->field = t.field;
            ++p_;
            return n;
        case Token::Type::Ident: return identifier();
        case Token::Type::Op: break;
        }
        // The only operator that can start an operand is "("; signs and "not" were already taken
        // by the levels above.
        if (!is_op("(")) return fail(QStringLiteral("unexpected '%1'").arg(t.text));
        ++p_;
        auto inner = or_expr();
        if (!inner) return nullptr;
        if (!is_op(")")) return fail(QStringLiteral("')' expected"));
        ++p_;
        return inner;
    }

    // A name followed by "(" is a call with zero or more comma-separated or-expression arguments;
    // otherwise it is a variable.
    std::unique_ptr<ExprNode> identifier() {
        auto n = std::make_unique<ExprNode>();
        n->name = t_[p_++].text;
        n->kind = ExprNode::Kind::Variable;
        if (!is_op("(")) return n;
        n->kind = ExprNode::Kind::Call;
        ++p_;
        if (is_op(")")) {
            ++p_;
            return n;
        }
        for (;;) {
            auto arg = or_expr();
            if (!arg) return nullptr;
            n->args.push_back(std::move(arg));
            if (is_op(")")) break;
            if (!is_op(",")) return fail(QStringLiteral("',' or ')' expected in the arguments of %1").arg(n->name));
            ++p_;
        }
        ++p_;
        return n;
    }

    std::vector<Token> t_;
    size_t p_ = 0;
    QString error_;
};

}  // namespace

ExprPtr parse_expression(const QString& text, QString& error) {
    std::vector<Token> tokens;
    if (!Lexer(text).run(tokens, error)) return nullptr;
    // Only the End token is present when the text is blank or holds nothing but spaces.
    if (tokens.size() == 1) {
        error = QStringLiteral("the expression is empty");
        return nullptr;
    }
    return Parser(std::move(tokens)).run(error);
}

// ---- memo text ---------------------------------------------------------------------------------

namespace {

// End of the expression opened at `from` (just after the opening delimiter): index of its closing
// delimiter, or -1. Nested pairs and quoted strings are stepped over.
qsizetype closing_delimiter(const QString& text, qsizetype from, const QString& open, const QString& close) {
    // `depth` counts the nested opening delimiters still open. For "[a[b]c]", scanning from after
    // the first "[", the inner "]" brings depth back to 0 and the last "]" is returned.
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        // Only single quotes open a quoted span; everything inside it is skipped, delimiters
        // included, until the same quote appears.
        if (c == u'\'') quote = c;
        else if (QStringView(text).mid(i).startsWith(close) && depth == 0) return i;
        else if (QStringView(text).mid(i).startsWith(close)) --depth, i += close.size() - 1;
        else if (QStringView(text).mid(i).startsWith(open)) ++depth, i += open.size() - 1;
    }
    return -1;
}

// Old-style format after " #" at the end of an expression: n (number), d/t (date, time), b (boolean).
std::optional<DisplayFormat> take_inline_format(QString& expression) {
    // The format tail may hold no single quote, so a " #n" inside a trailing quoted string is not
    // taken as a format.
    static const QRegularExpression tail(QStringLiteral("\\s#([nNdDtTbB])([^']*)$"));
    const auto m = tail.match(expression);
    if (!m.hasMatch()) return std::nullopt;
    DisplayFormat f;
    const QChar kind = m.captured(1).at(0).toLower();
    QString format = m.captured(2);
    if (kind == u'n') {
        f.kind = DisplayKind::Numeric;
        // A separator between the width and precision parts is turned into a dot. "%2,2n" becomes
        // "%2.2n" with "," as the decimal separator; "-" only marks the split and leaves the
        // default separator.
        static const QRegularExpression separator(QStringLiteral("^(%-?\\d*)([,.\\-])(\\d+[a-zA-Z])$"));
        const auto s = separator.match(format);
        if (s.hasMatch()) {
            if (s.captured(2) != QLatin1String("-")) f.decimal_separator = s.captured(2);
            format = s.captured(1) + QLatin1Char('.') + s.captured(3);
        }
    } else if (kind == u'b') {
        f.kind = DisplayKind::Boolean;
    } else {
        // Both d and t give a date/time format.
        f.kind = DisplayKind::DateTime;
    }
    f.format_str = format;
    // Cuts the " #..." tail off the expression text, so only the expression is parsed.
    expression = expression.left(m.capturedStart());
    return f;
}

}  // namespace

// An empty `open` makes the whole text one literal. Text after an unclosed opening delimiter, the
// delimiter included, stays literal. With "[" and "]", "Sum: [x #n%2,2n]!" gives the literal "Sum:
// ", the expression "x" with a numeric format, and the literal "!".
QList<TextPart> split_memo_text(const QString& text, const QString& open, const QString& close) {
    QList<TextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype start = open.isEmpty() ? -1 : text.indexOf(open, i);
        const qsizetype end = start < 0 ? -1 : closing_delimiter(text, start + open.size(), open, close);
        if (start < 0 || end < 0) {
            literal += text.mid(i);
            break;
        }
        literal += text.mid(i, start - i);
        if (!literal.isEmpty()) parts.append({false, literal, std::nullopt});
        literal.clear();
        TextPart part{true, text.mid(start + open.size(), end - start - open.size()), std::nullopt};
        part.inline_format = take_inline_format(part.text);
        parts.append(part);
        // Scanning resumes just past the closing delimiter.
        i = end + close.size();
    }
    if (!literal.isEmpty()) parts.append({false, literal, std::nullopt});
    return parts;
}

}  // namespace qurlex::report
