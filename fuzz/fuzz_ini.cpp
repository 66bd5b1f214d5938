// Fuzzes the INI reader and writer. Any bytes read as a document; the document written out and
// read again holds the same sections, keys and values, and writing that is stable; a value
// written under a key reads back as itself on one line and trimmed, before and after the
// document is written and read again.
//
// The input's length picks the key's case for the written value.

#include "store/IniFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

using qurlex::IniFile;

struct Entry {
    QString section, key, value;
    int number;
    bool operator==(const Entry&) const = default;
};

// Every value the document gives by its section and key names, as a reader would look them up.
QList<Entry> entries(const IniFile& doc)
{
    QList<Entry> all;
    for (const QString& section : doc.ReadSections())
        for (const QString& key : doc.ReadSection(section))
            all.append({section, key, doc.ReadString(section, key, QStringLiteral("\x01")),
                        doc.ReadInteger(section, key, -999)});
    return all;
}

QByteArray rewritten(const QByteArray& bytes)
{
    IniFile doc(QString{});
    doc.load_bytes(bytes);
    return doc.to_bytes();
}

QString trimmed_one_line(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool upper_key = size & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // Reading, writing and reading again keep what a reader sees.
    const QByteArray once = rewritten(bytes);
    const QByteArray twice = rewritten(once);
    if (rewritten(twice) != twice)
        std::abort();
    IniFile first(QString{}), second(QString{});
    first.load_bytes(once);
    second.load_bytes(twice);
    if (entries(first) != entries(second))
        std::abort();

    // A value written into the document reads back as itself, on one line and trimmed.
    const QString value = QString::fromUtf8(bytes.left(200));
    IniFile doc(QString{});
    doc.load_bytes(bytes);
    doc.WriteString(QStringLiteral("Fuzz"), upper_key ? QStringLiteral("KEY") : QStringLiteral("key"), value);
    const QString expected = trimmed_one_line(value);
    if (doc.ReadString(QStringLiteral("fuzz"), QStringLiteral("Key"), QString()) != expected)
        std::abort();
    IniFile reread(QString{});
    reread.load_bytes(doc.to_bytes());
    if (reread.ReadString(QStringLiteral("FUZZ"), QStringLiteral("kEy"), QString()) != expected)
        std::abort();
    return 0;
}
