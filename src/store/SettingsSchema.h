/*
 * Compile-time name constants: each is an inline constexpr Latin-1 view, so every file that
 * includes the header shares one definition, and callers wrap it in QString wherever a Qt call
 * needs one, as Table does for its filters and ID lookup, where the case of a column name does not
 * matter.
 */
#pragma once
// Every table and column name of the settings database, spelled once.

#include <QLatin1StringView>

namespace qurlex::schema {

// A bare file name: SettingsTables appends it directly to the data folder text, so that text must
// already end with a path separator.
inline constexpr QLatin1StringView kDatabaseFile{"qurlex.sqlite"};

inline constexpr QLatin1StringView kFormatSettings{"FormatSettings"};
inline constexpr QLatin1StringView kToolSettings{"ToolSettings"};
inline constexpr QLatin1StringView kSingleSettings{"SingleSettings"};
inline constexpr QLatin1StringView kListSettings{"ListSettings"};

// Columns shared by all four tables.
inline constexpr QLatin1StringView kID{"ID"};
// The column every filter_format helper of Table matches on; SeqOrder below holds the slot number
// that filter_format_slot matches.
inline constexpr QLatin1StringView kFormatName{"FormatName"};

// FormatSettings.
inline constexpr QLatin1StringView kStartofTool{"StartofTool"};
inline constexpr QLatin1StringView kStartContains{"StartContains"};
inline constexpr QLatin1StringView kStartNotContain{"StartNotContain"};
inline constexpr QLatin1StringView kEndofTool{"EndofTool"};
inline constexpr QLatin1StringView kEndContains{"EndContains"};
inline constexpr QLatin1StringView kEndNotContain{"EndNotContain"};
inline constexpr QLatin1StringView kSkipLines{"SkipLines"};
inline constexpr QLatin1StringView kSkipAfterM30{"SkipAfterM30"};
inline constexpr QLatin1StringView kDefaultPicturePath{"DefaultPicturePath"};
inline constexpr QLatin1StringView kTestFile{"TestFile"};
inline constexpr QLatin1StringView kReportFile{"ReportFile"};

// Item tables (ToolSettings, SingleSettings, ListSettings).
inline constexpr QLatin1StringView kReportField{"ReportField"};
inline constexpr QLatin1StringView kDescription{"Description"};
inline constexpr QLatin1StringView kSeqOrder{"SeqOrder"};
inline constexpr QLatin1StringView kBeginText{"BeginText"};
inline constexpr QLatin1StringView kIncludeBeginText{"IncludeBeginText"};
inline constexpr QLatin1StringView kContains{"Contains"};
inline constexpr QLatin1StringView kNotContain{"NotContain"};
inline constexpr QLatin1StringView kEndText{"EndText"};
inline constexpr QLatin1StringView kIncludeEndText{"IncludeEndText"};
// Asking a table that lacks one of these marked columns makes require_column throw, so they may be
// read or set only on the tables named.
inline constexpr QLatin1StringView kFirstOnly{"FirstOnly"};        // ToolSettings only
inline constexpr QLatin1StringView kUniqueOnly{"UniqueOnly"};      // ToolSettings only
inline constexpr QLatin1StringView kDataLinkDSN{"DataLinkDSN"};    // ToolSettings, SingleSettings
inline constexpr QLatin1StringView kDataLinkSQL{"DataLinkSQL"};    // ToolSettings, SingleSettings

// Report dataset user names.
inline constexpr QLatin1StringView kSingleTableName{"Single Table"};
inline constexpr QLatin1StringView kToolTableName{"Tool Table"};
inline constexpr QLatin1StringView kListTableName{"List Table"};

}  // namespace qurlex::schema
