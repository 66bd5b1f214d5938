// Template expressions and display formats: what a memo's [expression] parts print.

#include "report/ReportExpression.h"

#include <QtTest>

using namespace qurlex::report;

namespace {

// Answers fields of one dataset "Tool Table" and a few variables, records warnings.
class Context : public ExpressionContext {
public:
    // Only the dataset "Tool Table" is answered, and its name is compared without case, so "<tool
    // table.…>" still resolves; field names must match exactly. Any other dataset or field gives
    // nullopt, which the unknown-names test relies on. Every value is text, even Speed and Feed,
    // so the numeric rows check that the evaluator turns numeric text into numbers.
    std::optional<ReportValue> field(const QString& dataset, const QString& field) override {
        if (dataset.compare(QLatin1String("Tool Table"), Qt::CaseInsensitive) != 0) return std::nullopt;
        if (field == QLatin1String("Tool")) return ReportValue::of_text(QStringLiteral("T12"));
        if (field == QLatin1String("Speed")) return ReportValue::of_text(QStringLiteral("1500"));
        // The value uses a decimal comma: the "decimal comma in data" row expects 0,25 * 4 to
        // print "1".
        if (field == QLatin1String("Feed")) return ReportValue::of_text(QStringLiteral("0,25"));
        // An existing field with an empty text, unlike nullopt, so IIF can compare it with '' and
        // no warning is raised.
        if (field == QLatin1String("Empty")) return ReportValue::of_text({});
        return std::nullopt;
    }
    std::optional<ReportValue> variable(const QString& name) override {
        // Only "Page#" is known, without case, as the number 3, so "<Page#>" prints 3 and "Page# +
        // 1" prints 4.
        if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) return ReportValue::of_number(3);
        return std::nullopt;
    }
    // Returns the function name, a colon and the band name, so a row can see what the parser
    // handed over: "SUM(…, MasterData1, 2)" prints "SUM:MasterData1" and "COUNT()" prints
    // "COUNT:". The node and the int argument are ignored.
    std::optional<ReportValue> aggregate(const QString& f, const ExprNode*, const QString& band, int) override {
        return ReportValue::of_text(f + QLatin1Char(':') + band);
    }
    // Messages are only collected: the expressions test fails on any of them, and the
    // unknown-names test counts them.
    void warn(const QString& message) override { warnings.append(message); }
    QStringList warnings;
};

}  // namespace

class TestReportValues : public QObject {
    Q_OBJECT
private slots:
    // The C locale makes plain numbers print with '.' as the decimal point. The German test
    // switches the default locale and sets it back to C.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void expressions_data();
    void expressions();
    void invalid_expressions_are_refused_data();
    void invalid_expressions_are_refused();
    void unknown_names_evaluate_empty_with_a_warning();
    void display_formats_data();
    void display_formats();
    void memo_text_splits_into_parts_data();
    void memo_text_splits_into_parts();
    void plain_numbers_print_in_the_users_locale();
};

void TestReportValues::expressions_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    QTest::newRow("field with angle brackets") << "<Tool Table.\"Tool\">" << "T12";
    QTest::newRow("field without angle brackets, name with a space") << "Tool Table.\"Tool\"" << "T12";
    QTest::newRow("dataset name in other case") << "<tool table.\"Tool\">" << "T12";
    QTest::newRow("texts join") << "<Tool Table.\"Tool\"> + ' / ' + 'x'" << "T12 / x";
    // "1500" as text times 2 gives the number 3000.
    QTest::newRow("numeric text times number") << "<Tool Table.\"Speed\"> * 2" << "3000";
    QTest::newRow("decimal comma in data") << "<Tool Table.\"Feed\"> * 4" << "1";
    // Multiplication and division bind first: 2 + 12 - 2 = 12.
    QTest::newRow("precedence") << "2 + 3 * 4 - 10 / 5" << "12";
    // 17 div 5 = 3 and 17 mod 5 = 2, so the sum is 5.
    QTest::newRow("div and mod") << "17 div 5 + 17 mod 5" << "5";
    QTest::newRow("negative number") << "-(2 + 3)" << "-5";
    QTest::newRow("IIF true branch") << "IIF(<Tool Table.\"Speed\"> > 1000, 'fast', 'slow')" << "fast";
    QTest::newRow("IIF on empty field") << "IIF(<Tool Table.\"Empty\"> = '', 'none', 'some')" << "none";
    QTest::newRow("and or not") << "IIF((1 = 1) and not (2 = 3) or False, 'yes', 'no')" << "yes";
    QTest::newRow("quote doubled in string") << "'it''s'" << "it's";
    QTest::newRow("char codes join strings") << "'a'#13#10'b'" << "a\r\nb";
    QTest::newRow("nested brackets in string") << "IIF(1 = 1, '[x]', '')" << "[x]";
    QTest::newRow("system variable") << "<Page#>" << "3";
    QTest::newRow("system variable bare") << "Page# + 1" << "4";
    // Copy counts from 1: characters 2 to 4 of ABCDEF are "BCD", and Length('abc') adds "3".
    QTest::newRow("Copy and Length") << "Copy('ABCDEF', 2, 3) + IntToStr(Length('abc'))" << "BCD3";
    QTest::newRow("Copy past the end") << "Copy('AB', 5, 3)" << "";
    QTest::newRow("Trim UpperCase") << "UpperCase(Trim('  ab '))" << "AB";
    QTest::newRow("Pos") << "Pos('C', 'ABC')" << "3";
    QTest::newRow("FormatFloat") << "FormatFloat('#,##0.00', 1234.5)" << "1,234.50";
    QTest::newRow("FormatMaskText") << "FormatMaskText('99.999-999;0;_', '12345678')" << "12.345-678";
    QTest::newRow("Round") << "Round(2.6)" << "3";
    QTest::newRow("EncodeDate and FormatDateTime") << "FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 2, 29))" << "2024-02-29";
    QTest::newRow("SUM goes to the aggregate") << "SUM(<Tool Table.\"Speed\">, MasterData1, 2)" << "SUM:MasterData1";
    QTest::newRow("COUNT without band") << "COUNT()" << "COUNT:";
    // With two plain numbers MIN is computed at once and prints "2"; it does not reach aggregate,
    // which would print "MIN:".
    QTest::newRow("MIN of two numbers is a function") << "MIN(4, 2)" << "2";
    // Two quoted texts compare character by character, so '10' < '9'; the next row compares a
    // field's numeric text with a number as numbers.
    QTest::newRow("text compares as text") << "IIF('10' < '9', 'text', 'number')" << "text";
    QTest::newRow("number compares as number") << "IIF(<Tool Table.\"Speed\"> < 900, 'less', 'more')" << "more";
}

// A row fails with the parser's own message when parsing gives no node. Each row evaluates against
// a fresh Context, and any warning it records also fails the row.
void TestReportValues::expressions() {
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QString error;
    const ExprPtr node = parse_expression(expression, error);
    QVERIFY2(node, qPrintable(error));
    Context context;
    QCOMPARE(evaluate(*node, context).to_text(), expected);
    QVERIFY2(context.warnings.isEmpty(), qPrintable(context.warnings.join("; ")));
}

void TestReportValues::invalid_expressions_are_refused_data() {
    QTest::addColumn<QString>("expression");
    QTest::newRow("operator without operand") << "1 +";
    QTest::newRow("unclosed parenthesis") << "(1 + 2";
    QTest::newRow("unclosed string") << "'abc";
    QTest::newRow("two values in a row") << "1 2";
    QTest::newRow("empty") << "  ";
    QTest::newRow("stray character") << "1 ? 2";
    QTest::newRow("missing comma") << "IIF(1 2, 3)";
}

// A refused expression must both give a null node and fill `error`.
void TestReportValues::invalid_expressions_are_refused() {
    QFETCH(QString, expression);
    QString error;
    QVERIFY(!parse_expression(expression, error));
    QVERIFY(!error.isEmpty());
}

// All four names parse but evaluate to empty text; one shared Context keeps the warning count
// across them.
void TestReportValues::unknown_names_evaluate_empty_with_a_warning() {
    Context context;
    QString error;
    for (const char* text : {"<Other Table.\"Tool\">", "<Tool Table.\"Nope\">", "ScriptVariable", "ScriptFunction(1)"}) {
        const ExprPtr node = parse_expression(QString::fromLatin1(text), error);
        QVERIFY2(node, text);
        QVERIFY(evaluate(*node, context).to_text().isEmpty());
    }
    QCOMPARE(context.warnings.size(), 2);  // the unknown name and function; missing fields warn in the engine
    // Division by zero gives a null value rather than a number and adds one warning, bringing the
    // count from 2 to 3.
    const ExprPtr division = parse_expression(QStringLiteral("1 / 0"), error);
    QVERIFY(evaluate(*division, context).is_null());
    QCOMPARE(context.warnings.size(), 3);
}

void TestReportValues::display_formats_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("expected");
    const int numeric = int(DisplayKind::Numeric), date = int(DisplayKind::DateTime), boolean = int(DisplayKind::Boolean);
    // The n conversion groups thousands with ',' and keeps 2 decimals: 1234567.891 becomes
    // 1,234,567.89.
    QTest::newRow("printf n groups thousands") << "1234567.891" << numeric << "%2.2n" << "" << "1,234,567.89";
    QTest::newRow("printf f") << "3.14159" << numeric << "%2.3f" << "" << "3.142";
    // %d rounds to the nearest whole number, so 7.6 prints 8.
    QTest::newRow("printf d rounds") << "7.6" << numeric << "%d" << "" << "8";
    // The decimal column replaces the '.' separator, giving 1234,50.
    QTest::newRow("printf with own decimal separator") << "1234.5" << numeric << "%2.2f" << "," << "1234,50";
    QTest::newRow("picture with optional digits") << "2.5" << numeric << "0.0##" << "" << "2.5";
    QTest::newRow("picture with leading zeros") << "7" << numeric << "000" << "" << "007";
    // The section after ';' is used for negative values and prints no minus sign, so -5 becomes
    // (5.00).
    QTest::newRow("picture negative section") << "-5" << numeric << "0.00;(0.00)" << "" << "(5.00)";
    QTest::newRow("picture with literal text") << "12" << numeric << "0 'mm'" << "" << "12 mm";
    // A value with a decimal comma is still read as 0.5.
    QTest::newRow("decimal comma value") << "0,5" << numeric << "%2.2f" << "" << "0.50";
    QTest::newRow("text under numeric format stays") << "T12" << numeric << "%2.2f" << "" << "T12";
    QTest::newRow("date pattern") << "2024-03-07" << date << "dd/mm/yyyy" << "" << "07/03/2024";
    // "mm" following "hh:" stands for minutes, 05, not the month 03.
    QTest::newRow("minutes after hours") << "2024-03-07T09:05:30" << date << "hh:mm:ss" << "" << "09:05:30";
    QTest::newRow("month name") << "2024-03-07" << date << "d mmm yy" << "" << "7 Mar 24";
    // The value 1 picks the text after the comma.
    QTest::newRow("boolean texts") << "1" << boolean << "No,Yes" << "" << "Yes";
    QTest::newRow("empty value prints empty") << "" << numeric << "%2.2f" << "" << "";
    QTest::newRow("general number format has no grouping") << "1234.5" << numeric << "%g" << "" << "1234.5";
}

void TestReportValues::display_formats() {
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QString, decimal);
    QFETCH(QString, expected);
    // The kind, the format and the decimal separator come from the row; the last two members keep
    // their defaults.
    DisplayFormat f{DisplayKind(kind), format, decimal, {}, {}};
    QCOMPARE(format_value(ReportValue::of_text(value), f), expected);
}

void TestReportValues::memo_text_splits_into_parts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QStringList>("parts");  // "=literal" or "?expression"
    QTest::newRow("literal and field") << "Tool: [Tool Table.\"Tool\"]!" << "[" << "]"
                                       << QStringList{"=Tool: ", "?Tool Table.\"Tool\"", "=!"};
    // Brackets inside the quoted '[x]' and the nested [y] do not end the part; only the ']' that
    // matches the opening '[' does.
    QTest::newRow("nested brackets") << "[IIF(a, '[x]', [y])]" << "[" << "]" << QStringList{"?IIF(a, '[x]', [y])"};
    QTest::newRow("unclosed bracket is literal") << "a [b" << "[" << "]" << QStringList{"=a [b"};
    QTest::newRow("other delimiters") << "x [%Page#%] y" << "[%" << "%]" << QStringList{"=x ", "?Page#", "= y"};
    // The " #n%2,2n" suffix is removed from the expression's text and kept as the part's inline
    // format, which is checked below.
    QTest::newRow("inline format taken off") << "[<a> #n%2,2n]" << "[" << "]" << QStringList{"?<a>"};
    QTest::newRow("two expressions") << "[a][b]" << "[" << "]" << QStringList{"?a", "?b"};
}

void TestReportValues::memo_text_splits_into_parts() {
    QFETCH(QString, text);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QStringList, parts);
    QStringList got;
    for (const TextPart& p : split_memo_text(text, open, close)) got.append((p.is_expression ? "?" : "=") + p.text);
    QCOMPARE(got, parts);
    if (text.contains(" #n")) {
        const TextPart part = split_memo_text(text, open, close).at(0);
        QVERIFY(part.inline_format.has_value());
        // Under the inline format 1234.5 is grouped and gets a comma before its two decimals:
        // "1,234,50".
        QCOMPARE(format_value(ReportValue::of_number(1234.5), *part.inline_format), QStringLiteral("1,234,50"));
    }
}

// The German default is set back to C before any QCOMPARE, so a failed check cannot leave it in
// place for later tests. Plain numbers take the locale's decimal comma but no grouping (1234567),
// while the n format groups with '.'.
void TestReportValues::plain_numbers_print_in_the_users_locale() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString big = ReportValue::of_number(1234.5).to_text();
    const QString whole = ReportValue::of_number(1234567).to_text();
    const QString grouped = format_value(ReportValue::of_number(1234.5), {DisplayKind::Numeric, "%2.2n", {}, {}, {}});
    QLocale::setDefault(QLocale::c());
    QCOMPARE(big, QStringLiteral("1234,5"));
    QCOMPARE(whole, QStringLiteral("1234567"));
    QCOMPARE(grouped, QStringLiteral("1.234,50"));
}

QTEST_GUILESS_MAIN(TestReportValues)
#include "test_report_values.moc"
