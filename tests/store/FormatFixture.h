#pragma once
// A settings database with the data module installed, a fake main window whose format list is
// a StringDropdown, and a fake format window that counts its loads. Shared by the format list
// and new-format tests.

#include "store/FormatViews.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVector>

namespace qurlex::test {

class FakeMainView : public MainWindowView {
public:
    Dropdown& format_combo() override { return combo; }
    QString nc_file_name() const override { return QString(); }
    StringDropdown combo;
};

class FakeFormatView : public FormatWindowView {
public:
    Dropdown& item_dropdown(ItemKind kind) override { return dropdowns[int(kind) - 1]; }
    ItemControls item_controls(ItemKind) const override { return {}; }
    FormatConfigControls config_controls() const override { return {}; }
    QString test_file() const override { return QString(); }
    QString report_file() const override { return QString(); }
    // Records the format the main window's list selects at each load.
    void fill_everything() override { loads << (main_view ? main_view->format_combo().selected_text() : QString()); }
    void show_window() override { ++shows; }
    StringDropdown dropdowns[3];
    QStringList loads;
    int shows = 0;
};

// One change of the format list's selection as the main window's change handling sees it.
struct ListChange {
    QString selected;
    bool displaying = false;
};

class FormatFixture {
public:
    FormatFixture()
    {
        reset_program_state();
        settings_tables = &module;
        main_view = &main;
        format_view = &editor;
        module.open_settings_tables();
        main.combo.on_change = [this] { changes.append({main.combo.selected_text(), displaying}); };
    }
    ~FormatFixture()
    {
        main_view = nullptr;
        format_view = nullptr;
        reset_program_state();
    }

    // Runs one statement with bound values on the program's own connection.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        exec_sql(module.SettingsConnection(), sql, values);
    }
    void add_format(const QString& name, int id = 0)
    {
        if (id > 0)
            exec(QStringLiteral("INSERT INTO FormatSettings (ID, FormatName) VALUES (?, ?)"), {id, name});
        else
            exec(QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES (?)"), {name});
    }
    void add_item(const QString& table, const QString& format, const QString& name, const QString& field,
                  const QVariant& slot, int id = 0)
    {
        exec(QStringLiteral("INSERT INTO %1 (ID, FormatName, Description, ReportField, SeqOrder) VALUES (?, ?, ?, ?, ?)")
                 .arg(table),
             {id > 0 ? QVariant(id) : QVariant(), format, name, field, slot});
    }
    int count(const QString& table, const QString& format)
    {
        QSqlQuery query(module.SettingsConnection());
        query.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE FormatName = ?").arg(table));
        query.addBindValue(format);
        query.exec();
        query.next();
        return query.value(0).toInt();
    }
    int count_all(const QString& table)
    {
        QSqlQuery query(module.SettingsConnection());
        query.exec(QStringLiteral("SELECT count(*) FROM ") + table);
        query.next();
        return query.value(0).toInt();
    }

    TempDataFolder data;
    SettingsTables module{nullptr, data.path()};
    FakeMainView main;
    FakeFormatView editor;
    QVector<ListChange> changes;
};

}  // namespace qurlex::test
