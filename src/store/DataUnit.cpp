/*
 * Owns one named SQLite connection to the settings database, the four settings tables bound to it,
 * and nested transactions over that connection. The constructor gives each instance its own
 * connection name, rebinds the tables to it, then opens and probes the database file, throwing
 * DataError on any failure. open_settings_tables opens the four tables. Transaction objects nest
 * by a depth count: only the outermost one starts, commits or rolls back the real database
 * transaction.
 */
#include "store/DataUnit.h"

#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace qurlex {

TDataModule1* DataModule1 = nullptr;

namespace {
// Only ever grows, so each instance gets a distinct name, e.g. SettingsConnection_1 and then
// SettingsConnection_2, even after earlier modules are destroyed.
int connection_counter = 0;

QString next_connection_name()
{
    return QStringLiteral("SettingsConnection_%1").arg(++connection_counter);
}
}  // namespace

TDataModule1::TDataModule1(QObject* parent, const QString& data_folder)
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
    // The member initialisers give these tables an empty connection name; here they are rebound to
    // this instance's connection before the database is opened.
    FormatSettingsTable = TTable(connection_name_, QString(schema::kFormatSettings));
    ToolSettingsTable = TTable(connection_name_, QString(schema::kToolSettings));
    SingleSettingsTable = TTable(connection_name_, QString(schema::kSingleSettings));
    ListSettingsTable = TTable(connection_name_, QString(schema::kListSettings));
    DataModuleCreate(this);
}

TDataModule1::~TDataModule1()
{
    {
        // The handle lives in its own block so it is released before removeDatabase; Qt warns when
        // a connection is removed while a handle to it is still held.
        QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_name_);
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

void TDataModule1::DataModuleCreate(QObject*)
{
    database_file_ = data_folder_ + QString(schema::kDatabaseFile);
    // The SQLite driver would silently make a new, empty database: the program never creates
    // its settings file, so a missing one is an error here as well as at start-up.
    if (!QFileInfo::exists(database_file_))
        throw DataError(QStringLiteral("Database file not found\r\n") + database_file_);
    QSqlDatabase db = QSqlDatabase::contains(connection_name_)
                          ? QSqlDatabase::database(connection_name_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
    // Closing first lets a reused connection switch to this file; the busy timeout makes a locked
    // database wait up to 2000 ms instead of failing at once.
    db.close();
    db.setDatabaseName(database_file_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open())
        throw DataError(QStringLiteral("Cannot open the settings database %1: %2")
                            .arg(database_file_, db.lastError().text()));
    // A file that is not a database opens lazily; ask it something now so the user hears
    // about it before any window relies on it.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw DataError(QStringLiteral("The settings database %1 cannot be read: %2")
                            .arg(database_file_, probe.lastError().text()));
}

void TDataModule1::open_settings_tables()
{
    SingleSettingsTable.open();
    ListSettingsTable.open();
    ToolSettingsTable.open();
    FormatSettingsTable.open();
}

QSqlDatabase TDataModule1::SettingsConnection() const
{
    return QSqlDatabase::database(connection_name_, false);
}

TDataModule1::Transaction::Transaction(TDataModule1& module) : module_(module)
{
    // Only the outermost Transaction, taking the depth from 0 to 1, starts the real transaction;
    // inner ones only count.
    if (module_.transaction_depth_++ == 0) {
        QSqlDatabase db = module_.SettingsConnection();
        if (!db.transaction())
            throw DataError(QStringLiteral("Cannot start a transaction: ") + db.lastError().text());
        outer_ = true;
    }
}

TDataModule1::Transaction::~Transaction()
{
    --module_.transaction_depth_;
    // An outer transaction destroyed without commit, e.g. during an exception, rolls back; refresh
    // errors are swallowed because the destructor may run while unwinding.
    if (outer_ && !done_) {
        module_.SettingsConnection().rollback();
        // The cached rows may show writes that were just undone.
        for (TTable* t : {&module_.FormatSettingsTable, &module_.ToolSettingsTable,
                          &module_.SingleSettingsTable, &module_.ListSettingsTable})
            if (t->active())
                try { t->refresh(); } catch (...) {}
    }
}

void TDataModule1::Transaction::commit()
{
    // Set before committing, so the destructor does not roll back again after a failed commit has
    // already rolled back here.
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
