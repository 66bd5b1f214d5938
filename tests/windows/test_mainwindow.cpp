// The main window driven as a user would: the format list, Edit, New, Delete, the NC file name,
// the menu; and the combo-box adapter under the core routines.

#include "store/FormatFixture.h"
#include "store/FormatList.h"
#include "store/ProgramSettings.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"
#include "windows/AboutBox.h"
#include "windows/ComboDropdown.h"
#include "windows/FileDialogs.h"
#include "windows/MainWindow.h"
#include "windows/NewFormatDialog.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace qurlex;

namespace {

// A settings database with some formats, the data module, a fake format window and a main
// window created on them.
class Window {
public:
    // Construction order matters. The program globals are reset and pointed at this fixture's data
    // folder, settings module and fake format view before any rows are inserted. Formats are then
    // inserted in list order. The optional `before` step runs last, so the MainWindow built below
    // sees the final database and files at start-up.
    explicit Window(const QStringList& formats = {}, const std::function<void(Window&)>& before = {},
                    const QStringList& parameters = {})
    {
        // Clears program state left over from an earlier test before this fixture sets its own
        // globals.
        reset_program_state();
        user_data_path = data.path();
        settings_tables = &module;
        format_view = &editor;
        for (const QString& name : formats)
            exec(QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES (?)"), {name});
        if (before)
            before(*this);
        // The window is built only after `before` may have written a settings file or extra rows,
        // so its start-up reads them. `parameters` reach it as command-line arguments, for example
        // "/Nlathe".
        form = std::make_unique<MainWindow>(parameters);
    }
    ~Window()
    {
        // The window goes first, while format_view and the dialog pointer still name live objects.
        // The globals are cleared afterwards so no later test reaches this fixture's members.
        form.reset();
        format_view = nullptr;
        the_new_format_dialog = nullptr;
        reset_program_state();
    }
    // Runs one prepared statement on the settings connection, binding `values` by position. A
    // failing statement records a test failure that names the SQL.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(module.SettingsConnection());
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        QVERIFY2(query.exec(), qPrintable(sql));
    }
    // Counts one format's rows in `table`. The table name is formatted into the SQL, but the
    // format name is bound, so names holding quotes or semicolons are matched literally.
    int rows(const QString& table, const QString& format)
    {
        QSqlQuery query(module.SettingsConnection());
        query.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE FormatName = ?").arg(table));
        query.addBindValue(format);
        query.exec();
        query.next();
        return query.value(0).toInt();
    }
    // Gives a format one row in each of the three item tables, so the delete and copy tests can
    // check every table.
    void add_items(const QString& format)
    {
        for (const char* table : {"ToolSettings", "SingleSettings", "ListSettings"})
            exec(QStringLiteral("INSERT INTO %1 (FormatName, Description, ReportField, SeqOrder) VALUES (?, 'A', 'A', 1)")
                     .arg(table),
                 {format});
    }
    // Reads back the combo box texts in display order, for comparing the whole list at once.
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < form->FormatComboBox->count(); ++i)
            out << form->FormatComboBox->itemText(i);
        return out;
    }
    template <typename T>
    T* child(const char* name) const
    {
        // Finds a child widget of the window by object name and type; the result is null when
        // nothing matches.
        return form->findChild<T*>(QLatin1String(name));
    }

    test::TempDataFolder data;
    // `data` is declared before `module`, so the temporary folder exists when the settings tables
    // open on its path.
    SettingsTables module{nullptr, data.path()};
    test::FakeFormatView editor;
    std::unique_ptr<MainWindow> form;
};

// Runs `action` inside the next modal dialog's event loop.
void when_dialog_opens(std::function<void()> action)
{
    // A zero-delay timer fires once control next enters an event loop. Called just before the
    // click that opens a modal dialog, the action therefore runs while that dialog is showing.
    QTimer::singleShot(0, std::move(action));
}

// The four tables a whole format lives in, checked row by row by the delete and copy tests.
const QStringList kAllTables{"FormatSettings", "ToolSettings", "SingleSettings", "ListSettings"};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void controls_carry_their_names_and_texts()
    {
        Window w;
        MainWindow& f = *w.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("QurLex"));
        // The size of the central widget is checked, not the size of the whole window with its
        // menu.
        QCOMPARE(f.centralWidget()->size(), QSize(456, 259));
        QCOMPARE(w.child<QLabel>("Label1")->text(), QStringLiteral("Extract Tool List"));
        QCOMPARE(w.child<QLabel>("Label1")->font().pointSize(), 20);
        QCOMPARE(w.child<QGroupBox>("GroupBox1")->title(), QStringLiteral("Format"));
        QCOMPARE(w.child<QGroupBox>("GroupBox2")->title(), QStringLiteral("Source"));
        QVERIFY(w.child<QComboBox>("FormatComboBox"));
        const QList<QPair<const char*, QString>> buttons{{"EditButton", "Edit"},       {"NewButton", "New"},
                                                         {"DeleteButton", "Delete"},   {"PreviewButton", "Preview"},
                                                         {"PrintButton", "Print"},     {"CloseButton", "Close"}};
        for (const auto& [name, text] : buttons) {
            QPushButton* button = w.child<QPushButton>(name);
            QVERIFY2(button, name);
            QCOMPARE(button->text(), text);
        }
        QCOMPARE(w.child<QLabel>("Label2")->text(), QStringLiteral("Filename"));
        QVERIFY(w.child<QLineEdit>("FilenameEdit")->acceptDrops());
        QVERIFY(w.child<QToolButton>("FileNameButton"));
        QCOMPARE(w.child<QToolButton>("RemoteButton")->toolTip(), QStringLiteral("Remote"));
        // The file name edit draws its text in opaque black.
        QCOMPARE(f.FilenameEdit->palette().color(QPalette::Text), QColor(0xFF000000u));
    }

    void hidden_controls_and_source_choice()
    {
        Window w;
        w.form->show();
        // Both source radio buttons exist and hold the source choice, yet stay hidden while the
        // window is shown.
        QVERIFY(!w.form->MorvikRadio->isVisible());
        QVERIFY(!w.form->FileNameRadio->isVisible());
        QVERIFY(w.form->MorvikRadio->isChecked());  // no settings file: MorvikSource defaults to true
        QCOMPARE(w.form->MorvikRadio->text(), QStringLiteral("Morvik Editor"));
        QCOMPARE(w.form->FileNameRadio->text(), QStringLiteral("File Name:"));
        QVERIFY(!w.form->RemoteButton->isVisible());
        QVERIFY(w.form->Label2->isVisible());
        QVERIFY(w.form->FilenameEdit->isVisible());
    }

    void menu_items_and_shortcuts()
    {
        Window w;
        // Separators are skipped, so only the four item texts are compared.
        const QList<QAction*> actions = w.form->MainMenu1->actions();
        QStringList texts;
        for (QAction* a : actions)
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts, (QStringList{"About", "Help", "Report Help", "Quit"}));
        QCOMPARE(w.form->MenuHelp->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QCOMPARE(w.form->MenuQuit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    }

    void formats_listed_in_id_order_first_selected()
    {
        Window w({}, [](Window& b) {
            // The IDs run against both name order and insertion order. IDs 5, 6 and 7 give B, C,
            // A, which only ordering by ID produces.
            b.exec(QStringLiteral("INSERT INTO FormatSettings (ID, FormatName) VALUES (5, 'B'), (7, 'A'), (6, 'C')"));
        });
        QCOMPARE(w.listed(), (QStringList{"B", "C", "A"}));
        QCOMPARE(w.form->FormatComboBox->currentIndex(), 0);
        QCOMPARE(get_current_format_name(), QStringLiteral("B"));
        QCOMPARE(main_view, static_cast<MainWindowView*>(w.form.get()));
        QVERIFY(w.editor.loads.isEmpty());  // no format window yet: nothing displayed
    }

    void empty_database_gives_empty_list()
    {
        Window w;
        QCOMPARE(w.form->FormatComboBox->count(), 0);
        // With no rows the combo box has no current item, so its index is -1.
        QCOMPARE(w.form->FormatComboBox->currentIndex(), -1);
    }

    void start_format_data()
    {
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("selected");
        // The remembered name is matched without regard to case: "lathe" selects "LATHE" at index
        // 1. A name that is no longer listed, or no name at all, falls back to the first item. An
        // empty list leaves -1.
        QTest::newRow("remembered format found without case") << QStringList{"MILL", "LATHE"} << "lathe" << 1;
        QTest::newRow("remembered format gone: first selected") << QStringList{"MILL", "LATHE"} << "DRILL" << 0;
        QTest::newRow("nothing remembered: first selected") << QStringList{"MILL", "LATHE"} << "" << 0;
        QTest::newRow("empty list selects nothing") << QStringList{} << "MILL" << -1;
    }

    void start_format()
    {
        QFETCH(QStringList, formats);
        QFETCH(QString, remembered);
        QFETCH(int, selected);
        Window w(formats);
        // Clears the selection made at start-up, so select_start_format alone decides the index.
        w.form->FormatComboBox->setCurrentIndex(-1);
        w.form->last_format_name = remembered;
        w.form->select_start_format();
        QCOMPARE(w.form->FormatComboBox->currentIndex(), selected);
    }

    void remembered_format_is_selected_and_saved_on_close()
    {
        Window w({"MILL", "LATHE"}, [](Window& b) {
            // Writes the settings file into the data folder before the window exists, with CRLF
            // line ends. LastFormat in lowercase still selects LATHE, and MorvikSource=0 checks
            // the file-name radio.
            QFile ini(b.data.file(QStringLiteral("Qurlex.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Qurlex]\r\nLastFormat=lathe\r\nMorvikSource=0\r\n");
        });
        QCOMPARE(get_current_format_name(), QStringLiteral("LATHE"));
        QVERIFY(w.form->FileNameRadio->isChecked());
        // The current format changes to MILL after start-up. The saved last_format then shows that
        // the value current at close time is stored, not the remembered one.
        w.form->FormatComboBox->setCurrentIndex(0);
        w.form->show();
        // Closing the window is what writes the settings read back below.
        w.form->close();
        const ProgramSettings saved = read_program_settings();
        QCOMPARE(saved.last_format, QStringLiteral("MILL"));
        QCOMPARE(saved.morvik_source, false);
    }

    void command_line_format_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("remote_hidden");
        // Any parameter turns batch mode on. "/N" followed by a name selects that format without
        // regard to case. An unknown name leaves the first format selected, clears
        // batch_format_found, records a message and leaves the Remote button not hidden.
        QTest::newRow("no parameters") << QStringList{} << "MILL" << true << true;
        QTest::newRow("/N names a listed format") << QStringList{"/Nlathe"} << "LATHE" << true << true;
        QTest::newRow("/N names an unknown format: creation ends")
            << QStringList{"/NDRILL"} << "MILL" << false << false;
    }

    void command_line_format()
    {
        QFETCH(QStringList, parameters);
        QFETCH(QString, selected);
        QFETCH(bool, found);
        QFETCH(bool, remote_hidden);
        // The recorder is created before the Window, so messages shown during the window's
        // start-up are caught.
        test::RecordingMessenger recorder;
        Window w({"MILL", "LATHE"}, {}, parameters);
        QCOMPARE(get_current_format_name(), selected);
        QCOMPARE(batch_mode, !parameters.isEmpty());
        QCOMPARE(batch_format_found, found);
        QCOMPARE(recorder.messages.isEmpty(), found);
        QCOMPARE(w.form->RemoteButton->isHidden(), remote_hidden);
    }

    // The fake view records in `loads` each format name the window sends it. A load happens only
    // while settings_form_ready is true and displaying is false.
    void format_change_loads_only_when_ready_and_not_displaying()
    {
        Window w({"MILL", "LATHE", "DRILL"});
        QComboBox* combo = w.form->FormatComboBox;
        combo->setCurrentIndex(1);
        QVERIFY(w.editor.loads.isEmpty());  // format window not ready yet

        settings_form_ready = true;
        combo->setCurrentIndex(2);
        QCOMPARE(w.editor.loads, QStringList{"DRILL"});
        {
            // FlagGuard holds `displaying` only for this block, so the change to index 0 loads
            // nothing; later changes load again.
            FlagGuard lock(displaying);
            combo->setCurrentIndex(0);
        }
        QCOMPARE(w.editor.loads, QStringList{"DRILL"});
        combo->setCurrentIndex(1);
        QCOMPARE(w.editor.loads, (QStringList{"DRILL", "LATHE"}));
    }

    void delete_answered_yes_removes_exactly_that_format()
    {
        // The name holds a quote, a semicolon and an SQL comment. Deletion must match it
        // literally: only that format's rows go, and the ToolSettings rows of MILL and LATHE
        // survive.
        const QString odd = QStringLiteral("It's; DELETE FROM ToolSettings; --");
        Window w({"MILL", odd, "LATHE"});
        for (const QString& name : {QStringLiteral("MILL"), odd, QStringLiteral("LATHE")})
            w.add_items(name);
        settings_form_ready = true;
        w.form->FormatComboBox->setCurrentIndex(1);
        // Drops the load caused by selecting index 1, so only the load after deletion is counted.
        w.editor.loads.clear();
        test::RecordingMessenger recorder;
        // A Yes answer to the confirmation lets the deletion go ahead.
        recorder.answer = mrYes;

        QTest::mouseClick(w.form->DeleteButton, Qt::LeftButton);

        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].text, QStringLiteral("Do you want to delete format "));
        // The detail puts the name in single quotes and doubles the inner quote, so It's shows as
        // 'It''s; ...'.
        QCOMPARE(recorder.messages[0].detail, QStringLiteral("'It''s; DELETE FROM ToolSettings; --'"));
        // Kind 1 is the Yes/No question box.
        QCOMPARE(recorder.messages[0].kind, 1);
        for (const QString& table : kAllTables) {
            QCOMPARE(w.rows(table, odd), 0);
            QCOMPARE(w.rows(table, QStringLiteral("MILL")), 1);
            QCOMPARE(w.rows(table, QStringLiteral("LATHE")), 1);
        }
        QCOMPARE(w.listed(), (QStringList{"MILL", "LATHE"}));
        // After deletion the first remaining format, MILL, becomes current and is loaded exactly
        // once.
        QCOMPARE(get_current_format_name(), QStringLiteral("MILL"));
        QCOMPARE(w.editor.loads, QStringList{"MILL"});
    }

    void delete_answered_no_removes_nothing()
    {
        Window w({"MILL", "LATHE"});
        w.add_items(QStringLiteral("MILL"));
        test::RecordingMessenger recorder;
        // A No answer declines, so every row stays and the selection is unchanged.
        recorder.answer = mrNo;
        QTest::mouseClick(w.form->DeleteButton, Qt::LeftButton);
        QCOMPARE(recorder.messages.size(), 1);
        for (const QString& table : kAllTables)
            QCOMPARE(w.rows(table, QStringLiteral("MILL")), 1);
        QCOMPARE(w.listed(), (QStringList{"MILL", "LATHE"}));
        QCOMPARE(get_current_format_name(), QStringLiteral("MILL"));
    }

    void deleting_the_only_format_leaves_an_empty_list()
    {
        Window w({"MILL"});
        settings_form_ready = true;
        test::RecordingMessenger recorder;
        QTest::mouseClick(w.form->DeleteButton, Qt::LeftButton);
        // Deleting the last format empties the combo box and removes its FormatSettings row.
        QCOMPARE(w.form->FormatComboBox->count(), 0);
        QCOMPARE(w.rows(QStringLiteral("FormatSettings"), QStringLiteral("MILL")), 0);
        QCOMPARE(w.editor.loads, QStringList{QString()});  // the format window shows no format
    }

    void edit_and_delete_need_a_format_data()
    {
        // With an empty format list, both buttons give the same single kind-0 warning with no
        // detail, and the format window is never shown.
        QTest::addColumn<QString>("button");
        QTest::newRow("Edit") << "EditButton";
        QTest::newRow("Delete") << "DeleteButton";
    }

    void edit_and_delete_need_a_format()
    {
        QFETCH(QString, button);
        Window w;
        test::RecordingMessenger recorder;
        QTest::mouseClick(w.form->findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].text, QStringLiteral("Need Format Name"));
        QCOMPARE(recorder.messages[0].detail, QString());
        QCOMPARE(recorder.messages[0].kind, 0);
        QCOMPARE(w.editor.shows, 0);
    }

    void edit_filters_the_main_table_and_shows_the_format_window()
    {
        Window w({"MILL", "LATHE"});
        w.form->FormatComboBox->setCurrentIndex(1);
        QTest::mouseClick(w.form->EditButton, Qt::LeftButton);
        QCOMPARE(w.editor.shows, 1);
        // Edit leaves the module's FormatSettings table filtered to the current format: one
        // record, LATHE.
        Table& table = w.module.FormatSettingsTable;
        QVERIFY(table.filtered());
        QCOMPARE(table.record_count(), 1);
        QCOMPARE(table.as_string(QStringLiteral("FormatName")), QStringLiteral("LATHE"));
    }

    void drop_takes_the_first_local_file_data()
    {
        // Each row gives the dragged URLs and text, and the edit's text after the drop; the edit
        // starts as "old.nc". Only local files count. The first local URL wins and web addresses
        // are skipped; a drop without any local file leaves the text alone.
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile("/nc/part 1.nc")} << "" << "/nc/part 1.nc";
        QTest::newRow("several files: the first")
            << QList<QUrl>{QUrl::fromLocalFile("/nc/a.nc"), QUrl::fromLocalFile("/nc/b.nc")} << "" << "/nc/a.nc";
        QTest::newRow("web address before a file is skipped")
            << QList<QUrl>{QUrl("https://example.com/x.nc"), QUrl::fromLocalFile("/nc/c.nc")} << "" << "/nc/c.nc";
        QTest::newRow("text without a file changes nothing") << QList<QUrl>{} << "G0 X1" << "old.nc";
        QTest::newRow("web address only changes nothing")
            << QList<QUrl>{QUrl("https://example.com/x.nc")} << "" << "old.nc";
    }

    void drop_takes_the_first_local_file()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Window w;
        QLineEdit* edit = w.form->FilenameEdit;
        edit->setText(QStringLiteral("old.nc"));
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // Both events go straight to the edit at its centre. The enter event must be accepted as a
        // copy even for drops that end up changing nothing.
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        QCOMPARE(edit->text(), expected);
    }

    void file_button_sets_the_chosen_name_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file chosen") << "/nc/part.nc" << "/nc/part.nc";
        // The cancelled row returns no name, so the edit keeps "old.nc".
        QTest::newRow("cancelled") << "" << "old.nc";
    }

    void file_button_sets_the_chosen_name()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        Window w;
        // The folder the open dialog is asked to start in.
        last_nc_folder = QStringLiteral("/nc/");
        FileDialogRequest asked;
        // The runner stands in for the real file dialog: it records the request and returns
        // `chosen`. The previous runner is restored right after the click, so later tests get it
        // back.
        const FileDialogRunner previous = set_file_dialog_runner([&](const FileDialogRequest& r) {
            asked = r;
            return chosen;
        });
        w.form->FilenameEdit->setText(QStringLiteral("old.nc"));
        QTest::mouseClick(w.form->FileNameButton, Qt::LeftButton);
        set_file_dialog_runner(previous);
        QCOMPARE(asked.mode, FileDialogRequest::Mode::Open);
        QCOMPARE(asked.folder, QStringLiteral("/nc/"));
        QCOMPARE(w.form->FilenameEdit->text(), expected);
        QCOMPARE(w.form->nc_file_name(), expected);
    }

    void help_items_open_the_manuals()
    {
        Window w;
        QList<QUrl> opened;
        // The opener records each URL instead of launching a viewer, and reports success.
        const UrlOpener previous = set_url_opener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        w.form->MenuHelp->trigger();
        w.form->ReportHelpMenuItem->trigger();
        set_url_opener(previous);
        // Help opens Qurlex.pdf and Report Help opens FR5UserManual-en.pdf, both under the user
        // data path, in trigger order.
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(w.data.path() + "Qurlex.pdf"),
                                      QUrl::fromLocalFile(w.data.path() + "FR5UserManual-en.pdf")}));
    }

    void close_button_and_quit_close_the_window()
    {
        Window w;
        w.form->show();
        QTest::mouseClick(w.form->CloseButton, Qt::LeftButton);
        QVERIFY(!w.form->isVisible());
        w.form->show();
        w.form->MenuQuit->trigger();
        QVERIFY(!w.form->isVisible());
    }

    void about_shows_the_about_box()
    {
        Window w;
        AboutBox about;
        // The window shows whichever about box this pointer names, so the test can watch a local
        // one.
        w.form->about_box = &about;
        bool shown = false;
        // Runs inside the about box's loop: it notes that the box is visible, then closes it.
        // trigger() returns only after the close, so `shown` is set by the time it is checked.
        when_dialog_opens([&] {
            shown = about.isVisible();
            about.close();
        });
        w.form->MenuAbout->trigger();
        QVERIFY(shown);
        QVERIFY(!about.isVisible());
    }

    // ---- New ---------------------------------------------------------------------------

    void new_create_makes_the_format_current_and_opens_the_editor()
    {
        Window w({"MILL"});
        settings_form_ready = true;
        // The dialog is parented to the window and registered as the one the New button opens.
        NewFormatDialog dialog(w.form.get());
        the_new_format_dialog = &dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Format"));
        QCOMPARE(dialog.size(), QSize(332, 189));
        // Types a name and clicks Create New while the dialog is open. The window then lists NEW,
        // makes it current, loads it once and shows the format window.
        when_dialog_opens([&] {
            QVERIFY(dialog.isVisible());
            dialog.FormatNameEdit->setText(QStringLiteral("NEW"));
            QTest::mouseClick(dialog.CreateNewButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.form->NewButton, Qt::LeftButton);

        QCOMPARE(w.listed(), (QStringList{"MILL", "NEW"}));
        QCOMPARE(get_current_format_name(), QStringLiteral("NEW"));
        QCOMPARE(w.rows(QStringLiteral("FormatSettings"), QStringLiteral("NEW")), 1);
        QCOMPARE(w.editor.loads, QStringList{"NEW"});  // loaded once, the new format only
        QCOMPARE(w.editor.shows, 1);

        // Opened again, the edit still holds the name, and Create New at once is refused.
        test::RecordingMessenger recorder;
        // On the second opening the edit still holds NEW. Create New with that name clashes: one
        // message, the edit emptied, and the dialog open until Cancel.
        when_dialog_opens([&] {
            QCOMPARE(dialog.FormatNameEdit->text(), QStringLiteral("NEW"));
            QTest::mouseClick(dialog.CreateNewButton, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.FormatNameEdit->text(), QString());
            QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.form->NewButton, Qt::LeftButton);
        // The message text joins "Format " with the name, and the detail is " already in list".
        QCOMPARE(recorder.texts(), QStringList{"Format NEW"});
        QCOMPARE(recorder.messages[0].detail, QStringLiteral(" already in list"));
        QCOMPARE(w.editor.shows, 1);
    }

    void new_with_a_clashing_name_refuses_and_empties_the_edit()
    {
        Window w({"MILL"});
        NewFormatDialog dialog(w.form.get());
        the_new_format_dialog = &dialog;
        test::RecordingMessenger recorder;
        bool still_open = false;
        QString edit_after;
        when_dialog_opens([&] {
            // The clash check ignores case, so mIlL matches MILL. Copy refuses just as Create
            // does, and the message keeps the typed spelling.
            dialog.FormatNameEdit->setText(QStringLiteral("mIlL"));
            QTest::mouseClick(dialog.CopyButton, Qt::LeftButton);
            still_open = dialog.isVisible();
            edit_after = dialog.FormatNameEdit->text();
            dialog.close();  // the close icon cancels
        });
        QTest::mouseClick(w.form->NewButton, Qt::LeftButton);
        QVERIFY(still_open);
        QCOMPARE(edit_after, QString());
        QCOMPARE(recorder.texts(), QStringList{"Format mIlL"});
        QCOMPARE(w.listed(), QStringList{"MILL"});
        QCOMPARE(w.editor.shows, 0);
    }

    void new_copy_copies_the_current_format()
    {
        // The copy takes the current format, LATHE at index 1, and duplicates its row in each of
        // the four tables under the new name.
        Window w({"MILL", "LATHE"});
        w.add_items(QStringLiteral("LATHE"));
        w.form->FormatComboBox->setCurrentIndex(1);
        settings_form_ready = true;
        NewFormatDialog dialog(w.form.get());
        the_new_format_dialog = &dialog;
        when_dialog_opens([&] {
            dialog.FormatNameEdit->setText(QStringLiteral("LATHE 2"));
            QTest::mouseClick(dialog.CopyButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.form->NewButton, Qt::LeftButton);
        for (const QString& table : kAllTables)
            QCOMPARE(w.rows(table, QStringLiteral("LATHE 2")), 1);
        QCOMPARE(get_current_format_name(), QStringLiteral("LATHE 2"));
        QCOMPARE(w.editor.shows, 1);
    }

    void new_cancelled_changes_nothing()
    {
        Window w({"MILL"});
        NewFormatDialog dialog(w.form.get());
        the_new_format_dialog = &dialog;
        when_dialog_opens([&] {
            dialog.FormatNameEdit->setText(QStringLiteral("NEW"));
            QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
        });
        QTest::mouseClick(w.form->NewButton, Qt::LeftButton);
        QCOMPARE(w.listed(), QStringList{"MILL"});
        QCOMPARE(w.rows(QStringLiteral("FormatSettings"), QStringLiteral("NEW")), 0);
        QCOMPARE(w.editor.shows, 0);
        QCOMPARE(get_current_format_name(), QStringLiteral("MILL"));
    }

    void new_dialog_has_no_default_button()
    {
        Window w;
        NewFormatDialog dialog(w.form.get());
        // None of the three buttons is default or auto-default, so Return in the name edit clicks
        // nothing and creates no format.
        for (QPushButton* b : {dialog.CreateNewButton, dialog.CopyButton, dialog.CancelButton}) {
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
        QCOMPARE(dialog.findChild<QLabel*>("Label1")->text(), QStringLiteral("New Format Name:"));
        QCOMPARE(dialog.findChild<QLabel*>("Label2")->text(), QStringLiteral("Or"));
        QCOMPARE(dialog.CopyButton->text(), QStringLiteral("Copy From Current"));
        // Return in the edit makes nothing.
        dialog.show();
        dialog.FormatNameEdit->setText(QStringLiteral("NEW"));
        QTest::keyClick(dialog.FormatNameEdit, Qt::Key_Return);
        QCOMPARE(w.rows(QStringLiteral("FormatSettings"), QStringLiteral("NEW")), 0);
    }

    // ---- The combo-box adapter ---------------------------------------------------------

    void combo_adapter_selects_only_on_request()
    {
        QComboBox combo;
        ComboDropdown dropdown(&combo);
        // add_item never changes the selection, so currentIndexChanged fires only when
        // set_item_index picks a new index.
        QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
        dropdown.add_item(QStringLiteral("A"));
        dropdown.add_item(QStringLiteral("B"));
        QCOMPARE(dropdown.item_index(), -1);
        QCOMPARE(changes.count(), 0);
        dropdown.set_item_index(1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(dropdown.selected_text(), QStringLiteral("B"));
        // Renaming the selected item keeps its index; selecting index 1 again then emits no
        // change.
        dropdown.set_item(1, QStringLiteral("B2"));
        // set_item with an index past the end does nothing, and item() past the end gives an empty
        // string.
        dropdown.set_item(5, QStringLiteral("ignored"));
        dropdown.set_item_index(1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(dropdown.item(1), QStringLiteral("B2"));
        QCOMPARE(dropdown.item(9), QString());
        dropdown.add_item(QStringLiteral("C"));
        QCOMPARE(dropdown.item_index(), 1);
        // An index past the count deselects, giving -1.
        dropdown.set_item_index(7);
        QCOMPARE(dropdown.item_index(), -1);
        dropdown.clear();
        QCOMPARE(dropdown.count(), 0);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
