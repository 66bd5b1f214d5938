// Preview and Print of the main window from the NC file to the prepared pages: the extraction
// over a small program, the format's template prepared on the result tables, every refusal in
// the order a run meets it, and the report component's dataset bridges.

#include "app/RunFixture.h"
#include "extraction/ResultTables.h"
#include "files/FilePaths.h"
#include "formatwindow/FormatWindow.h"
#include "report/PreparedReport.h"
#include "reportwindows/PreviewWindow.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "windows/MainWindow.h"
#include "windows/ReportOutput.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace qurlex;
using qurlex::test::RunFixture;

namespace {

const QStringList kPartTexts{"PROGRAM 1001", "FILE part.nc", "T1 S8000", "T2 S2200",
                             "NOTES BRACKET\r\nT1 FLAT END MILL"};

// A page setup dialog whose user turns the paper to landscape.
class LandscapeSetup : public report::SystemPreviewDialogs {
public:
    // Returning true reports the dialog as accepted after the printer has been turned to
    // landscape. The preview needs that acceptance before it prepares the pages again, which takes
    // the first page from 210 by 297 mm to 297 by 210 mm.
    bool page_setup_dialog(QWidget*, QPrinter& printer) override
    {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    }
};

// Counts as readable only when the open succeeds and the one-byte read does not return -1. An
// empty file that opens reads 0 bytes and so still counts as readable.
bool readable(const QString& path)
{
    QFile file(path);
    char byte;
    return file.open(QIODevice::ReadOnly) && file.read(&byte, 1) >= 0;
}

// A real left click through QTest, so the button's clicked signal fires just as it would for a
// user.
void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs `action` on the real preview window as soon as it is open, then closes the window.
void when_preview_opens(std::function<void(report::PreviewWindow&)> action)
{
    // A zero timeout runs the lambda on a later pass of the event loop, so the click's handler
    // must keep a loop running while the preview is visible for it to be found. The action is
    // moved in because the parameter dies when this function returns.
    QTimer::singleShot(0, [action = std::move(action)] {
        // Only a visible PreviewWindow gets the action; hidden ones and other top-level widgets
        // are passed over.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<report::PreviewWindow*>(top); window && window->isVisible()) {
                action(*window);
                // Closing after the action ends the preview, so the click that opened it can
                // return to the test.
                window->close();
            }
    });
}

QStringList shown_texts(const report::PreviewWindow& window)
{
    // pages() gives the base page type, and only a PreparedReport has memo texts. Any other type
    // yields a marker entry, so a comparison fails with a readable value instead of a null
    // dereference.
    const auto* pages = dynamic_cast<const report::PreparedReport*>(&window.pages());
    return pages ? test::memo_texts(*pages) : QStringList{QStringLiteral("<not a prepared report>")};
}

// Puts `opener` in place of the designer for the life of the object.
class FakeDesigner {
public:
    // set_designer_opener hands back the opener it replaced, which the destructor puts back. A
    // QVERIFY that returns early from a test still restores it.
    explicit FakeDesigner(DesignerOpener opener) : previous_(set_designer_opener(std::move(opener))) {}
    ~FakeDesigner() { set_designer_opener(previous_); }

private:
    DesignerOpener previous_;
};

}  // namespace

class TestRun : public QObject {
    Q_OBJECT

private slots:
    // A bare NC name is resolved against the data folder. One preview output must carry the
    // document name and the memo texts. The run leaves the flag editor_is_source cleared.
    void preview_shows_the_format_report_on_the_extracted_values()
    {
        RunFixture f;
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));  // a bare name lies in the data folder
        click(f.main->PreviewButton);
        // The joined message texts become the failure text, so an unexpected refusal shows which
        // message came.
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.outputs.size(), 1);
        QCOMPARE(f.outputs[0].how, QStringLiteral("preview"));
        QCOMPARE(f.outputs[0].document_name, QStringLiteral("part.nc"));
        QCOMPARE(f.outputs[0].texts, kPartTexts);
        // The tool table keeps the two records from T1 and T2 after the preview, so the tables
        // still hold the run's values once it is shown.
        QCOMPARE(f.tools().record_count(), 2);
        QVERIFY(!editor_is_source);
    }

    void print_sends_the_pages_to_the_printer_without_a_preview()
    {
        RunFixture f;
        // A full path in the file field is used as it stands, with no data-folder prefix.
        f.main->FilenameEdit->setText(f.data.file(QStringLiteral("part.nc")));  // a full name as it stands
        click(f.main->PrintButton);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QCOMPARE(f.outputs.size(), 1);
        QCOMPARE(f.outputs[0].how, QStringLiteral("print"));
        QCOMPARE(f.outputs[0].texts, kPartTexts);
    }

    void a_report_file_with_a_folder_is_read_where_it_names()
    {
        RunFixture f;
        QTemporaryDir elsewhere;
        const QString path = elsewhere.path() + QStringLiteral("/sheet.fr3");
        // The template is copied into a separate temporary folder before being removed from the
        // data folder. A passing run therefore can only have read the path named in ReportFile.
        QVERIFY(QFile::copy(f.data.file(QStringLiteral("setup.fr3")), path));
        QFile::remove(f.data.file(QStringLiteral("setup.fr3")));
        f.editor->ReportFile->setText(path);
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        click(f.main->PreviewButton);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.outputs.size(), 1);
    }

    // Each refusal of a run, with whether the extraction had run when it came.
    void refusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("nc_name");
        QTest::addColumn<bool>("format_selected");
        QTest::addColumn<QString>("report_file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");  // "<data>" stands for the data folder
        QTest::addColumn<bool>("extracted");

        // Rows follow the order a run meets its checks: NC file name, format choice, NC file
        // existence, then report file. Print and preview word the empty-name refusal differently
        // ("Need File Name" against "Need Filename").
        const QString setup = QStringLiteral("setup.fr3");
        QTest::newRow("print with an empty file name")
            << "PrintButton" << "" << true << setup << "Need File Name" << "" << false;
        QTest::newRow("preview with an empty file name")
            << "PreviewButton" << "" << true << setup << "Need Filename" << "" << false;
        QTest::newRow("preview without a format")
            << "PreviewButton" << "part.nc" << false << setup << "Need to choose format" << "" << false;
        QTest::newRow("print without a format")
            << "PrintButton" << "part.nc" << false << setup << "Need to choose format" << "" << false;
        // A bare missing name is reported with the data-folder path put before it, behind the
        // "Parameter: " line and a CRLF.
        QTest::newRow("preview of a missing NC file")
            << "PreviewButton" << "gone.nc" << true << setup << "Filename Not Found" << "Parameter: \r\n<data>gone.nc"
            << false;
        QTest::newRow("print of a missing NC file")
            << "PrintButton" << "/no/such/folder/gone.nc" << true << setup << "Filename Not Found"
            << "Parameter: \r\n/no/such/folder/gone.nc" << false;
        // The report-file checks come after the extraction, so these rows expect one extracted
        // record in the single table.
        QTest::newRow("preview with an empty report setting")
            << "PreviewButton" << "part.nc" << true << "" << "Cannot Find Report File" << "No Report file in Settings"
            << true;
        QTest::newRow("print with an empty report setting")
            << "PrintButton" << "part.nc" << true << "" << "Cannot Find Report File" << "No Report file in Settings"
            << true;
        QTest::newRow("preview with a missing bare report name")
            << "PreviewButton" << "part.nc" << true << "nothere.fr3" << "Cannot Find Report File" << "<data>nothere.fr3"
            << true;
        // "/tmp/" names a folder, not a file, and is refused the same way as a missing template.
        QTest::newRow("print with a report name naming a folder")
            << "PrintButton" << "part.nc" << true << "/tmp/" << "Cannot Find Report File" << "/tmp/" << true;
    }

    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, nc_name);
        QFETCH(bool, format_selected);
        QFETCH(QString, report_file);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(bool, extracted);
        RunFixture f;
        if (!format_selected)
            f.main->FormatComboBox->setCurrentIndex(-1);
        f.editor->ReportFile->setText(report_file);
        f.main->FilenameEdit->setText(nc_name);
        // Whatever the fixture's setup reported is dropped, so only the message caused by the
        // click is compared.
        f.messages.messages.clear();
        // The button is looked up by the object name the row gives, so one test body serves both
        // Print and Preview.
        click(f.main->findChild<QPushButton*>(button));
        QCOMPARE(f.messages.texts(), QStringList{text});
        // The data folder's path is put in place of "<data>" with no separator added. With a data
        // folder of "/d/", the row's "<data>gone.nc" becomes "/d/gone.nc".
        QCOMPARE(f.messages.messages[0].detail, QString(detail).replace(QStringLiteral("<data>"), f.data.path()));
        QCOMPARE(f.messages.messages[0].kind, 0);
        QVERIFY(f.outputs.isEmpty());
        // One single-table record appears only when the extraction ran before the refusal. Its
        // PROGRAM value of 1001 shows it came from part.nc.
        QCOMPARE(f.single().record_count(), extracted ? 1 : 0);
        if (extracted)
            QCOMPARE(f.single().value(0, QStringLiteral("PROGRAM")), QStringLiteral("1001"));
    }

    // The preview redefines the result tables before it checks anything; the print only after.
    void preview_refusal_leaves_redefined_empty_tables_and_print_refusal_leaves_them_alone()
    {
        RunFixture f;
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        click(f.main->PreviewButton);
        // A successful preview first fills the tables, so the later checks can tell "left alone"
        // from "cleared".
        QCOMPARE(f.single().record_count(), 1);

        f.main->FilenameEdit->clear();
        click(f.main->PrintButton);
        QCOMPARE(f.messages.texts(), QStringList{"Need File Name"});
        // The print refusal comes before any table is touched, so both tables still hold the
        // earlier run's records.
        QCOMPARE(f.single().record_count(), 1);
        QCOMPARE(f.tools().record_count(), 2);

        click(f.main->PreviewButton);
        // Messages are not cleared between clicks, so the second refusal is appended after the
        // first.
        QCOMPARE(f.messages.texts(), (QStringList{"Need File Name", "Need Filename"}));
        QVERIFY(f.single().is_open());
        QVERIFY(f.single().has_field(QStringLiteral("PROGRAM")));
        // After the preview refusal, the single table is open and has its PROGRAM field but no
        // records. The tool table is likewise open and empty.
        QCOMPARE(f.single().record_count(), 0);
        QVERIFY(f.tools().is_open());
        QCOMPARE(f.tools().record_count(), 0);
    }

    // A source that cannot be opened shows its own message; the report still runs, on empty tables.
    void an_nc_file_that_cannot_be_read_still_gives_the_report()
    {
        RunFixture f;
        QString path = f.data.file(QStringLiteral("locked.nc"));
        QVERIFY(test::write_file(path, test::kPartProgram));
        // Empty permissions remove every read bit from the file.
        QFile::setPermissions(path, QFileDevice::Permissions());
        if (readable(path))  // root reads it all the same; a kernel file that refuses reading does not
            path = QStringLiteral("/proc/self/clear_refs");
        // When neither the locked copy nor the kernel file gives an existing file that refuses
        // reading, the test cannot make its case and is skipped.
        if (!QFileInfo(path).isFile() || readable(path))
            QSKIP("no file here that exists and cannot be read");
        f.main->FilenameEdit->setText(path);
        click(f.main->PreviewButton);
        QCOMPARE(f.messages.texts(), QStringList{"Can't Open File"});
        QVERIFY2(f.messages.messages[0].detail.contains(path), qPrintable(f.messages.messages[0].detail));
        // The open failure is only reported, and the report is still prepared and output once.
        QCOMPARE(f.outputs.size(), 1);
        // "PROGRAM " with its trailing space is the template's program line with an empty value.
        // The extraction filled nothing.
        QVERIFY(f.outputs[0].texts.contains(QStringLiteral("PROGRAM ")));
        QCOMPARE(f.single().record_count(), 0);
    }

    void an_empty_nc_file_gives_the_report_without_values()
    {
        RunFixture f;
        QVERIFY(test::write_file(f.data.file(QStringLiteral("empty.nc")), QByteArray()));
        f.main->FilenameEdit->setText(QStringLiteral("empty.nc"));
        click(f.main->PreviewButton);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.outputs.size(), 1);
        // With no program text, the first memo is the program line with an empty value. No tool
        // line such as "T1 S8000" appears.
        QCOMPARE(f.outputs[0].texts.first(), QStringLiteral("PROGRAM "));
        QVERIFY(!f.outputs[0].texts.contains(QStringLiteral("T1 S8000")));
    }

    // A template the engine cannot read is reported with the engine's text; nothing is shown.
    void a_broken_template_shows_the_engine_text()
    {
        RunFixture f;
        // Unclosed XML makes the template unloadable, so the refusal comes from preparing rather
        // than from finding the file.
        QVERIFY(test::write_file(f.data.file(QStringLiteral("setup.fr3")), "<TfrxReport><unclosed"));
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        click(f.main->PreviewButton);
        QCOMPARE(f.messages.texts(), QStringList{"Cannot Prepare Report"});
        QVERIFY(!f.messages.messages[0].detail.isEmpty());
        QVERIFY(f.outputs.isEmpty());
    }

    // A failed print is never a silent success.
    void a_print_the_printer_refuses_is_reported()
    {
        RunFixture f;
        // The fixture's printer fails with this text, and the test expects the text passed on
        // unchanged as the message detail.
        f.printer_error = QStringLiteral("No printer installed");
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        click(f.main->PrintButton);
        QCOMPARE(f.messages.texts(), QStringList{"Cannot Print Report"});
        QCOMPARE(f.messages.messages[0].detail, QStringLiteral("No printer installed"));
    }

    // The real default-printer path on a machine without any printer.
    void printing_with_no_printer_installed_says_so()
    {
        // On a machine with any printer the real print would reach a queue, so the test only runs
        // where none is installed.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is installed here; printing to it is the print queue test's job");
        RunFixture f;
        // An empty function takes the fixture's recorded printing out of the way, so the print
        // goes the default way and meets the missing printer.
        set_pages_printer({});
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        click(f.main->PrintButton);
        QCOMPARE(f.messages.texts(), QStringList{"Cannot Print Report"});
        QCOMPARE(f.messages.messages[0].detail, QStringLiteral("No printer installed"));
    }

    // An error inside the run ends the action with a message and leaves no flag behind.
    void an_error_in_the_run_ends_the_action_with_a_message()
    {
        // A single item named like a fixed field of SingleItemsTable breaks its rebuild.
        RunFixture f(test::run_format_sql()
                     + QStringLiteral("INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, "
                                      "BeginText) VALUES ('MILL', 'NCPATH', 'NCPATH', 2, 'X');\n"));
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        click(f.main->PreviewButton);
        // Exactly one message is shown, and no output is produced for the failed run.
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.outputs.isEmpty());
        QVERIFY(!editor_is_source);
    }

    // The real preview window: it opens at the paper's own size, and its page setup prepares the
    // report again on the chosen paper.
    void the_preview_window_prepares_again_for_a_page_setup()
    {
        RunFixture f;
        // An empty shower lets the real preview window open in place of the fixture's recorded
        // output.
        set_pages_shower({});
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        QSizeF before, after;
        int zoom = 0;
        QString title;
        when_preview_opens([&](report::PreviewWindow& window) {
            zoom = window.zoom_percent();
            title = window.windowTitle();
            before = window.pages().page_size_mm(0);
            window.set_dialogs(std::make_unique<LandscapeSetup>());
            // page_setup with LandscapeSetup accepts a landscape page, so the pages read back
            // afterwards are the ones prepared again.
            window.page_setup();
            after = window.pages().page_size_mm(0);
        });
        click(f.main->PreviewButton);
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(zoom, 100);
        QVERIFY(title.contains(QStringLiteral("part.nc")));
        // The page size is in millimetres: A4 portrait before the page setup, the same sheet
        // turned after it.
        QCOMPARE(before.toSize(), QSize(210, 297));
        QCOMPARE(after.toSize(), QSize(297, 210));
    }

    // The preview's Edit opens the designer on the run's template with the three tables; what the
    // designer saves is shown at once in the same window, on the template's own paper.
    void the_preview_shows_what_the_designer_saved()
    {
        RunFixture f;
        set_pages_shower({});
        const QString template_path = f.data.file(QStringLiteral("setup.fr3"));
        QStringList opened;
        QList<QWidget*> parents;
        QStringList fields_seen;
        bool save = true;
        // The fake designer records the path, parent and tool fields each time it runs. When save
        // is set, it rewrites the template so "PROGRAM [" becomes "JOB [", which turns the first
        // memo "PROGRAM 1001" into "JOB 1001". A failing QVERIFY inside it only returns from the
        // lambda, but the failure is still recorded.
        FakeDesigner designer([&](ReportComponent& component, const QString& path, QWidget* parent) {
            opened << path;
            parents << parent;
            fields_seen << component.frxToolTable.field_names().join(QLatin1Char(','));
            if (save) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray changed = file.readAll().replace("PROGRAM [", "JOB [");
                file.close();
                QVERIFY(test::write_file(path, changed));
            }
        });
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        bool edit_visible = false;
        QWidget* preview = nullptr;
        QStringList before, after_save, after_no_save;
        QSizeF paper;
        // Page objects are compared by address, which tells a new preparation from the pages
        // already shown.
        const report::ReportPages* shown_saved = nullptr;
        const report::ReportPages* shown_unsaved = nullptr;
        when_preview_opens([&](report::PreviewWindow& window) {
            preview = &window;
            auto* edit = window.findChild<QAction*>(QStringLiteral("EditAction"));
            edit_visible = edit && edit->isVisible();
            before = shown_texts(window);
            // Without the action there is nothing more to drive. The edit_visible check then fails
            // after the click.
            if (!edit)
                return;
            edit->trigger();
            after_save = shown_texts(window);
            paper = window.pages().page_size_mm(0);
            shown_saved = &window.pages();
            save = false;  // the user closes the designer without saving
            edit->trigger();
            after_no_save = shown_texts(window);
            shown_unsaved = &window.pages();
        });
        click(f.main->PreviewButton);
        QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(" | ")));
        QVERIFY(edit_visible);
        QCOMPARE(before, kPartTexts);
        // The designer ran twice, both times on the data folder's template and parented to the
        // preview window.
        QCOMPARE(opened, (QStringList{template_path, template_path}));
        QCOMPARE(parents, (QList<QWidget*>{preview, preview}));
        // The tool table already holds the run's fields when the designer opens: "TOOL,SPEED".
        QCOMPARE(fields_seen.value(0), QStringLiteral("TOOL,SPEED"));
        QStringList expected = kPartTexts;
        expected[0] = QStringLiteral("JOB 1001");
        QCOMPARE(after_save, expected);
        QCOMPARE(paper.toSize(), QSize(210, 297));
        QCOMPARE(after_no_save, expected);
        QCOMPARE(shown_unsaved, shown_saved);  // nothing saved: nothing prepared again
        // The component holds the template as saved.
        QVERIFY(report_component().frxReport1.PrepareReport());
        QCOMPARE(test::memo_texts(*report_component().frxReport1.prepared()), expected);
    }

    // A designer that leaves the template unreadable: the engine's text, and the pages stay.
    void a_template_saved_unreadable_keeps_the_preview()
    {
        RunFixture f;
        set_pages_shower({});
        // This designer always leaves broken XML behind, so preparing after Edit fails inside the
        // open preview.
        FakeDesigner designer([](ReportComponent&, const QString& path, QWidget*) {
            QVERIFY(test::write_file(path, "<TfrxReport><unclosed"));
        });
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        QStringList after;
        when_preview_opens([&](report::PreviewWindow& window) {
            if (auto* edit = window.findChild<QAction*>(QStringLiteral("EditAction")))
                edit->trigger();
            after = shown_texts(window);
        });
        click(f.main->PreviewButton);
        QCOMPARE(f.messages.texts(), QStringList{"Cannot Prepare Report"});
        QVERIFY(!f.messages.messages[0].detail.isEmpty());
        // The failed preparation leaves the earlier pages shown, so the preview keeps the texts of
        // the first run.
        QCOMPARE(after, kPartTexts);
    }

    void bridges_read_the_result_tables_by_their_report_names()
    {
        RunFixture f;
        f.main->FilenameEdit->setText(QStringLiteral("part.nc"));
        click(f.main->PreviewButton);
        ReportComponent& component = report_component();
        // The report component belongs to the editor and is named frxReport1. Each of its three
        // bridges exposes a result table under the name the template uses.
        QCOMPARE(component.parent(), static_cast<QObject*>(f.editor));
        QCOMPARE(component.objectName(), QStringLiteral("frxReport1"));
        QCOMPARE(component.frxSingleTable.user_name(), QStringLiteral("Single Table"));
        QCOMPARE(component.frxToolTable.user_name(), QStringLiteral("Tool Table"));
        QCOMPARE(component.frxListTable.user_name(), QStringLiteral("List Table"));
        QCOMPARE(component.frxToolTable.field_names(), (QStringList{"TOOL", "SPEED"}));
        QCOMPARE(component.frxToolTable.record_count(), 2);
        // Field lookup ignores case, so "speed" finds SPEED. Record 1 is the second tool, T2 with
        // speed 2200.
        QCOMPARE(component.frxToolTable.value(1, QStringLiteral("speed")), QStringLiteral("2200"));
        // Record 2 lies past the two tool records and reads as an empty string.
        QCOMPARE(component.frxToolTable.value(2, QStringLiteral("SPEED")), QString());
        QCOMPARE(component.frxSingleTable.value(0, QStringLiteral("NCFileName")), QStringLiteral("part.nc"));
        // The report leaves its tables open; a closed table reads as a closed dataset.
        QVERIFY(f.tools().is_open());
        // Closing the table behind the bridge makes the bridge report closed, no records and no
        // fields. It does not keep the last values.
        f.tools().close();
        QVERIFY(!component.frxToolTable.is_open());
        QCOMPARE(component.frxToolTable.record_count(), 0);
        QVERIFY(component.frxToolTable.field_names().isEmpty());
        QCOMPARE(&report_component(), &component);  // one component for both windows
    }
};

QTEST_MAIN(TestRun)
#include "test_run.moc"
