#pragma once
// One item tab of the format window (Tools, Items or Lists): the slot list, the name edit, the
// four rule edits, the include check boxes, and for tool items "First Only" and "Unique", for
// tool and single items the DataLink button with its indicator. The three tabs differ only in
// control names and captions (ItemTabNames); the window connects the controls to its handlers.

#include "formatwindow/SlotComboBox.h"
#include "store/FormatViews.h"
#include "windows/ComboDropdown.h"

#include <QList>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qurlex {

class TagButton;

// Names and captions of one item tab's controls; nullptr where the kind has no such control.
struct ItemTabNames {
    ItemKind kind;
    const char* group_title;
    const char* dropdown;
    const char* name_edit;
    const char* start_label;
    const char* start_edit;
    const char* contains_edit;
    const char* not_contain_edit;
    const char* end_edit;
    const char* include_start;
    const char* include_end;
    const char* include_end_caption;
    const char* first_only;
    const char* unique;
    const char* data_link_button;
    const char* data_link_image;
    int data_link_tag;
    const char* note;
};

// Puts text into an edit the program fills, unless the edit already shows it or is `typing_in`
// (the edit whose key is being handled): rewriting an edit moves its caret to the end and drops
// its selection and undo history.
void show_text(QLineEdit* edit, const QString& text, const QLineEdit* typing_in = nullptr);

extern const ItemTabNames kToolTabNames;
extern const ItemTabNames kSingleTabNames;
extern const ItemTabNames kListTabNames;

class ItemTab {
public:
    // Builds the controls on page.
    ItemTab(QWidget* page, const ItemTabNames& names);

    ItemKind kind() const { return names_.kind; }

    // The controls as the saving routines read them (the holder included).
    ItemControls controls() const;
    // Shows a stored item; the holder takes its data link. An edit whose text is already the
    // stored one is left alone (caret, selection and undo stay), and `typing_in`, the edit the
    // user is typing in, is never rewritten.
    void show_item(const ItemControls& item, const QLineEdit* typing_in = nullptr);
    // An empty slot: the name and rule edits emptied (but `typing_in`), every check box
    // unticked, no data link.
    void blank(const QLineEdit* typing_in = nullptr);
    // Empties the name edit and the four rule edits; check boxes stay.
    void clear_edits();
    // The indicator picture on the DataLink button: "Check" or "Cross".
    void set_indicator(bool linked);
    bool indicator_linked() const { return linked_; }

    Dropdown& slot_list() { return slot_view_; }
    QList<QLineEdit*> rule_edits() const { return {start, contains, not_contain, end}; }
    QList<QCheckBox*> check_boxes() const;

    SlotComboBox* dropdown = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* start = nullptr;
    QLineEdit* contains = nullptr;
    QLineEdit* not_contain = nullptr;
    QLineEdit* end = nullptr;
    QCheckBox* include_start = nullptr;
    QCheckBox* include_end = nullptr;
    QCheckBox* first_only = nullptr;      // tool items only
    QCheckBox* unique = nullptr;          // tool items only
    TagButton* data_link = nullptr;       // tool and single items
    QLabel* data_link_image = nullptr;    // tool and single items
    QGroupBox* group = nullptr;
    QLabel* note = nullptr;

private:
    QLineEdit* add_edit(const char* caption, const char* name);
    QCheckBox* add_check_box(const char* caption, const char* name);
    void add_data_link_button();

    ItemTabNames names_;
    ComboDropdown slot_view_;
    QWidget* box_body_ = nullptr;
    bool linked_ = false;
};

}  // namespace qurlex
