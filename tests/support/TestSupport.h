#pragma once
// Shared helpers of the test programs: a throw-away data folder with a settings database made
// from data/schema.sql, statements with bound values for fixtures, and a messenger that records
// messages and answers with a chosen button.

#include "store/Messenger.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>
#include <functional>

#ifndef QURLEX_SOURCE_DIR
#error "QURLEX_SOURCE_DIR must be defined by the build"
#endif

namespace qurlex::test {

// Runs every statement of an SQL script (statements end with ";" at the end of a line).
inline bool run_sql_script(const QString& database_file, const QString& script, QString* error = nullptr)
{
    const QString name = QStringLiteral("script_%1").arg(quintptr(&script));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database_file);
        ok = db.open();
        QString statement;
        const QStringList lines = script.split(QLatin1Char('\n'));
        db.transaction();
        for (const QString& line : lines) {
            if (line.trimmed().startsWith(QLatin1String("--")) && statement.trimmed().isEmpty())
                continue;
            statement += line + QLatin1Char('\n');
            if (line.trimmed().endsWith(QLatin1Char(';'))) {
                QSqlQuery q(db);
                if (!q.exec(statement)) {
                    ok = false;
                    if (error)
                        *error = q.lastError().text() + QStringLiteral(" in ") + statement;
                }
                statement.clear();
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Runs one statement with `values` bound in order on `db`. Fixture set-up that fails ends the
// test program with the statement and the driver's text.
inline void exec_sql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        qFatal("fixture SQL failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

inline QString schema_sql()
{
    QFile f(QStringLiteral(QURLEX_SOURCE_DIR "/data/schema.sql"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// A temporary data folder (path ends with "/") holding a fresh qurlex.sqlite.
class TempDataFolder {
public:
    TempDataFolder()
    {
        path_ = dir_.path() + QLatin1Char('/');
        run_sql_script(database_file(), schema_sql());
    }
    const QString& path() const { return path_; }
    QString database_file() const { return path_ + QStringLiteral("qurlex.sqlite"); }
    QString file(const QString& name) const { return path_ + name; }
    bool exec(const QString& sql) const { return run_sql_script(database_file(), sql); }

private:
    QTemporaryDir dir_;
    QString path_;
};

struct RecordedMessage {
    QString text;
    QString detail;
    int kind = 0;
};

// Records every message; answers with `answer` (or the first button of the kind when 0).
class RecordingMessenger : public Messenger {
public:
    RecordingMessenger() { previous_ = set_messenger(this); }
    ~RecordingMessenger() override { set_messenger(previous_); }
    int message(const QString& text, const QString& detail, int kind) override
    {
        messages.append({text, detail, kind});
        if (on_message)
            on_message(messages.last());
        if (answer != 0)
            return answer;
        return (kind == 1 || kind == 2 || kind == 3) ? mrYes : mrOk;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& m : messages)
            t << m.text;
        return t;
    }
    QVector<RecordedMessage> messages;
    int answer = 0;
    std::function<void(const RecordedMessage&)> on_message;

private:
    Messenger* previous_ = nullptr;
};

}  // namespace qurlex::test
