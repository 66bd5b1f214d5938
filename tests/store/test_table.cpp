// The table layer and the data module over a real SQLite settings file.

#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

using namespace qurlex;
namespace sc = qurlex::schema;

// Qt Test runs each private slot as one test function, calling init before each, and every test
// builds its own data folder and module so rows never carry over.
class TestTable : public QObject {
    Q_OBJECT

private:
    // Walks from the first row to eof and collects one column per row, so the list shows the rows
    // in the table's current order and filter; it leaves the cursor at eof.
    static QStringList names(Table& t, const QString& column)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.as_string(column);
        return out;
    }

    // Appends and posts a row with only the format name set, so every other column stays null,
    // which the null-column test relies on.
    static void add_format(Table& t, const QString& name)
    {
        t.append();
        t.set_string(QString(sc::kFormatName), name);
        t.post();
    }

private slots:
    // Runs before each test function so program state kept between tests does not leak from one
    // test into the next.
    void init() { reset_program_state(); }

    void missing_database_is_refused_and_not_created()
    {
        // The folder is fresh and empty, so the constructor finds no database file; the check
        // after it proves the refusal did not create one as a side effect.
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QVERIFY_THROWS_EXCEPTION(DataError, SettingsTables(nullptr, folder));
        QVERIFY(!QFile::exists(folder + QString(sc::kDatabaseFile)));
    }

    void quoted_format_name_filters_updates_and_deletes()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        Table& t = module.FormatSettingsTable;
        // The name holds quotes, a semicolon and a comment marker; the filter, update and delete
        // below must treat it as plain text, and the final row list proves the other two rows
        // survive.
        const QString odd = QStringLiteral("O'Brien'; DROP TABLE FormatSettings; --");
        add_format(t, QStringLiteral("MILL"));
        add_format(t, odd);
        add_format(t, QStringLiteral("LATHE"));

        // Filtering on the odd name must yield exactly one record with the cursor on it.
        t.filter_format(odd);
        QCOMPARE(t.record_count(), 1);
        QCOMPARE(t.as_string(QStringLiteral("formatname")), odd);
        // Edit and post while filtered write to that row, and the value read back shows the post
        // kept the row in view.
        t.edit();
        t.set_string(QString(sc::kSkipLines), QStringLiteral("(MSG "));
        t.post();
        QCOMPARE(t.as_string(QString(sc::kSkipLines)), QStringLiteral("(MSG "));

        // Deleting the only filtered row leaves the cursor at eof; clearing the filter then shows
        // the two remaining rows in the order they were added.
        t.delete_record();
        QVERIFY(t.eof());
        t.set_filtered(false);
        QCOMPARE(names(t, QString(sc::kFormatName)), (QStringList{QStringLiteral("MILL"), QStringLiteral("LATHE")}));
    }

    void null_columns_read_as_empty_false_zero()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        Table& t = module.FormatSettingsTable;
        // The row is posted with only a name; as_string gives an empty QString while value() stays
        // a null variant, and as_bool gives false.
        add_format(t, QStringLiteral("NEW"));
        QCOMPARE(t.as_string(QString(sc::kStartofTool)), QString());
        QVERIFY(t.value(QString(sc::kStartofTool)).isNull());
        QCOMPARE(t.as_bool(QString(sc::kSkipAfterM30)), false);
        // This test adds no tool row, yet as_int on SeqOrder is expected to read 0 rather than
        // throw.
        QCOMPARE(module.ToolSettingsTable.as_int(QString(sc::kSeqOrder)), 0);
    }

    void text_keeps_trailing_blanks_and_columns_match_any_case()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        Table& t = module.FormatSettingsTable;
        add_format(t, QStringLiteral("F"));
        // The column names differ in case from the schema constants and the values carry leading
        // and trailing blanks; after refresh rereads from the database, both must come back
        // unchanged.
        t.edit();
        t.set_string(QStringLiteral("StartOfTool"), QStringLiteral("T "));
        t.set_string(QStringLiteral("EndOfTool"), QStringLiteral("  M6  "));
        t.post();
        t.refresh();
        QCOMPARE(t.as_string(QString(sc::kStartofTool)), QStringLiteral("T "));
        QCOMPARE(t.as_string(QString(sc::kEndofTool)), QStringLiteral("  M6  "));
        // An unknown column name throws DataError rather than reading as empty.
        QVERIFY_THROWS_EXCEPTION(DataError, t.as_string(QStringLiteral("NoSuchColumn")));
    }

    void id_order_and_seqorder_order()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        Table& t = module.ToolSettingsTable;
        // Slots and letters are paired so posting order reads EACB, while ascending SeqOrder reads
        // A and B (both slot 1, A posted first), then C (3), then E (5), giving ABCE.
        const int slot_of[] = {5, 1, 3, 1};
        const char* descriptions[] = {"E", "A", "C", "B"};
        for (int i = 0; i < 4; ++i) {
            t.append();
            t.set_string(QString(sc::kFormatName), QStringLiteral("F"));
            t.set_int(QString(sc::kSeqOrder), slot_of[i]);
            t.set_string(QString(sc::kDescription), QString::fromLatin1(descriptions[i]));
            t.post();
        }
        // With no index order set the rows come back in the order they were posted.
        QCOMPARE(names(t, QString(sc::kDescription)).join(QString()), QStringLiteral("EACB"));
        t.set_index_order(QString(sc::kSeqOrder));
        QCOMPARE(names(t, QString(sc::kDescription)).join(QString()), QStringLiteral("ABCE"));
        // Rows added later still come in slot order.
        t.append();
        t.set_string(QString(sc::kDescription), QStringLiteral("D"));
        t.set_int(QString(sc::kSeqOrder), 4);
        t.post();
        // After posting, the cursor stays on the new row D, and the walk places it with slot 4
        // between C (3) and E (5).
        QCOMPARE(t.as_string(QString(sc::kDescription)), QStringLiteral("D"));
        QCOMPARE(names(t, QString(sc::kDescription)).join(QString()), QStringLiteral("ABCDE"));
    }

    void delete_moves_to_next_row_and_locate_finds_exact_values()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        Table& t = module.FormatSettingsTable;
        for (const char* n : {"A", "B", "C"})
            add_format(t, QString::fromLatin1(n));
        // locate matches exactly: lower-case b finds nothing, while B finds the row and puts the
        // cursor on it.
        QVERIFY(!t.locate(QString(sc::kFormatName), QStringLiteral("b")));
        QVERIFY(t.locate(QString(sc::kFormatName), QStringLiteral("B")));
        // Deleting B moves the cursor to the next row C; deleting C, the last row, leaves eof with
        // only A left.
        t.delete_record();
        QCOMPARE(t.as_string(QString(sc::kFormatName)), QStringLiteral("C"));
        t.delete_record();
        QVERIFY(t.eof());
        QCOMPARE(t.record_count(), 1);
    }

    void transaction_rolls_back_on_failure()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        Table& t = module.FormatSettingsTable;
        add_format(t, QStringLiteral("KEEP"));
        // guarded returns false when its lambda throws; the delete is visible inside the
        // transaction, then the throw leaves the Transaction's scope, and after refresh KEEP is
        // back, so an exception exit rolls back.
        const bool ok = guarded([&] {
            SettingsTables::Transaction tr(module);
            t.delete_matching({{QString(sc::kFormatName), QStringLiteral("KEEP")}});
            QCOMPARE(t.record_count(), 0);
            throw DataError(QStringLiteral("disk full"));
        });
        QVERIFY(!ok);
        t.refresh();
        QCOMPARE(names(t, QString(sc::kFormatName)), QStringList{QStringLiteral("KEEP")});
    }

    // A transaction that could not start must not leave the next ones nested in nothing: each
    // later one is a real transaction again and rolls back what it wrote.
    void transaction_that_cannot_start_leaves_later_ones_whole()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        Table& t = module.FormatSettingsTable;
        add_format(t, QStringLiteral("KEEP"));
        // Runs raw SQL on the module's own connection, so its BEGIN opens a transaction that the
        // module's Transaction then collides with.
        QSqlQuery raw(module.SettingsConnection());
        QVERIFY(raw.exec(QStringLiteral("BEGIN")));  // a second BEGIN on this connection fails
        // The lambda is called at once so the Transaction constructor's throw happens inside the
        // macro.
        QVERIFY_THROWS_EXCEPTION(DataError, [&] { SettingsTables::Transaction failed{module}; }());
        // With the raw transaction ended, the rollback check below shows the next Transaction
        // started a real one of its own.
        QVERIFY(raw.exec(QStringLiteral("ROLLBACK")));
        const bool ok = guarded([&] {
            SettingsTables::Transaction tr(module);
            t.delete_matching({{QString(sc::kFormatName), QStringLiteral("KEEP")}});
            throw DataError(QStringLiteral("disk full"));
        });
        QVERIFY(!ok);
        t.refresh();
        QCOMPARE(names(t, QString(sc::kFormatName)), QStringList{QStringLiteral("KEEP")});
    }

    void bad_database_files_give_a_clear_error_data()
    {
        // Each row gives the bytes written as the database file and whether the connection opens
        // before the missing tables make the module fail.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");  // the connection opens; the tables then fail
        QTest::newRow("binary junk is not a database") << QByteArray("\x01\x02junk junk junk junk", 20) << false;
        QTest::newRow("empty file has no tables") << QByteArray() << true;
        // This text is a marker the test function checks for, not bytes written to the file.
        QTest::newRow("database without the settings tables") << QByteArray("schema-less") << true;
    }

    void bad_database_files_give_a_clear_error()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const QString file = folder + QString(sc::kDatabaseFile);
        // The marker row builds a real database holding only an unrelated table; the other rows
        // write their bytes raw.
        if (content == "schema-less") {
            test::run_sql_script(file, QStringLiteral("CREATE TABLE Other (x INTEGER);"));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Records the messages guarded reports; each bad file must produce exactly one non-empty
        // message.
        test::RecordingMessenger messages;
        const bool ok = guarded([&] {
            SettingsTables module(nullptr, folder);
            module.open_settings_tables();
        });
        QVERIFY(!ok);
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(!messages.messages[0].text.isEmpty());
        // Only when the connection itself fails must the message name the file path.
        if (!opens)
            QVERIFY(messages.messages[0].text.contains(file));
    }

    void read_only_database_fails_on_write_and_keeps_rows()
    {
        test::TempDataFolder data;
        data.exec(QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES ('A');"));
        // Root ignores permission bits; an immutable file is read-only for root as well.
        const bool immutable = getuid() == 0;
        // If chattr cannot set the flag the test is skipped rather than run against a writable
        // file.
        if (immutable && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), data.database_file()}) != 0)
            QSKIP("cannot make the database read-only for root here");
        if (!immutable)
            QFile::setPermissions(data.database_file(), QFile::ReadOwner);
        // Clears the immutable flag when the test leaves, even after a failed check, so the
        // temporary folder can be removed.
        auto restore = qScopeGuard([&] {
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), data.database_file()});
        });
        test::RecordingMessenger messages;
        {
            // The module lives in an inner block so its connection closes before the restore guard
            // clears the flag at function end.
            SettingsTables module(nullptr, data.path());
            module.open_settings_tables();
            // The write must fail with one message naming a read-only state, and refreshing shows
            // the seeded row A is still the only one.
            QVERIFY(!guarded([&] { add_format(module.FormatSettingsTable, QStringLiteral("B")); }));
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY(messages.messages[0].text.contains(QStringLiteral("readonly"), Qt::CaseInsensitive)
                    || messages.messages[0].text.contains(QStringLiteral("read-only"), Qt::CaseInsensitive));
            module.FormatSettingsTable.refresh();
            QCOMPARE(module.FormatSettingsTable.record_count(), 1);
        }
    }

    void locked_database_fails_on_write_with_a_message()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        // Another connection holds the write lock.
        {
            // A second named connection to the same file; BEGIN EXCLUSIVE takes the write lock, so
            // the module's post fails with a locked message.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            other.setDatabaseName(data.database_file());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            test::RecordingMessenger messages;
            QVERIFY(!guarded([&] { add_format(module.FormatSettingsTable, QStringLiteral("B")); }));
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY(messages.messages[0].text.contains(QStringLiteral("locked"), Qt::CaseInsensitive));
            // Releasing the lock and closing inside the block lets the QSqlDatabase and query
            // objects go out of scope before removeDatabase removes the named connection.
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }

    void result_dataset_refuses_duplicate_and_empty_names()
    {
        ResultDataset d(QStringLiteral("Tool Table"));
        d.add_field(QStringLiteral("NCPath"), ResultField::Text, 150);
        // Field names compare without case, so ncpath duplicates NCPath; an empty name throws, and
        // so does append before create_dataset.
        QVERIFY_THROWS_EXCEPTION(DataError, d.add_field(QStringLiteral("ncpath"), ResultField::Memo));
        QVERIFY_THROWS_EXCEPTION(DataError, d.add_field(QString(), ResultField::Memo));
        QVERIFY_THROWS_EXCEPTION(DataError, d.append());
        d.create_dataset();
        d.append();
        // set_value and value find fields in any case, and an unknown name reads as empty rather
        // than throwing.
        d.set_value(QStringLiteral("NCPATH"), QStringLiteral("/x/"));
        QCOMPARE(d.value(0, QStringLiteral("NCPath")), QStringLiteral("/x/"));
        QCOMPARE(d.value(0, QStringLiteral("Missing")), QString());
    }

    // Writing by a field's place, as a pass that writes many records does: the place found by
    // name without regard to case, the record written, a place out of range refused.
    void result_dataset_writes_a_field_by_its_place()
    {
        ResultDataset d(QStringLiteral("Tool Table"));
        d.add_field(QStringLiteral("Tool"), ResultField::Memo);
        d.add_field(QStringLiteral("Feeds"), ResultField::Memo);
        // field_index ignores case and counts from 0 in the order fields were added, so Feeds, the
        // second, is 1.
        const int feeds = d.field_index(QStringLiteral("FEEDS"));
        QCOMPARE(feeds, 1);
        d.create_dataset();
        // With no record appended, writing by place throws; after append it writes the current
        // record and the other field stays empty.
        QVERIFY_THROWS_EXCEPTION(DataError, d.set_value(feeds, QStringLiteral("F100.")));
        d.append();
        d.set_value(feeds, QStringLiteral("F100."));
        QCOMPARE(d.value(0, QStringLiteral("Feeds")), QStringLiteral("F100."));
        QCOMPARE(d.value(0, QStringLiteral("Tool")), QString());
        // Places 2 and -1 lie outside the two fields and are refused.
        QVERIFY_THROWS_EXCEPTION(DataError, d.set_value(2, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(DataError, d.set_value(-1, QStringLiteral("x")));
    }
};

// Builds main without a GUI application, and the moc include supplies the Q_OBJECT code for the
// class defined in this file.
QTEST_GUILESS_MAIN(TestTable)
#include "test_table.moc"
