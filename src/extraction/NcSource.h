#pragma once
// The NC text source: the passes read the NC program line by line through five routines that
// hide whether the text comes from a file or from the format window's test text (the memo).
// editor_is_source (store/QurLexTypes.h) chooses between the two; editor_line and
// editor_line_count keep the memo's position. There is one source at a time.
//
// A file is read into memory once when it is opened, so the passes' many rewinds cost nothing,
// and the passes scan that one copy whole (nc_source_bytes) instead of reading it line by line.
// NC text is 8-bit and stays bytes: a line ends at LF, and every CR (before the LF or anywhere
// else) is not part of the line.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "files/FileCheck.h"

namespace qurlex {

// The lines of an 8-bit text held in memory once. CRs are removed in place when the text is
// assigned; lines are then views into the held bytes, so reading allocates nothing.
class NcText {
public:
    void assign(QByteArray bytes);
    // bytes as read_whole_file gives them with its CRs left out, as `dropped` tells.
    void assign(QByteArray bytes, DroppedCrs dropped);
    void clear();
    void rewind() { pos_ = 0; }
    bool at_end() const { return pos_ >= bytes_.size(); }
    // The next line without its LF (empty at the end); a view into the held bytes that stays
    // valid until the next assign() or clear().
    QByteArrayView next_line();
    qsizetype size() const { return bytes_.size(); }
    // The whole text as next_line reads it: no CR, each line but perhaps the last ended by LF.
    // Valid until the next assign() or clear().
    QByteArrayView bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

// Reads a whole file into bytes with one buffer of the file's size, through the check of
// read_input_file for its kind (a regular file within the kind's size limit; a FIFO or a
// device is refused, never waited on). Returns 0, or the system's error code (never 0) when it
// is refused or cannot be read, with reason (when given) a text naming the file.
// With drop_crs the file's CRs are left out as it is read (read_input_file).
// With watcher, it is told of each piece as it is read (ReadWatcher).
int read_whole_file(const QString& file_name, QByteArray& bytes, InputKind kind = InputKind::NcProgram,
                    QString* reason = nullptr, DroppedCrs* drop_crs = nullptr, ReadWatcher* watcher = nullptr);

// The lines of the format window's memo, as the memo source reads them. The format window
// implements it; tests fake it.
class MemoLines {
public:
    virtual ~MemoLines() = default;
    virtual int line_count() const = 0;
    virtual QByteArray line(int index) const = 0;  // 0-based, index < line_count()
};

// Installs the memo the memo source reads (nullptr: none, which reads as no line). Returns the
// previous one. The memo is not owned.
MemoLines* set_memo_lines(MemoLines* memo);

// Opens the source, ready at its first line. Memo source: the file name is not used; the
// memo's line count is taken now; with no line, "Need File Loaded into Editor" is shown and the
// result is 9. File source: the file is read; when it cannot be, "Can't Open File" is shown with
// file_name as detail and the result is the system's error code (never 0). Otherwise 0.
// Call close_nc_file only after a result of 0. watcher, when given, is told of a file's bytes as
// they are read, without their CRs (ReadWatcher); nc_source_bytes then gives those bytes in the
// same place, unless the file ended in a line of CRs only (its line end is added).
int assign_nc_file(const QString& file_name, ReadWatcher* watcher = nullptr);

// Back to the first line.
void reset_nc_file();

// The next line, and moves past it. The view stays valid until the next readln_nc_file,
// reset_nc_file, assign_nc_file or close_nc_file. Past the memo's last line, line is left
// unchanged; past the file's last line it becomes empty.
void readln_nc_file(QByteArrayView& line);

// True when no line is left.
bool eof_nc_file();

// The open file source's whole text, read-only and not copied: exactly the lines readln_nc_file
// gives, each but perhaps the last ended by LF, no CR anywhere (NcText::bytes). Reading lines
// does not change it. Empty for the memo source, when no file is open, and for an empty file.
// Valid until the next assign_nc_file or close_nc_file.
QByteArrayView nc_source_bytes();

// Ends the source. After the memo source, editor_is_source is false so the next run reads a
// file again; a file's bytes are released.
void close_nc_file();

}  // namespace qurlex
