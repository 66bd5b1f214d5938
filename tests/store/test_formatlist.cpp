// The format list, the item slots, report field names and the slot clean-up.

#include "store/FormatList.h"
#include "store/SettingsSchema.h"
#include "FormatFixture.h"

#include <QtTest>

using namespace qurlex;
using test::FormatFixture;

namespace {

// An item row: "ID|FormatName|Description|ReportField|SeqOrder" (SeqOrder "NULL" for NULL).
struct ItemRow {
    int id;
    QString format, name, field;
    QVariant slot;
};

// Splits one row spec on '|' and makes the text "NULL" in the last field a null QVariant, so a row
// can be stored without a SeqOrder; any other text there is read as an int slot.
ItemRow parse_row(const QString& spec)
{
    const QStringList p = spec.split(QLatin1Char('|'));
    return {p[0].toInt(), p[1], p[2], p[3], p[4] == QLatin1String("NULL") ? QVariant() : QVariant(p[4].toInt())};
}

// Walks the table from first to eof in whatever index order is set, so the IDs come back in that
// order. After fill_dropdown that order is SeqOrder.
QList<int> ids_in_table_order(Table& table)
{
    QList<int> ids;
    for (table.first(); !table.eof(); table.next())
        ids << table.as_int(QString(schema::kID));
    return ids;
}

// An empty slot at index i reads as its number and a hyphen alone (index 3 is "4-"). Only entries
// that carry a name are returned, in slot order.
QStringList filled_slots(const Dropdown& dropdown)
{
    QStringList out;
    for (int i = 0; i < dropdown.count(); ++i)
        if (dropdown.item(i) != QString::number(i + 1) + QLatin1Char('-'))
            out << dropdown.item(i);
    return out;
}

}  // namespace

class TestFormatList : public QObject {
    Q_OBJECT

private slots:
    void formats_listed_in_key_order_first_selected()
    {
        // Format B gets key 5 and A gets key 7, so B comes first in key order even though A sorts
        // first by name.
        FormatFixture f;
        f.add_format(QStringLiteral("B"), 5);
        f.add_format(QStringLiteral("A"), 7);
        // The stale "OLD" entry is selected and then the change log is cleared, so only the
        // refill's own notifications are counted. The filter on A checks that the refill drops it.
        f.main.combo.items = {QStringLiteral("OLD")};
        f.main.combo.set_item_index(0);
        f.changes.clear();
        f.module.FormatSettingsTable.filter_format(QStringLiteral("A"));

        fill_formats_dropdown();

        QCOMPARE(f.main.combo.items, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        QCOMPARE(get_current_format_name(), QStringLiteral("B"));
        QVERIFY(!f.module.FormatSettingsTable.filtered());
        // The emptying is hidden from the change handling, the selection is not.
        QCOMPARE(f.changes.size(), 2);
        QCOMPARE(f.changes[0].displaying, true);
        QCOMPARE(f.changes[1].selected, QStringLiteral("B"));
        QCOMPARE(f.changes[1].displaying, false);
        QCOMPARE(displaying, false);
    }

    void callers_display_lock_is_kept_through_the_refill()
    {
        FormatFixture f;
        f.add_format(QStringLiteral("MILL"));
        {
            // FlagGuard sets displaying for this scope. The refill must leave it set, so its
            // single recorded change also carries displaying true.
            FlagGuard lock(displaying);
            fill_formats_dropdown();
            QCOMPARE(displaying, true);
        }
        QCOMPARE(f.changes.size(), 1);
        QCOMPARE(f.changes[0].displaying, true);
        QCOMPARE(get_current_format_name(), QStringLiteral("MILL"));
    }

    void empty_format_table_gives_empty_list_and_no_cleanup()
    {
        FormatFixture f;
        // An item row for a format that is not in the database. With no formats at all, the
        // clean-up does not run, so the row is still there afterwards.
        f.add_item(QStringLiteral("ToolSettings"), QStringLiteral("GONE"), QStringLiteral("A"), QStringLiteral("A"), 1);
        fill_formats_dropdown();
        QCOMPARE(f.main.combo.count(), 0);
        QCOMPARE(f.main.combo.item_index(), -1);
        QCOMPARE(get_current_format_name(), QString());

        StringDropdown slot_list;
        Table& tools = f.module.ToolSettingsTable;
        // Even with nothing to show, every slot is listed with its bare number ("1-" up to "16-"),
        // no slot is selected, and the table keeps its ID order.
        fill_dropdown(tools, slot_list);
        QCOMPARE(slot_list.count(), kSlotCount);
        QCOMPARE(slot_list.item(0), QStringLiteral("1-"));
        QCOMPARE(slot_list.item(15), QStringLiteral("16-"));
        QCOMPARE(slot_list.item_index(), -1);
        QCOMPARE(tools.index_order(), QStringLiteral("ID"));
        QCOMPARE(f.count_all(QStringLiteral("ToolSettings")), 1);
    }

    void current_format_without_main_window_is_empty()
    {
        // With no main window there is no combo to read, so the current format name is empty.
        main_view = nullptr;
        QCOMPARE(get_current_format_name(), QString());
    }

    void fill_dropdown_cleans_rows_data()
    {
        // rows are item specs in the ItemRow form, listed is the combo's formats and current the
        // selected one. shown is the filled slot texts, and kept the surviving IDs in slot order.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<int>>("kept");

        const QStringList mill{QStringLiteral("MILL")};
        // Names are matched without case, so "Tool No" in slot 5 repeats "TOOL NO" in slot 2 and
        // is deleted. Only ID 1 survives, shown as "2-TOOL NO".
        QTest::newRow("name repeated in another case: later slot deleted")
            << QStringList{"1|MILL|TOOL NO|TOOL_NO|2", "2|MILL|Tool No|Tool_No|5"} << mill << "MILL"
            << QStringList{"2-TOOL NO"} << QList<int>{1};
        // ReportField must equal the field made from the name exactly: "DIA" gives "DIA", not
        // "Dia", so ID 1 goes.
        QTest::newRow("ReportField differing in case is deleted")
            << QStringList{"1|MILL|DIA|Dia|3", "2|MILL|LEN|LEN|4"} << mill << "MILL"
            << QStringList{"4-LEN"} << QList<int>{2};
        QTest::newRow("slot 17 deleted") << QStringList{"1|MILL|X|X|17"} << mill << "MILL" << QStringList{}
                                         << QList<int>{};
        // Slot 0 is outside the range and its row is deleted. Its name X still counts as used, so
        // "x" in slot 5 is then deleted as a repeat.
        QTest::newRow("slot 0 deleted and takes its name from slot 5")
            << QStringList{"1|MILL|X|X|0", "2|MILL|x|x|5"} << mill << "MILL" << QStringList{} << QList<int>{};
        // A row whose field is wrong does not claim its name, so "x" in slot 5 stays.
        QTest::newRow("slot 0 with a wrong field does not take the name")
            << QStringList{"1|MILL|X|Y|0", "2|MILL|x|x|5"} << mill << "MILL" << QStringList{"5-x"}
            << QList<int>{2};
        QTest::newRow("empty SeqOrder reads as slot 0") << QStringList{"1|MILL|X|X|NULL"} << mill << "MILL"
                                                        << QStringList{} << QList<int>{};
        // The rows are inserted as ID 2 and then ID 1. Slot 4 shows A from ID 1, and both rows
        // remain, listed 1, 2 in table order.
        QTest::newRow("two names in slot 4 both stay, the first added shown, as a run uses it")
            << QStringList{"2|MILL|B|B|4", "1|MILL|A|A|4"} << mill << "MILL" << QStringList{"4-A"}
            << QList<int>{1, 2};
        // DIA has the lower key but the higher slot (9). dia in slot 3 is met first, so ID 1 is
        // the repeat that is deleted.
        QTest::newRow("rows met in slot order, not key order")
            << QStringList{"1|MILL|DIA|DIA|9", "2|MILL|dia|dia|3"} << mill << "MILL" << QStringList{"3-dia"}
            << QList<int>{2};
        // Name matching folds case beyond ASCII, so "äx" repeats "ÄX". Their fields "_X" and "_x"
        // are each correct for their own name.
        QTest::newRow("non-ASCII names compared without case")
            << QStringList{"1|MILL|\u00c4X|_X|1", "2|MILL|\u00e4x|_x|2"} << mill << "MILL"
            << QStringList{"1-\u00c4X"} << QList<int>{1};
        QTest::newRow("blanks around a name kept in the slot text")
            << QStringList{"1|MILL| Tool No |Tool_No|1"} << mill << "MILL" << QStringList{"1- Tool No "}
            << QList<int>{1};
        QTest::newRow("current format's rows found without A-Z case")
            << QStringList{"1|mill|A|A|1"} << mill << "MILL" << QStringList{"1-A"} << QList<int>{1};
        // The row's format "mill" matches the listed MILL when A-Z case is ignored, so it survives
        // even though LATHE is current.
        QTest::newRow("listed format in other case survives the second pass")
            << QStringList{"1|mill|A|A|1", "2|LATHE|B|B|1"} << QStringList{"MILL", "LATHE"} << "LATHE"
            << QStringList{"1-B"} << QList<int>{1, 2};
        QTest::newRow("rows of a format not in the database deleted")
            << QStringList{"1|GONE|A|A|1", "2|MILL|B|B|2"} << mill << "MILL" << QStringList{"2-B"}
            << QList<int>{2};
        // FROM_B is in the database but not in the combo. Its rows, including "from_b" in other
        // case, are kept because the format exists.
        QTest::newRow("rows of a format another program added and this list lacks stay")
            << QStringList{"1|FROM_B|A|A|1", "2|MILL|B|B|2", "3|from_b|C|C|2"} << mill << "MILL"
            << QStringList{"2-B"} << QList<int>{1, 2, 3};
        // Only A-Z is folded for format names, so "äMILL" matches neither "ÄMILL" in the list nor
        // the one in the database, and the row is deleted.
        QTest::newRow("format case rule covers only A-Z")
            << QStringList{"1|\u00e4MILL|A|A|1"} << QStringList{"\u00c4MILL"} << "\u00c4MILL" << QStringList{}
            << QList<int>{};
        // Only the current format's rows are checked for slot and field. LATHE's slot-0 row with a
        // wrong field stays.
        QTest::newRow("another format's bad rows are left alone")
            << QStringList{"1|LATHE|DIA|Dia|0", "2|MILL|A|A|1"} << QStringList{"MILL", "LATHE"} << "MILL"
            << QStringList{"1-A"} << QList<int>{1, 2};
    }

    void fill_dropdown_cleans_rows()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, listed);
        QFETCH(QString, current);
        QFETCH(QStringList, shown);
        QFETCH(QList<int>, kept);

        FormatFixture f;
        for (const QString& spec : rows) {
            const ItemRow r = parse_row(spec);
            // Each row keeps its given ID, so kept can name rows independently of insertion order.
            f.add_item(QStringLiteral("ToolSettings"), r.format, r.name, r.field, r.slot, r.id);
        }
        f.main.combo.items = listed;
        // indexOf matches exactly, and every data row lists its current format, so a real entry is
        // selected.
        f.main.combo.set_item_index(listed.indexOf(current));
        // The database holds the listed formats, and one that another program sharing the data
        // folder has just added.
        for (const QString& format : listed)
            f.add_format(format);
        f.add_format(QStringLiteral("FROM_B"));

        StringDropdown dropdown;
        // The stale selected entry and the filter on the current format show that the refill
        // replaces the entries, clears the selection and drops the filter.
        dropdown.items = {QStringLiteral("stale")};
        dropdown.set_item_index(0);
        Table& tools = f.module.ToolSettingsTable;
        tools.filter_format(current);
        fill_dropdown(tools, dropdown);

        QCOMPARE(dropdown.count(), kSlotCount);
        QCOMPARE(filled_slots(dropdown), shown);
        QCOMPARE(dropdown.item_index(), -1);
        QVERIFY(!tools.filtered());
        QCOMPARE(tools.index_order(), QString(schema::kSeqOrder));
        QCOMPARE(ids_in_table_order(tools), kept);
    }

    void make_field_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        // Blanks alone, or nothing, give an empty field.
        QTest::newRow("empty name") << "" << "";
        QTest::newRow("three blanks") << "   " << "";
        // Only the ends are trimmed. The inner blank and the dot each become an underscore: "Tool
        // No." gives "Tool_No_".
        QTest::newRow("blanks and control characters trimmed") << "\t Tool No. \r\n" << "Tool_No_";
        // A field may not start with a digit, so an underscore goes in front; a name already
        // starting with an underscore is left alone.
        QTest::newRow("leading digit gets an underscore") << "2nd Op" << "_2nd_Op";
        // Any character other than an ASCII letter, digit or underscore becomes one underscore: Ø
        // and the blank give "__".
        QTest::newRow("non-ASCII letter replaced") << "\u00d8 Dia" << "__Dia";
        QTest::newRow("hyphen replaced") << "A-B" << "A_B";
        QTest::newRow("lone digit") << "9" << "_9";
        QTest::newRow("leading underscore kept") << "_9" << "_9";
        QTest::newRow("case kept") << "tool no" << "tool_no";
        QTest::newRow("no-break space is not trimmed") << "\u00a0X" << "_X";
        // Replacement is per UTF-16 unit, so the two halves of a surrogate pair give two
        // underscores.
        QTest::newRow("surrogate pair gives two underscores") << "A\U0001F600" << "A__";
    }

    void make_field()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QCOMPARE(qurlex::make_field(name), field);
    }

    void get_field_from_dropdown_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("field");
        // The text after the first hyphen is trimmed and passed through make_field, so "12-A-B"
        // gives "A-B" and then "A_B". "7-" has an empty name.
        const QStringList e{"1-TOOL NO", "12-A-B", "7-", "Plain Name", "3- Tool No "};
        QTest::newRow("name after the first hyphen only") << e << -1 << 1 << "A_B";
        QTest::newRow("empty slot") << e << -1 << 2 << "";
        QTest::newRow("entry without hyphen taken whole") << e << -1 << 3 << "Plain_Name";
        QTest::newRow("blanks around the name trimmed") << e << -1 << 4 << "Tool_No";
        // An index below 0 reads the selected entry instead ("1-TOOL NO" gives "TOOL_NO"). With no
        // selection, or an index past the end, the field is empty.
        QTest::newRow("below 0 takes the selection") << e << 0 << -1 << "TOOL_NO";
        QTest::newRow("below 0 without selection") << e << -1 << -1 << "";
        QTest::newRow("past the end") << e << 0 << 5 << "";
    }

    void get_field_from_dropdown()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, selected);
        QFETCH(int, index);
        QFETCH(QString, field);
        StringDropdown dropdown;
        dropdown.items = entries;
        dropdown.set_item_index(selected);
        QCOMPARE(qurlex::get_field_from_dropdown(index, dropdown), field);
    }

    void set_dropdown_item_keeps_blanks_and_ignores_bad_slots()
    {
        StringDropdown dropdown;
        // Fills every slot with its empty text (number and hyphen), the same form fill_dropdown
        // lists.
        for (int slot = 1; slot <= kSlotCount; ++slot)
            dropdown.add_item(slot_text(slot, QString()));
        // Slots are counted from 1, so slot 3 is entry 2. The name's blanks stay in the text but
        // are trimmed when the field is read back.
        set_dropdown_item(3, QStringLiteral(" Tool No "), dropdown);
        QCOMPARE(dropdown.item(2), QStringLiteral("3- Tool No "));
        QCOMPARE(qurlex::get_field_from_dropdown(2, dropdown), QStringLiteral("Tool_No"));
        set_dropdown_item(16, QStringLiteral("Last"), dropdown);
        QCOMPARE(dropdown.item(15), QStringLiteral("16-Last"));
        const QStringList before = dropdown.items;
        // Slots 0 and 17 are outside 1 to 16 and must leave the entries as they were.
        set_dropdown_item(0, QStringLiteral("X"), dropdown);
        set_dropdown_item(17, QStringLiteral("X"), dropdown);
        QCOMPARE(dropdown.items, before);
    }

    void format_names_compare_only_a_to_z_without_case()
    {
        // Only A-Z is folded: "ä" and "Ä" differ, and a leading blank makes the names differ.
        QVERIFY(same_format_name(QStringLiteral("Mill 1"), QStringLiteral("mILL 1")));
        QVERIFY(!same_format_name(QStringLiteral("\u00e4"), QStringLiteral("\u00c4")));
        QVERIFY(!same_format_name(QStringLiteral(" MILL"), QStringLiteral("MILL")));
        StringDropdown list;
        list.items = {QStringLiteral("LATHE"), QStringLiteral("Mill"), QStringLiteral("MILL")};
        // The first match wins: "Mill" at index 1 comes before "MILL". No match gives -1.
        QCOMPARE(index_of_format(list, QStringLiteral("mill")), 1);
        QCOMPARE(index_of_format(list, QStringLiteral("DRILL")), -1);
    }
};

QTEST_GUILESS_MAIN(TestFormatList)
#include "test_formatlist.moc"
