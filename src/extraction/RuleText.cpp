/*
 * Turns semicolon-separated rule texts into search alternatives and finds them in NC lines, and
 * provides the text and number helpers the extraction and the previews use. make_string_array
 * splits a rule with strtok_view and classifies each alternative: an address ("^" plus a letter
 * and a number), a pattern (containing "@"), or plain text with its quotes removed. find() walks
 * the entries in order through match(), which searches with pos_in. get_value evaluates the number
 * after an address letter with Parse, while cut_value and pattern_value cut a value out of a
 * matched line. Byte and UTF-16 forms share one template each on basic_string_view, and NcEncoding
 * decides how bytes and characters correspond.
 */
#include "extraction/RuleText.h"

#include "extraction/ExpressionParser.h"

#include <cstring>
#include <string>
#include <string_view>

namespace qurlex {

namespace {

// The byte and QString versions share one template each, on std::basic_string_view.
template <class Ch>
using View = std::basic_string_view<Ch>;

std::string_view view_of(QByteArrayView v) { return {v.data(), size_t(v.size())}; }
std::u16string_view view_of(QStringView s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}
QByteArray bytes_of(std::string_view v) { return QByteArray(v.data(), qsizetype(v.size())); }
QString string_of(std::u16string_view v)
{
    return QString(reinterpret_cast<const QChar*>(v.data()), qsizetype(v.size()));
}

// Returned for an empty number run or one Parse rejects.
constexpr double unreadable = -999;
constexpr qsizetype longest_condition = 30;  // a longer first alternative is no condition

template <class Ch>
bool is_number_char(Ch c)
{
    // These characters make up a number run, so in "X1.5*2" the run after X is "1.5*2", an
    // expression rather than a single number.
    return c == ' ' || c == '*' || c == '+' || c == '-' || c == '.' || c == '/'
        || (c >= '0' && c <= '9');
}

// Length of the run of number characters at the front of rest.
template <class Ch>
size_t number_run(View<Ch> rest)
{
    // Example: for rest "12.5 Y3" the run is "12.5 " (n = 5, blank included), stopping at Y.
    size_t n = 0;
    while (n < rest.size() && is_number_char(rest[n]))
        ++n;
    return n;
}

template <class Ch>
std::basic_string<Ch> without_blanks(View<Ch> text)
{
    std::basic_string<Ch> out;
    out.reserve(text.size());
    for (Ch c : text)
        if (c != Ch(' '))
            out.push_back(c);
    return out;
}

// Evaluates a run of number characters (all ASCII) with its blanks removed. Short runs, the
// usual case, are built on the stack so matching a line allocates nothing.
template <class Ch>
double evaluate_run(View<Ch> run)
{
    char small[64];
    std::string large;
    char* out = small;
    // The run's length bounds the non-blank characters copied, so runs of up to 64 fit in small
    // and longer ones use the heap string.
    if (run.size() > sizeof small) {
        large.resize(run.size());
        out = large.data();
    }
    size_t k = 0;
    for (Ch c : run)
        if (c != Ch(' '))
            out[k++] = char(c);
    // An all-blank run, such as "X  ", is unreadable without reaching Parse.
    if (k == 0)
        return unreadable;
    quint16 attribute = 0;
    const double value = Parse(std::string_view(out, k), attribute);
    // Parse reports failure through attribute; for example "1.5*2" gives 3, and "1.5**" gives
    // unreadable if Parse flags it.
    return attribute == parse_syntax_error ? unreadable : value;
}

// get_value on the text after the address letter.
template <class Ch>
double value_after(View<Ch> rest, qsizetype& count)
{
    // A letter at the very end of the text leaves nothing to read; count keeps the value the
    // caller set.
    if (rest.empty())
        return unreadable;
    const size_t n = number_run(rest);
    // count is the run's length including blanks, so callers can mark exactly the bytes that were
    // read.
    count = qsizetype(n);
    return evaluate_run(rest.substr(0, n));
}

template <class Ch>
double get_value_of(Ch letter, View<Ch> text, qsizetype& count)
{
    count = 0;
    const size_t at = text.find(letter);
    // When the letter is absent the value is 0, not unreadable, and count stays 0.
    if (at == View<Ch>::npos)
        return 0;
    return value_after(text.substr(at + 1), count);
}

template <class Ch>
std::basic_string<Ch> address_string_of(Ch letter, View<Ch> text)
{
    const size_t at = text.find(letter);
    // A missing letter returns the whole text; otherwise the number run without blanks, e.g.
    // letter T in "T 12 M6" gives "12".
    if (at == View<Ch>::npos)
        return std::basic_string<Ch>(text);
    const View<Ch> rest = text.substr(at + 1);
    return without_blanks(rest.substr(0, number_run(rest)));
}

template <class Ch>
View<Ch> quotes_removed(View<Ch> text)
{
    // Quotes are removed only when the text both starts and ends with one: "'G1'" gives "G1", and
    // a lone "'" gives an empty view.
    if (text.empty() || text.front() != Ch('\'') || text.back() != Ch('\''))
        return text;
    text.remove_suffix(1);
    if (!text.empty())
        text.remove_prefix(1);
    return text;
}

// Static storage, so the one-character view returned for a lone quote outlives the call.
template <class Ch>
constexpr Ch semicolon_text[1] = {Ch(';')};

// Alternative n of a rule text, as a view into it (or into semicolon_text for the lone "'").
template <class Ch>
View<Ch> strtok_view(int n, View<Ch> text)
{
    if (n < 1 || n > 10)
        return {};
    // With no ";" find gives npos and substr keeps the whole text.
    if (n == 1)
        return text.substr(0, text.find(Ch(';')));
    std::array<size_t, 9> at{};
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != Ch(';'))
            continue;
        if (count == 8)  // the ninth ";": such a text has no alternatives after the first
            return {};
        at[count++] = i;
    }
    // Without any ";" only alternative 1 exists; an n past the last alternative gives an empty
    // view.
    if (count == 0 || n > count + 1)
        return {};
    const size_t from = at[n - 2] + 1;
    // Example: "A;B;C" has at = {1, 3} and count 2, so n = 2 gives from 2 to 3 ("B") and n = 3
    // gives from 4 to the end ("C").
    const size_t to = n <= count ? at[n - 1] : text.size();
    const View<Ch> result = text.substr(from, to - from);
    // A ";" cannot be written inside an alternative, so an alternative that is just "'" stands for
    // it.
    if (result.size() == 1 && result.front() == Ch('\''))
        return View<Ch>(semicolon_text<Ch>, 1);
    return result;
}

// Returns the 0-based start of the first occurrence of what, or -1; an empty what never matches.
qsizetype pos_in(QByteArrayView text, QByteArrayView what)
{
    if (what.isEmpty() || what.size() > text.size())
        return -1;
    // NC lines are short: stepping through the first byte's occurrences with memchr beats the
    // set-up of a general substring search.
    const char first = what.front();
    const char* const begin = text.data();
    const char* const last = begin + (text.size() - what.size());  // last possible start
    const size_t rest = size_t(what.size() - 1);
    for (const char* p = begin; p <= last; ++p) {
        // memchr jumps to the next possible first byte at or before last; after a mismatch the
        // loop's ++p resumes just past it.
        p = static_cast<const char*>(std::memchr(p, first, size_t(last - p) + 1));
        if (!p)
            return -1;
        // A one-byte key matches as soon as its byte is found.
        if (rest == 0 || std::memcmp(p + 1, what.data() + 1, rest) == 0)
            return p - begin;
    }
    return -1;
}

}  // namespace

// ---- search_string_type ----------------------------------------------------------------------

namespace {

// Characters of a rule text (a surrogate pair is one).
qsizetype char_count(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++n;
    return n;
}

// The character starting at index at of a rule text (one or two UTF-16 units).
QStringView char_at(QStringView text, qsizetype at)
{
    // A high surrogate at the end of the text is taken alone.
    const qsizetype size = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    return text.sliced(at, size);
}

}  // namespace

const QByteArray& search_string_type::entry(int n) const
{
    // Static, so an out-of-range n still gets a reference that stays valid.
    static const QByteArray none;
    return n >= 1 && n <= entry_count ? entries_[n - 1].text : none;
}

void search_string_type::set_entry(int n, QStringView text)
{
    if (n >= 1 && n <= entry_count)
        entries_[n - 1] = classify(text, encoding_);
}

void search_string_type::set_entry(int n, QByteArrayView text)
{
    // Invalid UTF-8 is decoded as Latin-1, so every byte becomes one character; classify still
    // encodes the entry with encoding_.
    const NcEncoding read_as = encoding_ == NcEncoding::utf8 && !text.isValidUtf8() ? NcEncoding::latin1 : encoding_;
    set_entry(n, QStringView(from_nc_bytes(text, read_as)));
}

void search_string_type::clear(NcEncoding encoding)
{
    // Every entry returns to Form::empty; encoding is used by the set_entry calls that follow.
    entries_ = {};
    encoding_ = encoding;
}

bool search_string_type::no_condition() const
{
    const Entry& first = entries_[0];
    // Rule lengths are counted in characters (char_count), not bytes.
    return first.text.isEmpty() || first.chars > longest_condition;
}

QByteArrayView search_string_type::searched_text(int n) const
{
    if (n < 1 || n > entry_count)
        return {};
    // The searched key: the address letter, a pattern's first character, or a plain text without
    // its quotes.
    return entries_[n - 1].key;
}

bool operator==(const search_string_type& a, const search_string_type& b)
{
    // Only the rule bytes are compared; key, value and form all come from the text.
    for (int i = 0; i < search_string_type::entry_count; ++i)
        if (a.entries_[i].text != b.entries_[i].text)
            return false;
    return true;
}

search_string_type::Entry search_string_type::classify(QStringView text, NcEncoding encoding)
{
    Entry e;
    e.text = rule_bytes(text, encoding);
    e.chars = char_count(text);
    if (text.isEmpty())
        return e;
    // An address needs "^" and at least three characters: "^G0" gives key "G" and value 0, while
    // "^G" stays plain and is searched as "^G".
    if (e.chars >= 3 && text.front() == u'^') {
        e.form = Form::address;
        e.key = rule_bytes(char_at(text, 1), encoding);
        qsizetype count = 0;
        // get_value finds the key's first occurrence in the whole text, here just after "^", and
        // reads the number that follows it.
        e.value = get_value(QByteArrayView(e.key), e.text, count);
    } else if (e.chars >= 3 && text.contains(u'@')) {
        e.form = Form::pattern;
        e.key = rule_bytes(char_at(text, 0), encoding);
    } else {
        e.form = Form::plain;
        e.key = rule_bytes(QStringView(delete_quotes(text)), encoding);
    }
    return e;
}

// Position (1-based) at which one entry matches the line, -1 for none. stop tells find that
// this match ends the search (address and plain forms).
qsizetype search_string_type::match(const Entry& e, QByteArrayView line, bool& stop)
{
    switch (e.form) {
    case Form::address: {
        const qsizetype at = pos_in(line, e.key);
        if (at < 0)
            return -1;
        qsizetype count = 0;
        // The value is read right after the first occurrence of the letter only; a later
        // occurrence with the right number is not tried.
        if (value_after(view_of(line.sliced(at + e.key.size())), count) != e.value)
            return -1;
        stop = true;
        // The 1-based position is that of the letter, not of its number.
        return at + 1;
    }
    case Form::pattern: {
        const qsizetype at = pos_in(line, e.key);
        // A pattern hit does not set stop, so a later alternative that matches replaces this
        // position.
        return at < 0 ? -1 : at + 1;
    }
    case Form::plain: {
        const qsizetype at = pos_in(line, e.key);
        if (at < 0)
            return -1;
        stop = true;
        return at + 1;
    }
    case Form::empty:
        break;
    }
    return -1;
}

qsizetype find(const search_string_type& items, QByteArrayView line)
{
    // 0 means the rule sets no condition, as opposed to -1 for no match and positive 1-based
    // positions.
    if (items.no_condition())
        return 0;
    qsizetype result = -1;
    for (const search_string_type::Entry& e : items.entries_) {
        bool stop = false;
        const qsizetype at = search_string_type::match(e, line, stop);
        // Failed entries, empty ones included, leave result alone, and the search continues unless
        // stop was set.
        if (at > 0)
            result = at;
        if (stop)
            break;
    }
    return result;
}

// ---- Text helpers ----------------------------------------------------------------------------

NcEncoding nc_encoding_of(QByteArrayView text)
{
    // Pure ASCII is valid UTF-8, so it reads as utf8.
    return text.isValidUtf8() ? NcEncoding::utf8 : NcEncoding::latin1;
}

QByteArray to_nc_bytes(QStringView text, NcEncoding encoding)
{
    return encoding == NcEncoding::utf8 ? text.toUtf8() : text.toLatin1();
}

QString from_nc_bytes(QByteArrayView bytes, NcEncoding encoding)
{
    return encoding == NcEncoding::utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QByteArray rule_bytes(QStringView text, NcEncoding encoding)
{
    if (encoding == NcEncoding::utf8)
        return text.toUtf8();
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isLowSurrogate(c))
            continue;  // its high surrogate stood for the whole character
        // A character above U+00FF has no Latin-1 byte and becomes '\n'; a surrogate pair gives a
        // single '\n' because its low half is skipped.
        out[n++] = c <= 0xFF ? char(c) : '\n';
    }
    // out was sized in UTF-16 units; skipped low surrogates leave fewer bytes than that.
    out.truncate(n);
    return out;
}

// The encoding the one-argument to_nc_bytes uses for memo text.
NcEncoding memo_encoding = NcEncoding::utf8;

QByteArray to_nc_bytes(QStringView text)
{
    return rule_bytes(text, memo_encoding);
}

QString from_nc_bytes(QByteArrayView bytes)
{
    return from_nc_bytes(bytes, nc_encoding_of(bytes));
}

qsizetype nc_char_size(QByteArrayView bytes, qsizetype at, NcEncoding encoding)
{
    const qsizetype left = bytes.size() - at;
    if (encoding == NcEncoding::latin1 || left <= 1)
        return 1;
    const quint8 lead = quint8(bytes[at]);
    // The size comes from the lead byte alone and is capped to the bytes left; a continuation byte
    // in lead position counts as 1.
    const qsizetype size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(size, left);
}

qsizetype nc_char_count(QByteArrayView bytes, NcEncoding encoding)
{
    if (encoding == NcEncoding::latin1)
        return bytes.size();
    qsizetype n = 0;
    // Example: "^Ä1" in UTF-8 is four bytes but three characters.
    for (qsizetype at = 0; at < bytes.size(); at += nc_char_size(bytes, at, encoding))
        ++n;
    return n;
}

QByteArray delete_spaces(QByteArrayView text) { return bytes_of(without_blanks(view_of(text))); }
QString delete_spaces(QStringView text)
{
    return string_of(without_blanks(view_of(text)));
}

QByteArrayView delete_quotes(QByteArrayView text)
{
    // The result is a view into text, so text must outlive it.
    const std::string_view v = quotes_removed(view_of(text));
    return QByteArrayView(v.data(), qsizetype(v.size()));
}

QString delete_quotes(QStringView text) { return string_of(quotes_removed(view_of(text))); }

qsizetype get_number_of(char c, QByteArrayView text) { return text.count(c); }
qsizetype get_number_of(QChar c, QStringView text) { return text.count(c); }

// ---- Rule texts ------------------------------------------------------------------------------

QByteArray strtok(int n, QByteArrayView text) { return bytes_of(strtok_view(n, view_of(text))); }
QString strtok(int n, QStringView text) { return string_of(strtok_view(n, view_of(text))); }

void make_string_array(QStringView text, search_string_type& items, NcEncoding encoding)
{
    items.clear(encoding);
    if (text.isEmpty())
        return;
    const qsizetype semicolons = text.count(u';');
    // Without ";" the whole text is entry 1.
    if (semicolons == 0) {
        items.set_entry(1, text);
        return;
    }
    // A trailing ";" adds no alternative, so "A;B;" and "A;B" both give two; the count is capped
    // at entry_count.
    const qsizetype count = qMin<qsizetype>(semicolons + (text.back() == u';' ? 0 : 1),
                                            search_string_type::entry_count);
    for (int n = 1; n <= count; ++n) {
        const std::u16string_view alternative = strtok_view(n, view_of(text));
        items.set_entry(n, QStringView(alternative.data(), qsizetype(alternative.size())));
    }
}

void make_string_array(QByteArrayView text, search_string_type& items, NcEncoding encoding)
{
    const NcEncoding read_as = encoding == NcEncoding::utf8 && !text.isValidUtf8() ? NcEncoding::latin1 : encoding;
    make_string_array(QStringView(from_nc_bytes(text, read_as)), items, read_as);
}

void make_string_array(QByteArrayView text, search_string_type& items)
{
    make_string_array(text, items, nc_encoding_of(text));
}

// ---- Address values --------------------------------------------------------------------------

double get_value(char letter, QByteArrayView text, qsizetype& count)
{
    return get_value_of(letter, view_of(text), count);
}

double get_value(QChar letter, QStringView text, qsizetype& count)
{
    return get_value_of(char16_t(letter.unicode()), view_of(text), count);
}

double get_value(QByteArrayView letter, QByteArrayView text, qsizetype& count)
{
    count = 0;
    // Only the letter's first occurrence counts; an absent letter gives 0 with count 0.
    const qsizetype at = pos_in(text, letter);
    if (at < 0)
        return 0;
    return value_after(view_of(text.sliced(at + letter.size())), count);
}

QByteArray get_address_string(char letter, QByteArrayView text)
{
    QByteArray room;
    return get_address_string(letter, text, room).toByteArray();
}

QByteArrayView get_address_string(char letter, QByteArrayView text, QByteArray& room)
{
    // A missing letter returns the whole text, while a letter followed by no number gives an empty
    // view.
    const void* found = text.isEmpty() ? nullptr : std::memchr(text.data(), letter, size_t(text.size()));
    if (!found)
        return text;
    const QByteArrayView rest = text.sliced(static_cast<const char*>(found) - text.data() + 1);
    const QByteArrayView number = rest.first(qsizetype(number_run(view_of(rest))));
    // A blank-free number is returned as a view into text with no copy; otherwise room holds the
    // blank-free copy, and the view is valid while room lives.
    if (number.isEmpty() || !std::memchr(number.data(), ' ', size_t(number.size())))
        return number;
    room = bytes_of(without_blanks(view_of(number)));
    return room;
}

QByteArray get_address_string(QByteArrayView letter, QByteArrayView text)
{
    if (letter.size() == 1)
        return get_address_string(letter.front(), text);
    const qsizetype at = pos_in(text, letter);
    if (at < 0)
        return text.toByteArray();
    const std::string_view rest = view_of(text.sliced(at + letter.size()));
    return bytes_of(without_blanks(rest.substr(0, number_run(rest))));
}

QString get_address_string(QChar letter, QStringView text)
{
    return string_of(address_string_of(char16_t(letter.unicode()), view_of(text)));
}

// ---- Cutting values --------------------------------------------------------------------------

qsizetype first_pos(QByteArrayView what, QByteArrayView text)
{
    // 1-based, so an absent or empty what gives 0.
    return pos_in(text, what) + 1;
}

QByteArray cut_value(QByteArrayView line, QByteArrayView b1, QByteArrayView e1,
                     bool include_begin, bool include_end)
{
    const qsizetype s = pos_in(line, b1);
    if (s < 0)
        return {};
    // The end text is searched from the line's start, not after the begin text; if it lies at or
    // before the begin text, the value is empty.
    qsizetype e = pos_in(line, e1);
    const bool end_found = e >= 0;
    if (!end_found)
        e = line.size();
    // Example: line "T12 M6", b1 "T", e1 " " gives s = 0 and e = 3, so the value is "T12", or "12"
    // without the begin text.
    QByteArrayView value = e > s ? line.sliced(s, e - s) : QByteArrayView();
    if (!include_begin)
        value = value.sliced(qMin(b1.size(), value.size()));
    QByteArray out = value.toByteArray();
    // The end text is appended only when it was found in the line.
    if (include_end && end_found)
        out.append(e1);
    return out;
}

QByteArray pattern_value(QByteArrayView line, QByteArrayView pattern, NcEncoding encoding)
{
    QByteArray key;
    // "@" takes a line character and "&" skips one; the remaining characters form the key that
    // anchors the pattern.
    for (char c : pattern)
        if (c != '@' && c != '&')
            key.append(c);
    const qsizetype s = pos_in(line, QByteArrayView(key));
    if (s < 0)
        return {};
    // "@" and "&" are ASCII, so they are never part of a longer character of the pattern.
    QByteArray out;
    qsizetype at = s;
    // Example: "T@@" on "N10 T05 M6" anchors at s = 4, skips "T", then takes "0" and "5", giving
    // "05"; characters are stepped per encoding, and the walk stops at the end of the pattern or
    // the line.
    for (qsizetype j = 0; j < pattern.size() && at < line.size();
         j += nc_char_size(pattern, j, encoding)) {
        const qsizetype size = nc_char_size(line, at, encoding);
        if (pattern[j] == '@')
            out.append(line.sliced(at, size));
        at += size;
    }
    return out;
}

}  // namespace qurlex
