// Two programs on one data folder, each in a process of its own, as a shop runs them: the window
// open all day and a second instance (or command-line jobs) beside it. Neither may overwrite what
// the other saved, unless its own user changed that very value afterwards; a run that changed
// nothing writes nothing, so it works on a read-only settings database; and names of files in
// the data folder stay bare names, so the folder can be moved.

#include "app/ProcessHome.h"
#include "support/ReadOnlyFile.h"

#include <QFile>
#include <QtTest>
#include <unistd.h>

#ifndef QURLEX_BATCH_PROBE
#error "QURLEX_BATCH_PROBE must name the command-line probe"
#endif
#ifndef QURLEX_INSTANCE_PROBE
#error "QURLEX_INSTANCE_PROBE must name the running-program probe"
#endif

using namespace qurlex;
using test::ProcessHome;
using test::ProcessOutput;
using test::RunningProgram;

namespace {

const QString kInstance = QStringLiteral(QURLEX_INSTANCE_PROBE);
const QString kBatch = QStringLiteral(QURLEX_BATCH_PROBE);

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestSharedFolder : public QObject {
    Q_OBJECT

private slots:
    // Steps run in order, each by program A or B ("A: preview part.nc", "B: type ToolStart M6X");
    // both programs are started before the first step, so each holds the format as it was.
    void what_one_program_saved_survives_the_other_data()
    {
        QTest::addColumn<QString>("journal");  // the database's journal mode
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        for (const char* journal : {"delete", "wal"}) {
            QTest::addRow("%s: B saves the tool start, A previews", journal)
                << journal << QStringList{"B: type ToolStart M6X", "A: preview part.nc"} << "StartofTool" << "M6X";
            QTest::addRow("%s: B saves the tool start, A's user types the skip lines: B's tool start stays", journal)
                << journal << QStringList{"B: type ToolStart M6X", "A: type LinesContaining (", "A: preview part.nc"}
                << "StartofTool" << "M6X";
            QTest::addRow("%s: B saves the tool start, A's user types the skip lines: A's skip lines stored", journal)
                << journal << QStringList{"B: type ToolStart M6X", "A: type LinesContaining (", "A: preview part.nc"}
                << "SkipLines" << "(";
            QTest::addRow("%s: B saves the tool start, then A's user types it: A's value stands", journal)
                << journal << QStringList{"B: type ToolStart M6X", "A: type ToolStart M6A", "A: preview part.nc"}
                << "StartofTool" << "M6A";
            QTest::addRow("%s: B saves the picture folder, A previews twice", journal)
                << journal
                << QStringList{"B: type DefaultPicturePath /pictures/", "B: type ToolStart M6", "A: preview part.nc",
                               "A: preview part.nc"}
                << "DefaultPicturePath" << "/pictures/";
        }
    }

    void what_one_program_saved_survives_the_other()
    {
        QFETCH(QString, journal);
        QFETCH(QStringList, steps);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        ProcessHome home;
        QVERIFY(home.ok);
        QVERIFY(home.set_journal_mode(journal));
        RunningProgram a(kInstance, home);
        RunningProgram b(kInstance, home);
        QVERIFY(a.ready() && b.ready());
        for (const QString& step : steps) {
            RunningProgram& program = step.startsWith(QLatin1String("A: ")) ? a : b;
            QVERIFY2(program.command(step.mid(3)), qPrintable(step));
        }
        const ProcessOutput out_a = a.quit();
        const ProcessOutput out_b = b.quit();
        QVERIFY(out_a.ended && out_b.ended);
        QCOMPARE(out_a.messages + out_b.messages, QStringList());
        QVERIFY(!out_a.previews.isEmpty());
        QCOMPARE(home.main_value(column), stored);
    }

    // A command-line job reads the format and writes nothing of it: on a settings database the
    // program may not write, it still gives its sheet, and the file stays as it was.
    void a_job_on_a_read_only_database_gives_the_sheet_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("rollback journal") << "delete";
        QTest::newRow("write-ahead log") << "wal";
    }

    void a_job_on_a_read_only_database_gives_the_sheet()
    {
        QFETCH(QString, journal);
        ProcessHome home;
        QVERIFY(home.ok);
        QVERIFY(home.set_journal_mode(journal));
        const QByteArray before = file_bytes(home.database_file());
        test::ReadOnlyFile read_only(home.database_file());
        if (!read_only.made())
            QSKIP("the file cannot be made read-only here");
        const ProcessOutput out = test::run_job(kBatch, {"/Fpart.nc", "/NMILL"}, home.environment());
        QVERIFY(out.ended);
        QCOMPARE(out.messages, QStringList());
        QCOMPARE(out.previews, QStringList{"part.nc"});
        QCOMPARE(file_bytes(home.database_file()), before);
    }

    // The data folder moved (a backup restored elsewhere, another user's home) after runs and a
    // session in the format window: the format still finds its template and test file.
    void a_moved_data_folder_keeps_working()
    {
        ProcessHome home(test::run_format_sql(QStringLiteral("setup.fr3"), QStringLiteral("part.nc")));
        QVERIFY(home.ok);
        {
            RunningProgram program(kInstance, home);
            QVERIFY(program.ready());
            QVERIFY(program.command(QStringLiteral("preview part.nc")));
            QVERIFY(program.command(QStringLiteral("type ToolStart M6")));
            QVERIFY(program.quit().ended);
        }
        const ProcessOutput job = test::run_job(kBatch, {"/Fpart.nc", "/NMILL"}, home.environment());
        QVERIFY(job.ended);
        QCOMPARE(home.main_value(QStringLiteral("ReportFile")), QStringLiteral("setup.fr3"));
        QCOMPARE(home.main_value(QStringLiteral("TestFile")), QStringLiteral("part.nc"));

        ProcessHome elsewhere;
        QVERIFY(QFile::remove(elsewhere.database_file()));
        QVERIFY(QFile::copy(home.database_file(), elsewhere.database_file()));
        QVERIFY(QDir(home.home()).removeRecursively());
        const ProcessOutput moved = test::run_job(kBatch, {"/Fpart.nc", "/NMILL"}, elsewhere.environment());
        QVERIFY(moved.ended);
        QCOMPARE(moved.messages, QStringList());
        QCOMPARE(moved.previews, QStringList{"part.nc"});
    }
};

QTEST_MAIN(TestSharedFolder)
#include "test_shared_folder.moc"
