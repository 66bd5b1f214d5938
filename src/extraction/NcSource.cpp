/*
 * Holds the NC program's text and the memo hook behind the line routines the passes call. One
 * file-scope NcText keeps a file's whole text with its CRs gone, and next_line hands out views
 * into it. For the memo source, the routines index the installed MemoLines by editor_line and copy
 * each line into memo_line, whose bytes back the returned view. Each routine tests
 * editor_is_source itself, so changing it between assign_nc_file and close_nc_file switches the
 * source partway through.
 */
#include "extraction/NcSource.h"

#include "files/FileCheck.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qurlex {

// ---- NcText ----------------------------------------------------------------------------------

void NcText::assign(QByteArray bytes)
{
    DroppedCrs dropped;
    // Taken before the CRs go: "A\r\n\r" becomes "A\n", and this flag makes the other assign add
    // the LF of the empty last line, giving "A\n\n".
    dropped.last = !bytes.isEmpty() && bytes.back() == '\r';
    dropped.any = bytes.contains('\r');
    if (dropped.any)
        bytes.truncate(remove_carriage_returns(bytes.data(), bytes.size()));
    assign(std::move(bytes), dropped);
}

void NcText::assign(QByteArray bytes, DroppedCrs dropped)
{
    bytes_ = std::move(bytes);
    // A last line made only of CRs is still a line (an empty one), though no byte of it is left.
    if (dropped.last && (bytes_.isEmpty() || bytes_.back() == '\n'))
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
    // The last line may lack an LF: "A\nB" yields "A" then "B"; "A\n" yields only "A", because
    // pos_ then equals the size.
    const void* lf = std::memchr(start, '\n', size_t(left));
    const qsizetype length = lf ? static_cast<const char*>(lf) - start : left;
    pos_ += lf ? length + 1 : length;
    return QByteArrayView(start, length);
}

// ---- Reading a file --------------------------------------------------------------------------

int read_whole_file(const QString& file_name, QByteArray& bytes, InputKind kind, QString* reason,
                    DroppedCrs* drop_crs, ReadWatcher* watcher)
{
    QString error;
    int code = 0;
    read_input_file(file_name, kind, bytes, error, &code, drop_crs, watcher);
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
        // The count is fixed here; lines added to the memo afterwards are not read this run.
        editor_line_count = memo ? memo->line_count() : 0;
        if (editor_line_count <= 0) {
            LocalMessage(QStringLiteral("Need File Loaded into Editor"), QString(), 0);
            return 9;
        }
        return 0;
    }
    QByteArray bytes;
    QString reason;
    DroppedCrs crs;
    const int result = read_whole_file(file_name, bytes, InputKind::NcProgram, &reason, &crs, watcher);
    if (result != 0) {
        // A failed open drops any earlier file's text, so nc_source_bytes is empty rather than the
        // previous program.
        nc_file.clear();
        LocalMessage(QStringLiteral("Can't Open File"), reason, 0);
        return result;
    }
    nc_file.assign(std::move(bytes), crs);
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
        // The copy keeps the line's bytes alive after this returns; the next call replaces it and
        // so ends the previous view.
        memo_line = memo->line(editor_line);
        line = memo_line;
    }
    // Stops at INT_MAX so that reads past the end cannot overflow; eof_nc_file stays true.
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
        // Releasing the last memo line also ends any view of it still held.
        memo_line = QByteArray();
        return;
    }
    nc_file.clear();
}

}  // namespace qurlex
