#include "editor/SlotComboBox.h"

#include <QSignalBlocker>

namespace qurlex {

void ComboBoxDropdown::add_item(const QString& text)
{
    // A combo box selects the first entry put into it; the slot lists stay without a selection
    // until a slot is chosen, and that automatic choice must not reach the change handlers.
    const int before = combo_->currentIndex();
    const QSignalBlocker blocker(combo_);
    combo_->addItem(text);
    if (combo_->currentIndex() != before)
        combo_->setCurrentIndex(before);
}

}  // namespace qurlex
