// The report designer's editing of a template: what it opens shows every band, object and
// field; objects moved and resized with the mouse and the keys; properties edited in the panel;
// fields put into memos and onto bands; bands and objects of each kind added where they belong
// and deleted; page settings; undo and redo over the whole history.

#include "DesignerRig.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "reportwindows/DesignerCanvas.h"
#include "reportwindows/DesignerPanel.h"
#include "reportwindows/DesignerTrees.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace qurlex::report;
using designer_test::drag;
using designer_test::find;
using designer_test::prepare;

// Each private slot runs as one QtTest case. Every case calls open_sample first and checks its
// numbers against that sample's layout. open_sample, drag, ref_rect, data and errors_ come from
// the DesignerRig base.
class TestDesigner : public designer_test::DesignerRig {
    Q_OBJECT
private slots:
    void opens_a_template_with_its_bands_objects_and_fields();
    void mouse_drag_moves_and_resizes_on_the_grid();
    void dragging_into_another_band_moves_the_object_there();
    void arrow_keys_move_and_resize();
    void memo_text_and_properties_are_edited_in_the_panel();
    void fields_go_into_memos_and_onto_bands();
    // QtTest pairs this _data function with the slot of the same name and runs that slot once for
    // each row added here.
    void bands_are_stacked_where_they_belong_data();
    void bands_are_stacked_where_they_belong();
    void deleting_a_band_clears_its_child_link();
    void objects_of_each_kind_are_added_with_their_properties();
    void page_settings_change_paper_and_band_widths();
    void undo_and_redo_walk_the_whole_history();
};

void TestDesigner::opens_a_template_with_its_bands_objects_and_fields() {
    DesignerWindow* w = open_sample();
    const ReportTemplate& r = w->document()->report();
    QCOMPARE(r.pages.size(), 1);
    QCOMPARE(r.pages[0].bands.size(), 4);
    QCOMPARE(w->canvas()->items().size(), 6);  // every object of every band is drawn
    QVERIFY(w->windowTitle().contains(QLatin1String("setup.fr3")));
    QVERIFY(!w->document()->modified());
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("ReportTree"));
    QVERIFY(tree);
    // The report tree's top item is the page and its four children are the bands in order, so
    // child 2 is the ToolData band.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 4);
    QVERIFY(tree->topLevelItem(0)->child(2)->text(0).contains(QLatin1String("ToolData")));
    DesignerFieldList* fields = w->field_list();
    // Three datasets are listed. The second is Tool Table with three fields, and COMMENTS is found
    // under List Table.
    QCOMPARE(fields->topLevelItemCount(), 3);
    QCOMPARE(fields->topLevelItem(1)->text(0), QStringLiteral("Tool Table"));
    QCOMPARE(fields->topLevelItem(1)->childCount(), 3);
    QVERIFY(fields->field_item(QStringLiteral("List Table"), QStringLiteral("COMMENTS")));
    // Choosing an object in the report tree selects it on the page.
    tree->setCurrentItem(tree->topLevelItem(0)->child(2)->child(1));
    // Child 1 of ToolData's tree item is DescMemo, and the selection must equal the whole {page,
    // band, object} triple that find returns.
    QCOMPARE(w->document()->selection(), find(r, QStringLiteral("DescMemo")));
}

void TestDesigner::mouse_drag_moves_and_resizes_on_the_grid() {
    DesignerWindow* w = open_sample();
    DesignerCanvas* canvas = w->canvas();
    // A copy taken before any edit. Band and object indexes are looked up in it and reused on the
    // live report, which only works while the edits keep bands and objects in place.
    const ReportTemplate before = w->document()->report();
    const DesignerRef memo = find(before, QStringLiteral("ToolMemo"));
    // drag sends mouse events in widget space, so design coordinates are mapped through the canvas
    // first.
    const QPointF centre = canvas->to_widget(ref_rect(before, memo).center());
    drag(canvas, centre, centre + QPointF(29, 1));  // 29 px right lands on the grid line at 28
    const ReportObject* moved = designer_object(w->document()->report(), memo);
    QCOMPARE(moved->left, 28.0);
    QCOMPARE(moved->top, 0.0);
    QCOMPARE(w->document()->selection(), memo);
    // The whole drag makes a single undo step, not one per mouse move.
    QCOMPARE(w->document()->undo_stack()->count(), 1);
    // The right-hand handle makes it wider, snapped to the grid.
    const QRectF rect = ref_rect(w->document()->report(), memo);
    // A press at the middle of the right edge resizes rather than moves: the width changes below
    // while left stays at 28.
    const QPointF handle = canvas->to_widget(QPointF(rect.right(), rect.center().y()));
    drag(canvas, handle, handle + QPointF(41, 0));
    // Dragged 41 px, the right edge snaps so that the width comes to 140.
    QCOMPARE(designer_object(w->document()->report(), memo)->width, 140.0);
    QCOMPARE(designer_object(w->document()->report(), memo)->left, 28.0);
    // A flat line's end handle keeps it flat.
    const DesignerRef line = find(before, QStringLiteral("Line1"));
    w->document()->select(line);
    const QRectF line_rect = ref_rect(w->document()->report(), line);
    // A line's end handle sits at its top-right corner; the drag goes 101 px left and 7 px down.
    const QPointF end = canvas->to_widget(QPointF(line_rect.right(), line_rect.top()));
    drag(canvas, end, end + QPointF(-101, 7));
    // The width snaps to 616, and the 7 px downward part of the drag is dropped, so the height
    // stays 0.
    QCOMPARE(designer_object(w->document()->report(), line)->width, 616.0);
    QCOMPARE(designer_object(w->document()->report(), line)->height, 0.0);
    // A band's lower edge changes its height and moves the bands below down.
    const DesignerRef band = find(before, QStringLiteral("ToolData"));
    const QRectF body = ref_rect(w->document()->report(), band);
    // The press lands on ToolData's bottom edge, 200 px right of its centre.
    const QPointF edge = canvas->to_widget(QPointF(body.center().x() + 200, body.bottom()));
    drag(canvas, edge, edge + QPointF(0, 40));
    const ReportPage& page = w->document()->report().pages[0];
    // Pulling the edge down by 40 px gives a height of 64.
    QCOMPARE(page.bands[band.band].height, 64.0);
    // PageFooter1 follows directly: its top is ToolData's top of 130, plus the new height of 64,
    // plus one band_gap.
    QCOMPARE(page.bands[find(before, QStringLiteral("PageFooter1")).band].top, 130.0 + 64 + band_gap);
}

void TestDesigner::dragging_into_another_band_moves_the_object_there() {
    DesignerWindow* w = open_sample();
    const ReportTemplate before = w->document()->report();
    const DesignerRef desc = find(before, QStringLiteral("DescMemo"));
    const QPointF centre = w->canvas()->to_widget(ref_rect(before, desc).center());
    // Fifty pixels up from DescMemo's centre puts the release inside ToolHeader, the band above.
    drag(w->canvas(), centre, centre + QPointF(0, -50));
    const ReportTemplate& after = w->document()->report();
    // The object is looked up again by name, because changing bands changes its band and object
    // indexes.
    const DesignerRef moved = find(after, QStringLiteral("DescMemo"));
    QCOMPARE(after.pages[0].bands[moved.band].name, QStringLiteral("ToolHeader"));
    // left keeps its 104 and top snaps to 0 at the new band's top.
    QCOMPARE(designer_object(after, moved)->left, 104.0);
    QCOMPARE(designer_object(after, moved)->top, 0.0);
    QCOMPARE(w->document()->selection(), moved);
    // ToolData is left with two objects once DescMemo has gone.
    QCOMPARE(after.pages[0].bands[desc.band].objects.size(), 2);
}

void TestDesigner::arrow_keys_move_and_resize() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const DesignerRef memo = find(doc->report(), QStringLiteral("DescMemo"));  // left 104, top 0, 300 x 20
    doc->select(memo);
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    // Each plain Right press moves by 4: 104 → 108 → 112.
    QCOMPARE(designer_object(doc->report(), memo)->left, 112.0);
    QTest::keyClick(w->canvas(), Qt::Key_Left, Qt::ControlModifier);
    // With Ctrl held the step is 1 px: 112 → 111.
    QCOMPARE(designer_object(doc->report(), memo)->left, 111.0);
    QTest::keyClick(w->canvas(), Qt::Key_Up);
    // Up takes top from 0 to -4, so an object is not held at its band's top edge.
    QCOMPARE(designer_object(doc->report(), memo)->top, -4.0);
    QTest::keyClick(w->canvas(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(designer_object(doc->report(), memo)->height, 24.0);  // bottom edge to the next grid line
    QTest::keyClick(w->canvas(), Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    // Shift+Ctrl+Right resizes by 1 px: 300 → 301.
    QCOMPARE(designer_object(doc->report(), memo)->width, 301.0);
    // Key moves in a row are one step, key resizes another; one undo takes all the moves back.
    QCOMPARE(doc->undo_stack()->count(), 2);
    // The first undo takes back the resize step, width and height together.
    doc->undo_stack()->undo();
    QCOMPARE(designer_object(doc->report(), memo)->width, 300.0);
    QCOMPARE(designer_object(doc->report(), memo)->height, 20.0);
    // The second undo takes back all three moves at once.
    doc->undo_stack()->undo();
    QCOMPARE(designer_object(doc->report(), memo)->left, 104.0);
    QCOMPARE(designer_object(doc->report(), memo)->top, 0.0);
    // A band grows with Shift+Down.
    const DesignerRef band = find(doc->report(), QStringLiteral("ToolHeader"));
    // A band ref has object index -1, so the arrow keys act on the band itself.
    doc->select(band);
    QTest::keyClick(w->canvas(), Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down resizes a band's height the same way it resizes an object's.
    QCOMPARE(designer_band(doc->report(), band)->height, 28.0);
}

void TestDesigner::memo_text_and_properties_are_edited_in_the_panel() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const DesignerRef title = find(doc->report(), QStringLiteral("TitleMemo"));
    doc->select(title);
    DesignerPropertyPanel* panel = w->properties();
    // The panel's editors are reached by object name, so renaming one in the panel breaks these
    // lookups.
    auto* text = panel->findChild<QPlainTextEdit*>(QStringLiteral("PropText"));
    QCOMPARE(text->toPlainText(), QStringLiteral("SET-UP SHEET"));
    // setPlainText changes the template at once, without any editingFinished.
    text->setPlainText(QStringLiteral("SET-UP SHEET\nMILL"));
    // A newline typed as \n is stored as \r\n.
    QCOMPARE(designer_object(doc->report(), title)->text, QStringLiteral("SET-UP SHEET\r\nMILL"));
    // Each click toggles its box. The asserts below find style 0 and word wrap off, so TitleMemo
    // starts bold and wrapped in the sample.
    panel->findChild<QCheckBox*>(QStringLiteral("PropBold"))->click();
    panel->findChild<QCheckBox*>(QStringLiteral("PropWordWrap"))->click();
    for (const char* side : {"PropFrameLeft", "PropFrameRight", "PropFrameTop", "PropFrameBottom"})
        panel->findChild<QCheckBox*>(side)->click();
    auto* align = panel->findChild<QComboBox*>(QStringLiteral("PropHAlign"));
    align->setCurrentIndex(align->findText(QStringLiteral("Center")));
    // setCurrentIndex alone does not send activated, which QComboBox emits only for user choices,
    // so the test emits it to make the panel apply the value.
    emit align->activated(align->currentIndex());
    auto* stretch = panel->findChild<QComboBox*>(QStringLiteral("PropStretch"));
    stretch->setCurrentIndex(stretch->findText(QStringLiteral("Actual height")));
    emit stretch->activated(stretch->currentIndex());
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropFontSize"))->setValue(12);
    panel->findChild<QToolButton*>(QStringLiteral("PropFillColor"))->click();
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropWidth"))->setValue(50);
    const ReportObject& o = *designer_object(doc->report(), title);
    QCOMPARE(o.font.style, 0);
    // The font size of 12 is stored as a font height of -16.
    QCOMPARE(o.font.height, -16.0);
    QVERIFY(!o.word_wrap);
    // The four side boxes together give a frame type of 15.
    QCOMPARE(o.frame.typ, 15);
    QCOMPARE(o.h_align, HAlign::Center);
    QCOMPARE(o.stretch_mode, StretchMode::ActualHeight);
    QCOMPARE(o.fill.back_color, qint64(255));  // red, as the file writes it (BGR)
    // The width spin box is in millimetres, so 50 is stored as 50 * px_per_mm pixels.
    QCOMPARE(o.width, 50 * px_per_mm);
    QCOMPARE(o.height, 30.0);  // untouched sizes keep their exact value
    // A name already in use is refused and the old one stays.
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("PropName"));
    name->setText(QStringLiteral("ToolMemo"));
    // A name is applied on editingFinished, emitted by hand because no focus change happens in the
    // test.
    emit name->editingFinished();
    QCOMPARE(designer_object(doc->report(), title)->name, QStringLiteral("TitleMemo"));
    // The refused duplicate reports exactly one error through the rig's errors_ list.
    QCOMPARE(errors_.size(), 1);
    // The line edit is reset to the name that was kept.
    QCOMPARE(name->text(), QStringLiteral("TitleMemo"));
    name->setText(QStringLiteral("Heading"));
    emit name->editingFinished();
    QCOMPARE(designer_object(doc->report(), title)->name, QStringLiteral("Heading"));
}

void TestDesigner::fields_go_into_memos_and_onto_bands() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const DesignerRef memo = find(doc->report(), QStringLiteral("ToolMemo"));
    doc->select(memo);
    w->properties()->set_text_cursor_position(1);  // after the "T"
    DesignerFieldList* fields = w->field_list();
    QTreeWidgetItem* speed = fields->field_item(QStringLiteral("Tool Table"), QStringLiteral("SPEED"));
    fields->scrollToItem(speed);
    const QPoint at = fields->visualItemRect(speed).center();
    // A single click comes before the double-click, as a real mouse sends them.
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // SPEED goes in after "T" at the cursor set above, ahead of the TOOL_NO field that the memo
    // already held.
    QCOMPARE(designer_object(doc->report(), memo)->text,
             QStringLiteral("T[Tool Table.\"SPEED\"][Tool Table.\"TOOL_NO\"]"));
    // With a band selected a new memo with the field goes right of what stands there.
    doc->select(find(doc->report(), QStringLiteral("ToolHeader")));
    // insert_field returns whether the field found a place; it fails for List Table below.
    QVERIFY(w->insert_field(QStringLiteral("Single Table"), QStringLiteral("PROGRAM")));
    const ReportObject* added = designer_object(doc->report(), doc->selection());
    QCOMPARE(added->text, QStringLiteral("[Single Table.\"PROGRAM\"]"));
    // The new memo lands at left 100, right of ToolHeader's existing objects.
    QCOMPARE(added->left, 100.0);
    // A new memo is named by its kind and the first free number, here Memo1.
    QCOMPARE(added->name, QStringLiteral("Memo1"));
    // Using a field of a dataset the report did not list adds that dataset to the listed names.
    QVERIFY(listed_dataset_names(doc->report()).contains(QStringLiteral("Single Table")));
    // With nothing selected the field goes onto the band of its dataset.
    doc->select({0, -1, -1});
    QVERIFY(w->insert_field(QStringLiteral("Tool Table"), QStringLiteral("DESCRIPTION")));
    // The new memo goes onto ToolData, the band that Tool Table feeds.
    QCOMPARE(doc->report().pages[0].bands[doc->selection().band].name, QStringLiteral("ToolData"));
    doc->select({0, -1, -1});
    QVERIFY(!w->insert_field(QStringLiteral("List Table"), QStringLiteral("COMMENTS")));  // no band of its own
    // A field dropped on a memo goes into it where it was dropped; dropped on a band it becomes a memo there.
    const DesignerRef page_memo = find(doc->report(), QStringLiteral("PageMemo"));
    QVERIFY(w->drop_field(QStringLiteral("Single Table"), QStringLiteral("NCFileName"),
                          ref_rect(doc->report(), page_memo).center()));
    // The field goes in at the drop point inside the text, between "Page " and "[Page#]".
    QCOMPARE(designer_object(doc->report(), page_memo)->text, QStringLiteral("Page [Single Table.\"NCFileName\"] [Page#]"));
    const QRectF footer = ref_rect(doc->report(), find(doc->report(), QStringLiteral("PageFooter1")));
    QVERIFY(w->drop_field(QStringLiteral("List Table"), QStringLiteral("COMMENTS"), footer.topLeft() + QPointF(41, 3)));
    // Dropped 41 px in from the footer's left edge, the new memo's left snaps to 40.
    QCOMPARE(designer_object(doc->report(), doc->selection())->left, 40.0);
    QVERIFY(!w->drop_field(QStringLiteral("List Table"), QStringLiteral("COMMENTS"), QPointF(5, 5)));  // off the bands
}

void TestDesigner::bands_are_stacked_where_they_belong_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("order");
    // Each row gives the band to select first ("" for none), the kind as an int that the test
    // casts back to BandKind, and the band names expected from top to bottom.
    QTest::newRow("footer goes below the selected data band")
        << "ToolData" << int(BandKind::Footer)
        << QStringList{"ReportTitle1", "ToolHeader", "ToolData", "Footer1", "PageFooter1"};
    QTest::newRow("group header goes above the selected data band")
        << "ToolData" << int(BandKind::GroupHeader)
        << QStringList{"ReportTitle1", "ToolHeader", "GroupHeader1", "ToolData", "PageFooter1"};
    // The page header goes under the title even though the page footer is the selected band.
    QTest::newRow("page header goes below the title whatever is selected")
        << "PageFooter1" << int(BandKind::PageHeader)
        << QStringList{"ReportTitle1", "PageHeader1", "ToolHeader", "ToolData", "PageFooter1"};
    // With nothing selected, the summary still lands just above the page footer.
    QTest::newRow("summary goes above the page footer")
        << "" << int(BandKind::ReportSummary)
        << QStringList{"ReportTitle1", "ToolHeader", "ToolData", "ReportSummary1", "PageFooter1"};
    QTest::newRow("data band without a selection ends the data area")
        << "" << int(BandKind::MasterData)
        << QStringList{"ReportTitle1", "ToolHeader", "ToolData", "MasterData1", "PageFooter1"};
    // Child1 goes right under ReportTitle1, and the test also checks the title's child link.
    QTest::newRow("child goes right below its parent")
        << "ReportTitle1" << int(BandKind::Child)
        << QStringList{"ReportTitle1", "Child1", "ToolHeader", "ToolData", "PageFooter1"};
}

void TestDesigner::bands_are_stacked_where_they_belong() {
    QFETCH(QString, selected);
    QFETCH(int, kind);
    QFETCH(QStringList, order);
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    // An empty name selects the page rather than a band.
    doc->select(selected.isEmpty() ? DesignerRef{0, -1, -1} : find(doc->report(), selected));
    const DesignerRef added = w->add_band(BandKind(kind));
    const ReportPage& page = doc->report().pages[0];
    QCOMPARE(doc->selection(), added);
    QStringList names;
    // bands_in_design_order yields band indexes from top to bottom of the page.
    for (int b : bands_in_design_order(page)) names.append(page.bands[b].name);
    QCOMPARE(names, order);
    // In the file too the bands read from top to bottom, none overlapping the one above.
    QStringList file_order;
    for (const ReportBand& b : page.bands) file_order.append(b.name);
    // The page's band list itself must hold the same order, so a file written from it reads from
    // top to bottom.
    QCOMPARE(file_order, order);
    const QList<int> stacked = bands_in_design_order(page);
    for (int i = 1; i < stacked.size(); ++i)
        QVERIFY(page.bands[stacked[i]].top >= page.bands[stacked[i - 1]].top + page.bands[stacked[i - 1]].height + band_gap - 1e-6);
    // A new band takes the width of the first band.
    QCOMPARE(page.bands[added.band].width, page.bands[0].width);
    // For the Child row only, the selected band's child field names the new band.
    if (BandKind(kind) == BandKind::Child) QCOMPARE(page.bands[find(doc->report(), selected).band].child, QStringLiteral("Child1"));
    // The new band prints: the report still prepares (a group header once it has its condition).
    if (BandKind(kind) == BandKind::GroupHeader) {
        // Without a condition, preparing fails with an error naming GroupHeader1.
        QVERIFY(prepare(doc->report(), data()).error.contains(QLatin1String("GroupHeader1")));
        auto* condition = w->properties()->findChild<QLineEdit*>(QStringLiteral("PropCondition"));
        condition->setText(QStringLiteral("Tool Table.\"SPEED\""));
        // The condition is applied on editingFinished, which is emitted here by hand.
        emit condition->editingFinished();
    }
    // A non-null pages result means the report prepared.
    QVERIFY(prepare(doc->report(), data()).pages);
}

void TestDesigner::deleting_a_band_clears_its_child_link() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    doc->select(find(doc->report(), QStringLiteral("ToolData")));
    // add_band selects the new band, so the Delete key below acts on it.
    w->add_band(BandKind::Child);
    QCOMPARE(designer_band(doc->report(), find(doc->report(), QStringLiteral("ToolData")))->child, QStringLiteral("Child1"));
    // The footer's top with Child1 in place, to measure how far it moves up afterwards.
    const double footer_top = doc->report().pages[0].bands[find(doc->report(), QStringLiteral("PageFooter1")).band].top;
    QTest::keyClick(w->canvas(), Qt::Key_Delete);  // the new child band is selected
    QVERIFY(find(doc->report(), QStringLiteral("Child1")).page < 0);
    QVERIFY(designer_band(doc->report(), find(doc->report(), QStringLiteral("ToolData")))->child.isEmpty());
    // The footer moves up by the child's default_band_height plus one band_gap.
    QCOMPARE(doc->report().pages[0].bands[find(doc->report(), QStringLiteral("PageFooter1")).band].top,
             footer_top - default_band_height - band_gap);  // the bands below close up
    doc->select(find(doc->report(), QStringLiteral("DescMemo")));
    // delete_selection is the window's command, and it removes a selected object just as the key
    // removes a band.
    w->delete_selection();
    QVERIFY(find(doc->report(), QStringLiteral("DescMemo")).page < 0);
    // Undos run in reverse: the first brings back DescMemo, the second the Child1 band and
    // ToolData's link to it.
    doc->undo_stack()->undo();
    doc->undo_stack()->undo();
    QCOMPARE(designer_band(doc->report(), find(doc->report(), QStringLiteral("ToolData")))->child, QStringLiteral("Child1"));
    // Page index 0 rather than -1 means DescMemo is found again.
    QVERIFY(find(doc->report(), QStringLiteral("DescMemo")).page == 0);
}

void TestDesigner::objects_of_each_kind_are_added_with_their_properties() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    DesignerPropertyPanel* panel = w->properties();
    const QRectF body = ref_rect(doc->report(), find(doc->report(), QStringLiteral("ToolData")));
    // The spot lies 449 px right and 2 px down of ToolData's top-left, so the new object's left
    // snaps to 448.
    const QPointF spot = body.topLeft() + QPointF(449, 2);
    // A picture named by a file next to the template keeps a relative name.
    DesignerRef ref = w->add_object(ObjectKind::Picture, spot);
    QCOMPARE(designer_object(doc->report(), ref)->kind, ObjectKind::Picture);
    QCOMPARE(designer_object(doc->report(), ref)->left, 448.0);
    panel->findChild<QToolButton*>(QStringLiteral("PropPictureBrowse"))->click();
    QCOMPARE(designer_object(doc->report(), ref)->file_link, QStringLiteral("pics/tool.png"));
    auto* file = panel->findChild<QLineEdit*>(QStringLiteral("PropPictureFile"));
    file->setText(QStringLiteral("[Tool Table.\"PICTURE\"]"));
    emit file->editingFinished();
    // A field expression typed into the file box is kept exactly as written.
    QCOMPARE(designer_object(doc->report(), ref)->file_link, QStringLiteral("[Tool Table.\"PICTURE\"]"));
    // A barcode takes another type.
    ref = w->add_object(ObjectKind::Barcode, spot);
    auto* type = panel->findChild<QComboBox*>(QStringLiteral("PropBarType"));
    type->setCurrentIndex(type->findText(QStringLiteral("bcCodeEAN13")));
    emit type->activated(type->currentIndex());
    QCOMPARE(designer_object(doc->report(), ref)->bar_type, QStringLiteral("bcCodeEAN13"));
    // The first barcode is named BarCode1.
    QCOMPARE(designer_object(doc->report(), ref)->name, QStringLiteral("BarCode1"));
    // A shape becomes an ellipse; a gradient gets its colours; a line stays flat.
    ref = w->add_object(ObjectKind::Shape, spot);
    auto* shape = panel->findChild<QComboBox*>(QStringLiteral("PropShape"));
    shape->setCurrentIndex(shape->findText(QStringLiteral("Ellipse")));
    emit shape->activated(shape->currentIndex());
    QCOMPARE(designer_object(doc->report(), ref)->shape, ShapeKind::Ellipse);
    ref = w->add_object(ObjectKind::Gradient, spot);
    panel->findChild<QToolButton*>(QStringLiteral("PropGradientEnd"))->click();
    QCOMPARE(designer_object(doc->report(), ref)->end_color, qint64(255));
    ref = w->add_object(ObjectKind::Line, spot);
    // A line is added flat, with height 0.
    QCOMPARE(designer_object(doc->report(), ref)->height, 0.0);
    // The insert tool places an object where the mouse is dragged.
    w->findChild<QAction*>(QStringLiteral("InsertMemoAction"))->trigger();
    const QPointF from = w->canvas()->to_widget(body.topLeft() + QPointF(8, 4));
    drag(w->canvas(), from, from + QPointF(80, 16));
    const ReportObject* memo = designer_object(doc->report(), doc->selection());
    QCOMPARE(memo->kind, ObjectKind::Memo);
    // Dragged from 8, 4 inside the band for 80 by 16, the memo gets that band-relative rectangle.
    QCOMPARE(QRectF(memo->left, memo->top, memo->width, memo->height), QRectF(8, 4, 80, 16));
    // After one placement the tool disarms and the select tool is checked again.
    QVERIFY(!w->canvas()->insert_kind());
    QVERIFY(w->findChild<QAction*>(QStringLiteral("SelectToolAction"))->isChecked());
    // Escape puts the armed tool away; a click off the bands places nothing.
    w->findChild<QAction*>(QStringLiteral("InsertShapeAction"))->trigger();
    QCOMPARE(w->canvas()->insert_kind(), std::optional<ObjectKind>(ObjectKind::Shape));
    const int steps = doc->undo_stack()->count();
    // Widget point (3, 3) to (30, 30) lies off every band, so nothing is added and no undo step
    // appears.
    drag(w->canvas(), QPointF(3, 3), QPointF(30, 30));
    QCOMPARE(doc->undo_stack()->count(), steps);
    QTest::keyClick(w->canvas(), Qt::Key_Escape);
    QVERIFY(!w->canvas()->insert_kind());
    QVERIFY(w->findChild<QAction*>(QStringLiteral("SelectToolAction"))->isChecked());
    // Everything added prepares and survives a write and read.
    QVERIFY(prepare(doc->report(), data()).pages);
    // Write then read back: the template must compare equal, with every added kind of object in
    // it.
    const Fr3ReadResult again = read_fr3_bytes(write_fr3_bytes(doc->report()));
    QVERIFY(again.ok);
    QCOMPARE(again.report, doc->report());
}

void TestDesigner::page_settings_change_paper_and_band_widths() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    // Selecting the page shows the page settings in the panel.
    doc->select({0, -1, -1});
    DesignerPropertyPanel* panel = w->properties();
    auto* orientation = panel->findChild<QComboBox*>(QStringLiteral("PropOrientation"));
    orientation->setCurrentIndex(orientation->findText(QStringLiteral("Landscape")));
    emit orientation->activated(orientation->currentIndex());
    const ReportPage& page = doc->report().pages[0];
    // Landscape swaps the A4 sides to 297 × 210 mm.
    QCOMPARE(QSizeF(page.paper_width, page.paper_height), QSizeF(297, 210));
    QVERIFY(page.landscape);
    QCOMPARE(page.paper_size, 9);
    // The margins total 20 mm here; with a right margin of 10 and a left margin of 10, as the next
    // check bears out, the bands span 297 - 20 mm.
    QCOMPARE(page.bands[0].width, (297 - 20) * px_per_mm);  // bands fill the printable width
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropMarginLeft"))->setValue(25);
    QCOMPARE(doc->report().pages[0].left_margin, 25.0);
    // A left margin of 25 plus the right margin of 10 leaves 297 - 35 mm, and band 2 follows band
    // 0's width.
    QCOMPARE(doc->report().pages[0].bands[2].width, (297 - 35) * px_per_mm);
    auto* paper = panel->findChild<QComboBox*>(QStringLiteral("PropPaper"));
    paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
    emit paper->activated(paper->currentIndex());
    // A5 in landscape is 210 × 148 mm.
    QCOMPARE(QSizeF(doc->report().pages[0].paper_width, doc->report().pages[0].paper_height), QSizeF(210, 148));
    QCOMPARE(doc->report().pages[0].paper_size, 11);
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropPaperWidth"))->setValue(80);
    QCOMPARE(doc->report().pages[0].paper_size, 256);  // a size of its own
    QVERIFY(prepare(doc->report(), data()).pages);
    // Four edits made four steps (orientation, margin, paper, width); undoing them all gives the
    // template as it was read from the file.
    for (int i = 0; i < 4; ++i) doc->undo_stack()->undo();
    QCOMPARE(doc->report(), read_fr3_file(sample_path_).report);
}

void TestDesigner::undo_and_redo_walk_the_whole_history() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const ReportTemplate original = doc->report();
    doc->select(find(original, QStringLiteral("ToolMemo")));
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    w->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("No. [Tool Table.\"TOOL_NO\"]"));
    w->properties()->set_text_cursor_position(26);  // the user types in the panel's text: at its end
    // SPEED is appended after the TOOL_NO field at the end of the text.
    w->insert_field(QStringLiteral("Tool Table"), QStringLiteral("SPEED"));
    w->add_band(BandKind::Footer);
    const ReportTemplate edited = doc->report();
    QVERIFY(doc->modified());
    // Four steps: the key move, the text, the field and the Footer band.
    QCOMPARE(doc->undo_stack()->count(), 4);
    QAction* undo = w->findChild<QAction*>(QStringLiteral("UndoAction"));
    QAction* redo = w->findChild<QAction*>(QStringLiteral("RedoAction"));
    for (int i = 0; i < 4; ++i) undo->trigger();
    QCOMPARE(doc->report(), original);
    // modified turns false again once every step is undone.
    QVERIFY(!doc->modified());
    // With nothing left to undo, the Undo action is disabled.
    QVERIFY(!undo->isEnabled());
    for (int i = 0; i < 4; ++i) redo->trigger();
    QCOMPARE(doc->report(), edited);
    // Redo also restores the selection that the last step left, the new Footer1 band.
    QCOMPARE(doc->selection(), find(edited, QStringLiteral("Footer1")));
    // The canvas and the panel follow an undo.
    undo->trigger();
    // Undoing the footer band brings the canvas back to 6 items, since that band held no objects.
    QCOMPARE(w->canvas()->items().size(), 6);
    // The panel shows the memo's text as it stood before the band was added, with both fields.
    QCOMPARE(w->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->toPlainText(),
             QStringLiteral("No. [Tool Table.\"TOOL_NO\"][Tool Table.\"SPEED\"]"));
}

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
