#pragma once
// A small RAII layer over the unixODBC C API, just enough for the data links: connect through
// the driver manager with a connection string, prepare one statement with at most one input
// parameter, run it, read its column names and step through its rows reading values as text.
//
// Connecting uses the narrow SQLDriverConnect on purpose: the driver manager's wide entry does
// not understand "filedsn=". Statement text, parameter and values go through the wide (UTF-16)
// calls, so non-ASCII text reaches the driver unchanged whatever the locale.
//
// Every failure throws DataError carrying the driver manager's and the driver's diagnostics.
// Every handle is freed by its owner's destructor, also when an exception leaves half-way.
// The ODBC headers stay out of this header: handles are plain pointers here.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <variant>

namespace qurlex {

// One ODBC handle of one type (environment, connection or statement), freed with its owner.
class OdbcHandle {
public:
    // Allocates a handle of `type` (SQL_HANDLE_ENV, _DBC or _STMT) under `parent` (nullptr for
    // an environment). Throws DataError when the driver manager refuses.
    OdbcHandle(short type, void* parent);
    ~OdbcHandle();
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    void* get() const { return handle_; }
    short type() const { return type_; }

    // The diagnostic records of this handle, one "STATE: message" per line (empty when none).
    QString diagnostics() const;

private:
    short type_;
    void* handle_ = nullptr;
};

// An environment (ODBC 3 behaviour) and one connection in it.
class OdbcConnection {
public:
    OdbcConnection();   // throws DataError
    ~OdbcConnection();  // disconnects when connected
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Connects with `connection_string` (for example "filedsn=/path/name.dsn"), never prompting
    // the user. Closes a previous connection first. Throws DataError when the driver manager or
    // the driver refuses (missing DSN file, unknown driver, unreachable data source).
    void open(const QString& connection_string);
    void close();
    bool is_open() const { return open_; }
    // Asks the driver for a read-only connection; false when it does not support that (the
    // connection then stays as it was).
    bool set_read_only();
    void* handle() const { return connection_.get(); }

private:
    OdbcHandle environment_;
    OdbcHandle connection_;
    bool open_ = false;
};

// The value of a statement's one input parameter: none, text, a whole number or a real number.
using OdbcParameter = std::variant<std::monostate, QString, qint64, double>;

// One statement on an open connection. It must not outlive that connection.
class OdbcStatement {
public:
    explicit OdbcStatement(OdbcConnection& connection);  // throws DataError

    void prepare(const QString& sql);
    // Binds `parameter` as parameter 1 (nothing for monostate) and runs the prepared statement.
    // The binding is released again before this returns.
    void execute(const OdbcParameter& parameter = {});

    // Names of the result's columns in result order; empty for a statement without a result.
    // Known only after execute().
    QStringList column_names() const;
    // Steps to the next row; false when there is none left.
    bool fetch();
    // The whole value of `column` (0-based) of the current row as text; NULL reads as empty.
    // Read each column of a row at most once, in any order the driver allows.
    QString value(int column);

private:
    void check(short rc, const char* what) const;
    OdbcHandle statement_;
};

}  // namespace qurlex
