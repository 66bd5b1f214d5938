#pragma once
// Helpers of the tests that run the program in processes of their own: a home folder whose data
// folder holds the run data of RunFixture.h, and one running program driven over its standard
// input (instance_probe.cpp) or one command-line job (batch_probe.cpp).

#include "app/RunFixture.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace qurlex::test {

inline constexpr int kProcessTimeoutMs = 60000;

class ProcessHome {
public:
    explicit ProcessHome(const QString& format_sql = run_format_sql())
    {
        ok = QDir().mkpath(data_folder()) && make_run_data(data_folder(), format_sql);
    }
    QString home() const { return dir.path(); }
    QString data_folder() const { return dir.path() + QStringLiteral("/Documents/Qurlex/"); }
    QString database_file() const { return data_folder() + QStringLiteral("qurlex.sqlite"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        return env;
    }
    // Puts the settings database into a journal mode ("delete", "wal"), which stays with the file.
    bool set_journal_mode(const QString& mode) const
    {
        const QString name = QStringLiteral("process_home_journal");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database_file());
            QSqlQuery q(db);
            ok = db.open() && q.exec(QStringLiteral("PRAGMA journal_mode=") + mode) && q.next()
                 && q.value(0).toString().compare(mode, Qt::CaseInsensitive) == 0;
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }
    // One value of the format's main row, read over a connection of this process.
    QString main_value(const QString& column, const QString& format = QStringLiteral("MILL")) const
    {
        static int counter = 0;
        const QString name = QStringLiteral("process_home_%1").arg(++counter);
        QString value = QStringLiteral("<no row>");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(database_file());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT %1 FROM FormatSettings WHERE FormatName = ?").arg(column));
                q.addBindValue(format);
                if (q.exec() && q.next())
                    value = q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    QTemporaryDir dir;
    bool ok = false;
};

// What a finished program wrote.
struct ProcessOutput {
    bool ended = false;      // by itself, in time, normally
    QStringList messages;    // "MESSAGE: " lines: the message boxes it answered
    QStringList previews;    // "PREVIEW: " lines: the sheets it showed
};

inline void collect_lines(const QByteArray& err, ProcessOutput& out)
{
    for (const QString& line : QString::fromUtf8(err).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("MESSAGE: ")))
            out.messages << line.mid(9);
        else if (line.startsWith(QLatin1String("PREVIEW: ")))
            out.previews << line.mid(9);
    }
}

// Runs a command-line job of the probe to its end; `prepare` may limit the child (set before it
// starts).
inline ProcessOutput run_job(const QString& probe, const QStringList& arguments, const QProcessEnvironment& env,
                             const std::function<void()>& prepare = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (prepare)
        process.setChildProcessModifier(prepare);
    process.start(probe, arguments);
    ProcessOutput out;
    out.ended = process.waitForStarted(kProcessTimeoutMs) && process.waitForFinished(kProcessTimeoutMs)
                && process.exitStatus() == QProcess::NormalExit;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    collect_lines(process.readAllStandardError(), out);
    return out;
}

// One program left running on a home folder, told what to do line by line.
class RunningProgram {
public:
    RunningProgram(const QString& probe, const ProcessHome& home)
    {
        process_.setProcessEnvironment(home.environment());
        process_.start(probe, {});
        ready_ = process_.waitForStarted(kProcessTimeoutMs) && answer(QByteArrayLiteral("ready"));
    }
    ~RunningProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool ready() const { return ready_; }
    // Sends one command and waits for its "done".
    bool command(const QString& line)
    {
        process_.write((line + QLatin1Char('\n')).toUtf8());
        return answer(QByteArrayLiteral("done"));
    }
    // Quits and returns what the program wrote on its way.
    ProcessOutput quit()
    {
        ProcessOutput out;
        command(QStringLiteral("quit"));
        process_.closeWriteChannel();
        out.ended = process_.waitForFinished(kProcessTimeoutMs) && process_.exitStatus() == QProcess::NormalExit;
        collect_lines(process_.readAllStandardError(), out);
        return out;
    }

private:
    bool answer(const QByteArray& word)
    {
        while (!stdout_.contains(word + '\n')) {
            if (!process_.waitForReadyRead(kProcessTimeoutMs))
                return false;
            stdout_ += process_.readAllStandardOutput();
        }
        stdout_.remove(0, stdout_.indexOf(word + '\n') + word.size() + 1);
        return true;
    }

    QProcess process_;
    QByteArray stdout_;
    bool ready_ = false;
};

}  // namespace qurlex::test
