#pragma once
// The fields of the three result tables, defined anew before every run from the current format's
// items as the format window's item lists name them. The report refers to the fields by these
// names, so the order and kinds below are part of what a template sees:
//
//   SingleItemsTable  NCFileName (text 100), NCPath (text 150), NCFileDate (text 20), then per
//                     named single-item slot 1..16: its field (text 100) and right after it the
//                     columns of its data link (memo each, in result order). Always open.
//   ToolTable         per named tool-item slot: its field (memo) and its data-link columns (memo).
//   ListTable         per named list-item slot: its field (memo).
//   ToolTable and ListTable are open only when a slot of their kind is named; otherwise closed
//   and without fields.
//
// A data link's columns are learnt by running its query once with the value "1". A field name
// the table already has (without regard to case), or a result column without a name, throws
// DataError: that table stays closed, the tables after it in reset_all_tables keep their fields
// and records, and the action that asked for the rebuild ends.
//
// Reads the dropdowns through format_view and the current format through the main window;
// leaves SingleSettingsTable and ToolSettingsTable filtered to the current format.

#include <QLatin1StringView>

namespace qurlex {

inline constexpr QLatin1StringView kNCFileName{"NCFileName"};
inline constexpr QLatin1StringView kNCPath{"NCPath"};
inline constexpr QLatin1StringView kNCFileDate{"NCFileDate"};

inline constexpr int kSingleFieldSize = 100;
inline constexpr int kNCFileNameSize = 100;
inline constexpr int kNCPathSize = 150;
inline constexpr int kNCFileDateSize = 20;

// change_single_items_fieldnames, change_tool_table_fieldnames, change_list_items_fieldnames, in
// this order. A run starts here: its data-link messages are told once each from now on
// (begin_datalink_run).
void reset_all_tables();
void change_single_items_fieldnames();
void change_tool_table_fieldnames();
void change_list_items_fieldnames();

}  // namespace qurlex
