// The preview window's Save and Load of prepared reports (.fp3), its outline panel and its tool
// bar, driven through the real window: a report saved and loaded again prints and exports as
// the freshly prepared one did.

#include "report/PreparedReportFile.h"
#include "report/ReportExport.h"
#include "report/ReportTestUtil.h"
#include "reportwindows/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace qurlex::report;
using namespace report_test;

namespace {

// A picture file for the template's linked picture: a red disc on blue.
QString make_picture(const QString& folder)
{
    // A 60 × 40 picture: the disc is 30 px across, drawn inside the rectangle from (15, 5).
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 200));
    QPainter painter(&image);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRect(15, 5, 30, 30));
    painter.end();
    // The file goes into the given folder as tool.png; a save failure is not checked here, and the
    // path is returned anyway.
    const QString path = QDir(folder).filePath(QStringLiteral("tool.png"));
    image.save(path);
    return path;
}

// A set-up sheet of three pages: a title with every kind of object (HTML text, picture, barcode,
// shape, line, gradient), tools grouped by kind with an outline entry per group and per tool,
// and a page footer.
QByteArray sheet_template(const QString& picture)
{
    // The HTML tags and quotes are written as character references because the memo text sits
    // inside an XML attribute; AllowHTMLTags makes the engine treat them as markup.
    const QByteArray title = memo("TitleMemo", 0, 0, 400, 24, "Set-up &#60;b&#62;sheet&#60;/b&#62; &#60;font color=&#34;red&#34;&#62;red&#60;/font&#62;",
                                  "AllowHTMLTags=\"True\" Font.Height=\"-16\"") +
                             "<TfrxPictureView Name=\"Picture1\" Left=\"420\" Top=\"0\" Width=\"90\" Height=\"60\" FileLink=\"" +
                             picture.toUtf8() + "\"/>" +
                             "<TfrxBarCodeView Name=\"BarCode1\" Left=\"530\" Top=\"0\" Width=\"160\" Height=\"60\" BarType=\"bcCode128\" Text=\"[Single Table.&#34;Prog&#34;]\"/>" +
                             "<TfrxShapeView Name=\"Shape1\" Left=\"0\" Top=\"30\" Width=\"60\" Height=\"30\" Shape=\"skEllipse\" Fill.BackColor=\"65280\"/>" +
                             "<TfrxLineView Name=\"Line1\" Left=\"70\" Top=\"45\" Width=\"200\" Height=\"0\" Frame.Typ=\"4\" Frame.Width=\"2\"/>" +
                             "<TfrxGradientView Name=\"Gradient1\" Left=\"280\" Top=\"30\" Width=\"120\" Height=\"30\" BeginColor=\"16777215\" EndColor=\"255\"/>";
    const QByteArray group = memo("KindMemo", 0, 0, 300, 22, "Kind: [Tool Table.&#34;Kind&#34;]", "Font.Style=\"1\"");
    // CommentMemo stretches to its text, and Spacer, 200 px down the 220 px tall band, holds the
    // band's height so each tool row is tall enough to spread the sheet over several pages.
    const QByteArray tool = memo("ToolMemo", 0, 0, 200, 20, "T[Tool Table.&#34;Tool&#34;]") +
                            memo("CommentMemo", 210, 0, 450, 20, "[Tool Table.&#34;Comment&#34;]",
                                 "StretchMode=\"smActualHeight\" Frame.Typ=\"15\" Fill.BackColor=\"15790320\"") +
                            memo("Spacer", 0, 200, 10, 20, "");  // keeps the stretched band tall
    // The bands sit at tops 20, 110, 160 and 340; the group header groups on the Kind field, and
    // both it and the data band give an outline text, one entry per group and one per tool.
    return one_page(band("TfrxReportTitle", "Title", 20, 70, title) +
                    band("TfrxGroupHeader", "Group", 110, 30, group,
                         "Fill.BackColor=\"14540253\" Condition=\"Tool Table.&#34;Kind&#34;\" OutlineText=\"'Kind ' + Tool Table.&#34;Kind&#34;\"") +
                    band("TfrxMasterData", "Tools", 160, 220, tool,
                         "DataSetName=\"Tool Table\" Stretched=\"True\" OutlineText=\"'T' + Tool Table.&#34;Tool&#34;\"") +
                    band("TfrxPageFooter", "Footer", 340, 24, memo("PageMemo", 0, 0, 200, 20, "Page [Page#]")));
}

// The data behind the sheet: one program row, and twelve tools numbered 1 to 12 in three kinds.
struct SheetData {
    FakeDataSource single{QStringLiteral("Single Table"), {QStringLiteral("Prog")}, {{QStringLiteral("O1001")}}};
    FakeDataSource tools{QStringLiteral("Tool Table"), {QStringLiteral("Tool"), QStringLiteral("Kind"), QStringLiteral("Comment")}};
    SheetData()
    {
        // Tools 1 to 5 are Drill, 6 to 9 Mill and 10 to 12 Tap; the outline tests expect these
        // counts.
        const QStringList kinds{QStringLiteral("Drill"), QStringLiteral("Mill"), QStringLiteral("Tap")};
        const QList<int> counts{5, 4, 3};
        int number = 1;
        for (int k = 0; k < kinds.size(); ++k)
            for (int i = 0; i < counts[k]; ++i, ++number) {
                // The comment doubles the tool number, so tool 7 reads "Mill 14 mm".
                QString comment = QStringLiteral("%1 %2 mm").arg(kinds[k]).arg(number * 2);
                if (number == 2)
                    comment += QStringLiteral("\tTAB\r\nsecond line");  // tab and line break
                if (number == 3)
                    comment += QStringLiteral(" odd\x01byte");  // a control character from an NC file
                tools.add({QString::number(number), kinds[k], comment});
            }
    }
    // The pointers stay valid only as long as this SheetData lives.
    QList<const ReportDataSource*> list() const { return {&single, &tools}; }
};

// The dialogs of the preview, answered by the test.
class FakeDialogs : public PreviewDialogs {
public:
    QString save_name;
    QString open_name;
    QString print_file;
    QStringList errors;
    // Each answer is whatever the test stored last, whatever the dialog asks.
    QString save_file_name(QWidget*, const QString&, const QString&, const QString&, bool) override { return save_name; }
    QString open_file_name(QWidget*, const QString&, const QString&, const QString&) override { return open_name; }
    bool print_dialog(QWidget*, QPrinter& printer) override
    {
        // Printing goes to a PDF file, so a print can be compared through the same PDF tools as a
        // PDF export.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(print_file);
        return true;
    }
    // The page setup is always answered as cancelled.
    bool page_setup_dialog(QWidget*, QPrinter&) override { return false; }
    void show_error(QWidget*, const QString& text) override { errors.append(text); }
};

// A shown preview window with fake dialogs.
struct Preview {
    PreviewWindow window;
    FakeDialogs* dialogs;
    explicit Preview(const ReportPages& pages, const QString& name = QStringLiteral("sheet")) : window(pages)
    {
        auto fake = std::make_unique<FakeDialogs>();
        // The raw pointer is taken before ownership moves to the window, and it stays valid while
        // the window lives.
        dialogs = fake.get();
        window.set_dialogs(std::move(fake));
        window.set_document_name(name);
        window.resize(900, 700);
        window.show();
    }
    QToolBar* tool_bar() { return window.findChild<QToolBar*>(QStringLiteral("PreviewToolBar")); }
    // Clicks the tool bar button of an action, as the user does.
    void click(const char* action_name)
    {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(action_name));
        QVERIFY2(action, action_name);
        QWidget* button = tool_bar()->widgetForAction(action);
        // The button must be shown and enabled, so an action the tool bar hides or disables fails
        // the test instead of being triggered behind the user's back.
        QVERIFY2(button && button->isVisible() && button->isEnabled(), action_name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTreeWidget* outline() { return window.findChild<QTreeWidget*>(QStringLiteral("OutlineTree")); }
};

// Waits at most 60 seconds for the program to finish and returns only what it wrote to standard
// output, read as UTF-8.
QString run_tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Both poppler tools must be on the path; the PDF comparisons use one for words and the other for
// pictures.
bool have_poppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The words of a PDF with their boxes, page by page (pdftotext -bbox without the metadata).
QStringList pdf_words(const QString& pdf)
{
    // Only the word and page lines go into the comparison, each trimmed, so two PDFs compare by
    // their text and its positions.
    const QString html = run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QStringList kept;
    for (const QString& line : html.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("<word")) || line.contains(QLatin1String("<page")))
            kept.append(line.trimmed());
    return kept;
}

// The pages of a PDF rendered at 50 dpi.
QList<QImage> pdf_pages(const QString& pdf)
{
    // pdftoppm writes one PNG per page named after the prefix; they are collected in name order.
    const QString prefix = pdf + QStringLiteral("-page");
    run_tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), pdf, prefix});
    QList<QImage> images;
    const QFileInfo info(prefix);
    for (const QFileInfo& file : QDir(info.absolutePath()).entryInfoList({info.fileName() + QStringLiteral("*.png")},
                                                                         QDir::Files, QDir::Name))
        images.append(QImage(file.absoluteFilePath()).convertToFormat(QImage::Format_RGB32));
    return images;
}

// What an export or a print through the window's buttons wrote to `base` (+ suffix), as
// comparable values: the PDF's words with positions and its rendered pages; the pictures.
struct Output {
    QStringList words;
    QList<QImage> images;
    QString html;
};

// Drives one output path through the window's own actions, with the file names taken from the fake
// dialogs, then reads back what was written.
Output write_output(Preview& preview, const QString& kind, const QString& base)
{
    Output out;
    FakeDialogs& dialogs = *preview.dialogs;
    if (kind == QLatin1String("print")) {
        dialogs.print_file = base + QStringLiteral(".pdf");
        preview.click("PrintAction");
    } else {
        dialogs.save_name = base + QLatin1Char('.') + kind;
        const char* action = kind == QLatin1String("pdf") ? "ExportPdfAction"
                           : kind == QLatin1String("html") ? "ExportHtmlAction"
                           : kind == QLatin1String("gif") ? "ExportGifAction" : "ExportJpegAction";
        // Each export is triggered on its action directly, unlike a print, which goes through the
        // tool bar button.
        preview.window.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }
    if (kind == QLatin1String("pdf") || kind == QLatin1String("print")) {
        out.words = pdf_words(base + QStringLiteral(".pdf"));
        out.images = pdf_pages(base + QStringLiteral(".pdf"));
        return out;
    }
    // For HTML the pictures sit in the folder html_pictures_folder names beside the page; for GIF
    // and JPEG the base file name is passed to page_image_file_name.
    const QString first = kind == QLatin1String("html") ? html_pictures_folder(base + QStringLiteral(".html")) + QStringLiteral("/")
                                                        : base + QLatin1Char('.') + kind;
    if (kind == QLatin1String("html")) {
        QFile file(base + QStringLiteral(".html"));
        file.open(QIODevice::ReadOnly);
        // The base file name is removed from the HTML, so "html-fresh" and "html-loaded"
        // references do not make the two pages differ.
        out.html = QString::fromUtf8(file.readAll()).remove(QFileInfo(base).fileName());
        for (const QFileInfo& picture : QDir(first).entryInfoList(QDir::Files, QDir::Name))
            out.images.append(QImage(picture.absoluteFilePath()));
        return out;
    }
    // One picture file per page, named by page_image_file_name from the first file's name and the
    // page index.
    for (int page = 0; page < preview.window.page_count(); ++page)
        out.images.append(QImage(page_image_file_name(first, page)));
    return out;
}

}  // namespace

class TestPreviewFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saved_report_loads_with_every_page_item_and_outline();
    void loaded_report_prints_and_exports_identically_data();
    void loaded_report_prints_and_exports_identically();
    void save_where_no_file_can_be_written_says_why();
    void damaged_or_foreign_file_is_refused_data();
    void damaged_or_foreign_file_is_refused();
    void outline_nests_by_band_level_and_shows_the_entry();
    void outline_puts_detail_rows_under_their_master_row();
    void report_without_outline_hides_the_empty_panel();
    void every_tool_bar_button_has_an_icon_and_no_empty_bar_at_the_bottom();

private:
    // qFatal ends the whole run when the sheet does not prepare, since every test depends on it.
    std::shared_ptr<PreparedReport> prepare_sheet();
    QTemporaryDir dir_;
    SheetData data_;
    QString picture_;
};

void TestPreviewFile::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The picture is made once, in the test's temporary folder, and the sheet links to it by path.
    picture_ = make_picture(dir_.path());
}

std::shared_ptr<PreparedReport> TestPreviewFile::prepare_sheet()
{
    const PrepareResult result = prepare(sheet_template(picture_), data_.list());
    if (!result.pages)
        qFatal("the sheet does not prepare: %s", qPrintable(result.error));
    return result.pages;
}

// A prepared sheet saved through the tool bar and loaded into a window showing another report must
// come back with the same pages, items, outline and painting.
void TestPreviewFile::saved_report_loads_with_every_page_item_and_outline()
{
    const auto original = prepare_sheet();
    QVERIFY(original->page_count() >= 3);
    Preview saving(*original);
    saving.dialogs->save_name = dir_.filePath(QStringLiteral("saved"));  // no extension: .fp3 is added
    saving.click("SaveAction");
    QVERIFY2(saving.dialogs->errors.isEmpty(), qPrintable(saving.dialogs->errors.join(QLatin1Char('\n'))));
    const QString file = dir_.filePath(QStringLiteral("saved.fp3"));
    QVERIFY(QFile::exists(file));

    // Loaded into a preview that shows another report: it shows the saved one in its place.
    const PrepareResult other = prepare(one_page(band("TfrxReportTitle", "T", 0, 40, memo("M", 0, 0, 100, 20, "other"))));
    Preview loading(*other.pages, QStringLiteral("other"));
    // An edit handler is set, yet after loading a file the Edit action must be hidden.
    loading.window.set_edit_handler([] {});
    loading.dialogs->open_name = file;
    loading.click("LoadAction");
    QVERIFY2(loading.dialogs->errors.isEmpty(), qPrintable(loading.dialogs->errors.join(QLatin1Char('\n'))));
    QCOMPARE(loading.window.page_count(), original->page_count());
    QVERIFY(loading.window.windowTitle().contains(QLatin1String("saved")));
    QVERIFY(!loading.window.findChild<QAction*>(QStringLiteral("EditAction"))->isVisible());

    // The loaded pages must be a PreparedReport; its outline and items are compared field by field
    // with the freshly prepared ones.
    const auto* loaded = dynamic_cast<const PreparedReport*>(&loading.window.pages());
    QVERIFY(loaded);
    QCOMPARE(loaded->outline(), original->outline());
    QSet<PreparedItem::Kind> kinds;
    for (int page = 0; page < original->page_count(); ++page) {
        const auto& want = original->pages()[page];
        const auto& got = loaded->pages()[page];
        QCOMPARE(got.size_mm, want.size_mm);
        // The margins must be set on the original, so comparing them proves they went through the
        // file.
        QVERIFY(!want.margins_mm.isNull());
        QCOMPARE(got.margins_mm, want.margins_mm);
        QCOMPARE(got.items.size(), want.items.size());
        for (int i = 0; i < want.items.size(); ++i) {
            const PreparedItem& a = want.items[i];
            const PreparedItem& b = got.items[i];
            kinds.insert(a.kind);
            QCOMPARE(b.kind, a.kind);
            QCOMPARE(b.name, a.name);
            QCOMPARE(b.rect, a.rect);
            QCOMPARE(b.text, a.text);
            QCOMPARE(b.font, a.font);
            QCOMPARE(b.lines.lines, a.lines.lines);
            QCOMPARE(b.image.isNull(), a.image.isNull());
            QCOMPARE(bool(b.object), bool(a.object));
            if (a.object)
                QCOMPARE(*b.object, *a.object);
        }
        // Painted on screen alike, pixel for pixel.
        QCOMPARE(render(*loaded, page), render(*original, page));
    }
    // Counts the distinct item kinds met on all pages; the sheet is built to hold seven.
    QCOMPARE(kinds.size(), 7);  // every kind of item went through the file
}

void TestPreviewFile::loaded_report_prints_and_exports_identically_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("print to a PDF printer") << "print";
    QTest::newRow("PDF export") << "pdf";
    QTest::newRow("HTML export") << "html";
    QTest::newRow("GIF export") << "gif";
    QTest::newRow("JPEG export") << "jpeg";
}

// The same sheet is printed or exported twice, once fresh and once after a save and load, and the
// pictures, HTML and PDF words must match.
void TestPreviewFile::loaded_report_prints_and_exports_identically()
{
    QFETCH(QString, kind);
    const bool pdf = kind == QLatin1String("pdf") || kind == QLatin1String("print");
    if (pdf && !have_poppler())
        QSKIP("pdftotext and pdftoppm are not installed");
    const auto original = prepare_sheet();
    Preview fresh(*original);
    const QString file = dir_.filePath(kind + QStringLiteral("-sheet.fp3"));
    fresh.dialogs->save_name = file;
    // save_report uses the stored save_name directly and returns whether it wrote the file.
    QVERIFY(fresh.window.save_report());
    const Output want = write_output(fresh, kind, dir_.filePath(kind + QStringLiteral("-fresh")));

    Preview loaded(*original);
    loaded.dialogs->open_name = file;
    loaded.click("LoadAction");
    // Loading names the document after the .fp3 file; resetting it to "sheet" keeps names the
    // outputs may contain equal between the two runs.
    loaded.window.set_document_name(QStringLiteral("sheet"));
    const Output got = write_output(loaded, kind, dir_.filePath(kind + QStringLiteral("-loaded")));
    QVERIFY2(fresh.dialogs->errors.isEmpty() && loaded.dialogs->errors.isEmpty(),
             qPrintable((fresh.dialogs->errors + loaded.dialogs->errors).join(QLatin1Char('\n'))));

    // Each page gives one picture in every case, so the count must equal the page count.
    QCOMPARE(want.images.size(), original->page_count());
    QCOMPARE(got.images.size(), want.images.size());
    for (int page = 0; page < want.images.size(); ++page) {
        QVERIFY(!want.images[page].isNull());
        QVERIFY2(got.images[page] == want.images[page], qPrintable(QStringLiteral("page %1 differs").arg(page + 1)));
    }
    QCOMPARE(got.html, want.html);
    if (pdf) {
        // The PDF words must hold a group's kind, so an empty text layer cannot pass as equal.
        QVERIFY(want.words.join(QLatin1Char('\n')).contains(QLatin1String(">Drill<")));
        QCOMPARE(got.words, want.words);
    }
}

// The folder in the path does not exist, so the save fails and exactly one error naming the full
// path is shown, with no file left behind.
void TestPreviewFile::save_where_no_file_can_be_written_says_why()
{
    const auto report = prepare_sheet();
    Preview preview(*report);
    const QString target = dir_.filePath(QStringLiteral("no such folder/sheet.fp3"));
    preview.dialogs->save_name = target;
    preview.click("SaveAction");
    QCOMPARE(preview.dialogs->errors.size(), 1);
    QVERIFY2(preview.dialogs->errors[0].contains(target), qPrintable(preview.dialogs->errors[0]));
    QVERIFY(!QFile::exists(target));
}

// Each row pairs bytes with a piece of text the refusal must contain, without regard to case; most
// rows alter the valid file of the sheet in one place.
void TestPreviewFile::damaged_or_foreign_file_is_refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const auto original = prepare_sheet();
    const QByteArray good = prepared_report_bytes(*original);
    const auto replaced = [&good](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    QTest::newRow("empty file") << QByteArray() << "not a prepared report saved by this program";
    QTest::newRow("another program's prepared report")
        << QByteArray("<?xml version=\"1.0\"?><preparedreport><previewpages/></preparedreport>")
        << "not a prepared report saved by this program";
    QTest::newRow("compressed bytes") << QByteArray("\x78\x9c\x01\x02\x03\xff\xfe", 7)
                                      << "not a prepared report saved by this program";
    // Half of a valid file must be reported as damaged, not as foreign.
    QTest::newRow("cut off in the middle") << good.left(good.size() / 2) << "damaged";
    QTest::newRow("from a newer version") << replaced("version=\"1\"", "version=\"7\"") << "newer version";
    QTest::newRow("page without paper size") << replaced("<Page width=\"", "<Page width=\"-") << "no paper size";
    QTest::newRow("number that is no number") << replaced(" x=\"", " x=\"abc") << "cannot be right";
    QTest::newRow("picture that does not decode")
        << QByteArray(good).replace(good.indexOf("<Picture id=\"0\">") + 16, 12, "AAAAAAAAAAAA") << "Picture 0";
    // Pointing the first parent of -1 at entry 5 makes an entry hang under a later one.
    QTest::newRow("outline entry under a later entry") << replaced("parent=\"-1\"", "parent=\"5\"") << "not a tree";
    // Adding the 10 characters of "<Template>" gives the offset where the embedded template
    // starts; it is replaced by the Base64 of a template cut off after its page tag.
    const qsizetype template_start = good.indexOf("<Template>") + 10;
    QTest::newRow("template that does not read")
        << QByteArray(good).replace(template_start, good.indexOf("</Template>") - template_start,
                                    QByteArray("<TfrxReport><TfrxReportPage").toBase64())
        << "template";
}

// A refused file must produce one error naming the file and the reason, and leave the shown report
// and title in place.
void TestPreviewFile::damaged_or_foreign_file_is_refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The file is named after the row's data tag, so each row writes its own file.
    const QString file = dir_.filePath(QStringLiteral("%1.fp3").arg(QTest::currentDataTag()));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    const auto shown = prepare_sheet();
    Preview preview(*shown);
    preview.dialogs->open_name = file;
    preview.click("LoadAction");
    QCOMPARE(preview.dialogs->errors.size(), 1);
    QVERIFY2(preview.dialogs->errors[0].contains(file) && preview.dialogs->errors[0].contains(reason, Qt::CaseInsensitive),
             qPrintable(preview.dialogs->errors[0]));
    // The report shown stays.
    QCOMPARE(&preview.window.pages(), static_cast<const ReportPages*>(shown.get()));
    QVERIFY(preview.window.windowTitle().contains(QLatin1String("sheet")));
}

// The sheet's outline has the three groups at the top level and each group's tools as leaves; a
// click on an entry scrolls its band to the top of the view.
void TestPreviewFile::outline_nests_by_band_level_and_shows_the_entry()
{
    const auto report = prepare_sheet();
    Preview preview(*report);
    QTreeWidget* tree = preview.outline();
    QVERIFY(tree && tree->isVisible());
    QVERIFY(preview.window.findChild<QAction*>(QStringLiteral("OutlineAction"))->isChecked());
    // Group headers at the top level, each tool of the group under its group.
    QCOMPARE(tree->topLevelItemCount(), 3);
    const QStringList groups{QStringLiteral("Kind Drill"), QStringLiteral("Kind Mill"), QStringLiteral("Kind Tap")};
    const QList<int> tools{5, 4, 3};
    int number = 1;
    for (int g = 0; g < 3; ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        QCOMPARE(group->text(0), groups[g]);
        QCOMPARE(group->childCount(), tools[g]);
        for (int t = 0; t < tools[g]; ++t, ++number) {
            QCOMPARE(group->child(t)->text(0), QStringLiteral("T%1").arg(number));
            QCOMPARE(group->child(t)->childCount(), 0);
        }
    }

    // A click on the entry of tool 9 shows its page with the band's top at the top of the view.
    preview.window.set_zoom_percent(100);
    // Tools 6 to 9 are Mill, the second group, so its fourth child is tool 9.
    QTreeWidgetItem* entry = tree->topLevelItem(1)->child(3);
    QCOMPARE(entry->text(0), QStringLiteral("T9"));
    tree->scrollToItem(entry);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(entry).center());
    const QList<Found> tool = find_text(*report, QStringLiteral("T9"));
    QCOMPARE(tool.size(), 1);
    // Tool 9 must print after the first page, so the click has to change the page.
    QVERIFY(tool[0].page > 0);
    QCOMPARE(preview.window.current_page(), tool[0].page);
    auto* view = preview.window.findChild<PreviewPageView*>();
    const double scale = view->scale();
    // The item's top in prepared pixels is converted to millimetres and scaled to the view, added
    // to the page's top and reduced by the scroll position; the result must be within 1 pixel of
    // the view's top.
    const int band_top_on_screen = view->page_rect(tool[0].page).top() + qRound(tool[0].item.rect.top() / px_per_mm * scale)
                                   - view->verticalScrollBar()->value();
    QVERIFY2(qAbs(band_top_on_screen) <= 1, qPrintable(QString::number(band_top_on_screen)));
}

// With 300 px tool rows, several pages are needed, and each tool's two steps must stay under its
// own entry even when the row moves to a new page.
void TestPreviewFile::outline_puts_detail_rows_under_their_master_row()
{
    // Tall tool rows, three to a page: the rows that move to a new page keep their details.
    const QByteArray xml = one_page(
        band("TfrxPageHeader", "Head", 0, 30, memo("HeadMemo", 0, 0, 200, 20, "Sheet"), "OutlineText=\"'Page'\"") +
        band("TfrxMasterData", "Tools", 40, 300, memo("ToolMemo", 0, 0, 200, 20, "T[Tool Table.&#34;Tool&#34;]"),
             "DataSetName=\"Tool Table\" OutlineText=\"[Tool Table.&#34;Kind&#34;] [Tool Table.&#34;Tool&#34;]\"") +
        band("TfrxDetailData", "Steps", 360, 20, memo("StepMemo", 0, 0, 200, 20, "[List Table.&#34;Step&#34;]"),
             "DataSetName=\"List Table\" OutlineText=\"List Table.&#34;Step&#34;\"") +
        band("TfrxReportSummary", "Summary", 400, 30, memo("EndMemo", 0, 0, 200, 20, "End"), "OutlineText=\"'End'\""));
    const FakeDataSource steps(QStringLiteral("List Table"), {QStringLiteral("Step")},
                               {{QStringLiteral("rough")}, {QStringLiteral("finish")}});
    const PrepareResult result = prepare(xml, data_.list() << &steps);
    QVERIFY(result.pages && result.pages->page_count() >= 4);
    Preview preview(*result.pages);
    QTreeWidget* tree = preview.outline();
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    // Each page's header, the tool rows with their two steps each, and the summary: all in print order.
    QCOMPARE(top.filter(QStringLiteral("Tap 12")).size(), 1);
    QCOMPARE(top.last(), QStringLiteral("End"));
    // The page header prints once per page, so there is one "Page" entry for each page.
    QCOMPARE(top.count(QStringLiteral("Page")), result.pages->page_count());
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        // Tool entries start with the kind and a space; each has two children, the second
        // "finish", and every other entry has none.
        const bool tool = item->text(0).contains(QRegularExpression(QStringLiteral("^(Drill|Mill|Tap) ")));
        QCOMPARE(item->childCount(), tool ? 2 : 0);
        if (tool)
            QCOMPARE(item->child(1)->text(0), QStringLiteral("finish"));
    }
    // Every tool's entry points at the page and height where its row printed.
    for (const OutlineEntry& entry : result.pages->outline()) {
        // "Mill 7" becomes "T7", the memo text of that tool's row; entries that are not tools are
        // skipped just below.
        const QList<Found> rows = find_text(*result.pages, QStringLiteral("T") + entry.text.section(QLatin1Char(' '), 1));
        if (!entry.text.contains(QRegularExpression(QStringLiteral("^(Drill|Mill|Tap) "))))
            continue;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(entry.page, rows[0].page);
        // The entry's y is the top of the row's first memo, in the same units as the prepared
        // item.
        QCOMPARE(entry.y, rows[0].item.rect.top());
    }
}

// An outline with no entries starts hidden, and the Outline button still shows and hides the empty
// tree.
void TestPreviewFile::report_without_outline_hides_the_empty_panel()
{
    const PrepareResult result = prepare(one_page(band("TfrxReportTitle", "T", 0, 40, memo("M", 0, 0, 100, 20, "plain"))));
    QVERIFY(result.pages && result.pages->outline().isEmpty());
    Preview preview(*result.pages);
    QTreeWidget* tree = preview.outline();
    QVERIFY(tree && !tree->isVisible());
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(!preview.window.outline_visible());
    preview.click("OutlineAction");
    QVERIFY(tree->isVisible());
    QCOMPARE(tree->topLevelItemCount(), 0);
    preview.click("OutlineAction");
    QVERIFY(!tree->isVisible());
}

// At the window's opening size every tool bar button has an icon and lies fully inside the bar,
// and the page view reaches the window's bottom edge.
void TestPreviewFile::every_tool_bar_button_has_an_icon_and_no_empty_bar_at_the_bottom()
{
    const auto report = prepare_sheet();
    PreviewWindow window(*report);  // at the size it opens with
    window.set_edit_handler([] {});
    window.set_zoom_percent(100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("PreviewToolBar"));
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        // Actions without a tool button, and separators, are not counted; at least 14 buttons must
        // remain.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (!button || action->isSeparator())
            continue;
        ++buttons;
        QVERIFY2(!button->icon().isNull(), qPrintable(button->text()));
        // Every button fits: none is hidden behind the tool bar's extension arrow.
        QVERIFY2(button->isVisible() && bar->rect().contains(button->geometry()), qPrintable(button->text()));
    }
    QVERIFY(buttons >= 14);
    // The pages reach down to the window's bottom edge: no status bar, no empty strip.
    auto* view = window.findChild<PreviewPageView*>();
    QVERIFY(!window.findChild<QStatusBar*>());
    QVERIFY(!window.findChild<QSizeGrip*>());  // it would cover the scroll bar's arrow
    // The view's bottom, mapped into the window, must be exactly the window's height, so no strip
    // is left below it.
    QCOMPARE(view->mapTo(&window, QPoint(0, view->height())).y(), window.height());
}

QTEST_MAIN(TestPreviewFile)
#include "test_preview_file.moc"
