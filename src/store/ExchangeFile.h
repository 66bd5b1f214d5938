#pragma once
// The settings exchange file: one format's settings as an INI text that can be read back into
// any format. It holds the format's main row and its item rows, never its name:
//
//   [Config]       ReportFile, SkipLines, StartOfTool, StartContains, StartNotContain,
//                  EndOfTool, EndContains, EndNotContain, TestFile, DefaultPicturePath,
//                  SkipAfterM30
//   [ToolCount]    Count = the format's number of tool rows (all of them)
//   [Tool1] ...    at most 16 entries, numbered 1, 2, ... in SeqOrder order, no gaps; the
//                  item's slot is its SeqOrder key, not the entry number
//   [SingleCount], [Single1] ...   likewise
//   [ListCount], [List1] ...       likewise
//
// Texts are written as they are (on one line), flags as "1"/"0", numbers in decimal. Reading
// follows IniFile: names without regard to case, values trimmed (a rule text loses blanks at
// its ends), a missing key gives "", false or 0, a flag is a number and any number but 0 is
// true.
//
// Both directions work on the current format (get_current_format_name()).

#include "store/FormatViews.h"
#include "store/IniFile.h"

#include <QString>
#include <optional>

namespace qurlex {

class Table;

// Writes the current format to file_name as a new document (any old content of the file is
// replaced, not merged). FormatSettingsTable must be on the current format's row; when it is
// not, it is filtered to the current format first. The item tables are read in SeqOrder order
// and stay filtered to the current format. The file is written in one piece at the end, so a
// failure part-way leaves the old file as it was. Without a current format shows
// "Need Format Name" (kind 0) and returns false. Throws DataError on a database or file error.
bool export_settings(const QString& file_name);

// Reads an exchange file for import. Shows a message (kind 0) and returns nothing when the
// file cannot be read or holds no Config section: such a file is not an exchange file, and
// importing it would wipe the format.
std::optional<IniFile> open_exchange_file(const QString& file_name);

// Replaces every setting of the current format with the document's content, in one
// transaction: the format's main row and all its item rows are deleted, then a main row and
// the rows plan_import keeps of the first min(Count, 16) entries per kind (none for a Count
// below 1 or not a number) are added under the current format's name, each in its planned
// slot with the field name its name gives. When entries were refused or moved, one message
// (kind 0) lists them, after the import is stored. A failure part-way leaves
// the format as it was. Afterwards FormatSettingsTable is filtered to the current format and
// on its new row, the item tables filtered to the current format. Without a current format
// shows "Need Format Name" (kind 0) and returns false. Throws DataError on a database error.
bool import_settings_from(const IniFile& document);

// open_exchange_file, then import_settings_from. False when refused or nothing was imported.
// The caller refreshes the format window afterwards.
bool import_settings(const QString& file_name);

// The entry section of an item kind: "Tool3", "Single1", "List16" (number 1-based).
QString entry_section(ItemKind kind, int number);

}  // namespace qurlex
