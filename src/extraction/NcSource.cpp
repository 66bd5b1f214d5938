#include "extraction/NcSource.h"

#include "store/Messenger.h"
#include "store/QurLexTypes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/mman.h>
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

void drop_carriage_returns(QByteArray& bytes, qsizetype first_cr)
{
    const qsizetype size = bytes.size();
    if (first_cr < 0 || first_cr >= size)
        return;
    char* data = bytes.data();
    qsizetype write = first_cr;
    qsizetype read = write + 1;
    while (read < size) {
        const void* next = std::memchr(data + read, '\r', size_t(size - read));
        const qsizetype stop = next ? static_cast<const char*>(next) - data : size;
        std::memmove(data + write, data + read, size_t(stop - read));
        write += stop - read;
        read = stop + 1;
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

namespace {

int error_code()
{
    return errno != 0 ? errno : EIO;
}

// Reads fd to its end into bytes, sized first for expected bytes. A file that turns out longer
// (still being written, or a special file reporting size 0) grows the buffer as needed, while a
// regular file never makes it larger than its size.
// A large buffer in huge pages: filling it then faults once per 2 MB instead of once per 4 KB,
// which is much of what reading a large file costs. Only advice; the kernel may not follow it.
void ask_for_huge_pages(QByteArray& bytes)
{
    constexpr qsizetype huge = qsizetype(2) << 20;
    if (bytes.size() < 4 * huge)
        return;
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(bytes.data()) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(bytes.data()) + quintptr(bytes.size())) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_HUGEPAGE);
}

int read_all(int fd, qsizetype expected, QByteArray& bytes, qsizetype* first_cr)
{
    bytes = QByteArray(expected, Qt::Uninitialized);
    ask_for_huge_pages(bytes);
    qsizetype used = 0;
    char spill[65536];
    // Looking for a CR, the file is read in pieces that stay in the cache until searched.
    constexpr size_t piece = size_t(256) << 10;
    if (first_cr)
        *first_cr = -1;
    for (;;) {
        const bool full = used == bytes.size();
        char* target = full ? spill : bytes.data() + used;
        size_t room = full ? sizeof spill : size_t(bytes.size() - used);
        if (first_cr)
            room = std::min(room, piece);
        const ssize_t n = ::read(fd, target, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return error_code();
        if (n == 0)
            break;
        if (first_cr && *first_cr < 0)
            if (const void* cr = std::memchr(target, '\r', size_t(n)))
                *first_cr = used + (static_cast<const char*>(cr) - target);
        if (full) {
            bytes.append(spill, n);
            used = bytes.size();
        } else {
            used += n;
        }
    }
    bytes.truncate(used);
    return 0;
}

}  // namespace

int read_whole_file(const QString& file_name, QByteArray& bytes, qsizetype* first_cr)
{
    bytes.clear();
    errno = 0;
    const int fd = ::open(QFile::encodeName(file_name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return error_code();
    struct stat info {};
    int result = 0;
    if (::fstat(fd, &info) != 0)
        result = error_code();
    else if (S_ISDIR(info.st_mode))
        result = EISDIR;
    else
        result = read_all(fd, S_ISREG(info.st_mode) ? qsizetype(info.st_size) : 0, bytes, first_cr);
    ::close(fd);
    if (result != 0)
        bytes.clear();
    return result;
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

int assign_nc_file(const QString& file_name)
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
    qsizetype first_cr = -1;
    const int result = read_whole_file(file_name, bytes, &first_cr);
    if (result != 0) {
        nc_file.clear();
        LocalMessage(QStringLiteral("Can't Open File"), file_name, 0);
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
