// Fuzzes rule texts and line matching. The input is a rule text, a LF, then a line. Checks that
// find() agrees with a direct reading of the matching rules and answers 0, -1 or a position in
// the line, that address values and cuts never leave the line, and that the byte and QString
// overloads agree on Latin-1 text.

#include "extraction/RuleText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace qurlex;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// find() computed straight from the entries on every call, without the classified forms.
// Lengths count characters of the entries' encoding.
qsizetype reference_find(const search_string_type& items, const QByteArray& line)
{
    const NcEncoding encoding = items.encoding();
    const QByteArray& first = items.entry(1);
    if (first.isEmpty() || nc_char_count(first, encoding) > 30)
        return 0;
    qsizetype result = -1;
    for (int n = 1; n <= search_string_type::entry_count; ++n) {
        const QByteArray& alternative = items.entry(n);
        if (alternative.isEmpty())
            continue;
        qsizetype count = 0;
        const qsizetype chars = nc_char_count(alternative, encoding);
        if (chars >= 3 && alternative[0] == '^') {
            const QByteArrayView letter = QByteArrayView(alternative).sliced(1, nc_char_size(alternative, 1, encoding));
            const qsizetype at = line.indexOf(letter);
            if (at >= 0 && get_value(letter, alternative, count) == get_value(letter, line, count))
                return at + 1;
        } else if (chars >= 3 && alternative.contains('@')) {
            const qsizetype at = line.indexOf(QByteArrayView(alternative).first(nc_char_size(alternative, 0, encoding)));
            result = at >= 0 ? at + 1 : result;
        } else {
            const QByteArray key = delete_quotes(alternative).toByteArray();
            const qsizetype at = key.isEmpty() ? -1 : line.indexOf(key);
            if (at >= 0)
                return at + 1;
        }
    }
    return result;
}

void check_address_values(const QByteArray& line)
{
    const QString text = QString::fromLatin1(line);
    for (char letter : {'T', 'X', line.isEmpty() ? 'G' : line[0]}) {
        qsizetype count = -1, text_count = -1;
        const double value = get_value(letter, line, count);
        check(std::isfinite(value) && count >= 0 && count <= line.size());
        check(get_value(QChar::fromLatin1(letter), text, text_count) == value);
        check(text_count == count);
        const QByteArray address = get_address_string(letter, line);
        check(address.size() <= line.size());
        check(get_address_string(QChar::fromLatin1(letter), text) == QString::fromLatin1(address));
    }
}

void check_cuts(const search_string_type& items, const QByteArray& rule, const QByteArray& line)
{
    for (int flags = 0; flags < 4; ++flags) {
        const QByteArray value = cut_value(line, items.first(), items.entry(2), flags & 1, flags & 2);
        check(value.size() <= line.size() + items.entry(2).size());
    }
    check(pattern_value(line, rule).size() <= line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QByteArray rule = split < 0 ? input : input.left(split);
    const QByteArray line = split < 0 ? QByteArray() : input.mid(split + 1);

    search_string_type items;
    make_string_array(QByteArrayView(rule), items);
    const qsizetype found = find(items, line);
    check(found == reference_find(items, line));
    check(found == 0 || found == -1 || (found >= 1 && found <= line.size()));

    const QString rule_text = QString::fromLatin1(rule);
    for (int n = 0; n <= 11; ++n)
        check(strtok(n, rule_text) == QString::fromLatin1(strtok(n, QByteArrayView(rule))));
    check(delete_quotes(rule_text) == QString::fromLatin1(delete_quotes(QByteArrayView(rule))));
    check_address_values(line);
    check_cuts(items, rule, line);
    return 0;
}
