// The format window's buttons that do more than edit a rule: the two report buttons, which run
// the extraction over the test text in the memo, the report, test file and picture folder
// choosers, "Save File As...", help, the exchange dialog and the two DataLink buttons.

#include "formatwindow/FormatWindow.h"

#include "extraction/ResultTables.h"
#include "files/FilePaths.h"
#include "formatwindow/DataLinkDialog.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "windows/ExchangeDialog.h"
#include "windows/FileDialogs.h"
#include "windows/MainWindow.h"
#include "windows/ReportOutput.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace qurlex {

namespace {

// The memo is the NC source while a report button's handler runs, and never after it: the
// flag is cleared on every way out, a refusal or an exception included.
class TestTextSource {
public:
    TestTextSource() { editor_is_source = true; }
    ~TestTextSource() { editor_is_source = false; }
    TestTextSource(const TestTextSource&) = delete;
    TestTextSource& operator=(const TestTextSource&) = delete;
};

MainWindow& main_form()
{
    if (!the_main_window)
        throw DataError(QStringLiteral("The main window does not exist"));
    return *the_main_window;
}

// The template named by the report file edit, resolved against the data folder; the empty text
// after a refusal: "No report file defined" for an empty name, "Cannot find report file" for a
// name without a file (the detail is the full name, followed by the hint when with_hint).
QString report_template(const QString& shown, bool with_hint)
{
    const QString hint = QStringLiteral("Enter report file name");
    const QString path = fix_path(shown, user_data_path);
    if (path.isEmpty()) {
        LocalMessage(QStringLiteral("No report file defined"), hint, 0);
        return QString();
    }
    if (!QFileInfo(path).isFile()) {
        LocalMessage(QStringLiteral("Cannot find report file"), with_hint ? path + QStringLiteral("\r\n") + hint : path, 0);
        return QString();
    }
    return path;
}

}  // namespace

void FormatWindow::EditReportButtonClick()
{
    TestTextSource source;
    check_for_change();
    reset_all_tables();
    // The designer opens also when the run produced nothing (an empty memo, say).
    main_form().print_sheet(QString());
    const QString path = report_template(ReportFile->text(), false);
    if (path.isEmpty())
        return;
    ReportComponent& component = report_component();
    component.document_name = QFileInfo(path).completeBaseName();
    component.LoadFromFile(path);
    show_report_designer(component, path, this);
}

void FormatWindow::PreviewReportButtonClick()
{
    TestTextSource source;
    check_for_change();
    if (report_template(ReportFile->text(), true).isEmpty())
        return;
    MainWindow& main = main_form();
    main.FilenameEdit->setText(fix_path(TestFile->text(), user_data_path));
    main.FileNameRadio->setChecked(true);
    main.PreviewButtonClick();
}

void FormatWindow::ReportFilesButtonClick()
{
    const QString chosen = OpenFileDialog(QStringLiteral("fr3"), QStringLiteral("fr3"), last_report_folder);
    if (chosen.isEmpty())
        return;
    ReportFile->setText(chosen);
    file_settings_changed = true;
}

// The file is read before anything changes, so a file that cannot be read leaves the memo and
// the format's test file as they were. Unsaved changes in the memo are replaced without a
// question.
void FormatWindow::LoadTestNCButtonClick()
{
    const QString chosen = OpenFileDialog(QString(), QString(), last_test_folder);
    if (chosen.isEmpty())
        return;
    if (!load_editor(chosen))  // also remembers the folder in last_test_folder
        return;
    TestFile->setText(chosen);
    MyEditor->SetModified(false);
    file_settings_changed = true;
}

// The saved copy does not become the format's test file.
void FormatWindow::SaveTestFileClick()
{
    const QString chosen = SaveFileDialog(QStringLiteral("*"), QStringLiteral("nc"), TestFile->text());
    if (chosen.isEmpty())
        return;
    if (QFileInfo::exists(chosen) && LocalMessage(QStringLiteral("File exists. Overwrite?"), chosen, 1) != mrYes)
        return;
    save_editor(chosen);
}

void FormatWindow::PicturePathButtonClick()
{
    const QString folder = get_folder();
    if (folder.isEmpty())
        return;
    DefaultPicturePath->setText(fix_path(folder, QString()));
    format_config_changed = true;
    check_for_change();
}

void FormatWindow::HelpButtonClick()
{
    show_help_file();
}

// After an import the dialog reloads this window itself.
void FormatWindow::ExportButtonClick()
{
    if (the_exchange_dialog)
        the_exchange_dialog->exec();
}

// Both DataLink buttons: Tag 1 the shown tool item, Tag 2 the shown single item; any other Tag
// opens the dialog empty. When the dialog closes, a named item is saved at once, so its button
// shows the stored data link rather than what was stored before; a slot without a name keeps
// the holder for the item that is named there next.
void FormatWindow::DataLinkToolButtonClick(QObject* Sender)
{
    const auto* button = qobject_cast<const TagButton*>(Sender);
    const int tag = button ? button->Tag : 0;
    QString name;
    QString holder;
    if (tag == 1) {
        name = ToolDescription->text();
        holder = DataLinkToolButton->TagString;
    } else if (tag == 2) {
        name = SingleDescription->text();
        holder = DataLinkSingleButton->TagString;
    }
    open_data_link_dialog(tag, name, holder);
    if (!make_field(name).isEmpty())
        check_for_change();
}

}  // namespace qurlex
