#include "app/StartUp.h"

#include "app/AboutUnit.h"
#include "app/AppStyle.h"
#include "app/MainUnit.h"
#include "app/MyAppData.h"
#include "app/MymessageFMX.h"
#include "app/ProgramSettings.h"
#include "editor/DataLinkUnit.h"
#include "editor/RulePreview.h"
#include "editor/SettingsUnit.h"
#include "store/DataUnit.h"
#include "store/ExportSettingsUnit.h"
#include "store/Guard.h"
#include "store/NewFormatUnit.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace qurlex {

namespace {

PlainMessage plain_message;

void show_message_box(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, product_name, text, QMessageBox::Ok);
    box.exec();
}

// The command-line job, run by the format window at the end of its creation: it drives the
// main window's file name and its Preview and Print actions, then asks the program to end.
void run_job_on_main_window(TSettingsForm&)
{
    TMainForm* main = MainForm;
    if (!main)
        return;
    BatchJob job;
    job.set_file_name = [main](const QString& name) { main->FilenameEdit->setText(name); };
    job.preview = [main] { main->PreviewButtonClick(); };
    job.print = [main] { main->PrintButtonClick(); };
    run_command_line_job(job);
}

// Runs one creation step; a failure is shown plainly and ends the start-up.
template <typename Step>
bool create_step(Step&& step)
{
    try {
        step();
        return true;
    } catch (const DataError& e) {
        show_plain_message(e.text());
    } catch (const std::exception& e) {
        show_plain_message(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

}  // namespace

QurlexApplication::QurlexApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(product_name);
}

bool QurlexApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DataError& e) {
        report_uncaught_exception(e.text());
    } catch (const std::exception& e) {
        report_uncaught_exception(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report_uncaught_exception(QStringLiteral("Unexpected error"));
    }
    return false;
}

void report_uncaught_exception(const QString& text)
{
    try {
        LocalMessage(text, QString(), 0);
    } catch (...) {
        // Nothing is left to report with; dropping the event is all that can be done.
    }
}

QString missing_database_text(const QString& database_file)
{
    return QStringLiteral("Database file not found\r\n") + database_file;
}

PlainMessage set_plain_message(PlainMessage show)
{
    PlainMessage previous = std::move(plain_message);
    plain_message = std::move(show);
    return previous;
}

void show_plain_message(const QString& text)
{
    if (plain_message)
        plain_message(text);
    else
        show_message_box(text);
}

ProgramWindows::ProgramWindows() = default;

ProgramWindows::~ProgramWindows()
{
    about_box.reset();
    main_form.reset();
    data_module.reset();
}

bool create_program(ProgramWindows& windows, const QStringList& parameters)
{
    user_data_path = GetMyAppData();
    const QString database_file = user_data_path + QString(schema::kDatabaseFile);
    database_found = QFileInfo::exists(database_file);
    if (!database_found) {
        show_plain_message(missing_database_text(database_file));
        return false;
    }
    install_gui_messenger();

    // The windows, each once, in this order: the main window opens the tables of the data
    // module; the format window reads the main window's format list and style book.
    const bool created =
        create_step([&] {  // 1. DataModule1
            windows.data_module = std::make_unique<TDataModule1>(nullptr, user_data_path);
            DataModule1 = windows.data_module.get();
        })
        && create_step([&] {  // 2. MainForm: the first window, so the application's main window
            windows.main_form = std::make_unique<TMainForm>(parameters);
            install_gui_messenger(windows.main_form.get());
        })
        && create_step([&] {  // 3. DataLinkForm: a child of MainForm, dies with it
            DataLinkForm = new TDataLinkForm(windows.main_form.get());
        })
        && create_step([&] {  // 4. SettingsForm: loads the current format, then runs a command-line job
            TSettingsForm::command_line_job = run_job_on_main_window;
            windows.settings_form = new TSettingsForm(windows.main_form.get());
            install_rule_preview(*windows.settings_form);
        })
        && create_step([&] {  // 5. NewFormat
            windows.new_format = new TNewFormat(windows.main_form.get());
            NewFormat = windows.new_format;
        })
        && create_step([&] {  // 6. AboutBox
            windows.about_box = std::make_unique<TAboutBox>();
            windows.main_form->AboutBox = windows.about_box.get();
        })
        && create_step([&] {  // 7. ImportExportForm
            windows.import_export = new TImportExportForm(windows.main_form.get());
        });
    return created;
}

int run_program(QApplication& app)
{
    apply_app_style(app);
    ProgramWindows windows;
    if (!create_program(windows, app.arguments().mid(1)))
        return 1;
    // A command-line job has run by now (the format window runs it at the end of its creation)
    // and its main window never comes on screen. The end is asked for here as well, so a job
    // that never ran, because the format window's creation failed before it, cannot leave an
    // invisible program behind.
    if (batch_mode)
        request_program_end();
    else
        windows.main_form->show();
    return app.exec();
}

}  // namespace qurlex
