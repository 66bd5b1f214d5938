// Fuzzes the expression evaluator: any text gives one of the four attributes, a value only with
// attribute 1, never a value that is not finite, and the same result through both overloads.

#include "extraction/ExpressionParser.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace qurlex;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quint16 attribute = 77;
    const double value = Parse(text, attribute);
    if (attribute != parse_syntax_error && attribute != parse_value
        && attribute != parse_math_error && attribute != parse_empty)
        std::abort();
    if (!std::isfinite(value) || (attribute != parse_value && value != 0))
        std::abort();

    quint16 text_attribute = 77;
    const double text_value =
        Parse(QString::fromLatin1(text.data(), qsizetype(text.size())), text_attribute);
    if (text_attribute != attribute || text_value != value)
        std::abort();
    return 0;
}
