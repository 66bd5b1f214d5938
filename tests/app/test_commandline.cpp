// The command-line job run by the program itself, in a process of its own with HOME at a data
// folder of the test: the job previews or prints and the program then ends by itself, also after
// a refusal, without its main window ever coming on screen.
//
// A job's message boxes and preview wait for a person. The probe (batch_probe.cpp) is the program
// with those answered, so refusals can be run to the end; the built qurlex itself is run where
// nothing waits: a print on an installed printer.

#include "app/RunFixture.h"
#include "app/StartUp.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#ifndef QURLEX_BINARY
#error "QURLEX_BINARY must name the built program"
#endif
#ifndef QURLEX_BATCH_PROBE
#error "QURLEX_BATCH_PROBE must name the probe"
#endif

namespace {

constexpr int kTimeoutMs = 60000;

// A home folder whose data folder holds the run data of RunFixture.h.
class Home {
public:
    Home()
    {
        QDir().mkpath(data_folder());
        ok = qurlex::test::make_run_data(data_folder());
    }
    QString data_folder() const { return dir.path() + QStringLiteral("/Documents/Qurlex/"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        return env;
    }
    QTemporaryDir dir;
    bool ok = false;
};

struct Finished {
    bool ended = false;
    int exit_code = -1;
    QStringList lines;  // what the probe wrote
};

Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Finished result;
    result.ended = process.waitForStarted(kTimeoutMs) && process.waitForFinished(kTimeoutMs);
    if (!result.ended) {
        process.kill();
        process.waitForFinished();
    }
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
    return result;
}

QStringList starting_with(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line.mid(prefix.size());
    return found;
}

// No printer can be reached: the CUPS client looks for its server at a socket that is not there.
QProcessEnvironment without_printers(QProcessEnvironment env)
{
    env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/cups.sock"));
    return env;
}

// A print queue of the test's own: a CUPS scheduler of its own on a socket in a temporary
// folder, with one queue that writes what it prints to a file there. The program under test
// reaches it through CUPS_SERVER and chooses the queue through PRINTER, so neither the machine's
// printers nor its default printer are ever seen or changed. Needs root (cupsd) and the PDF
// printer's PPD; otherwise usable() is false.
class PrivateQueue {
public:
    static constexpr const char* kCupsd = "/usr/sbin/cupsd";
    static constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

    PrivateQueue() : name_(QStringLiteral("QurlexTest%1").arg(QCoreApplication::applicationPid()))
    {
        if (::getuid() != 0 || !QFileInfo::exists(kCupsd) || !QFileInfo::exists(kPpd) || !dir_.isValid())
            return;
        const QString root = dir_.path();
        for (const char* sub : {"spool", "cache", "state", "log"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        qurlex::test::write_file(root + QStringLiteral("/cupsd.conf"),
                                 ("Listen " + socket().toUtf8()
                                  + "\nWebInterface No\nBrowsing No\n<Location />\n  Order allow,deny\n"
                                    "  Allow all\n</Location>\n"));
        qurlex::test::write_file(root + QStringLiteral("/cups-files.conf"),
                                 ("ServerRoot " + root.toUtf8() + "\nRequestRoot " + root.toUtf8()
                                  + "/spool\nTempDir " + root.toUtf8() + "/spool\nCacheDir " + root.toUtf8()
                                  + "/cache\nStateDir " + root.toUtf8() + "/state\nErrorLog " + root.toUtf8()
                                  + "/log/error_log\nAccessLog " + root.toUtf8() + "/log/access_log\nPageLog "
                                  + root.toUtf8() + "/log/page_log\nFileDevice Yes\n"));
        cupsd_.start(QString::fromLatin1(kCupsd), {"-f", "-c", root + QStringLiteral("/cupsd.conf"), "-s",
                                                   root + QStringLiteral("/cups-files.conf")});
        if (!cupsd_.waitForStarted())
            return;
        for (int i = 0; i < 100 && !QFileInfo::exists(socket()); ++i)
            QThread::msleep(50);
        QProcess lpadmin;
        lpadmin.setProcessEnvironment(with_server(QProcessEnvironment::systemEnvironment()));
        lpadmin.start(QStringLiteral("lpadmin"), {"-p", name_, "-E", "-v", "file://" + output(), "-P",
                                                  QString::fromLatin1(kPpd)});
        ok_ = lpadmin.waitForFinished() && lpadmin.exitStatus() == QProcess::NormalExit && lpadmin.exitCode() == 0;
    }
    ~PrivateQueue()
    {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(5000))
                cupsd_.kill();
            cupsd_.waitForFinished();
        }
    }

    bool usable() const { return ok_; }
    // The environment of a program that is to print on this queue only.
    QProcessEnvironment with_server(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        env.insert(QStringLiteral("PRINTER"), name_);
        return env;
    }
    // What the queue printed, once a job has gone through (waits a few seconds at most).
    QByteArray printed() const
    {
        for (int i = 0; i < 200; ++i) {
            QFile file(output());
            if (file.size() > 0 && file.open(QIODevice::ReadOnly))
                return file.readAll();
            QThread::msleep(50);
        }
        return QByteArray();
    }

private:
    QString socket() const { return dir_.path() + QStringLiteral("/cups.sock"); }
    QString output() const { return dir_.path() + QStringLiteral("/printed.out"); }

    QTemporaryDir dir_;
    QString name_;
    QProcess cupsd_;
    bool ok_ = false;
};

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void a_preview_job_shows_the_report_and_ends()
    {
        Home home;
        QVERIFY(home.ok);
        const Finished r = run(QStringLiteral(QURLEX_BATCH_PROBE), {"/Fpart.nc", "/Nmill"}, home.environment());
        QVERIFY2(r.ended, "the program did not end by itself");
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(starting_with(r.lines, "MESSAGE: "), QStringList());
        QCOMPARE(starting_with(r.lines, "PREVIEW: "), QStringList{"part.nc"});
        QCOMPARE(starting_with(r.lines, "MAIN WINDOW VISIBLE: "), QStringList{"0"});
        QVERIFY(starting_with(r.lines, "TEXT: ").contains(QStringLiteral("PROGRAM 1001")));
        QVERIFY(starting_with(r.lines, "TEXT: ").contains(QStringLiteral("T2 S2200")));
    }

    void use_preview_in_the_settings_file_previews_a_print_job()
    {
        Home home;
        QVERIFY(qurlex::test::write_file(home.data_folder() + QStringLiteral("Qurlex.ini"),
                                         "[QurLex]\r\nUsePreview=1\r\n"));
        const Finished r = run(QStringLiteral(QURLEX_BATCH_PROBE), {"/Fpart.nc", "/NMILL", "/P"},
                               without_printers(home.environment()));
        QVERIFY(r.ended);
        QCOMPARE(starting_with(r.lines, "PREVIEW: "), QStringList{"part.nc"});
        QCOMPARE(starting_with(r.lines, "MESSAGE: "), QStringList());
    }

    // A preview job may show its box as an interactive run does (the probe answers it); the
    // message also goes to standard error and the job fails.
    void a_refused_preview_job_shows_its_box_and_fails()
    {
        Home home;
        const Finished r = run(QStringLiteral(QURLEX_BATCH_PROBE), {"/Fpart.nc", "/NNOPE"}, home.environment());
        QVERIFY2(r.ended, "the program did not end by itself");
        QCOMPARE(r.exit_code, int(qurlex::job_not_found));
        QCOMPARE(starting_with(r.lines, "MESSAGE: "), QStringList{"\"NOPE\" | format not found"});
        QCOMPARE(starting_with(r.lines, "Qurlex: "), QStringList{"\"NOPE\" - format not found"});
        QCOMPARE(starting_with(r.lines, "PREVIEW: "), QStringList());
    }

    // The built program itself, as a script runs it: a failed print job shows no box (offscreen,
    // a box would wait for ever), says why on standard error and exits with its own status.
    void failed_print_jobs_exit_with_their_status_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown format") << QStringList{"/Fpart.nc", "/NNOPE", "/P"} << int(qurlex::job_not_found)
                                        << "\"NOPE\" - format not found";
        QTest::newRow("missing NC file") << QStringList{"/Fgone.nc", "/NMILL", "/P"} << int(qurlex::job_not_found)
                                         << "Filename Not Found - Parameter: ";
        QTest::newRow("no file switch") << QStringList{"/NMILL", "/P"} << int(qurlex::job_bad_arguments)
                                        << "Need File Name";
        QTest::newRow("unknown switch") << QStringList{"/Fpart.nc", "/X", "/P"} << int(qurlex::job_bad_arguments)
                                        << "Unknown parameter - /X";
        QTest::newRow("no printer reachable") << QStringList{"/Fpart.nc", "/NMILL", "/P"}
                                              << int(qurlex::job_output_failed) << "Cannot Print Report - ";
    }

    void failed_print_jobs_exit_with_their_status()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, message);
        Home home;
        const Finished r = run(QStringLiteral(QURLEX_BINARY), arguments, without_printers(home.environment()));
        QVERIFY2(r.ended, "the program waited for a person");
        QCOMPARE(r.exit_code, exit_code);
        const QStringList messages = starting_with(r.lines, "Qurlex: ");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(message), qPrintable(messages[0]));
    }

    void a_report_that_cannot_be_prepared_fails_the_job()
    {
        Home home;
        QVERIFY(qurlex::test::write_file(home.data_folder() + QStringLiteral("setup.fr3"),
                                         "<?xml version=\"1.0\"?><TfrxReport/>"));
        const Finished r = run(QStringLiteral(QURLEX_BINARY), {"/Fpart.nc", "/NMILL", "/P"},
                               without_printers(home.environment()));
        QVERIFY2(r.ended, "the program waited for a person");
        QCOMPARE(r.exit_code, int(qurlex::job_output_failed));
        QCOMPARE(starting_with(r.lines, "Qurlex: Cannot Prepare Report").size(), 1);
    }

    void a_missing_database_fails_a_print_job_without_a_box()
    {
        QTemporaryDir home;
        QDir().mkpath(home.path() + QStringLiteral("/Documents/Qurlex"));
        QProcessEnvironment env = Home().environment();
        env.insert(QStringLiteral("HOME"), home.path());
        const Finished r = run(QStringLiteral(QURLEX_BINARY), {"/Fpart.nc", "/NMILL", "/P"}, env);
        QVERIFY2(r.ended, "the program waited for a person");
        QCOMPARE(r.exit_code, int(qurlex::job_not_found));
        QVERIFY(!starting_with(r.lines, "Qurlex: Database file not found").isEmpty());
    }

    // The built program itself, where nothing waits for a person: a print on the test's own queue.
    void the_program_prints_a_job_and_ends_by_itself()
    {
        const PrivateQueue queue;
        if (!queue.usable())
            QSKIP("no print queue of the test's own here (needs root, cupsd and the CUPS PDF printer)");
        Home home;
        const Finished r = run(QStringLiteral(QURLEX_BINARY), {"/Fpart.nc", "/NMILL", "/P"},
                               queue.with_server(home.environment()));
        QVERIFY2(r.ended, "the program did not end by itself");
        QCOMPARE(starting_with(r.lines, "Qurlex: "), QStringList());
        QCOMPARE(r.exit_code, 0);
        QVERIFY2(queue.printed().startsWith("%!PS"), "the queue printed nothing");
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
