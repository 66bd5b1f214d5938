#pragma once
// Expressions of templates, as written between the brackets of memo texts, in group conditions,
// band filters and barcode expressions: literals ('text', 12.5, #13), data fields
// (<Dataset."Field">, or Dataset."Field" without the angle brackets; dataset names may contain
// spaces), variables (<Page#>, Date, a report variable), operators (+ - * / div mod, = <> < > <= >=,
// and or xor not), functions (IIF, Trim, Copy, FormatFloat...) and aggregates
// (SUM(expr, Band, flags), COUNT(Band), MIN, MAX, AVG). A template script is not run: names only a
// script defines evaluate as empty and are reported as warnings.

#include "report/ReportValue.h"

#include <QList>
#include <memory>
#include <optional>
#include <vector>

namespace qurlex::report {

struct ExprNode {
    enum class Kind { Literal, Field, Variable, Call, Unary, Binary };
    Kind kind = Kind::Literal;
    ReportValue literal;
    QString name;   // dataset (Field), variable, function or operator
    QString field;  // Field
    std::vector<std::unique_ptr<ExprNode>> args;
};
using ExprPtr = std::shared_ptr<const ExprNode>;

// What an expression reads. Answers of nullopt mean "no such dataset, field or name".
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    virtual std::optional<ReportValue> field(const QString& dataset, const QString& field) = 0;
    virtual std::optional<ReportValue> variable(const QString& name) = 0;
    // `function` upper case (SUM, COUNT, MIN, MAX, AVG); `expr` null for COUNT.
    virtual std::optional<ReportValue> aggregate(const QString& function, const ExprNode* expr,
                                                 const QString& band, int flags) = 0;
    virtual void warn(const QString& message) = 0;
};

// Parses an expression. Null with `error` set when the text is not a valid expression.
ExprPtr parse_expression(const QString& text, QString& error);
ReportValue evaluate(const ExprNode& node, ExpressionContext& context);

// A memo text cut into literal text and [expression] parts. `inline_format` holds the old-style
// format after " #" at the end of an expression ("[x #n%2,2n]"), already turned into a display format.
struct TextPart {
    bool is_expression = false;
    QString text;
    std::optional<DisplayFormat> inline_format;
};
// `open`/`close`: the delimiters ("[" and "]" unless the memo says otherwise). Brackets nest, and
// delimiters inside quoted strings do not count. An unclosed "[" is literal text.
QList<TextPart> split_memo_text(const QString& text, const QString& open, const QString& close);

}  // namespace qurlex::report
