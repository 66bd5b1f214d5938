#pragma once
// The bad-input tests' common ground: the base of their test classes (a fresh program state for
// each case), every row of the settings tables read over a connection of its own, the rows of
// one format, a second format an import must not touch, files written and read back byte for
// byte, and junk bytes that are the same in every run.

#include "app/RunFixture.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"

#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace qurlex::test {

// The bad-input test classes derive from this: each case starts from the program's state at
// launch and leaves no messenger of its own behind.
class BadInputTest : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_program_state(); }
    void cleanup() { set_messenger(nullptr); }
};

// Every row of the four settings tables, every column as text, in ID order: what "every stored
// format as it was" compares. Read over a connection of its own, so the program's table
// objects play no part.
inline QStringList dump_tables(const QString& database_file)
{
    static int counter = 0;
    const QString name = QStringLiteral("bad_input_dump_%1").arg(++counter);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database_file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            rows << QStringLiteral("cannot open: ") + db.lastError().text();
        for (const char* table : {"FormatSettings", "ToolSettings", "SingleSettings", "ListSettings"}) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)))) {
                rows << QStringLiteral("%1: %2").arg(QLatin1String(table), q.lastError().text());
                continue;
            }
            while (q.next()) {
                QStringList cells{QLatin1String(table)};
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                rows << cells.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

inline QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool write_bytes(const QString& path, const QByteArray& bytes)
{
    return qurlex::test::write_file(path, bytes);
}

// A junk byte string that is the same in every run.
inline QByteArray junk(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Rows of one format in every table, as dump_tables gives them.
inline QStringList format_rows(const QStringList& dump, const QString& format)
{
    QStringList rows;
    for (const QString& row : dump)
        if (row.section(QLatin1Char('|'), 2, 2) == format)
            rows << row;
    return rows;
}

inline int rows_in(const QStringList& dump, const char* table, const QString& format)
{
    int n = 0;
    for (const QString& row : format_rows(dump, format))
        n += row.startsWith(QLatin1String(table) + QLatin1Char('|'));
    return n;
}

// A second format, LATHE, with items of every kind: what an import into MILL must not touch.
inline QString two_formats_sql()
{
    return test::run_format_sql()
           + QStringLiteral(
               "INSERT INTO FormatSettings (FormatName, StartofTool) VALUES ('LATHE', 'T');\n"
               "INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText) "
               "VALUES ('LATHE', 'TURRET', 'TURRET', 1, 'T');\n"
               "INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText) "
               "VALUES ('LATHE', 'PART', 'PART', 1, 'O');\n"
               "INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder, BeginText) "
               "VALUES ('LATHE', 'NOTE', 'NOTE', 1, '(');\n");
}

}  // namespace qurlex::test
