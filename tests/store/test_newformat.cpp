// Making, copying and deleting formats: rows written, names refused, one transaction each.

#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/NewFormat.h"
#include "store/SettingsSchema.h"
#include "FormatFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace qurlex;
using test::FormatFixture;

namespace {

// A format name holding single quotes, a semicolon and a comment marker; the tests that use it
// check that rows are written, copied and deleted under exactly this text, and that names which
// only look like it keep their own rows.
const QString kOdd = QStringLiteral("O'Brien'; DROP TABLE ToolSettings; --");

// Every column but ID of every row of one format, in slot order (then key order).
QList<QVariantList> rows_of(FormatFixture& f, const QString& table, const QString& format)
{
    // Reads through the same settings connection the code under test writes with, so each test
    // sees that code's rows as they stand when it is called.
    QSqlQuery query(f.module.SettingsConnection());
    // The main table is ordered by ID alone; the item tables by SeqOrder and then ID, so rows come
    // back in slot order whatever order they were inserted in. For example, slots inserted as 5
    // then 2 read back as 2, 5.
    const QString order = table == QLatin1String("FormatSettings") ? QStringLiteral("ID") : QStringLiteral("SeqOrder, ID");
    // Table and order are spliced in with arg because identifiers cannot be bound; only the format
    // name is a bound value, so quotes in it need no escaping.
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE FormatName = ? ORDER BY %2").arg(table, order));
    // Exactly one placeholder, so this one bound value is the format name.
    query.addBindValue(format);
    query.exec();
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        const QSqlRecord rec = query.record();
        // ID and FormatName are dropped so that a copy's rows compare equal to its source's: both
        // columns always differ between the two formats, and every other column must match value
        // for value, NULLs included.
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i) != QLatin1String("ID") && rec.fieldName(i) != QLatin1String("FormatName"))
                row << query.value(i);
        // A format with no rows in the table gives an empty list, which still compares equal to
        // another empty list.
        rows << row;
    }
    return rows;
}

// A format with every column of its main row and of item rows in each table set, some NULL.
void add_full_format(FormatFixture& f, const QString& name)
{
    // Every column of the main row gets a non-default value. The SQL literal ';''' is the
    // two-character text semicolon-quote, so the copy must carry an embedded quote through.
    f.exec(QStringLiteral("INSERT INTO FormatSettings (FormatName, StartofTool, StartContains, StartNotContain, "
                          "EndofTool, EndContains, EndNotContain, SkipLines, SkipAfterM30, DefaultPicturePath, "
                          "TestFile, ReportFile) VALUES (?, 'T@', 'M6', '(', 'M9 ', 'M', ';''', '(MSG', 1, "
                          "'/pics/', 'test.nc', 'tools.fr3')"),
           {name});
    // Slots are inserted as 5 then 2, against their order, so a copy that keeps the slot numbers
    // still reads back as 2, 5 through rows_of.
    for (int slot : {5, 2})
        f.exec(QStringLiteral("INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText, "
                              "IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, FirstOnly, UniqueOnly, "
                              "DataLinkDSN, DataLinkSQL) VALUES (?, ?, ?, ?, 'T', 1, 'M6', NULL, ' ', 0, 1, 0, "
                              "'tools.dsn', 'SELECT * FROM T WHERE N={T}')"),
               {name, QStringLiteral("Tool_%1").arg(slot), QStringLiteral("Tool %1").arg(slot), slot});
    // The single row mixes empty text with NULL in different columns, so a copy must keep NULL and
    // '' apart for the table-wide comparison to pass.
    f.exec(QStringLiteral("INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText, "
                          "IncludeBeginText, Contains, NotContain, EndText, IncludeEndText, DataLinkDSN, DataLinkSQL) "
                          "VALUES (?, 'Program', 'Program', 1, 'O', 0, '', 'X', NULL, 1, NULL, '')"),
           {name});
    // This list row sets no DataLink columns, unlike the tool and single rows above.
    f.exec(QStringLiteral("INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder, BeginText, "
                          "IncludeBeginText, Contains, NotContain, EndText, IncludeEndText) "
                          "VALUES (?, 'Notes', 'Notes', 16, '(', 1, 'MSG', '', ')', 1)"),
           {name});
}

// All four tables a format's rows live in: the main row plus the three per-slot item tables.
const QStringList kAllTables{"FormatSettings", "ToolSettings", "SingleSettings", "ListSettings"};
// The per-slot item tables only; a newly created format has no rows in any of them.
const QStringList kItemTables{"ToolSettings", "SingleSettings", "ListSettings"};

}  // namespace

// Tests for checking, creating, copying and deleting formats against a FormatFixture database,
// including rollback when a write fails part way.
class TestNewFormat : public QObject {
    Q_OBJECT

private slots:
    // The list holds "Mill" and "ä". Only A-Z letters are compared without case, so "mILL" is
    // taken but "Ä" is free. A leading blank is not trimmed away, so " Mill" counts as a different
    // name.
    void name_check_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty name: nothing") << "" << int(NewNameCheck::Empty) << QStringList{};
        QTest::newRow("same name") << "Mill" << int(NewNameCheck::Taken) << QStringList{"Format Mill", " already in list"};
        QTest::newRow("differs only in A-Z case")
            << "mILL" << int(NewNameCheck::Taken) << QStringList{"Format mILL", " already in list"};
        QTest::newRow("leading blank is another name") << " Mill" << int(NewNameCheck::Free) << QStringList{};
        QTest::newRow("non-ASCII case is another name") << "\u00c4" << int(NewNameCheck::Free) << QStringList{};
        QTest::newRow("new name") << "Lathe" << int(NewNameCheck::Free) << QStringList{};
    }

    // Each case checks the returned enum and that only a taken name produces any message.
    void name_check()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        FormatFixture f;
        // The recorder collects the messages raised while it exists, so only the check's own
        // output lands in it.
        test::RecordingMessenger recorder;
        // The names to check against come from the dropdown's items; no format rows are inserted
        // for this test.
        f.main.combo.items = {QStringLiteral("Mill"), QStringLiteral("\u00e4")};
        QCOMPARE(int(check_new_format_name(name)), result);
        QStringList seen;
        // Each message adds its text and then its detail, so a taken name gives the two strings
        // from the data table, and every message must be of kind 0.
        for (const auto& m : recorder.messages) {
            seen << m.text << m.detail;
            QCOMPARE(m.kind, 0);
        }
        QCOMPARE(seen, messages);
    }

    // A new format gets a main row with nothing but its name, no item rows, and an entry at the
    // end of the list, which becomes the current selection.
    void create_new_writes_only_the_name_and_selects_it_once()
    {
        FormatFixture f;
        f.add_format(QStringLiteral("MILL"));
        f.add_format(QStringLiteral("LATHE"));
        fill_formats_dropdown();
        // The form is marked ready and earlier changes are cleared, so only the create's own
        // change notifications are counted below.
        settings_form_ready = true;
        f.changes.clear();

        create_new_format(kOdd);

        // The new name is appended after the existing entries, not sorted into them.
        QCOMPARE(f.main.combo.items, (QStringList{"MILL", "LATHE", kOdd}));
        QCOMPARE(get_current_format_name(), kOdd);
        const QList<QVariantList> rows = rows_of(f, QStringLiteral("FormatSettings"), kOdd);
        QCOMPARE(rows.size(), 1);
        // Every column except ID and FormatName is NULL in the new main row.
        for (const QVariant& v : rows[0])
            QVERIFY(v.isNull());
        for (const QString& table : kItemTables)
            QCOMPARE(f.count(table, kOdd), 0);
        // Only the selection of the new format reaches the change handling.
        QStringList unlocked;
        // Changes made while displaying is set are skipped. Exactly one other change must remain,
        // and it must name the new format.
        for (const auto& c : f.changes)
            if (!c.displaying)
                unlocked << c.selected;
        QCOMPARE(unlocked, QStringList{kOdd});
        // The displaying flag is back to false once the create returns.
        QCOMPARE(displaying, false);
    }

    // When the dropdown starts empty, the new first entry still produces a change that is not
    // marked as displaying.
    void create_new_as_first_entry_still_raises_the_change()
    {
        FormatFixture f;
        create_new_format(QStringLiteral("FIRST"));
        QCOMPARE(get_current_format_name(), QStringLiteral("FIRST"));
        QCOMPARE(f.changes.last().selected, QStringLiteral("FIRST"));
        QCOMPARE(f.changes.last().displaying, false);
    }

    void copy_keeps_every_column_and_slot()
    {
        FormatFixture f;
        // kOdd is set up before OTHER, so it is the format selected after the dropdown is filled,
        // as the next check confirms.
        add_full_format(f, kOdd);
        // OTHER gets one tool row of its own, so the checks below can show the copy leaves it
        // alone.
        f.add_item(QStringLiteral("ToolSettings"), QStringLiteral("OTHER"), QStringLiteral("X"), QStringLiteral("X"), 1);
        f.add_format(QStringLiteral("OTHER"));
        fill_formats_dropdown();
        QCOMPARE(get_current_format_name(), kOdd);
        // The main row is taken from the current format even when the table stands elsewhere.
        f.module.FormatSettingsTable.filter_format(QStringLiteral("OTHER"));

        // The copy is named COPY. Its main row must match kOdd's even though the main table was
        // filtered to OTHER.
        QVERIFY(copy_current_format(QStringLiteral("COPY")));

        // Every table compares column by column with the source, so values, NULLs and slot numbers
        // all survive the copy.
        for (const QString& table : kAllTables)
            QCOMPARE(rows_of(f, table, QStringLiteral("COPY")), rows_of(f, table, kOdd));
        const QList<QVariantList> tools = rows_of(f, QStringLiteral("ToolSettings"), QStringLiteral("COPY"));
        // Both tool slots are copied: slot 2 first, then slot 5, in SeqOrder.
        QCOMPARE(tools.size(), 2);
        QCOMPARE(tools[0][0].toString(), QStringLiteral("Tool_2"));
        QCOMPARE(tools[0][2].toInt(), 2);
        QCOMPARE(tools[1][2].toInt(), 5);
        QVERIFY(tools[0][6].isNull());  // NotContain stayed NULL
        // OTHER still has exactly its one tool row, so the copy reads only the current format's
        // rows.
        QCOMPARE(f.count(QStringLiteral("ToolSettings"), QStringLiteral("OTHER")), 1);
        // The copy becomes the current format.
        QCOMPARE(get_current_format_name(), QStringLiteral("COPY"));
    }

    void copy_of_a_format_without_items_writes_only_its_main_row()
    {
        FormatFixture f;
        // EMPTY has a main row but no item rows.
        f.add_format(QStringLiteral("EMPTY"));
        fill_formats_dropdown();
        QVERIFY(copy_current_format(QStringLiteral("EMPTY2")));
        QCOMPARE(f.count(QStringLiteral("FormatSettings"), QStringLiteral("EMPTY2")), 1);
        // count_all counts the whole table, so zero here means no item row was written for any
        // format.
        for (const QString& table : kItemTables)
            QCOMPARE(f.count_all(table), 0);
    }

    void copy_without_current_format_is_refused()
    {
        FormatFixture f;
        test::RecordingMessenger recorder;
        // The fixture has no formats, so there is no current one: the copy returns false, shows
        // one message and writes no main row.
        QVERIFY(!copy_current_format(QStringLiteral("NEW")));
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].text, QStringLiteral("No Old Format"));
        QCOMPARE(recorder.messages[0].detail, QStringLiteral("Use Create New Button"));
        QCOMPARE(f.count_all(QStringLiteral("FormatSettings")), 0);
    }

    // The trigger table chooses where the copy fails: at the list rows, written after the tool and
    // single rows, or at the main row, written after every item row.
    void failure_part_way_writes_nothing_data()
    {
        QTest::addColumn<QString>("trigger_table");
        QTest::newRow("list rows fail after tool and single rows") << "ListSettings";
        QTest::newRow("main row fails after every item row") << "FormatSettings";
    }

    void failure_part_way_writes_nothing()
    {
        QFETCH(QString, trigger_table);
        FormatFixture f;
        add_full_format(f, QStringLiteral("MILL"));
        fill_formats_dropdown();
        // The trigger aborts only inserts whose FormatName is COPY, so MILL's rows above were
        // stored first and the failure happens inside the copy.
        f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.FormatName = 'COPY' "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                   .arg(trigger_table));
        test::RecordingMessenger recorder;
        // guarded returns false when the call inside it threw, and the recorded message holds the
        // trigger's text.
        QVERIFY(!guarded([] { copy_current_format(QStringLiteral("COPY")); }));
        QVERIFY(recorder.messages.value(0).text.contains(QStringLiteral("disk full")));
        // No table holds a COPY row, so rows written before the failure were undone with it.
        for (const QString& table : kAllTables)
            QCOMPARE(f.count(table, QStringLiteral("COPY")), 0);
        // The failed copy adds no entry to the dropdown.
        QCOMPARE(f.main.combo.items, QStringList{"MILL"});
        // The shared tables do not show the undone rows either.
        Table& tools = f.module.ToolSettingsTable;
        // Unfiltered, the shared tool table shows only MILL's two rows, with nothing left over
        // from the undone copy.
        tools.set_filtered(false);
        QCOMPARE(tools.record_count(), 2);
    }

    void delete_removes_exactly_that_formats_rows()
    {
        FormatFixture f;
        // The three names differ only by A-Z case or by a suffix, so the delete must match kOdd
        // exactly and not by prefix or by text pattern.
        for (const QString& name : {kOdd, QStringLiteral("O'Brien"), QStringLiteral("o'brien'; drop table toolsettings; --")})
            add_full_format(f, name);
        fill_formats_dropdown();
        settings_form_ready = true;
        // The third entry is selected before the delete, so the checks below show where the
        // selection goes afterwards.
        f.main.combo.set_item_index(2);
        f.changes.clear();

        delete_format(kOdd);

        for (const QString& table : kAllTables) {
            QCOMPARE(f.count(table, kOdd), 0);
            // The other two names keep rows in every table.
            QVERIFY(f.count(table, QStringLiteral("O'Brien")) > 0);
            QVERIFY(f.count(table, QStringLiteral("o'brien'; drop table toolsettings; --")) > 0);
        }
        // The first entry equal without A-Z case is the one removed: names are unique that way.
        QCOMPARE(f.main.combo.items, (QStringList{"O'Brien", "o'brien'; drop table toolsettings; --"}));
        // The selection moves to the first remaining entry, not to the one that was selected
        // before, and a change that is not marked as displaying reports it.
        QCOMPARE(get_current_format_name(), QStringLiteral("O'Brien"));
        QCOMPARE(f.changes.last().selected, QStringLiteral("O'Brien"));
        QCOMPARE(f.changes.last().displaying, false);
    }

    void deleting_the_only_format_empties_the_list_and_the_editor()
    {
        FormatFixture f;
        add_full_format(f, QStringLiteral("MILL"));
        fill_formats_dropdown();
        settings_form_ready = true;
        // Deleting the last format leaves nothing selected.
        delete_format(QStringLiteral("MILL"));
        QCOMPARE(f.main.combo.count(), 0);
        QCOMPARE(get_current_format_name(), QString());
        // The editor is loaded exactly once, with an empty format name, so it shows no format.
        QCOMPARE(f.editor.loads, QStringList{QString()});
        for (const QString& table : kAllTables)
            QCOMPARE(f.count_all(table), 0);
    }

    void failed_delete_keeps_every_row()
    {
        FormatFixture f;
        add_full_format(f, QStringLiteral("MILL"));
        fill_formats_dropdown();
        // The trigger aborts any delete on ListSettings, so the delete fails after reaching that
        // table.
        f.exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON ListSettings BEGIN SELECT RAISE(ABORT, 'locked'); END"));
        // The failure reaches the caller as a DataError.
        QVERIFY_THROWS_EXCEPTION(DataError, delete_format(QStringLiteral("MILL")));
        for (const QString& table : kAllTables)
            QCOMPARE(f.count(table, QStringLiteral("MILL")), table == QLatin1String("ToolSettings") ? 2 : 1);
        // The failed delete also leaves the dropdown as it was.
        QCOMPARE(f.main.combo.items, QStringList{"MILL"});
    }

    void quoted_format_name_doubles_inner_quotes()
    {
        // The text is wrapped in single quotes and each inner quote is doubled: O'B''x has three
        // quotes, which become six inside the outer pair.
        QCOMPARE(quoted_format_name(QStringLiteral("O'B''x")), QStringLiteral("'O''B''''x'"));
        QCOMPARE(quoted_format_name(QString()), QStringLiteral("''"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestNewFormat)
#include "test_newformat.moc"
