// Printing and the preview window, over a fake prepared report whose pages paint known blocks
// and texts.

#include "report/FakePages.h"
#include "report/ReportExport.h"
#include "report/ReportPages.h"
#include "reportwindows/PreviewWindow.h"
#include "reportwindows/ReportPrint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <optional>
#include <stdexcept>

#include <pwd.h>
#include <unistd.h>

using namespace qurlex::report;
using namespace output_test;

namespace {

// The dialogs of the preview, answered by the test.
class FakeDialogs : public PreviewDialogs {
public:
    // The string save_file_name hands back; the export test clears it to stand for a cancelled
    // file dialog, after which nothing may be written.
    QString file_name;
    // The last three fields record the arguments of the most recent save_file_name call, so a test
    // can check the proposed name and whether overwriting was to be confirmed.
    QString last_caption;
    QString last_proposed;
    bool last_confirm_overwrite = true;
    // Left unset, print_dialog answers false, so an untouched fake behaves like a user cancelling;
    // a callback may change the printer's output file, range or layout before the window prints
    // with it.
    std::function<bool(QPrinter&)> on_print;
    std::function<bool(QPrinter&)> on_page_setup;
    // Every text passed to show_error, in order; tests expect it empty after success and holding
    // exactly one message after a failed export.
    QStringList errors;

    // Ignores the parent and the filter argument, records the rest and returns file_name
    // unchanged.
    QString save_file_name(QWidget*, const QString& caption, const QString& proposed, const QString&,
                           bool confirm_overwrite) override
    {
        last_caption = caption;
        last_proposed = proposed;
        last_confirm_overwrite = confirm_overwrite;
        return file_name;
    }
    // Both dialog answers are false without a callback and otherwise whatever the callback
    // returns.
    bool print_dialog(QWidget*, QPrinter& printer) override { return on_print && on_print(printer); }
    bool page_setup_dialog(QWidget*, QPrinter& printer) override { return on_page_setup && on_page_setup(printer); }
    void show_error(QWidget*, const QString& text) override { errors.append(text); }
};

// A preview window over the three fake pages, optionally shown.
struct Preview {
    // Declared before window because the window is built from a reference to these pages; C++
    // builds members in declaration order and destroys the window first.
    FakePages pages = three_pages();
    PreviewWindow window{pages};
    // Finds the page view by type among the window's children; null if there is none, which the
    // tests check before use.
    PreviewPageView* view() { return window.findChild<PreviewPageView*>(); }
    // Returns whether the window got exposed, so checks on scroll positions and geometry run only
    // on a laid-out window.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Replaces the window's dialogs by a fake the test answers; the window owns it.
    FakeDialogs* fake_dialogs()
    {
        // The raw pointer is taken before ownership moves into the window, and stays usable while
        // the window keeps these dialogs.
        auto dialogs = std::make_unique<FakeDialogs>();
        FakeDialogs* fake = dialogs.get();
        window.set_dialogs(std::move(dialogs));
        return fake;
    }
};

// Where this machine's CUPS PDF queue writes: its "Out" and "AnonDirName" settings with
// ${HOME} as the job owner's home, and the usual places.
QStringList cups_pdf_folders()
{
    // Both the process's home path and the account's home from the password database are tried, as
    // the two can differ; duplicates are dropped at the end.
    QStringList homes{QDir::homePath()};
    // When getpwuid finds no entry, only the first home is used.
    if (const passwd* entry = getpwuid(getuid()))
        homes.append(QString::fromLocal8Bit(entry->pw_dir));
    // These folders are always searched; one that does not exist simply yields no files.
    QStringList folders{QStringLiteral("/var/spool/cups-pdf/ANONYMOUS"), QStringLiteral("/root/PDF")};
    // The default output pattern, expanded per home below; settings read from the configuration
    // are added after it.
    QStringList patterns{QStringLiteral("${HOME}/PDF")};
    // Without a readable configuration file only the defaults above are searched.
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        // MultilineOption lets ^ match at each line start, and only lines starting with Out or
        // AnonDirName after blanks match; e.g. "Out ${HOME}/PDF" captures "${HOME}/PDF" as group
        // 2, and a line starting with '#' does not match.
        const QRegularExpression setting(QStringLiteral("^\\s*(Out|AnonDirName)\\s+(\\S+)"), QRegularExpression::MultilineOption);
        for (auto it = setting.globalMatch(QString::fromLocal8Bit(conf.readAll())); it.hasNext();)
            patterns.append(it.next().captured(2));
    }
    // Each pattern is expanded once per home: with homes /root and /home/u, "${HOME}/PDF" gives
    // /root/PDF and /home/u/PDF, while a pattern without ${HOME} gives the same string twice.
    for (const QString& pattern : patterns)
        for (const QString& home : homes)
            folders.append(QString(pattern).replace(QStringLiteral("${HOME}"), home));
    // Removes the repeats made above, and the default folders when the configuration names them
    // again.
    folders.removeDuplicates();
    return folders;
}

// Absolute paths of the *.pdf files directly in each folder, not in subfolders; a set, so
// snapshots taken before and after printing can be compared.
QSet<QString> pdf_files_in(const QStringList& folders)
{
    QSet<QString> files;
    for (const QString& folder : folders)
        for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            files.insert(info.absoluteFilePath());
    return files;
}

}  // namespace

// QtTest runs each private slot as a test function, calling init before every one of them.
class TestReportOutput : public QObject {
    Q_OBJECT
private slots:
    void init();


    void print_to_pdf_printer_sets_paper_per_page();
    void print_to_missing_printer_fails_with_message();
    void print_reaches_default_cups_queue();

    void preview_navigates_pages();
    void preview_page_keys_and_escape();
    void preview_zooms();
    void preview_thumbnails();
    void preview_full_screen_toggle();
    void preview_draws_pages_on_grey_desk();
    void preview_export_actions_data();
    void preview_export_actions();
    void preview_export_error_is_shown();
    void preview_prints_through_dialog();
    void preview_page_setup_reprepares();
    void preview_prepares_again_on_the_reports_own_paper();
    void preview_edit_action_is_there_only_with_a_handler();

private:
    // One temporary directory for the whole run, shared by all test functions; files left by one
    // test stay until the object is destroyed.
    QTemporaryDir dir_;
    // Joins a name under the temporary directory; tests pass names inside a folder that does not
    // exist to make writing fail.
    QString path(const QString& name) const { return dir_.filePath(name); }
};

void TestReportOutput::init()
{
    // Runs before every test function, so an unusable temporary directory fails each test early
    // instead of at some later write.
    QVERIFY(dir_.isValid());
}

// ---------------------------------------------------------------------------------------------
// Printing

void TestReportOutput::print_to_pdf_printer_sets_paper_per_page()
{
    const FakePages pages = three_pages();
    // A high resolution PDF printer writes into the temporary directory, so no real printer is
    // needed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
    QString error;
    // The whole report is printed, and each PDF page must keep its own paper: the three fake pages
    // are A4 portrait, A4 landscape and A5 portrait.
    QVERIFY2(print_pages(pages, printer, error), qPrintable(error));
    check_pdf_pages(path(QStringLiteral("printed.pdf")), {a4_portrait, a4_landscape, a5_portrait});

    printer.setOutputFileName(path(QStringLiteral("second.pdf")));
    // The range arguments are zero-based page indices: 1 to 1 selects the second page, which is
    // the landscape A4 one.
    QVERIFY2(print_pages(pages, printer, error, 1, 1), qPrintable(error));
    check_pdf_pages(path(QStringLiteral("second.pdf")), {a4_landscape});

    // Writing into a folder that does not exist must fail, with a message naming the write
    // failure.
    printer.setOutputFileName(path(QStringLiteral("no such folder/x.pdf")));
    QVERIFY(!print_pages(pages, printer, error));
    QVERIFY2(error.contains(QStringLiteral("Cannot write")), qPrintable(error));

    printer.setOutputFileName(path(QStringLiteral("range.pdf")));
    // Indices 5 to 7 lie past the three pages, numbered 0 to 2, so printing must fail and give
    // some message.
    QVERIFY(!print_pages(pages, printer, error, 5, 7));
    QVERIFY(!error.isEmpty());
}

void TestReportOutput::print_to_missing_printer_fails_with_message()
{
    const FakePages pages = three_pages();
    QString error;
    // Two answers are accepted, because the message depends on whether the machine has any printer
    // at all.
    QVERIFY(!print_to_printer(pages, QStringLiteral("No Such Printer 4711"), error));
    QVERIFY2(error == QStringLiteral("No printer installed")
                 || error == QStringLiteral("The printer \"No Such Printer 4711\" is not installed"),
             qPrintable(error));

    // A printer object that names no printer at all.
    QPrinter printer;
    // A native printer with an empty name; the check below runs only if the printer really kept
    // the native format.
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QString());
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        QVERIFY(!print_pages(pages, printer, error));
        QCOMPARE(error, QStringLiteral("No printer installed"));
    }

    // Only on a machine without printers, since otherwise this would print to the real default
    // printer.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        QVERIFY(!print_to_default_printer(pages, error));
        QCOMPARE(error, QStringLiteral("No printer installed"));
    }
}

void TestReportOutput::print_reaches_default_cups_queue()
{
    // Only the PDF queue of the test run, chosen by name: never the machine's default printer.
    const QString name = qEnvironmentVariable("QURLEX_TEST_PRINTER");
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name))
        QSKIP("No print queue of the test run (scripts/test makes one with a PDF printer when run as root)");
    // The queue's make and model must mention PDF, so the job ends up as a file rather than on
    // paper.
    if (!QPrinterInfo::printerInfo(name).makeAndModel().contains(QStringLiteral("PDF"), Qt::CaseInsensitive))
        QSKIP("The test run's queue is not a PDF queue: not printing on paper");
    // PDFs already present are recorded first, so only a file made by this job counts.
    const QStringList folders = cups_pdf_folders();
    const QSet<QString> before = pdf_files_in(folders);
    const FakePages pages = three_pages();
    QString error;
    // The job name carries the process id; the search below accepts only new files whose path
    // contains it.
    const QString job = QStringLiteral("QurlexPrintTest%1").arg(QCoreApplication::applicationPid());
    QVERIFY2(print_to_printer(pages, name, error, job), qPrintable(error));
    QString printed;
    // Polls at most 100 times with 100 ms pauses, about ten seconds, stopping at the first new
    // file that matches the job name.
    for (int waited = 0; waited < 100 && printed.isEmpty(); ++waited) {
        const QSet<QString> now = pdf_files_in(folders);
        for (const QString& file : now)
            if (!before.contains(file) && file.contains(job))
                printed = file;
        if (printed.isEmpty())
            QTest::qWait(100);
    }
    QVERIFY2(!printed.isEmpty(), qPrintable(QStringLiteral("no PDF appeared in ") + folders.join(QStringLiteral(", "))));
    QTest::qWait(300);  // the queue may still be writing
    // The queue prints the whole job on one paper: the first page's.
    check_pdf_pages(printed, {a4_portrait, a4_portrait, a4_portrait});
    // Deletes the printed file so repeated runs do not fill the queue's folders.
    QFile::remove(printed);
}

// ---------------------------------------------------------------------------------------------
// Preview window

void TestReportOutput::preview_navigates_pages()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    auto* box = window.findChild<QSpinBox*>(QStringLiteral("PageNumberBox"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("PageCountLabel"));
    QVERIFY(box && label);
    // The label and the box count pages from one, while current_page counts from zero: a box value
    // of 2 is current page 1.
    QCOMPARE(label->text().trimmed(), QStringLiteral("of 3"));
    QCOMPARE(box->value(), 1);
    // Actions are found by object name, so renaming one in the window breaks these lookups.
    const auto trigger = [&](const char* name) { window.findChild<QAction*>(QLatin1String(name))->trigger(); };
    trigger("NextPageAction");
    QCOMPARE(window.current_page(), 1);
    QCOMPARE(box->value(), 2);
    trigger("LastPageAction");
    QCOMPARE(window.current_page(), 2);
    // Next on the last page stays on index 2, and Prior on the first stays on 0, as the following
    // checks show.
    trigger("NextPageAction");
    QCOMPARE(window.current_page(), 2);
    trigger("PriorPageAction");
    QCOMPARE(window.current_page(), 1);
    trigger("FirstPageAction");
    QCOMPARE(window.current_page(), 0);
    trigger("PriorPageAction");
    QCOMPARE(window.current_page(), 0);

    // Box value 3 selects index 2 and must scroll that page into view: page_rect is in content
    // coordinates, so the visible area is the viewport size placed at the scroll bar's value.
    box->setValue(3);
    QCOMPARE(window.current_page(), 2);
    auto* view = preview.view();
    QVERIFY(view);
    QVERIFY(view->page_rect(2).intersects(QRect(QPoint(0, view->verticalScrollBar()->value()), view->viewport()->size())));

    // Scrolling by hand moves the current page with it.
    view->verticalScrollBar()->setValue(0);
    QCOMPARE(window.current_page(), 0);
    QCOMPARE(box->value(), 1);
}

void TestReportOutput::preview_page_keys_and_escape()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    auto* view = preview.view();
    // Key presses on the view: Page Down and Page Up move one page, End and Home jump to the last
    // and first.
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(window.current_page(), 1);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(window.current_page(), 2);
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(window.current_page(), 1);
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(window.current_page(), 0);
    // In the page number box Page Down turns one page, not ten.
    QTest::keyClick(window.findChild<QSpinBox*>(QStringLiteral("PageNumberBox")), Qt::Key_PageDown);
    QCOMPARE(window.current_page(), 1);

    // The first Escape only leaves full screen and keeps the window; the second hides it.
    window.set_full_screen(true);
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!window.full_screen());
    QVERIFY(window.isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestReportOutput::preview_zooms()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    auto* view = preview.view();
    auto* zoom_box = window.findChild<QComboBox*>(QStringLiteral("ZoomBox"));
    QVERIFY(view && zoom_box);

    // Page width: the widest page (A4 landscape) fills the room across.
    QCOMPARE(window.zoom_mode(), PreviewWindow::ZoomMode::PageWidth);
    // Page 1 is the A4 landscape sheet, the widest of the three; a pixel of slack allows for
    // rounding.
    QVERIFY(qAbs(view->page_rect(1).width() - view->room().width()) <= 1);

    window.go_to_page(2);
    // Whole page fits the sheet into the room: neither side may exceed it, and at least one side
    // must touch it.
    window.set_zoom_mode(PreviewWindow::ZoomMode::WholePage);
    const QRect sheet = view->page_rect(2);
    QVERIFY(sheet.width() <= view->room().width() + 1 && sheet.height() <= view->room().height() + 1);
    QVERIFY(qAbs(sheet.height() - view->room().height()) <= 1 || qAbs(sheet.width() - view->room().width()) <= 1);
    QCOMPARE(zoom_box->currentText(), QStringLiteral("Whole page"));
    QCOMPARE(window.current_page(), 2);
    // Turning to a page of another paper fits that page.
    window.prior_page();
    // The landscape page must fit by the same rule after turning to it.
    const QRect landscape = view->page_rect(1);
    QVERIFY(landscape.width() <= view->room().width() + 1 && landscape.height() <= view->room().height() + 1);
    QVERIFY(qAbs(landscape.height() - view->room().height()) <= 1 || qAbs(landscape.width() - view->room().width()) <= 1);

    window.set_zoom_percent(100);
    QCOMPARE(window.zoom_percent(), 100);
    // At 100 % a page is drawn at its size in millimetres on the screen's logical resolution: 210
    // mm at 96 dpi is 210 / 25.4 * 96, about 794 pixels.
    QVERIFY(qAbs(view->page_rect(0).width() - qRound(210 / 25.4 * view->logicalDpiX())) <= 1);
    // Percentages are clamped to the range 50 to 400: 1000 becomes 400 and 10 becomes 50.
    window.set_zoom_percent(1000);
    QCOMPARE(window.zoom_percent(), 400);
    window.set_zoom_percent(10);
    QCOMPARE(window.zoom_percent(), 50);
    QCOMPARE(zoom_box->currentText(), QStringLiteral("50%"));

    // Ctrl+wheel steps through the zoom box's levels.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        // A vertical angle delta of 120 is one wheel notch; the event goes to the viewport, where
        // the view handles wheel input.
        QWheelEvent event(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    // From 50 %, one notch up with Ctrl gives 75 and the next 100, one notch down gives 75 again,
    // and a notch without Ctrl leaves the zoom alone.
    wheel(120, Qt::ControlModifier);
    QCOMPARE(window.zoom_percent(), 75);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(window.zoom_percent(), 100);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(window.zoom_percent(), 75);
    wheel(-120, Qt::NoModifier);
    QCOMPARE(window.zoom_percent(), 75);
    // Ten steps from 75 % stop at the top level, 400.
    window.zoom_by_steps(10);
    QCOMPARE(window.zoom_percent(), 400);
    QCOMPARE(zoom_box->currentText(), QStringLiteral("400%"));

    // Choosing in the zoom box; from a fitted zoom, a step goes to the next level.
    zoom_box->setCurrentIndex(zoom_box->findText(QStringLiteral("200%")));
    // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
    // test emits it by hand.
    emit zoom_box->activated(zoom_box->currentIndex());
    QCOMPARE(window.zoom_percent(), 200);
    QCOMPARE(window.zoom_mode(), PreviewWindow::ZoomMode::Percent);
    // Entry 0 of the box is the page width mode.
    emit zoom_box->activated(0);
    QCOMPARE(window.zoom_mode(), PreviewWindow::ZoomMode::PageWidth);
    const int fitted = window.zoom_percent();
    // One step from a fitted zoom must reach the next level above the fitted percentage, so the
    // zoom grows.
    window.zoom_by_steps(1);
    QVERIFY(window.zoom_percent() > fitted);
}

void TestReportOutput::preview_thumbnails()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    auto* list = window.findChild<QListWidget*>(QStringLiteral("ThumbnailList"));
    QVERIFY(list);
    // The list holds one item per page even while the thumbnails are hidden, and they start
    // hidden.
    QCOMPARE(list->count(), 3);
    QVERIFY(!window.thumbnails_visible());
    window.findChild<QAction*>(QStringLiteral("ThumbnailsAction"))->trigger();
    QVERIFY(window.thumbnails_visible());
    QVERIFY(list->isVisible());
    for (int row = 0; row < 3; ++row)
        QVERIFY(!list->item(row)->icon().isNull());
    // A landscape page gives a wide picture.
    const QSize landscape = list->item(1)->icon().availableSizes().value(0);
    QVERIFY(landscape.width() > landscape.height());
    // Page and thumbnail selection follow each other both ways: choosing row 2 turns to index 2,
    // and first_page moves the row back to 0.
    list->setCurrentRow(2);
    QCOMPARE(window.current_page(), 2);
    window.first_page();
    QCOMPARE(list->currentRow(), 0);
}

void TestReportOutput::preview_full_screen_toggle()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    auto* action = window.findChild<QAction*>(QStringLiteral("FullScreenAction"));
    action->trigger();
    QVERIFY(window.full_screen());
    // The action is checkable and mirrors the state, including a change made through
    // set_full_screen.
    QVERIFY(action->isChecked());
    action->trigger();
    QVERIFY(!window.full_screen());
    window.set_full_screen(true);
    QVERIFY(action->isChecked());
    window.findChild<QAction*>(QStringLiteral("CloseAction"))->trigger();
    QVERIFY(!window.isVisible());
}

void TestReportOutput::preview_draws_pages_on_grey_desk()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    // At 100 % on the first page, millimetres on the page turn into pixels through the logical
    // resolution alone.
    window.set_zoom_percent(100);
    window.first_page();
    auto* view = preview.view();
    const QImage shot = view->viewport()->grab().toImage();
    // page_rect is in content coordinates; subtracting the scroll values gives the sheet's place
    // in the grabbed viewport image.
    const QRect sheet = view->page_rect(0).translated(-view->horizontalScrollBar()->value(),
                                                      -view->verticalScrollBar()->value());
    // Pixels per millimetre, e.g. 96 / 25.4, about 3.78 at 96 dpi.
    const qreal px = view->logicalDpiX() / 25.4;
    const auto at_mm = [&](qreal x, qreal y) {
        return shot.pixel(sheet.left() + qRound(x * px), sheet.top() + qRound(y * px));
    };
    // Samples the fake first page at known millimetre points: its dark text, its bluish block and
    // a blank area.
    QVERIFY(is_dark(at_mm(20, 15)));
    QVERIFY(is_bluish(at_mm(50, 15)));
    QVERIFY(is_white(at_mm(100, 100)));
    // A pixel six pixels left of the sheet, clamped to the image edge, must be the grey desk,
    // neither white nor dark.
    const QRgb desk = shot.pixel(qMax(0, sheet.left() - 6), sheet.top() + 50);
    QVERIFY(!is_white(desk) && !is_dark(desk));
}

void TestReportOutput::preview_export_actions_data()
{
    // Columns: the action's object name, the name the fake dialog returns, the file expected on
    // disk, and the expected overwrite confirmation flag.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("confirm_overwrite");
    QTest::newRow("pdf") << "ExportPdfAction" << "out.pdf" << "out.pdf" << false;
    // A name without extension gets .pdf appended; PDF export is expected not to ask for overwrite
    // confirmation, the other formats are.
    QTest::newRow("pdf without extension") << "ExportPdfAction" << "plain" << "plain.pdf" << false;
    QTest::newRow("html") << "ExportHtmlAction" << "out.html" << "out.html" << true;
    // The image exports must produce a file named with an underscore and a number before the
    // extension, so the test looks for that name instead of the chosen one.
    QTest::newRow("gif") << "ExportGifAction" << "out.gif" << "out_3.gif" << true;
    QTest::newRow("jpeg") << "ExportJpegAction" << "out.jpg" << "out_2.jpg" << true;
}

void TestReportOutput::preview_export_actions()
{
    QFETCH(QString, action);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(bool, confirm_overwrite);
    Preview preview;
    PreviewWindow& window = preview.window;
    FakeDialogs* fake = preview.fake_dialogs();
    // The document name contains a slash, which the proposed file name must show as an underscore
    // followed by the extension's dot.
    window.set_document_name(QStringLiteral("Part 17/B"));
    fake->file_name = path(chosen);
    // The export runs at once through the fake dialog, so its result can be checked right after
    // triggering.
    window.findChild<QAction*>(action)->trigger();
    QVERIFY2(fake->errors.isEmpty(), qPrintable(fake->errors.join(QLatin1Char('\n'))));
    QVERIFY2(QFile::exists(path(written)), qPrintable(written));
    QCOMPARE(fake->last_confirm_overwrite, confirm_overwrite);
    QVERIFY2(QFileInfo(fake->last_proposed).fileName().startsWith(QStringLiteral("Part 17_B.")), qPrintable(fake->last_proposed));

    // Cancelling the file dialog writes nothing and says nothing.
    QFile::remove(path(written));
    // An empty name makes the fake answer like a cancelled dialog.
    fake->file_name.clear();
    window.findChild<QAction*>(action)->trigger();
    QVERIFY(!QFile::exists(path(written)));
    QVERIFY(fake->errors.isEmpty());
}

void TestReportOutput::preview_export_error_is_shown()
{
    Preview preview;
    PreviewWindow& window = preview.window;
    FakeDialogs* fake = preview.fake_dialogs();
    fake->file_name = path(QStringLiteral("no such folder/out.pdf"));
    // The missing folder makes the export fail: it returns false and shows exactly one message.
    QVERIFY(!window.export_report(ExportFormat::Pdf));
    QCOMPARE(fake->errors.size(), 1);
    QVERIFY2(fake->errors[0].contains(QStringLiteral("Cannot write")), qPrintable(fake->errors[0]));
}

void TestReportOutput::preview_prints_through_dialog()
{
    Preview preview;
    PreviewWindow& window = preview.window;
    FakeDialogs* fake = preview.fake_dialogs();
    const QString all = path(QStringLiteral("all.pdf"));
    fake->on_print = [&](QPrinter& printer) {
        // This first answer switches the window's printer to PDF output; the later answers rely on
        // the window keeping that printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(all);
        return true;
    };
    window.findChild<QAction*>(QStringLiteral("PrintAction"))->trigger();
    QVERIFY2(fake->errors.isEmpty(), qPrintable(fake->errors.join(QLatin1Char('\n'))));
    check_pdf_pages(all, {a4_portrait, a4_landscape, a5_portrait});

    const QString range = path(QStringLiteral("range.pdf"));
    fake->on_print = [&](QPrinter& printer) {
        printer.setOutputFileName(range);
        printer.setPrintRange(QPrinter::PageRange);
        // The dialog's range counts from one: pages 2 to 3 are the A4 landscape and A5 pages.
        printer.setFromTo(2, 3);
        return true;
    };
    window.print_report();
    check_pdf_pages(range, {a4_landscape, a5_portrait});

    const QString current = path(QStringLiteral("current.pdf"));
    fake->on_print = [&](QPrinter& printer) {
        printer.setOutputFileName(current);
        // Current page prints only the shown page, here the A5 one after last_page.
        printer.setPrintRange(QPrinter::CurrentPage);
        return true;
    };
    window.last_page();
    window.print_report();
    check_pdf_pages(current, {a5_portrait});

    // A cancelled dialog prints nothing.
    const QString cancelled = path(QStringLiteral("cancelled.pdf"));
    fake->on_print = [&](QPrinter& printer) {
        printer.setOutputFileName(cancelled);
        // Returning false is a cancel: no file and no error message.
        return false;
    };
    window.print_report();
    QVERIFY(!QFile::exists(cancelled));
    QVERIFY(fake->errors.isEmpty());
}

void TestReportOutput::preview_page_setup_reprepares()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    FakeDialogs* fake = preview.fake_dialogs();
    fake->on_page_setup = [](QPrinter& printer) {
        // The page setup answer switches the printer to A5 landscape with 5 mm margins.
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5)));
        return true;
    };

    // Without a way to prepare again, only the printer's paper changes.
    window.last_page();
    window.page_setup();
    QCOMPARE(window.page_count(), 3);
    QCOMPARE(window.printer().pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(window.printer().pageLayout().pageSize().id(), QPageSize::A5);

    // Receives the layout the window hands to the reprepare callback.
    std::optional<QPageLayout> asked;
    window.set_reprepare([&](const std::optional<QPageLayout>& layout) -> std::unique_ptr<ReportPages> {
        asked = layout;
        // Five pages of 210 by 148 mm, A5 landscape, replace the three fake pages.
        return std::make_unique<FakePages>(QList<QSizeF>(5, QSizeF(210, 148)));
    });
    window.page_setup();
    QVERIFY(asked.has_value());
    QCOMPARE(asked->pageSize().id(), QPageSize::A5);
    QCOMPARE(asked->orientation(), QPageLayout::Landscape);
    QCOMPARE(window.page_count(), 5);
    QCOMPARE(window.pages().page_size_mm(4), QSizeF(210, 148));
    QCOMPARE(window.findChild<QListWidget*>(QStringLiteral("ThumbnailList"))->count(), 5);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("PageCountLabel"))->text().trimmed(), QStringLiteral("of 5"));
    // Index 2 was shown before and still exists among five pages, so the window stays on it.
    QCOMPARE(window.current_page(), 2);
    window.last_page();
    QCOMPARE(window.current_page(), 4);

    // Preparing again that gives nothing keeps the pages shown.
    window.set_reprepare([](const std::optional<QPageLayout>&) { return std::unique_ptr<ReportPages>(); });
    window.page_setup();
    QCOMPARE(window.page_count(), 5);

    // A cancelled dialog does not prepare again.
    bool called = false;
    // With the dialog cancelled, the callback must not be called at all.
    window.set_reprepare([&](const std::optional<QPageLayout>&) {
        called = true;
        return std::unique_ptr<ReportPages>();
    });
    fake->on_page_setup = [](QPrinter&) { return false; };
    window.page_setup();
    QVERIFY(!called);
}

// After its template changed, the report is prepared again on its own paper (no layout), and the
// printer follows the new pages; a page setup made before does not carry over.
void TestReportOutput::preview_prepares_again_on_the_reports_own_paper()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    // With no reprepare callback set, preparing again returns false and keeps the pages given at
    // construction.
    QVERIFY(!window.prepare_again());  // nothing to prepare with
    QCOMPARE(&window.pages(), static_cast<const ReportPages*>(&preview.pages));

    // asked records each layout the callback receives; an empty next list makes the callback
    // return null.
    QList<std::optional<QPageLayout>> asked;
    QList<QSizeF> next{a5_portrait, a5_portrait};
    window.set_reprepare([&](const std::optional<QPageLayout>& layout) -> std::unique_ptr<ReportPages> {
        asked.append(layout);
        return next.isEmpty() ? nullptr : std::make_unique<FakePages>(next);
    });
    FakeDialogs* fake = preview.fake_dialogs();
    fake->on_page_setup = [](QPrinter& printer) {
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5)));
        return true;
    };
    // The page setup calls the callback with the A3 layout, giving the two A5 pages; last_page
    // then shows index 1.
    window.page_setup();
    window.last_page();

    next = {a4_landscape, a4_portrait, a5_portrait};
    // Preparing again passes no layout, and the printer takes the new first page's A4 landscape
    // instead of the A3 chosen before.
    QVERIFY(window.prepare_again());
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked[0].has_value());
    QVERIFY(!asked[1].has_value());
    QCOMPARE(window.page_count(), 3);
    QCOMPARE(window.pages().page_size_mm(0), a4_landscape);
    QCOMPARE(window.current_page(), 1);  // the page shown, where it still exists
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("PageCountLabel"))->text().trimmed(), QStringLiteral("of 3"));
    const QPageLayout printer_layout = window.printer().pageLayout();
    QCOMPARE(printer_layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(printer_layout.orientation(), QPageLayout::Landscape);

    // Nothing to show keeps the pages and the printer's paper.
    const ReportPages* shown = &window.pages();
    next.clear();
    // The callback returns null now, so preparing again fails and changes nothing.
    QVERIFY(!window.prepare_again());
    QCOMPARE(&window.pages(), shown);
    QCOMPARE(window.printer().pageLayout().orientation(), QPageLayout::Landscape);
}

void TestReportOutput::preview_edit_action_is_there_only_with_a_handler()
{
    Preview preview;
    QVERIFY(preview.show());
    PreviewWindow& window = preview.window;
    // The edit action exists from the start, just hidden until a handler is set.
    auto* edit = window.findChild<QAction*>(QStringLiteral("EditAction"));
    QVERIFY(edit);
    auto* tool_bar = window.findChild<QToolBar*>(QStringLiteral("PreviewToolBar"));
    QVERIFY(!edit->isVisible());
    QVERIFY(!tool_bar->widgetForAction(edit)->isVisible());
    edit->trigger();  // hidden and without a handler: nothing happens

    int calls = 0;
    // Setting a handler makes the action visible; the handler counts its calls.
    window.set_edit_handler([&calls] { ++calls; });
    QVERIFY(edit->isVisible());
    QWidget* button = tool_bar->widgetForAction(edit);
    QTRY_VERIFY(button->isVisible());  // the tool bar lays itself out again on its next turn
    QVERIFY(!edit->icon().isNull());
    QVERIFY(!edit->text().isEmpty());
    // A click on the tool bar button runs the handler once.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(calls, 1);

    // A handler that fails shows its error in the window and leaves it open.
    FakeDialogs* fake = preview.fake_dialogs();
    // The exception's message goes through the dialogs' show_error, and the window stays open.
    window.set_edit_handler([] { throw std::runtime_error("designer failed"); });
    edit->trigger();
    QCOMPARE(fake->errors, QStringList{"designer failed"});
    QVERIFY(window.isVisible());

    // An empty handler hides the action again, and the button disappears after the tool bar's next
    // layout.
    window.set_edit_handler({});
    QVERIFY(!edit->isVisible());
    QTRY_VERIFY(!button->isVisible());
}

// QTEST_MAIN creates the application object and runs the test slots; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestReportOutput)
#include "test_report_output.moc"
