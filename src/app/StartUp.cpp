#include "app/StartUp.h"

#include "formatwindow/DataLinkDialog.h"
#include "formatwindow/FormatWindow.h"
#include "formatwindow/RulePreview.h"
#include "store/DataFolder.h"
#include "store/Guard.h"
#include "store/ProgramSettings.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "windows/AboutBox.h"
#include "windows/AppStyle.h"
#include "windows/ExchangeDialog.h"
#include "windows/MainWindow.h"
#include "windows/MessageBox.h"
#include "windows/NewFormatDialog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>

namespace qurlex {

namespace {

PlainMessage plain_message;

// ---- The command-line job's messages and exit status ----------------------------------------

// Every message of a command-line job also goes to standard error, and the first one decides
// the job's exit status. A print job runs unattended: its messages are never shown as boxes (a
// box would wait for a person who is not there); a preview job shows them as an interactive run
// does.
struct MessageClass {
    const char* text;  // the message's headline, or its detail where the headline is a name
    bool by_detail;
    int exit_code;
};

constexpr MessageClass kMessageClasses[] = {
    {"Need Filename", false, job_bad_arguments},
    {"Need File Name", false, job_bad_arguments},
    {"No Filename", false, job_bad_arguments},
    {"Need to choose format", false, job_bad_arguments},
    {"format not found", true, job_not_found},
    {"Filename Not Found", false, job_not_found},
    {"Cannot Find Report File", false, job_not_found},
    {"File Not Found", false, job_not_found},
    {"Can't Open File", false, job_not_found},
    {"Cannot Prepare Report", false, job_output_failed},
    {"Cannot Print Report", false, job_output_failed},
};

int exit_code_of(const QString& text, const QString& detail)
{
    for (const MessageClass& c : kMessageClasses)
        if ((c.by_detail ? detail : text) == QLatin1String(c.text))
            return c.exit_code;
    return job_failed;
}

void write_to_stderr(const QString& text, const QString& detail)
{
    QString line = QStringLiteral("Qurlex: ") + text;
    if (!detail.isEmpty())
        line += QStringLiteral(" - ") + QString(detail).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// What a box of `kind` answers when nobody is there: what Escape answers, so an unattended job
// never agrees to anything (OK for a notice, No or Cancel for a question).
int unattended_answer(int kind)
{
    switch (kind) {
    case 1: case 3: return mrNo;
    case 2: case 4: return mrCancel;
    default: return mrOk;
    }
}

class JobMessenger : public Messenger {
public:
    // The messenger that shows boxes (the GUI one), for a preview job.
    void set_shower(Messenger* shower) { shower_ = shower; }
    void reset(bool unattended)
    {
        unattended_ = unattended;
        exit_code_ = job_ok;
    }
    // The job's exit status: that of its first message, else `otherwise`.
    int exit_code(int otherwise) const { return exit_code_ == job_ok ? otherwise : exit_code_; }

    void note(const QString& text, const QString& detail, int code)
    {
        write_to_stderr(text, detail);
        if (exit_code_ == job_ok)
            exit_code_ = code;
    }

    int message(const QString& text, const QString& detail, int kind) override
    {
        note(text, detail, exit_code_of(text, detail));
        if (unattended_ || !shower_ || shower_ == this)
            return unattended_answer(kind);
        return shower_->message(text, detail, kind);
    }

private:
    Messenger* shower_ = nullptr;
    bool unattended_ = false;
    int exit_code_ = job_ok;
};

JobMessenger job_messenger;
bool job_running = false;  // this run is a command-line job: its messages go through job_messenger
bool job_unattended = false;

// Binds the job's messenger over the one just installed (the GUI's).
void bind_job_messenger()
{
    if (!job_running)
        return;
    Messenger* previous = set_messenger(&job_messenger);
    if (previous != &job_messenger)
        job_messenger.set_shower(previous);
}

// Sets the job state from the parameters: a command-line run, and whether it prints (with
// UsePreview set in the settings file a print job previews).
void start_job(const QStringList& parameters)
{
    const CommandLine command_line = parse_command_line(parameters);
    job_running = command_line.batch_mode;
    job_unattended = job_running && command_line.print && !read_program_settings().use_preview;
    job_messenger.reset(job_unattended);
}

// A parameter among the three looked at that is none of the four switches: a typing error that
// would otherwise run some other job than the one meant.
QString unknown_parameter(const QStringList& parameters)
{
    for (const QString& parameter : parameters.mid(0, 3)) {
        const QString head = parameter.left(2).toUpper();
        if (!parameter.isEmpty() && head != QLatin1String("/F") && head != QLatin1String("/N")
            && head != QLatin1String("/P") && head != QLatin1String("/I"))
            return parameter;
    }
    return QString();
}

void show_message_box(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, product_name, text, QMessageBox::Ok);
    box.exec();
}

// The command-line job, run by the format window at the end of its creation: it drives the
// main window's file name and its Preview and Print actions, then asks the program to end.
void run_job_on_main_window(FormatWindow&)
{
    MainWindow* main = the_main_window;
    if (!main)
        return;
    BatchJob job;
    job.set_file_name = [main](const QString& name) { main->FilenameEdit->setText(name); };
    job.preview = [main] { main->PreviewButtonClick(); };
    job.print = [main] { main->PrintButtonClick(); };
    run_command_line_job(job);
}

void show_plain_message(const QString& text, int job_exit_code);

// Runs one creation step; a failure is shown plainly and ends the start-up.
template <typename Step>
bool create_step(Step&& step)
{
    try {
        step();
        return true;
    } catch (const DataError& e) {
        qurlex::show_plain_message(e.text());
    } catch (const std::exception& e) {
        qurlex::show_plain_message(QString::fromLocal8Bit(e.what()));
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
    show_plain_message(text, job_failed);
}

namespace {

void show_plain_message(const QString& text, int job_exit_code)
{
    if (plain_message)
        plain_message(text);
    else if (!job_unattended)
        show_message_box(text);
    if (job_running)
        job_messenger.note(text, QString(), job_exit_code);
}

}  // namespace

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
    start_job(parameters);
    if (job_running) {
        if (const QString unknown = unknown_parameter(parameters); !unknown.isEmpty()) {
            job_messenger.note(QStringLiteral("Unknown parameter"), unknown, job_bad_arguments);
            return false;
        }
    }
    const QString database_file = user_data_path + QString(schema::kDatabaseFile);
    database_found = QFileInfo::exists(database_file);
    if (!database_found) {
        show_plain_message(missing_database_text(database_file), job_not_found);
        return false;
    }
    install_gui_messenger();
    bind_job_messenger();

    // The windows, each once, in this order: the main window opens the tables of the data
    // module; the format window reads the main window's format list and style book.
    const bool created =
        create_step([&] {  // 1. settings_tables
            windows.data_module = std::make_unique<SettingsTables>(nullptr, user_data_path);
            settings_tables = windows.data_module.get();
        })
        && create_step([&] {  // 2. the_main_window: the first window, so the application's main window
            windows.main_form = std::make_unique<MainWindow>(parameters);
            install_gui_messenger(windows.main_form.get());
            bind_job_messenger();
        })
        && create_step([&] {  // 3. the_data_link_dialog: a child of the_main_window, dies with it
            the_data_link_dialog = new DataLinkDialog(windows.main_form.get());
        })
        && create_step([&] {  // 4. the_format_window: loads the current format, then runs a command-line job
            FormatWindow::command_line_job = run_job_on_main_window;
            windows.settings_form = new FormatWindow(windows.main_form.get());
            install_rule_preview(*windows.settings_form);
        })
        && create_step([&] {  // 5. the_new_format_dialog
            windows.new_format = new NewFormatDialog(windows.main_form.get());
            the_new_format_dialog = windows.new_format;
        })
        && create_step([&] {  // 6. about_box
            windows.about_box = std::make_unique<AboutBox>();
            windows.main_form->about_box = windows.about_box.get();
        })
        && create_step([&] {  // 7. the_exchange_dialog
            windows.import_export = new ExchangeDialog(windows.main_form.get());
        });
    return created;
}

int run_program(QApplication& app)
{
    apply_app_style(app);
    ProgramWindows windows;
    if (!create_program(windows, app.arguments().mid(1)))
        return job_running ? job_messenger.exit_code(job_failed) : 1;
    // A command-line job has run by now (the format window runs it at the end of its creation)
    // and its main window never comes on screen. The end is asked for here as well, so a job
    // that never ran, because the format window's creation failed before it, cannot leave an
    // invisible program behind.
    if (batch_mode)
        request_program_end();
    else
        windows.main_form->show();
    const int code = app.exec();
    return job_running ? job_messenger.exit_code(code) : code;
}

}  // namespace qurlex
