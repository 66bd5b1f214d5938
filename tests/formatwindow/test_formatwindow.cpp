// The format window driven as a user drives it: keys typed into its edits, boxes ticked, slots
// and tabs picked, the window closed; after each step the settings database is checked.

#include "formatwindow/FormatWindow.h"
#include "formatwindow/FormatWindowLook.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"
#include "windows/FileDialogs.h"
#include "FormatWindowRig.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

using namespace qurlex;

using namespace qurlex::test;

// Each slot opens the MILL format through its own Fixture. After driving the window, it reads the
// settings tables back through the fixture to see what was stored.
class TestFormatWindow : public QObject {
    Q_OBJECT

private:
    // Stands in for the user's home folder during the run; removed when the test object is
    // destroyed.
    QTemporaryDir home_;

private slots:
    // Runs once before any slot, so every window made afterwards sees the temporary folder as
    // HOME.
    void initTestCase() { qputenv("HOME", home_.path().toLocal8Bit()); }

    // Object names with the caption each must show; the list's end box is the only caption here
    // ending in a colon.
    void controls_exist_with_their_texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("edit report button") << "EditReportButton" << "Edit Report";
        QTest::newRow("preview report button") << "PreviewReportButton" << "Preview Report";
        QTest::newRow("close button") << "CloseButton" << "Close";
        QTest::newRow("export button") << "ExportButton" << "Export/Import";
        QTest::newRow("tool data link button") << "DataLinkToolButton" << "DataLink";
        QTest::newRow("single data link button") << "DataLinkSingleButton" << "DataLink";
        QTest::newRow("tool include start") << "ToolIncludeStart" << "Include Start Text";
        QTest::newRow("tool include end") << "ToolIncludeEnd" << "Include End Text";
        QTest::newRow("first only") << "FirstOnlyCheckbox" << "First Only";
        QTest::newRow("unique") << "UniqueCheckBox" << "Unique";
        QTest::newRow("single include start") << "StartTextCheckbox" << "Include Start Text";
        QTest::newRow("single include end") << "StopTextCheckbox" << "Include End Text";
        QTest::newRow("list include start") << "ListStartCheckbox" << "Include Start Text";
        QTest::newRow("list include end has a colon") << "ListStopCheckbox" << "Include End Text:";
        QTest::newRow("skip after M30") << "SkipAfterM30" << "Skip everything after M30";
    }
    void controls_exist_with_their_texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        Fixture f;
        FormatWindow& w = f.open();
        // QAbstractButton covers push buttons and check boxes in one lookup.
        auto* button = w.findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), text);
    }

    // Opening on MILL adds the format name to the title, and the Config tab is the one shown after
    // opening. Sizes, captions, tags, icons, the timer interval and every label text are checked.
    void window_layout_and_controls()
    {
        Fixture f;
        // A window that is only constructed, before any format is activated.
        QCOMPARE(FormatWindow().windowTitle(), QStringLiteral("Format"));
        FormatWindow& w = f.open();
        QCOMPARE(w.size(), QSize(576, 605));
        QCOMPARE(w.windowTitle(), QStringLiteral("Format: MILL"));  // once activated
        auto* tabs = child<QTabWidget>(w, "SettingsTabControl");
        QCOMPARE(tabs->size(), QSize(255, 533));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        QCOMPARE(captions, (QStringList{"Tools", "Items", "Lists", "Config"}));
        // Index 3, the Config tab, is current after opening.
        QCOMPARE(tabs->currentIndex(), 3);
        QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("TabItem1"));
        QCOMPARE(tabs->widget(3)->objectName(), QStringLiteral("TabItem4"));
        QCOMPARE(child<QLineEdit>(w, "ReportFile")->width(), 275);
        QCOMPARE(child<QLineEdit>(w, "TestFile")->width(), 281);
        QCOMPARE(child<NcMemo>(w, "MyEditor")->size(), QSize(285, 413));
        // The dropdown tags run items 1, tools 2, lists 3, while the data-link buttons below run
        // tools 1, items 2.
        QCOMPARE(child<SlotComboBox>(w, "SingleFieldDropdown")->Tag, 1);
        QCOMPARE(child<SlotComboBox>(w, "ToolsFieldDropdown")->Tag, 2);
        QCOMPARE(child<SlotComboBox>(w, "ListDropdown")->Tag, 3);
        QCOMPARE(child<TagButton>(w, "DataLinkToolButton")->Tag, 1);
        QCOMPARE(child<TagButton>(w, "DataLinkSingleButton")->Tag, 2);
        QCOMPARE(child<QLabel>(w, "DataLinkToolImage")->pixmap().deviceIndependentSize(), QSizeF(24, 24));
        QVERIFY(child<QLabel>(w, "SingleDataLinkImage"));
        // Each chooser button carries an icon.
        for (const char* b : {"ReportFilesButton", "LoadTestNCButton", "HelpButton", "PicturePathButton"})
            QVERIFY(!child<QToolButton>(w, b)->icon().isNull());
        QCOMPARE(child<QLabel>(w, "UserPathLabel")->text(), user_data_path);
        // Its single run after showing is checked in previews_run_where_the_window_asks_for_them.
        QCOMPARE(child<QTimer>(w, "FixDrawTimer")->interval(), 10);

        QStringList groups;
        // Titles and texts are gathered from every child, so these checks do not depend on which
        // tab holds them.
        for (QGroupBox* g : w.findChildren<QGroupBox*>())
            groups << g->title();
        for (const char* t : {"Extract Tool Item", "Extract Single Item", "Extract List Items",
                              "Start of Tool Sequence", "End of Tool Sequence"})
            QVERIFY2(groups.contains(QLatin1String(t)), t);
        QStringList labels;
        for (QLabel* l : w.findChildren<QLabel*>())
            labels << l->text();
        for (const char* t : {"Report Field:", "Name:", "Address or Start Text:", "Start Text:", "Line Contains:",
                              "Not Contain:", "End Text:", "Start of Tool:", "End of Tool:", "Skip Lines Containing:",
                              "Default Picture Path:", "User Data Path:", "Report File:", "Test NC File:",
                              "These are for Single Items that can be anywhere in the file.",
                              "List Collects all matching items anywhere in file and puts them in one memo field",
                              "For each tool sequence, finds matching items in the data field. Start and End of tool "
                              "sequence is defined in Config Tab."})
            QVERIFY2(labels.contains(QLatin1String(t)), t);
        // The name edits start black; the Config and file edits are light grey.
        QCOMPARE(font_colour(child<QLineEdit>(w, "ToolDescription")), QColor(Qt::black));
        QCOMPARE(font_colour(child<QLineEdit>(w, "ToolStart")), QColor(0xEA, 0xEA, 0xEA));
        QCOMPARE(font_colour(child<QLineEdit>(w, "TestFile")), QColor(0xEA, 0xEA, 0xEA));
        // Return in an edit presses no button.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            QVERIFY2(!b->autoDefault(), qPrintable(b->objectName()));
    }

    // A long user data path is shown whole in the tooltip. The label, at 9 points or more, shows
    // it elided in the middle and fits inside the Config page. With QURLEX_SCREENSHOTS set, a
    // picture is written as well.
    void user_data_path_is_readable_and_whole_in_its_tooltip()
    {
        Fixture f;
        // Set before the window is opened, so the label is built from it.
        user_data_path = QStringLiteral("/home/a.programmer.with.a.long.name/Documents/Qurlex/");
        FormatWindow& w = f.open();
        show_tab_of(w.UserPathLabel);
        PathLabel* label = w.UserPathLabel;
        QCOMPARE(label->toolTip(), user_data_path);
        QVERIFY(QFontInfo(label->font()).pointSizeF() >= 9);
        // Elided in the middle: the start and the last folder stay, and all of it fits.
        const QString shown = label->shown_text();
        QVERIFY2(shown.startsWith(QLatin1String("/home")) && shown.endsWith(QLatin1String("Qurlex/")),
                 qPrintable(shown));
        // U+2026 is the ellipsis put where text was left out.
        QVERIFY(shown.contains(QChar(0x2026)));
        // The elided text is no wider than the label's contents.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        // The label's rectangle in TabItem4's coordinates, to check the page edge does not cut it
        // off.
        const QRect on_page(label->mapTo(w.TabItem4, QPoint(0, 0)), label->size());
        QVERIFY(w.TabItem4->rect().contains(on_page));
        const QString folder = qEnvironmentVariable("QURLEX_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(w.grab().save(folder + QStringLiteral("/format-window-long-data-path.png")));
    }

    // Loading keeps the file's bytes and clears the modified flag, while typing makes capitals and
    // sets the flag. The tab width, dark paper, fixed-pitch font and popup actions are checked
    // too.
    void memo_look_and_lines()
    {
        Fixture f;
        FormatWindow& w = f.open();
        NcMemo* memo = w.MyEditor;
        QCOMPARE(memo->tabWidth(), 4);
        QVERIFY(memo->paper().lightness() < 60);
        QVERIFY(memo->font().fixedPitch());
        QStringList actions;
        for (QAction* a : memo->PopupMenu1->actions())
            actions << a->text() + QLatin1Char('|') + a->shortcut().toString();
        QCOMPARE(actions, (QStringList{"Update Highlight|F9", "Save File As...|"}));

        // Three CRLF lines; the last begins with a single byte above 0x7F.
        memo->load_bytes("G0 X1\r\nT1 M6\r\n\xB0 done\r\n");
        QVERIFY(!memo->Modified());
        QCOMPARE(memo->line_count(), 3);
        QCOMPARE(memo->line(0), QByteArray("G0 X1"));
        QCOMPARE(memo->line(2), QByteArray("\xB0 done"));  // the file's byte, unchanged
        memo->setCursorPosition(3, 0);
        type_into(memo, QStringLiteral("g1x;"));
        QVERIFY(memo->Modified());
        QCOMPARE(memo->line(3), QByteArray("G1X;"));
        QCOMPARE(memo->line_count(), 4);
        // Empty text has no lines, and a final line end starts no counted line: "A\n\n" counts
        // two, "A" and one empty line.
        memo->load_bytes(QByteArray());
        QCOMPARE(memo->line_count(), 0);
        memo->load_bytes("A\n\n");
        QCOMPARE(memo->line_count(), 2);
    }

    // An input method is told of the caret's line, not of the whole text (which the editor's
    // own answer copies at every key when the text has no blank line), in the text's characters.
    void memo_tells_an_input_method_of_the_caret_line_data()
    {
        // Each row gives the text, the caret as a line and a byte offset into it, an optional
        // selection start, and what the input method must be told.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("byte");         // caret
        QTest::addColumn<int>("anchor_line");  // where a selection starts (-1: none)
        QTest::addColumn<QString>("surrounding");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchor");
        QTest::newRow("caret inside a line") << QByteArray("G0 X1\nT1 M6\nM30\n") << 1 << 3 << -1 << "T1 M6" << 3 << 3;
        QTest::newRow("caret on the last line") << QByteArray("G0 X1\nT1 M6\nM30") << 2 << 3 << -1 << "M30" << 3 << 3;
        // The two-byte UTF-8 sequence is split from "10" so the hex escape does not swallow the
        // digits. Byte 5 lies after '(', the two-byte character and "10", which is 4 characters,
        // hence cursor 4.
        QTest::newRow("UTF-8 letters count once") << QByteArray("G0\n(\xc3\x98" "10 DRILL)\n") << 1 << 5 << -1 << QString::fromUtf8("(\xc3\x98" "10 DRILL)") << 4 << 4;
        QTest::newRow("selection from a line above: anchor at the line's start")
            << QByteArray("G0 X1\nT1 M6\n") << 1 << 2 << 0 << "T1 M6" << 2 << 0;
    }
    void memo_tells_an_input_method_of_the_caret_line()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, byte);
        QFETCH(int, anchor_line);
        QFETCH(QString, surrounding);
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        Fixture f;
        FormatWindow& w = f.open();
        NcMemo* memo = w.MyEditor;
        memo->load_bytes(text);
        // SCI_POSITIONFROMLINE gives the byte position where line l starts; adding b gives a
        // document byte position.
        const auto position = [memo](int l, int b) {
            return memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(l)) + b;
        };
        const long caret = position(line, byte);
        // SCI_SETSEL takes the anchor first, then the caret; with no selection both are the caret.
        memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor_line >= 0 ? position(anchor_line, 1) : caret), caret);
        QCOMPARE(memo->inputMethodQuery(Qt::ImSurroundingText).toString(), surrounding);
        QCOMPARE(memo->inputMethodQuery(Qt::ImCursorPosition).toInt(), cursor);
        QCOMPARE(memo->inputMethodQuery(Qt::ImAnchorPosition).toInt(), anchor);
        // The text before and after the caret joins into the whole line, so the caret splits it
        // where the cursor position says.
        QCOMPARE(memo->inputMethodQuery(Qt::ImTextBeforeCursor).toString() +
                     memo->inputMethodQuery(Qt::ImTextAfterCursor).toString(),
                 surrounding);
    }

    // The editor's own accessibility support counts the characters from the top of the text to
    // the caret at every key and every caret move; the memo has it only while an accessibility
    // client listens, and otherwise is told of changes only before they are made.
    void memo_counts_for_accessibility_only_while_a_client_listens()
    {
        // Accessibility is switched on and off without reopening the window, and the memo follows
        // each switch. Typing afterwards still capitalises and marks the memo modified.
        Fixture f;
        FormatWindow& w = f.open();
        NcMemo* memo = w.MyEditor;
        // Reads Scintilla's modification event mask; SC_MOD_INSERTTEXT is the notification sent
        // after text is inserted.
        const auto told_after = [memo] {
            return (memo->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK) & QsciScintillaBase::SC_MOD_INSERTTEXT) != 0;
        };
        // True only if the memo's accessible object offers a text interface.
        const auto has_text_access = [memo] {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo);
            return accessible && accessible->textInterface();
        };
        // Nothing in this process has turned accessibility on, so all three start off.
        QVERIFY(!QAccessible::isActive());
        QVERIFY(!told_after());
        QVERIFY(!has_text_access());
        QAccessible::setActive(true);
        QVERIFY(told_after());
        QVERIFY(has_text_access());
        QAccessible::setActive(false);
        QVERIFY(!told_after());
        QVERIFY(!has_text_access());
        // The memo's own work on a change still happens.
        memo->load_bytes("G0\n");
        memo->setCursorPosition(0, 2);
        type_into(memo, QStringLiteral(" x"));
        QCOMPARE(memo->line(0), QByteArray("G0 X"));
        QVERIFY(memo->Modified());
    }

    // Trailing blanks go when Return is pressed, and saving writes the loaded text's CRLF line
    // ends. Both saving and loading set last_test_folder to the file's folder, here the data
    // folder, which is user_data_path.
    void memo_trims_line_ends_and_round_trips_its_file()
    {
        Fixture f;
        FormatWindow& w = f.open();
        NcMemo* memo = w.MyEditor;
        memo->load_bytes("G0\r\n");
        memo->setCursorPosition(0, 2);
        // The space is kept and x becomes X; the two trailing spaces are trimmed at Return.
        type_into(memo, QStringLiteral(" x  "));
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->line(0), QByteArray("G0 X"));
        const QString name = f.data.file(QStringLiteral("saved.nc"));
        w.save_editor(name);
        QVERIFY(!memo->Modified());
        QCOMPARE(last_test_folder, user_data_path);
        QFile saved(name);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("G0 X\r\n\r\n"));  // the text's own line ends
        // Cleared, and the memo emptied, so the load below is what sets both again.
        last_test_folder.clear();
        memo->load_bytes(QByteArray());
        w.load_editor(name);
        QCOMPARE(memo->line(0), QByteArray("G0 X"));
        QCOMPARE(last_test_folder, user_data_path);
        // A file that cannot be read is named in a message; the memo keeps its text.
        const QString missing = f.data.file(QStringLiteral("missing.nc"));
        // load_editor returns false for a file it cannot read.
        QVERIFY(!w.load_editor(missing));
        QCOMPARE(memo->line(0), QByteArray("G0 X"));
        QCOMPARE(f.messages.texts(), QStringList{"Cannot read the test file"});
        QVERIFY(f.messages.messages[0].detail.contains(missing));
    }

    // A RecordingPreview logs each preview the window asks for, so the order after each user step
    // can be checked. do_editor 0 comes with the switch to the Tools tab, and do_editor 3 comes
    // while Config is current.
    void previews_run_where_the_window_asks_for_them()
    {
        Fixture f;
        f.add_tool(QStringLiteral("TOOL NO"), 1);
        FormatWindow& w = f.open();
        QStringList calls;
        w.install_preview(std::make_unique<RecordingPreview>(calls));
        type_into(w.ToolFieldStart, QStringLiteral("t"));  // tab change, then a key release
        // The picture folder filled in at loading marked the Config row: it is saved, and the
        // tool sequences coloured, by this first change check as well.
        QCOMPARE(calls, (QStringList{"do_editor 0", "tools", "tools"}));
        QVERIFY(!format_config_changed);
        calls.clear();
        type_into(w.ToolEnd, QStringLiteral("m"));
        // Typing into a Config edit logs do_editor 3 and one tools entry.
        QCOMPARE(calls, (QStringList{"do_editor 3", "tools"}));
        calls.clear();
        // These two picks and F9 together log list, single, then do_editor 3.
        w.ListDropdown->setCurrentIndex(3);
        w.SingleFieldDropdown->setCurrentIndex(2);
        QTest::keyClick(w.MyEditor, Qt::Key_F9);
        QCOMPARE(calls, (QStringList{"list", "single", "do_editor 3"}));
        calls.clear();
        w.fill_everything();
        // fill_everything ends with an editor preview.
        QCOMPARE(calls.last(), QStringLiteral("do_editor 3"));
        // The memo is repainted once, shortly after the window is shown.
        QVERIFY(!w.FixDrawTimer->isActive() || QTest::qWaitFor([&] { return !w.FixDrawTimer->isActive(); }, 1000));
        w.hide();
        w.show();
        QVERIFY(w.FixDrawTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!w.FixDrawTimer->isActive(), 1000);
    }

    // A change that is marked but not yet saved goes to the slot it was made in. Picking another
    // slot writes that change into slot 2 before slot 5 is shown.
    void unsaved_edits_go_to_the_slot_they_were_shown_for()
    {
        Fixture f;
        f.add_tool(QStringLiteral("TOOL NO"), 2, QStringLiteral("T"));
        f.add_tool(QStringLiteral("DIA"), 5, QStringLiteral("D"));
        FormatWindow& w = f.open();
        show_tab_of(w.ToolsFieldDropdown);
        // Index 1 is slot 2; the dropdown lists slots from 1.
        w.ToolsFieldDropdown->setCurrentIndex(1);
        // A change marked but not yet saved (as the data-link dialog's Browse leaves it).
        w.ToolFieldEnd->setText(QStringLiteral("M6"));
        tool_items_changed = true;
        // Index 4, slot 5: picking it saves the pending change first.
        w.ToolsFieldDropdown->setCurrentIndex(4);
        QCOMPARE(f.column("ToolSettings", "EndText", 2), QStringList{"M6"});
        QCOMPARE(f.column("ToolSettings", "Description", 5), QStringList{"DIA"});
        QCOMPARE(f.column("ToolSettings", "EndText", 5), QStringList{""});
        QCOMPARE(w.ToolDescription->text(), QStringLiteral("DIA"));
        // Loading the format again drops such a change instead of writing it into slot 1.
        w.ToolFieldEnd->setText(QStringLiteral("M5"));
        tool_items_changed = true;
        w.fill_everything();
        QCOMPARE(f.column("ToolSettings", "EndText", 5), QStringList{""});
        // No row exists for slot 1 afterwards.
        QCOMPARE(f.column("ToolSettings", "ID", 1), QStringList());
    }

    // Index 2 is slot 3, which is empty, so focus goes to the name edit. Each key saves the name
    // in capitals and relabels the slot as number, dash, name.
    void typing_a_name_saves_each_keystroke()
    {
        Fixture f;
        FormatWindow& w = f.open();
        w.SettingsTabControl->setCurrentIndex(0);
        w.ToolsFieldDropdown->setCurrentIndex(2);
        QCOMPARE(w.focusWidget(), w.ToolDescription);  // an empty slot asks for a name
        const QString tool = QStringLiteral("ToolSettings");
        QStringList seen;
        for (const char* key : {"t", "o", "o", "l"}) {
            type_into(w.ToolDescription, QLatin1String(key));
            seen << w.ToolsFieldDropdown->itemText(2);
            QCOMPARE(f.column(tool, "Description", 3), QStringList{w.ToolDescription->text()});
        }
        QCOMPARE(seen, (QStringList{"3-T", "3-TO", "3-TOO", "3-TOOL"}));
        // The report field is set from the name as well.
        QCOMPARE(f.column(tool, "ReportField", 3), QStringList{"TOOL"});
        // Blanking the name removes the item.
        select_all_and_delete(w.ToolDescription);
        QCOMPARE(f.column(tool, "Description", 3), QStringList());
        QCOMPARE(w.ToolsFieldDropdown->itemText(2), QStringLiteral("3-"));
    }

    // The tool in slot 1 is what the tools tab shows after opening. Typing in its start edit saves
    // that row in capitals and clears tool_items_changed.
    void a_key_release_in_a_rule_edit_saves_the_item()
    {
        Fixture f;
        f.add_tool(QStringLiteral("TOOL NO"), 1);
        FormatWindow& w = f.open();
        type_into(w.ToolFieldStart, QStringLiteral("t"));
        QCOMPARE(f.column("ToolSettings", "BeginText", 1), QStringList{"T"});
        QVERIFY(!tool_items_changed);
        // A release that changes nothing still writes the tab's controls.
        f.exec(QStringLiteral("UPDATE ToolSettings SET BeginText = 'ZZZ'"));
        QTest::keyClick(w.ToolFieldStart, Qt::Key_Left);
        QCOMPARE(f.column("ToolSettings", "BeginText", 1), QStringList{"T"});
        QCOMPARE(f.column("ToolSettings", "ID", 1).size(), 1);
        // Config rules go into the main row.
        type_into(w.ToolStart, QStringLiteral("m6"));
        QCOMPARE(f.main_row("StartofTool"), QStringLiteral("M6"));
        type_into(w.LinesContaining, QStringLiteral("("));
        QCOMPARE(f.main_row("SkipLines"), QStringLiteral("("));
        // Single and list rules likewise.
        w.SingleFieldDropdown->setCurrentIndex(0);
        type_into(w.SingleDescription, QStringLiteral("prog"));
        type_into(w.StopText, QStringLiteral(")"));
        QCOMPARE(f.column("SingleSettings", "EndText", 1), QStringList{")"});
        w.ListDropdown->setCurrentIndex(1);
        type_into(w.ListDescription, QStringLiteral("notes"));
        type_into(w.ListContains, QStringLiteral("("));
        QCOMPARE(f.column("ListSettings", "Contains", 2), QStringList{"("});
        QCOMPARE(f.column("ListSettings", "Description", 2), QStringList{"NOTES"});
    }

    // Rule and name edits turn letters into capitals and keep digits and punctuation. The report,
    // test file and picture folder edits keep what is typed. The picture folder row types after
    // the "/pics/" the edit already shows.
    void typed_letters_become_capitals_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("rule edit") << "ToolFieldContains" << "g1x" << "G1X";
        QTest::newRow("digits and punctuation kept") << "StartText" << "a1;(b)-" << "A1;(B)-";
        QTest::newRow("config edit") << "EndToolNotContain" << "m30" << "M30";
        QTest::newRow("name edit") << "ListDescription" << "dia" << "DIA";
        QTest::newRow("report file keeps lower case") << "ReportFile" << "sheet.fr3" << "sheet.fr3";
        QTest::newRow("test file keeps lower case") << "TestFile" << "part.nc" << "part.nc";
        QTest::newRow("picture folder keeps lower case") << "DefaultPicturePath" << "x" << "/pics/x";
    }
    void typed_letters_become_capitals()
    {
        QFETCH(QString, edit);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        Fixture f;
        // A named tool and a named single item in slot 1, so the rule edits of both tabs belong to
        // an item.
        f.add_tool(QStringLiteral("T"), 1);
        f.exec(QStringLiteral("INSERT INTO SingleSettings (FormatName, Description, ReportField, SeqOrder) "
                              "VALUES ('MILL', 'S', 'S', 1)"));
        FormatWindow& w = f.open();
        auto* line = w.findChild<QLineEdit*>(edit);
        QVERIFY(line);
        // Caret at the end, so the keys are appended to whatever the edit already shows.
        line->setCursorPosition(line->text().size());
        type_into(line, keys);
        QCOMPARE(line->text(), shown);
    }

    // Picking a slot fills the tools tab from its row, including the data-link TagString as DSN
    // '&' SQL and a Check or Cross tooltip. Filling controls by picking or reloading stores
    // nothing, while the user's click on a box does.
    void picking_a_slot_shows_its_row()
    {
        Fixture f;
        f.add_tool(QStringLiteral("TOOL NO"), 2, QStringLiteral("T"), true, QStringLiteral("parts.dsn"),
                   QStringLiteral("SELECT * FROM t WHERE a = {V} & 1"));
        f.add_tool(QStringLiteral("DIA"), 5, QStringLiteral("D"), false);
        FormatWindow& w = f.open();
        QCOMPARE(w.ToolsFieldDropdown->currentIndex(), 0);  // slot 1 after loading, empty
        QCOMPARE(w.ToolDescription->text(), QString());
        // Snapshot of the settings tables, compared after all the picks and reloads below.
        const QStringList before = f.dump();
        w.ToolsFieldDropdown->setCurrentIndex(1);
        QCOMPARE(w.ToolDescription->text(), QStringLiteral("TOOL NO"));
        QCOMPARE(w.ToolFieldStart->text(), QStringLiteral("T"));
        QVERIFY(w.ToolIncludeStart->isChecked());
        QCOMPARE(w.DataLinkToolButton->TagString, QStringLiteral("parts.dsn&SELECT * FROM t WHERE a = {V} & 1"));
        QCOMPARE(w.DataLinkToolImage->toolTip(), QStringLiteral("Check"));
        w.ToolsFieldDropdown->setCurrentIndex(4);
        QCOMPARE(w.ToolDescription->text(), QStringLiteral("DIA"));
        QVERIFY(!w.ToolIncludeStart->isChecked());  // unticked by the program: nothing saved
        QCOMPARE(w.DataLinkToolButton->TagString, QString());
        QCOMPARE(w.DataLinkToolImage->toolTip(), QStringLiteral("Cross"));
        w.ToolsFieldDropdown->setCurrentIndex(1);
        // From slot 2 straight to slot 7, which has no row.
        w.ToolsFieldDropdown->setCurrentIndex(6);
        QCOMPARE(w.ToolDescription->text(), QString());
        QCOMPARE(w.ToolFieldStart->text(), QString());
        QVERIFY(!w.ToolIncludeStart->isChecked());
        QCOMPARE(w.DataLinkToolButton->TagString, QString());  // an empty slot has no data link
        w.display_all_items();
        w.fill_everything();
        QCOMPARE(f.dump(), before);
        // The same tick by the user saves at once.
        w.ToolsFieldDropdown->setCurrentIndex(4);
        show_tab_of(w.ToolIncludeEnd);
        // Clicked near the left edge, on the box, at half its height.
        QTest::mouseClick(w.ToolIncludeEnd, Qt::LeftButton, {}, QPoint(4, w.ToolIncludeEnd->height() / 2));
        QCOMPARE(f.column("ToolSettings", "IncludeEndText", 5), QStringList{"1"});
        QCOMPARE(f.column("ToolSettings", "Description", 5), QStringList{"DIA"});
    }

    // Opening and closing the items list without a pick saves pending edits and keeps the slot.
    // With no slot selected, a typed name is removed and nothing is stored.
    void clicking_the_items_list_saves_first_and_keeps_the_tab()
    {
        Fixture f;
        f.exec(QStringLiteral("INSERT INTO SingleSettings (FormatName, Description, ReportField, SeqOrder) "
                              "VALUES ('MILL', 'PROG', 'PROG', 1)"));
        FormatWindow& w = f.open();
        show_tab_of(w.SingleFieldDropdown);
        QCOMPARE(w.SingleDescription->text(), QStringLiteral("PROG"));
        w.StartText->setText(QStringLiteral("O"));  // no key release: not saved yet
        QCOMPARE(f.column("SingleSettings", "BeginText", 1), QStringList{""});
        // The list opened and closed without a pick: saved, and the tab is as it was.
        w.SingleFieldDropdown->showPopup();
        w.SingleFieldDropdown->hidePopup();
        QCOMPARE(f.column("SingleSettings", "BeginText", 1), QStringList{"O"});
        QCOMPARE(w.SingleFieldDropdown->currentIndex(), 0);
        QCOMPARE(w.SingleFieldDropdown->itemText(0), QStringLiteral("1-PROG"));
        QCOMPARE(w.SingleDescription->text(), QStringLiteral("PROG"));
        QCOMPARE(w.StartText->text(), QStringLiteral("O"));
        // A pick after opening the list shows the picked slot.
        w.SingleFieldDropdown->showPopup();
        w.SingleFieldDropdown->hidePopup();
        // Index 3, slot 4, has no row, so its edits are empty.
        w.SingleFieldDropdown->setCurrentIndex(3);
        QCOMPARE(w.SingleDescription->text(), QString());
        QCOMPARE(w.StartText->text(), QString());
        // A name typed with no slot selected is removed again and nothing is saved.
        w.SingleFieldDropdown->setCurrentIndex(-1);
        const QStringList before = f.dump();
        type_into(w.SingleDescription, QStringLiteral("x"));
        QCOMPARE(w.SingleDescription->text(), QString());
        QCOMPARE(f.dump(), before);
        // Back at slot 1, the "O" saved by closing the list is shown again.
        w.SingleFieldDropdown->setCurrentIndex(0);
        QCOMPARE(w.StartText->text(), QStringLiteral("O"));
    }

    // "TOOL-NO" clashes with slot 2's "TOOL NO" although the texts differ. A clashing name turns
    // red and is neither stored nor put into the slot's label. The first key that makes it unique
    // saves it.
    void names_that_clash_turn_red_and_are_not_saved()
    {
        Fixture f;
        f.add_tool(QStringLiteral("TOOL NO"), 2);
        f.add_tool(QStringLiteral("OLD"), 5);
        FormatWindow& w = f.open();
        show_tab_of(w.ToolDescription);
        w.ToolsFieldDropdown->setCurrentIndex(4);
        w.ToolDescription->setText(QStringLiteral("TOOL-NO"));
        QCOMPARE(font_colour(w.ToolDescription), QColor(Qt::red));
        QCOMPARE(f.column("ToolSettings", "Description", 5), QStringList{"OLD"});
        QCOMPARE(w.ToolsFieldDropdown->itemText(4), QStringLiteral("5-OLD"));
        // Position 7 is the end of "TOOL-NO".
        w.ToolDescription->setCursorPosition(7);
        type_into(w.ToolDescription, QStringLiteral("2"));
        QCOMPARE(font_colour(w.ToolDescription), QColor(Qt::black));
        QCOMPARE(f.column("ToolSettings", "Description", 5), QStringList{"TOOL-NO2"});
        // Names are compared within one kind only.
        w.SingleFieldDropdown->setCurrentIndex(0);
        type_into(w.SingleDescription, QStringLiteral("tool no"));
        QCOMPARE(f.column("SingleSettings", "Description", 1), QStringList{"TOOL NO"});
        QCOMPARE(font_colour(w.SingleDescription), QColor(Qt::black));
    }

    // Typing a report file name only raises file_settings_changed. Leaving the Config tab stores
    // the name and clears the flag.
    void tab_change_stores_changed_file_names()
    {
        Fixture f;
        FormatWindow& w = f.open();
        type_into(w.ReportFile, QStringLiteral("sheet.fr3"));
        QVERIFY(file_settings_changed);
        QCOMPARE(f.main_row("ReportFile"), QString());
        w.SettingsTabControl->setCurrentIndex(1);
        QCOMPARE(f.main_row("ReportFile"), QStringLiteral("sheet.fr3"));
        QVERIFY(!file_settings_changed);
    }

    // The memo is reloaded only when the stored test file name, resolved into the data folder,
    // differs from the one shown. An empty stored name keeps both the name and the memo.
    void test_file_is_reloaded_only_when_its_stored_name_differs()
    {
        Fixture f;
        // part.nc in the data folder, stored below by its full path, together with a bare report
        // name and an empty picture folder.
        QFile file(f.data.file(QStringLiteral("part.nc")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("T1 M6\r\nG0 X0\r\n");
        file.close();
        f.exec(QStringLiteral("UPDATE FormatSettings SET TestFile = ?, ReportFile = 'sheet.fr3', "
                              "DefaultPicturePath = ''"),
               {file.fileName()});
        FormatWindow& w = f.open();
        QCOMPARE(w.MyEditor->line(0), QByteArray("T1 M6"));
        // The bare report name is shown joined to the data folder.
        QCOMPARE(w.ReportFile->text(), f.data.file(QStringLiteral("sheet.fr3")));
        // An empty picture folder is shown as user_data_path.
        QCOMPARE(w.DefaultPicturePath->text(), user_data_path);
        QCOMPARE(last_test_folder, user_data_path);
        w.MyEditor->setCursorPosition(0, 0);
        // Unsaved typing, to see whether each display below replaces it.
        type_into(w.MyEditor, QStringLiteral("n1 "));
        w.display_format_items();
        QCOMPARE(w.MyEditor->line(0), QByteArray("N1 T1 M6"));  // same name: unsaved text stays
        // An empty stored name keeps what is shown.
        f.exec(QStringLiteral("UPDATE FormatSettings SET TestFile = ''"));
        w.display_format_items();
        QCOMPARE(w.TestFile->text(), file.fileName());
        QCOMPARE(w.MyEditor->line(0), QByteArray("N1 T1 M6"));
        // A bare name lives in the data folder: it is the file shown, so the Config tab keeps
        // the unsaved text when visited.
        f.exec(QStringLiteral("UPDATE FormatSettings SET TestFile = 'part.nc'"));
        w.SettingsTabControl->setCurrentIndex(0);
        w.SettingsTabControl->setCurrentIndex(3);
        QCOMPARE(w.MyEditor->line(0), QByteArray("N1 T1 M6"));
        QVERIFY(w.MyEditor->Modified());
        QVERIFY(f.messages.messages.isEmpty());
        w.MyEditor->SetModified(false);
        // A missing file empties the memo; the edit still names it.
        f.exec(QStringLiteral("UPDATE FormatSettings SET TestFile = '/nowhere/gone.nc'"));
        w.display_format_items();
        QCOMPARE(w.TestFile->text(), QStringLiteral("/nowhere/gone.nc"));
        QCOMPARE(w.MyEditor->line_count(), 0);
        // The data folder the display shows for an empty picture folder is not written back: the
        // empty setting keeps meaning the data folder wherever that is.
        w.check_for_change();
        QCOMPARE(f.main_row("DefaultPicturePath"), QString());
    }

    // Each row gives whether the memo was typed into and the answer to the save question. It also
    // gives whether that question was asked and whether the window closed.
    void closing_with_a_changed_test_text_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unchanged text closes without a question") << false << 0 << false << true;
        QTest::newRow("yes closes") << true << int(mrYes) << true << true;
        QTest::newRow("no closes and drops the changes") << true << int(mrNo) << true << true;
        QTest::newRow("cancel keeps the window open") << true << int(mrCancel) << true << false;
    }
    void closing_with_a_changed_test_text()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        Fixture f;
        FormatWindow& w = f.open();
        // A test file name is typed too, to show it is stored whatever the answer.
        type_into(w.TestFile, QStringLiteral("a.nc"));
        if (modified)
            type_into(w.MyEditor, QStringLiteral("x"));
        f.messages.answer = answer;
        // "Yes" opens the save dialog; it is cancelled here, and the window closes all the same.
        const FileDialogRunner previous = set_file_dialog_runner([](const FileDialogRequest&) { return QString(); });
        QTest::mouseClick(w.CloseButton, Qt::LeftButton);
        // Restored straight after the click, so the checks below run with the former runner.
        set_file_dialog_runner(previous);
        QCOMPARE(f.main_row("TestFile"), QStringLiteral("a.nc"));  // stored in every case
        QCOMPARE(f.messages.messages.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(f.messages.messages[0].text, QStringLiteral("Test File has been changed"));
            QCOMPARE(f.messages.messages[0].detail, QStringLiteral("Do you want to save?"));
            // The close question is shown with kind 2.
            QCOMPARE(f.messages.messages[0].kind, 2);
        }
        QCOMPARE(w.isVisible(), !closed);
        if (answer == mrNo)
            QVERIFY(!w.MyEditor->Modified());
        if (answer == mrCancel)
            QVERIFY(w.MyEditor->Modified());
        // editor_inactive follows whether the window closed.
        QCOMPARE(editor_inactive, closed);
    }

    // close() on the window, as the title bar's close icon does, asks nothing even with modified
    // text. The changed test file name is still stored.
    void closing_by_the_close_icon_asks_nothing()
    {
        Fixture f;
        FormatWindow& w = f.open();
        type_into(w.MyEditor, QStringLiteral("x"));
        type_into(w.TestFile, QStringLiteral("b.nc"));
        w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(f.messages.messages.isEmpty());
        QCOMPARE(f.main_row("TestFile"), QStringLiteral("b.nc"));  // what the flags ask for
        QVERIFY(editor_inactive);
    }

    // The trigger refuses every insert into ToolSettings. The save then fails with the database's
    // text in one message, and the row keeps "T".
    void a_failed_save_keeps_the_row_and_the_flag()
    {
        Fixture f;
        f.add_tool(QStringLiteral("TOOL NO"), 1, QStringLiteral("T"));
        FormatWindow& w = f.open();
        f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ToolSettings "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        type_into(w.ToolFieldStart, QStringLiteral("x"));
        QCOMPARE(f.column("ToolSettings", "BeginText", 1), QStringList{"T"});
        QCOMPARE(f.messages.messages.size(), 1);
        QVERIFY(f.messages.messages[0].text.contains(QStringLiteral("disk full")));
        // The change stays pending, displaying is not left on, and the slot's label is unchanged.
        QVERIFY(tool_items_changed);
        QVERIFY(!displaying);
        QCOMPARE(w.ToolsFieldDropdown->itemText(0), QStringLiteral("1-TOOL NO"));
    }

    // Pictures of the four tabs with a realistic format, for a person to look at; written only
    // when QURLEX_SCREENSHOTS names a folder.
    void screenshots_of_each_tab()
    {
        // Skipped unless QURLEX_SCREENSHOTS names a folder.
        const QString folder = qEnvironmentVariable("QURLEX_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("set QURLEX_SCREENSHOTS to a folder to write the pictures");
        Fixture f;
        QFile nc(f.data.file(QStringLiteral("bracket.nc")));
        QVERIFY(nc.open(QIODevice::WriteOnly));
        // A two-tool program with comments, tool changes and M30, so every tab has items to show.
        nc.write("%\r\nO1001 (BRACKET OP1)\r\n(T1 D=10. CR=0. - ZMIN=-5. - FLAT END MILL)\r\n"
                 "(T2 D=6.8 - ZMIN=-12. - DRILL)\r\nG90 G94 G17\r\nG21\r\n\r\n(FACE1)\r\nT1 M6\r\n"
                 "S8000 M3\r\nG54\r\nG0 X-6. Y-12.\r\nG43 Z15. H1\r\nG1 Z-1. F500.\r\nX106.\r\n"
                 "G0 Z15.\r\nM5\r\n\r\n(DRILL1)\r\nT2 M6\r\nS2200 M3\r\nG0 X20. Y20.\r\n"
                 "G43 Z15. H2\r\nG81 Z-12. R2. F120.\r\nX80.\r\nG80\r\nM5\r\nM30\r\n%\r\n");
        nc.close();
        // Config rules and file names for this program; TestFile and ReportFile are bare names
        // looked for in the data folder.
        f.exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'M6', EndofTool = 'M5;M30', "
                              "SkipLines = '(', SkipAfterM30 = 1, TestFile = 'bracket.nc', ReportFile = 'setup.fr3'"));
        f.add_tool(QStringLiteral("TOOL NO"), 1, QStringLiteral("T"), false, QStringLiteral("tools.dsn"),
                   QStringLiteral("SELECT Descr FROM Tools WHERE ToolNo = {V}"));
        f.add_tool(QStringLiteral("SPINDLE"), 2, QStringLiteral("S"));
        f.exec(QStringLiteral("INSERT INTO SingleSettings (FormatName, Description, ReportField, SeqOrder, "
                              "BeginText, EndText) VALUES ('MILL', 'PROGRAM', 'PROGRAM', 1, 'O', ' (')"));
        f.exec(QStringLiteral("INSERT INTO ListSettings (FormatName, Description, ReportField, SeqOrder, "
                              "BeginText, EndText, IncludeBeginText) VALUES ('MILL', 'OPERATIONS', 'OPERATIONS', 1, '(', ')', 1)"));
        FormatWindow& w = f.open();
        const char* names[] = {"tools", "items", "lists", "config"};
        for (int tab = 0; tab < 4; ++tab) {
            w.SettingsTabControl->setCurrentIndex(tab);
            // A short wait lets the newly shown tab paint before it is grabbed.
            QTest::qWait(30);
            QVERIFY(w.grab().save(folder + QStringLiteral("/format-window-%1.png").arg(QLatin1String(names[tab]))));
        }
    }

    // Saving and showing on a key release, with a 200,000-line test text in the memo.
    // Speed is the key-release benchmark's business; here a key release over a large test text
    // keeps the text whole and the window answering.
    void key_release_with_a_large_test_text_keeps_the_text()
    {
        // 200,000 lines such as "N70 G1 X7 Y2.5 F300" for i = 7; X runs from 0 to 499 and repeats.
        Fixture f;
        f.add_tool(QStringLiteral("TOOL NO"), 1);
        FormatWindow& w = f.open();
        QByteArray text;
        for (int i = 0; i < 200000; ++i)
            text += "N" + QByteArray::number(i * 10) + " G1 X" + QByteArray::number(i % 500) + " Y2.5 F300\r\n";
        w.MyEditor->load_bytes(text);
        // Three Right keys in a rule edit, each followed by processEvents so its release is
        // handled before the next.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(w.ToolFieldStart, Qt::Key_Right);
            QCoreApplication::processEvents();
        }
        // Every line survives the saves and previews those releases caused.
        QCOMPARE(w.MyEditor->line_count(), 200000);
    }
};

// Supplies the application object and runs the private slots in order; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormatWindow)
#include "test_formatwindow.moc"
