/*
 * Wraps the ODBC C API in owning handles that report each failure as a DataError carrying the
 * driver's diagnostic records. OdbcConnection allocates an environment, selects ODBC 3 behaviour
 * on it, then allocates the connection handle from it; open connects from a connection string
 * without prompting. An OdbcStatement is made on an open connection and used in order: prepare the
 * SQL text, execute with at most one bound parameter, then column_names, fetch for each row and
 * value for its columns. Text crosses the API as UTF-16 through the wide calls, the connection
 * string excepted.
 */
#include "extraction/OdbcConnection.h"

#include "store/Guard.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <vector>

namespace qurlex {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC calls must use UTF-16 units");

namespace {

// Characters read per SQLGetData call; longer values are read in several pieces.
constexpr SQLLEN kChunkChars = 4096;

std::vector<SQLWCHAR> to_wide(const QString& text)
{
    // One unit longer than the text and zero-filled, so the buffer ends with a NUL; the
    // static_assert above makes copying the units valid.
    std::vector<SQLWCHAR> wide(text.size() + 1, 0);
    std::copy(text.utf16(), text.utf16() + text.size(), wide.begin());
    return wide;
}

QString from_wide(const SQLWCHAR* text, qsizetype length)
{
    return QString(reinterpret_cast<const QChar*>(text), length);
}

// The characters a call wrote into a buffer of `capacity` units that ends with a NUL.
qsizetype written_chars(SQLSMALLINT length, std::size_t capacity)
{
    // Drivers report the full length even when they cut the text to the buffer: with 1500 reported
    // and a 1024-unit buffer, 1023 characters were written. A negative length counts as 0.
    return qBound<qsizetype>(0, qsizetype(length), qsizetype(capacity) - 1);
}

bool succeeded(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

}  // namespace

// ---- OdbcHandle ------------------------------------------------------------------------------

namespace {

// Every diagnostic record of `handle`, one "STATE: message" per line.
QString diagnostic_records(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList lines;
    // Records are numbered from 1; the loop ends at the first call that does not succeed, which
    // after the last record is SQL_NO_DATA.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::vector<SQLWCHAR> message(1024, 0);
        SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message.data(),
                                      SQLSMALLINT(message.size()), &length);
        // A message longer than the buffer comes back truncated with SQL_SUCCESS_WITH_INFO and its
        // full length; the record is read again with room for it.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.assign(length + 1, 0);
            rc = SQLGetDiagRecW(type, handle, record, state, &native, message.data(),
                                SQLSMALLINT(message.size()), &length);
        }
        if (!succeeded(rc))
            break;
        // The SQLSTATE is five characters.
        lines << from_wide(state, 5) + QStringLiteral(": ")
                     + from_wide(message.data(), written_chars(length, message.size()));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

OdbcHandle::OdbcHandle(short type, void* parent) : type_(type)
{
    SQLHANDLE handle = SQL_NULL_HANDLE;
    const SQLRETURN rc = SQLAllocHandle(type, parent ? parent : SQL_NULL_HANDLE, &handle);
    if (!succeeded(rc) || handle == SQL_NULL_HANDLE) {
        // The reason, when there is one, is recorded on the parent handle.
        const SQLSMALLINT parent_type = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
        // Without a parent there is no handle to read records from.
        const QString reason = parent ? diagnostic_records(parent_type, parent) : QString();
        throw DataError(QStringLiteral("ODBC: cannot allocate a handle.\n") + reason);
    }
    handle_ = handle;
}

OdbcHandle::~OdbcHandle()
{
    if (handle_)
        SQLFreeHandle(type_, handle_);
}

QString OdbcHandle::diagnostics() const
{
    return diagnostic_records(type_, handle_);
}

// ---- OdbcConnection --------------------------------------------------------------------------

namespace {

OdbcHandle& with_odbc3(OdbcHandle& environment)
{
    // ODBC 3 needs this attribute on the environment before a connection handle is allocated from
    // it. with_odbc3 runs inside the constructor's initializer list so that it falls between the
    // two allocations.
    const SQLRETURN rc = SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                                       reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_OV_ODBC3)), 0);
    if (!succeeded(rc))
        throw DataError(QStringLiteral("ODBC: cannot select ODBC 3 behaviour.\n") + environment.diagnostics());
    return environment;
}

}  // namespace

OdbcConnection::OdbcConnection()
    : environment_(SQL_HANDLE_ENV, nullptr),
      connection_(SQL_HANDLE_DBC, with_odbc3(environment_).get())
{
}

OdbcConnection::~OdbcConnection()
{
    close();
}

void OdbcConnection::open(const QString& connection_string)
{
    // Reopening drops the previous connection first.
    close();
    // Narrow call on purpose (see the header). The bytes are the file system's encoding.
    QByteArray text = connection_string.toLocal8Bit();
    // No completed connection string is asked back, and SQL_DRIVER_NOPROMPT makes the driver fail
    // instead of showing a dialog.
    const SQLRETURN rc = SQLDriverConnect(connection_.get(), nullptr,
                                          reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()),
                                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc))
        throw DataError(QStringLiteral("ODBC: cannot connect.\n") + connection_.diagnostics());
    // open_ is set only after success, so close and the destructor disconnect only a live
    // connection.
    open_ = true;
}

bool OdbcConnection::set_read_only()
{
    // Returns false when the driver does not take the attribute; the connection stays open either
    // way.
    const SQLRETURN rc = SQLSetConnectAttr(connection_.get(), SQL_ATTR_ACCESS_MODE,
                                           reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_MODE_READ_ONLY)), 0);
    return succeeded(rc);
}

void OdbcConnection::close()
{
    // The disconnect's result is not checked, so close, which the destructor also calls, throws
    // nothing.
    if (open_)
        SQLDisconnect(connection_.get());
    open_ = false;
}

// ---- OdbcStatement ---------------------------------------------------------------------------

namespace {

void* open_connection_handle(OdbcConnection& connection)
{
    // Checked before the statement handle is allocated, so a closed connection throws here instead
    // of inside SQLAllocHandle.
    if (!connection.is_open())
        throw DataError(QStringLiteral("ODBC: the connection is not open."));
    return connection.handle();
}

}  // namespace

OdbcStatement::OdbcStatement(OdbcConnection& connection)
    : statement_(SQL_HANDLE_STMT, open_connection_handle(connection))
{
}

void OdbcStatement::check(short rc, const char* what) const
{
    if (!succeeded(rc))
        throw DataError(QStringLiteral("ODBC: %1 failed.\n").arg(QLatin1String(what)) + statement_.diagnostics());
}

void OdbcStatement::prepare(const QString& sql)
{
    std::vector<SQLWCHAR> text = to_wide(sql);
    // The length is passed in characters, so the NUL is not relied on.
    check(SQLPrepareW(statement_.get(), text.data(), SQLINTEGER(sql.size())), "preparing the query");
}

void OdbcStatement::execute(const OdbcParameter& parameter)
{
    // The bound buffers live in this frame: the binding is dropped again before it ends.
    std::vector<SQLWCHAR> text;
    qint64 integer = 0;
    double real = 0;
    SQLLEN indicator = 0;
    SQLRETURN rc = SQL_SUCCESS;
    // Only the alternative the variant holds is bound; when it holds none of the three, nothing is
    // bound, rc stays SQL_SUCCESS and the statement runs without a parameter.
    if (const QString* value = std::get_if<QString>(&parameter)) {
        text = to_wide(*value);
        // The indicator is the length in bytes without the NUL: 3 characters are 6 bytes, while
        // the buffer length passed below also counts the NUL's 2.
        indicator = SQLLEN(value->size()) * SQLLEN(sizeof(SQLWCHAR));
        // A column size of 0 is refused by some drivers: give at least one character.
        rc = SQLBindParameter(statement_.get(), 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                              SQLULEN(qMax<qsizetype>(value->size(), 1)), 0, text.data(),
                              SQLLEN(text.size() * sizeof(SQLWCHAR)), &indicator);
    } else if (const qint64* value = std::get_if<qint64>(&parameter)) {
        integer = *value;
        rc = SQLBindParameter(statement_.get(), 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              &integer, 0, nullptr);
    } else if (const double* value = std::get_if<double>(&parameter)) {
        real = *value;
        rc = SQLBindParameter(statement_.get(), 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &real,
                              0, nullptr);
    }
    check(rc, "binding the parameter");
    rc = SQLExecute(statement_.get());
    // Parameters are unbound before rc is checked, so even a failing run, which throws, leaves no
    // binding pointing into this frame.
    SQLFreeStmt(statement_.get(), SQL_RESET_PARAMS);
    if (rc == SQL_NO_DATA)  // a statement that touched no rows: not a failure
        return;
    check(rc, "running the query");
}

QStringList OdbcStatement::column_names() const
{
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(statement_.get(), &count), "counting the result columns");
    QStringList names;
    // A negative count is read as no columns; column numbers start at 1.
    for (SQLUSMALLINT column = 1; column <= SQLUSMALLINT(qMax<SQLSMALLINT>(count, 0)); ++column) {
        std::vector<SQLWCHAR> name(256, 0);
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN rc = SQLDescribeColW(statement_.get(), column, name.data(), SQLSMALLINT(name.size()), &length,
                                       &type, &size, &digits, &nullable);
        // A name that does not fit is read again with room for it.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(name.size())) {
            name.assign(length + 1, 0);
            rc = SQLDescribeColW(statement_.get(), column, name.data(), SQLSMALLINT(name.size()), &length,
                                 &type, &size, &digits, &nullable);
        }
        check(rc, "reading a column name");
        names << from_wide(name.data(), written_chars(length, name.size()));
    }
    return names;
}

bool OdbcStatement::fetch()
{
    const SQLRETURN rc = SQLFetch(statement_.get());
    if (rc == SQL_NO_DATA)
        return false;
    check(rc, "reading a row");
    return true;
}

QString OdbcStatement::value(int column)
{
    std::vector<SQLWCHAR> buffer(kChunkChars, 0);
    const SQLLEN room = kChunkChars - 1;  // the driver ends every piece with a NUL
    QString text;
    for (;;) {
        SQLLEN length = 0;
        // value's column is 0-based, ODBC's 1-based. Each call goes on where the previous piece
        // ended.
        const SQLRETURN rc = SQLGetData(statement_.get(), SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer.data(),
                                        SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &length);
        if (rc == SQL_NO_DATA)  // the previous piece was the last one
            break;
        check(rc, "reading a value");
        if (length == SQL_NULL_DATA)
            return QString();
        // A piece that fills the buffer, or whose remaining length is unknown, holds room
        // characters; a shorter one is the rest. A 10000-character value comes as 4095, 4095 and
        // 1810.
        const SQLLEN chars = (length == SQL_NO_TOTAL || length / SQLLEN(sizeof(SQLWCHAR)) > room)
                                 ? room
                                 : length / SQLLEN(sizeof(SQLWCHAR));
        // Appending UTF-16 units as they come keeps a surrogate pair split between pieces whole.
        text.append(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(chars));
        // SQL_SUCCESS means the value is complete; a piece shorter than the buffer also ends it.
        if (rc == SQL_SUCCESS || chars < room)
            break;
    }
    return text;
}

}  // namespace qurlex
