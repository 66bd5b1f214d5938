// The command-line job run by the program itself, in a process of its own with HOME at a data
// folder of the test: the job previews or prints and the program then ends by itself, also after
// a refusal, without its main window ever coming on screen.
//
// A job's message boxes and preview wait for a person. The probe (batch_probe.cpp) is the program
// with those answered, so refusals can be run to the end; the built qurlex itself is run where
// nothing waits: a print on an installed printer.

#include "app/RunFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

    // Each job that ends in a message: the box is answered, and the program ends.
    void refused_jobs_end_after_their_message_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown format") << QStringList{"/Fpart.nc", "/NNOPE"} << "\"NOPE\" | format not found";
        QTest::newRow("print with no printer reachable")
            << QStringList{"/Fpart.nc", "/NMILL", "/P"} << "Cannot Print Report | No printer installed";
        QTest::newRow("missing NC file") << QStringList{"/Fgone.nc", "/NMILL", "/P"} << "Filename Not Found | ";
        QTest::newRow("no file switch") << QStringList{"/NMILL", "/P"} << "Need File Name | ";
    }

    void refused_jobs_end_after_their_message()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        Home home;
        const Finished r = run(QStringLiteral(QURLEX_BATCH_PROBE), arguments, without_printers(home.environment()));
        QVERIFY2(r.ended, "the program did not end by itself");
        QCOMPARE(r.exit_code, 0);
        const QStringList messages = starting_with(r.lines, "MESSAGE: ");
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(message), qPrintable(messages[0]));
        QCOMPARE(starting_with(r.lines, "PREVIEW: "), QStringList());
    }

    // The built program itself, where nothing waits for a person: a print on the default printer.
    void the_program_prints_a_job_and_ends_by_itself()
    {
        if (QPrinterInfo::defaultPrinterName().isEmpty())
            QSKIP("no default printer here (the test script starts a CUPS PDF queue when it can)");
        Home home;
        const Finished r = run(QStringLiteral(QURLEX_BINARY), {"/Fpart.nc", "/NMILL", "/P"}, home.environment());
        QVERIFY2(r.ended, "the program did not end by itself");
        QCOMPARE(r.exit_code, 0);
    }
};

QTEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
