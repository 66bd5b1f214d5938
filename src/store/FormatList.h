#pragma once
// The current format, the item slots and the report field names.
//
// The current format is the selected entry of the main window's format list (read through
// main_view->format_combo()). Each item kind has 16 slots: slot n is entry n - 1 of the kind's
// dropdown and shows "n-" followed by the item's Description exactly as stored; "n-" alone is
// an empty slot. The field name of a slot is make_field of the text after its first hyphen, and
// an empty field name means the slot holds no item.
//
// Format names are compared without regard to the case of the letters A to Z only; item names
// without regard to the case of all letters; report field names exactly.

#include "store/Dropdown.h"

#include <QString>

namespace qurlex {

class SettingsTables;
class Table;

// Number of slots per item kind.
inline constexpr int kSlotCount = 16;

// Text of the selected entry of the format list; empty when nothing is selected or no main
// window is installed.
QString get_current_format_name();

// Refills the format list from FormatSettingsTable (filter switched off, ID order) and selects
// the first entry, which raises the list's change handling. The list is emptied under the
// `displaying` lock; a lock the caller already holds stays in place for the whole refill, so
// then the selection of the first entry loads nothing and only the caller's own selection does.
// Throws DataError on a database failure.
void fill_formats_dropdown();

// Replaces entry slot - 1 (slot 1-based) of the dropdown by slot_text(slot, name). A slot
// outside 1..count() is ignored.
void set_dropdown_item(int slot, const QString& name, Dropdown& dropdown);

// The report field name of an item name: trimmed of leading and trailing characters with codes
// up to 32, every UTF-16 unit that is not 0-9, A-Z or a-z replaced by "_", and "_" put in front
// of a leading digit. Empty (or blank) names give the empty text.
QString make_field(const QString& name);

// Field name of entry `index` (0-based; below 0: the selected entry) of the dropdown: make_field
// of the text after the first hyphen (the whole text when it has none). Empty for an empty slot,
// for no selection and for an index past the end.
QString get_field_from_dropdown(int index, const Dropdown& dropdown);

// Loads the current format's items of one kind into its dropdown and cleans the table:
//  - the dropdown gets the 16 empty slots, then each valid row's slot text; no entry selected;
//  - with no current format nothing else happens (table neither filtered, reordered nor cleaned);
//  - otherwise rows of the current format (read in SeqOrder order) are deleted when their
//    Description repeats an earlier one (case ignored), their ReportField is not
//    make_field(Description) exactly, or their SeqOrder is outside 1..16; then rows of every
//    format that is not in FormatSettings (A-Z case ignored) are deleted. The database, not
//    this program's format list, decides: another program sharing the data folder may have
//    added a format this list does not show yet;
//  - the table's filter goes off and its order becomes SeqOrder (and stays so).
// The deletions are stored in one transaction. Throws DataError on a database failure.
void fill_dropdown(Table& table, Dropdown& dropdown);

// The main window's format list; throws DataError when no main window is installed.
Dropdown& format_list();

// The data module; throws DataError before start-up has connected the settings database.
SettingsTables& settings_data();

// "n-" followed by the name unchanged (blanks kept).
QString slot_text(int slot, const QString& name);

// True when the two format names are equal ignoring the case of the letters A to Z only.
bool same_format_name(const QString& a, const QString& b);

// Index of the first entry of the dropdown equal to the format name (A-Z case ignored); -1 when
// there is none.
int index_of_format(const Dropdown& dropdown, const QString& name);

}  // namespace qurlex
