/*
 * Holds a whole INI file as a vector of sections, each a vector of lines that keep their raw text,
 * so comments and layout are written back as read. parse splits the decoded text into lines, and
 * add_line files each one under its section. section_index_ and each section's keys map folded
 * names to positions, and they must be rebuilt whenever lines or sections are inserted or erased.
 * Reads go through find_line, writes edit lines and set modified_, and to_bytes joins everything
 * with the file's own line break for UpdateFile or the destructor.
 */
#include "store/IniFile.h"

#include "files/FileCheck.h"
#include "store/Guard.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <exception>
#include <limits>

namespace qurlex {

namespace {

// Blanks and control characters (codes up to 32) dropped at both ends.
QString trim_blanks(const QString& text)
{
    // Example: a blank, a tab, "ab c" and a CR give "ab c"; the inner blank stays.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString fold(const QString& name)
{
    return trim_blanks(name).toCaseFolded();
}

// A value stays on its one line: every CR LF, CR or LF becomes one blank.
QString one_line(const QString& text)
{
    // CR LF is replaced first so that it becomes one blank, not two: "a", CR LF, "b" gives "a b".
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

// 99 means no digit. It is not below 10 or 16, so parse_int refuses the character in either base,
// as it refuses a to f in a decimal number.
int digit_value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 99;
}

// Optional sign, then decimal digits or "0x" and hexadecimal digits; false for anything else
// and for a number outside the int range.
bool parse_int(const QString& text, int& result)
{
    // Example: "-0x1F" sets negative, switches to base 16 after "0x" and gives -31. A lone sign,
    // "0x" alone and the empty text are refused because no digit follows.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i + 1 < text.size() && text[i] == QLatin1Char('0')
        && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int d = digit_value(text[i]);
        if (d >= base)
            return false;
        magnitude = magnitude * base + d;
        // The bound is one above the int maximum so that "-2147483648" still parses, and
        // "2147483648" is refused below. Checking after every digit keeps magnitude far from the
        // qint64 limit.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return false;
    result = int(value);
    return true;
}

// BOM-marked text in its encoding; otherwise UTF-8, or Latin-1 when the bytes are not UTF-8.
QString decode(const QByteArray& bytes)
{
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    // Latin-1 maps each byte to one character, so text that is not valid UTF-8 still reads in
    // full.
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// The first line break of the text: CR LF, CR or LF (LF when there is none).
QString first_line_break(const QString& text)
{
    // Only the first break counts: "a", CR LF, "b", LF gives CR LF, and a text ending in a lone CR
    // gives CR.
    qsizetype at = 0;
    while (at < text.size() && text[at] != QLatin1Char('\r') && text[at] != QLatin1Char('\n'))
        ++at;
    if (at >= text.size() || text[at] == QLatin1Char('\n'))
        return QStringLiteral("\n");
    if (at + 1 < text.size() && text[at + 1] == QLatin1Char('\n'))
        return QStringLiteral("\r\n");
    return QStringLiteral("\r");
}

}  // namespace

IniFile::IniFile(QString file_name, InputKind kind)
    : file_name_(std::move(file_name)), exceptions_at_start_(std::uncaught_exceptions())
{
    // sections_[0] must exist before reading, because it takes the lines before the first header.
    // It stays even in an empty document.
    sections_.emplace_back();
    read_file(kind);
}

IniFile::~IniFile()
{
    // A document without a file name lives in memory only.
    if (!modified_ || file_name_.isEmpty() || std::uncaught_exceptions() > exceptions_at_start_)
        return;
    // The try block keeps a failed write from leaving the destructor, where an exception would end
    // the program.
    try {
        UpdateFile();
    } catch (...) {
    }
}

IniFile::IniFile(IniFile&& other) noexcept
    : file_name_(std::move(other.file_name_)),
      file_found_(other.file_found_),
      load_error_(std::move(other.load_error_)),
      sections_(std::move(other.sections_)),
      section_index_(std::move(other.section_index_)),
      line_break_(std::move(other.line_break_)),
      modified_(other.modified_),
      exceptions_at_start_(std::uncaught_exceptions())
{
    // With the source's flag cleared, its destructor writes nothing, and only this object carries
    // the pending change.
    other.modified_ = false;
}

IniFile& IniFile::operator=(IniFile&& other) noexcept
{
    if (this != &other) {
        file_name_ = std::move(other.file_name_);
        file_found_ = other.file_found_;
        load_error_ = std::move(other.load_error_);
        sections_ = std::move(other.sections_);
        section_index_ = std::move(other.section_index_);
        line_break_ = std::move(other.line_break_);
        modified_ = other.modified_;
        other.modified_ = false;
    }
    return *this;
}

void IniFile::read_file(InputKind kind)
{
    // A refused or unreadable file leaves the document empty, with load_error_ as read_input_file
    // set it.
    if (!QFileInfo::exists(file_name_))
        return;
    file_found_ = true;
    QByteArray bytes;
    if (!read_input_file(file_name_, kind, bytes, load_error_))
        return;
    parse(decode(bytes));
}

void IniFile::load_bytes(const QByteArray& bytes)
{
    sections_.clear();
    sections_.emplace_back();
    section_index_.clear();
    parse(decode(bytes));
    // Parsing does not touch modified_, so a change made before the load is dropped here along
    // with the old text.
    modified_ = false;
}

void IniFile::parse(const QString& text)
{
    line_break_ = first_line_break(text);
    int current = 0;
    qsizetype start = 0;
    // Decoding drops one byte order mark; an editor that saved the file twice may have left
    // more, and they must not hide the first section header.
    while (start < text.size() && text[start] == QChar(0xFEFF))
        ++start;
    const qsizetype size = text.size();
    // The loop runs one step past the end so the text after the last break is handled. Example:
    // with "a", CR LF, "b", the CR at i = 1 ends "a", the LF is skipped and start becomes 3; at i
    // = 4 "b" is added. "a" with an LF gains no empty last line.
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        // The text after the last line break is a line only when it holds something.
        if (i < size || i > start)
            add_line(text.mid(start, i - start), current);
        // A CR LF pair is one break, while CR CR is two.
        if (i + 1 < size && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // add_line fills section_index_ but no key maps, so both are rebuilt here from the final
    // lines.
    reindex_sections();
    for (Section& s : sections_)
        reindex_keys(s);
}

// Files one line into the document; `current` is the index of the section it belongs to.
void IniFile::add_line(const QString& raw, int& current)
{
    const QString line = trim_blanks(raw);
    // A header needs at least both brackets. The raw line is kept so it is written back unchanged.
    if (line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        const QString name = trim_blanks(line.mid(1, line.size() - 2));
        const auto known = section_index_.constFind(name.toCaseFolded());
        if (known != section_index_.constEnd()) {
            current = *known;  // a repeated section continues the first one
            return;
        }
        Section section;
        section.name = name;
        section.header = raw;
        sections_.push_back(std::move(section));
        current = int(sections_.size()) - 1;
        section_index_.insert(name.toCaseFolded(), current);
        return;
    }
    Line entry{raw, QString(), QString()};
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A key exists only inside a section (current > 0), never on a comment line, and only when "="
    // is not the first character. Key and value come from the trimmed line, while text keeps the
    // raw one.
    if (current > 0 && !line.startsWith(QLatin1Char(';')) && eq > 0) {
        entry.key = trim_blanks(line.left(eq));
        entry.value = trim_blanks(line.mid(eq + 1));
    }
    sections_[current].lines.push_back(std::move(entry));
}

void IniFile::reindex_sections()
{
    section_index_.clear();
    // Starting at 1 keeps the leading, headerless section out of every lookup. The first of two
    // names that fold alike keeps the entry.
    for (int i = 1; i < int(sections_.size()); ++i)
        if (!section_index_.contains(sections_[i].name.toCaseFolded()))
            section_index_.insert(sections_[i].name.toCaseFolded(), i);
}

void IniFile::reindex_keys(Section& section)
{
    section.keys.clear();
    for (int i = 0; i < int(section.lines.size()); ++i) {
        const Line& line = section.lines[i];
        if (!line.key.isEmpty() && !section.keys.contains(line.key.toCaseFolded()))
            section.keys.insert(line.key.toCaseFolded(), i);
    }
}

int IniFile::find_section(const QString& name) const
{
    return section_index_.value(fold(name), -1);
}

const IniFile::Line* IniFile::find_line(const QString& section, const QString& key) const
{
    const int s = find_section(section);
    if (s < 0)
        return nullptr;
    const int k = sections_[s].keys.value(fold(key), -1);
    // The pointer goes into the section's line vector and holds only until lines are inserted
    // there.
    return k < 0 ? nullptr : &sections_[s].lines[k];
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* line = find_line(section, key);
    return line ? line->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const Line* line = find_line(section, key);
    int value = 0;
    // Example: "0x10" reads as 16, while an empty value or "12abc" gives def.
    return line && parse_int(line->value, value) ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Passing def as 1 or 0 keeps a missing or non-numeric value at def; "2" or "-1" reads as
    // true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

IniFile::Section& IniFile::section_for_write(const QString& name)
{
    const int s = find_section(name);
    if (s >= 0)
        return sections_[s];
    // A new section is set off from what comes before it by an empty line.
    Section& last = sections_.back();
    const bool document_empty = sections_.size() == 1 && last.lines.empty();
    const bool ends_blank = !last.lines.empty() && trim_blanks(last.lines.back().text).isEmpty();
    if (!document_empty && !ends_blank)
        last.lines.push_back(Line{QString(), QString(), QString()});
    Section section;
    section.name = one_line(trim_blanks(name));
    section.header = QLatin1Char('[') + section.name + QLatin1Char(']');
    sections_.push_back(std::move(section));
    section_index_.insert(sections_.back().name.toCaseFolded(), int(sections_.size()) - 1);
    return sections_.back();
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section& s = section_for_write(section);
    const QString written_value = one_line(value);
    modified_ = true;
    // An existing key keeps its spelling and position, so its map entry stays right. text gets the
    // untrimmed value, and value gets the trimmed one a fresh read would give.
    const int k = s.keys.value(fold(key), -1);
    if (k >= 0) {
        Line& line = s.lines[k];
        line.value = trim_blanks(written_value);
        line.text = line.key + QLatin1Char('=') + written_value;
        return;
    }
    // New keys follow the section's last key, ahead of trailing comments and empty lines.
    int at = int(s.lines.size());
    // Example: the lines "a=1", ";note" and an empty line give at = 1, so the new key follows
    // "a=1".
    while (at > 0 && s.lines[at - 1].key.isEmpty())
        --at;
    const QString name = one_line(trim_blanks(key));
    s.lines.insert(s.lines.begin() + at,
                   Line{name + QLatin1Char('=') + written_value, name, trim_blanks(written_value)});
    // The insertion shifts the indexes of later lines, so the key map is rebuilt.
    reindex_keys(s);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const
{
    return find_section(section) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return find_line(section, key) != nullptr;
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (std::size_t i = 1; i < sections_.size(); ++i)
        names << sections_[i].name;
    return names;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    const int s = find_section(section);
    if (s < 0)
        return keys;
    for (int i = 0; i < int(sections_[s].lines.size()); ++i) {
        const Line& line = sections_[s].lines[i];
        // Only the line at the indexed first occurrence is listed, which drops repeats.
        if (!line.key.isEmpty() && sections_[s].keys.value(line.key.toCaseFolded()) == i)
            keys << line.key;
    }
    return keys;
}

void IniFile::EraseSection(const QString& section)
{
    const int s = find_section(section);
    if (s < 0)
        return;
    // s is at least 1 because the index never names the leading section. Later sections shift
    // down, so the index is rebuilt; key maps inside sections stay valid.
    sections_.erase(sections_.begin() + s);
    reindex_sections();
    modified_ = true;
}

QByteArray IniFile::to_bytes() const
{
    QString text;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        // Every line, the last one included, ends with line_break_.
        if (i > 0)
            text += sections_[i].header + line_break_;
        for (const Line& line : sections_[i].lines)
            text += line.text + line_break_;
    }
    return text.toUtf8();
}

void IniFile::UpdateFile()
{
    if (file_name_.isEmpty())
        throw DataError(QStringLiteral("Cannot write a settings document that names no file"));
    // QSaveFile renames its temporary file over the target only on commit, and commit is not tried
    // after a short write.
    QSaveFile file(file_name_);
    if (!file.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("Cannot write the file %1: %2").arg(file_name_, file.errorString()));
    const QByteArray bytes = to_bytes();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("Cannot write the file %1: %2").arg(file_name_, file.errorString()));
    // The flag clears only after a successful commit, so a failed write still counts as a change.
    modified_ = false;
}

}  // namespace qurlex
