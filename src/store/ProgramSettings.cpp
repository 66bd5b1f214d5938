/*
 * Reads and writes the program settings file, turns the command-line parameters into program-wide
 * state, and drives the single unattended job. read_program_settings fills a ProgramSettings
 * value, which apply_program_settings copies into the shared folder and preview variables.
 * parse_command_line builds a CommandLine, which apply_command_line copies into the batch
 * variables. Start-up format selection looks names up with index_of_format, first for "/N" and
 * then for the starting format. run_command_line_job and batch_action read only the shared batch
 * variables, so apply_command_line and apply_format_switch must have run before them.
 */
#include "store/ProgramSettings.h"

#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/IniFile.h"
#include "store/IniKeys.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace qurlex {

namespace {

// Only this many parameters are examined; further ones are ignored whatever they hold.
constexpr int kExaminedParameters = 3;

// The value of the first examined parameter that starts with the switch (case ignored).
std::optional<QString> find_switch(const QStringList& parameters, QLatin1StringView name)
{
    // Both bounds hold: a list of one or two parameters stops at its size. The switch is matched
    // against the upper-cased parameter, so it must be passed in upper case, but the value comes
    // from the original text: "/nMill" gives "Mill".
    for (int i = 0; i < kExaminedParameters && i < parameters.size(); ++i)
        if (parameters[i].toUpper().startsWith(name))
            return parameters[i].mid(2);
    // No match gives no value, which differs from a switch given with nothing after it: "/N" alone
    // gives an empty string.
    return std::nullopt;
}

// Falls back to the first entry when the name is not listed; an empty list keeps whatever
// selection it had.
void select_format(Dropdown& format_list, const QString& name)
{
    const int index = index_of_format(format_list, name);
    if (index >= 0)
        format_list.set_item_index(index);
    else if (format_list.count() > 0)
        format_list.set_item_index(0);
}

}  // namespace

QString program_settings_file()
{
    // Plain concatenation works because user_data_path always ends with "/".
    return user_data_path + QString(ini::kProgramSettingsFile);
}

ProgramSettings read_program_settings()
{
    const IniFile file(program_settings_file());
    const QString section(ini::kProgramSection);
    ProgramSettings s;
    // Each key falls back to its own default. Only the report and DSN folders default to the data
    // folder; the other paths default to empty.
    s.last_format = file.ReadString(section, ini::kLastFormat, QString());
    s.morvik_source = file.ReadBool(section, ini::kMorvikSource, true);
    s.use_preview = file.ReadBool(section, ini::kUsePreview, false);
    s.last_nc_path = file.ReadString(section, ini::kLastNCPath, QString());
    s.last_report_path = file.ReadString(section, ini::kLastReportPath, user_data_path);
    s.last_dsn_path = file.ReadString(section, ini::kLastDSNPath, user_data_path);
    s.last_test_path = file.ReadString(section, ini::kLastTestPath, QString());
    return s;
}

void apply_program_settings(const ProgramSettings& settings)
{
    use_preview = settings.use_preview;
    last_nc_folder = settings.last_nc_path;
    last_report_folder = settings.last_report_path;
    last_dsn_folder = settings.last_dsn_path;
    last_test_folder = settings.last_test_path;
}

void save_last_format(bool morvik_source)
{
    IniFile file(program_settings_file());
    // The load error is checked before anything is written, so a file that exists but could not be
    // read is never written back. The exception names the file and the reason.
    if (!file.load_error().isEmpty())
        throw DataError(QStringLiteral("Cannot read the file %1: %2. The last format is not saved.")
                            .arg(file.FileName(), file.load_error()));
    const QString section(ini::kProgramSection);
    file.WriteString(section, ini::kLastFormat, get_current_format_name());
    file.WriteBool(section, ini::kMorvikSource, morvik_source);
    file.UpdateFile();
}

CommandLine parse_command_line(const QStringList& parameters)
{
    CommandLine result;
    // value(0) is an empty string for an empty list, so a run with no parameters is never a
    // command-line run.
    result.batch_mode = !parameters.value(0).isEmpty();
    if (!result.batch_mode)
        return result;
    // Example: {"/Fpart.nc", "/NMill", "/P"} gives file "part.nc", format "Mill" and print set.
    // For "/P" and "/I" only presence counts and any text after them is ignored.
    result.file_name = find_switch(parameters, QLatin1StringView("/F"));
    result.format_name = find_switch(parameters, QLatin1StringView("/N"));
    result.print = find_switch(parameters, QLatin1StringView("/P")).has_value();
    result.morvik_switch = find_switch(parameters, QLatin1StringView("/I")).has_value();
    return result;
}

void apply_command_line(const CommandLine& command_line)
{
    batch_mode = command_line.batch_mode;
    if (!batch_mode)
        return;
    // batch_file_name is replaced only when "/F" was given; otherwise it keeps its earlier value.
    if (command_line.file_name)
        batch_file_name = *command_line.file_name;
    batch_print = command_line.print;
}

bool morvik_source_after(const CommandLine& command_line, bool from_settings)
{
    // "/I" is tested first, so it wins when both "/I" and "/F" are given.
    if (command_line.morvik_switch)
        return true;
    if (command_line.file_name)
        return false;
    return from_settings;
}

bool apply_format_switch(const CommandLine& command_line, Dropdown& format_list)
{
    if (!command_line.batch_mode || !command_line.format_name)
        return true;
    const QString& name = *command_line.format_name;
    const int index = index_of_format(format_list, name);
    if (index >= 0) {
        format_list.set_item_index(index);
        return true;
    }
    // batch_format_found set to false makes batch_action return Nothing for the rest of the run.
    LocalMessage(QLatin1Char('"') + name + QLatin1Char('"'), QStringLiteral("format not found"), 0);
    batch_format_found = false;
    return false;
}

void select_starting_format(Dropdown& format_list, const CommandLine& command_line,
                            const QString& last_format)
{
    const bool named = command_line.batch_mode && command_line.format_name;
    select_format(format_list, named ? *command_line.format_name : last_format);
}

BatchAction batch_action()
{
    if (!batch_format_found)
        return BatchAction::Nothing;
    // use_preview outranks "/P": with both set, the job previews.
    if (use_preview || !batch_print)
        return BatchAction::Preview;
    return BatchAction::Print;
}

bool run_command_line_job(const BatchJob& job)
{
    if (!batch_mode)
        return false;
    // guarded catches an exception from the file name or the action, so the end request below
    // still runs after a failure.
    guarded([&] {
        if (job.set_file_name)
            job.set_file_name(batch_file_name);
        switch (batch_action()) {
        case BatchAction::Preview:
            if (job.preview)
                job.preview();
            break;
        case BatchAction::Print:
            if (job.print)
                job.print();
            break;
        case BatchAction::Nothing:
            break;
        }
    });
    // A job without its own request_end falls back to quitting the application.
    if (job.request_end)
        job.request_end();
    else
        request_program_end();
    return true;
}

void request_program_end()
{
    // The queued call waits for the event loop to run. With no application object, nothing is
    // requested.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace qurlex
