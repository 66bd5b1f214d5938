#include "store/SettingsTables.h"

#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <unistd.h>

namespace qurlex {

SettingsTables* settings_tables = nullptr;

namespace {
int connection_counter = 0;

QString next_connection_name()
{
    return QStringLiteral("SettingsConnection_%1").arg(++connection_counter);
}

constexpr int busy_timeout_ms = 2000;

bool writable(const QString& path)
{
    // access() rather than the permission bits: it also says no for an immutable file or a
    // read-only mount, which stop root too.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The file header says the database keeps a write-ahead log (file format versions 2).
bool uses_write_ahead_log(const QString& file)
{
    QFile db(file);
    if (!db.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = db.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 && header[19] == 2;
}

void open_connection(QSqlDatabase& db, const QString& name, const QString& options)
{
    db.close();
    db.setDatabaseName(name);
    db.setConnectOptions(options);
    if (!db.open())
        throw DataError(QStringLiteral("Cannot open the settings database %1: %2")
                            .arg(name, db.lastError().text()));
}

// A file that is not a database opens lazily; asking it something tells. Empty when it reads.
QString probe_error(QSqlDatabase& db)
{
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return QString();
    return probe.lastError().text();
}

QString single_value(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    return query.exec(sql) && query.next() ? query.value(0).toString() : QString();
}
}  // namespace

SettingsTables::SettingsTables(QObject* parent, const QString& data_folder)
    : QObject(parent),
      FormatSettingsTable(QString(), QString(schema::kFormatSettings)),
      ToolSettingsTable(QString(), QString(schema::kToolSettings)),
      SingleSettingsTable(QString(), QString(schema::kSingleSettings)),
      ListSettingsTable(QString(), QString(schema::kListSettings)),
      SingleItemsTable(QString(schema::kSingleTableName)),
      ToolTable(QString(schema::kToolTableName)),
      ListTable(QString(schema::kListTableName)),
      connection_name_(next_connection_name()),
      data_folder_(data_folder.isEmpty() ? user_data_path : data_folder)
{
    FormatSettingsTable = Table(connection_name_, QString(schema::kFormatSettings));
    ToolSettingsTable = Table(connection_name_, QString(schema::kToolSettings));
    SingleSettingsTable = Table(connection_name_, QString(schema::kSingleSettings));
    ListSettingsTable = Table(connection_name_, QString(schema::kListSettings));
    DataModuleCreate(this);
}

SettingsTables::~SettingsTables()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_name_);
    if (settings_tables == this)
        settings_tables = nullptr;
}

void SettingsTables::DataModuleCreate(QObject*)
{
    database_file_ = data_folder_ + QString(schema::kDatabaseFile);
    write_ahead_log_ = false;
    // The SQLite driver would silently make a new, empty database: the program never creates
    // its settings file, so a missing one is an error here as well as at start-up.
    if (!QFileInfo::exists(database_file_))
        throw DataError(QStringLiteral("Database file not found\r\n") + database_file_);
    QSqlDatabase db = QSqlDatabase::contains(connection_name_)
                          ? QSqlDatabase::database(connection_name_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
    open_connection(db, database_file_, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
    QString error = probe_error(db);
    // A database that keeps a write-ahead log needs its log and index files beside it; in a
    // folder this user cannot write to, where they cannot be made, it is read as it stands,
    // read-only, and any save fails with SQLite's "readonly" message.
    if (!error.isEmpty() && !writable(data_folder_) && uses_write_ahead_log(database_file_)) {
        QUrl url = QUrl::fromLocalFile(database_file_);
        url.setQuery(QStringLiteral("immutable=1"));
        open_connection(db, url.toString(QUrl::FullyEncoded),
                        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        error = probe_error(db);
    }
    if (!error.isEmpty())
        throw DataError(QStringLiteral("The settings database %1 cannot be read: %2").arg(database_file_, error));
}

// Each key in a rule field saves the item: with a rollback journal that is four syncs and a file
// deletion per key, a long wait on a busy or network disk. A write-ahead log with normal syncing
// is just as atomic and consistent after a crash (a power cut may lose the last saves, never
// half of one) and syncs only when the log is copied back. Switched at the first save rather
// than at start-up, so a database the program only reads (or refuses) is left byte for byte as
// it was; only where this user may write both the file and its folder (the log and its index
// live beside the file, and a log the folder cannot hold would keep the database from opening
// later). A switch that fails (another program holds a lock, a read-only file) leaves the
// rollback journal, which is safe too; it is tried again at the next save, without waiting.
void SettingsTables::use_write_ahead_log()
{
    if (write_ahead_log_ || !writable(database_file_) || !writable(data_folder_))
        return;
    QSqlDatabase db = SettingsConnection();
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    write_ahead_log_ = single_value(db, QStringLiteral("PRAGMA journal_mode = WAL")).compare(
                           QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (write_ahead_log_)
        pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    pragma.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busy_timeout_ms));
}

void SettingsTables::open_settings_tables()
{
    SingleSettingsTable.open();
    ListSettingsTable.open();
    ToolSettingsTable.open();
    FormatSettingsTable.open();
}

QSqlDatabase SettingsTables::SettingsConnection() const
{
    return QSqlDatabase::database(connection_name_, false);
}

SettingsTables::Transaction::Transaction(SettingsTables& module) : module_(module)
{
    if (module_.transaction_depth_ == 0) {
        // The depth is raised only once the transaction stands: a constructor that throws runs
        // no destructor, and a depth left raised would make every later save run without one.
        module_.use_write_ahead_log();
        QSqlDatabase db = module_.SettingsConnection();
        if (!db.transaction())
            throw DataError(QStringLiteral("Cannot start a transaction: ") + db.lastError().text());
        outer_ = true;
    }
    ++module_.transaction_depth_;
}

SettingsTables::Transaction::~Transaction()
{
    --module_.transaction_depth_;
    if (outer_ && !done_) {
        module_.SettingsConnection().rollback();
        // The cached rows may show writes that were just undone.
        for (Table* t : {&module_.FormatSettingsTable, &module_.ToolSettingsTable,
                          &module_.SingleSettingsTable, &module_.ListSettingsTable})
            if (t->active())
                try { t->refresh(); } catch (...) {}
    }
}

void SettingsTables::Transaction::commit()
{
    done_ = true;
    if (!outer_)
        return;
    QSqlDatabase db = module_.SettingsConnection();
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        throw DataError(QStringLiteral("Cannot save the changes: ") + text);
    }
}

}  // namespace qurlex
