// The data-link dialog as the format window uses it: opened for the item of a tab, its boxes
// edited or filled by "Browse...", then "Save and Close" (or its close button). The dialog
// writes into a real format window, whose next change check then stores the item.

#include "formatwindow/DataLinkDialog.h"

#include "app/StartUp.h"
#include "formatwindow/FormatWindow.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "windows/FileDialogs.h"
#include "windows/MainWindow.h"
#include "FormRig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace qurlex;

namespace {

// The format window on a throw-away database (the format MILL with the tool item TOOL and the
// single item PROGRAM in slot 1 each) and the data-link dialog.
struct Fixture {
    ~Fixture() { dialog.reset(); }  // before the window and the data module
    // FormRig::open builds the window only now, after the dialog member already exists, and
    // installs the rule previews on it. Tests that never call this run the dialog with no format
    // window at all.
    FormatWindow& open_window() { return rig.open(); }
    // Puts a second item with a stored link into a table, beside the slot-1 items FormRig already
    // inserts without link columns. The table name goes in through arg() because a bound value
    // cannot name a table.
    void add_item(const char* table, const QString& name, int slot, const QString& dsn, const QString& sql)
    {
        rig.exec(QStringLiteral("INSERT INTO %1 (FormatName, Description, ReportField, SeqOrder, DataLinkDSN, "
                                "DataLinkSQL) VALUES ('MILL', ?, ?, ?, ?, ?)")
                     .arg(QLatin1String(table)),
                 {name, make_field(name), slot, dsn, sql});
    }
    // DataLinkDSN and DataLinkSQL of MILL's rows in a slot, "dsn|sql" each.
    QStringList link_of(const char* table, int slot)
    {
        // Reads through the fixture's own settings connection, so it sees what the window has
        // stored.
        QSqlQuery q(rig.module.SettingsConnection());
        q.prepare(QStringLiteral("SELECT DataLinkDSN, DataLinkSQL FROM %1 WHERE FormatName = 'MILL' AND SeqOrder = ?")
                      .arg(QLatin1String(table)));
        q.addBindValue(slot);
        q.exec();
        QStringList out;
        // A row whose link columns were never set reads as "|", because a null value turns into an
        // empty string. Rows come back in the database's order, since the query has no ORDER BY.
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return out;
    }

    // The NC text holds one tool sequence, from "T1" to "M6", for the installed previews to find.
    test::FormRig rig{QByteArray("T1\nM6\n")};
    // Constructing the dialog makes the_data_link_dialog point at it, which open_and relies on. It
    // exists before any window is opened, as it does at start-up.
    std::unique_ptr<DataLinkDialog> dialog = std::make_unique<DataLinkDialog>();
};

// Answers the file dialog with a chosen name ("" for a cancel) and records what was asked.
class FileDialogAnswer {
public:
    // The answer is captured by value, and `this` is captured for the log. The object must
    // therefore stay where it is while the runner is installed.
    explicit FileDialogAnswer(QString answer)
    {
        // set_file_dialog_runner returns the runner it replaces, which is kept so it can be put
        // back.
        previous_ = set_file_dialog_runner([this, answer](const FileDialogRequest& request) {
            requests.append(request);
            return answer;
        });
    }
    // Restores the earlier runner, so later tests do not get this answer or write into a destroyed
    // object.
    ~FileDialogAnswer() { set_file_dialog_runner(previous_); }
    QVector<FileDialogRequest> requests;

private:
    FileDialogRunner previous_;
};

// Opens the dialog as the DataLink buttons do and runs `inside` while it is shown modally; a
// dialog still open afterwards is closed with its close button's result (nothing saved).
void open_and(int tag, const QString& name, const QString& holder, const std::function<void(DataLinkDialog&)>& inside)
{
    // Set from inside the timer callback. It stays false if that callback never runs during the
    // dialog's modal loop.
    bool ran = false;
    // The zero-time shot is queued before open_data_link_dialog blocks. It therefore fires inside
    // the dialog's own event loop, while the dialog is up.
    QTimer::singleShot(0, [&] {
        DataLinkDialog& d = *the_data_link_dialog;
        ran = d.isVisible() && d.isModal();
        // A failed check inside `inside` returns only from that lambda, so the reject below still
        // runs and the test cannot hang.
        inside(d);
        // Rejecting ends the modal loop; without it open_data_link_dialog would never return. A
        // dialog already closed by Save is left alone, so its Accepted result stands.
        if (d.isVisible())
            d.reject();
    });
    open_data_link_dialog(tag, name, holder);
    QVERIFY2(ran, "the dialog was not shown modally");
}

void click(QPushButton* button)
{
    // Sends a press and a release to the button's centre, so clicked() fires as it would for a
    // user.
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

class TestDataLinkDialog : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;

private slots:
    // Points HOME at a temporary folder that lives as long as the test object. Anything the
    // program writes under the home folder then lands there.
    void initTestCase() { qputenv("HOME", home_.path().toLocal8Bit()); }

    // Each row holds an object name, the expected text and the rectangle in dialog pixels. The
    // field name label and both boxes are empty on a dialog nobody has filled.
    void controls_sit_where_the_design_puts_them_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("field caption") << "FieldCaptionLabel" << "Get Data From Fieldname:" << QRect(12, 20, 233, 20);
        QTest::newRow("field name") << "FieldNameLabel" << "" << QRect(256, 18, 149, 25);
        QTest::newRow("dsn caption") << "DSNCaptionLabel" << "Database DSN File:" << QRect(20, 64, 120, 17);
        QTest::newRow("browse button") << "BrowseButton" << "Browse..." << QRect(180, 60, 80, 22);
        QTest::newRow("dsn box") << "DSNTextbox" << "" << QRect(24, 96, 373, 22);
        QTest::newRow("sql caption") << "SQLCaptionLabel" << "SQL:" << QRect(20, 132, 120, 17);
        QTest::newRow("sql box") << "SQLTextbox" << "" << QRect(16, 160, 385, 22);
        QTest::newRow("save button") << "SaveButton" << "Save and Close" << QRect(268, 200, 113, 27);
    }
    void controls_sit_where_the_design_puts_them()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        DataLinkDialog d;
        d.show();
        // Waits until the dialog is really on screen before reading geometries.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWidget* control = d.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // Reads the "text" property, which QLabel, QPushButton and QLineEdit all have, so one
        // check covers every kind of control.
        QCOMPARE(control->property("text").toString(), text);
    }

    void window_is_a_fixed_dialog_with_large_field_labels()
    {
        DataLinkDialog d;
        // A plain construction is enough to register the dialog as the_data_link_dialog.
        QCOMPARE(the_data_link_dialog, &d);
        QCOMPARE(d.windowTitle(), QStringLiteral("Data Link Properties"));
        QCOMPARE(d.objectName(), QStringLiteral("DataLinkForm"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.size(), QSize(425, 243));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QVERIFY(d.FieldCaptionLabel->alignment() & Qt::AlignRight);
        // Neither button is an auto-default. Return in a box therefore presses nothing, which
        // closing_without_save_writes_nothing depends on.
        QVERIFY(!d.BrowseButton->autoDefault() && !d.SaveButton->autoDefault());
        QVERIFY(!d.styleSheet().isEmpty());  // the style book
    }

    // 20 pixels, smaller only as far as the text needs to be read whole.
    void large_labels_show_their_whole_text_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("full_size");
        QTest::newRow("short field name") << "DIA" << true;
        QTest::newRow("long field name") << "TOOL HOLDER DESCRIPTION" << false;
    }
    // set_item may only shrink a label's pixel size from 20, and at least to 10. "DIA" fits at 20,
    // while "TOOL HOLDER DESCRIPTION" must come out smaller so that its advance fits the label's
    // width.
    void large_labels_show_their_whole_text()
    {
        QFETCH(QString, item);
        QFETCH(bool, full_size);
        DataLinkDialog d;
        d.set_item(1, item, QString());
        for (QLabel* label : {d.FieldCaptionLabel, d.FieldNameLabel}) {
            QVERIFY(label->font().pixelSize() <= 20);
            QVERIFY(label->font().pixelSize() >= 10);
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
        }
        QCOMPARE(d.FieldNameLabel->font().pixelSize() == 20, full_size);
    }

    // The holder is split at its first '&' only: "parts.dsn&SELECT a & b FROM t" gives "parts.dsn"
    // and "SELECT a & b FROM t". A holder with no '&' leaves both boxes empty, not the DSN. In the
    // field name, spaces become underscores, case is kept, and a leading digit gets an underscore
    // in front, as "2ND OP" gives "_2ND_OP".
    void opening_fills_field_name_boxes_and_tags_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("sql");
        QTest::newRow("tool item without a data link") << 1 << "TOOL NO" << "" << "TOOL_NO" << "" << "";
        QTest::newRow("single item with a link") << 2 << "Prog No" << "parts.dsn&SELECT * FROM p WHERE n={x}"
                                                 << "Prog_No" << "parts.dsn" << "SELECT * FROM p WHERE n={x}";
        QTest::newRow("only the first & splits") << 1 << "TOOL NO" << "parts.dsn&SELECT a & b FROM t"
                                                 << "TOOL_NO" << "parts.dsn" << "SELECT a & b FROM t";
        QTest::newRow("holder without & has empty parts") << 1 << "DIA" << "parts.dsn" << "DIA" << "" << "";
        QTest::newRow("holder of both boxes empty") << 2 << "X" << "&" << "X" << "" << "";
        QTest::newRow("leading digit gets an underscore") << 1 << "2ND OP" << "" << "_2ND_OP" << "" << "";
        QTest::newRow("other tag") << 0 << "" << "" << "" << "" << "";
    }
    void opening_fills_field_name_boxes_and_tags()
    {
        QFETCH(int, tag);
        QFETCH(QString, item);
        QFETCH(QString, holder);
        Fixture f;
        // The stale box text and Tag 7 show that opening overwrites both. No window is opened,
        // because filling the dialog does not need one.
        f.dialog->DSNTextbox->setText(QStringLiteral("left over"));
        f.dialog->Tag = 7;
        open_and(tag, item, holder, [&](DataLinkDialog& d) {
            QTEST(d.FieldNameLabel->text(), "field");
            QTEST(d.DSNTextbox->text(), "dsn");
            QTEST(d.SQLTextbox->text(), "sql");
            QCOMPARE(d.Tag, tag);
            QCOMPARE(d.DSNTextbox->Tag, tag);
            QCOMPARE(d.SQLTextbox->Tag, tag);
            // The tag is copied onto the dialog, each box and the dialog's dynamic "Tag" property.
            QCOMPARE(d.property("Tag").toInt(), tag);
        });
    }

    // Tag 1 writes the tool button's TagString and tag 2 the single button's, as dsn + '&' + sql,
    // so two empty boxes still give "&". Tag 3 leaves both at "before".
    void save_and_close_writes_the_holder_of_its_tag_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("tool_holder");
        QTest::addColumn<QString>("single_holder");
        QTest::newRow("tool item, both boxes empty") << 1 << "" << "" << "&" << "before";
        QTest::newRow("single item") << 2 << "parts.dsn" << "SELECT d FROM t WHERE k={k}" << "before"
                                     << "parts.dsn&SELECT d FROM t WHERE k={k}";
        QTest::newRow("sql holding &") << 1 << "parts.dsn" << "SELECT a & b" << "parts.dsn&SELECT a & b" << "before";
        QTest::newRow("other tag stores nothing") << 3 << "parts.dsn" << "SELECT 1" << "before" << "before";
    }
    void save_and_close_writes_the_holder_of_its_tag()
    {
        QFETCH(int, tag);
        QFETCH(QString, dsn);
        QFETCH(QString, sql);
        Fixture f;
        FormatWindow& w = f.open_window();
        w.DataLinkToolButton->TagString = QStringLiteral("before");
        w.DataLinkSingleButton->TagString = QStringLiteral("before");
        // These are program-wide flags. They are cleared after the window opens, so only what Save
        // and Close sets is seen.
        tool_items_changed = single_items_changed = false;
        int result = -1;
        open_and(tag, QStringLiteral("ITEM"), QString(), [&](DataLinkDialog& d) {
            d.DSNTextbox->setText(dsn);
            d.SQLTextbox->setText(sql);
            click(d.SaveButton);
            result = d.result();
        });
        // Save and Close accepts the dialog whatever its tag, tag 3 included.
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!f.dialog->isVisible());
        QTEST(w.DataLinkToolButton->TagString, "tool_holder");
        QTEST(w.DataLinkSingleButton->TagString, "single_holder");
        // Save and Close marks the item kind changed, so the link is stored with its item.
        QCOMPARE(tool_items_changed, tag == 1);
        QCOMPARE(single_items_changed, tag == 2);
        // Saving shows the user no message in any of these rows.
        QVERIFY(f.rig.messages.messages.isEmpty());
    }

    // The SQL holds '&' and quotes, but the DSN holds no '&'. Splitting the saved holder at its
    // first '&' therefore returns the SQL whole.
    void a_saved_holder_opens_again_with_the_same_texts()
    {
        Fixture f;
        FormatWindow& w = f.open_window();
        const QString sql = QStringLiteral("SELECT a FROM t WHERE x='{T}' AND y='&' & 1");
        open_and(1, QStringLiteral("TOOL NO"), QString(), [&](DataLinkDialog& d) {
            d.DSNTextbox->setText(QStringLiteral("parts.dsn"));
            d.SQLTextbox->setText(sql);
            click(d.SaveButton);
        });
        // Empties the boxes, so the second opening can only show what it reads from the saved
        // holder.
        f.dialog->clear_boxes();
        open_and(1, w.ToolDescription->text(), w.DataLinkToolButton->TagString, [&](DataLinkDialog& d) {
            QCOMPARE(d.DSNTextbox->text(), QStringLiteral("parts.dsn"));
            QCOMPARE(d.SQLTextbox->text(), sql);
        });
    }

    // The file request opens in last_dsn_folder and its filter offers "*.dsn". Picking a file does
    // not move last_dsn_folder.
    void browse_on_the_items_tab_then_save_stores_the_single_link()
    {
        Fixture f;
        FormatWindow& w = f.open_window();
        last_dsn_folder = QStringLiteral("/links/");
        FileDialogAnswer answer(QStringLiteral("/links/parts.dsn"));
        open_and(2, w.SingleDescription->text(), w.DataLinkSingleButton->TagString, [&](DataLinkDialog& d) {
            QCOMPARE(d.FieldNameLabel->text(), QStringLiteral("PROGRAM"));
            d.SQLTextbox->setText(QStringLiteral("SELECT name FROM progs WHERE no={PROGRAM}"));
            click(d.BrowseButton);
            QCOMPARE(d.DSNTextbox->text(), QStringLiteral("/links/parts.dsn"));
            // Browse alone already marks single items changed, before Save is pressed, because the
            // tag is 2.
            QVERIFY(single_items_changed);
            QVERIFY(!tool_items_changed);
            click(d.SaveButton);
        });
        QCOMPARE(answer.requests.size(), 1);
        QCOMPARE(answer.requests[0].mode, FileDialogRequest::Mode::Open);
        QCOMPARE(answer.requests[0].folder, QStringLiteral("/links/"));
        QVERIFY(answer.requests[0].filter.contains(QStringLiteral("*.dsn")));
        QCOMPARE(last_dsn_folder, QStringLiteral("/links/"));  // not updated by a choice
        QCOMPARE(w.DataLinkSingleButton->TagString,
                 QStringLiteral("/links/parts.dsn&SELECT name FROM progs WHERE no={PROGRAM}"));
        // The window's next change check stores the link with the single item only.
        w.check_for_change();
        QCOMPARE(f.link_of("SingleSettings", 1),
                 QStringList{"/links/parts.dsn|SELECT name FROM progs WHERE no={PROGRAM}"});
        // The tool row in slot 1 still has no link, so it reads "|".
        QCOMPARE(f.link_of("ToolSettings", 1), QStringList{"|"});
    }

    void a_cancelled_file_dialog_changes_nothing()
    {
        Fixture f;
        f.open_window();
        // An empty answer stands for a cancel. The boxes keep the holder's split texts and the
        // dialog stays open, so open_and rejects it.
        FileDialogAnswer cancel{QString()};
        open_and(1, QStringLiteral("TOOL NO"), QStringLiteral("old.dsn&SELECT 1"), [&](DataLinkDialog& d) {
            click(d.BrowseButton);
            QCOMPARE(d.DSNTextbox->text(), QStringLiteral("old.dsn"));
            QCOMPARE(d.SQLTextbox->text(), QStringLiteral("SELECT 1"));
            QVERIFY(d.isVisible());
        });
        QCOMPARE(cancel.requests.size(), 1);
        QVERIFY(!tool_items_changed);
        QVERIFY(!single_items_changed);
    }

    // The typed "x" is appended to "old.dsn". Return does not close the dialog, and close() gives
    // the rejected result, so the holder and the flag stay as they were.
    void closing_without_save_writes_nothing()
    {
        Fixture f;
        FormatWindow& w = f.open_window();
        w.DataLinkToolButton->TagString = QStringLiteral("old.dsn&SELECT 1");
        open_and(1, QStringLiteral("TOOL NO"), w.DataLinkToolButton->TagString, [&](DataLinkDialog& d) {
            d.DSNTextbox->setFocus();
            QTest::keyClicks(d.DSNTextbox, QStringLiteral("x"));
            QTest::keyClick(d.DSNTextbox, Qt::Key_Return);  // no default button behind Return
            QVERIFY(d.isVisible());
            d.close();
        });
        QCOMPARE(w.DataLinkToolButton->TagString, QStringLiteral("old.dsn&SELECT 1"));
        QVERIFY(!tool_items_changed);
        // The boxes keep what they held until the next opening.
        QCOMPARE(f.dialog->DSNTextbox->text(), QStringLiteral("old.dsnx"));
    }

    // Clicking the window's own DataLink button opens the dialog with that button's holder. The
    // timer is queued first, so it runs inside that modal loop. The link lands in ToolSettings at
    // once, the image tooltip goes from "Cross" to "Check", and the changed flag is left false.
    void the_button_shows_the_stored_link_once_saved()
    {
        Fixture f;
        FormatWindow& w = f.open_window();
        w.SettingsTabControl->setCurrentIndex(0);
        QCOMPARE(w.DataLinkToolImage->toolTip(), QStringLiteral("Cross"));
        QTimer::singleShot(0, [&] {
            DataLinkDialog& d = *the_data_link_dialog;
            d.DSNTextbox->setText(QStringLiteral("tools.dsn"));
            d.SQLTextbox->setText(QStringLiteral("SELECT d FROM t WHERE n={T}"));
            click(d.SaveButton);
        });
        click(w.DataLinkToolButton);
        QCOMPARE(f.link_of("ToolSettings", 1), QStringList{"tools.dsn|SELECT d FROM t WHERE n={T}"});
        QCOMPARE(w.DataLinkToolImage->toolTip(), QStringLiteral("Check"));
        QVERIFY(!tool_items_changed);
    }

    // Moving the dropdown from index 0 to index 1 stores slot 1's saved link before loading slot
    // 2. The button's holder then becomes "dia.dsn&SELECT 2".
    void a_saved_link_survives_showing_another_slot()
    {
        Fixture f;
        f.add_item("ToolSettings", QStringLiteral("DIA"), 2, QStringLiteral("dia.dsn"), QStringLiteral("SELECT 2"));
        FormatWindow& w = f.open_window();
        w.SettingsTabControl->setCurrentIndex(0);
        open_and(1, w.ToolDescription->text(), w.DataLinkToolButton->TagString, [&](DataLinkDialog& d) {
            d.DSNTextbox->setText(QStringLiteral("tools.dsn"));
            d.SQLTextbox->setText(QStringLiteral("SELECT d FROM t WHERE n={T}"));
            click(d.SaveButton);
        });
        w.ToolsFieldDropdown->setCurrentIndex(1);
        QCOMPARE(f.link_of("ToolSettings", 1), QStringList{"tools.dsn|SELECT d FROM t WHERE n={T}"});
        QCOMPARE(f.link_of("ToolSettings", 2), QStringList{"dia.dsn|SELECT 2"});
        QCOMPARE(w.DataLinkToolButton->TagString, QStringLiteral("dia.dsn&SELECT 2"));
    }

    // After the dialog has shown slot 2's link, choosing index 4, a slot with no row, empties the
    // closed dialog's boxes too.
    void showing_an_empty_slot_empties_the_boxes()
    {
        Fixture f;
        f.add_item("ToolSettings", QStringLiteral("DIA"), 2, QStringLiteral("a.dsn"), QStringLiteral("SELECT 1"));
        FormatWindow& w = f.open_window();
        w.SettingsTabControl->setCurrentIndex(0);
        w.ToolsFieldDropdown->setCurrentIndex(1);
        open_and(1, w.ToolDescription->text(), w.DataLinkToolButton->TagString, [](DataLinkDialog&) {});
        QCOMPARE(f.dialog->DSNTextbox->text(), QStringLiteral("a.dsn"));
        w.ToolsFieldDropdown->setCurrentIndex(4);
        QCOMPARE(f.dialog->DSNTextbox->text(), QString());
        QCOMPARE(f.dialog->SQLTextbox->text(), QString());
    }

    // No format window is opened here. Save still accepts but sets no changed flag.
    void without_a_format_window_save_only_closes()
    {
        Fixture f;
        int result = -1;
        open_and(1, QStringLiteral("TOOL NO"), QString(), [&](DataLinkDialog& d) {
            d.DSNTextbox->setText(QStringLiteral("a.dsn"));
            click(d.SaveButton);
            result = d.result();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!tool_items_changed);
    }

    // Builds the database where create_program looks, HOME/Documents/Qurlex/qurlex.sqlite, from
    // the schema script. It then checks that the dialog comes before the settings form among the
    // main window's children.
    void start_up_creates_the_dialog_before_the_format_window()
    {
        reset_program_state();
        QTemporaryDir home;
        const QByteArray saved_home = qgetenv("HOME");
        // This replaces the HOME that initTestCase set. The old value is put back at the end.
        qputenv("HOME", home.path().toLocal8Bit());
        const QString folder = home.path() + QStringLiteral("/Documents/Qurlex/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(test::run_sql_script(folder + QStringLiteral("qurlex.sqlite"), test::schema_sql()));
        {
            ProgramWindows windows;
            QVERIFY(create_program(windows));
            QVERIFY(the_data_link_dialog);
            QVERIFY(windows.settings_form);
            const QObjectList order = windows.main_form->children();
            QVERIFY(order.indexOf(the_data_link_dialog) >= 0);
            QVERIFY(order.indexOf(the_data_link_dialog) < order.indexOf(windows.settings_form.data()));
        }
        // Leaving the block destroys the main window and, with it, the dialog, which clears the
        // global.
        QCOMPARE(the_data_link_dialog, nullptr);  // gone with the main window
        qputenv("HOME", saved_home);
        // Clears program state again so later tests start without this start-up's windows.
        reset_program_state();
    }
};

// Creates the application and runs every private slot, with its _data rows, in declaration order.
QTEST_MAIN(TestDataLinkDialog)
#include "test_datalinkdialog.moc"
