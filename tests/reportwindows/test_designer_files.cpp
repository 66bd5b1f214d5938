// The report designer's files: what it saves reads back unchanged and prepares to the expected
// pages, content it does not know survives an edit and save, a new report has the program's
// defaults, preview shows unsaved edits, closing with changes asks first, an unreadable template
// is never overwritten, the entry point opens it modally, and the real sample templates survive
// an open and save untouched.

#include "DesignerRig.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"
#include "reportwindows/DesignerCanvas.h"
#include "reportwindows/DesignerPanel.h"
#include "reportwindows/DesignerTrees.h"

#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

using namespace qurlex::report;
using designer_test::drag;
using designer_test::find;
using designer_test::prepare;

namespace {

QString samples_dir() { return QStringLiteral(QURLEX_SHARED_SAMPLES) + QStringLiteral("/fr3-samples"); }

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

// Items of prepared pages whose printed text is `text`.
QList<PreparedItem> printed(const PreparedReport& pages, const QString& text) {
    QList<PreparedItem> out;
    for (const PreparedPage& page : pages.pages())
        for (const PreparedItem& i : page.items)
            if (i.kind == PreparedItem::Kind::Memo && i.text == text) out.append(i);
    return out;
}

}  // namespace

class TestDesignerFiles : public designer_test::DesignerRig {
    Q_OBJECT
private slots:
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
};

// Edits the sample through the window the way a user would, saves it under a new name, and checks
// that the engine, a second designer and the prepared pages all agree with what the designer
// holds.
void TestDesignerFiles::saved_template_reads_back_and_prepares_to_the_expected_pages() {
    // open_sample returns a shown window on the rig's sample template, whose ToolMemo, ToolData,
    // Tool Table and Single Table the steps below rely on.
    DesignerWindow* w = open_sample();
    DesignerDocument* doc = w->document();
    const DesignerRef memo = find(doc->report(), QStringLiteral("ToolMemo"));
    const QPointF centre = w->canvas()->to_widget(ref_rect(doc->report(), memo).center());
    drag(w->canvas(), centre, centre + QPointF(29, 0));
    // The text becomes "T" and the cursor goes after it, so insert_field appends the TOOL_NO field
    // and the memo prints "T1", "T2" and "T7" for the three records checked below.
    w->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("T"));
    w->properties()->set_text_cursor_position(1);
    w->insert_field(QStringLiteral("Tool Table"), QStringLiteral("TOOL_NO"));
    doc->select(find(doc->report(), QStringLiteral("ToolData")));
    w->add_band(BandKind::Footer);
    QVERIFY(w->insert_field(QStringLiteral("Single Table"), QStringLiteral("PROGRAM")));
    // The answer has no extension; the file must appear as edited.fr3, so Save As adds the
    // extension itself.
    save_as_answer_ = dir_->filePath(QStringLiteral("edited"));
    QVERIFY(w->findChild<QAction*>(QStringLiteral("SaveAsAction")) != nullptr);
    w->findChild<QAction*>(QStringLiteral("SaveAsAction"))->trigger();
    const QString saved = dir_->filePath(QStringLiteral("edited.fr3"));
    QVERIFY(QFile::exists(saved));
    QVERIFY(!doc->modified());
    // After Save As the document takes the absolute path of the written file, and the title shows
    // its name.
    QCOMPARE(doc->path(), QFileInfo(saved).absoluteFilePath());
    QVERIFY(w->windowTitle().contains(QLatin1String("edited.fr3")));
    // The engine reads back what the designer holds, and the designer reads it back the same.
    const Fr3ReadResult read = read_fr3_file(saved);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.report, doc->report());
    // A second window on the same data proves that reading a saved file back gives the same
    // template.
    DesignerWindow again(data());
    QVERIFY(again.open_template(saved));
    QCOMPARE(again.document()->report(), doc->report());
    // The pages: one tool row per record, the moved memo 28 px further right, the footer after them.
    const PrepareResult pages = prepare(read.report, data(), dir_->path());
    QVERIFY(pages.pages);
    QCOMPARE(pages.pages->page_count(), 1);
    // The expected left edge is 10 mm converted to prepared-page pixels; every tool row must sit
    // 28 px right of it.
    const double left = 10 * px_per_mm;
    double last_row = 0;
    for (const QString& tool : {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T7")}) {
        const QList<PreparedItem> items = printed(*pages.pages, tool);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].rect.left(), left + 28);
        // Each top must be strictly below the one before, so T1, T2 and T7 print in record order
        // on the single page.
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
    // SaveAction writes to the path the document already has, clears the modified flag, and the
    // file then reads back equal to the document.
    w->findChild<QAction*>(QStringLiteral("SaveAction"))->trigger();
    QVERIFY(!doc->modified());
    QCOMPARE(read_fr3_file(saved).report, doc->report());
    QVERIFY(w->saved());
}

// A one-step edit and Save must keep, byte for byte, attributes and elements the reader does not
// model, along with the data page.
void TestDesignerFiles::unknown_content_survives_an_edit_and_save() {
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
    // ToolMemo is object 0 of band 2 on the first page; every other field must match what was read
    // before the edit.
    expected.pages[0].bands[2].objects[0].left = 4;
    QCOMPARE(read_fr3_bytes(written).report, expected);
    // The saved bytes must equal the writer's output for the expected template, so the designer
    // adds nothing beyond the writer's own output.
    QCOMPARE(written, write_fr3_bytes(expected));
}

// new_report drops the sample, so the path is empty and the undo stack holds nothing that could
// undo back to the sample.
void TestDesignerFiles::new_report_has_the_program_defaults() {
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
    // parent_font on the new memo means it takes the page font checked above instead of a font of
    // its own.
    QVERIFY(designer_object(doc->report(), doc->selection())->parent_font);
    save_as_answer_ = dir_->filePath(QStringLiteral("new.fr3"));
    // With no path, save() goes through Save As and uses save_as_answer_, which here already has
    // the extension.
    QVERIFY(w->save());
    // An unreadable file gives empty bytes, so the attribute checks below fail instead of reading
    // garbage.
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

// previews_ counts the previews shown and preview_lines_ holds their printed text; both come from
// the rig.
void TestDesignerFiles::preview_shows_the_datasets_as_they_are() {
    DesignerWindow* w = open_sample();
    w->findChild<QAction*>(QStringLiteral("PreviewAction"))->trigger();
    QCOMPARE(previews_, 1);
    QVERIFY(preview_lines_.contains(QStringLiteral("T7")));
    QVERIFY(preview_lines_.contains(QStringLiteral("CHAMFER")));
    // An edit shows in the next preview without saving.
    w->document()->select(find(w->document()->report(), QStringLiteral("TitleMemo")));
    // The field in brackets is substituted at preview time, so the unsaved text prints as "SHEET
    // O1001".
    w->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->setPlainText(QStringLiteral("SHEET [Single Table.\"PROGRAM\"]"));
    preview_lines_.clear();
    w->preview();
    QVERIFY(preview_lines_.contains(QStringLiteral("SHEET O1001")));
    // A report that cannot be run says why and shows no preview.
    w->document()->select(find(w->document()->report(), QStringLiteral("ToolData")));
    // A group header without a condition makes the report impossible to run: previews_ stays at 2
    // and one error is recorded.
    w->add_band(BandKind::GroupHeader);  // no condition yet
    w->preview();
    QCOMPARE(previews_, 2);
    QCOMPARE(errors_.size(), 1);
}

void TestDesignerFiles::closing_with_changes_asks_first() {
    DesignerWindow* w = open_sample();
    // With no changes, reject() closes without calling the save question, so save_questions_ stays
    // 0.
    w->reject();  // nothing changed: closes without a question
    QVERIFY(!w->isVisible());
    QCOMPARE(save_questions_, 0);
    w->show();
    w->document()->select(find(w->document()->report(), QStringLiteral("ToolMemo")));
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    // Escape goes to the window itself; the designer must stay visible instead of being rejected.
    QTest::keyClick(w, Qt::Key_Escape);  // Escape does not close the designer
    QVERIFY(w->isVisible());
    // Cancel at the save question keeps the window open after close(), and exactly one question
    // has been asked.
    save_answer_ = SaveAnswer::Cancel;
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(save_questions_, 1);
    save_answer_ = SaveAnswer::Save;
    // Answering Save writes the document to the sample path before closing; the file on disk then
    // equals the document.
    w->reject();
    QVERIFY(!w->isVisible());
    QCOMPARE(read_fr3_file(sample_path_).report, w->document()->report());
}

// A file with the .fr3 name but content the reader refuses must stay as it is, because the failed
// open leaves the window with no path to save to.
void TestDesignerFiles::unreadable_template_is_not_overwritten() {
    const QString path = dir_->filePath(QStringLiteral("broken.fr3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Form4.TfrxObjectInspector]\nWidth=200\n");
    file.close();
    DesignerWindow* w = open_sample();
    // The failed open records one error and clears the document path, so the Save that follows has
    // to ask for a name.
    QVERIFY(!w->open_template(path));
    QCOMPARE(errors_.size(), 1);
    QVERIFY(w->document()->path().isEmpty());
    save_as_answer_.clear();
    QVERIFY(!w->save());  // asks for a name; cancelled
    QVERIFY(file.open(QIODevice::ReadOnly));
    // After the cancelled Save the file still holds exactly the bytes written at the start of the
    // test.
    QCOMPARE(file.readAll(), QByteArray("[Form4.TfrxObjectInspector]\nWidth=200\n"));
    // A name that does not exist yet starts a new report saved under that name.
    const QString fresh = dir_->filePath(QStringLiteral("fresh.fr3"));
    // Opening a name that does not exist succeeds with a new report whose path is that name, and
    // the first Save creates a readable file there.
    QVERIFY(w->open_template(fresh));
    QCOMPARE(w->document()->path(), fresh);
    QVERIFY(w->save());
    QVERIFY(read_fr3_file(fresh).ok);
}

void TestDesignerFiles::entry_point_opens_modally_and_reports_no_save() {
    bool seen = false;
    // A zero timer fires inside the modal event loop that open_report_designer starts; it inspects
    // the active modal window and rejects it so the call can return.
    QTimer::singleShot(0, [&seen] {
        auto* window = qobject_cast<DesignerWindow*>(QApplication::activeModalWidget());
        // Four bands on the first page and three top-level field list entries show that the sample
        // and the data were loaded before the window appeared.
        seen = window && window->isModal() && window->document()->report().pages[0].bands.size() == 4 &&
               window->field_list()->topLevelItemCount() == 3;
        if (window) window->reject();
    });
    // Closing by reject saves nothing, so the entry point returns false.
    QVERIFY(!qurlex::open_report_designer(sample_path_, data(), nullptr));
    QVERIFY(seen);
}

// One data row for each .fr3 file in the shared samples folder, in name order; the whole test is
// skipped when the folder is absent.
void TestDesignerFiles::sample_templates_survive_open_and_save_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(samples_dir());
    if (!dir.exists()) QSKIP("the shared sample templates are not on this machine");
    for (const QString& name : dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestDesignerFiles::sample_templates_survive_open_and_save() {
    QFETCH(QString, path);
    const Fr3ReadResult original = read_fr3_file(path);
    // A template the engine refuses is not a designer failure, so the row ends here with nothing
    // checked.
    if (!original.ok) return;  // refused by the engine with a clear text (an inherited template without its parent)
    // window_ is replaced for each row, and the previous row's window is destroyed with it.
    window_ = std::make_unique<DesignerWindow>(data());
    QVERIFY(window_->open_template(path));
    QCOMPARE(window_->canvas()->items().size() > 0, true);
    // Page 0 is shown on open; switching to every other page makes each one draw on the canvas at
    // least once.
    for (int page = 1; page < window_->document()->report().pages.size(); ++page)
        window_->document()->set_current_page(page);  // every page draws
    DesignerDialogs dialogs;
    const QString target = dir_->filePath(QFileInfo(path).fileName());
    // The save dialog is replaced so Save As writes a copy into the test folder and never over the
    // shared sample.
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
        // Each source has no fields and two empty records, enough to make every data band print
        // twice.
        own.push_back(std::make_unique<FakeDataSource>(name, QStringList{}, QList<QStringList>{{}, {}}));
        datasets.append(own.back().get());
    }
    const PrepareResult a = prepare(original.report, datasets, samples_dir());
    const PrepareResult b = prepare(saved.report, datasets, samples_dir());
    // Original and saved copy must fail with the same text or both succeed, and when they succeed
    // their pages must match pixel for pixel.
    QCOMPARE(b.error, a.error);
    QCOMPARE(bool(b.pages), bool(a.pages));
    if (a.pages) QVERIFY(rendered(*b.pages) == rendered(*a.pages));
}

void TestDesignerFiles::screenshot_on_request() {
    const QString folder = qEnvironmentVariable("QURLEX_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set QURLEX_SCREENSHOTS to a folder to write the picture");
    // The shipped set-up sheet, or the template QURLEX_SCREENSHOT_TEMPLATE names.
    QString shipped = qEnvironmentVariable("QURLEX_SCREENSHOT_TEMPLATE");
    if (shipped.isEmpty()) shipped = QStringLiteral(QURLEX_SOURCE_DIR) + QStringLiteral("/data/folder/setup-mill-cam-post.fr3");
    if (QFile::exists(shipped)) {
        // QFile::copy does not overwrite an existing file, so the sample is removed first when a
        // shipped template replaces it.
        QFile::remove(sample_path_);
        QVERIFY(QFile::copy(shipped, sample_path_));
    }
    DesignerWindow* w = open_sample();
    w->resize(1400, 900);
    const DesignerRef memo = find(w->document()->report(), QStringLiteral("Memo20"));
    // A reference whose page is negative means Memo20 was not found, and ToolMemo is selected
    // instead.
    w->document()->select(memo.page >= 0 ? memo : find(w->document()->report(), QStringLiteral("ToolMemo")));
    // The short wait lets the resized window lay out and paint before it is grabbed.
    QTest::qWait(50);
    QVERIFY(w->grab().save(QDir(folder).filePath(QStringLiteral("report-designer.png"))));
}

QTEST_MAIN(TestDesignerFiles)
#include "test_designer_files.moc"
