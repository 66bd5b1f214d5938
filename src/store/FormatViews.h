#pragma once
// The windows hold the live copy of the current format: the format list of the main window,
// the item slot lists and the rule controls of the format window. Core routines read them
// through these two small interfaces, which the windows implement and tests fake, so the
// engine never sees a widget.

#include "store/Dropdown.h"

#include <QString>
#include <QStringList>

namespace qurlex {

// Item kinds, numbered as the item dropdowns' Tags.
enum class ItemKind { Single = 1, Tool = 2, List = 3 };

// The rule controls of one item kind's tab, as typed.
struct ItemControls {
    QString description;       // the name edit, as typed (not trimmed)
    QString begin_text;
    bool include_begin_text = false;
    QString contains;
    QString not_contain;
    QString end_text;
    bool include_end_text = false;
    bool first_only = false;   // tool items only
    bool unique_only = false;  // tool items only
    QString data_link;         // the data-link holder: DSN file, "&", SQL (tool and single items)
};

// The Config tab: tool-sequence rules, skip settings and the default picture folder.
struct FormatConfigControls {
    QString tool_start;              // ToolStart
    QString start_tool_contains;     // StartToolContains
    QString start_tool_not_contain;  // StartToolNotContain
    QString tool_end;                // ToolEnd
    QString end_tool_contains;       // EndToolContains
    QString end_tool_not_contain;    // EndToolNotContain
    bool skip_after_m30 = false;     // SkipAfterM30
    QString lines_containing;        // LinesContaining
    QString default_picture_path;    // DefaultPicturePath
};

class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual Dropdown& format_combo() = 0;        // FormatComboBox
    virtual QString nc_file_name() const = 0;    // FilenameEdit
};

class FormatWindowView {
public:
    virtual ~FormatWindowView() = default;
    virtual Dropdown& item_dropdown(ItemKind kind) = 0;  // ToolsFieldDropdown, SingleFieldDropdown, ListDropdown
    virtual ItemControls item_controls(ItemKind kind) const = 0;
    virtual FormatConfigControls config_controls() const = 0;
    virtual QString test_file() const = 0;       // TestFile edit
    virtual QString report_file() const = 0;     // ReportFile edit
    // Loads the current format into the window's controls (also while the window is hidden).
    virtual void fill_everything() = 0;
    // Shows the window modally on the current format; returns when it closes.
    virtual void show_window() = 0;
};

// Installed by the windows when they are created (tests install fakes); nullptr before.
extern MainWindowView* main_view;
extern FormatWindowView* format_view;

}  // namespace qurlex
