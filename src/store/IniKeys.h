#pragma once
// Every section and key name of the two INI files the program reads and writes, spelled once:
// the settings exchange file (one format's settings) and the program settings file
// "Qurlex.ini". They are file formats of their own: a key keeps its spelling even where the
// database column it carries is spelt differently (StartOfTool / StartofTool).

#include <QLatin1StringView>

namespace qurlex::ini {

// ---- Settings exchange file ----

// Sections. Entry sections are the prefix followed by the entry number (1-based, decimal).
inline constexpr QLatin1StringView kConfig{"Config"};
inline constexpr QLatin1StringView kToolCount{"ToolCount"};
inline constexpr QLatin1StringView kSingleCount{"SingleCount"};
inline constexpr QLatin1StringView kListCount{"ListCount"};
inline constexpr QLatin1StringView kToolEntry{"Tool"};
inline constexpr QLatin1StringView kSingleEntry{"Single"};
inline constexpr QLatin1StringView kListEntry{"List"};

// The one key of a count section.
inline constexpr QLatin1StringView kCount{"Count"};

// Keys of Config.
inline constexpr QLatin1StringView kReportFile{"ReportFile"};
inline constexpr QLatin1StringView kSkipLines{"SkipLines"};
inline constexpr QLatin1StringView kStartOfTool{"StartOfTool"};
inline constexpr QLatin1StringView kStartContains{"StartContains"};
inline constexpr QLatin1StringView kStartNotContain{"StartNotContain"};
inline constexpr QLatin1StringView kEndOfTool{"EndOfTool"};
inline constexpr QLatin1StringView kEndContains{"EndContains"};
inline constexpr QLatin1StringView kEndNotContain{"EndNotContain"};
inline constexpr QLatin1StringView kTestFile{"TestFile"};
inline constexpr QLatin1StringView kDefaultPicturePath{"DefaultPicturePath"};
inline constexpr QLatin1StringView kSkipAfterM30{"SkipAfterM30"};

// Keys of an entry section.
inline constexpr QLatin1StringView kReportField{"ReportField"};
inline constexpr QLatin1StringView kDescription{"Description"};
inline constexpr QLatin1StringView kBeginText{"BeginText"};
inline constexpr QLatin1StringView kIncludeBeginText{"IncludeBeginText"};
inline constexpr QLatin1StringView kContains{"Contains"};
inline constexpr QLatin1StringView kNotContain{"NotContain"};
inline constexpr QLatin1StringView kEndText{"EndText"};
inline constexpr QLatin1StringView kIncludeEndText{"IncludeEndText"};
inline constexpr QLatin1StringView kFirstOnly{"FirstOnly"};
inline constexpr QLatin1StringView kUniqueOnly{"UniqueOnly"};
inline constexpr QLatin1StringView kSeqOrder{"SeqOrder"};
inline constexpr QLatin1StringView kDataLinkDSN{"DataLinkDSN"};
inline constexpr QLatin1StringView kDataLinkSQL{"DataLinkSQL"};

// ---- Program settings file ----

inline constexpr QLatin1StringView kProgramSettingsFile{"Qurlex.ini"};  // in the data folder
// Read as "Qurlex" and written as "QurLex": names match without regard to case, so one
// section either way. New files get this spelling.
inline constexpr QLatin1StringView kProgramSection{"QurLex"};

inline constexpr QLatin1StringView kLastFormat{"LastFormat"};
inline constexpr QLatin1StringView kMorvikSource{"MorvikSource"};
inline constexpr QLatin1StringView kUsePreview{"UsePreview"};
inline constexpr QLatin1StringView kLastNCPath{"LastNCPath"};
inline constexpr QLatin1StringView kLastReportPath{"LastReportPath"};
inline constexpr QLatin1StringView kLastDSNPath{"LastDSNPath"};
inline constexpr QLatin1StringView kLastTestPath{"LastTestPath"};

}  // namespace qurlex::ini
