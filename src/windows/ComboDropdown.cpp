/*
 * Forwards the Dropdown calls to a QComboBox held through a QPointer, which becomes null when the
 * combo box is destroyed. Every call then acts as on an empty list (count 0, index -1, empty text)
 * or does nothing.
 */
#include "windows/ComboDropdown.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace qurlex {

int ComboDropdown::count() const
{
    return combo_ ? combo_->count() : 0;
}

QString ComboDropdown::item(int index) const
{
    return combo_ && index >= 0 && index < combo_->count() ? combo_->itemText(index) : QString();
}

void ComboDropdown::set_item(int index, const QString& text)
{
    if (combo_ && index >= 0 && index < combo_->count())
        combo_->setItemText(index, text);
}

void ComboDropdown::add_item(const QString& text)
{
    if (!combo_)
        return;
    const int selected = combo_->currentIndex();
    // While signals are blocked, adding to an empty list selects index 0 silently, and restoring
    // -1 is silent too, so the first entry leaves no selection and raises no change.
    const QSignalBlocker quiet(combo_);
    combo_->addItem(text);
    if (combo_->currentIndex() != selected)
        combo_->setCurrentIndex(selected);
}

void ComboDropdown::clear()
{
    if (combo_)
        combo_->clear();
}

int ComboDropdown::item_index() const
{
    return combo_ ? combo_->currentIndex() : -1;
}

void ComboDropdown::set_item_index(int index)
{
    if (combo_)
        combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
}

}  // namespace qurlex
