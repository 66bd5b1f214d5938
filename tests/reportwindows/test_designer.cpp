// The report designer: opening a template, moving and resizing objects with the mouse and the
// keys, editing properties, inserting fields, adding and deleting bands, undo and redo, saving,
// preview, closing; what it saves reads back unchanged and prepares to the expected pages; the
// real sample templates survive an open and save untouched.

#include "DesignerTestUtil.h"
#include "report/FakeDataSource.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "report/ReportEngine.h"
#include "reportwindows/DesignerCanvas.h"
#include "reportwindows/DesignerPanel.h"
#include "reportwindows/DesignerTrees.h"
#include "reportwindows/DesignerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace qurlex::report;

namespace {

// A set-up sheet as another program saved it: decimal commas, a designer-only page attribute,
// an attribute and a child element this program does not know.
const char* sample_xml = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="6.9.3" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end." Custom.Unknown="keep me">
  <Datasets>
    <item DataSet="frxToolTable" DataSetName="Tool Table"/>
  </Datasets>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" HGuides.Text="">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="18,89765" Width="718,1107">
      <TfrxMemoView Name="TitleMemo" Left="0" Top="0" Width="400" Height="30" Font.Height="-24" Font.Name="Arial" Font.Style="1" ParentFont="False" Text="SET-UP SHEET" FutureAttribute="x"/>
    </TfrxReportTitle>
    <TfrxHeader Name="ToolHeader" Height="24" Left="0" Top="80" Width="718,1107">
      <TfrxMemoView Name="HeadTool" Left="0" Top="0" Width="100" Height="20" Frame.Typ="15" Text="Tool"/>
    </TfrxHeader>
    <TfrxMasterData Name="ToolData" Height="24" Left="0" Top="130" Width="718,1107" DataSet="frxToolTable" DataSetName="Tool Table" RowCount="0">
      <TfrxMemoView Name="ToolMemo" Left="0" Top="0" Width="100" Height="20" Text="T[Tool Table.&#34;TOOL_NO&#34;]"/>
      <TfrxMemoView Name="DescMemo" Left="104" Top="0" Width="300" Height="20" Text="[Tool Table.&#34;DESCRIPTION&#34;]"/>
      <TfrxLineView Name="Line1" Left="0" Top="22" Width="718" Height="0" Frame.Typ="4"/>
      <FutureChild Kind="unknown"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="PageFooter1" Height="24" Left="0" Top="200" Width="718,1107">
      <TfrxMemoView Name="PageMemo" Left="600" Top="0" Width="118" Height="20" HAlign="haRight" Text="Page [Page#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";

QString samples_dir() { return QStringLiteral(QURLEX_SHARED_SAMPLES) + QStringLiteral("/fr3-samples"); }

using designer_test::find;

void send_mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

void drag(QWidget* w, QPointF from, QPointF to) {
    send_mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send_mouse(w, QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton);
    send_mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Every page painted at 60 dpi, for comparing two runs pixel by pixel.
QList<QImage> rendered(const ReportPages& pages) {
    QList<QImage> images;
    for (int p = 0; p < pages.page_count(); ++p) {
        const QSizeF mm = pages.page_size_mm(p);
        QImage image(QSize(qRound(mm.width() * 60 / 25.4), qRound(mm.height() * 60 / 25.4)), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(60 / 25.4, 60 / 25.4);
        pages.paint_page(painter, p);
        painter.end();
        images.append(image);
    }
    return images;
}

PrepareResult prepare(const ReportTemplate& r, const QList<const ReportDataSource*>& data, const QString& dir = {}) {
    PrepareOptions options;
    options.base_dir = dir;
    options.now = QDateTime(QDate(2024, 5, 17), QTime(9, 30));
    return prepare_report(std::make_shared<const ReportTemplate>(r), data, options);
}

// Items of prepared pages whose printed text is `text`.
QList<PreparedItem> printed(const PreparedReport& pages, const QString& text) {
    QList<PreparedItem> out;
    for (const PreparedPage& page : pages.pages())
        for (const PreparedItem& i : page.items)
            if (i.kind == PreparedItem::Kind::Memo && i.text == text) out.append(i);
    return out;
}

}  // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opens_a_template_with_its_bands_objects_and_fields();
    void mouse_drag_moves_and_resizes_on_the_grid();
    void dragging_into_another_band_moves_the_object_there();
    void arrow_keys_move_and_resize();
    void memo_text_and_properties_are_edited_in_the_panel();
    void fields_go_into_memos_and_onto_bands();
    void bands_are_stacked_where_they_belong_data();
    void bands_are_stacked_where_they_belong();
    void deleting_a_band_clears_its_child_link();
    void objects_of_each_kind_are_added_with_their_properties();
    void page_settings_change_paper_and_band_widths();
    void undo_and_redo_walk_the_whole_history();
    void saved_template_reads_back_and_prepares_to_the_expected_pages();
    void unknown_content_survives_an_edit_and_save();
    void new_report_has_the_program_defaults();
    void preview_shows_the_datasets_as_they_are();
    void closing_with_changes_asks_first();
    void unreadable_template_is_not_overwritten();
    void entry_point_opens_modally_and_reports_no_save();
    void sample_templates_survive_open_and_save_data();
    void sample_templates_survive_open_and_save();
    void screenshot_on_request();

private:
    DesignerWindow* open_sample();
    QList<const ReportDataSource*> data() const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString sample_path_;
    std::unique_ptr<FakeDataSource> single_, tool_, list_;
    std::unique_ptr<DesignerWindow> window_;
    QString save_as_answer_;
    QStringList errors_;
    int previews_ = 0;
    QStringList preview_lines_;
    SaveAnswer save_answer_ = SaveAnswer::Cancel;
    int save_questions_ = 0;
};

void TestDesigner::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    qputenv("HOME", dir_->path().toUtf8());
    sample_path_ = dir_->filePath(QStringLiteral("setup.fr3"));
    QFile file(sample_path_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sample_xml);
    file.close();
    single_ = std::make_unique<FakeDataSource>(QStringLiteral("Single Table"), QStringList{"NCFileName", "PROGRAM"},
                                          QList<QStringList>{{"O1001.NC", "O1001"}});
    tool_ = std::make_unique<FakeDataSource>(QStringLiteral("Tool Table"), QStringList{"TOOL_NO", "DESCRIPTION", "SPEED"},
                                        QList<QStringList>{{"1", "12MM DRILL", "800"}, {"2", "10MM END MILL", "2400"},
                                                           {"7", "CHAMFER", "1500"}});
    list_ = std::make_unique<FakeDataSource>(QStringLiteral("List Table"), QStringList{"COMMENTS"},
                                        QList<QStringList>{{"CHECK CLAMPS"}});
    save_as_answer_.clear();
    errors_.clear();
    previews_ = 0;
    preview_lines_.clear();
    save_questions_ = 0;
}

void TestDesigner::cleanup() {
    window_.reset();
    dir_.reset();
}

QList<const ReportDataSource*> TestDesigner::data() const { return {single_.get(), tool_.get(), list_.get()}; }

DesignerWindow* TestDesigner::open_sample() {
    window_ = std::make_unique<DesignerWindow>(data());
    DesignerDialogs dialogs;
    dialogs.save_file_name = [this](QWidget*, const QString&) { return save_as_answer_; };
    dialogs.open_picture_file = [this](QWidget*, const QString&) { return dir_->filePath(QStringLiteral("pics/tool.png")); };
    dialogs.choose_color = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(255, 0, 0)); };
    dialogs.ask_save_changes = [this](QWidget*) { ++save_questions_; return save_answer_; };
    dialogs.show_error = [this](QWidget*, const QString& text, const QString&) { errors_.append(text); };
    dialogs.show_preview = [this](QWidget*, const ReportPages& pages, const QString&) {
        ++previews_;
        if (const auto* prepared = dynamic_cast<const PreparedReport*>(&pages))
            for (const PreparedPage& page : prepared->pages())
                for (const PreparedItem& item : page.items)
                    if (item.kind == PreparedItem::Kind::Memo) preview_lines_.append(item.text);
    };
    window_->set_dialogs(dialogs);
    if (!window_->open_template(sample_path_)) qFatal("the sample template does not open");
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) qFatal("the designer is not shown");
    return window_.get();
}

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
    QCOMPARE(tree->topLevelItem(0)->childCount(), 4);
    QVERIFY(tree->topLevelItem(0)->child(2)->text(0).contains(QLatin1String("ToolData")));
    DesignerFieldList* fields = w->field_list();
    QCOMPARE(fields->topLevelItemCount(), 3);
    QCOMPARE(fields->topLevelItem(1)->text(0), QStringLiteral("Tool Table"));
    QCOMPARE(fields->topLevelItem(1)->childCount(), 3);
    QVERIFY(fields->field_item(QStringLiteral("List Table"), QStringLiteral("COMMENTS")));
    // Choosing an object in the report tree selects it on the page.
    tree->setCurrentItem(tree->topLevelItem(0)->child(2)->child(1));
    QCOMPARE(w->document()->selection(), find(r, QStringLiteral("DescMemo")));
}

void TestDesigner::mouse_drag_moves_and_resizes_on_the_grid() {
    DesignerWindow* w = open_sample();
    DesignerCanvas* canvas = w->canvas();
    const ReportTemplate before = w->document()->report();
    const DesignerRef memo = find(before, QStringLiteral("ToolMemo"));
    const QPointF centre = canvas->to_widget(ref_rect(before, memo).center());
    drag(canvas, centre, centre + QPointF(29, 1));  // 29 px right lands on the grid line at 28
    const ReportObject* moved = designer_object(w->document()->report(), memo);
    QCOMPARE(moved->left, 28.0);
    QCOMPARE(moved->top, 0.0);
    QCOMPARE(w->document()->selection(), memo);
    QCOMPARE(w->document()->undo_stack()->count(), 1);
    // The right-hand handle makes it wider, snapped to the grid.
    const QRectF rect = ref_rect(w->document()->report(), memo);
    const QPointF handle = canvas->to_widget(QPointF(rect.right(), rect.center().y()));
    drag(canvas, handle, handle + QPointF(41, 0));
    QCOMPARE(designer_object(w->document()->report(), memo)->width, 140.0);
    QCOMPARE(designer_object(w->document()->report(), memo)->left, 28.0);
    // A flat line's end handle keeps it flat.
    const DesignerRef line = find(before, QStringLiteral("Line1"));
    w->document()->select(line);
    const QRectF line_rect = ref_rect(w->document()->report(), line);
    const QPointF end = canvas->to_widget(QPointF(line_rect.right(), line_rect.top()));
    drag(canvas, end, end + QPointF(-101, 7));
    QCOMPARE(designer_object(w->document()->report(), line)->width, 616.0);
    QCOMPARE(designer_object(w->document()->report(), line)->height, 0.0);
    // A band's lower edge changes its height and moves the bands below down.
    const DesignerRef band = find(before, QStringLiteral("ToolData"));
    const QRectF body = ref_rect(w->document()->report(), band);
    const QPointF edge = canvas->to_widget(QPointF(body.center().x() + 200, body.bottom()));
    drag(canvas, edge, edge + QPointF(0, 40));
    const ReportPage& page = w->document()->report().pages[0];
    QCOMPARE(page.bands[band.band].height, 64.0);
    QCOMPARE(page.bands[find(before, QStringLiteral("PageFooter1")).band].top, 130.0 + 64 + band_gap);
}

void TestDesigner::dragging_into_another_band_moves_the_object_there() {
    DesignerWindow* w = open_sample();
    const ReportTemplate before = w->document()->report();
    const DesignerRef desc = find(before, QStringLiteral("DescMemo"));
    const QPointF centre = w->canvas()->to_widget(ref_rect(before, desc).center());
    drag(w->canvas(), centre, centre + QPointF(0, -50));
    const ReportTemplate& after = w->document()->report();
    const DesignerRef moved = find(after, QStringLiteral("DescMemo"));
    QCOMPARE(after.pages[0].bands[moved.band].name, QStringLiteral("ToolHeader"));
    QCOMPARE(designer_object(after, moved)->left, 104.0);
    QCOMPARE(designer_object(after, moved)->top, 0.0);
    QCOMPARE(w->document()->selection(), moved);
    QCOMPARE(after.pages[0].bands[desc.band].objects.size(), 2);
}

void TestDesigner::arrow_keys_move_and_resize() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const DesignerRef memo = find(doc->report(), QStringLiteral("DescMemo"));  // left 104, top 0, 300 x 20
    doc->select(memo);
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    QCOMPARE(designer_object(doc->report(), memo)->left, 112.0);
    QTest::keyClick(w->canvas(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(designer_object(doc->report(), memo)->left, 111.0);
    QTest::keyClick(w->canvas(), Qt::Key_Up);
    QCOMPARE(designer_object(doc->report(), memo)->top, -4.0);
    QTest::keyClick(w->canvas(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(designer_object(doc->report(), memo)->height, 24.0);  // bottom edge to the next grid line
    QTest::keyClick(w->canvas(), Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(designer_object(doc->report(), memo)->width, 301.0);
    // Key moves in a row are one step, key resizes another; one undo takes all the moves back.
    QCOMPARE(doc->undo_stack()->count(), 2);
    doc->undo_stack()->undo();
    QCOMPARE(designer_object(doc->report(), memo)->width, 300.0);
    QCOMPARE(designer_object(doc->report(), memo)->height, 20.0);
    doc->undo_stack()->undo();
    QCOMPARE(designer_object(doc->report(), memo)->left, 104.0);
    QCOMPARE(designer_object(doc->report(), memo)->top, 0.0);
    // A band grows with Shift+Down.
    const DesignerRef band = find(doc->report(), QStringLiteral("ToolHeader"));
    doc->select(band);
    QTest::keyClick(w->canvas(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(designer_band(doc->report(), band)->height, 28.0);
}

void TestDesigner::memo_text_and_properties_are_edited_in_the_panel() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const DesignerRef title = find(doc->report(), QStringLiteral("TitleMemo"));
    doc->select(title);
    DesignerPropertyPanel* panel = w->properties();
    auto* text = panel->findChild<QPlainTextEdit*>(QStringLiteral("PropText"));
    QCOMPARE(text->toPlainText(), QStringLiteral("SET-UP SHEET"));
    text->setPlainText(QStringLiteral("SET-UP SHEET\nMILL"));
    QCOMPARE(designer_object(doc->report(), title)->text, QStringLiteral("SET-UP SHEET\r\nMILL"));
    panel->findChild<QCheckBox*>(QStringLiteral("PropBold"))->click();
    panel->findChild<QCheckBox*>(QStringLiteral("PropWordWrap"))->click();
    for (const char* side : {"PropFrameLeft", "PropFrameRight", "PropFrameTop", "PropFrameBottom"})
        panel->findChild<QCheckBox*>(side)->click();
    auto* align = panel->findChild<QComboBox*>(QStringLiteral("PropHAlign"));
    align->setCurrentIndex(align->findText(QStringLiteral("Center")));
    emit align->activated(align->currentIndex());
    auto* stretch = panel->findChild<QComboBox*>(QStringLiteral("PropStretch"));
    stretch->setCurrentIndex(stretch->findText(QStringLiteral("Actual height")));
    emit stretch->activated(stretch->currentIndex());
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropFontSize"))->setValue(12);
    panel->findChild<QToolButton*>(QStringLiteral("PropFillColor"))->click();
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropWidth"))->setValue(50);
    const ReportObject& o = *designer_object(doc->report(), title);
    QCOMPARE(o.font.style, 0);
    QCOMPARE(o.font.height, -16.0);
    QVERIFY(!o.word_wrap);
    QCOMPARE(o.frame.typ, 15);
    QCOMPARE(o.h_align, HAlign::Center);
    QCOMPARE(o.stretch_mode, StretchMode::ActualHeight);
    QCOMPARE(o.fill.back_color, qint64(255));  // red, as the file writes it (BGR)
    QCOMPARE(o.width, 50 * px_per_mm);
    QCOMPARE(o.height, 30.0);  // untouched sizes keep their exact value
    // A name already in use is refused and the old one stays.
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("PropName"));
    name->setText(QStringLiteral("ToolMemo"));
    emit name->editingFinished();
    QCOMPARE(designer_object(doc->report(), title)->name, QStringLiteral("TitleMemo"));
    QCOMPARE(errors_.size(), 1);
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
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(designer_object(doc->report(), memo)->text,
             QStringLiteral("T[Tool Table.\"SPEED\"][Tool Table.\"TOOL_NO\"]"));
    // With a band selected a new memo with the field goes right of what stands there.
    doc->select(find(doc->report(), QStringLiteral("ToolHeader")));
    QVERIFY(w->insert_field(QStringLiteral("Single Table"), QStringLiteral("PROGRAM")));
    const ReportObject* added = designer_object(doc->report(), doc->selection());
    QCOMPARE(added->text, QStringLiteral("[Single Table.\"PROGRAM\"]"));
    QCOMPARE(added->left, 100.0);
    QCOMPARE(added->name, QStringLiteral("Memo1"));
    QVERIFY(listed_dataset_names(doc->report()).contains(QStringLiteral("Single Table")));
    // With nothing selected the field goes onto the band of its dataset.
    doc->select({0, -1, -1});
    QVERIFY(w->insert_field(QStringLiteral("Tool Table"), QStringLiteral("DESCRIPTION")));
    QCOMPARE(doc->report().pages[0].bands[doc->selection().band].name, QStringLiteral("ToolData"));
    doc->select({0, -1, -1});
    QVERIFY(!w->insert_field(QStringLiteral("List Table"), QStringLiteral("COMMENTS")));  // no band of its own
    // A field dropped on a memo goes into it where it was dropped; dropped on a band it becomes a memo there.
    const DesignerRef page_memo = find(doc->report(), QStringLiteral("PageMemo"));
    QVERIFY(w->drop_field(QStringLiteral("Single Table"), QStringLiteral("NCFileName"),
                          ref_rect(doc->report(), page_memo).center()));
    QCOMPARE(designer_object(doc->report(), page_memo)->text, QStringLiteral("Page [Single Table.\"NCFileName\"] [Page#]"));
    const QRectF footer = ref_rect(doc->report(), find(doc->report(), QStringLiteral("PageFooter1")));
    QVERIFY(w->drop_field(QStringLiteral("List Table"), QStringLiteral("COMMENTS"), footer.topLeft() + QPointF(41, 3)));
    QCOMPARE(designer_object(doc->report(), doc->selection())->left, 40.0);
    QVERIFY(!w->drop_field(QStringLiteral("List Table"), QStringLiteral("COMMENTS"), QPointF(5, 5)));  // off the bands
}

void TestDesigner::bands_are_stacked_where_they_belong_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("footer goes below the selected data band")
        << "ToolData" << int(BandKind::Footer)
        << QStringList{"ReportTitle1", "ToolHeader", "ToolData", "Footer1", "PageFooter1"};
    QTest::newRow("group header goes above the selected data band")
        << "ToolData" << int(BandKind::GroupHeader)
        << QStringList{"ReportTitle1", "ToolHeader", "GroupHeader1", "ToolData", "PageFooter1"};
    QTest::newRow("page header goes below the title whatever is selected")
        << "PageFooter1" << int(BandKind::PageHeader)
        << QStringList{"ReportTitle1", "PageHeader1", "ToolHeader", "ToolData", "PageFooter1"};
    QTest::newRow("summary goes above the page footer")
        << "" << int(BandKind::ReportSummary)
        << QStringList{"ReportTitle1", "ToolHeader", "ToolData", "ReportSummary1", "PageFooter1"};
    QTest::newRow("data band without a selection ends the data area")
        << "" << int(BandKind::MasterData)
        << QStringList{"ReportTitle1", "ToolHeader", "ToolData", "MasterData1", "PageFooter1"};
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
    doc->select(selected.isEmpty() ? DesignerRef{0, -1, -1} : find(doc->report(), selected));
    const DesignerRef added = w->add_band(BandKind(kind));
    const ReportPage& page = doc->report().pages[0];
    QCOMPARE(doc->selection(), added);
    QStringList names;
    for (int b : bands_in_design_order(page)) names.append(page.bands[b].name);
    QCOMPARE(names, order);
    // In the file too the bands read from top to bottom, none overlapping the one above.
    QStringList file_order;
    for (const ReportBand& b : page.bands) file_order.append(b.name);
    QCOMPARE(file_order, order);
    const QList<int> stacked = bands_in_design_order(page);
    for (int i = 1; i < stacked.size(); ++i)
        QVERIFY(page.bands[stacked[i]].top >= page.bands[stacked[i - 1]].top + page.bands[stacked[i - 1]].height + band_gap - 1e-6);
    QCOMPARE(page.bands[added.band].width, page.bands[0].width);
    if (BandKind(kind) == BandKind::Child) QCOMPARE(page.bands[find(doc->report(), selected).band].child, QStringLiteral("Child1"));
    // The new band prints: the report still prepares (a group header once it has its condition).
    if (BandKind(kind) == BandKind::GroupHeader) {
        QVERIFY(prepare(doc->report(), data()).error.contains(QLatin1String("GroupHeader1")));
        auto* condition = w->properties()->findChild<QLineEdit*>(QStringLiteral("PropCondition"));
        condition->setText(QStringLiteral("Tool Table.\"SPEED\""));
        emit condition->editingFinished();
    }
    QVERIFY(prepare(doc->report(), data()).pages);
}

void TestDesigner::deleting_a_band_clears_its_child_link() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    doc->select(find(doc->report(), QStringLiteral("ToolData")));
    w->add_band(BandKind::Child);
    QCOMPARE(designer_band(doc->report(), find(doc->report(), QStringLiteral("ToolData")))->child, QStringLiteral("Child1"));
    const double footer_top = doc->report().pages[0].bands[find(doc->report(), QStringLiteral("PageFooter1")).band].top;
    QTest::keyClick(w->canvas(), Qt::Key_Delete);  // the new child band is selected
    QVERIFY(find(doc->report(), QStringLiteral("Child1")).page < 0);
    QVERIFY(designer_band(doc->report(), find(doc->report(), QStringLiteral("ToolData")))->child.isEmpty());
    QCOMPARE(doc->report().pages[0].bands[find(doc->report(), QStringLiteral("PageFooter1")).band].top,
             footer_top - default_band_height - band_gap);  // the bands below close up
    doc->select(find(doc->report(), QStringLiteral("DescMemo")));
    w->delete_selection();
    QVERIFY(find(doc->report(), QStringLiteral("DescMemo")).page < 0);
    doc->undo_stack()->undo();
    doc->undo_stack()->undo();
    QCOMPARE(designer_band(doc->report(), find(doc->report(), QStringLiteral("ToolData")))->child, QStringLiteral("Child1"));
    QVERIFY(find(doc->report(), QStringLiteral("DescMemo")).page == 0);
}

void TestDesigner::objects_of_each_kind_are_added_with_their_properties() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    DesignerPropertyPanel* panel = w->properties();
    const QRectF body = ref_rect(doc->report(), find(doc->report(), QStringLiteral("ToolData")));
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
    QCOMPARE(designer_object(doc->report(), ref)->file_link, QStringLiteral("[Tool Table.\"PICTURE\"]"));
    // A barcode takes another type.
    ref = w->add_object(ObjectKind::Barcode, spot);
    auto* type = panel->findChild<QComboBox*>(QStringLiteral("PropBarType"));
    type->setCurrentIndex(type->findText(QStringLiteral("bcCodeEAN13")));
    emit type->activated(type->currentIndex());
    QCOMPARE(designer_object(doc->report(), ref)->bar_type, QStringLiteral("bcCodeEAN13"));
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
    QCOMPARE(designer_object(doc->report(), ref)->height, 0.0);
    // The insert tool places an object where the mouse is dragged.
    w->findChild<QAction*>(QStringLiteral("InsertMemoAction"))->trigger();
    const QPointF from = w->canvas()->to_widget(body.topLeft() + QPointF(8, 4));
    drag(w->canvas(), from, from + QPointF(80, 16));
    const ReportObject* memo = designer_object(doc->report(), doc->selection());
    QCOMPARE(memo->kind, ObjectKind::Memo);
    QCOMPARE(QRectF(memo->left, memo->top, memo->width, memo->height), QRectF(8, 4, 80, 16));
    QVERIFY(!w->canvas()->insert_kind());
    QVERIFY(w->findChild<QAction*>(QStringLiteral("SelectToolAction"))->isChecked());
    // Escape puts the armed tool away; a click off the bands places nothing.
    w->findChild<QAction*>(QStringLiteral("InsertShapeAction"))->trigger();
    QCOMPARE(w->canvas()->insert_kind(), std::optional<ObjectKind>(ObjectKind::Shape));
    const int steps = doc->undo_stack()->count();
    drag(w->canvas(), QPointF(3, 3), QPointF(30, 30));
    QCOMPARE(doc->undo_stack()->count(), steps);
    QTest::keyClick(w->canvas(), Qt::Key_Escape);
    QVERIFY(!w->canvas()->insert_kind());
    QVERIFY(w->findChild<QAction*>(QStringLiteral("SelectToolAction"))->isChecked());
    // Everything added prepares and survives a write and read.
    QVERIFY(prepare(doc->report(), data()).pages);
    const Fr3ReadResult again = read_fr3_bytes(write_fr3_bytes(doc->report()));
    QVERIFY(again.ok);
    QCOMPARE(again.report, doc->report());
}

void TestDesigner::page_settings_change_paper_and_band_widths() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    doc->select({0, -1, -1});
    DesignerPropertyPanel* panel = w->properties();
    auto* orientation = panel->findChild<QComboBox*>(QStringLiteral("PropOrientation"));
    orientation->setCurrentIndex(orientation->findText(QStringLiteral("Landscape")));
    emit orientation->activated(orientation->currentIndex());
    const ReportPage& page = doc->report().pages[0];
    QCOMPARE(QSizeF(page.paper_width, page.paper_height), QSizeF(297, 210));
    QVERIFY(page.landscape);
    QCOMPARE(page.paper_size, 9);
    QCOMPARE(page.bands[0].width, (297 - 20) * px_per_mm);  // bands fill the printable width
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropMarginLeft"))->setValue(25);
    QCOMPARE(doc->report().pages[0].left_margin, 25.0);
    QCOMPARE(doc->report().pages[0].bands[2].width, (297 - 35) * px_per_mm);
    auto* paper = panel->findChild<QComboBox*>(QStringLiteral("PropPaper"));
    paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
    emit paper->activated(paper->currentIndex());
    QCOMPARE(QSizeF(doc->report().pages[0].paper_width, doc->report().pages[0].paper_height), QSizeF(210, 148));
    QCOMPARE(doc->report().pages[0].paper_size, 11);
    panel->findChild<QDoubleSpinBox*>(QStringLiteral("PropPaperWidth"))->setValue(80);
    QCOMPARE(doc->report().pages[0].paper_size, 256);  // a size of its own
    QVERIFY(prepare(doc->report(), data()).pages);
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
    w->insert_field(QStringLiteral("Tool Table"), QStringLiteral("SPEED"));
    w->add_band(BandKind::Footer);
    const ReportTemplate edited = doc->report();
    QVERIFY(doc->modified());
    QCOMPARE(doc->undo_stack()->count(), 4);
    QAction* undo = w->findChild<QAction*>(QStringLiteral("UndoAction"));
    QAction* redo = w->findChild<QAction*>(QStringLiteral("RedoAction"));
    for (int i = 0; i < 4; ++i) undo->trigger();
    QCOMPARE(doc->report(), original);
    QVERIFY(!doc->modified());
    QVERIFY(!undo->isEnabled());
    for (int i = 0; i < 4; ++i) redo->trigger();
    QCOMPARE(doc->report(), edited);
    QCOMPARE(doc->selection(), find(edited, QStringLiteral("Footer1")));
    // The canvas and the panel follow an undo.
    undo->trigger();
    QCOMPARE(w->canvas()->items().size(), 6);
    QCOMPARE(w->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->toPlainText(),
             QStringLiteral("No. [Tool Table.\"TOOL_NO\"][Tool Table.\"SPEED\"]"));
}

void TestDesigner::saved_template_reads_back_and_prepares_to_the_expected_pages() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const DesignerRef memo = find(doc->report(), QStringLiteral("ToolMemo"));
    const QPointF centre = w->canvas()->to_widget(ref_rect(doc->report(), memo).center());
    drag(w->canvas(), centre, centre + QPointF(29, 0));
    w->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("T"));
    w->properties()->set_text_cursor_position(1);
    w->insert_field(QStringLiteral("Tool Table"), QStringLiteral("TOOL_NO"));
    doc->select(find(doc->report(), QStringLiteral("ToolData")));
    w->add_band(BandKind::Footer);
    QVERIFY(w->insert_field(QStringLiteral("Single Table"), QStringLiteral("PROGRAM")));
    save_as_answer_ = dir_->filePath(QStringLiteral("edited"));
    QVERIFY(w->findChild<QAction*>(QStringLiteral("SaveAsAction")) != nullptr);
    w->findChild<QAction*>(QStringLiteral("SaveAsAction"))->trigger();
    const QString saved = dir_->filePath(QStringLiteral("edited.fr3"));
    QVERIFY(QFile::exists(saved));
    QVERIFY(!doc->modified());
    QCOMPARE(doc->path(), QFileInfo(saved).absoluteFilePath());
    QVERIFY(w->windowTitle().contains(QLatin1String("edited.fr3")));
    // The engine reads back what the designer holds, and the designer reads it back the same.
    const Fr3ReadResult read = read_fr3_file(saved);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.report, doc->report());
    DesignerWindow again(data());
    QVERIFY(again.open_template(saved));
    QCOMPARE(again.document()->report(), doc->report());
    // The pages: one tool row per record, the moved memo 28 px further right, the footer after them.
    const PrepareResult pages = prepare(read.report, data(), dir_->path());
    QVERIFY(pages.pages);
    QCOMPARE(pages.pages->page_count(), 1);
    const double left = 10 * px_per_mm;
    double last_row = 0;
    for (const QString& tool : {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T7")}) {
        const QList<PreparedItem> items = printed(*pages.pages, tool);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].rect.left(), left + 28);
        QVERIFY(items[0].rect.top() > last_row);
        last_row = items[0].rect.top();
    }
    const QList<PreparedItem> program = printed(*pages.pages, QStringLiteral("O1001"));
    QCOMPARE(program.size(), 1);
    QVERIFY(program[0].rect.top() > last_row);
    QCOMPARE(printed(*pages.pages, QStringLiteral("12MM DRILL")).size(), 1);
    // Save writes to the same file again.
    QTest::keyClick(w->canvas(), Qt::Key_Down);
    QVERIFY(doc->modified());
    w->findChild<QAction*>(QStringLiteral("SaveAction"))->trigger();
    QVERIFY(!doc->modified());
    QCOMPARE(read_fr3_file(saved).report, doc->report());
    QVERIFY(w->saved());
}

void TestDesigner::unknown_content_survives_an_edit_and_save() {
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const ReportTemplate original = read_fr3_file(sample_path_).report;
    doc->select(find(doc->report(), QStringLiteral("ToolMemo")));
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    QVERIFY(w->save());
    QFile file(sample_path_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    for (const char* kept : {"Custom.Unknown=\"keep me\"", "FutureAttribute=\"x\"", "<FutureChild Kind=\"unknown\"/>",
                             "HGuides.Text=\"\"", "<TfrxDataPage Name=\"Data\""})
        QVERIFY2(written.contains(kept), kept);
    ReportTemplate expected = original;
    expected.pages[0].bands[2].objects[0].left = 4;
    QCOMPARE(read_fr3_bytes(written).report, expected);
    QCOMPARE(written, write_fr3_bytes(expected));
}

void TestDesigner::new_report_has_the_program_defaults() {
    DesignerWindow* w = open_sample();
    w->new_report();
    DesignerDocument* doc = w->document();
    QVERIFY(doc->path().isEmpty());
    QCOMPARE(doc->undo_stack()->count(), 0);
    const ReportPage& page = doc->report().pages[0];
    QCOMPARE(page.paper_size, 9);
    QCOMPARE(QSizeF(page.paper_width, page.paper_height), QSizeF(210, 297));
    QVERIFY(!page.landscape);
    QCOMPARE(QList<double>({page.left_margin, page.top_margin, page.right_margin, page.bottom_margin}),
             QList<double>({10, 10, 10, 10}));
    QCOMPARE(page.font.name, QStringLiteral("Arial"));
    QCOMPARE(page.font.height, -13.0);
    // A new memo prints in the report's font; Save on a new report asks for a name.
    w->add_band(BandKind::ReportTitle);
    const QRectF band = ref_rect(doc->report(), doc->selection());
    w->add_object(ObjectKind::Memo, band.topLeft());
    QVERIFY(designer_object(doc->report(), doc->selection())->parent_font);
    save_as_answer_ = dir_->filePath(QStringLiteral("new.fr3"));
    QVERIFY(w->save());
    const QByteArray written = [&] {
        QFile f(save_as_answer_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const char* attribute : {"PaperSize=\"9\"", "LeftMargin=\"10\"", "TopMargin=\"10\"", "PaperWidth=\"210\""})
        QVERIFY2(written.contains(attribute), attribute);
    QCOMPARE(read_fr3_bytes(written).report, doc->report());
    // A cancelled Save As writes nothing.
    save_as_answer_.clear();
    QVERIFY(!w->save_as());
}

void TestDesigner::preview_shows_the_datasets_as_they_are() {
    DesignerWindow* w = open_sample();
    w->findChild<QAction*>(QStringLiteral("PreviewAction"))->trigger();
    QCOMPARE(previews_, 1);
    QVERIFY(preview_lines_.contains(QStringLiteral("T7")));
    QVERIFY(preview_lines_.contains(QStringLiteral("CHAMFER")));
    // An edit shows in the next preview without saving.
    w->document()->select(find(w->document()->report(), QStringLiteral("TitleMemo")));
    w->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("SHEET [Single Table.\"PROGRAM\"]"));
    preview_lines_.clear();
    w->preview();
    QVERIFY(preview_lines_.contains(QStringLiteral("SHEET O1001")));
    // A report that cannot be run says why and shows no preview.
    w->document()->select(find(w->document()->report(), QStringLiteral("ToolData")));
    w->add_band(BandKind::GroupHeader);  // no condition yet
    w->preview();
    QCOMPARE(previews_, 2);
    QCOMPARE(errors_.size(), 1);
}

void TestDesigner::closing_with_changes_asks_first() {
    DesignerWindow* w = open_sample();
    w->reject();  // nothing changed: closes without a question
    QVERIFY(!w->isVisible());
    QCOMPARE(save_questions_, 0);
    w->show();
    w->document()->select(find(w->document()->report(), QStringLiteral("ToolMemo")));
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Escape);  // Escape does not close the designer
    QVERIFY(w->isVisible());
    save_answer_ = SaveAnswer::Cancel;
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(save_questions_, 1);
    save_answer_ = SaveAnswer::Save;
    w->reject();
    QVERIFY(!w->isVisible());
    QCOMPARE(read_fr3_file(sample_path_).report, w->document()->report());
}

void TestDesigner::unreadable_template_is_not_overwritten() {
    const QString path = dir_->filePath(QStringLiteral("broken.fr3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Form4.TfrxObjectInspector]\nWidth=200\n");
    file.close();
    DesignerWindow* w = open_sample();
    QVERIFY(!w->open_template(path));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(w->document()->path().isEmpty());
    save_as_answer_.clear();
    QVERIFY(!w->save());  // asks for a name; cancelled
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Form4.TfrxObjectInspector]\nWidth=200\n"));
    // A name that does not exist yet starts a new report saved under that name.
    const QString fresh = dir_->filePath(QStringLiteral("fresh.fr3"));
    QVERIFY(w->open_template(fresh));
    QCOMPARE(w->document()->path(), fresh);
    QVERIFY(w->save());
    QVERIFY(read_fr3_file(fresh).ok);
}

void TestDesigner::entry_point_opens_modally_and_reports_no_save() {
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        auto* window = qobject_cast<DesignerWindow*>(QApplication::activeModalWidget());
        seen = window && window->isModal() && window->document()->report().pages[0].bands.size() == 4 &&
               window->field_list()->topLevelItemCount() == 3;
        if (window) window->reject();
    });
    QVERIFY(!qurlex::open_report_designer(sample_path_, data(), nullptr));
    QVERIFY(seen);
}

void TestDesigner::sample_templates_survive_open_and_save_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(samples_dir());
    if (!dir.exists()) QSKIP("the shared sample templates are not on this machine");
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestDesigner::sample_templates_survive_open_and_save() {
    QFETCH(QString, path);
    const Fr3ReadResult original = read_fr3_file(path);
    if (!original.ok) return;  // refused by the engine with a clear text (an inherited template without its parent)
    window_ = std::make_unique<DesignerWindow>(data());
    QVERIFY(window_->open_template(path));
    QCOMPARE(window_->canvas()->items().size() > 0, true);
    for (int page = 1; page < window_->document()->report().pages.size(); ++page)
        window_->document()->set_current_page(page);  // every page draws
    DesignerDialogs dialogs;
    const QString target = dir_->filePath(QFileInfo(path).fileName());
    dialogs.save_file_name = [&target](QWidget*, const QString&) { return target; };
    window_->set_dialogs(dialogs);
    QVERIFY(window_->save_as());
    const Fr3ReadResult saved = read_fr3_file(target);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    QCOMPARE(saved.report, original.report);
    // Two records under every dataset name the template binds, so its data bands print.
    std::vector<std::unique_ptr<FakeDataSource>> own;
    QList<const ReportDataSource*> datasets;
    QStringList names = listed_dataset_names(original.report);
    for (const ReportPage& p : original.report.pages)
        for (const ReportBand& b : p.bands) names.append(effective_dataset_name(b.dataset_name, b.dataset));
    names.removeAll(QString());
    names.removeDuplicates();
    for (const QString& name : names) {
        own.push_back(std::make_unique<FakeDataSource>(name, QStringList{}, QList<QStringList>{{}, {}}));
        datasets.append(own.back().get());
    }
    const PrepareResult a = prepare(original.report, datasets, samples_dir());
    const PrepareResult b = prepare(saved.report, datasets, samples_dir());
    QCOMPARE(b.error, a.error);
    QCOMPARE(bool(b.pages), bool(a.pages));
    if (a.pages) QVERIFY(rendered(*b.pages) == rendered(*a.pages));
}

void TestDesigner::screenshot_on_request() {
    const QString folder = qEnvironmentVariable("QURLEX_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set QURLEX_SCREENSHOTS to a folder to write the picture");
    // The shipped set-up sheet, or the template QURLEX_SCREENSHOT_TEMPLATE names.
    QString shipped = qEnvironmentVariable("QURLEX_SCREENSHOT_TEMPLATE");
    if (shipped.isEmpty()) shipped = QStringLiteral(QURLEX_SOURCE_DIR) + QStringLiteral("/data/folder/setup-mill-cam-post.fr3");
    if (QFile::exists(shipped)) {
        QFile::remove(sample_path_);
        QVERIFY(QFile::copy(shipped, sample_path_));
    }
    DesignerWindow* w = open_sample();
    w->resize(1400, 900);
    const DesignerRef memo = find(w->document()->report(), QStringLiteral("Memo20"));
    w->document()->select(memo.page >= 0 ? memo : find(w->document()->report(), QStringLiteral("ToolMemo")));
    QTest::qWait(50);
    QVERIFY(w->grab().save(QDir(folder).filePath(QStringLiteral("report-designer.png"))));
}

QTEST_MAIN(TestDesigner)
#include "test_designer.moc"
