// The start-up sequence in-process: the data folder under HOME, the database check, the
// windows created in order, and the application object's last net for exceptions.

#include "app/StartUp.h"
#include "formatwindow/FormatWindow.h"
#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "support/StartupSupport.h"
#include "support/TestSupport.h"
#include "windows/AboutBox.h"
#include "windows/ExchangeDialog.h"
#include "windows/MainWindow.h"
#include "windows/NewFormatDialog.h"

#include <QComboBox>
#include <QFile>
#include <QtTest>

using namespace qurlex;
using qurlex::test::PlainMessages;
using qurlex::test::TempHome;

namespace {

// Stands in for any event handler that fails on database access: a User event makes it throw
// DataError out of event(), so the test can see what the application does with an exception nobody
// caught.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Only QEvent::User throws; every other event goes on to QObject::event, so Qt's own
        // events to this object are handled as usual.
        if (e->type() == QEvent::User)
            throw DataError(QStringLiteral("database is locked"));
        return QObject::event(e);
    }
};

}  // namespace

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so each starts from what reset_program_state sets rather
    // than from globals an earlier create_program left behind.
    void init() { reset_program_state(); }

    void missing_database_text_names_the_full_path()
    {
        // The text is the message, then CR LF, then the path exactly as given.
        QCOMPARE(missing_database_text(QStringLiteral("/home/u/Documents/Qurlex/qurlex.sqlite")),
                 QStringLiteral("Database file not found\r\n/home/u/Documents/Qurlex/qurlex.sqlite"));
    }

    void missing_database_ends_the_start_and_creates_nothing_data()
    {
        QTest::addColumn<bool>("folder_exists");
        QTest::addColumn<QString>("other_file");
        QTest::newRow("no data folder") << false << "";
        QTest::newRow("empty data folder") << true << "";
        // A file named Qurlex.sqlite sits where qurlex.sqlite is looked for; the start must still
        // report the database missing.
        QTest::newRow("name differs in case only") << true << "Qurlex.sqlite";
    }

    void missing_database_ends_the_start_and_creates_nothing()
    {
        QFETCH(bool, folder_exists);
        QFETCH(QString, other_file);
        TempHome home;
        if (folder_exists)
            home.make_data_folder();
        if (!other_file.isEmpty()) {
            QFile file(home.data_folder() + other_file);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A snapshot of the folder tree before the start; the comparison below shows the failed
        // start created no folder or file.
        const QStringList before = home.everything();
        PlainMessages messages;
        {
            // ProgramWindows lives in its own block, so its destructor runs before the globals are
            // checked.
            ProgramWindows windows;
            QVERIFY(!create_program(windows));
            QVERIFY(!windows.main_form);
            QVERIFY(!windows.data_module);
        }
        QCOMPARE(messages.texts, QStringList{missing_database_text(home.database_file())});
        // The data folder path is still set after a failed start; only the database check failed.
        QCOMPARE(user_data_path, home.data_folder());
        QVERIFY(!database_found);
        QCOMPARE(home.everything(), before);
        QVERIFY(!main_view);
        QVERIFY(!settings_tables);
    }

    void unreadable_database_is_reported_and_left_alone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("mentions");
        // 4096 'x' bytes are not an SQLite file, so the message names the file; an empty file
        // opens as a database without tables, so the message names the missing SingleSettings
        // table.
        QTest::newRow("not a database") << QByteArray(4096, 'x') << "qurlex.sqlite";
        QTest::newRow("database without tables") << QByteArray() << "SingleSettings";
    }

    void unreadable_database_is_reported_and_left_alone()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, mentions);
        TempHome home;
        home.write_database(content);
        PlainMessages messages;
        {
            ProgramWindows windows;
            QVERIFY(!create_program(windows));
            QVERIFY(!windows.main_form);
        }
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY2(messages.texts[0].contains(mentions), qPrintable(messages.texts[0]));
        // The file exists, so the database counts as found; the failure comes later, when the file
        // is read.
        QVERIFY(database_found);
        QFile file(home.database_file());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes are unchanged: a failed start neither repairs nor rewrites the file.
        QCOMPARE(file.readAll(), content);
        QVERIFY(!main_view);
        QVERIFY(!settings_tables);
    }

    void good_database_creates_the_windows_in_order()
    {
        TempHome home;
        home.make_data_folder();
        QVERIFY(test::run_sql_script(home.database_file(), test::schema_sql()));
        // Two formats, MILL first; the combo box below must list both and stand on MILL.
        QVERIFY(test::run_sql_script(home.database_file(),
                                     QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES ('MILL');\n"
                                                    "INSERT INTO FormatSettings (FormatName) VALUES ('LATHE');\n")));
        PlainMessages messages;
        {
            ProgramWindows windows;
            QVERIFY(create_program(windows));
            QVERIFY(messages.texts.isEmpty());
            QVERIFY(database_found);
            QCOMPARE(user_data_path, home.data_folder());
            QCOMPARE(settings_tables, windows.data_module.get());
            QCOMPARE(the_main_window, windows.main_form.get());
            QCOMPARE(main_view, static_cast<MainWindowView*>(windows.main_form.get()));
            QCOMPARE(windows.main_form->FormatComboBox->count(), 2);
            QCOMPARE(windows.main_form->FormatComboBox->currentText(), QStringLiteral("MILL"));
            QVERIFY(windows.settings_form);
            QCOMPARE(format_view, static_cast<FormatWindowView*>(windows.settings_form.data()));
            QVERIFY(settings_form_ready);
            QVERIFY(windows.new_format);
            QCOMPARE(the_new_format_dialog, windows.new_format.data());
            QCOMPARE(windows.new_format->parentWidget(), windows.main_form.get());
            QVERIFY(windows.about_box);
            QCOMPARE(windows.main_form->about_box.data(), windows.about_box.get());
            QVERIFY(!windows.about_box->parentWidget());  // keeps its own look
            QVERIFY(windows.import_export);
            QCOMPARE(the_exchange_dialog, windows.import_export.data());
            QCOMPARE(windows.import_export->parentWidget(), windows.main_form.get());
            QVERIFY(!windows.main_form->isVisible() && !windows.new_format->isVisible());
        }
        // After the windows are destroyed at the end of the block, each global that pointed at
        // them is null again, so no later code reaches a freed window.
        QVERIFY(!main_view);
        QVERIFY(!the_main_window);
        QVERIFY(!the_new_format_dialog);
        QVERIFY(!the_exchange_dialog);
        QVERIFY(!format_view);
        QVERIFY(!settings_tables);
        set_messenger(nullptr);
    }

    void exception_escaping_a_handler_is_shown_and_dropped()
    {
        test::RecordingMessenger recorder;
        Thrower thrower;
        QEvent event(QEvent::User);
        // The exception is caught by the application object, shown through the messenger, and the
        // event counts as not handled, so sendEvent returns false and the test goes on.
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
        QCOMPARE(recorder.texts(), QStringList{"database is locked"});
    }
};

int main(int argc, char** argv)
{
    // QurlexApplication rather than a plain QApplication, because the exception test depends on
    // this object catching what escapes a handler.
    QurlexApplication app(argc, argv);
    TestStartUp test;
    // qExec runs the private slots in the order they are declared, with init before each.
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
