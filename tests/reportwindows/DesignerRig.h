/*
 * Supplies the designer tests with mouse helpers, a prepare wrapper with a fixed clock, and the
 * DesignerRig base class whose init and cleanup slots QtTest runs around each test. init writes
 * the sample sheet into a new temporary home, builds the data sources and clears what was
 * recorded. open_sample must come after init, because it reads dir_ and sample_path_. The dialogs
 * it installs read save_as_answer_ and save_answer_ and fill errors_, previews_, preview_lines_
 * and save_questions_, which tests set and inspect.
 */
#pragma once
// The designer tests' rig: a set-up sheet written to a throw-away home folder, three small
// datasets, and the designer window opened on the sheet with its dialogs answered by the test
// (what Save As and the question about unsaved changes answer) and recorded (errors shown,
// previews run) afresh for each test of the classes that derive from it.

#include "DesignerTestUtil.h"
#include "report/FakeDataSource.h"
#include "report/ReportEngine.h"
#include "reportwindows/DesignerWindow.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace designer_test {

// A set-up sheet as another program saved it: decimal commas, a designer-only page attribute,
// an attribute and a child element this program does not know.
inline const char* const sample_xml = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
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

// The event carries `at` in widget coordinates and its global point. Its button is always
// LeftButton and the held buttons are as given. sendEvent delivers it before returning.
inline void send_mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// A left-button press, four moves and a release, as the user drags the mouse from `from` to `to`.
inline void drag(QWidget* w, QPointF from, QPointF to) {
    send_mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The moves go in quarter steps: from (0,0) to (40,20) they land at (10,5), (20,10), (30,15)
    // and (40,20), and the release at `to` holds no button.
    for (int step = 1; step <= 4; ++step)
        send_mouse(w, QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton);
    send_mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The template prepared at a fixed date and time, with pictures looked up in `dir`.
inline PrepareResult prepare(const ReportTemplate& r, const QList<const ReportDataSource*>& data, const QString& dir = {}) {
    PrepareOptions options;
    options.base_dir = dir;
    // A fixed "now" keeps dates and times in the prepared pages the same on every run.
    options.now = QDateTime(QDate(2024, 5, 17), QTime(9, 30));
    return prepare_report(std::make_shared<const ReportTemplate>(r), data, options);
}

class DesignerRig : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        // HOME points into the temporary folder, so nothing the window writes under the home
        // folder outlives the test. A failed QVERIFY here fails the test about to run.
        qputenv("HOME", dir_->path().toUtf8());
        sample_path_ = dir_->filePath(QStringLiteral("setup.fr3"));
        QFile file(sample_path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sample_xml);
        file.close();
        single_ = std::make_unique<FakeDataSource>(QStringLiteral("Single Table"), QStringList{"NCFileName", "PROGRAM"},
                                              QList<QStringList>{{"O1001.NC", "O1001"}});
        // The field names match the TOOL_NO and DESCRIPTION fields used in the sample's master
        // band.
        tool_ = std::make_unique<FakeDataSource>(QStringLiteral("Tool Table"), QStringList{"TOOL_NO", "DESCRIPTION", "SPEED"},
                                            QList<QStringList>{{"1", "12MM DRILL", "800"}, {"2", "10MM END MILL", "2400"},
                                                               {"7", "CHAMFER", "1500"}});
        list_ = std::make_unique<FakeDataSource>(QStringLiteral("List Table"), QStringList{"COMMENTS"},
                                            QList<QStringList>{{"CHECK CLAMPS"}});
        // These records are cleared for each test; save_answer_ is not reset here.
        save_as_answer_.clear();
        errors_.clear();
        previews_ = 0;
        preview_lines_.clear();
        save_questions_ = 0;
    }

    void cleanup() {
        // The window is destroyed before the folder, so it is gone before its files are removed.
        window_.reset();
        dir_.reset();
    }

protected:
    QList<const ReportDataSource*> data() const { return {single_.get(), tool_.get(), list_.get()}; }

    // Any earlier window is replaced. Save As returns save_as_answer_, which is empty unless the
    // test sets it. A picture is always looked for at pics/tool.png in the temporary folder, and a
    // colour choice always gives red.
    DesignerWindow* open_sample() {
        window_ = std::make_unique<DesignerWindow>(data());
        DesignerDialogs dialogs;
        dialogs.save_file_name = [this](QWidget*, const QString&) { return save_as_answer_; };
        dialogs.open_picture_file = [this](QWidget*, const QString&) { return dir_->filePath(QStringLiteral("pics/tool.png")); };
        dialogs.choose_color = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(255, 0, 0)); };
        dialogs.ask_save_changes = [this](QWidget*) { ++save_questions_; return save_answer_; };
        dialogs.show_error = [this](QWidget*, const QString& text, const QString&) { errors_.append(text); };
        dialogs.show_preview = [this](QWidget*, const ReportPages& pages, const QString&) {
            ++previews_;
            // Memo texts are collected only when the pages are a PreparedReport, and only from
            // memo items.
            if (const auto* prepared = dynamic_cast<const PreparedReport*>(&pages))
                for (const PreparedPage& page : prepared->pages())
                    for (const PreparedItem& item : page.items)
                        if (item.kind == PreparedItem::Kind::Memo) preview_lines_.append(item.text);
        };
        window_->set_dialogs(dialogs);
        // qFatal stops the whole run, not just the current test, when the sample cannot be opened
        // or shown.
        if (!window_->open_template(sample_path_)) qFatal("the sample template does not open");
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get())) qFatal("the designer is not shown");
        return window_.get();
    }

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

}  // namespace designer_test
