// The checks of a run and its road through the NC source: check_if_ready and print_sheet, their
// messages, emptying the result tables, and the format window's text as the source.

#include "PassFixture.h"

#include "extraction/NcSource.h"
#include "extraction/ScanText.h"
#include "store/Guard.h"

#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// Runs whole jobs through a PassFixture and checks check_if_ready, print_sheet and the result
// tables. A FakeMemo stands in for the format window's text through the MemoLines interface; init
// installs it with set_memo_lines and cleanup removes it before the fixture is deleted. run_once
// leaves filled tables behind so that each test can see whether a later run empties them, refuses
// to start or switches source. The global editor_is_source flag chooses the memo as the source,
// and the run clears it when it closes that source.
class FakeMemo : public MemoLines {
public:
    int line_count() const override { return int(lines.size()); }
    QByteArray line(int index) const override { return lines.at(index); }
    QList<QByteArray> lines;
};

}  // namespace

class TestRunJob : public QObject {
    Q_OBJECT

    PassFixture* f = nullptr;
    FakeMemo memo;

    ResultDataset& singles() { return f->module.SingleItemsTable; }
    ResultDataset& tools() { return f->module.ToolTable; }

    // A format with one item of each kind, already run once on two tool sequences.
    void run_once()
    {
        SequenceRules rules;
        rules.start = QStringLiteral("M6");
        f->add_format(rules);
        ItemRow row;
        row.name = QStringLiteral("VAL");
        row.begin = QStringLiteral("T");
        f->add_item(ItemKind::Single, row);
        f->add_item(ItemKind::Tool, row);
        f->add_item(ItemKind::List, row);
        f->load();
        QVERIFY(f->run_text("T1 M6\nT2 M6\n"));
        QCOMPARE(tools().record_count(), 2);
        // Clearing here means each test compares only the messages its own call raises.
        f->messages.messages.clear();
    }

private slots:
    void init()
    {
        f = new PassFixture;
        set_memo_lines(&memo);
    }
    void cleanup()
    {
        // The memo is unregistered before the fixture goes, so no pointer to it stays installed
        // between tests.
        set_memo_lines(nullptr);
        memo.lines.clear();
        delete f;
        f = nullptr;
    }

    void check_if_ready_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("format_chosen");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty NC file name") << QString() << true << QStringList{"Need Filename"};
        QTest::newRow("no format chosen") << QStringLiteral("part.nc") << false << QStringList{"Need to choose format"};
        // The file name is checked first, so with both missing only "Need Filename" appears.
        QTest::newRow("the file name is asked for first") << QString() << false << QStringList{"Need Filename"};
        // check_if_ready only needs a non-empty name; whether the file exists is left to
        // print_sheet.
        QTest::newRow("a name of a file that does not exist is ready") << QStringLiteral("/no/such.nc") << true
                                                                        << QStringList();
    }
    void check_if_ready()
    {
        QFETCH(QString, file);
        QFETCH(bool, format_chosen);
        QFETCH(QStringList, messages);
        f->main.combo.add_item(QStringLiteral("MILL"));
        // An index of -1 means no format is chosen.
        f->main.combo.set_item_index(format_chosen ? 0 : -1);
        f->main.file_name = file;
        // The result is true exactly when no message was raised.
        QCOMPARE(qurlex::check_if_ready(), messages.isEmpty());
        QCOMPARE(f->messages.texts(), messages);
        for (const RecordedMessage& m : f->messages.messages) {
            QCOMPARE(m.kind, 0);
            QVERIFY(m.detail.isEmpty());
        }
    }

    void refused_names_leave_the_tables_as_they_were_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("empty name") << QString() << "No Filename" << QString();
        QTest::newRow("missing file")
            << QStringLiteral("/no/such/part.nc") << "Filename Not Found" << QStringLiteral("Parameter: \r\n/no/such/part.nc");
        // A folder counts as not found; the detail holds "Parameter: " and CR LF before the name.
        QTest::newRow("a folder is no file") << QStringLiteral("/tmp") << "Filename Not Found"
                                             << QStringLiteral("Parameter: \r\n/tmp");
    }
    void refused_names_leave_the_tables_as_they_were()
    {
        QFETCH(QString, name);
        run_once();
        QVERIFY(!print_sheet(name));
        QCOMPARE(f->messages.messages.size(), 1);
        QTEST(f->messages.messages[0].text, "message");
        QTEST(f->messages.messages[0].detail, "detail");
        QCOMPARE(f->messages.messages[0].kind, 0);
        // The tables still hold the earlier run's two tool records and one single record.
        QCOMPARE(tools().record_count(), 2);
        QCOMPARE(singles().record_count(), 1);
    }

    void each_run_starts_from_empty_tables()
    {
        run_once();
        QVERIFY(print_sheet(f->write_nc("T3 M6\n")));
        // Only "3" remains, so the earlier T1 and T2 were emptied out before the run.
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("VAL")), QStringList{"3"});
        QCOMPARE(singles().record_count(), 1);
        QCOMPARE(f->module.ListTable.record_count(), 1);
    }

    void empty_file_opens_and_extracts_nothing()
    {
        run_once();
        QVERIFY(print_sheet(f->write_nc(QByteArray())));
        QCOMPARE(tools().record_count(), 0);
        QCOMPARE(singles().record_count(), 1);
        // An empty file still leaves one single-item record, with empty values, and no messages.
        QCOMPARE(singles().value(QStringLiteral("VAL")), QString());
        QCOMPARE(f->module.ListTable.value(QStringLiteral("VAL")), QString());
        QVERIFY(f->messages.messages.isEmpty());
        QVERIFY(!run_text_open());
    }

    void editor_text_is_the_source_while_editor_is_source()
    {
        run_once();
        // The blank middle line yields nothing, so only tools 7 and 8 are found.
        memo.lines = {"T7 M6", "", "T8 M6"};
        editor_is_source = true;
        QVERIFY(print_sheet(QString()));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("VAL")), QStringList({"7", "8"}));
        QVERIFY(!editor_is_source);
        // The NC file fields still describe the file named in the main window.
        QCOMPARE(singles().value(kNCFileName), QStringLiteral("part.nc"));
        QVERIFY(f->messages.messages.isEmpty());
    }

    void empty_editor_text_runs_on_emptied_tables()
    {
        run_once();
        editor_is_source = true;
        QVERIFY(print_sheet(QString()));
        // An empty memo raises a message after the tables were already emptied, so both show no
        // records.
        QCOMPARE(f->messages.texts(), QStringList{"Need File Loaded into Editor"});
        QCOMPARE(tools().record_count(), 0);
        QCOMPARE(singles().record_count(), 0);
        QVERIFY(editor_is_source);  // the run stopped before closing its source
    }

    void failing_pass_still_closes_the_source()
    {
        run_once();
        // A tool row whose field the tool table does not have.
        f->exec(QStringLiteral("UPDATE ToolSettings SET ReportField = 'GONE'"));
        memo.lines = {"T7 M6"};
        editor_is_source = true;
        QVERIFY_THROWS_EXCEPTION(DataError, print_sheet(QString()));
        // Even after the throw the run text is closed and the flag cleared.
        QVERIFY(!run_text_open());
        QVERIFY(!editor_is_source);
    }
};

QTEST_GUILESS_MAIN(TestRunJob)
#include "test_runjob.moc"
