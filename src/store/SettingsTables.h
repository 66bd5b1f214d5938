#pragma once
// The data module: owns the connection to the settings database, the four shared settings
// tables and the three result tables of a run. Created once at start-up, before any window.

#include "store/ResultDataset.h"
#include "store/Table.h"

#include <QObject>
#include <QString>

namespace qurlex {

class SettingsTables : public QObject {
    Q_OBJECT
public:
    // Creates the module; DataModuleCreate runs at once and connects to the settings database
    // in `data_folder` (default: user_data_path). Throws DataError when the connection fails.
    explicit SettingsTables(QObject* parent = nullptr, const QString& data_folder = QString());
    ~SettingsTables() override;

    void DataModuleCreate(QObject* sender);

    // Opens the four settings tables in the program's order: single, list, tool, format.
    void open_settings_tables();

    QSqlDatabase SettingsConnection() const;
    // Unique to this module among all made in the process: what a cached state of the database
    // belongs to.
    const QString& connection_name() const { return connection_name_; }
    const QString& database_file() const { return database_file_; }

    Table FormatSettingsTable;
    Table ToolSettingsTable;
    Table SingleSettingsTable;
    Table ListSettingsTable;

    ResultDataset SingleItemsTable;
    ResultDataset ToolTable;
    ResultDataset ListTable;

    // Groups the writes of one action: commits on commit(), rolls back when destroyed first, so
    // a failure leaves the format as it was. Nested transactions join the outermost one.
    class Transaction {
    public:
        explicit Transaction(SettingsTables& module);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    private:
        SettingsTables& module_;
        bool outer_ = false;
        bool done_ = false;
    };

private:
    void use_write_ahead_log();

    QString connection_name_;
    QString data_folder_;
    QString database_file_;
    int transaction_depth_ = 0;
    bool write_ahead_log_ = false;
};

// The one data module of the program (nullptr before start-up creates it).
extern SettingsTables* settings_tables;

}  // namespace qurlex
