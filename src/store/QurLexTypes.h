#pragma once
// Program-wide state shared by every window and routine. Plain variables, set and read on the
// GUI thread only; the flags guard against re-entrant change handlers, they are not locks.

#include <QString>

namespace qurlex {

// Command-line job.
extern bool batch_mode;          // the first command-line parameter is not empty: one job, then end
extern QString batch_file_name;  // "/F" parameter
extern bool batch_print;         // "/P" given: print instead of preview
extern bool batch_format_found;  // false when the "/N" format is not in the format list
extern bool use_preview;         // program settings file UsePreview: preview even with "/P"

// Format window coordination.
extern bool settings_form_ready;  // set once at the end of the format window's creation
extern bool displaying;           // controls are being filled by the program, not by the user
extern bool editor_inactive;      // keeps the preview colouring idle

// Unsaved edits of the format window, one flag per group.
extern bool tool_items_changed;
extern bool single_items_changed;
extern bool list_items_changed;
extern bool format_config_changed;
extern bool file_settings_changed;

// NC text source.
extern bool editor_is_source;    // the format window's test text is the NC source
extern int editor_line;          // 0-based index of the next test-text line to return
extern int editor_line_count;    // number of test-text lines, taken when the source opens

// Tool-sequence preview: 0-based first and last line of the sequence found last.
extern int tool_start_line;
extern int tool_end_line;

// Folders the file dialogs start in.
extern QString last_nc_folder;
extern QString last_report_folder;
extern QString last_dsn_folder;
extern QString last_test_folder;

// Data folder and identity.
extern QString user_data_path;   // the data folder, always ending with "/"
extern bool database_found;
extern QString product_name;
extern QString app_version;
extern QString short_copyright;
extern QString web_address;

// Puts every variable back to its initial value (tests start each case from here).
void reset_program_state();

// Sets a Boolean flag for the lifetime of the guard and restores the previous value after, so an
// early return or an exception never leaves it set.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag, bool value = true) : flag_(flag), saved_(flag) { flag_ = value; }
    ~FlagGuard() { flag_ = saved_; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
private:
    bool& flag_;
    bool saved_;
};

}  // namespace qurlex
