// Item names: every change of a name edit saves its slot at once, unless the report field name
// made from it is already another slot's of the same kind; such a name turns red and is not
// saved. A name typed while the tab's list has no slot selected is removed again.

#include "formatwindow/FormatWindow.h"

#include "formatwindow/FormatWindowLook.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"

#include <QLineEdit>

namespace qurlex {

namespace {

int tab_index_of(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Tool: return 0;
    case ItemKind::Single: return 1;
    case ItemKind::List: break;
    }
    return 2;
}

}  // namespace

void FormatWindow::do_description_change_tracking(QLineEdit* name_edit, SlotComboBox* dropdown)
{
    if (displaying)
        return;
    // Emptying or saving raises change events of this window again; they must return at once.
    FlagGuard lock(displaying);
    const auto kind = ItemKind(dropdown->Tag);
    const int slot = dropdown->currentIndex() + 1;
    if (slot < 1) {
        clear_tab_edits(tab_index_of(kind));
        return;
    }
    if (check_duplicate_fieldname(name_edit, dropdown)) {
        if (kind == ItemKind::Single)
            save_single_settings(slot, QString());
        else
            save_item_settings(kind, slot);
    }
    dropdown->update();
}

bool FormatWindow::check_duplicate_fieldname(QLineEdit* name_edit, SlotComboBox* dropdown)
{
    const bool clash = field_name_clashes(tab_of(ItemKind(dropdown->Tag)).slot_list(), name_edit->text());
    set_font_colour(name_edit, clash ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x00, 0x00));
    return !clash;
}

void FormatWindow::clear_tab_edits(int tab)
{
    switch (tab) {
    case 0: tools_->clear_edits(); break;
    case 1: items_->clear_edits(); break;
    case 2: lists_->clear_edits(); break;
    default: break;
    }
}

}  // namespace qurlex
