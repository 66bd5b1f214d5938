#pragma once
// The program's start: the application object with its last-resort exception net, the data
// folder, the settings database check and the creation of every window, once and in order.

#include <QApplication>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace qurlex {

class AboutBox;
class SettingsTables;
class ExchangeDialog;
class MainWindow;
class NewFormatDialog;
class FormatWindow;

// The application object. notify() is the last net: an exception that escaped an event handler
// (every handler runs guarded, so this means a fault) is shown as a message and the event is
// dropped; it never reaches Qt's event loop.
class QurlexApplication : public QApplication {
    Q_OBJECT
public:
    QurlexApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the text of an exception that reached the application object.
void report_uncaught_exception(const QString& text);

// The exit status of a command-line job: the first message the job gave decides it. Every
// message of a job is also written to standard error.
enum JobExitCode {
    job_ok = 0,
    job_failed = 1,           // start-up failed, or an error of another kind
    job_bad_arguments = 2,    // an unknown parameter, no NC file name, no format chosen
    job_not_found = 3,        // the NC file, the format, the report template, a DSN file or the database
    job_output_failed = 4,    // the report could not be prepared or printed
};

// "Database file not found", CR LF, the full path of the missing file.
QString missing_database_text(const QString& database_file);

// A plain message box for the time before the main window exists. Tests replace it (an empty
// function restores the QMessageBox). Returns the previous one.
using PlainMessage = std::function<void(const QString& text)>;
PlainMessage set_plain_message(PlainMessage show);
void show_plain_message(const QString& text);

// Every window of the program, created once by create_program and destroyed in reverse order
// (the windows before the data module). Windows parented to the main window die with it.
struct ProgramWindows {
    std::unique_ptr<SettingsTables> data_module;  // settings_tables
    std::unique_ptr<MainWindow> main_form;       // the_main_window
    QPointer<FormatWindow> settings_form;      // the_format_window, a child of the_main_window
    QPointer<NewFormatDialog> new_format;            // the_new_format_dialog, a child of the_main_window
    std::unique_ptr<AboutBox> about_box;       // about_box: no parent, it keeps its own look
    QPointer<ExchangeDialog> import_export;  // the_exchange_dialog, a child of the_main_window
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;
};

// Start-up after the application object exists: sets user_data_path, app_version and
// database_found, checks the settings database and creates the windows; the main window reads
// the command-line parameters (without the program name). False when the program
// must end: the database is missing (nothing is created, not even the data folder) or cannot be
// opened or read; the plain message has then been shown.
bool create_program(ProgramWindows& windows, const QStringList& parameters = {});

// The whole program: look, start-up, the main window shown, the event loop. Returns the exit
// code: 1 when start-up refused to go on; for a command-line job its JobExitCode.
int run_program(QApplication& app);

}  // namespace qurlex
