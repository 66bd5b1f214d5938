// Editing in the report designer as a user does it, on the sample set-up sheet: a double-click
// edits a text on the page, fields from the data tree go where the user puts them, and the
// template so edited prints as it was laid out.

#include "DesignerTestUtil.h"
#include "report/FakeDataSource.h"
#include "report/ReportEngine.h"
#include "report/ReportExport.h"
#include "reportwindows/DesignerCanvas.h"
#include "reportwindows/DesignerPanel.h"
#include "reportwindows/DesignerTrees.h"
#include "reportwindows/DesignerWindow.h"

#include <QAction>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qurlex::report;

namespace {

// QURLEX_SOURCE_DIR comes from the build, and the path is formed by joining string literals.
const QString sample = QStringLiteral(QURLEX_SOURCE_DIR "/data/folder/setup-mill-cam-post.fr3");

using designer_test::find;

// The lookup is made again on each call, because edits can shift band and object indexes.
QString text_of(DesignerWindow& w, const QString& name) {
    return designer_object(w.document()->report(), find(w.document()->report(), name))->text;
}

// Drags a field of the data tree onto the design page at `design` and drops it there.
void drop_field(DesignerCanvas* canvas, QPointF design, const QString& dataset, const QString& field) {
    QMimeData mime;
    // The payload is the dataset and the field joined by a newline, in UTF-8, under
    // field_mime_type.
    mime.setData(QLatin1String(field_mime_type), (dataset + QLatin1Char('\n') + field).toUtf8());
    const QPoint at = canvas->to_widget(design).toPoint();
    // Enter, move and drop are sent in the order a real drag delivers them; sendEvent handles each
    // one before returning.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
}

void double_click_field(DesignerFieldList* fields, const QString& dataset, const QString& field) {
    QTreeWidgetItem* item = fields->field_item(dataset, field);
    // A failure here returns only from this helper; the calling test goes on and fails at its next
    // check.
    QVERIFY(item);
    fields->scrollToItem(item);
    const QPoint at = fields->visualItemRect(item).center();
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The words of a PDF with their boxes in points: "word x_min x_max".
QStringList pdf_words(const QString& pdf) {
    QProcess process;
    // The "-" argument makes pdftotext write its bounding-box output to stdout.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The call waits up to a minute; the exit code is not checked, so a failed run just yields no
    // words.
    process.waitForFinished(60000);
    QStringList words;
    // Compiled once. It captures xMin, xMax and the word text, and skips yMin.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = word.globalMatch(QString::fromUtf8(process.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        // The captures are reordered into "word xMin xMax".
        words << QStringLiteral("%1 %2 %3").arg(m.captured(3), m.captured(1), m.captured(2));
    }
    return words;
}

}  // namespace

class TestDesignerEditing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void double_click_edits_the_text_in_place_data();
    void double_click_edits_the_text_in_place();
    void fields_go_into_the_text_being_edited_at_its_caret();
    void dropped_field_lands_on_the_visible_object_under_the_cursor();

private:
    void open_sheet();
    QPlainTextEdit* editor() { return window_->canvas()->findChild<QPlainTextEdit*>(QStringLiteral("InPlaceTextEditor")); }
    void double_click_object(const QString& name);

    // Both fake sources hold a single row. Tool Table's Picture is empty and its Notes value
    // CHECKNOTE is what the print checks look for.
    FakeDataSource single_{QStringLiteral("Single Table"), {QStringLiteral("Program_Number")}, {{QStringLiteral("O1001")}}};
    FakeDataSource tools_{QStringLiteral("Tool Table"),
                          {QStringLiteral("Tool"), QStringLiteral("Description"), QStringLiteral("Picture"),
                           QStringLiteral("Feeds"), QStringLiteral("Notes")},
                          {{QStringLiteral("1"), QStringLiteral("FACE MILL"), QString(), QStringLiteral("F800"),
                            QStringLiteral("CHECKNOTE")}}};
    // Made anew in init and released in cleanup, so each test case gets a fresh window on a fresh
    // copy.
    std::unique_ptr<DesignerWindow> window_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestDesignerEditing::init() {
    // The temporary directory is made before open_sheet, which copies the sample into it.
    dir_ = std::make_unique<QTemporaryDir>();
    window_ = std::make_unique<DesignerWindow>(QList<const ReportDataSource*>{&single_, &tools_});
    DesignerDialogs dialogs;
    // Any error dialog fails the running test, with the error's text and detail.
    dialogs.show_error = [](QWidget*, const QString& text, const QString& detail) {
        QFAIL(qPrintable(text + QLatin1Char(' ') + detail));
    };
    window_->set_dialogs(dialogs);
    open_sheet();
}

void TestDesignerEditing::cleanup() {
    window_.reset();
}

void TestDesignerEditing::open_sheet() {
    QVERIFY(QFile::exists(sample));
    const QString copy = dir_->filePath(QStringLiteral("sheet.fr3"));
    // The test edits a copy, so save() writes into the temporary directory.
    QVERIFY(QFile::copy(sample, copy));
    QVERIFY(window_->open_template(copy));
    window_->show();
    // The window must be active for the focus checks made by the tests.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestDesignerEditing::double_click_object(const QString& name) {
    DesignerCanvas* canvas = window_->canvas();
    const ReportTemplate& r = window_->document()->report();
    const QRectF rect = ref_rect(r, find(r, name));
    // Near the text's start, inside the object.
    const QPoint at = canvas->to_widget(rect.topLeft() + QPointF(8, 8)).toPoint();
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
}

void TestDesignerEditing::double_click_edits_the_text_in_place_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("steps");
    const QString original = QStringLiteral("T[Tool Table.\"Tool\"]");
    // Columns: how the edit ends, the text expected afterwards, and the number of undo steps
    // added.
    QTest::newRow("Enter keeps the edit") << "enter" << original + QStringLiteral(" X") << 1;
    QTest::newRow("a click elsewhere on the page keeps the edit") << "click" << original + QStringLiteral(" X") << 1;
    QTest::newRow("Escape drops the edit") << "escape" << original << 0;
    // The new line from Shift+Enter is stored as \r\n.
    QTest::newRow("Shift+Enter starts a new line") << "new line" << original + QStringLiteral(" X\r\nY") << 1;
}

void TestDesignerEditing::double_click_edits_the_text_in_place() {
    QFETCH(QString, how);
    QFETCH(QString, expected);
    QFETCH(int, steps);
    DesignerDocument* doc = window_->document();
    const int before = doc->undo_stack()->count();
    double_click_object(QStringLiteral("Memo20"));
    QPlainTextEdit* edit = editor();
    QVERIFY(edit && edit->isVisible());
    QVERIFY(edit->hasFocus());  // on the page, not in the property panel
    QVERIFY(!window_->properties()->findChild<QPlainTextEdit*>(QStringLiteral("PropText"))->hasFocus());
    QCOMPARE(edit->toPlainText(), QStringLiteral("T[Tool Table.\"Tool\"]"));
    QTest::keyClicks(edit, QStringLiteral(" X"));
    QCOMPARE(text_of(*window_, QStringLiteral("Memo20")), QStringLiteral("T[Tool Table.\"Tool\"]"));  // not yet
    if (how == QLatin1String("enter")) {
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (how == QLatin1String("click")) {
        const QRectF away = ref_rect(doc->report(), find(doc->report(), QStringLiteral("Memo21")));
        QTest::mouseClick(window_->canvas(), Qt::LeftButton, Qt::NoModifier,
                          window_->canvas()->to_widget(away.center()).toPoint());
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(edit, Qt::Key_Escape);
    } else {
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(edit, QStringLiteral("Y"));
        // Keypad Enter ends the edit the same way Return does.
        QTest::keyClick(edit, Qt::Key_Enter);
    }
    QVERIFY(!edit->isVisible());
    QCOMPARE(text_of(*window_, QStringLiteral("Memo20")), expected);
    // Escape adds no undo step; each other way adds exactly one.
    QCOMPARE(doc->undo_stack()->count(), before + steps);
    QVERIFY(window_->isVisible());  // Escape ended the edit, not the designer
    if (steps > 0) {
        doc->undo_stack()->undo();  // the whole edit is one step
        QCOMPARE(text_of(*window_, QStringLiteral("Memo20")), QStringLiteral("T[Tool Table.\"Tool\"]"));
    }
}

void TestDesignerEditing::fields_go_into_the_text_being_edited_at_its_caret() {
    DesignerDocument* doc = window_->document();
    const int before = doc->undo_stack()->count();
    double_click_object(QStringLiteral("Memo20"));
    QPlainTextEdit* edit = editor();
    // Ctrl+Home puts the caret at the very start of the text.
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Right);  // after the "T"
    // A double-click in the data tree puts the field at the caret; the edit stays open.
    double_click_field(window_->field_list(), QStringLiteral("Tool Table"), QStringLiteral("Feeds"));
    // Inserting a field does not close the in-place editor.
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->toPlainText(), QStringLiteral("T[Tool Table.\"Feeds\"][Tool Table.\"Tool\"]"));
    // So does the Insert Field command, with the field chosen in the tree.
    window_->field_list()->setCurrentItem(window_->field_list()->field_item(QStringLiteral("Single Table"),
                                                                            QStringLiteral("Program_Number")));
    window_->findChild<QAction*>(QStringLiteral("InsertFieldAction"))->trigger();
    // After the command the focus is back in the editor, so Return commits the edit.
    QVERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(text_of(*window_, QStringLiteral("Memo20")),
             QStringLiteral("T[Tool Table.\"Feeds\"][Single Table.\"Program_Number\"][Tool Table.\"Tool\"]"));
    // The two fields and the commit together make one undo step.
    QCOMPARE(doc->undo_stack()->count(), before + 1);
    // Program_Number's dataset becomes listed by the report once its field is used.
    QVERIFY(listed_dataset_names(doc->report()).contains(QStringLiteral("Single Table")));

    // With no text being edited, a field double-clicked in the tree becomes a text of its own on
    // the selected object's band; the selected text is left as it is.
    const QString memo21 = text_of(*window_, QStringLiteral("Memo21"));
    doc->select(find(doc->report(), QStringLiteral("Memo21")));
    double_click_field(window_->field_list(), QStringLiteral("Tool Table"), QStringLiteral("Notes"));
    // The selected Memo21 keeps its text.
    QCOMPARE(text_of(*window_, QStringLiteral("Memo21")), memo21);
    const ReportObject* added = designer_object(doc->report(), doc->selection());
    QCOMPARE(added->text, QStringLiteral("[Tool Table.\"Notes\"]"));
    // The new memo lands on ToolData, the band of the selected Memo21.
    QCOMPARE(doc->report().pages[0].bands[doc->selection().band].name, QStringLiteral("ToolData"));
}

void TestDesignerEditing::dropped_field_lands_on_the_visible_object_under_the_cursor() {
    DesignerDocument* doc = window_->document();
    DesignerCanvas* canvas = window_->canvas();
    const ReportTemplate& r = doc->report();
    const DesignerRef band = find(r, QStringLiteral("ToolData"));
    const QPointF band_origin = ref_rect(r, band).topLeft();
    // The empty "Notes" cell of the tool row (x 608 to 718): a new text there, inside the cell.
    drop_field(canvas, band_origin + QPointF(640, 40), QStringLiteral("Tool Table"), QStringLiteral("Notes"));
    const ReportObject* notes = designer_object(doc->report(), doc->selection());
    QVERIFY(notes);
    QCOMPARE(notes->text, QStringLiteral("[Tool Table.\"Notes\"]"));
    QCOMPARE(doc->selection().band, band.band);
    // 718.2 allows a little rounding at the cell's right edge, and the width of at least 60 keeps
    // the new text readable in the cell.
    QVERIFY2(notes->left >= 608 && notes->left + notes->width <= 718.2 && notes->width >= 60,
             qPrintable(QStringLiteral("%1 + %2").arg(notes->left).arg(notes->width)));
    QCOMPARE(text_of(*window_, QStringLiteral("Memo19")), QString());  // the row's frame stays empty

    // Onto a text: into it where it was dropped, set off by a blank.
    const QRectF desc = ref_rect(doc->report(), find(doc->report(), QStringLiteral("Memo21")));
    // Dropped 6 px in from Memo21's right edge, past its text, so the field is appended after the
    // existing field with a blank between.
    drop_field(canvas, desc.topLeft() + QPointF(desc.width() - 6, 8), QStringLiteral("Tool Table"),
               QStringLiteral("Feeds"));
    QCOMPARE(text_of(*window_, QStringLiteral("Memo21")),
             QStringLiteral("[Tool Table.\"Description\"] [Tool Table.\"Feeds\"]"));

    // Saved and printed, the note stands in its column, clear of the Tool and Picture columns.
    QVERIFY(window_->save());
    const PrepareResult pages = prepare_report(std::make_shared<const ReportTemplate>(doc->report()),
                                               {&single_, &tools_});
    QVERIFY(pages.pages);
    // The page margin is in millimetres; this converts it to the pixel units of the printed items.
    const double margin = doc->report().pages[0].left_margin * px_per_mm;
    QRectF printed;
    for (const PreparedItem& item : pages.pages->pages()[0].items)
        if (item.kind == PreparedItem::Kind::Memo && item.text == QLatin1String("CHECKNOTE")) printed = item.rect;
    QVERIFY(!printed.isNull());
    // Printed rectangles are in page coordinates that include the left margin.
    QVERIFY(printed.left() >= margin + 608 && printed.right() <= margin + 718.2);
    // Without pdftotext the test is skipped, but the layout checks above have already run.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) QSKIP("pdftotext is not installed");
    const QString pdf = dir_->filePath(QStringLiteral("sheet.pdf"));
    QString error;
    QVERIFY2(export_pdf(*pages.pages, pdf, error), qPrintable(error));
    const QStringList words = pdf_words(pdf);
    const auto word = words.filter(QRegularExpression(QStringLiteral("^CHECKNOTE ")));
    QVERIFY2(word.size() == 1, qPrintable(words.join(QLatin1Char('\n'))));
    const QStringList parts = word[0].split(QLatin1Char(' '));
    // Pixels at 96 per inch become PDF points at 72 per inch.
    const double to_pt = 72.0 / 96.0;
    QVERIFY2(parts[1].toDouble() >= (margin + 608) * to_pt && parts[2].toDouble() <= (margin + 718.2) * to_pt,
             qPrintable(word[0]));
    // "FACE" from the FACE MILL description is printed exactly once.
    QVERIFY(words.filter(QRegularExpression(QStringLiteral("^FACE "))).size() == 1);
}

QTEST_MAIN(TestDesignerEditing)
#include "test_designer_editing.moc"
