#pragma once
// The format fixture with helpers for whole rows: formats and items written with any columns,
// and every row of a format read back directly, independent of the shared table objects'
// filters and positions. The data folder is the fixture's temporary folder.

#include "FormatFixture.h"

#include "store/SettingsSchema.h"

#include <QSqlRecord>
#include <QVariantMap>

namespace qurlex::test {

class ExchangeFixture : public FormatFixture {
public:
    ExchangeFixture() { user_data_path = data.path(); }

    // Adds a format row (every given column set) and lists the name in the format list.
    void add_format(const QString& name, const QVariantMap& columns = {})
    {
        insert(QString(schema::kFormatSettings), name, columns);
        main.combo.add_item(name);
    }
    void insert(const QString& table, const QString& format, const QVariantMap& columns)
    {
        QStringList names{QString(schema::kFormatName)};
        QStringList marks{QStringLiteral("?")};
        QVariantList values{format};
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
    }
    void select(const QString& name) { main.combo.set_item_index(main.combo.index_of(name)); }

    // Every row of the format in the table, in SeqOrder order (FormatSettings: ID order), each
    // column but ID and FormatName read as text (NULL as empty), as the program reads them.
    QList<QVariantMap> rows(const QString& table, const QString& format) const
    {
        const bool items = table != QString(schema::kFormatSettings);
        QSqlQuery q(module.SettingsConnection());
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
};

}  // namespace qurlex::test
