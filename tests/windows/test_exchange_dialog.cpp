// The "Import/Export" dialog: captions, the overwrite question, the hour-glass while
// importing, and what stays open or closes.

#include "store/ExchangeFixture.h"

#include "store/IniFile.h"
#include "windows/ExchangeDialog.h"
#include "windows/FileDialogs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::test;

namespace {

// Records each load of the format window and the cursor shown while it ran.
class CursorWatchingView : public FormatWindowView {
public:
    // Every item kind gets the same dropdown, because these tests never look at item contents.
    Dropdown& item_dropdown(ItemKind) override { return dropdown; }
    ItemControls item_controls(ItemKind) const override { return {}; }
    FormatConfigControls config_controls() const override { return {}; }
    QString test_file() const override { return QString(); }
    QString report_file() const override { return QString(); }
    // Each reload is counted, and whether the wait cursor was overridden at that moment is
    // recorded, so tests can see the hour-glass was up during the reload.
    void fill_everything() override
    {
        ++fills;
        // overrideCursor is null when no override is active, so the result is false when there is
        // no override.
        const QCursor* cursor = QApplication::overrideCursor();
        busy_while_filling = cursor && cursor->shape() == Qt::WaitCursor;
    }
    void show_window() override {}
    StringDropdown dropdown;
    int fills = 0;
    bool busy_while_filling = false;
};

// Writes the bytes raw, replacing any earlier content, so tests control the exact contents of the
// exchange file.
void write_text(const QString& file, const QByteArray& text)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An unreadable file gives an empty array, which then fails the comparison that follows.
QByteArray read_bytes(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

class TestExchangeDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controls_and_captions();
    void export_cancelled_changes_nothing();
    void export_overwrite_answered_no_keeps_file();
    void export_overwrite_answered_yes_replaces_file();
    void import_shows_hourglass_and_reloads();
    void import_refused_keeps_dialog_open();
    void import_failure_restores_cursor();

private:
    void choose_file(const QString& file);
    std::unique_ptr<ExchangeFixture> fx;
    std::unique_ptr<RecordingMessenger> messages;
    std::unique_ptr<ExchangeDialog> dialog;
    CursorWatchingView editor;
    QList<FileDialogRequest> requests;
    QString chosen;
};

void TestExchangeDialog::init()
{
    // The fixture comes first because the dialog built at the end reads its selected format.
    fx = std::make_unique<ExchangeFixture>();
    messages = std::make_unique<RecordingMessenger>();
    // A fresh view resets the reload counter and the cursor flag left by the previous test.
    editor = CursorWatchingView();
    // format_view is pointed at the watching view so that a reload after import reaches it.
    format_view = &editor;
    requests.clear();
    chosen.clear();
    // Every file dialog request is recorded and answered with `chosen`; since it starts empty, a
    // test that chooses nothing behaves like a cancelled dialog.
    set_file_dialog_runner([this](const FileDialogRequest& request) {
        requests << request;
        return chosen;
    });
    // One format, "Mill 'A'", gets the report file a.fr3 and one tool row and is made current; the
    // export and import tests check these values.
    fx->add_format(QStringLiteral("Mill 'A'"), {{QStringLiteral("ReportFile"), QStringLiteral("a.fr3")}});
    fx->insert(QString(schema::kToolSettings), QStringLiteral("Mill 'A'"),
               {{QStringLiteral("Description"), QStringLiteral("T")}, {QStringLiteral("ReportField"), QStringLiteral("T")},
                {QStringLiteral("SeqOrder"), 1}});
    fx->select(QStringLiteral("Mill 'A'"));
    dialog = std::make_unique<ExchangeDialog>();
    // The dialog is shown here because showing is what fills the captions with the current
    // format's name.
    dialog->show();
}

void TestExchangeDialog::cleanup()
{
    // Teardown runs in reverse: the dialog goes before the runner, view and messenger it uses, and
    // the fixture goes last.
    dialog.reset();
    set_file_dialog_runner(FileDialogRunner());
    format_view = nullptr;
    messages.reset();
    fx.reset();
    // No test may leave an override cursor behind, whether the import succeeded or failed.
    QVERIFY(!QApplication::overrideCursor());
}

void TestExchangeDialog::choose_file(const QString& file)
{
    chosen = file;
}

void TestExchangeDialog::controls_and_captions()
{
    // The global the_exchange_dialog points at the instance under test; a second instance built
    // later does not replace it.
    QCOMPARE(the_exchange_dialog, dialog.get());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import/Export"));
    QCOMPARE(dialog->size(), QSize(340, 264));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("Export to file"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("Button2"))->text(), QStringLiteral("Import from file"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("Button3"))->text(), QStringLiteral("Close"));
    QCOMPARE(dialog->TitleLabel->text(), QStringLiteral("Import / Export Settings"));
    QCOMPARE(dialog->TitleLabel->font().pointSize(), 16);
    // Shown: the captions name the current format.
    QCOMPARE(dialog->Label3->text(), QStringLiteral("Export Mill 'A' format"));
    QCOMPARE(dialog->Label4->text(), QStringLiteral("Import to Mill 'A' format"));
    fx->add_format(QStringLiteral("Lathe"));
    fx->select(QStringLiteral("Lathe"));
    // Changing the format while the dialog is open does not update the captions; FormActivate is
    // called directly to refresh them.
    dialog->FormActivate();
    QCOMPARE(dialog->Label3->text(), QStringLiteral("Export Lathe format"));
    QCOMPARE(dialog->Label4->text(), QStringLiteral("Import to Lathe format"));
    ExchangeDialog fresh;
    // A dialog that was never shown keeps its placeholder caption.
    QCOMPARE(fresh.Label3->text(), QStringLiteral("---"));
    QCOMPARE(the_exchange_dialog, dialog.get());
}

void TestExchangeDialog::export_cancelled_changes_nothing()
{
    // `chosen` is empty, so the save request is cancelled: exactly one request is made, in the
    // data folder with suffix "ini", no message is shown, and the dialog stays open.
    dialog->Button1->click();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().mode, FileDialogRequest::Mode::Save);
    QCOMPARE(requests.first().folder, fx->data.path());
    QCOMPARE(requests.first().default_suffix, QStringLiteral("ini"));
    QVERIFY(messages->messages.isEmpty());
    QVERIFY(dialog->isVisible());
}

void TestExchangeDialog::export_overwrite_answered_no_keeps_file()
{
    const QString file = fx->data.file(QStringLiteral("old.ini"));
    write_text(file, "[Config]\nReportFile=old\n");
    choose_file(file);
    // The overwrite question is kind 1, for which the recording messenger would answer Yes by
    // default, so No is set explicitly.
    messages->answer = mrNo;
    dialog->Button1->click();
    QCOMPARE(messages->texts(), QStringList({QStringLiteral("File exists. Overwrite?")}));
    QCOMPARE(messages->messages.first().detail, QString());
    QCOMPARE(messages->messages.first().kind, 1);
    QCOMPARE(read_bytes(file), QByteArray("[Config]\nReportFile=old\n"));
    QVERIFY(dialog->isVisible());
}

void TestExchangeDialog::export_overwrite_answered_yes_replaces_file()
{
    const QString file = fx->data.file(QStringLiteral("old.ini"));
    write_text(file, "[Config]\nReportFile=old\n[Tool9]\nDescription=old\n");
    choose_file(file);
    messages->answer = mrYes;
    // With Yes the old file is replaced in full: its Tool9 section disappears, the one tool row
    // becomes Tool1, and the dialog then closes with Rejected as its result.
    dialog->Button1->click();
    IniFile doc(file);
    QCOMPARE(doc.ReadString(QStringLiteral("Config"), QStringLiteral("ReportFile"), QString()), QStringLiteral("a.fr3"));
    QVERIFY(doc.SectionExists(QStringLiteral("Tool1")));
    QVERIFY(!doc.SectionExists(QStringLiteral("Tool9")));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestExchangeDialog::import_shows_hourglass_and_reloads()
{
    const QString file = fx->data.file(QStringLiteral("in.ini"));
    // Count=0 under ToolCount makes the import empty the format's tool rows; the Config section
    // carries the new report file.
    write_text(file, "[Config]\nReportFile=imported.fr3\n[ToolCount]\nCount=0\n");
    choose_file(file);
    dialog->Button2->click();
    QCOMPARE(requests.first().mode, FileDialogRequest::Mode::Open);
    QCOMPARE(requests.first().folder, fx->data.path());
    QVERIFY(messages->messages.isEmpty());
    QCOMPARE(editor.fills, 1);
    // The format window reloads exactly once while the wait cursor is up, and the cursor is
    // restored afterwards.
    QVERIFY(editor.busy_while_filling);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(fx->rows(QString(schema::kFormatSettings), QStringLiteral("Mill 'A'")).value(0).value(QStringLiteral("ReportFile")).toString(),
             QStringLiteral("imported.fr3"));
    QCOMPARE(fx->count(QString(schema::kToolSettings), QStringLiteral("Mill 'A'")), 0);
    QVERIFY(!dialog->isVisible());
}

void TestExchangeDialog::import_refused_keeps_dialog_open()
{
    const QString file = fx->data.file(QStringLiteral("notes.ini"));
    // A file with only a [Notes] section is refused with one message; nothing reloads, the tool
    // row stays, and the dialog stays open.
    write_text(file, "[Notes]\nx=1\n");
    choose_file(file);
    dialog->Button2->click();
    QCOMPARE(messages->texts(), QStringList({QStringLiteral("Not a settings file")}));
    QCOMPARE(editor.fills, 0);
    QCOMPARE(fx->count(QString(schema::kToolSettings), QStringLiteral("Mill 'A'")), 1);
    QVERIFY(dialog->isVisible());
}

void TestExchangeDialog::import_failure_restores_cursor()
{
    const QString file = fx->data.file(QStringLiteral("in.ini"));
    write_text(file, "[Config]\n[ListCount]\nCount=1\n[List1]\nDescription=L\nSeqOrder=1\n");
    QSqlQuery q(fx->module.SettingsConnection());
    // The trigger aborts every insert into ListSettings with its own text, so the import fails
    // partway and the test can find that text in the single message shown.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER fail_list BEFORE INSERT ON ListSettings "
                                  "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END")));
    choose_file(file);
    dialog->Button2->click();
    QCOMPARE(messages->messages.size(), 1);
    QVERIFY(messages->messages.first().text.contains(QStringLiteral("disk on fire")));
    // Even on failure the cursor is restored, the window is not reloaded, the tool row survives,
    // and the dialog stays open.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(editor.fills, 0);
    QCOMPARE(fx->count(QString(schema::kToolSettings), QStringLiteral("Mill 'A'")), 1);
    QVERIFY(dialog->isVisible());
}

QTEST_MAIN(TestExchangeDialog)
#include "test_exchange_dialog.moc"
