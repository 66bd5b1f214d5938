// Fuzzes the NC line splitter against a plain reading of the rule: lines are the LF-separated
// pieces (a last piece only when the text does not end with LF) with every CR removed; a
// rewind reads the same lines again.

#include "extraction/NcLinesReference.h"
#include "extraction/NcSource.h"

#include <cstdint>
#include <cstdlib>

namespace {

QList<QByteArray> read_all(qurlex::NcText& text)
{
    QList<QByteArray> lines;
    while (!text.at_end())
        lines << text.next_line().toByteArray();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qurlex::NcText text;
    text.assign(bytes);
    const QList<QByteArray> lines = read_all(text);
    if (lines != expected_nc_lines(bytes))
        std::abort();
    if (!text.next_line().isEmpty())
        std::abort();
    text.rewind();
    if (read_all(text) != lines)
        std::abort();
    return 0;
}
