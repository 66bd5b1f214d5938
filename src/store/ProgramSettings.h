#pragma once
// The program settings file "Qurlex.ini" in the data folder and the command line.
//
// The settings file remembers the last format and a few start-up preferences in one section
// ("QurLex", any letter case). It is read while the main window is created and written (two
// keys only) when the main window closes; every other section and key of a hand-edited file
// stays as it was.
//
// The command line turns a run into one unattended job. Only the first three parameters are
// looked at, and the run is a command-line run exactly when the first one is not empty. A
// switch is a parameter whose first two characters are "/F" (NC file), "/N" (format), "/P"
// (print instead of preview) or "/I" (check the hidden sibling-editor source choice), letter
// case ignored, its value following directly.
//
// Start-up order (main window creation, then format window creation):
//   settings = read_program_settings(); apply_program_settings(settings);
//   command_line = parse_command_line(arguments); apply_command_line(command_line);
//   MorvikRadio checked := morvik_source_after(command_line, settings.morvik_source);
//   open the tables; fill_formats_dropdown();
//   if (!apply_format_switch(command_line, format list)) stop the creation here;
//   select_starting_format(format list, command_line, settings.last_format);
//   ... format window created, format loaded, settings_form_ready set ...
//   run_command_line_job(job);

#include "store/Dropdown.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qurlex {

// ---- Program settings file ----

// What the settings file holds, with its defaults.
struct ProgramSettings {
    QString last_format;        // LastFormat: the format to select at start-up
    bool morvik_source = true;  // MorvikSource: MorvikRadio checked (else FileNameRadio)
    bool use_preview = false;   // UsePreview: a command-line job previews even with "/P"
    QString last_nc_path;       // LastNCPath
    QString last_report_path;   // LastReportPath (default: the data folder)
    QString last_dsn_path;      // LastDSNPath (default: the data folder)
    QString last_test_path;     // LastTestPath
};

// user_data_path + "Qurlex.ini".
QString program_settings_file();

// Reads program_settings_file(). A missing or unreadable file, a missing key, or a Boolean that
// is not a number (decimal, or hexadecimal after "0x") gives the default. Writes nothing.
ProgramSettings read_program_settings();

// Sets use_preview, last_nc_folder, last_report_folder, last_dsn_folder and last_test_folder.
void apply_program_settings(const ProgramSettings& settings);

// Writes LastFormat := the current format's name (empty when none is selected) and
// MorvikSource := morvik_source ("1"/"0") into the program section, creating the file when
// missing and keeping everything else it holds. A file that exists but cannot be read is not
// replaced. Throws DataError when the file cannot be read or written.
void save_last_format(bool morvik_source);

// ---- Command line ----

struct CommandLine {
    bool batch_mode = false;             // the first parameter is not empty
    std::optional<QString> file_name;    // "/F" value (nothing trimmed)
    std::optional<QString> format_name;  // "/N" value
    bool print = false;                  // "/P" given
    bool morvik_switch = false;          // "/I" given
};

// Reads the program's parameters (without the program name). In a run that is not a
// command-line run every switch is ignored. For each switch the first of parameters 1 to 3
// whose upper-case form begins with it counts; a fourth parameter is never looked at.
CommandLine parse_command_line(const QStringList& parameters);

// Sets batch_mode, batch_print and, when "/F" was given, batch_file_name.
void apply_command_line(const CommandLine& command_line);

// The state of MorvikRadio after the command line: "/I" checks it, else "/F" unchecks it,
// else the settings file's value stands.
bool morvik_source_after(const CommandLine& command_line, bool from_settings);

// In a command-line run with "/N": selects the named format in the list (letter case of A-Z
// ignored) and returns true. When the list does not hold it: shows "\"<name>\"" /
// "format not found" (kind 0), sets batch_format_found to false and returns false; the main
// window's creation ends there. Without "/N", or not in a command-line run: true, nothing done.
bool apply_format_switch(const CommandLine& command_line, Dropdown& format_list);

// Selects the starting format: the "/N" name in a command-line run that gave one, else
// last_format; looked up with the letter case of A-Z ignored; when the list does not hold it
// the first entry; an empty list selects nothing.
void select_starting_format(Dropdown& format_list, const CommandLine& command_line,
                            const QString& last_format);

// ---- The command-line job ----

enum class BatchAction { Nothing, Preview, Print };

// What the job runs: nothing when the "/N" format was not found; a preview when use_preview
// is set or "/P" was not given; otherwise a print.
BatchAction batch_action();

// The window actions the job drives.
struct BatchJob {
    std::function<void(const QString&)> set_file_name;  // put the text into FilenameEdit
    std::function<void()> preview;                      // MainWindow::PreviewButtonClick
    std::function<void()> print;                        // MainWindow::PrintButtonClick
    std::function<void()> request_end;                  // default: request_program_end()
};

// The last step of the format window's creation. Not a command-line run: does nothing and
// returns false. Otherwise puts batch_file_name (possibly empty) into the file edit, runs
// batch_action() (an exception is shown as a message and ends only the action), and then, also
// after an error, requests the end of the program; returns true.
bool run_command_line_job(const BatchJob& job);

// Asks the application's event loop to end as soon as it runs (it has usually not started yet
// when the job finishes, and a plain quit() would then be lost).
void request_program_end();

}  // namespace qurlex
