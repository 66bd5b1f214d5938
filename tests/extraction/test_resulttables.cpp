// The fields of the three result tables and the data links that add columns to them, defined
// from the format window's slot lists, and the data links filling those columns during a run
// (over the SQLite ODBC driver).

#include "PassFixture.h"

#include "store/Guard.h"

#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// Item row for the given name and slot whose begin text defaults to "T", so it picks up the text
// after a T.
ItemRow named(const QString& name, int slot, const QString& begin = QStringLiteral("T"))
{
    ItemRow row;
    row.name = name;
    row.slot = slot;
    row.begin = begin;
    return row;
}

// Item row that also carries a data link: a DSN path and the SQL to run.
ItemRow linked(const QString& name, int slot, const QString& dsn, const QString& sql)
{
    ItemRow row = named(name, slot);
    row.dsn = dsn;
    row.sql = sql;
    return row;
}

// "name:kind:size" per field; kind T for text, M for memo; size only for text.
QStringList layout(const ResultDataset& table)
{
    // Text fields show their size; memo fields have none.
    QStringList fields;
    for (const ResultField& f : table.fields())
        fields << (f.kind == ResultField::Text ? QStringLiteral("%1:T:%2").arg(f.name).arg(f.size)
                                               : f.name + QStringLiteral(":M"));
    return fields;
}

// Lookup used by most link tests; the runs below show the item's value taking the place of {TOOL}.
const QString link_sql = QStringLiteral("SELECT Name, Dia FROM tools WHERE ToolNo = {TOOL}");

}  // namespace

class TestResultTables : public QObject {
    Q_OBJECT

    PassFixture* f = nullptr;
    // Each test gets its own link database, whose dsn() names the DSN file the linked items use.
    ToolLinkDatabase* links = nullptr;

    ResultDataset& singles() { return f->module.SingleItemsTable; }
    ResultDataset& tools() { return f->module.ToolTable; }
    ResultDataset& lists() { return f->module.ListTable; }

    // Skips the calling test, so only tests that really query the link database need the driver.
    void require_driver()
    {
        if (!ToolLinkDatabase::driver_present())
            QSKIP("no ODBC driver manager configuration on this machine");
    }

private slots:
    // A fresh fixture and database per test; the format is added before any test adds items to it.
    void init()
    {
        f = new PassFixture;
        links = new ToolLinkDatabase;
        f->add_format();
    }
    // The link database is deleted before the fixture, and both pointers are reset so no test sees
    // the previous one.
    void cleanup()
    {
        delete links;
        delete f;
        links = nullptr;
        f = nullptr;
    }

    // Items are added out of slot order to show that fields follow slots, not the order of adding.
    void fields_follow_the_slots_in_order_with_their_kinds()
    {
        f->add_item(ItemKind::Single, named(QStringLiteral("PROGRAM"), 3));
        f->add_item(ItemKind::Single, named(QStringLiteral("Part No."), 1));
        f->add_item(ItemKind::Tool, named(QStringLiteral("TOOL NO"), 5));
        f->add_item(ItemKind::Tool, named(QStringLiteral("DESC"), 2));
        f->add_item(ItemKind::List, named(QStringLiteral("NOTES"), 16));
        f->load();
        reset_all_tables();
        // The single table always starts with three fixed fields; items follow as text of size
        // 100, with "Part No." stored as Part_No_.
        QCOMPARE(layout(singles()), QStringList({"NCFileName:T:100", "NCPath:T:150", "NCFileDate:T:20",
                                                 "Part_No_:T:100", "PROGRAM:T:100"}));
        // Tool and list items become memo fields, DESC in slot 2 before TOOL NO in slot 5.
        QCOMPARE(layout(tools()), QStringList({"DESC:M", "TOOL_NO:M"}));
        QCOMPARE(layout(lists()), QStringList({"NOTES:M"}));
        QVERIFY(singles().is_open() && tools().is_open() && lists().is_open());
        QCOMPARE(singles().record_count() + tools().record_count() + lists().record_count(), 0);
    }

    // With no items, only the single table opens, holding just the three fixed fields.
    void format_without_items_leaves_tool_and_list_tables_closed()
    {
        f->load();
        reset_all_tables();
        QCOMPARE(layout(singles()), QStringList({"NCFileName:T:100", "NCPath:T:150", "NCFileDate:T:20"}));
        QVERIFY(singles().is_open());
        QVERIFY(!tools().is_open() && tools().fields().isEmpty());
        QVERIFY(!lists().is_open() && lists().fields().isEmpty());
    }

    // A link's query columns, Name and Dia, come right after its own item's field, before the item
    // in the next slot.
    void link_columns_follow_their_items_field()
    {
        require_driver();
        f->add_item(ItemKind::Single, named(QStringLiteral("A"), 1));
        f->add_item(ItemKind::Single, linked(QStringLiteral("TOOL"), 2, links->dsn(), link_sql));
        f->add_item(ItemKind::Single, named(QStringLiteral("C"), 3));
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, links->dsn(), link_sql));
        f->add_item(ItemKind::Tool, named(QStringLiteral("H"), 2));
        f->load();
        reset_all_tables();
        QCOMPARE(layout(singles()), QStringList({"NCFileName:T:100", "NCPath:T:150", "NCFileDate:T:20", "A:T:100",
                                                 "TOOL:T:100", "Name:M", "Dia:M", "C:T:100"}));
        QCOMPARE(layout(tools()), QStringList({"TOOL:M", "Name:M", "Dia:M", "H:M"}));
        QVERIFY(f->messages.messages.isEmpty());
    }

    // The query returns no rows because of 0 = 1, yet its column list is still known and added.
    void link_without_rows_still_adds_its_columns()
    {
        require_driver();
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, links->dsn(),
                                           QStringLiteral("SELECT Name FROM tools WHERE ToolNo = {T} AND 0 = 1")));
        f->load();
        reset_all_tables();
        QCOMPARE(layout(tools()), QStringList({"TOOL:M", "Name:M"}));
    }

    // Each row gives a link that cannot be used and the messages it should leave.
    void failed_links_add_no_columns_data()
    {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("query that fails adds nothing, silently")
            << QString() << QStringLiteral("SELECT Nope FROM nowhere WHERE a = {T}") << QStringList();
        QTest::newRow("missing DSN file is named in the message")
            << QStringLiteral("/no/such/folder/x.dsn") << link_sql << QStringList{"File Not Found"};
        QTest::newRow("bare DSN name is looked for in the data folder")
            << QStringLiteral("qurlex-no-such.dsn") << link_sql << QStringList{"File Not Found"};
        // A DSN with no SQL is not treated as a link and leaves no message.
        QTest::newRow("DSN without SQL is no link") << QString() << QString() << QStringList();
    }
    void failed_links_add_no_columns()
    {
        require_driver();
        QFETCH(QString, dsn);
        QFETCH(QString, sql);
        // An empty dsn in a row stands for the working link database.
        f->add_item(ItemKind::Single, linked(QStringLiteral("TOOL"), 1, dsn.isEmpty() ? links->dsn() : dsn, sql));
        f->load();
        reset_all_tables();
        // Four fields: the three fixed ones and the TOOL item's field, with no link columns.
        QCOMPARE(layout(singles()).size(), 4);
        QTEST(f->messages.texts(), "messages");
        if (!f->messages.messages.isEmpty())
            QCOMPARE(f->messages.messages[0].detail, dsn.startsWith(QLatin1Char('/')) ? dsn : user_data_path + dsn);
    }

    // The first run fills one tool and one list record; then a single item named "ncpath",
    // differing from the fixed NCPath field only in case, makes the rebuild throw.
    void duplicate_single_field_ends_the_rebuild()
    {
        f->add_item(ItemKind::Tool, named(QStringLiteral("TOOL"), 1));
        f->add_item(ItemKind::List, named(QStringLiteral("NOTES"), 1));
        f->load();
        QVERIFY(f->run_text("T5\n"));
        QCOMPARE(tools().record_count(), 1);
        f->add_item(ItemKind::Single, named(QStringLiteral("ncpath"), 1));
        f->load();
        QVERIFY_THROWS_EXCEPTION(DataError, reset_all_tables());
        // The single table is rebuilt first, so it is the one left closed.
        QVERIFY(!singles().is_open());
        // The tables after it in the rebuild keep their fields and records.
        QCOMPARE(layout(tools()), QStringList({"TOOL:M"}));
        QCOMPARE(tools().record_count(), 1);
        QCOMPARE(lists().record_count(), 1);
    }

    // The link's Name column clashes with the NAME item in the tool table; the single table before
    // it is open again, the tool table stays closed and the list table after it keeps its NOTES
    // field.
    void link_column_clashing_with_a_field_ends_the_rebuild()
    {
        require_driver();
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, links->dsn(), link_sql));
        f->add_item(ItemKind::Tool, named(QStringLiteral("NAME"), 2));
        f->add_item(ItemKind::List, named(QStringLiteral("NOTES"), 1));
        f->load();
        change_list_items_fieldnames();
        QVERIFY_THROWS_EXCEPTION(DataError, reset_all_tables());
        QVERIFY(singles().is_open());
        QVERIFY(!tools().is_open());
        QCOMPARE(layout(lists()), QStringList({"NOTES:M"}));
    }

    // Tools are blocks from M6 to M5; the single TOOL item has begin "T" and no end text, so it
    // takes the rest of the first line.
    void links_fill_their_columns_from_the_first_row()
    {
        require_driver();
        f->exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'M6', EndofTool = 'M5'"));
        f->add_item(ItemKind::Single, linked(QStringLiteral("TOOL"), 1, links->dsn(), link_sql));
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, links->dsn(), link_sql));
        f->load();
        QVERIFY(f->run_text("T13 M6\nM5\nT12 M6\nM5\nT99 M6\nM5\n"));
        QCOMPARE(singles().value(QStringLiteral("TOOL")), QStringLiteral("13 M6"));
        QCOMPARE(singles().value(QStringLiteral("Name")), QString());  // "13 M6" is no tool number
        // Each tool block gives one record; tool 99 is not in the lookup table, so its Name is
        // empty.
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("TOOL")), QStringList({"13", "12", "99"}));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("Name")), QStringList({"DRILL 6.8", "FLAT 12", ""}));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("Dia")).first().toDouble(), 6.8);
        QVERIFY(f->messages.messages.isEmpty());
    }

    // The item keeps its untrimmed value " 12 ", while the lookup runs with the trimmed 12 and
    // finds FLAT 12.
    void single_link_runs_with_the_trimmed_value()
    {
        require_driver();
        ItemRow row = linked(QStringLiteral("TOOL"), 1, links->dsn(), link_sql);
        row.begin = QStringLiteral("(T");
        row.end = QStringLiteral(")");
        f->add_item(ItemKind::Single, row);
        f->load();
        QVERIFY(f->run_text("(T 12 )\n"));
        QCOMPARE(singles().value(QStringLiteral("TOOL")), QStringLiteral(" 12 "));
        QCOMPARE(singles().value(QStringLiteral("Name")), QStringLiteral("FLAT 12"));
    }

    // The DSN file is removed after the tables are built, so the run itself finds the link gone:
    // items keep their values, link columns stay empty and one message is left.
    void link_lost_during_the_run_keeps_the_items_value()
    {
        require_driver();
        f->exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'M6'"));
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, links->dsn(), link_sql));
        f->load();
        reset_all_tables();
        QVERIFY(QFile::remove(links->dsn()));
        f->main.file_name = f->write_nc("T12 M6\nT13 M6\n");
        QVERIFY(print_sheet(f->main.file_name));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("TOOL")), QStringList({"12", "13"}));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("Name")), QStringList({"", ""}));
        QCOMPARE(f->messages.texts(), QStringList({"File Not Found"}));
    }

    // A missing DSN file is told once per run, not once per linked value and once more for the
    // fields; the next run tells it again.
    void missing_dsn_file_is_told_once_per_run()
    {
        f->exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'M6'"));
        f->add_item(ItemKind::Single, linked(QStringLiteral("PROG"), 1, QStringLiteral("/no/such/x.dsn"), link_sql));
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, QStringLiteral("/no/such/x.dsn"), link_sql));
        f->add_item(ItemKind::Tool, linked(QStringLiteral("OTHER"), 2, QStringLiteral("/no/such/y.dsn"), link_sql));
        f->load();
        QVERIFY(f->run_text("O12\nT1 M6\nT2 M6\nT3 M6\nT4 M6\n"));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("TOOL")), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(f->messages.texts(), QStringList({"File Not Found", "File Not Found"}));
        QCOMPARE(f->messages.messages[0].detail, QStringLiteral("/no/such/x.dsn"));
        QCOMPARE(f->messages.messages[1].detail, QStringLiteral("/no/such/y.dsn"));
        QVERIFY(f->run_text("T5 M6\n"));
        QCOMPARE(f->messages.messages.size(), 4);
    }

    // A link that would write is refused with a message naming its item, once per run; the
    // item keeps its own value.
    void writing_link_is_refused_naming_its_item()
    {
        require_driver();
        f->exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'M6'"));
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, links->dsn(),
                                           QStringLiteral("DELETE FROM tools WHERE ToolNo <> {T}")));
        f->load();
        QVERIFY(f->run_text("T12 M6\nT13 M6\n"));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("TOOL")), QStringList({"12", "13"}));
        QCOMPARE(f->messages.texts(), QStringList({"Data Link Refused"}));
        QVERIFY2(f->messages.messages[0].detail.startsWith(QStringLiteral("Item \"TOOL\"")),
                 qPrintable(f->messages.messages[0].detail));
        // Nothing was deleted: the lookup still finds both tools.
        f->exec(QStringLiteral("DELETE FROM ToolSettings"));
        f->add_item(ItemKind::Tool, linked(QStringLiteral("TOOL"), 1, links->dsn(), link_sql));
        f->load();
        QVERIFY(f->run_text("T12 M6\nT13 M6\n"));
        QCOMPARE(PassFixture::column(tools(), QStringLiteral("Name")), QStringList({"FLAT 12", "DRILL 6.8"}));
    }
};

QTEST_GUILESS_MAIN(TestResultTables)
#include "test_resulttables.moc"
