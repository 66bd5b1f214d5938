// Saving the format window's controls: the main row, the file names and one item slot at a
// time, the data-link holder, reading rows back, and the duplicate-name check.

#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace qurlex;

namespace {

// A main window whose only working part is the format dropdown that says which format is current.
class MainView : public MainWindowView {
public:
    Dropdown& format_combo() override { return combo; }
    QString nc_file_name() const override { return QString(); }
    StringDropdown combo;
};

// The format window as the saving routines read it: plain values a test sets.
class WindowView : public FormatWindowView {
public:
    // ItemKind values are used as 1-based indexes; these tests show Single at index 0, Tool at 1
    // and List at 2.
    Dropdown& item_dropdown(ItemKind kind) override { return dropdowns[int(kind) - 1]; }
    ItemControls item_controls(ItemKind kind) const override { return controls[int(kind) - 1]; }
    FormatConfigControls config_controls() const override { return config; }
    QString test_file() const override { return test; }
    QString report_file() const override { return report; }
    // Both do nothing, so the saving routines run without a real window.
    void fill_everything() override {}
    void show_window() override {}
    // Gives a test write access to one kind's controls; the override above returns a copy.
    ItemControls& item(ItemKind kind) { return controls[int(kind) - 1]; }

    StringDropdown dropdowns[3];
    ItemControls controls[3];
    FormatConfigControls config;
    QString test;
    QString report;
};

// A settings database with one or more formats, the first selected, and the three dropdowns
// filled for it.
struct Fixture {
    // Globals are reset and pointed at this fixture's module and views before the tables open.
    // Each format gets a main row and a dropdown entry, and the three item dropdowns are then
    // filled from the tables, which start with no item rows.
    explicit Fixture(const QStringList& formats = {QStringLiteral("MILL")})
    {
        reset_program_state();
        settings_tables = &module;
        main_view = &main;
        format_view = &window;
        module.open_settings_tables();
        for (const QString& f : formats) {
            exec(QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES (?)"), {f});
            main.combo.add_item(f);
        }
        // An empty format list leaves nothing selected; otherwise the first format is current.
        main.combo.set_item_index(formats.isEmpty() ? -1 : 0);
        fill_dropdown(module.SingleSettingsTable, window.item_dropdown(ItemKind::Single));
        fill_dropdown(module.ToolSettingsTable, window.item_dropdown(ItemKind::Tool));
        fill_dropdown(module.ListSettingsTable, window.item_dropdown(ItemKind::List));
    }
    // The global pointers are cleared before the members are destroyed, so none of them is left
    // pointing at a destroyed object.
    ~Fixture()
    {
        settings_tables = nullptr;
        main_view = nullptr;
        format_view = nullptr;
        reset_program_state();
    }
    void exec(const QString& sql, const QVariantList& values = {})
    {
        test::exec_sql(module.SettingsConnection(), sql, values);
    }
    // Rows of a table for one format and slot, each as column -> value.
    QVector<QSqlRecord> rows(const QString& table, const QString& format, int slot)
    {
        QSqlQuery q(module.SettingsConnection());
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE FormatName = ? AND SeqOrder = ?").arg(table));
        q.addBindValue(format);
        q.addBindValue(slot);
        q.exec();
        QVector<QSqlRecord> out;
        while (q.next())
            out << q.record();
        return out;
    }
    // Counts the whole table across all formats.
    int count(const QString& table)
    {
        QSqlQuery q(module.SettingsConnection());
        q.exec(QStringLiteral("SELECT count(*) FROM ") + table);
        q.next();
        return q.value(0).toInt();
    }

    // Declared before module, because members are built in declaration order and module is built
    // from data.path().
    test::TempDataFolder data;
    SettingsTables module{nullptr, data.path()};
    MainView main;
    WindowView window;
    test::RecordingMessenger messages;
};

const QString kTool = QStringLiteral("ToolSettings");
const QString kSingle = QStringLiteral("SingleSettings");
const QString kList = QStringLiteral("ListSettings");

// Maps an item kind to the table its rows are stored in.
QString table_of(ItemKind kind)
{
    return kind == ItemKind::Tool ? kTool : kind == ItemKind::Single ? kSingle : kList;
}

}  // namespace

// Needed so ItemKind can be used as a QTest data column.
Q_DECLARE_METATYPE(qurlex::ItemKind)

class TestSaveFormat : public QObject {
    Q_OBJECT

private slots:
    // Each test starts from reset globals, including the changed flags.
    void init() { reset_program_state(); }

    void item_save_writes_one_row_of_the_tab()
    {
        Fixture f;
        // With only the description set, every other control keeps its default value.
        f.window.item(ItemKind::Tool).description = QStringLiteral("TOOL NO");
        tool_items_changed = true;
        save_tool_settings(3);
        const auto rows = f.rows(kTool, QStringLiteral("MILL"), 3);
        QCOMPARE(rows.size(), 1);
        const QSqlRecord& r = rows[0];
        // The blank in the description becomes an underscore in the field name: "TOOL NO" gives
        // "TOOL_NO".
        QCOMPARE(r.value("ReportField").toString(), QStringLiteral("TOOL_NO"));
        QCOMPARE(r.value("Description").toString(), QStringLiteral("TOOL NO"));
        // Text columns that were not set read back as empty text, and the flag columns read back
        // as 0.
        for (const char* c : {"BeginText", "Contains", "NotContain", "EndText", "DataLinkDSN", "DataLinkSQL"})
            QCOMPARE(r.value(c).toString(), QString());
        for (const char* c : {"IncludeBeginText", "IncludeEndText", "FirstOnly", "UniqueOnly"})
            QCOMPARE(r.value(c).toInt(), 0);
        // Slot 3 is the third dropdown entry, labelled by its number, a hyphen and the
        // description.
        QCOMPARE(f.window.dropdowns[1].item(2), QStringLiteral("3-TOOL NO"));
        // A successful save clears the tool changed flag.
        QVERIFY(!tool_items_changed);
        QCOMPARE(f.count(kTool), 1);
        QVERIFY(f.messages.messages.isEmpty());
    }

    void every_column_of_each_kind_is_stored_data()
    {
        QTest::addColumn<ItemKind>("kind");
        QTest::newRow("tool item") << ItemKind::Tool;
        QTest::newRow("single item") << ItemKind::Single;
        QTest::newRow("list item") << ItemKind::List;
    }
    void every_column_of_each_kind_is_stored()
    {
        QFETCH(ItemKind, kind);
        Fixture f;
        ItemControls& c = f.window.item(kind);
        // The controls are set in the order description, begin text, include begin, contains,
        // not-contain, end text, include end, first-only, unique-only and data-link holder.
        c = {QStringLiteral("DIA "), QStringLiteral("D"), true, QStringLiteral("T;M6"),
             QStringLiteral("G0 "), QStringLiteral(")"), true, true, true,
             QStringLiteral("parts.dsn&SELECT 1")};
        // item_changed_flag gives a reference to the changed flag for the given kind.
        item_changed_flag(kind) = true;
        save_item_settings(kind, 16);
        const auto rows = f.rows(table_of(kind), QStringLiteral("MILL"), 16);
        QCOMPARE(rows.size(), 1);
        const QSqlRecord& r = rows[0];
        QCOMPARE(r.value("Description").toString(), QStringLiteral("DIA "));
        // The field name drops the description's trailing blank: "DIA " gives "DIA", while
        // Description keeps "DIA ".
        QCOMPARE(r.value("ReportField").toString(), QStringLiteral("DIA"));
        QCOMPARE(r.value("BeginText").toString(), QStringLiteral("D"));
        QCOMPARE(r.value("Contains").toString(), QStringLiteral("T;M6"));
        QCOMPARE(r.value("NotContain").toString(), QStringLiteral("G0 "));
        QCOMPARE(r.value("EndText").toString(), QStringLiteral(")"));
        QCOMPARE(r.value("IncludeBeginText").toInt(), 1);
        QCOMPARE(r.value("IncludeEndText").toInt(), 1);
        // FirstOnly exists only in the tool table, so single and list rows have no such column.
        QCOMPARE(r.contains("FirstOnly"), kind == ItemKind::Tool);
        if (kind == ItemKind::Tool) {
            QCOMPARE(r.value("FirstOnly").toInt(), 1);
            QCOMPARE(r.value("UniqueOnly").toInt(), 1);
        }
        // List rows are not checked for DataLink columns, and a list item reads back with an empty
        // link.
        if (kind != ItemKind::List) {
            QCOMPARE(r.value("DataLinkDSN").toString(), QStringLiteral("parts.dsn"));
            QCOMPARE(r.value("DataLinkSQL").toString(), QStringLiteral("SELECT 1"));
        }
        QVERIFY(!item_changed_flag(kind));
        // Reading the row back gives the controls as they were saved.
        const auto back = read_item_row(kind, QStringLiteral("MILL"), QStringLiteral("DIA"));
        QVERIFY(back.has_value());
        QCOMPARE(back->description, c.description);
        QCOMPARE(back->not_contain, c.not_contain);
        QCOMPARE(back->first_only, kind == ItemKind::Tool);
        QCOMPARE(back->data_link, kind == ItemKind::List ? QString() : c.data_link);
    }

    void saving_again_replaces_the_row()
    {
        Fixture f;
        f.window.item(ItemKind::Tool).description = QStringLiteral("TOOL NO");
        // The tool changed flag is not set here, and the save still writes the row.
        save_tool_settings(3);
        f.window.item(ItemKind::Tool).begin_text = QStringLiteral("T");
        // The second save of the same slot replaces the first row rather than adding another.
        save_tool_settings(3);
        const auto rows = f.rows(kTool, QStringLiteral("MILL"), 3);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("BeginText").toString(), QStringLiteral("T"));
    }

    void blank_name_only_deletes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty name") << QString();
        QTest::newRow("three blanks") << QStringLiteral("   ");
    }
    // An empty or all-blank description deletes the slot's row and writes no new one. The label
    // shows the name as typed, blanks included, and the changed flag is cleared.
    void blank_name_only_deletes()
    {
        QFETCH(QString, name);
        Fixture f;
        f.window.item(ItemKind::Tool).description = QStringLiteral("TOOL NO");
        save_tool_settings(3);
        f.window.item(ItemKind::Tool).description = name;
        tool_items_changed = true;
        save_tool_settings(3);
        QCOMPARE(f.rows(kTool, QStringLiteral("MILL"), 3).size(), 0);
        QCOMPARE(f.window.dropdowns[1].item(2), QStringLiteral("3-") + name);
        QVERIFY(!tool_items_changed);
    }

    void only_the_current_formats_slot_is_replaced()
    {
        Fixture f({QStringLiteral("MILL"), QStringLiteral("LATHE")});
        // MILL starts with two rows in slot 3 and LATHE with one.
        f.exec(QStringLiteral("INSERT INTO ToolSettings (FormatName, Description, ReportField, SeqOrder) "
                              "VALUES ('LATHE', 'X', 'X', 3), ('MILL', 'OLD', 'OLD', 3), ('MILL', 'OLD2', 'OLD2', 3)"));
        f.window.item(ItemKind::Tool).description = QStringLiteral("NEW");
        save_tool_settings(3);
        const auto rows = f.rows(kTool, QStringLiteral("MILL"), 3);
        // Both of MILL's slot-3 rows are replaced by the single new row.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Description").toString(), QStringLiteral("NEW"));
        // LATHE's slot 3 is untouched, and the tool table is left unfiltered after the save.
        QCOMPARE(f.rows(kTool, QStringLiteral("LATHE"), 3).size(), 1);
        QVERIFY(!f.module.ToolSettingsTable.filtered());
    }

    void leading_blank_is_stored_but_not_in_the_field()
    {
        Fixture f;
        f.window.item(ItemKind::Single).description = QStringLiteral(" PROG NO");
        save_single_settings(1, QString());
        const auto rows = f.rows(kSingle, QStringLiteral("MILL"), 1);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Description").toString(), QStringLiteral(" PROG NO"));
        // The field name drops the leading blank, while Description and the dropdown label keep
        // it.
        QCOMPARE(rows[0].value("ReportField").toString(), QStringLiteral("PROG_NO"));
        QCOMPARE(f.window.dropdowns[0].item(0), QStringLiteral("1- PROG NO"));
    }

    void holder_splits_at_the_first_ampersand_data()
    {
        // The DSN is the text before the first ampersand and the SQL is everything after it, so
        // later ampersands stay in the SQL. Without any ampersand, both parts are empty, even the
        // DSN-like text.
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("sql");
        QTest::newRow("sql holding an ampersand")
            << QStringLiteral("parts.dsn&SELECT * FROM t WHERE a='{V}' & b") << QStringLiteral("parts.dsn")
            << QStringLiteral("SELECT * FROM t WHERE a='{V}' & b");
        QTest::newRow("dialog saved with both boxes empty") << QStringLiteral("&") << QString() << QString();
        QTest::newRow("sql without dsn") << QStringLiteral("&SELECT 1") << QString() << QStringLiteral("SELECT 1");
        QTest::newRow("no ampersand at all") << QStringLiteral("parts.dsn") << QString() << QString();
        QTest::newRow("empty holder") << QString() << QString() << QString();
    }
    // Each case is checked both through the two getters and through a save to the tool and single
    // tables.
    void holder_splits_at_the_first_ampersand()
    {
        QFETCH(QString, holder);
        QFETCH(QString, dsn);
        QFETCH(QString, sql);
        QCOMPARE(get_DSN(holder), dsn);
        QCOMPARE(get_SQL(holder), sql);
        Fixture f;
        for (ItemKind kind : {ItemKind::Tool, ItemKind::Single}) {
            // Each kind starts from default controls, with only the description and holder set.
            f.window.item(kind) = ItemControls{};
            f.window.item(kind).description = QStringLiteral("LINKED");
            f.window.item(kind).data_link = holder;
            save_item_settings(kind, 2);
            const auto rows = f.rows(table_of(kind), QStringLiteral("MILL"), 2);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].value("DataLinkDSN").toString(), dsn);
            QCOMPARE(rows[0].value("DataLinkSQL").toString(), sql);
        }
    }

    void sql_without_dsn_reads_back_as_no_link()
    {
        Fixture f;
        f.window.item(ItemKind::Tool).description = QStringLiteral("T");
        f.window.item(ItemKind::Tool).data_link = QStringLiteral("&SELECT 1");
        save_tool_settings(1);
        // The SQL part was stored, but a link with no DSN reads back as no link at all.
        const auto back = read_item_row(ItemKind::Tool, QStringLiteral("MILL"), QStringLiteral("T"));
        QVERIFY(back.has_value());
        QCOMPARE(back->data_link, QString());
        // A DSN with empty SQL still gets its ampersand, so the DSN survives being split again.
        QCOMPARE(make_data_link_holder(QStringLiteral("a.dsn"), QString()), QStringLiteral("a.dsn&"));
    }

    void config_and_file_names_go_into_the_main_row()
    {
        Fixture f({QStringLiteral("MILL"), QStringLiteral("LATHE")});
        FormatConfigControls& c = f.window.config;
        // The config is set in the order tool start, start contains, start not-contain, tool end,
        // end contains, end not-contain, skip-after-M30, lines containing and picture path.
        c = {QStringLiteral("T"), QStringLiteral("M6"), QStringLiteral("G0"), QStringLiteral("M6 "),
             QStringLiteral("M5"), QStringLiteral("T0"), true, QStringLiteral("("), QStringLiteral("/pics/")};
        f.window.test = QStringLiteral("/nc/a.nc");
        f.window.report = QStringLiteral("sheet.fr3");
        file_settings_changed = true;
        format_config_changed = true;
        save_format_settings();
        // The main table's current record already holds the new tool start after the save.
        QCOMPARE(f.module.FormatSettingsTable.as_string(QStringLiteral("StartofTool")), QStringLiteral("T"));
        const auto row = read_format_row(QStringLiteral("MILL"));
        QVERIFY(row.has_value());
        QCOMPARE(row->config.tool_start, c.tool_start);
        QCOMPARE(row->config.start_tool_contains, c.start_tool_contains);
        QCOMPARE(row->config.start_tool_not_contain, c.start_tool_not_contain);
        QCOMPARE(row->config.tool_end, c.tool_end);
        QCOMPARE(row->config.end_tool_contains, c.end_tool_contains);
        QCOMPARE(row->config.end_tool_not_contain, c.end_tool_not_contain);
        QCOMPARE(row->config.skip_after_m30, true);
        QCOMPARE(row->config.lines_containing, c.lines_containing);
        QCOMPARE(row->config.default_picture_path, c.default_picture_path);
        QCOMPARE(row->test_file, f.window.test);
        QCOMPARE(row->report_file, f.window.report);
        // The save clears file_settings_changed.
        QVERIFY(!file_settings_changed);
        QVERIFY(format_config_changed);  // the window's change tracking clears it
        // The main table is left filtered to the format, standing on its row.
        Table& t = f.module.FormatSettingsTable;
        QVERIFY(t.filtered());
        QCOMPARE(t.record_count(), 1);
        QCOMPARE(t.as_string(QStringLiteral("FormatName")), QStringLiteral("MILL"));
        // Only the current format, MILL, was written; LATHE keeps its defaults.
        QVERIFY(!read_format_row(QStringLiteral("LATHE"))->config.skip_after_m30);
    }

    // A file directly in the data folder is stored by its bare name, whatever form the window
    // shows it in; any other name as it is.
    void file_names_are_stored_bare_in_the_data_folder_data()
    {
        // The marker is replaced with user_data_path when the test runs.
        QTest::addColumn<QString>("shown");   // "<data>" stands for the data folder
        QTest::addColumn<QString>("stored");
        QTest::newRow("a file in the data folder") << "<data>sheet.fr3" << "sheet.fr3";
        QTest::newRow("a bare name") << "sheet.fr3" << "sheet.fr3";
        // A file in a subfolder of the data folder is stored with its full path.
        QTest::newRow("a file in a folder of the data folder") << "<data>sub/sheet.fr3" << "<data>sub/sheet.fr3";
        QTest::newRow("a file elsewhere") << "/elsewhere/sheet.fr3" << "/elsewhere/sheet.fr3";
        QTest::newRow("the data folder itself") << "<data>" << "<data>";
    }

    void file_names_are_stored_bare_in_the_data_folder()
    {
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        Fixture f;
        // The shown and expected values are both built from this same path, so the rule is checked
        // against whatever form the path takes.
        user_data_path = f.data.path();
        shown.replace(QLatin1String("<data>"), user_data_path);
        stored.replace(QLatin1String("<data>"), user_data_path);
        f.window.test = shown;
        f.window.report = shown;
        // save_test_file_settings writes both the test file and the report file to the main row.
        save_test_file_settings();
        QCOMPARE(read_format_row(QStringLiteral("MILL"))->test_file, stored);
        QCOMPARE(read_format_row(QStringLiteral("MILL"))->report_file, stored);
    }

    // A save writes only the values that differ from what the window showed: another program may
    // have saved the others since, and a save that changed nothing writes nothing at all.
    void a_save_writes_only_what_the_window_changed()
    {
        Fixture f;
        f.window.config.tool_start = QStringLiteral("M6");
        f.window.config.lines_containing = QStringLiteral("(");
        save_format_settings();
        // The values now stored count as the ones the window showed, for later saves to compare
        // against.
        remember_shown_format();
        // The table is changed behind the window's back: a new StartofTool and a new SkipLines
        // value.
        f.exec(QStringLiteral("UPDATE FormatSettings SET StartofTool = 'OTHER', SkipLines = 'N'"));
        save_format_settings();  // nothing changed here
        QCOMPARE(read_format_row(QStringLiteral("MILL"))->config.tool_start, QStringLiteral("OTHER"));
        // Only lines_containing differs from what was shown; it is stored in the SkipLines column.
        f.window.config.lines_containing = QStringLiteral("%");
        save_format_settings();  // only the skip lines changed here
        const auto row = read_format_row(QStringLiteral("MILL"));
        QCOMPARE(row->config.tool_start, QStringLiteral("OTHER"));
        QCOMPARE(row->config.lines_containing, QStringLiteral("%"));
        // Ends the comparison started by remember_shown_format.
        forget_shown_format();
    }

    void format_without_main_row()
    {
        Fixture f;
        // The current format still sits in the dropdown but has no main row.
        f.exec(QStringLiteral("DELETE FROM FormatSettings"));
        f.window.config.tool_start = QStringLiteral("T");
        file_settings_changed = true;
        // save_format_settings writes nothing here and shows no message, and the changed flag
        // stays set.
        save_format_settings();
        QVERIFY(f.messages.messages.isEmpty());
        QVERIFY(file_settings_changed);
        // The file-name save reports "No Format Found" as kind 0, keeps the flag set and does not
        // create the row.
        save_test_file_settings();
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("No Format Found")});
        QCOMPARE(f.messages.messages[0].kind, 0);
        QVERIFY(file_settings_changed);
        QCOMPARE(f.count(QStringLiteral("FormatSettings")), 0);
    }

    void no_current_format_writes_nothing()
    {
        Fixture f;
        // Nothing is selected, so there is no current format.
        f.main.combo.set_item_index(-1);
        f.window.item(ItemKind::List).description = QStringLiteral("NOTES");
        list_items_changed = true;
        file_settings_changed = true;
        save_list_settings(1);
        save_format_settings();
        save_test_file_settings();
        // The list save and the file-name save each report once, while save_format_settings stays
        // silent, which makes two messages from three calls.
        QCOMPARE(f.messages.texts(),
                 (QStringList{QStringLiteral("Format Name Not Found"), QStringLiteral("Format Name Not Found")}));
        QVERIFY(list_items_changed);
        QVERIFY(file_settings_changed);
        QCOMPARE(f.count(kList), 0);
        // The list label stays "1-" because nothing was saved.
        QCOMPARE(f.window.dropdowns[2].item(0), QStringLiteral("1-"));
        // Only an empty name fails check_format_name; a single blank passes.
        QVERIFY(!check_format_name(QString()));
        QVERIFY(check_format_name(QStringLiteral(" ")));
    }

    void slot_outside_the_list_writes_nothing_data()
    {
        // Slots 1 to 16 are the valid range; 0 is what an unselected dropdown gives.
        QTest::addColumn<int>("slot");
        QTest::newRow("slot 0 (no selection)") << 0;
        QTest::newRow("slot 17") << 17;
        QTest::newRow("negative slot") << -3;
    }
    void slot_outside_the_list_writes_nothing()
    {
        QFETCH(int, slot);
        Fixture f;
        f.window.item(ItemKind::Tool).description = QStringLiteral("T");
        tool_items_changed = true;
        // Nothing is written and no message is shown, the flag stays set and all sixteen labels
        // keep their "n-" form.
        save_tool_settings(slot);
        QCOMPARE(f.count(kTool), 0);
        QVERIFY(f.messages.messages.isEmpty());
        QVERIFY(tool_items_changed);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(f.window.dropdowns[1].item(i), QString::number(i + 1) + QLatin1Char('-'));
    }

    void quote_in_the_format_name()
    {
        // Quotes in the format name must not break either the delete or the insert for the slot.
        const QString odd = QStringLiteral("O'Brien's 'MILL'");
        Fixture f({QStringLiteral("OTHER"), odd});
        f.main.combo.set_item_index(1);
        f.window.item(ItemKind::Single).description = QStringLiteral("PROG");
        save_single_settings(4, QString());
        f.window.item(ItemKind::Single).description = QStringLiteral("PROG2");
        save_single_settings(4, QString());
        // The second save replaced the first, so the delete matched the quoted name exactly.
        QCOMPARE(f.rows(kSingle, odd, 4).size(), 1);
        f.window.test = QStringLiteral("t.nc");
        save_format_settings();
        QCOMPARE(read_format_row(odd)->test_file, QStringLiteral("t.nc"));
        // The test file went only to the selected format, not to OTHER.
        QCOMPARE(read_format_row(QStringLiteral("OTHER"))->test_file, QString());
    }

    void failure_mid_save_leaves_the_slot_as_it_was()
    {
        Fixture f;
        f.window.item(ItemKind::Tool).description = QStringLiteral("TOOL NO");
        f.window.item(ItemKind::Tool).begin_text = QStringLiteral("T");
        save_tool_settings(3);
        // The insert fails after the slot's rows were deleted.
        f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ToolSettings WHEN NEW.Description = 'BOOM' "
                              "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END"));
        // Saving the new description first deletes slot 3 and then fails on the insert.
        f.window.item(ItemKind::Tool).description = QStringLiteral("BOOM");
        tool_items_changed = true;
        bool thrown = false;
        // The error reaches the caller as a DataError carrying the trigger's text.
        try {
            save_tool_settings(3);
        } catch (const DataError& e) {
            thrown = true;
            QVERIFY(e.text().contains(QStringLiteral("disk on fire")));
        }
        QVERIFY(thrown);
        const auto rows = f.rows(kTool, QStringLiteral("MILL"), 3);
        // The delete was undone, so slot 3 keeps its old row with both of its values.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Description").toString(), QStringLiteral("TOOL NO"));
        QCOMPARE(rows[0].value("BeginText").toString(), QStringLiteral("T"));
        // The label and the changed flag are also left as they were before the failed save.
        QCOMPARE(f.window.dropdowns[1].item(2), QStringLiteral("3-TOOL NO"));
        QVERIFY(tool_items_changed);
        // The shared table object shows the stored rows, not the undone delete.
        Table& t = f.module.ToolSettingsTable;
        // Filtered to MILL's slot 3, the shared table shows one stored row.
        t.filter_format_slot(QStringLiteral("MILL"), 3);
        QCOMPARE(t.record_count(), 1);
        // The next save works.
        f.window.item(ItemKind::Tool).description = QStringLiteral("TOOL");
        // A later save of the same slot succeeds and replaces the row.
        save_tool_settings(3);
        QCOMPARE(f.rows(kTool, QStringLiteral("MILL"), 3)[0].value("Description").toString(), QStringLiteral("TOOL"));
    }

    void reading_rows_for_the_window()
    {
        Fixture f;
        // An unknown field name, or an unknown format, gives an empty optional.
        QVERIFY(!read_item_row(ItemKind::List, QStringLiteral("MILL"), QStringLiteral("NONE")).has_value());
        QVERIFY(!read_format_row(QStringLiteral("NONE")).has_value());
        f.exec(QStringLiteral("INSERT INTO ListSettings (FormatName, Description, ReportField, SeqOrder, EndText) "
                              "VALUES ('MILL', 'NOTES', 'NOTES', 2, ') ')"));
        const auto row = read_item_row(ItemKind::List, QStringLiteral("MILL"), QStringLiteral("NOTES"));
        QVERIFY(row.has_value());
        // The trailing blank in EndText is kept when the row is read back.
        QCOMPARE(row->end_text, QStringLiteral(") "));
        // Reading a row leaves the list table filtered.
        QVERIFY(f.module.ListSettingsTable.filtered());
    }

    void duplicate_field_names_data()
    {
        // Typed names are compared as field names: blanks and hyphens both give the same field, so
        // "TOOL-NO" clashes with "TOOL NO" and "A B" clashes with "A-B". The comparison keeps
        // letter case, the selected slot is not compared with itself, and an empty or all-blank
        // name never clashes.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("clash");
        QTest::newRow("same field from other punctuation") << QStringLiteral("TOOL-NO") << true;
        QTest::newRow("same name") << QStringLiteral("TOOL NO") << true;
        QTest::newRow("case differs") << QStringLiteral("Tool No") << false;
        QTest::newRow("longer name") << QStringLiteral("TOOL NO2") << false;
        QTest::newRow("the selected slot's own name") << QStringLiteral("DIA") << false;
        QTest::newRow("empty name") << QString() << false;
        QTest::newRow("blanks only") << QStringLiteral("  ") << false;
        QTest::newRow("name with hyphen in other slot") << QStringLiteral("A B") << true;
    }
    void duplicate_field_names()
    {
        QFETCH(QString, typed);
        QFETCH(bool, clash);
        StringDropdown d;
        // Sixteen labels in the "n-name" form, as the item dropdowns hold them.
        for (int i = 1; i <= 16; ++i)
            d.add_item(QString::number(i) + QLatin1Char('-'));
        d.set_item(1, QStringLiteral("2-TOOL NO"));
        d.set_item(4, QStringLiteral("5-DIA"));
        d.set_item(7, QStringLiteral("8-A-B"));
        // Index 4 is slot 5, "5-DIA", so typing "DIA" there clashes with nothing.
        d.set_item_index(4);
        QCOMPARE(field_name_clashes(d, typed), clash);
        // The field number is the selected index plus one: index 4 gives 5, and no selection (-1)
        // gives 0.
        QCOMPARE(get_field_number(d), 5);
        d.set_item_index(-1);
        QCOMPARE(get_field_number(d), 0);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSaveFormat)
#include "test_saveformat.moc"
