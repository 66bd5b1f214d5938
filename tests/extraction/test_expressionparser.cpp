// The expression evaluator: values, attributes and limits.

#include "extraction/ExpressionParser.h"

#include <QtTest>

#include <cmath>
#include <thread>
#include <vector>

using namespace qurlex;

namespace {

// The degree factor is written out in decimal, as the parser is expected to use it. The
// trigonometric rows divide by it to build their expected values.
const double degree_factor = 57.2957795131;

// Gives 1 wrapped in the given number of parenthesis pairs; for example, nested(2) is "((1))".
QString nested(int pairs)
{
    return QString(pairs, QLatin1Char('(')) + QLatin1Char('1') + QString(pairs, QLatin1Char(')'));
}

}  // namespace

class TestExpressionParser : public QObject {
    Q_OBJECT

private slots:
    void evaluates_data();
    void evaluates();
    void degree_factor_is_the_decimal_constant();
    void text_and_byte_overloads_agree();
    void calls_from_several_threads_do_not_interfere();
};

// In the attribute column, the rows use 1 for a value, 0 for a syntax error, 5 for a math error
// and 9 for empty or blank input. A tolerance of 0 means the value must match exactly.
void TestExpressionParser::evaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("tolerance");

    auto row = [](const char* name, const QString& text, int attribute, double value,
                  double tolerance = 0) {
        QTest::newRow(name) << text << attribute << value << tolerance;
    };
    // Precedence and associativity.
    row("times before plus", "1+2*3", 1, 7);
    row("minus is left-associative", "3-2-1", 1, 0);
    row("divide is left-associative", "8/4/2", 1, 1);
    row("parentheses first", "(1+2)*3", 1, 9);
    // Right association reads 2^3^2 as 2^(3^2) = 2^9 = 512. Read from the left it would be 8^2 =
    // 64.
    row("power is right-associative", "2^3^2", 1, 512, 1e-9);
    row("negative exponent", "2^-2", 1, 0.25, 1e-15);
    row("fractional exponent", "2^0.5", 1, std::sqrt(2.0), 1e-15);
    row("power before times and plus", "1+2*3^2-4/2", 1, 17, 1e-12);
    // Unary minus is applied before the power, giving (-2)^2. Its base is negative, and like the
    // zero base in the next row that is refused with 5.
    row("unary minus binds tighter than power", "-2^2", 5, 0);
    row("zero base is refused", "0^2", 5, 0);
    row("minus after times", "2*-3", 1, -6);
    row("minus after minus", "2--3", 1, 5);
    row("minus before parentheses", "-(2+1)", 1, -3);
    // A second leading sign, or a leading plus, is a syntax error rather than a value.
    row("double unary minus", "--2", 0, 0);
    row("unary plus", "+2", 0, 0);
    // Blanks and empty input.
    row("blanks are removed first", "2 3", 1, 23);
    row("empty text", "", 9, 0);
    row("blanks only", "   ", 9, 0);
    row("tab is not a blank", "2\t3", 0, 0);
    // Numbers.
    row("trailing point", "10.", 1, 10);
    row("leading point", ".5", 1, 0.5);
    row("lone point", ".", 1, 0);
    // After "1.2" the next point starts the number ".3" directly after it, which is a syntax
    // error.
    row("second point starts a new number", "1.2.3", 0, 0);
    row("exponent", "1E3", 1, 1000);
    row("exponent with sign", "1.5E-2", 1, 0.015, 1e-17);
    row("exponent without digits", "2E", 5, 0);
    row("exponent of four digits", "1E1234", 0, 0);
    row("lower-case exponent", "1e3", 0, 0);
    row("number text overflows", "2E999", 5, 0);
    row("number text underflows to zero", "1E-999", 1, 0);
    // Errors and their rank.
    row("divide by zero", "2/0", 5, 0);
    // The expression has both a division by zero and a dangling "+". It reports 0, so a syntax
    // error outranks a math error.
    row("syntax error outranks math error", "2/0+", 0, 0);
    row("missing closing parenthesis", "(2", 0, 0);
    row("extra closing parenthesis", "2)", 0, 0);
    row("empty parentheses", "()", 0, 0);
    row("bad character", "1:2", 0, 0);
    row("non-ASCII character", QString::fromUtf8("2\u00c43"), 0, 0);
    row("product overflows", "1E300*1E300", 5, 0);
    // Functions.
    row("SQRT of zero", "SQRT(0)", 1, 0);
    row("SQRT of negative", "SQRT(-1)", 5, 0);
    row("SQRT wins over SQR", "SQRT(16)", 1, 4);
    row("SQR", "SQR(-3)", 1, 9);
    row("SQR beyond its limit", "SQR(2E18)", 5, 0);
    row("LN of zero", "LN(0)", 5, 0);
    row("LN of one", "LN(1)", 1, 0);
    row("EXP at its limit", "EXP(88)", 1, std::exp(88.0), 1e25);
    row("EXP beyond its limit", "EXP(88.01)", 5, 0);
    row("EXP below its limit", "EXP(-88.01)", 5, 0);
    // ROUND goes to the even neighbour on a half: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    row("ROUND half to even down", "ROUND(2.5)", 1, 2);
    row("ROUND half to even up", "ROUND(3.5)", 1, 4);
    row("ROUND negative half", "ROUND(-2.5)", 1, -2);
    row("ROUND beyond its limit", "ROUND(1000000000.5)", 5, 0);
    row("TRUNC toward zero", "TRUNC(-2.7)", 1, -2);
    row("TRUNC beyond its limit", "TRUNC(-1000000001)", 5, 0);
    row("ABS", "ABS(-2.5)", 1, 2.5);
    row("COS in degrees", "COS(60)", 1, std::cos(60 / degree_factor), 1e-15);
    row("TAN in degrees", "TAN(45)", 1, std::tan(45 / degree_factor), 1e-15);
    row("COTAN in degrees", "COTAN(45)", 1, 1 / std::tan(45 / degree_factor), 1e-15);
    row("COTAN of zero is infinite", "COTAN(0)", 5, 0);
    row("function of an expression", "ABS(1-3)*2", 1, 4);
    row("lower-case function", "abs(2)", 0, 0);
    row("function without parenthesis", "ABS 2", 0, 0);
    row("unknown name", "FOO(1)", 0, 0);
    // The 20-entry parse stack.
    row("17 nested pairs fit the stack", nested(17), 1, 1);
    row("18 nested pairs overflow the stack", nested(18), 0, 0);
}

void TestExpressionParser::evaluates()
{
    // The value is compared even for errors, so an error must also return exactly 0.
    QFETCH(QString, text);
    QFETCH(int, attribute);
    QFETCH(double, value);
    QFETCH(double, tolerance);

    // The attribute starts at 77, which no row expects, so a Parse that never sets it fails the
    // check.
    quint16 got_attribute = 77;
    const double got = Parse(text, got_attribute);
    QCOMPARE(int(got_attribute), attribute);
    if (tolerance == 0)
        QCOMPARE(got, value);
    else
        QVERIFY2(std::fabs(got - value) <= tolerance, qPrintable(QString::number(got, 'g', 17)));
}

// SIN(30) and ATAN(1) show that angles use 57.2957795131, not 180/pi.
void TestExpressionParser::degree_factor_is_the_decimal_constant()
{
    quint16 attribute = 0;
    const double sine = Parse(QStringLiteral("SIN(30)"), attribute);
    QCOMPARE(attribute, quint16(1));
    // With 180/pi the sine of 30 degrees would be within rounding of 0.5. A gap between 1e-13 and
    // 2e-13 shows the decimal factor was used.
    QVERIFY(0.5 - sine > 1.0e-13 && 0.5 - sine < 2.0e-13);
    const double angle = Parse(QStringLiteral("ATAN(1)"), attribute);
    QCOMPARE(attribute, quint16(1));
    QVERIFY(angle - 45 > 1.0e-11 && angle - 45 < 2.0e-11);
}

void TestExpressionParser::text_and_byte_overloads_agree()
{
    // Each text goes through the std::string_view overload and through a QString made from the
    // same bytes as Latin-1. Both overloads must give the same value and attribute, including for
    // blanks, errors and the single non-ASCII byte.
    for (const char* text : {"1+2*3", "2^0.5", "-2^2", "1.2.3", " 4 / 2 ", "\xc4"}) {
        quint16 a = 0, b = 0;
        QCOMPARE(Parse(std::string_view(text), a), Parse(QString::fromLatin1(text), b));
        QCOMPARE(a, b);
    }
}

void TestExpressionParser::calls_from_several_threads_do_not_interfere()
{
    // Four cases, one per thread, each with a known value. A result that differs, or an attribute
    // other than 1, counts as a failure.
    const std::vector<std::pair<std::string, double>> cases{
        {"1+2*3", 7}, {"(((4)))/2", 2}, {"ROUND(3.5)", 4}, {"-(5-8)", 3}};
    std::vector<int> failures(cases.size(), 0);
    std::vector<std::thread> threads;
    // Each thread writes only its own failures slot, and all threads are joined before the counts
    // are read.
    for (size_t t = 0; t < cases.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                quint16 attribute = 0;
                if (Parse(cases[t].first, attribute) != cases[t].second || attribute != 1)
                    ++failures[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        QCOMPARE(f, 0);
}

QTEST_GUILESS_MAIN(TestExpressionParser)
#include "test_expressionparser.moc"
