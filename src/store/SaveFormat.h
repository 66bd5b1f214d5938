#pragma once
// Writing the format window's controls into the settings database, and reading a format's rows
// back for the window. The window is the live copy of the current format: every change is
// written at once. The routines read the controls through `format_view` and the current format
// through get_current_format_name(); they report through LocalMessage and throw DataError on a
// database failure.
//
// Data-link holder: while an item is edited its data link is kept as one text, the DSN file
// name, "&", the SQL text. Only the first "&" splits it, so the SQL may contain "&"; a holder
// without "&" has an empty DSN and an empty SQL part. The empty text means no data link.

#include "store/FormatViews.h"

#include <QString>
#include <optional>

namespace qurlex {

class Table;

// False, after the message "Format Name Not Found" (kind 0), when the name is empty.
bool check_format_name(const QString& name);

// Writes the Config tab and the two file names into the current format's FormatSettings row,
// and clears file_settings_changed. Only values that differ from what the window showed (see
// remember_shown_format) are written, and nothing at all when none does: another program may
// have saved the others meanwhile, and a run on a read-only database that changed nothing must
// not fail. No current format: the message of check_format_name; no row: nothing is written
// and nothing shown. Leaves FormatSettingsTable filtered to the format and standing on its
// row. format_config_changed is not touched.
void save_format_settings();

// Writes TestFile and ReportFile (those that differ from what was shown) into the current
// format's row and clears file_settings_changed. No current format: nothing, silently. No
// row: "No Format Found" (kind 0) and the flag stays set. Leaves FormatSettingsTable filtered
// to the format.
void save_test_file_settings();

// Takes the window's Config tab and file names, right after the current format was shown in
// them, as what later saves compare with. Without it (or for another format) the saves compare
// with the stored row.
void remember_shown_format();
void forget_shown_format();

// A file name as it is stored: a file directly in the data folder by its bare name, so the
// format keeps working when the data folder moves; any other name as it is. Runs resolve bare
// names against the data folder when they use them.
QString stored_file_name(const QString& name);

// Saving one item slot (1-based). The slot text of the typed name goes into the kind's dropdown,
// then the slot's rows of the current format are replaced by one row made from the tab's
// controls, or only deleted when the name is empty or blank; the kind's change flag is cleared.
// Delete and insert run in one transaction: a failure leaves the stored slot, and the dropdown
// entry, as they were, and the flag set. No current format: "Format Name Not Found", nothing
// written, flag kept. A slot outside 1..the dropdown's entry count writes nothing and shows
// nothing. The name given to save_single_settings plays no part.
void save_tool_settings(int slot);
void save_single_settings(int slot, const QString& name);
void save_list_settings(int slot);
// The save of the kind (Single, Tool or List, as the dropdown Tags 1, 2, 3).
void save_item_settings(ItemKind kind, int slot);

// Deletes every row of the format in the slot, then switches the table's filter off (the slot
// conditions stay set).
void delete_the_field_sequence(Table& table, const QString& format_name, int slot);

QString get_DSN(const QString& holder);  // the text before the first "&"; "" without "&"
QString get_SQL(const QString& holder);  // the text after the first "&"; "" without "&"
// The holder a stored row gives: DSN + "&" + SQL when the DSN is not empty, otherwise "".
QString make_data_link_holder(const QString& dsn, const QString& sql);

// The kind's settings table, dropdown and change flag.
Table& item_table(ItemKind kind);
bool& item_changed_flag(ItemKind kind);

// A format's main row as the window shows it.
struct FormatRow {
    FormatConfigControls config;
    QString test_file;
    QString report_file;
};

// Filters FormatSettingsTable to the format (the filter stays on, the table stands on the row)
// and reads its row; nullopt when the format has none.
std::optional<FormatRow> read_format_row(const QString& format_name);

// Filters the kind's table to the format's row of that report field (the filter stays on) and
// reads it; data_link is the row's holder (make_data_link_holder). nullopt when no row is found.
std::optional<ItemControls> read_item_row(ItemKind kind, const QString& format_name,
                                          const QString& report_field);

// Duplicate names. True when an entry of the dropdown other than the selected one names a slot
// whose field name equals make_field(name) exactly. An empty field name clashes with nothing.
bool field_name_clashes(const Dropdown& dropdown, const QString& name);

// The selected slot of a dropdown: the selected index + 1, 0 when nothing is selected.
int get_field_number(const Dropdown& dropdown);

}  // namespace qurlex
