#pragma once
// A settings database in a temporary data folder with the data module connected, a fake main
// window whose format list names the current format, and helpers that write and read rows
// directly, independent of the shared table objects' filters and positions.

#include "store/DataUnit.h"
#include "store/FormatViews.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>
#include <memory>

namespace qurlex::test {

class FakeMainView : public MainWindowView {
public:
    Dropdown& format_combo() override { return formats; }
    QString nc_file_name() const override { return QString(); }
    StringDropdown formats;
};

class ExchangeFixture {
public:
    ExchangeFixture()
    {
        reset_program_state();
        user_data_path = folder.path();
        module = std::make_unique<TDataModule1>(nullptr, folder.path());
        DataModule1 = module.get();
        module->open_settings_tables();
        main_view = &view;
    }
    ~ExchangeFixture()
    {
        main_view = nullptr;
        DataModule1 = nullptr;
    }

    // Adds a format row (every given column set) and lists the name in the format list.
    void add_format(const QString& name, const QVariantMap& columns = {})
    {
        insert(QString(schema::kFormatSettings), name, columns);
        view.formats.add_item(name);
    }
    void insert(const QString& table, const QString& format, const QVariantMap& columns)
    {
        QStringList names{QString(schema::kFormatName)};
        QStringList marks{QStringLiteral("?")};
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
        }
        QSqlQuery q(module->SettingsConnection());
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        q.addBindValue(format);
        for (const QVariant& v : columns)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("insert failed: %s", qPrintable(q.lastError().text()));
    }
    void select(const QString& name) { view.formats.set_item_index(view.formats.index_of(name)); }

    // Every row of the format in the table, in SeqOrder order (FormatSettings: ID order), each
    // column but ID and FormatName read as text (NULL as empty), as the program reads them.
    QList<QVariantMap> rows(const QString& table, const QString& format) const
    {
        const bool items = table != QString(schema::kFormatSettings);
        QSqlQuery q(module->SettingsConnection());
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE FormatName = ? ORDER BY %2")
                      .arg(table, items ? QStringLiteral("SeqOrder, ID") : QStringLiteral("ID")));
        q.addBindValue(format);
        q.exec();
        QList<QVariantMap> result;
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                if (r.fieldName(i) != QString(schema::kID) && r.fieldName(i) != QString(schema::kFormatName))
                    row.insert(r.fieldName(i), q.value(i).isNull() ? QString() : q.value(i).toString());
            result << row;
        }
        return result;
    }
    int count(const QString& table, const QString& format) const { return int(rows(table, format).size()); }

    TempDataFolder folder;
    std::unique_ptr<TDataModule1> module;
    FakeMainView view;
};

}  // namespace qurlex::test
