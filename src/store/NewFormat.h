#pragma once
// Making, copying and deleting formats: the data work behind the new-format dialog and the
// main window's Delete button. Each write sequence runs in one transaction, so a failure part
// way leaves the database as it was. Messages go through LocalMessage; database failures throw
// DataError.

#include "store/Dropdown.h"

#include <QString>

namespace qurlex {

class Table;

// Outcome of the name check that starts both "Create New" and "Copy From Current".
enum class NewNameCheck {
    Empty,  // nothing typed: nothing happens, no message
    Taken,  // the format list already holds the name (A-Z case ignored): message shown
    Free,   // the name may be used
};

// Checks the name as typed (blanks included) against the main window's format list. On Taken
// shows "Format <name>" / " already in list" (kind 0); the caller empties its edit.
NewNameCheck check_new_format_name(const QString& name);

// Writes one FormatSettings row holding only the name, then makes it the current format
// (select_new_format). The name must have passed the check.
void create_new_format(const QString& name);

// Copies the current format (its main row and every item row of the three item tables) to a
// new format of the given name in one transaction, then makes it the current format. Without
// a current format shows "No Old Format" / "Use Create New Button" (kind 0), writes nothing and
// returns false. The name must have passed the check.
bool copy_current_format(const QString& new_name);

// Copies every row of old_name in one item table to new rows of new_name: every column but ID
// and FormatName keeps its value (NULL stays NULL), FormatName becomes new_name. All rows are
// read before any is written. Leaves the table unfiltered when rows were copied; with no rows
// to copy it stays filtered to old_name. Call inside a transaction.
void do_copy_table(Table& table, const QString& old_name, const QString& new_name);

// Refills the format list and selects the entry of `name`, so that the list's change handling
// runs exactly once, for this format (the refill's own selection of the first entry is kept
// from loading a format).
void select_new_format(const QString& name);

// Removes every row of the format (exact name) from FormatSettings and the three item tables in
// one transaction.
void delete_format_rows(const QString& name);

// Deletes the format's rows, removes its entry from the format list (the first entry equal
// without regard to the case of A-Z) and selects the first remaining entry, which loads it into
// the format window. When the list is left empty the format window is shown the empty format.
void delete_format(const QString& name);

// The first entry equal to name (A-Z case ignored) is removed; the list is left with no
// selection. The list is rebuilt under the `displaying` lock.
void remove_format_from_list(Dropdown& list, const QString& name);

// The name in single quotes with every embedded single quote doubled, for messages.
QString quoted_format_name(const QString& name);

}  // namespace qurlex
