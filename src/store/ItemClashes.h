#pragma once
// Items a format cannot run with side by side: two rows in one slot, or two names that give the
// same field name (an older database or a hand-made one can hold either). A run uses the first
// row of a slot and the first slot of a field name, in slot order and then in the order the rows
// were added, and leaves the others out; nothing is deleted, and the user is told which.

#include <QString>
#include <QStringList>

namespace qurlex {

// One line per item of the format a run leaves out, naming its kind, slot, name and why.
// Reads the settings database; rows the slot clean-up removes when the format is shown (slot
// outside 1..16, field name not made from the name) are not looked at.
QStringList skipped_items(const QString& format);

// skipped_items of the current format as one message (kind 0), when there are any.
void say_skipped_items();

}  // namespace qurlex
