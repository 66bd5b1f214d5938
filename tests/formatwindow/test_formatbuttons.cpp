// The format window's buttons beyond rule editing: the report buttons run the extraction over
// the test text in the memo, the choosers take what the (injected) file dialogs answer, help,
// the exchange dialog and the DataLink buttons open what they should; the memo is the NC source
// only while a report button's handler runs.

#include "app/RunFixture.h"
#include "files/FilePaths.h"
#include "formatwindow/DataLinkDialog.h"
#include "formatwindow/FormatWindow.h"
#include "reportwindows/DesignerWindow.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "windows/ExchangeDialog.h"
#include "windows/FileDialogs.h"
#include "windows/MainWindow.h"
#include "windows/ReportOutput.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace qurlex;
using qurlex::test::RunFixture;

namespace {

// The memo's program differs from part.nc in every value, so the texts tell which was read.
const QByteArray kMemoProgram = "O2002 (COVER)\r\nT5 M6\r\nS1200 M3\r\nM5\r\n";

// The file dialogs answered by the test; every request is recorded.
class Dialogs {
public:
    // Installs a file dialog runner for as long as this object lives. Each request is appended to
    // requests and answered with answer as it stands at the moment of the call, so a test can
    // change or clear answer between clicks. These tests use an empty answer to make a dialog look
    // cancelled.
    explicit Dialogs(QString answer = QString()) : answer(std::move(answer))
    {
        // The runner captures this, so it must not outlive the object; the runner it replaces is
        // kept for the destructor.
        previous_ = set_file_dialog_runner([this](const FileDialogRequest& request) {
            requests << request;
            // this-> is needed because the constructor's parameter has the same name. That
            // parameter would otherwise be found, yet it is not captured and has already been
            // moved from.
            return this->answer;
        });
    }
    // Puts back the runner installed before, so a later step is not answered by a destroyed
    // object.
    ~Dialogs() { set_file_dialog_runner(previous_); }
    // Returned to every request; change it between clicks to give a different answer.
    QString answer;
    // Every request in the order the code made them; tests read mode, folder, filter and
    // proposed_name from them.
    QList<FileDialogRequest> requests;

private:
    // The runner in force before construction, restored by the destructor.
    FileDialogRunner previous_;
};

// Records what "Edit Report" opens in place of the designer.
class Designer {
public:
    // Replaces the designer opener for the object's lifetime. Each call records the template path
    // and whether the memo was the NC source at that moment. When the component's report can be
    // prepared, it also records the memo texts of the prepared report.
    Designer()
    {
        previous_ = set_designer_opener([this](ReportComponent& component, const QString& path, QWidget*) {
            paths << path;
            // Sampled inside the call, so a test can tell whether the run had already given the
            // source back before the designer opened.
            source_during << editor_is_source;
            // If PrepareReport fails, texts keeps whatever an earlier call left, which is empty in
            // a fresh object.
            if (component.frxReport1.PrepareReport())
                texts = test::memo_texts(*component.frxReport1.prepared());
        });
    }
    // Restores the opener that was in place before.
    ~Designer() { set_designer_opener(previous_); }
    // One entry per opening: the full template path passed in.
    QStringList paths;
    // Parallel to paths: the value of editor_is_source at each opening.
    QList<bool> source_during;
    // Texts of the last prepared report, in report order.
    QStringList texts;

private:
    // Opener in force before construction.
    DesignerOpener previous_;
};

// Reads one column of the MILL row in FormatSettings through the settings connection. A test thus
// sees what was stored, not what an edit shows. Only the first row is read.
QString stored_column(const RunFixture& f, const char* column)
{
    QSqlQuery query(f.module->SettingsConnection());
    // A column name cannot be a bound parameter, so it is pasted into the SQL text; only pass
    // known column names.
    query.exec(QStringLiteral("SELECT %1 FROM FormatSettings WHERE FormatName = 'MILL'").arg(QLatin1String(column)));
    query.next();
    return query.value(0).toString();
}

// Runs `action` inside the next modal dialog's event loop.
void when_dialog_opens(std::function<void()> action)
{
    // A zero-interval single shot fires only once an event loop runs, which here is the modal loop
    // the next click starts, so the action sees the dialog open. Call this before the click, and
    // have the action close the dialog, or the click does not return.
    QTimer::singleShot(0, std::move(action));
}

}  // namespace

// Each slot builds its own RunFixture. Slots ending in _data supply the rows for the slot with the
// same name without that suffix.
class TestFormatButtons : public QObject {
    Q_OBJECT

private slots:
    // The main window's file edit names part.nc while the memo holds kMemoProgram. The report's
    // first texts therefore show which program the run read: 2002 from the memo, not part.nc's.
    void preview_report_previews_the_test_text()
    {
        RunFixture f;
        f.editor->TestFile->setText(QStringLiteral("cover.nc"));
        f.editor->MyEditor->load_bytes(kMemoProgram);
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        f.editor->PreviewReportButton->click();
        // Joining the texts makes a failure print every message that was shown.
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.outputs.size(), 1);
        // The program number from the O word, then the test file's bare name, then the text built
        // from the memo's T5 and S1200.
        QCOMPARE(f.outputs[0].texts.mid(0, 3),
                 (QStringList{"PROGRAM 2002", "FILE cover.nc", "T5 S1200"}));
        // The main window keeps the test file's full name; its file radio button is checked.
        QCOMPARE(f.main->FilenameEdit->text(), f.data.file(QStringLiteral("cover.nc")));
        QVERIFY(f.main->FileNameRadio->isChecked());
        QVERIFY(!editor_is_source);

        // The next Preview of the main window reads the file it names, not the memo.
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        f.main->PreviewButton->click();
        QCOMPARE(f.outputs.size(), 2);
        // Program 1001 is part.nc's own, so the memo is no longer the source.
        QCOMPARE(f.outputs[1].texts.first(), QStringLiteral("PROGRAM 1001"));
    }

    // The detail names the report file as it is looked for. A bare name is joined to the data
    // folder, while a name with a folder is kept as typed. For a missing file, the prompt follows
    // after a CRLF.
    void preview_report_refusals_data()
    {
        QTest::addColumn<QString>("report_file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");  // "<data>" stands for the data folder
        QTest::newRow("empty report setting") << "" << "No report file defined" << "Enter report file name";
        QTest::newRow("missing bare report name")
            << "gone.fr3" << "Cannot find report file" << "<data>gone.fr3\r\nEnter report file name";
        QTest::newRow("missing report with a folder")
            << "/no/where/gone.fr3" << "Cannot find report file" << "/no/where/gone.fr3\r\nEnter report file name";
    }

    // A refused Preview Report runs nothing at all.
    void preview_report_refusals()
    {
        QFETCH(QString, report_file);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        RunFixture f;
        f.editor->MyEditor->load_bytes(kMemoProgram);
        f.editor->TestFile->setText(QStringLiteral("cover.nc"));
        f.editor->ReportFile->setText(report_file);
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        f.editor->PreviewReportButton->click();
        QCOMPARE(f.messages.texts(), QStringList{text});
        // The placeholder is replaced in a copy, giving the full detail for this fixture's data
        // folder.
        QCOMPARE(f.messages.messages[0].detail, QString(detail).replace(QStringLiteral("<data>"), f.data.path()));
        QVERIFY(f.outputs.isEmpty());
        // No record in the single table: the refusal came before any extraction.
        QCOMPARE(f.single().record_count(), 0);
        // The refusal also comes before the test file is handed to the main window's edit.
        QCOMPARE(f.main->FilenameEdit->text(), QStringLiteral("part.nc"));
        QVERIFY(!editor_is_source);
    }

    // Refusals of the run itself come from the run: an empty test file name, an empty memo.
    void preview_report_with_an_empty_memo_previews_empty_tables()
    {
        // The run refuses an empty memo with a message, yet one preview is still produced, whose
        // PROGRAM text has an empty value.
        RunFixture f;
        f.editor->TestFile->setText(QStringLiteral("cover.nc"));
        f.editor->MyEditor->load_bytes(QByteArray());
        f.editor->PreviewReportButton->click();
        QCOMPARE(f.messages.texts(), QStringList{"Need File Loaded into Editor"});
        QCOMPARE(f.outputs.size(), 1);
        QCOMPARE(f.outputs[0].texts.first(), QStringLiteral("PROGRAM "));
        QVERIFY(!editor_is_source);

        // With no test file name the run stops earlier: one more message and no second preview.
        f.editor->TestFile->clear();
        f.editor->PreviewReportButton->click();
        QCOMPARE(f.messages.texts().last(), QStringLiteral("Need Filename"));
        QCOMPARE(f.outputs.size(), 1);
        QVERIFY(!editor_is_source);
    }

    void edit_report_opens_the_designer_on_the_test_text()
    {
        // Designer stands in for the real designer, so the template path and the prepared texts
        // can be checked without a window.
        RunFixture f;
        Designer designer;
        f.editor->MyEditor->load_bytes(kMemoProgram);
        f.editor->EditReportButton->click();
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        // The fixture's format names setup.fr3, which is looked for in the data folder.
        QCOMPARE(designer.paths, QStringList{f.data.file(QStringLiteral("setup.fr3"))});
        QCOMPARE(designer.source_during, QList<bool>{false});  // the run has closed its source
        // The prepared report begins with the memo's program, so the designer gets its data from
        // the test text.
        QCOMPARE(designer.texts.first(), QStringLiteral("PROGRAM 2002"));
        QVERIFY(designer.texts.contains(QStringLiteral("T5 S1200")));
        QVERIFY(!editor_is_source);
    }

    // The real designer, on the format's template file.
    void edit_report_opens_the_report_designer_on_the_template()
    {
        // No Designer object here, so the click opens the real designer window.
        RunFixture f;
        f.editor->MyEditor->load_bytes(kMemoProgram);
        QString path;
        // Fires inside the designer's modal loop and finds the visible DesignerWindow among the
        // top-level widgets. It keeps that window's document path and rejects it so the click
        // returns. If no designer is visible, path stays empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* designer = qobject_cast<report::DesignerWindow*>(top); designer && designer->isVisible()) {
                    path = designer->document()->path();
                    designer->reject();
                }
        });
        f.editor->EditReportButton->click();
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(path, f.data.file(QStringLiteral("setup.fr3")));
        QVERIFY(!editor_is_source);
    }

    // Unlike Preview Report, the detail for a missing file is only the path, with no prompt line
    // after it.
    void edit_report_refusals_come_after_the_run_data()
    {
        QTest::addColumn<QString>("report_file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::newRow("empty report setting") << "" << "No report file defined" << "Enter report file name";
        QTest::newRow("missing bare report name") << "gone.fr3" << "Cannot find report file" << "<data>gone.fr3";
    }

    void edit_report_refusals_come_after_the_run()
    {
        QFETCH(QString, report_file);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        RunFixture f;
        Designer designer;
        f.editor->MyEditor->load_bytes(kMemoProgram);
        f.editor->ReportFile->setText(report_file);
        f.editor->EditReportButton->click();
        QCOMPARE(f.messages.texts(), QStringList{text});
        QCOMPARE(f.messages.messages[0].detail, QString(detail).replace(QStringLiteral("<data>"), f.data.path()));
        // Neither refusal opens the designer.
        QVERIFY(designer.paths.isEmpty());
        // The extraction over the test text ran before the refusal.
        QCOMPARE(f.single().record_count(), 1);
        // The single table holds the memo's program number, 2002.
        QCOMPARE(f.single().value(0, QStringLiteral("PROGRAM")), QStringLiteral("2002"));
        QVERIFY(!editor_is_source);
    }

    // The run's complaint about the empty memo does not stop the designer from opening, exactly
    // once.
    void edit_report_with_an_empty_memo_still_opens_the_designer()
    {
        RunFixture f;
        Designer designer;
        f.editor->MyEditor->load_bytes(QByteArray());
        f.editor->EditReportButton->click();
        QCOMPARE(f.messages.texts(), QStringList{"Need File Loaded into Editor"});
        QCOMPARE(designer.paths.size(), 1);
        QVERIFY(!editor_is_source);
    }

    // An exception inside a report button's run still gives the NC file back as the source.
    void a_failing_run_leaves_the_memo_as_source_no_longer()
    {
        // The extra single item in the format makes the run fail. One message is shown and, unlike
        // a refusal after the run, no designer opens.
        RunFixture f(test::run_format_sql()
                     + QStringLiteral("INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, "
                                      "BeginText) VALUES ('MILL', 'NCPATH', 'NCPATH', 2, 'X');\n"));
        Designer designer;
        f.editor->MyEditor->load_bytes(kMemoProgram);
        f.editor->EditReportButton->click();
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(designer.paths.isEmpty());
        // Already clear after the failure, before any other button is pressed.
        QVERIFY(!editor_is_source);
        f.editor->TestFile->setText(QStringLiteral("cover.nc"));
        // A second run through Preview Report adds one more message and again leaves
        // editor_is_source clear.
        f.editor->PreviewReportButton->click();
        QCOMPARE(f.messages.messages.size(), 2);
        QVERIFY(!editor_is_source);
    }

    // The chooser opens at last_report_folder with a filter offering *.fr3. It writes the chosen
    // path into the edit and raises file_settings_changed, and check_for_change then stores the
    // path in the MILL row.
    void report_file_button_takes_the_chosen_template()
    {
        RunFixture f;
        last_report_folder = QStringLiteral("/reports/");
        Dialogs dialogs(QStringLiteral("/reports/sheet.fr3"));
        // Cleared first, so the check below proves the click set it.
        file_settings_changed = false;
        f.editor->ReportFilesButton->click();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].mode, FileDialogRequest::Mode::Open);
        QCOMPARE(dialogs.requests[0].folder, QStringLiteral("/reports/"));
        QVERIFY(dialogs.requests[0].filter.contains(QStringLiteral("*.fr3")));
        QCOMPARE(f.editor->ReportFile->text(), QStringLiteral("/reports/sheet.fr3"));
        QVERIFY(file_settings_changed);
        f.editor->check_for_change();
        QCOMPARE(stored_column(f, "ReportFile"), QStringLiteral("/reports/sheet.fr3"));

        dialogs.answer.clear();  // cancelled: nothing changes
        f.editor->ReportFilesButton->click();
        QCOMPARE(f.editor->ReportFile->text(), QStringLiteral("/reports/sheet.fr3"));
        // check_for_change cleared the flag, and a cancelled choice does not raise it again.
        QVERIFY(!file_settings_changed);
    }

    // The chosen file's bytes replace the memo text, and the memo then counts as unmodified.
    // last_test_folder becomes the file's folder with a trailing slash. No question about the
    // replaced, modified text is asked.
    void test_file_button_loads_the_chosen_program()
    {
        RunFixture f;
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/cover.nc");
        QVERIFY(test::write_file(path, kMemoProgram));
        // A start folder different from the file's own, so the two folder checks below are told
        // apart.
        last_test_folder = QStringLiteral("/start/");
        Dialogs dialogs(path);
        // Modified text beforehand, to show the load replaces it and clears the flag without
        // asking.
        f.editor->MyEditor->load_bytes("CHANGED\r\n");
        f.editor->MyEditor->SetModified(true);
        file_settings_changed = false;
        f.editor->LoadTestNCButton->click();
        QCOMPARE(dialogs.requests[0].folder, QStringLiteral("/start/"));
        QCOMPARE(f.editor->TestFile->text(), path);
        QCOMPARE(f.editor->MyEditor->text_bytes(), kMemoProgram);
        QVERIFY(!f.editor->MyEditor->Modified());
        QCOMPARE(last_test_folder, folder.path() + QLatin1Char('/'));
        QVERIFY(file_settings_changed);
        QVERIFY(f.messages.messages.isEmpty());
    }

    // A Dialogs with no answer returns an empty name, which the button takes as cancelled: the
    // edit and the memo keep their contents.
    void test_file_button_cancelled_or_failed_changes_nothing()
    {
        RunFixture f;
        f.editor->TestFile->setText(QStringLiteral("keep.nc"));
        f.editor->MyEditor->load_bytes("KEEP\r\n");
        Dialogs dialogs;
        f.editor->LoadTestNCButton->click();
        QCOMPARE(f.editor->TestFile->text(), QStringLiteral("keep.nc"));
        QCOMPARE(f.editor->MyEditor->text_bytes(), QByteArray("KEEP\r\n"));

        dialogs.answer = f.data.file(QStringLiteral("no-such.nc"));  // a name that cannot be read
        f.editor->LoadTestNCButton->click();
        // An unreadable file gives one message and leaves both as they were.
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.editor->TestFile->text(), QStringLiteral("keep.nc"));
        QCOMPARE(f.editor->MyEditor->text_bytes(), QByteArray("KEEP\r\n"));
    }

    // Save File As writes the memo to the chosen file and clears the modified flag. The test file,
    // both shown and stored, stays as it was.
    void save_file_as_writes_a_copy_and_keeps_the_test_file()
    {
        RunFixture f;
        // The test file is set and stored first, so the save dialog's proposal can be traced from
        // it: the bare name part.nc, in the data folder.
        f.editor->TestFile->setText(f.data.file(QStringLiteral("part.nc")));
        f.editor->check_for_change();
        const QString stored = stored_column(f, "TestFile");
        f.editor->MyEditor->load_bytes(kMemoProgram);
        f.editor->MyEditor->SetModified(true);
        const QString copy = f.data.file(QStringLiteral("copy.nc"));
        Dialogs dialogs(copy);
        // Triggered as the memo's popup menu would trigger it.
        f.editor->MyEditor->SaveTestFile->trigger();
        QCOMPARE(dialogs.requests[0].mode, FileDialogRequest::Mode::Save);
        QCOMPARE(dialogs.requests[0].proposed_name, QStringLiteral("part.nc"));
        QCOMPARE(dialogs.requests[0].folder, f.data.path());
        QFile written(copy);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), kMemoProgram);
        QVERIFY(!f.editor->MyEditor->Modified());
        QCOMPARE(f.editor->TestFile->text(), f.data.file(QStringLiteral("part.nc")));
        // Writing a copy does not touch the stored TestFile.
        QCOMPARE(stored_column(f, "TestFile"), stored);
        QVERIFY(f.messages.messages.isEmpty());
    }

    // Saving over an existing file asks first. Answering No leaves the file untouched, and Yes
    // overwrites it with the memo.
    void save_file_as_asks_before_replacing_a_file()
    {
        RunFixture f;
        f.editor->MyEditor->load_bytes(kMemoProgram);
        Dialogs dialogs(f.data.file(QStringLiteral("part.nc")));
        // The answer the next question gets.
        f.messages.answer = mrNo;
        f.editor->SaveTestFileClick();
        QCOMPARE(f.messages.texts(), QStringList{"File exists. Overwrite?"});
        QCOMPARE(f.messages.messages[0].kind, 1);
        // Reads part.nc afresh at each call; a file that cannot be opened gives empty bytes, which
        // fails the comparison.
        const auto contents = [&] {
            QFile file(f.data.file(QStringLiteral("part.nc")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Still part.nc's own program after the No.
        QCOMPARE(contents(), test::kPartProgram);

        f.messages.answer = mrYes;
        f.editor->SaveTestFileClick();
        QCOMPARE(contents(), kMemoProgram);
    }

    // The folder chooser starts in the data folder. The chosen folder gets a trailing slash and is
    // stored at once, leaving format_config_changed clear.
    void picture_folder_button_stores_the_chosen_folder()
    {
        RunFixture f;
        Dialogs dialogs(QStringLiteral("/pictures/tools"));
        f.editor->PicturePathButton->click();
        QCOMPARE(dialogs.requests[0].mode, FileDialogRequest::Mode::Folder);
        QCOMPARE(dialogs.requests[0].folder, f.data.path());
        QCOMPARE(f.editor->DefaultPicturePath->text(), QStringLiteral("/pictures/tools/"));
        QCOMPARE(stored_column(f, "DefaultPicturePath"), QStringLiteral("/pictures/tools/"));
        QVERIFY(!format_config_changed);

        // A cancelled choice keeps the folder shown.
        dialogs.answer.clear();
        f.editor->PicturePathButton->click();
        QCOMPARE(f.editor->DefaultPicturePath->text(), QStringLiteral("/pictures/tools/"));
    }

    // The URL opener is replaced for the click and put back before any check, so a failing
    // comparison cannot leave the replacement installed.
    void help_button_opens_the_help_page()
    {
        RunFixture f;
        QList<QUrl> opened;
        const UrlOpener previous = set_url_opener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        f.editor->HelpButton->click();
        set_url_opener(previous);
        QCOMPARE(opened.size(), 1);
        // The expected URL is built by the same two functions from the page's relative name, so
        // this checks which page opens rather than the address format.
        QCOMPARE(opened[0], opener_url(web_help_address(QStringLiteral("Qurlex\\help\\index.htm"))));
    }

    // The dialog is made here with the main window as parent. The timer checks that this very
    // dialog is visible while the click's modal loop runs.
    void export_button_shows_the_import_export_dialog()
    {
        RunFixture f;
        ExchangeDialog dialog(f.main.get());
        bool shown = false;
        when_dialog_opens([&] {
            shown = dialog.isVisible();
            // Ends the modal loop so the click returns.
            dialog.reject();
        });
        f.editor->ExportButton->click();
        QVERIFY(shown);
    }

    // Each row names a button by object name and gives the tag its dialog must carry: 1 for the
    // tools tab, 2 for the items tab.
    void data_link_buttons_open_the_dialog_for_their_item_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tag");
        QTest::newRow("tools tab") << "DataLinkToolButton" << 1;
        QTest::newRow("items tab") << "DataLinkSingleButton" << 2;
    }

    // The button fills the dialog from its tab's item: the name with spaces made underscores, and
    // TagString split at its first '&' into DSN and SQL. Because of that, the ' & 1' inside the
    // tool's SQL stays part of the SQL.
    void data_link_buttons_open_the_dialog_for_their_item()
    {
        QFETCH(QString, button);
        QFETCH(int, tag);
        RunFixture f;
        DataLinkDialog dialog(f.main.get());
        f.editor->ToolDescription->setText(QStringLiteral("TOOL NO"));
        f.editor->SingleDescription->setText(QStringLiteral("PART NAME"));
        f.editor->DataLinkToolButton->TagString = QStringLiteral("tools.dsn&SELECT a FROM t WHERE n = {V} & 1");
        f.editor->DataLinkSingleButton->TagString = QStringLiteral("parts.dsn&SELECT b FROM p");
        QString label, dsn, sql;
        int dialog_tag = -1, dsn_tag = -1;
        when_dialog_opens([&] {
            label = dialog.FieldNameLabel->text();
            dsn = dialog.DSNTextbox->text();
            sql = dialog.SQLTextbox->text();
            // Both the dialog and its DSN box take the button's tag.
            dialog_tag = dialog.Tag;
            dsn_tag = dialog.DSNTextbox->Tag;
            dialog.reject();
        });
        // Looked up by the object name in the data row.
        f.editor->findChild<QPushButton*>(button)->click();
        QCOMPARE(dialog_tag, tag);
        QCOMPARE(dsn_tag, tag);
        if (tag == 1) {
            QCOMPARE(label, QStringLiteral("TOOL_NO"));
            QCOMPARE(dsn, QStringLiteral("tools.dsn"));
            QCOMPARE(sql, QStringLiteral("SELECT a FROM t WHERE n = {V} & 1"));
        } else {
            QCOMPARE(label, QStringLiteral("PART_NAME"));
            QCOMPARE(dsn, QStringLiteral("parts.dsn"));
            QCOMPARE(sql, QStringLiteral("SELECT b FROM p"));
        }
        // Closing the dialog by its close icon writes nothing back.
        QCOMPARE(f.editor->DataLinkToolButton->TagString,
                 QStringLiteral("tools.dsn&SELECT a FROM t WHERE n = {V} & 1"));
    }
};

// Supplies the application object and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormatButtons)
#include "test_formatbuttons.moc"
