#pragma once
// The core of a Preview or Print run, between the rebuild of the result tables and the report:
// the checks that an NC file and a format are chosen, and the extraction on the NC source.
// Refusals are kind-0 messages through LocalMessage, in the order the run meets them:
//   "Need Filename"         check_if_ready: the main window's NC file name is empty
//   "Need to choose format" check_if_ready: no format is selected
//   "No Filename"           print_sheet: empty name (not when the format window's text is the source)
//   "Filename Not Found"    print_sheet: no such file; detail "Parameter: ", CR LF, the name
// The NC source's own messages ("Can't Open File", "Need File Loaded into Editor") come from
// opening it.

#include <QString>

namespace qurlex {

// True when an NC file name is typed in the main window and a format is selected; shows the
// refusal otherwise. Does not look at the disk.
bool check_if_ready();

// Unless editor_is_source: refuses an empty name or one that names no existing file (false).
// Then empties the result tables (SingleItemsTable; ToolTable and ListTable when open), opens
// the NC source (the file, or the format window's text) and, when it opened, runs set_all_data
// and closes the source. True also when the source failed to open: the report then runs on the
// emptied tables. Exceptions of the passes pass through; the source is closed all the same.
bool print_sheet(const QString& file_name);

}  // namespace qurlex
