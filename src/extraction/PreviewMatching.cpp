#include "extraction/PreviewMatching.h"

#include "extraction/RuleText.h"

namespace qurlex {

namespace {

// Blanks and control characters: every byte up to and including the blank.
bool is_trimmed(char c)
{
    return quint8(c) <= quint8(' ');
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && is_trimmed(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && is_trimmed(text.back()))
        text.chop(1);
    return text;
}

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

// A quoted text is searched for inside its quotes, as a run's find and cut do, so the preview
// colours what the run takes (')' and ' ' stand for the bracket and the blank).
value_record text_record(QByteArrayView text)
{
    value_record r;
    r.value_type = value_text;
    r.s = delete_quotes(text).toByteArray();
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

qsizetype pos_gcode(const value_list_type& items, char letter, QByteArrayView line, qsizetype& len)
{
    for (qsizetype at = line.indexOf(letter); at >= 0; at = line.indexOf(letter, at + 1)) {
        const qsizetype count = gcode_match_at(items, letter, line, at);
        if (count >= 0) {
            len = count;
            return at;
        }
    }
    return -1;
}

qsizetype pos_address(const value_list_type& items, const value_record& r, QByteArrayView line,
                      qsizetype& len)
{
    if (is_g_or_m(r.address))
        return pos_gcode(items, r.address, line, len);
    const QByteArrayView letter = letter_of(r);
    const qsizetype at = line.indexOf(letter);
    if (at < 0)
        return -1;
    qsizetype count = 0;
    if (get_value(letter, line, count) != r.value)
        return -1;
    len = count;
    return at + letter.size();
}

}  // namespace

void clear_array(value_list_type& items)
{
    items.fill(value_record{});
}

void set_values(value_list_type& items, QByteArrayView text)
{
    set_values(items, text, nc_encoding_of(text));
}

void set_values(value_list_type& items, QByteArrayView text, NcEncoding encoding)
{
    clear_array(items);
    if (text.isEmpty())
        return;
    const qsizetype n = get_number_of(';', text);
    if (n == 0) {
        items[0] = is_address_text(text, encoding) ? address_record(text, encoding) : text_record(trimmed(text));
        return;
    }
    int filled = 0;
    for (int k = 1; k <= n + 1 && filled < int(items.size()); ++k) {
        const QByteArray token = strtok(k, text);
        if (token.isEmpty())
            break;
        items[filled++] = is_address_text(token, encoding) ? address_record(token, encoding) : text_record(token);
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
            // A G or M address looks at all of the line's G (M) words, so it must not return
            // at once when the first word's number differs.
            const qsizetype at = pos_address(items, r, line, len);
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
