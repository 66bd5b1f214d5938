#pragma once
// The checks an import makes before it writes anything: which entries of a settings exchange
// file become items, in which slots, and what is said about the others. An item the program
// could not keep is never written: one with no name, a field name that does not follow from its
// name, a name or field name another entry of its kind already has (without regard to case), or
// a NUL character in any of its texts is refused; one whose slot is outside 1..16 or already
// taken goes into the first free slot. Every refusal and every move is noted, naming the entry.

#include "store/FormatViews.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qurlex {

class IniFile;

struct PlannedItem {
    int entry = 0;  // the entry's number in the file (section Tool<entry>...)
    int slot = 0;   // the slot it goes into, 1..16
};

struct ImportPlan {
    std::vector<PlannedItem> items[3];  // per kind, indexed by int(kind) - 1, in entry order
    QStringList notes;                  // one line per refused or moved entry

    const std::vector<PlannedItem>& of(ItemKind kind) const { return items[int(kind) - 1]; }
};

// The plan for the document's entries of every kind (at most 16 per kind, Count read as the
// import reads it).
ImportPlan plan_import(const IniFile& document);

// Where a text holds a NUL character: it would not survive being shown and stored.
bool holds_nul(const QString& text);

}  // namespace qurlex
