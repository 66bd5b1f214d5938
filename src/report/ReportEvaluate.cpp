// Evaluation of parsed template expressions: operators and the built-in functions.

#include "report/ReportExpression.h"

#include <QHash>
#include <cmath>
#include <functional>

namespace qurlex::report {

namespace {

using Args = std::vector<ReportValue>;
using Function = std::function<ReportValue(const Args&)>;

// An index past the end gives empty text or 0, so a body never reads outside its argument list.
QString text_of(const Args& a, size_t i) { return i < a.size() ? a[i].to_text() : QString(); }
double number_of(const Args& a, size_t i) { return i < a.size() ? a[i].to_number() : 0.0; }

ReportValue num(double v) { return ReportValue::of_number(v); }
ReportValue txt(const QString& v) { return ReportValue::of_text(v); }

// Past the end of the list, the value stays a default QDateTime, which is invalid.
QDateTime date_of(const Args& a, size_t i) {
    QDateTime dt;
    if (i < a.size()) a[i].to_date_time(dt);
    return dt;
}

// Built-in functions by upper-case name: {minimum argument count, body}.
const QHash<QString, std::pair<int, Function>>& functions() {
    // Built once on first use. call() upper-cases the template's function name before looking it
    // up, so names match without regard to case. The count is a minimum: extra arguments are
    // evaluated but ignored.
    static const QHash<QString, std::pair<int, Function>> table{
        {"TRIM", {1, [](const Args& a) { return txt(text_of(a, 0).trimmed()); }}},
        {"TRIMLEFT", {1, [](const Args& a) {
             QString s = text_of(a, 0);
             while (!s.isEmpty() && s.front().isSpace()) s.remove(0, 1);
             return txt(s);
         }}},
        {"TRIMRIGHT", {1, [](const Args& a) {
             QString s = text_of(a, 0);
             while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
             return txt(s);
         }}},
        {"UPPERCASE", {1, [](const Args& a) { return txt(text_of(a, 0).toUpper()); }}},
        {"LOWERCASE", {1, [](const Args& a) { return txt(text_of(a, 0).toLower()); }}},
        {"LENGTH", {1, [](const Args& a) { return num(double(text_of(a, 0).size())); }}},
        {"COPY", {3, [](const Args& a) {
             const QString s = text_of(a, 0);
             // COPY counts from 1. A start below 1 is taken as 1 and a negative count as 0.
             // Example: COPY('Hello', 2, 3) takes mid(1, 3), which is "ell". A start past the end
             // gives empty text.
             const qsizetype from = std::max<qsizetype>(1, qsizetype(number_of(a, 1)));
             const qsizetype count = std::max<qsizetype>(0, qsizetype(number_of(a, 2)));
             return txt(from > s.size() ? QString() : s.mid(from - 1, count));
         }}},
        {"POS", {2, [](const Args& a) { return num(double(text_of(a, 1).indexOf(text_of(a, 0)) + 1)); }}},
        {"INTTOSTR", {1, [](const Args& a) { return txt(QString::number(qint64(std::trunc(number_of(a, 0))))); }}},
        {"FLOATTOSTR", {1, [](const Args& a) { return txt(num(number_of(a, 0)).to_text()); }}},
        {"VARTOSTR", {1, [](const Args& a) { return txt(text_of(a, 0)); }}},
        {"STRTOINT", {1, [](const Args& a) { return num(std::trunc(number_of(a, 0))); }}},
        {"STRTOFLOAT", {1, [](const Args& a) { return num(number_of(a, 0)); }}},
        {"FORMATFLOAT", {2, [](const Args& a) { return txt(format_float_picture(number_of(a, 1), text_of(a, 0))); }}},
        {"FORMATDATETIME", {2, [](const Args& a) { return txt(format_date_time(date_of(a, 1), text_of(a, 0))); }}},
        {"FORMATMASKTEXT", {2, [](const Args& a) { return txt(format_mask_text(text_of(a, 0), text_of(a, 1))); }}},
        {"DATETOSTR", {1, [](const Args& a) { return txt(ReportValue::of_date_time(date_of(a, 0), true).to_text()); }}},
        {"TIMETOSTR", {1, [](const Args& a) { return txt(ReportValue::of_date_time(date_of(a, 0), false, true).to_text()); }}},
        {"DATETIMETOSTR", {1, [](const Args& a) { return txt(ReportValue::of_date_time(date_of(a, 0)).to_text()); }}},
        {"ROUND", {1, [](const Args& a) { return num(std::nearbyint(number_of(a, 0))); }}},
        {"TRUNC", {1, [](const Args& a) { return num(std::trunc(number_of(a, 0))); }}},
        {"INT", {1, [](const Args& a) { return num(std::trunc(number_of(a, 0))); }}},
        {"FRAC", {1, [](const Args& a) { const double v = number_of(a, 0); return num(v - std::trunc(v)); }}},
        {"ABS", {1, [](const Args& a) { return num(std::fabs(number_of(a, 0))); }}},
        {"SQRT", {1, [](const Args& a) { return num(std::sqrt(std::max(0.0, number_of(a, 0)))); }}},
        {"CHR", {1, [](const Args& a) { return txt(QString(QChar(char16_t(number_of(a, 0))))); }}},
        {"ORD", {1, [](const Args& a) { const QString s = text_of(a, 0); return num(s.isEmpty() ? 0 : s[0].unicode()); }}},
        {"ENCODEDATE", {3, [](const Args& a) {
             // An impossible date, such as month 13, gives the null value instead of a date.
             const QDate d(int(number_of(a, 0)), int(number_of(a, 1)), int(number_of(a, 2)));
             return d.isValid() ? ReportValue::of_date_time(QDateTime(d, QTime(0, 0)), true) : ReportValue{};
         }}},
        {"ENCODETIME", {3, [](const Args& a) {
             const QTime t(int(number_of(a, 0)), int(number_of(a, 1)), int(number_of(a, 2)));
             // The time is set on a fixed base day and flagged as time-only, so it prints as a
             // time.
             return t.isValid() ? ReportValue::of_date_time(QDateTime(QDate(1899, 12, 30), t), false, true) : ReportValue{};
         }}},
        {"MIN", {2, [](const Args& a) { return num(std::min(number_of(a, 0), number_of(a, 1))); }}},
        {"MAX", {2, [](const Args& a) { return num(std::max(number_of(a, 0), number_of(a, 1))); }}},
    };
    return table;
}

// SUM, AVG and COUNT are always aggregates. MIN and MAX are aggregates only with one argument or
// when the second argument is a bare name (a band). Otherwise they fall through to the two-value
// table entries. Example: MAX(<Price>, MasterData1) aggregates over a band, while MAX(3, 5) gives
// 5.
bool is_aggregate_call(const ExprNode& n) {
    const QString f = n.name.toUpper();
    if (f == QLatin1String("SUM") || f == QLatin1String("AVG") || f == QLatin1String("COUNT")) return true;
    if (f != QLatin1String("MIN") && f != QLatin1String("MAX")) return false;
    return n.args.size() == 1 || (n.args.size() >= 2 && n.args[1]->kind == ExprNode::Kind::Variable);
}

// Argument layout is COUNT(band, flags) or SUM/AVG/MIN/MAX(expression, band, flags), with the
// trailing ones optional. The expression is passed unevaluated, so the context can evaluate it for
// each record. A band counts only when it is a bare name.
ReportValue aggregate(const ExprNode& n, ExpressionContext& context) {
    const QString f = n.name.toUpper();
    const bool count = f == QLatin1String("COUNT");
    const size_t band_arg = count ? 0 : 1;
    const ExprNode* expr = count || n.args.empty() ? nullptr : n.args[0].get();
    QString band;
    if (band_arg < n.args.size() && n.args[band_arg]->kind == ExprNode::Kind::Variable) band = n.args[band_arg]->name;
    int flags = 0;
    // The flags are the argument after the band position and are read as a number, even when that
    // band argument was not a bare name.
    if (band_arg + 1 < n.args.size()) flags = int(evaluate(*n.args[band_arg + 1], context).to_number());
    if (!count && !expr) {
        context.warn(QStringLiteral("%1 needs an expression").arg(f));
        return {};
    }
    // If the context has no aggregate for this call, the result is null.
    return context.aggregate(f, expr, band, flags).value_or(ReportValue{});
}

// Dispatch order matters. IIF comes first because it must not evaluate both branches. Aggregates
// are checked before the table so that MIN and MAX with a band reach the context. DATE, TIME and
// NOW without arguments read the context's system values. Everything else goes through the table.
ReportValue call(const ExprNode& n, ExpressionContext& context) {
    const QString f = n.name.toUpper();
    if (f == QLatin1String("IIF")) {
        if (n.args.size() != 3) {
            context.warn(QStringLiteral("IIF needs three arguments"));
            return {};
        }
        // Only the chosen branch is evaluated. Example: IIF(<Qty> = 0, 0, <Sum> / <Qty>) never
        // divides when the quantity is 0.
        return evaluate(*n.args[evaluate(*n.args[0], context).to_bool() ? 1 : 2], context);
    }
    if (is_aggregate_call(n)) return aggregate(n, context);
    // With arguments, these names are not in the table, so they end with an "unknown function"
    // warning.
    if (n.args.empty() && (f == QLatin1String("DATE") || f == QLatin1String("TIME") || f == QLatin1String("NOW")))
        return context.variable(n.name).value_or(ReportValue{});
    const auto it = functions().constFind(f);
    if (it == functions().cend()) {
        context.warn(QStringLiteral("unknown function %1").arg(n.name));
        return {};
    }
    // Arguments are evaluated only after this check passes, and then all of them are evaluated, in
    // order.
    if (int(n.args.size()) < it->first) {
        context.warn(QStringLiteral("%1 needs %2 arguments").arg(n.name).arg(it->first));
        return {};
    }
    Args args;
    for (const auto& a : n.args) args.push_back(evaluate(*a, context));
    return it->second(args);
}

// A null value counts as the number 0. Example: Null + 5 gives 5.
bool both_numeric(const ReportValue& a, const ReportValue& b, double& x, double& y) {
    bool ok_a = false, ok_b = false;
    x = a.to_number(&ok_a);
    y = b.to_number(&ok_b);
    if (a.is_null()) x = 0, ok_a = true;
    if (b.is_null()) y = 0, ok_b = true;
    return ok_a && ok_b;
}

// Null counts as text here. Example: Null + 'abc' joins to "abc" rather than trying numbers.
bool is_texty(const ReportValue& v) { return v.type == ReportValue::Type::Text || v.is_null(); }

// Examples: 2 + '3' gives 5; '2' + '3' gives "23"; 2 + 'x' gives "2x" because 'x' is not numeric.
ReportValue plus(const ReportValue& a, const ReportValue& b) {
    double x = 0, y = 0;
    // Texts join; a number with a numeric text adds, as variants do.
    if ((is_texty(a) && is_texty(b)) || !both_numeric(a, b, x, y)) return txt(a.to_text() + b.to_text());
    return num(x + y);
}

// Values are compared as numbers only when at least one side is not text and both convert.
// Otherwise QString::compare compares them as case-sensitive text. So '10' < '9' is true, but 10 <
// '9' is false. Any operator other than the first five is treated as >=.
ReportValue compare(const QString& op, const ReportValue& a, const ReportValue& b) {
    double x = 0, y = 0;
    int c = 0;
    if (!(is_texty(a) && is_texty(b)) && both_numeric(a, b, x, y)) c = x < y ? -1 : x > y ? 1 : 0;
    else c = QString::compare(a.to_text(), b.to_text());
    if (op == QLatin1String("=")) return ReportValue::of_bool(c == 0);
    if (op == QLatin1String("<>")) return ReportValue::of_bool(c != 0);
    if (op == QLatin1String("<")) return ReportValue::of_bool(c < 0);
    if (op == QLatin1String(">")) return ReportValue::of_bool(c > 0);
    if (op == QLatin1String("<=")) return ReportValue::of_bool(c <= 0);
    return ReportValue::of_bool(c >= 0);
}

// Both operands must convert to numbers, with null counting as 0; otherwise the result is null
// with a warning.
ReportValue arithmetic(const QString& op, const ReportValue& a, const ReportValue& b, ExpressionContext& context) {
    double x = 0, y = 0;
    if (!both_numeric(a, b, x, y)) {
        context.warn(QStringLiteral("'%1' %2 '%3' is no calculation").arg(a.to_text(), op, b.to_text()));
        return {};
    }
    if (op == QLatin1String("-")) return num(x - y);
    if (op == QLatin1String("*")) return num(x * y);
    const bool integer = op == QLatin1String("div") || op == QLatin1String("mod");
    // div and mod first truncate the divisor, so 7 div 0.5 is also reported as division by zero.
    if (y == 0 || (integer && std::trunc(y) == 0)) {
        context.warn(QStringLiteral("division by zero"));
        return {};
    }
    if (op == QLatin1String("/")) return num(x / y);
    const auto xi = qint64(std::trunc(x)), yi = qint64(std::trunc(y));
    // Operands are truncated toward zero, and so is the C++ result. Example: 7 div 2 is 3 and -7
    // mod 2 is -1.
    return num(double(op == QLatin1String("div") ? xi / yi : xi % yi));
}

// The node is expected to hold two operands. and/or evaluate the right operand only when the left
// does not decide the result, so a failing right side gives no warning then.
ReportValue binary(const ExprNode& n, ExpressionContext& context) {
    const QString& op = n.name;
    const ReportValue a = evaluate(*n.args[0], context);
    if (op == QLatin1String("and") && !a.to_bool()) return ReportValue::of_bool(false);
    if (op == QLatin1String("or") && a.to_bool()) return ReportValue::of_bool(true);
    const ReportValue b = evaluate(*n.args[1], context);
    if (op == QLatin1String("and") || op == QLatin1String("or")) return ReportValue::of_bool(b.to_bool());
    if (op == QLatin1String("xor")) return ReportValue::of_bool(a.to_bool() != b.to_bool());
    if (op == QLatin1String("+")) return plus(a, b);
    static const QStringList comparisons{"=", "<>", "<", ">", "<=", ">="};
    if (comparisons.contains(op)) return compare(op, a, b);
    return arithmetic(op, a, b, context);
}

ReportValue variable(const ExprNode& n, ExpressionContext& context) {
    // True, False and Null are matched without regard to case, before the context is asked. A
    // dataset variable with one of these names is never reached.
    if (n.name.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return ReportValue::of_bool(true);
    if (n.name.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return ReportValue::of_bool(false);
    if (n.name.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) return {};
    if (auto v = context.variable(n.name)) return *v;
    context.warn(QStringLiteral("unknown name %1").arg(n.name));
    return {};
}

}  // namespace

ReportValue evaluate(const ExprNode& node, ExpressionContext& context) {
    switch (node.kind) {
    case ExprNode::Kind::Literal: return node.literal;
    // node.name and node.field are passed together; a field the context does not know reads as
    // null.
    case ExprNode::Kind::Field: return context.field(node.name, node.field).value_or(ReportValue{});
    case ExprNode::Kind::Variable: return variable(node, context);
    case ExprNode::Kind::Call: return call(node, context);
    case ExprNode::Kind::Binary: return binary(node, context);
    case ExprNode::Kind::Unary: {
        const ReportValue v = evaluate(*node.args[0], context);
        if (node.name == QLatin1String("not")) return ReportValue::of_bool(!v.to_bool());
        // Unary plus returns the operand unchanged, even when it is text. Unary minus of a
        // non-numeric value gives null.
        if (node.name == QLatin1String("+")) return v;
        bool ok = false;
        const double x = v.to_number(&ok);
        return ok ? num(-x) : ReportValue{};
    }
    }
    // Reached only for a node kind not handled by the switch.
    return {};
}

}  // namespace qurlex::report
