#pragma once
// The one gate every file the program reads from outside passes: it must be a regular file (a
// folder, a FIFO, a device or a socket is refused without being opened, so /dev/zero cannot eat
// the memory and a FIFO cannot hang the program) and no larger than what a file of its kind can
// sensibly be. Refusals are texts naming the file, for the caller's message.
//
// Widget-free and database-free: the report engine uses it as well as the settings store and
// the extraction.

#include <QByteArray>
#include <QString>

namespace qurlex {

enum class InputKind {
    NcProgram,       // a part program for a run: may be several GB
    TestFile,        // the format window's test program, held by the memo
    Template,        // a report template (.fr3)
    ParentTemplate,  // the template an inherited template names as its parent
    Picture,         // a picture file named by a template or by an extracted value
    ExchangeFile,    // a settings exchange file
    SettingsFile,    // the program settings file
    DsnFile,         // the file DSN of a data link
};

// Told of a file's bytes while read_input_file reads them, so a caller can work on each piece
// while it is still in the cache.
class ReadWatcher {
public:
    virtual ~ReadWatcher() = default;
    // The first `read` bytes at `data` are the file's (without its CRs when the reader drops
    // them); they neither change nor move until bytes_move. Called after each piece that adds
    // bytes, with the same data and a growing count.
    virtual void read_so_far(const char* data, qsizetype read) = 0;
    // Called once when the file was opened for reading, before the bytes told of change, move or
    // are freed and before read_input_file returns: the watcher must have stopped reading them
    // when it returns.
    virtual void bytes_move() = 0;
};

// What read_input_file did with the CRs of a file it was asked to leave them out of.
struct DroppedCrs {
    bool any = false;   // the file held some
    bool last = false;  // its last byte was one
};

// Leaves every CR out of the `size` bytes at `data`, the others moved down in their order;
// returns how many are left.
qsizetype remove_carriage_returns(char* data, qsizetype size);

// The largest file of the kind the program reads, in bytes.
qint64 input_size_limit(InputKind kind);

// What the kind is called in a message ("report template", "NC program"...).
QString input_kind_name(InputKind kind);

// Empty when the file can be read as an input of its kind; otherwise why not, naming the file:
// it does not exist, is a folder or some other non-regular file, or is larger than the kind's
// limit. Looks at the file without opening it.
QString input_file_problem(const QString& path, InputKind kind);

// Reads the whole file after the same check. The file is opened without waiting on a writer
// and checked again on the open handle (it may have been replaced in between), and reading
// stops at the kind's limit (it may grow while being read). True with the bytes; false with
// bytes empty and error naming the file and the reason. error_code, when given, receives the
// system's error number of the failure (EISDIR, EFBIG for too large, EINVAL for a special
// file...), 0 on success. drop_crs, when given: every CR is left out of bytes, piece by piece as
// the file is read, while each piece is still in the cache, and drop_crs tells what there was
// (the kind's size limit still counts the file's own bytes). watcher, when given, is told of
// each piece as it is read (ReadWatcher).
bool read_input_file(const QString& path, InputKind kind, QByteArray& bytes, QString& error,
                     int* error_code = nullptr, DroppedCrs* drop_crs = nullptr, ReadWatcher* watcher = nullptr);

}  // namespace qurlex
