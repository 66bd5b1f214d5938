/*
 * Defines the program-wide variables with their start values, and reset_program_state, which puts
 * the run, window and folder state back to them. The reset leaves the data folder, database_found,
 * the identity strings and the two view pointers untouched.
 */
#include "store/QurLexTypes.h"

namespace qurlex {

bool batch_mode = false;
QString batch_file_name;
bool batch_print = false;
// Starts true, so a job runs unless an "/N" lookup fails.
bool batch_format_found = true;
bool use_preview = false;

bool settings_form_ready = false;
bool displaying = false;
bool editor_inactive = false;

bool tool_items_changed = false;
bool single_items_changed = false;
bool list_items_changed = false;
bool format_config_changed = false;
bool file_settings_changed = false;

bool editor_is_source = false;
int editor_line = 0;
int editor_line_count = 0;

int tool_start_line = 0;
int tool_end_line = 0;

QString last_nc_folder;
QString last_report_folder;
QString last_dsn_folder;
QString last_test_folder;

QString user_data_path;
bool database_found = false;
QString product_name = QStringLiteral("Qurlex");
QString app_version;
QString short_copyright = QStringLiteral("\u00A9 2026 Veskora Software");
QString web_address = QStringLiteral("https://www.veskora.example/qurlex");

void reset_program_state()
{
    batch_mode = false;
    batch_file_name.clear();
    batch_print = false;
    batch_format_found = true;
    use_preview = false;
    settings_form_ready = false;
    displaying = false;
    editor_inactive = false;
    // Chained assignment clears every flag in the group in one statement.
    tool_items_changed = single_items_changed = list_items_changed = false;
    format_config_changed = file_settings_changed = false;
    editor_is_source = false;
    editor_line = editor_line_count = 0;
    tool_start_line = tool_end_line = 0;
    last_nc_folder.clear();
    last_report_folder.clear();
    last_dsn_folder.clear();
    last_test_folder.clear();
}

}  // namespace qurlex

#include "store/FormatViews.h"

namespace qurlex {
// Null until the windows exist; SaveFormat's window() throws DataError while format_view is still
// null.
MainWindowView* main_view = nullptr;
FormatWindowView* format_view = nullptr;
}  // namespace qurlex
