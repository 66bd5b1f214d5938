#pragma once
// The format window: where the rules of the current format are edited. There is no Save or
// Cancel: every change is written to the settings database while it is typed, the tab is then
// shown again from the database and the rule preview in the test memo is coloured anew.
//
// The window's controls are the live copy of the current format; the core routines read them
// through FormatWindowView (the window installs itself as `format_view`), and the memo serves
// the NC text source as its MemoLines. Created once at start-up, it lives until the program
// ends and is shown modally (show_window).
//
// Handlers carry the names of their controls and events. Their bodies may throw DataError:
// the Qt connections run them inside guarded(...), while check_for_change calls the dropdown
// handlers directly, so a failed save ends it with the change flags still set.

#include "formatwindow/ConfigTab.h"
#include "formatwindow/EditorPreview.h"
#include "formatwindow/ItemTab.h"
#include "formatwindow/NcMemo.h"
#include "formatwindow/PathLabel.h"
#include "formatwindow/TagButton.h"
#include "store/FormatViews.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace qurlex {

class FormatWindow : public QDialog, public FormatWindowView {
    Q_OBJECT
public:
    // Builds the controls and runs FormCreate, which loads the current format (settings_tables and
    // main_view must exist).
    explicit FormatWindow(QWidget* parent = nullptr);
    ~FormatWindow() override;

    // FormatWindowView.
    Dropdown& item_dropdown(ItemKind kind) override;
    ItemControls item_controls(ItemKind kind) const override;
    FormatConfigControls config_controls() const override;
    QString test_file() const override;
    QString report_file() const override;
    void fill_everything() override;
    void show_window() override;

    // The item tab of a kind (Single, Tool, List).
    ItemTab& tab_of(ItemKind kind);

    // Change tracking: saves every group whose change flag is set, then clears all five flags.
    void check_for_change();
    // Save the group's item if it changed, show the selected slot, colour its preview, and put
    // the focus into the name edit of an empty slot the user picked (Sender is the dropdown).
    // Idle until settings_form_ready is set.
    void ToolsFieldDropdownChange(QObject* Sender);
    void SingleFieldDropdownChange(QObject* Sender);
    void ListDropdownChange(QObject* Sender);
    // Before the Items list opens: saves the shown single item and rebuilds the list, which
    // keeps its selection (no change event).
    void SingleFieldDropdownClick();
    // The question about an unsaved test text: 6 Yes (saved), 7 No (the memo shows the test
    // file again) or unchanged, 2 Cancel (the text stays).
    int saved_editor_ok();

    void ToolStartKeyUp();
    void SkipAfterM30Change();
    void DefaultPicturePathChange();
    void ToolFieldStartKeyUp();
    void ToolIncludeStartChange();
    void StartTextKeyUp();
    void StartTextCheckboxChange();
    void ListStartTextKeyUp();
    void ListStartCheckboxChange();
    void TestFileChange();
    void ToolDescriptionChangeTracking();
    void SingleDescriptionChangeTracking();
    void ListDescriptionChangeTracking();
    void SettingsTabControlChange();
    void UpdateHighlightClick();
    void FormCreate();
    void FormShow();
    void FixDrawTimerTimer();
    void FormActivate();
    void CloseButtonClick();
    void FormClose();

    // The report, file, data-link, help and exchange buttons (defined in SettingsButtons.cpp).
    void EditReportButtonClick();
    void PreviewReportButtonClick();
    void ReportFilesButtonClick();
    void LoadTestNCButtonClick();
    void SaveTestFileClick();
    void PicturePathButtonClick();
    void HelpButtonClick();
    void ExportButtonClick();
    void DataLinkToolButtonClick(QObject* Sender);

    // Showing the current format (SettingsDisplay.cpp).
    void display_all_items();
    void display_items(int tab);  // 0 tools, 1 single, 2 list, 3 Config; others nothing
    void display_format_items();
    void display_tool_items();
    void display_single_items();
    void display_list_items();
    void blank_tool_items();
    void blank_single_items();
    // The memo shows the file the TestFile edit names again (empty when it does not exist or
    // is refused).
    void reload_test_text();
    // Loads the memo from fix_path(name, "") through the file check, resets its highlight,
    // clears Modified, remembers the folder in last_test_folder. A file that is refused or
    // cannot be read: the message "Cannot read the test file" naming it, false, memo untouched.
    bool load_editor(const QString& name);
    // Writes the memo to fix_path(name, "") (throws DataError on failure), clears Modified,
    // remembers the folder.
    void save_editor(const QString& name);
    void sql_wait(bool wait);  // hour-glass cursor on or off
    QString get_folder();      // folder dialog at user_data_path; "" when cancelled

    // Item names (ItemNames.cpp).
    void do_description_change_tracking(QLineEdit* name_edit, SlotComboBox* dropdown);
    bool check_duplicate_fieldname(QLineEdit* name_edit, SlotComboBox* dropdown);
    void clear_tab_edits(int tab);  // 0 Tools, 1 Items, 2 Lists; others nothing

    // The rule previews; nothing until one is installed.
    void install_preview(std::unique_ptr<EditorPreview> preview);
    void do_editor(int tab);
    void highlight_editor_tools_section();
    void highlight_editor_single();
    void highlight_editor_list();

    // Empties the data-link dialog's DSN and SQL boxes; set by the dialog when it exists.
    std::function<void()> clear_data_link_boxes;
    // The command-line job, run at the end of FormCreate when batch_mode is set.
    static std::function<void(FormatWindow&)> command_line_job;

    // Controls, named as the window's design names them.
    QTabWidget* SettingsTabControl = nullptr;
    QWidget* TabItem1 = nullptr;  // "Tools"
    QWidget* TabItem2 = nullptr;  // "Items"
    QWidget* TabItem3 = nullptr;  // "Lists"
    QWidget* TabItem4 = nullptr;  // "Config"

    SlotComboBox* ToolsFieldDropdown = nullptr;
    QLineEdit* ToolDescription = nullptr;
    QLineEdit* ToolFieldStart = nullptr;
    QCheckBox* ToolIncludeStart = nullptr;
    QLineEdit* ToolFieldContains = nullptr;
    QLineEdit* ToolFieldNotContain = nullptr;
    QLineEdit* ToolFieldEnd = nullptr;
    QCheckBox* ToolIncludeEnd = nullptr;
    QCheckBox* FirstOnlyCheckbox = nullptr;
    QCheckBox* UniqueCheckBox = nullptr;
    TagButton* DataLinkToolButton = nullptr;
    QLabel* DataLinkToolImage = nullptr;

    SlotComboBox* SingleFieldDropdown = nullptr;
    QLineEdit* SingleDescription = nullptr;
    QLineEdit* StartText = nullptr;
    QCheckBox* StartTextCheckbox = nullptr;
    QLineEdit* ContainsText = nullptr;
    QLineEdit* NotContainText = nullptr;
    QLineEdit* StopText = nullptr;
    QCheckBox* StopTextCheckbox = nullptr;
    TagButton* DataLinkSingleButton = nullptr;
    QLabel* SingleDataLinkImage = nullptr;

    SlotComboBox* ListDropdown = nullptr;
    QLineEdit* ListDescription = nullptr;
    QLineEdit* ListStartText = nullptr;
    QCheckBox* ListStartCheckbox = nullptr;
    QLineEdit* ListContains = nullptr;
    QLineEdit* ListNotContain = nullptr;
    QLineEdit* ListStopText = nullptr;
    QCheckBox* ListStopCheckbox = nullptr;

    QLineEdit* ToolStart = nullptr;
    QLineEdit* StartToolContains = nullptr;
    QLineEdit* StartToolNotContain = nullptr;
    QLineEdit* ToolEnd = nullptr;
    QLineEdit* EndToolContains = nullptr;
    QLineEdit* EndToolNotContain = nullptr;
    QLineEdit* LinesContaining = nullptr;
    QCheckBox* SkipAfterM30 = nullptr;
    QToolButton* PicturePathButton = nullptr;
    QLineEdit* DefaultPicturePath = nullptr;
    PathLabel* UserPathLabel = nullptr;

    QToolButton* ReportFilesButton = nullptr;
    QLineEdit* ReportFile = nullptr;
    QToolButton* LoadTestNCButton = nullptr;
    QLineEdit* TestFile = nullptr;
    QToolButton* HelpButton = nullptr;
    NcMemo* MyEditor = nullptr;

    QFrame* ButtonBar = nullptr;
    QPushButton* EditReportButton = nullptr;
    QPushButton* PreviewReportButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* ExportButton = nullptr;

    QTimer* FixDrawTimer = nullptr;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build_tabs();
    void build_file_controls();
    void build_bottom_bar();
    void take_control_names();
    void connect_handlers();
    void connect_item_tab(ItemTab& tab, void (FormatWindow::*key_up)(),
                          void (FormatWindow::*box_change)(), void (FormatWindow::*name_change)());
    void connect_key_up(QLineEdit* edit, bool capitals, void (FormatWindow::*handler)());

    // The change handlers' shared course for one item kind; `picked` when the user chose the
    // slot in the list (only then does an empty slot take the focus to its name edit).
    void item_dropdown_change(ItemKind kind, bool picked);
    // Saves the kind's pending edits into the slot they were shown for; false when the slot's
    // name clashes with another slot's, so nothing was saved and the tab must keep what the
    // user typed.
    bool save_pending_item(ItemKind kind);
    // True when the tab's name gives a field name that another slot than `slot` (1-based)
    // already has: such a name is never written.
    bool name_clashes(ItemKind kind, int slot);
    void display_item_tab(ItemKind kind);  // the three item displays
    void colour_item_preview(ItemKind kind);

    std::unique_ptr<ItemTab> tools_;
    std::unique_ptr<ItemTab> items_;
    std::unique_ptr<ItemTab> lists_;
    std::unique_ptr<ConfigTab> config_;
    std::unique_ptr<EditorPreview> preview_;
    // Where each item tab's controls came from (slot 1..16, 0 none) and for which format, so
    // pending edits never land in another slot or format than the one they were shown for.
    struct ShownSlot {
        int slot = 0;
        QString format;
    };
    ShownSlot shown_[3];
    bool waiting_ = false;
    // The edit whose key release (or keyless change) is being handled: showing the tab again
    // never rewrites it under the user's caret.
    const QLineEdit* typing_in_ = nullptr;
};

// The one format window (nullptr before start-up creates it).
extern FormatWindow* the_format_window;

}  // namespace qurlex
