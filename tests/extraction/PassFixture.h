#pragma once
// Whole extraction runs for the tests: a settings database in a temporary data folder with the
// data module installed, a fake main window (format list, NC file name) and a fake format window
// (item slot lists filled by fill_dropdown, Config controls read back from the stored row), a
// message recorder, and a small SQLite database reached through the SQLite ODBC driver for the
// data links.

#include "extraction/ResultTables.h"
#include "extraction/RunJob.h"
#include "files/FilePaths.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

namespace qurlex::test {

class PassMainView : public MainWindowView {
public:
    Dropdown& format_combo() override { return combo; }
    QString nc_file_name() const override { return file_name; }
    StringDropdown combo;
    QString file_name;
};

class PassFormatView : public FormatWindowView {
public:
    Dropdown& item_dropdown(ItemKind kind) override { return lists[int(kind) - 1]; }
    ItemControls item_controls(ItemKind) const override { return {}; }
    FormatConfigControls config_controls() const override { return config; }
    QString test_file() const override { return test; }
    QString report_file() const override { return report; }
    void fill_everything() override {}
    void show_window() override {}
    StringDropdown lists[3];
    FormatConfigControls config;
    QString test;
    QString report;
};

// The six tool-sequence rules of a format and its default picture folder.
struct SequenceRules {
    QString start, start_contains, start_not_contain;
    QString end, end_contains, end_not_contain;
    QString picture_folder = QStringLiteral("/pics/");
};

// One item row; only the columns its table has are written.
struct ItemRow {
    QString name;
    int slot = 1;
    QString begin, contains, not_contain, end;
    bool include_begin = false, include_end = false;
    bool first_only = false, unique_only = false;
    QString dsn, sql;
};

class PassFixture {
public:
    static constexpr const char* format = "MILL";

    PassFixture()
    {
        reset_program_state();
        user_data_path = data.path();
        settings_tables = &module;
        main_view = &main;
        format_view = &editor;
        module.open_settings_tables();
    }
    ~PassFixture()
    {
        main_view = nullptr;
        format_view = nullptr;
        settings_tables = nullptr;
        reset_program_state();
    }

    void exec(const QString& sql, const QVariantList& values = {})
    {
        exec_sql(module.SettingsConnection(), sql, values);
    }

    void add_format(const SequenceRules& rules = {})
    {
        exec(QStringLiteral("INSERT INTO FormatSettings (FormatName, StartofTool, StartContains, StartNotContain, "
                            "EndofTool, EndContains, EndNotContain, DefaultPicturePath, SkipAfterM30) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
             {QString::fromLatin1(format), rules.start, rules.start_contains, rules.start_not_contain, rules.end,
              rules.end_contains, rules.end_not_contain, rules.picture_folder});
    }

    void add_item(ItemKind kind, const ItemRow& row)
    {
        QString columns = QStringLiteral("FormatName, Description, ReportField, SeqOrder, BeginText, "
                                         "IncludeBeginText, Contains, NotContain, EndText, IncludeEndText");
        QVariantList values{QString::fromLatin1(format), row.name, make_field(row.name), row.slot, row.begin,
                            row.include_begin, row.contains, row.not_contain, row.end, row.include_end};
        if (kind == ItemKind::Tool) {
            columns += QStringLiteral(", FirstOnly, UniqueOnly");
            values << row.first_only << row.unique_only;
        }
        if (kind != ItemKind::List) {
            columns += QStringLiteral(", DataLinkDSN, DataLinkSQL");
            values << row.dsn << row.sql;
        }
        const char* table = kind == ItemKind::Tool ? "ToolSettings"
                            : kind == ItemKind::Single ? "SingleSettings" : "ListSettings";
        QString marks = QStringLiteral("?");
        for (int i = 1; i < values.size(); ++i)
            marks += QStringLiteral(", ?");
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(table), columns, marks), values);
    }

    // What the format window does when it shows the format: slot lists, Config controls, and
    // FormatSettingsTable standing on the format's row.
    void load()
    {
        if (main.combo.index_of(QString::fromLatin1(format)) < 0)
            main.combo.add_item(QString::fromLatin1(format));
        main.combo.set_item_index(main.combo.index_of(QString::fromLatin1(format)));
        fill_dropdown(module.SingleSettingsTable, editor.lists[int(ItemKind::Single) - 1]);
        fill_dropdown(module.ToolSettingsTable, editor.lists[int(ItemKind::Tool) - 1]);
        fill_dropdown(module.ListSettingsTable, editor.lists[int(ItemKind::List) - 1]);
        const std::optional<FormatRow> row = read_format_row(QString::fromLatin1(format));
        if (row) {
            editor.config = row->config;
            editor.test = row->test_file;
            editor.report = row->report_file;
        }
    }

    QString write_nc(const QByteArray& bytes, const QString& name = QStringLiteral("part.nc")) const
    {
        QFile file(data.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // Preview's road: rebuild the tables, then the run on the file named in the main window.
    bool run(const QString& path)
    {
        main.file_name = path;
        reset_all_tables();
        return print_sheet(fix_path(path, user_data_path));
    }
    bool run_text(const QByteArray& nc) { return run(write_nc(nc)); }

    // The values of one field in every record of a table.
    static QStringList column(const ResultDataset& table, const QString& field)
    {
        QStringList values;
        for (int r = 0; r < table.record_count(); ++r)
            values << table.value(r, field);
        return values;
    }

    TempDataFolder data;
    RecordingMessenger messages;
    SettingsTables module{nullptr, data.path()};
    PassMainView main;
    PassFormatView editor;
};

// A small tool database (tools.sqlite) and a file DSN for it (tools.dsn) over the SQLite ODBC driver.
class ToolLinkDatabase {
public:
    ToolLinkDatabase()
    {
        const QString connection = QStringLiteral("pass_links");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dir_.filePath(QStringLiteral("tools.sqlite")));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE tools (ToolNo INTEGER, Name TEXT, Dia REAL)"));
            q.exec(QStringLiteral("INSERT INTO tools VALUES (12, 'FLAT 12', 12.0), (13, 'DRILL 6.8', 6.8), "
                                  "(13, 'SECOND ROW', 0)"));
        }
        QSqlDatabase::removeDatabase(connection);
        QFile file(dsn());
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("[ODBC]\nDRIVER=SQLite3\nDatabase=%1\nNoCreat=1\n")
                       .arg(dir_.filePath(QStringLiteral("tools.sqlite")))
                       .toUtf8());
    }
    QString dsn() const { return dir_.filePath(QStringLiteral("tools.dsn")); }
    static bool driver_present() { return QFile::exists(QStringLiteral("/etc/odbcinst.ini")); }

private:
    QTemporaryDir dir_;
};

}  // namespace qurlex::test
