#pragma once
// An INI document of our own, used for the program settings file and the settings exchange
// file. QSettings would not do: it reads an unquoted ";" inside a value as a comment and ","
// as a list separator, and matches keys with regard to case, which breaks rule texts.
//
// The document holds the whole file in memory. Reading rules:
//   - a line is trimmed of characters with codes up to 32 at both ends;
//   - empty lines and lines starting with ";" are comments (kept, and written back);
//   - "[name]" opens a section; a section that appears twice continues the first one;
//   - "key=value" inside a section: key and value are trimmed, everything after the first
//     "=" is the value (";", "," and quotes inside it are ordinary characters);
//   - lines before the first section and lines without "=" are kept but never looked up;
//   - section and key names match without regard to case; the first of repeated keys counts.
// Line breaks may be LF, CR LF or CR; a UTF-8, UTF-16 or UTF-32 byte order mark is honoured;
// text without one is read as UTF-8, or as Latin-1 when it is not valid UTF-8, so no byte of
// a foreign file is lost or turns the reading into an error.
//
// Writing changes the document only; UpdateFile() (or the destructor, as a last resort) writes
// it in one piece through a temporary file that is renamed over the target, so a crash or a
// full disk never leaves half a file. Output is UTF-8 without a byte order mark, with the line
// breaks of the file that was read (LF for a new file).

#include "files/FileCheck.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qurlex {

class IniFile {
public:
    // Reads the file through the check of read_input_file for its kind (a regular file within
    // the kind's size limit). A missing file reads as an empty document (file_found() false); a
    // file that exists but is refused or cannot be read also reads as empty, and load_error()
    // says why, naming the file.
    explicit IniFile(QString file_name, InputKind kind = InputKind::SettingsFile);
    // Writes the document when it was changed since it was last written, unless an exception
    // is passing through (a half-made document is never written) or it names no file (a
    // document made from bytes lives in memory only). Errors are swallowed here;
    // call UpdateFile() first to hear about them.
    ~IniFile();
    IniFile(IniFile&& other) noexcept;
    IniFile& operator=(IniFile&& other) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& FileName() const { return file_name_; }
    bool file_found() const { return file_found_; }
    // Empty when the file was read or did not exist.
    const QString& load_error() const { return load_error_; }

    // The value of the key, or def when the section or the key is missing. A key that is
    // present with nothing after "=" reads as the empty text, not as def.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // The value read as a whole number: optional sign, then decimal digits or "0x" and
    // hexadecimal digits. def when missing, not a number, or outside the int range.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // ReadInteger with def as 1 or 0; any number but 0 is true ("True" is not a number).
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Sets the key's value (the first occurrence when repeated), adding the key at the end of
    // the section's entries and the section at the end of the document when missing. A line
    // break inside the value (CR LF, CR or LF) is written as one blank, since a value lives on
    // one line. Blanks at either end are written but dropped when the file is read again.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);  // decimal
    void WriteBool(const QString& section, const QString& key, bool value);    // "1" / "0"

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;                       // section names, in file order
    QStringList ReadSection(const QString& section) const;  // its keys, in file order, no repeats
    void EraseSection(const QString& section);              // the section and all its lines

    // True when something was written since the document was read or last written.
    bool modified() const { return modified_; }
    // Writes the whole document to FileName() (also when unchanged). Throws DataError with the
    // file layer's text when the file cannot be written; the old file then stays as it was.
    void UpdateFile();

    // Replaces the document by the text of `bytes`, read as a file would be; the document
    // counts as unchanged. For tests and fuzzing.
    void load_bytes(const QByteArray& bytes);
    // The document as UpdateFile() writes it.
    QByteArray to_bytes() const;

private:
    struct Line {
        QString text;   // the line as read or as written last
        QString key;    // empty for comments and other lines that hold no key
        QString value;
    };
    struct Section {
        QString name;             // empty for the lines before the first section header
        QString header;           // the header line as read ("[name]" for a new section)
        std::vector<Line> lines;
        QHash<QString, int> keys;  // folded key -> index in lines of its first occurrence
    };

    void read_file(InputKind kind);
    void parse(const QString& text);
    void add_line(const QString& raw, int& current);
    int find_section(const QString& name) const;
    const Line* find_line(const QString& section, const QString& key) const;
    Section& section_for_write(const QString& name);
    void reindex_sections();
    static void reindex_keys(Section& section);

    QString file_name_;
    bool file_found_ = false;
    QString load_error_;
    std::vector<Section> sections_;       // sections_[0]: the lines before the first header
    QHash<QString, int> section_index_;   // folded name -> index in sections_
    QString line_break_ = QStringLiteral("\n");
    bool modified_ = false;
    int exceptions_at_start_ = 0;
};

}  // namespace qurlex
