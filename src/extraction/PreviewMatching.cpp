#include "extraction/PreviewMatching.h"

#include "extraction/RuleText.h"

namespace qurlex {

namespace {

// "^", a letter and more: longer than two characters (not bytes) of the memo's text.
bool is_address_text(QByteArrayView text, NcEncoding encoding)
{
    return text.size() > 2 && text.front() == '^' && nc_char_count(text, encoding) > 2;
}

// A letter of several bytes (a non-ASCII letter in a UTF-8 text) is kept in s; address is then
// the null character.
value_record address_record(QByteArrayView text, NcEncoding encoding)
{
    value_record r;
    r.value_type = value_address;
    const QByteArrayView letter = text.sliced(1, nc_char_size(text, 1, encoding));
    if (letter.size() == 1)
        r.address = letter.front();
    else
        r.s = letter.toByteArray();
    qsizetype count = 0;
    r.value = get_value(letter, text, count);
    return r;
}

QByteArrayView letter_of(const value_record& r)
{
    return r.s.isEmpty() ? QByteArrayView(&r.address, 1) : QByteArrayView(r.s);
}

value_record text_record(QByteArrayView text)
{
    value_record r;
    r.value_type = value_text;
    r.s = text.toByteArray();
    return r;
}

bool is_g_or_m(char letter)
{
    return letter == 'G' || letter == 'M';
}

// The word whose letter stands at index at: its number's length when that number equals the
// value of an address alternative written with the same letter, else -1.
qsizetype gcode_match_at(const value_list_type& items, char letter, QByteArrayView line, qsizetype at)
{
    qsizetype count = 0;
    const double v = get_value(letter, line.sliced(at), count);
    for (const value_record& r : items)
        if (r.value_type == value_address && r.address == letter && r.value == v)
            return count;
    return -1;
}

// As the run compares an address: only the number after the letter's first occurrence counts.
// A G or M word is reported at its letter, any other address right after it.
qsizetype pos_address(const value_record& r, QByteArrayView line, qsizetype& len)
{
    const QByteArrayView letter = letter_of(r);
    const qsizetype at = line.indexOf(letter);
    if (at < 0)
        return -1;
    qsizetype count = 0;
    if (get_value(letter, line, count) != r.value)
        return -1;
    len = count;
    return is_g_or_m(r.address) ? at : at + letter.size();
}

}  // namespace

void clear_array(value_list_type& items)
{
    items.fill(value_record{});
}

// The alternatives are the ones the run reads (make_string_array): nothing is trimmed, a plain
// text is searched inside its quotes, an empty alternative is skipped as the run skips it, and
// a rule whose first alternative is empty has none. So the preview colours what the run cuts.
void set_values(value_list_type& items, QByteArrayView text)
{
    set_values(items, text, nc_encoding_of(text));
}

void set_values(value_list_type& items, QByteArrayView text, NcEncoding encoding)
{
    clear_array(items);
    search_string_type run;
    make_string_array(text, run, encoding);
    if (run.empty())
        return;
    int filled = 0;
    for (int n = 1; n <= search_string_type::entry_count; ++n) {
        const QByteArray& entry = run.entry(n);
        if (entry.isEmpty())
            continue;
        items[filled++] = is_address_text(entry, encoding) ? address_record(entry, encoding)
                                                           : text_record(run.searched_text(n));
    }
}

void set_values(value_list_type& items, QStringView text)
{
    set_values(items, QByteArrayView(to_nc_bytes(text)), memo_encoding);
}

qsizetype pos_item(const value_list_type& items, QByteArrayView line, qsizetype& len)
{
    for (const value_record& r : items) {
        if (r.value_type == value_text) {
            const qsizetype at = first_pos(r.s, line) - 1;
            if (at >= 0) {
                len = r.s.size();
                return at;
            }
        } else if (r.value_type == value_address) {
            const qsizetype at = pos_address(r, line, len);
            if (at >= 0)
                return at;
        }
    }
    return -1;
}

qsizetype pos_multi_gcode_value(int occurrence, const value_list_type& items, char letter,
                                qsizetype& len, QByteArrayView line)
{
    len = 0;
    if (occurrence < 1)
        return -1;
    qsizetype at = -1;
    for (int k = 0; k < occurrence; ++k) {
        at = line.indexOf(letter, at + 1);
        if (at < 0)
            return -1;
    }
    const qsizetype count = gcode_match_at(items, letter, line, at);
    if (count < 0)
        return -1;
    len = count;
    return at;
}

}  // namespace qurlex
