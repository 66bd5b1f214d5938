#include "extraction/NcSource.h"

#include "files/FileCheck.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"

#include <QFile>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qurlex {

// ---- NcText ----------------------------------------------------------------------------------

void drop_carriage_returns(QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    const char* first = size ? static_cast<const char*>(std::memchr(bytes.constData(), '\r', size))
                             : nullptr;
    drop_carriage_returns(bytes, first ? first - bytes.constData() : -1);
}

namespace {

#if defined(__SSE2__)
// From (16 - n) on: n bytes of 0xFF, then none; the mask that keeps the first n bytes of 16.
alignas(16) constexpr unsigned char first_bytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The 16 bytes without the one at `at` (0..15; 16 removes none), the rest moved down.
inline __m128i without_byte(__m128i block, int at)
{
    const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first_bytes + 16 - at));
    return _mm_or_si128(_mm_and_si128(keep, block), _mm_andnot_si128(keep, _mm_srli_si128(block, 1)));
}
#endif

}  // namespace

void drop_carriage_returns(QByteArray& bytes, qsizetype first_cr)
{
    const qsizetype size = bytes.size();
    if (first_cr < 0 || first_cr >= size)
        return;
    char* data = bytes.data();
    qsizetype write = first_cr;
    qsizetype read = write + 1;
#if defined(__SSE2__)
    // 16 bytes at a time, written back whole: with CR LF line ends about every other block
    // holds one CR, so dropping the lowest CR goes without a branch; more are rare.
    const __m128i cr = _mm_set1_epi8('\r');
    while (read + 16 <= size) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + read));
        unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        const int lowest = __builtin_ctz(crs | 0x10000u);
        block = without_byte(block, lowest);
        qsizetype kept = 16 - (crs != 0);
        crs = (crs & ~(1u << lowest)) >> 1;
        for (; crs != 0; --kept) {
            const int next = __builtin_ctz(crs);
            block = without_byte(block, next);
            crs = (crs & ~(1u << next)) >> 1;
        }
        // write <= read: the 16 bytes stored cover nothing that is still to be read.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + write), block);
        write += kept;
        read += 16;
    }
#endif
    for (; read < size; ++read) {
        const char c = data[read];
        data[write] = c;
        write += c != '\r';
    }
    bytes.truncate(write);
}

void NcText::assign(QByteArray bytes, qsizetype first_cr)
{
    bytes_ = std::move(bytes);
    const bool ends_with_cr = !bytes_.isEmpty() && bytes_.back() == '\r';
    if (first_cr == unknown_cr)
        drop_carriage_returns(bytes_);
    else
        drop_carriage_returns(bytes_, first_cr);
    // A last line made only of CRs is still a line (an empty one), though no byte of it is left.
    if (ends_with_cr && (bytes_.isEmpty() || bytes_.back() == '\n'))
        bytes_.append('\n');
    pos_ = 0;
}

void NcText::clear()
{
    bytes_ = QByteArray();
    pos_ = 0;
}

QByteArrayView NcText::next_line()
{
    if (at_end())
        return {};
    const char* start = bytes_.constData() + pos_;
    const qsizetype left = bytes_.size() - pos_;
    const void* lf = std::memchr(start, '\n', size_t(left));
    const qsizetype length = lf ? static_cast<const char*>(lf) - start : left;
    pos_ += lf ? length + 1 : length;
    return QByteArrayView(start, length);
}

// ---- Reading a file --------------------------------------------------------------------------

int read_whole_file(const QString& file_name, QByteArray& bytes, InputKind kind, QString* reason,
                    qsizetype* first_cr, ReadWatcher* watcher)
{
    QString error;
    int code = 0;
    read_input_file(file_name, kind, bytes, error, &code, first_cr, watcher);
    if (reason)
        *reason = error;
    return code;
}

// ---- The source ------------------------------------------------------------------------------

namespace {

NcText nc_file;               // the open NC file's text
MemoLines* memo = nullptr;    // the format window's memo
QByteArray memo_line;         // the memo line last returned (readln hands out a view of it)

}  // namespace

MemoLines* set_memo_lines(MemoLines* lines)
{
    MemoLines* previous = memo;
    memo = lines;
    return previous;
}

int assign_nc_file(const QString& file_name, ReadWatcher* watcher)
{
    if (editor_is_source) {
        editor_line = 0;
        editor_line_count = memo ? memo->line_count() : 0;
        if (editor_line_count <= 0) {
            LocalMessage(QStringLiteral("Need File Loaded into Editor"), QString(), 0);
            return 9;
        }
        return 0;
    }
    QByteArray bytes;
    QString reason;
    qsizetype first_cr = -1;
    const int result = read_whole_file(file_name, bytes, InputKind::NcProgram, &reason, &first_cr, watcher);
    if (result != 0) {
        nc_file.clear();
        LocalMessage(QStringLiteral("Can't Open File"), reason, 0);
        return result;
    }
    nc_file.assign(std::move(bytes), first_cr);
    return 0;
}

void reset_nc_file()
{
    if (editor_is_source)
        editor_line = 0;
    else
        nc_file.rewind();
}

void readln_nc_file(QByteArrayView& line)
{
    if (!editor_is_source) {
        line = nc_file.next_line();
        return;
    }
    if (memo && editor_line >= 0 && editor_line < editor_line_count) {
        memo_line = memo->line(editor_line);
        line = memo_line;
    }
    if (editor_line < std::numeric_limits<int>::max())
        ++editor_line;
}

bool eof_nc_file()
{
    if (editor_is_source)
        return editor_line >= editor_line_count;
    return nc_file.at_end();
}

QByteArrayView nc_source_bytes()
{
    return editor_is_source ? QByteArrayView() : nc_file.bytes();
}

void close_nc_file()
{
    if (editor_is_source) {
        editor_is_source = false;
        editor_line = 0;
        memo_line = QByteArray();
        return;
    }
    nc_file.clear();
}

}  // namespace qurlex
