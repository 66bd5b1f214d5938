// Page setup of the preview: the dialog opens on the report's own paper and margins, and OK
// without a change keeps them for the pages prepared again.

#include "report/ReportTestUtil.h"
#include "reportwindows/PreviewDialogs.h"
#include "reportwindows/PreviewWindow.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QTimer>
#include <QtTest>

using namespace report_test;

namespace {

// Answers the page setup with OK after noting what it was shown.
class OkDialogs : public SystemPreviewDialogs {
public:
    std::optional<QPageLayout> shown;
    bool page_setup_dialog(QWidget*, QPrinter& printer) override {
        shown = printer.pageLayout();
        return true;
    }
};

const QMarginsF template_margins(12, 15, 8, 20);  // left, top, right, bottom

std::shared_ptr<PreparedReport> report_with_margins() {
    const QByteArray xml = one_page(band("TfrxReportTitle", "T", 0, 30, memo("M", 0, 0, 200, 20, "Set-up sheet")))
                               .replace("LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\"",
                                        "LeftMargin=\"12\" RightMargin=\"8\" TopMargin=\"15\" BottomMargin=\"20\"");
    const PrepareResult r = prepare(xml);
    if (!r.pages) qFatal("%s", qPrintable(r.error));
    return r.pages;
}

bool same_margins(const QMarginsF& a, const QMarginsF& b) {
    return std::abs(a.left() - b.left()) < 0.01 && std::abs(a.top() - b.top()) < 0.01 &&
           std::abs(a.right() - b.right()) < 0.01 && std::abs(a.bottom() - b.bottom()) < 0.01;
}

}  // namespace

class TestPageSetup : public QObject {
    Q_OBJECT
private slots:
    void page_setup_keeps_the_report_margins();
    void system_dialog_shows_the_report_margins();
};

void TestPageSetup::page_setup_keeps_the_report_margins() {
    const auto pages = report_with_margins();
    QVERIFY(same_margins(pages->page_margins_mm(0), template_margins));
    PreviewWindow window(*pages);
    auto* dialogs = new OkDialogs;
    window.set_dialogs(std::unique_ptr<PreviewDialogs>(dialogs));
    std::optional<QPageLayout> asked;
    window.set_reprepare([&](const std::optional<QPageLayout>& layout) -> std::unique_ptr<ReportPages> {
        asked = layout;
        return std::make_unique<PreparedReport>(*pages);
    });
    window.page_setup();
    QVERIFY(dialogs->shown.has_value());
    QVERIFY(same_margins(dialogs->shown->margins(QPageLayout::Millimeter), template_margins));
    QCOMPARE(dialogs->shown->pageSize().id(), QPageSize::A4);
    QVERIFY(asked.has_value());
    QVERIFY(same_margins(asked->margins(QPageLayout::Millimeter), template_margins));
    QCOMPARE(asked->fullRect(QPageLayout::Millimeter).size().toSize(), QSize(210, 297));
}

// Qt's own page setup dialog, as the user meets it: its margin boxes hold the report's margins.
void TestPageSetup::system_dialog_shows_the_report_margins() {
    const auto pages = report_with_margins();
    PreviewWindow window(*pages);
    QList<double> shown;
    QTimer::singleShot(0, [&shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        for (const char* name : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"}) {
            auto* box = dialog->findChild<QDoubleSpinBox*>(QLatin1String(name));
            shown.append(box ? box->value() : -1);
        }
        dialog->close();
    });
    window.page_setup();
    if (shown.isEmpty()) QSKIP("the system's page setup dialog did not open here");
    QCOMPARE(shown, (QList<double>{12, 15, 8, 20}));  // millimetres, the dialog's unit for A4
}

QTEST_MAIN(TestPageSetup)
#include "test_page_setup.moc"
