#include "files/FileCheck.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qurlex {

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / double(kMiB), 'f', bytes < 10 * kMiB ? 1 : 0);
}

QString system_text(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Why a file with this status cannot be read as the kind; empty when it can. Sets code.
QString status_problem(const QString& path, InputKind kind, const struct stat& info, int& code)
{
    if (S_ISDIR(info.st_mode)) {
        code = EISDIR;
        return QStringLiteral("%1 is a folder, not a file.").arg(path);
    }
    if (!S_ISREG(info.st_mode)) {
        code = EINVAL;
        return QStringLiteral("%1 is not a regular file (a device, a pipe or a socket) and cannot be read as a %2.")
            .arg(path, input_kind_name(kind));
    }
    const qint64 limit = input_size_limit(kind);
    if (qint64(info.st_size) > limit) {
        code = EFBIG;
        return QStringLiteral("The file %1 is %2 MB; a %3 can be at most %4 MB.")
            .arg(path, megabytes(info.st_size), input_kind_name(kind), megabytes(limit));
    }
    code = 0;
    return QString();
}

QString too_large(const QString& path, InputKind kind)
{
    return QStringLiteral("The file %1 grew past %2 MB while it was read; a %3 can be at most that.")
        .arg(path, megabytes(input_size_limit(kind)), input_kind_name(kind));
}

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

// Reads fd to its end, or to limit + 1 bytes, into bytes, sized first for `expected`; with
// crs, leaving its CRs out; with watcher, telling it of each piece.
int read_to_end(int fd, qint64 expected, qint64 limit, QByteArray& bytes, DroppedCrs* crs, ReadWatcher* watcher)
{
    bytes = QByteArray(qsizetype(std::min(expected, limit)), Qt::Uninitialized);
    ask_for_huge_pages(bytes);
    qsizetype used = 0;  // bytes kept
    qint64 taken = 0;    // bytes read from the file
    char spill[65536];
    const auto let_go = [&watcher] {
        if (watcher)
            watcher->bytes_move();
        watcher = nullptr;
    };
    // Dropping CRs or watched, the file is read in pieces that stay in the cache until used.
    constexpr size_t piece = size_t(256) << 10;
    if (crs)
        *crs = {};
    for (;;) {
        const bool full = used == bytes.size();
        char* target = full ? spill : bytes.data() + used;
        size_t room = full ? sizeof spill : size_t(bytes.size() - used);
        if (full && taken + qint64(room) > limit + 1)
            room = size_t(limit + 1 - taken);
        if (crs || watcher)
            room = std::min(room, piece);
        const ssize_t n = ::read(fd, target, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            let_go();
            return errno != 0 ? errno : EIO;
        }
        if (n == 0)
            break;
        taken += n;
        qsizetype kept = n;
        if (crs) {
            crs->last = target[n - 1] == '\r';
            kept = remove_carriage_returns(target, n);
            crs->any = crs->any || kept != n;
        }
        if (full) {
            let_go();  // the buffer grows: it may move
            bytes.append(spill, kept);
            used = bytes.size();
        } else {
            used += kept;
            if (watcher && kept > 0)
                watcher->read_so_far(bytes.constData(), used);
        }
        if (taken > limit) {
            let_go();
            return EFBIG;
        }
    }
    let_go();
    bytes.truncate(used);
    return 0;
}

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

qint64 input_size_limit(InputKind kind)
{
    switch (kind) {
    // What a machine can hold: the run keeps the whole program in memory once.
    case InputKind::NcProgram: return 64 * kGiB;
    // The memo addresses its text with int positions.
    case InputKind::TestFile: return 2 * kGiB - 1;
    // Templates carry their pictures inside, as hex: tens of MB happen.
    case InputKind::Template:
    case InputKind::ParentTemplate: return 256 * kMiB;
    case InputKind::Picture: return 128 * kMiB;
    // One format's settings are a few kB.
    case InputKind::ExchangeFile:
    case InputKind::SettingsFile: return 16 * kMiB;
    case InputKind::DsnFile: return 1 * kMiB;
    }
    return 0;
}

QString input_kind_name(InputKind kind)
{
    switch (kind) {
    case InputKind::NcProgram: return QStringLiteral("NC program");
    case InputKind::TestFile: return QStringLiteral("test NC file");
    case InputKind::Template: return QStringLiteral("report template");
    case InputKind::ParentTemplate: return QStringLiteral("parent template");
    case InputKind::Picture: return QStringLiteral("picture");
    case InputKind::ExchangeFile: return QStringLiteral("settings exchange file");
    case InputKind::SettingsFile: return QStringLiteral("program settings file");
    case InputKind::DsnFile: return QStringLiteral("DSN file");
    }
    return QStringLiteral("file");
}

namespace {

QString cannot_read(const QString& path, int code)
{
    return QStringLiteral("The file %1 cannot be read: %2.").arg(path, system_text(code));
}

// input_file_problem with the system's error number of the refusal.
QString path_problem(const QString& path, InputKind kind, int& code)
{
    code = 0;
    if (path.isEmpty()) {
        code = ENOENT;
        return QStringLiteral("No %1 is named.").arg(input_kind_name(kind));
    }
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        code = errno != 0 ? errno : ENOENT;
        return cannot_read(path, code);
    }
    return status_problem(path, kind, info, code);
}

// Opens what stands at the name now without waiting for a writer, checks it on the handle and
// reads it. Empty, or why not; code as in read_input_file.
QString read_checked(const QString& path, InputKind kind, QByteArray& bytes, int& code, DroppedCrs* crs,
                     ReadWatcher* watcher)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        code = errno != 0 ? errno : EIO;
        return cannot_read(path, code);
    }
    struct stat info {};
    QString problem;
    if (::fstat(fd, &info) != 0) {
        code = errno != 0 ? errno : EIO;
        problem = cannot_read(path, code);
    } else {
        problem = status_problem(path, kind, info, code);
    }
    if (problem.isEmpty()) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        code = read_to_end(fd, qint64(info.st_size), input_size_limit(kind), bytes, crs, watcher);
        if (code == EFBIG)
            problem = too_large(path, kind);
        else if (code != 0)
            problem = cannot_read(path, code);
    }
    ::close(fd);
    return problem;
}

}  // namespace

qsizetype remove_carriage_returns(char* data, qsizetype size)
{
    const void* first = size > 0 ? std::memchr(data, '\r', size_t(size)) : nullptr;
    if (!first)
        return size;
    qsizetype write = static_cast<const char*>(first) - data;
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
    return write;
}

QString input_file_problem(const QString& path, InputKind kind)
{
    int code = 0;
    return path_problem(path, kind, code);
}

bool read_input_file(const QString& path, InputKind kind, QByteArray& bytes, QString& error,
                     int* error_code, DroppedCrs* drop_crs, ReadWatcher* watcher)
{
    bytes.clear();
    int code = 0;
    // The look at the name first: a device is never opened (opening one may do something).
    error = path_problem(path, kind, code);
    if (error.isEmpty())
        error = read_checked(path, kind, bytes, code, drop_crs, watcher);
    if (!error.isEmpty()) {
        bytes.clear();
        if (code == 0)
            code = EIO;
    }
    if (error_code)
        *error_code = code;
    return error.isEmpty();
}

}  // namespace qurlex
