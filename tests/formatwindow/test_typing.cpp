// Editing the rules of the format window with the keyboard and the mouse as a user does: the
// caret, the selection and the undo history of the edit being typed in survive the save that
// every key makes; a refused name never reaches the database; keys stay where they are typed;
// a paste or a drop is saved like a key; unsaved changes of the test text are thrown away only
// when the user says so; loading a format leaves alone what another program sharing the data
// folder has just stored.

#include "formatwindow/FormatWindow.h"
#include "formatwindow/FormatWindowLook.h"
#include "windows/FileDialogs.h"
#include "FormatWindowRig.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QFile>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// The format MILL with "M6;M06" in one rule of every tab: the tool item TOOL NO (end text), the
// single item PROG (start text), the list item NOTES (contains) and the start of tool.
struct RuleFixture : Fixture {
    RuleFixture()
    {
        add_tool(QStringLiteral("TOOL NO"), 1);
        exec(QStringLiteral("UPDATE ToolSettings SET EndText = 'M6;M06'"));
        exec(QStringLiteral("INSERT INTO SingleSettings (FormatName, Description, ReportField, SeqOrder, BeginText) "
                            "VALUES ('MILL', 'PROG', 'PROG', 1, 'M6;M06')"));
        exec(QStringLiteral("INSERT INTO ListSettings (FormatName, Description, ReportField, SeqOrder, Contains) "
                            "VALUES ('MILL', 'NOTES', 'NOTES', 1, 'M6;M06')"));
        exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'M6;M06'"));
    }
    // The stored text behind one of the four edits.
    QString stored(const QString& edit)
    {
        if (edit == QLatin1String("ToolFieldEnd"))
            return column("ToolSettings", "EndText", 1).value(0);
        if (edit == QLatin1String("StartText"))
            return column("SingleSettings", "BeginText", 1).value(0);
        if (edit == QLatin1String("ListContains"))
            return column("ListSettings", "Contains", 1).value(0);
        return main_row(QStringLiteral("StartofTool"));
    }
};

// Tool slot 8 holds XX; in slot 9 (which held OLD) the user has typed the name xx, which turns
// red at its second key.
struct ClashFixture : Fixture {
    ClashFixture()
    {
        add_tool(QStringLiteral("XX"), 8, QStringLiteral("D"));
        add_tool(QStringLiteral("OLD"), 9, QStringLiteral("H"));
        FormatWindow& w = open();
        show_tab_of(w.ToolsFieldDropdown);
        w.ToolsFieldDropdown->setCurrentIndex(8);
        select_all_and_delete(w.ToolDescription);
        QTest::keyClicks(w.ToolDescription, QStringLiteral("xx"));
    }
};

QLineEdit* focus_edit(FormatWindow& w, const QString& name)
{
    auto* edit = w.findChild<QLineEdit*>(name);
    if (!edit)
        qFatal("no edit %s", qPrintable(name));
    show_tab_of(edit);
    QTest::mouseClick(edit, Qt::LeftButton);  // the caret goes where the user clicks
    return edit;
}

// The tool slot picked by the user in its list, as a click and a choice would.
void pick_tool_slot(FormatWindow& w, int slot)
{
    show_tab_of(w.ToolsFieldDropdown);
    w.ToolsFieldDropdown->setCurrentIndex(slot - 1);
}

}  // namespace

class TestTyping : public QObject {
    Q_OBJECT

private:
    QTemporaryDir home_;

private slots:
    void initTestCase() { qputenv("HOME", home_.path().toLocal8Bit()); }

    void keys_act_at_the_caret_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caret");
        const QStringList edits{"ToolFieldEnd", "StartText", "ListContains", "ToolStart"};
        const QStringList tabs{"tool rule", "single rule", "list rule", "config rule"};
        for (int i = 0; i < edits.size(); ++i) {
            QTestEventList home;
            home.addKeyClick(Qt::Key_Home);
            home.addKeyClicks(QStringLiteral("ab"));
            QTest::newRow(qPrintable(QStringLiteral("typed after Home, ") + tabs[i]))
                << edits[i] << home << "ABM6;M06" << 2;
        }
        QTestEventList arrows;
        arrows.addKeyClick(Qt::Key_End);
        arrows.addKeyClick(Qt::Key_Left);
        arrows.addKeyClick(Qt::Key_Left);
        arrows.addKeyClick(Qt::Key_Left);
        arrows.addKeyClicks(QStringLiteral("x"));
        arrows.addKeyClick(Qt::Key_Right);
        arrows.addKeyClicks(QStringLiteral("y"));
        QTest::newRow("arrows move the caret between keys") << "ToolFieldEnd" << arrows << "M6;XMY06" << 6;
        QTestEventList shift_home;
        shift_home.addKeyClick(Qt::Key_End);
        shift_home.addKeyClick(Qt::Key_Left);
        shift_home.addKeyClick(Qt::Key_Left);
        shift_home.addKeyClick(Qt::Key_Left);
        shift_home.addKeyClick(Qt::Key_Home, Qt::ShiftModifier);
        shift_home.addKeyClicks(QStringLiteral("t"));
        QTest::newRow("shift home selects what the key replaces") << "StartText" << shift_home << "TM06" << 1;
        QTestEventList select_all;
        select_all.addKeyClick(Qt::Key_A, Qt::ControlModifier);
        select_all.addKeyClicks(QStringLiteral("g"));
        QTest::newRow("ctrl a then a key replaces the whole rule") << "ListContains" << select_all << "G" << 1;
        QTestEventList undo;
        undo.addKeyClick(Qt::Key_Home);
        undo.addKeyClicks(QStringLiteral("q"));
        undo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
        QTest::newRow("ctrl z undoes the last key") << "ToolStart" << undo << "M6;M06" << 0;
    }
    void keys_act_at_the_caret()
    {
        QFETCH(QString, edit);
        QFETCH(QTestEventList, keys);
        QFETCH(QString, shown);
        QFETCH(int, caret);
        RuleFixture f;
        FormatWindow& w = f.open();
        QLineEdit* line = focus_edit(w, edit);
        keys.simulate(line);
        QCOMPARE(line->text(), shown);
        QCOMPARE(line->cursorPosition(), caret);
        QCOMPARE(w.focusWidget(), line);
        QCOMPARE(f.stored(edit), shown);  // saved as typed, key by key
    }

    void a_clashing_name_is_never_saved()
    {
        ClashFixture f;
        FormatWindow& w = *f.form;
        QCOMPARE(font_colour(w.ToolDescription), QColor(Qt::red));
        // A key in a rule edit while the name is red saves nothing and keeps what was typed.
        QLineEdit* start = focus_edit(w, QStringLiteral("ToolFieldStart"));
        QTest::keyClick(start, Qt::Key_End);
        QTest::keyClicks(start, QStringLiteral("t"));
        QTest::mouseClick(w.ToolIncludeEnd, Qt::LeftButton, {}, QPoint(4, w.ToolIncludeEnd->height() / 2));
        // The first key gave the accepted name X; the second made it clash.
        QCOMPARE(f.column("ToolSettings", "ReportField", 8), QStringList{"XX"});
        QCOMPARE(f.column("ToolSettings", "Description", 9), QStringList{"X"});
        QCOMPARE(f.column("ToolSettings", "BeginText", 9), QStringList{"H"});
        QCOMPARE(f.column("ToolSettings", "IncludeEndText", 9), QStringList{"0"});
        QCOMPARE(w.ToolDescription->text(), QStringLiteral("XX"));
        QCOMPARE(start->text(), QStringLiteral("HT"));
        QVERIFY(w.ToolIncludeEnd->isChecked());
        QCOMPARE(w.ToolsFieldDropdown->itemText(8), QStringLiteral("9-X"));
        // Mending the name saves the slot with what the tab shows; slot 8 is untouched.
        w.ToolDescription->setFocus();
        QTest::keyClick(w.ToolDescription, Qt::Key_End);
        QTest::keyClicks(w.ToolDescription, QStringLiteral("2"));
        QCOMPARE(font_colour(w.ToolDescription), QColor(Qt::black));
        QCOMPARE(f.column("ToolSettings", "Description", 9), QStringList{"XX2"});
        QCOMPARE(f.column("ToolSettings", "BeginText", 9), QStringList{"HT"});
        QCOMPARE(f.column("ToolSettings", "IncludeEndText", 9), QStringList{"1"});
        QCOMPARE(f.column("ToolSettings", "BeginText", 8), QStringList{"D"});
        QCOMPARE(f.column("ToolSettings", "Description", 8), QStringList{"XX"});
    }

    void a_slot_left_with_a_clashing_name_keeps_its_row()
    {
        ClashFixture f;
        FormatWindow& w = *f.form;
        QLineEdit* start = focus_edit(w, QStringLiteral("ToolFieldStart"));
        QTest::keyClicks(start, QStringLiteral("t"));
        tool_items_changed = true;  // a change still pending when another slot is picked
        pick_tool_slot(w, 8);
        QCOMPARE(w.ToolFieldStart->text(), QStringLiteral("D"));
        pick_tool_slot(w, 9);
        QCOMPARE(w.ToolDescription->text(), QStringLiteral("X"));  // the last accepted name
        QCOMPARE(w.ToolFieldStart->text(), QStringLiteral("H"));
        QCOMPARE(f.column("ToolSettings", "ReportField", 9), QStringList{"X"});
        QCOMPARE(f.column("ToolSettings", "ReportField", 8), QStringList{"XX"});
    }

    void keys_in_a_rule_edit_of_an_empty_slot_stay_there()
    {
        Fixture f;
        FormatWindow& w = f.open();
        pick_tool_slot(w, 3);
        QCOMPARE(w.focusWidget(), w.ToolDescription);  // picking an empty slot asks for a name
        QTest::mouseClick(w.ToolIncludeStart, Qt::LeftButton, {}, QPoint(4, w.ToolIncludeStart->height() / 2));
        QLineEdit* start = focus_edit(w, QStringLiteral("ToolFieldStart"));
        QTest::keyClicks(start, QStringLiteral("t1"));
        QCOMPARE(start->text(), QStringLiteral("T1"));
        QVERIFY(w.ToolIncludeStart->isChecked());
        QCOMPARE(w.focusWidget(), start);
        QCOMPARE(w.ToolDescription->text(), QString());
        QCOMPARE(f.column("ToolSettings", "ID", 3), QStringList());
        // Naming the slot then saves the rule typed before.
        w.ToolDescription->setFocus();
        QTest::keyClicks(w.ToolDescription, QStringLiteral("n"));
        QCOMPARE(f.column("ToolSettings", "Description", 3), QStringList{"N"});
        QCOMPARE(f.column("ToolSettings", "BeginText", 3), QStringList{"T1"});
        QCOMPARE(f.column("ToolSettings", "IncludeBeginText", 3), QStringList{"1"});
    }

    void a_change_without_a_key_is_saved_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("shown");
        QTest::newRow("paste from the context menu, tool rule") << "ToolFieldEnd" << false << "M6;M06M30";
        QTest::newRow("paste from the context menu, config rule") << "ToolStart" << false << "M6;M06M30";
        QTest::newRow("text dropped on a single rule") << "StartText" << true << "M6;M06M30";
        QTest::newRow("text dropped on a list rule") << "ListContains" << true << "M6;M06M30";
    }
    void a_change_without_a_key_is_saved()
    {
        QFETCH(QString, edit);
        QFETCH(bool, drop);
        RuleFixture f;
        FormatWindow& w = f.open();
        auto* line = w.findChild<QLineEdit*>(edit);
        show_tab_of(line);
        if (drop) {
            QMimeData mime;
            mime.setText(QStringLiteral("M30"));
            const QPoint end = line->rect().center() + QPoint(line->width() / 2 - 4, 0);
            QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(line, &enter);
            QDragMoveEvent move(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(line, &move);
            QDropEvent dropped(QPointF(end), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(line, &dropped);
        } else {
            line->setCursorPosition(line->text().size());
            QGuiApplication::clipboard()->setText(QStringLiteral("M30"));
            std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QLatin1String("&Paste")))
                    paste = action;
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
        }
        QTEST(line->text(), "shown");
        QTEST(f.stored(edit), "shown");
        // Still stored after another slot and the tab were shown.
        w.ToolsFieldDropdown->setCurrentIndex(5);
        w.SettingsTabControl->setCurrentIndex((w.SettingsTabControl->currentIndex() + 1) % 4);
        QTEST(f.stored(edit), "shown");
    }

    void no_to_saving_the_test_text_shows_the_file_again()
    {
        Fixture f;
        const QString part = f.data.file(QStringLiteral("part.nc"));
        write_file(part, "T1 M6\r\nG0 X0\r\n");
        f.exec(QStringLiteral("UPDATE FormatSettings SET TestFile = 'part.nc'"));
        FormatWindow& w = f.open();
        w.MyEditor->setCursorPosition(0, 0);
        type_into(w.MyEditor, QStringLiteral("n1 "));
        f.messages.answer = mrNo;
        QTest::mouseClick(w.CloseButton, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(w.MyEditor->line(0), QByteArray("T1 M6"));
        QVERIFY(!w.MyEditor->Modified());
        w.show();
        QCOMPARE(w.MyEditor->line(0), QByteArray("T1 M6"));
    }

    void another_test_file_replaces_unsaved_text_only_when_asked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QString>("file");
        QTest::newRow("cancel keeps the unsaved text") << int(mrCancel) << QByteArray("N1 T1 M6") << "part.nc";
        QTest::newRow("no shows the other format's file") << int(mrNo) << QByteArray("T7 M6") << "other.nc";
        QTest::newRow("yes with the save dialog cancelled keeps the unsaved text")
            << int(mrYes) << QByteArray("N1 T1 M6") << "part.nc";
    }
    void another_test_file_replaces_unsaved_text_only_when_asked()
    {
        QFETCH(int, answer);
        Fixture f;
        write_file(f.data.file(QStringLiteral("part.nc")), "T1 M6\r\n");
        write_file(f.data.file(QStringLiteral("other.nc")), "T7 M6\r\n");
        f.exec(QStringLiteral("UPDATE FormatSettings SET TestFile = 'part.nc'"));
        f.add_format(QStringLiteral("LATHE"));
        f.exec(QStringLiteral("UPDATE FormatSettings SET TestFile = 'other.nc' WHERE FormatName = 'LATHE'"));
        FormatWindow& w = f.open();
        w.MyEditor->setCursorPosition(0, 0);
        type_into(w.MyEditor, QStringLiteral("n1 "));
        f.messages.answer = answer;
        const FileDialogRunner previous = set_file_dialog_runner([](const FileDialogRequest&) { return QString(); });
        f.main.combo.set_item_index(1);  // the main window's format changes
        w.fill_everything();
        set_file_dialog_runner(previous);
        QCOMPARE(f.messages.messages.size(), 1);
        QCOMPARE(f.messages.messages[0].text, QStringLiteral("Test File has been changed"));
        QTEST(w.MyEditor->line(0), "shown");
        QFETCH(QString, file);
        QCOMPARE(w.TestFile->text(), f.data.file(file));
    }

    void a_format_another_program_adds_keeps_its_items()
    {
        Fixture f;
        f.add_format(QStringLiteral("LATHE"));
        f.exec(QStringLiteral("INSERT INTO ToolSettings (FormatName, Description, ReportField, SeqOrder) "
                              "VALUES ('GONE', 'A', 'A', 1)"));
        FormatWindow& w = f.open();
        {
            // The other program: its own connection to the same database file.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(f.data.database_file());
            QVERIFY(other.open());
            exec_sql(other, QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES ('FROM_B')"));
            exec_sql(other, QStringLiteral("INSERT INTO ToolSettings (FormatName, Description, ReportField, SeqOrder) "
                                           "VALUES ('FROM_B', 'TOOL', 'TOOL', 1)"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        f.main.combo.set_item_index(1);  // this program switches format; FROM_B is not in its list
        w.fill_everything();
        QSqlQuery q(f.module.SettingsConnection());
        q.exec(QStringLiteral("SELECT FormatName FROM ToolSettings ORDER BY ID"));
        QStringList formats;
        while (q.next())
            formats << q.value(0).toString();
        QCOMPARE(formats, QStringList{"FROM_B"});  // the orphan of GONE went, FROM_B's item stayed
    }

private:
    static void write_file(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }
};

QTEST_MAIN(TestTyping)
#include "test_typing.moc"
