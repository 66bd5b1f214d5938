#pragma once
// The item slot lists of the format window: a combo box that tells its owner when its list is
// about to open (the Items list saves and rebuilds itself then), and its Dropdown view for the
// core routines.

#include "store/Dropdown.h"

#include <QComboBox>
#include <functional>

namespace qurlex {

class SlotComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    explicit SlotComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    void showPopup() override
    {
        if (before_popup)
            before_popup();
        QComboBox::showPopup();
    }

    int Tag = 0;                        // item kind: 1 single, 2 tool, 3 list
    std::function<void()> before_popup; // runs on every opening of the list, mouse or keyboard
};

// A combo box seen as a Dropdown. As with StringDropdown, a change of the selected index, also
// by clear() or set_item_index(), raises the combo box's change signal; adding the first entry
// does not select it.
class ComboBoxDropdown : public Dropdown {
public:
    explicit ComboBoxDropdown(QComboBox* combo) : combo_(combo) {}
    int count() const override { return combo_->count(); }
    QString item(int index) const override { return combo_->itemText(index); }
    void set_item(int index, const QString& text) override
    {
        if (index >= 0 && index < combo_->count())
            combo_->setItemText(index, text);
    }
    void add_item(const QString& text) override;
    void clear() override { combo_->clear(); }
    int item_index() const override { return combo_->currentIndex(); }
    void set_item_index(int index) override
    {
        combo_->setCurrentIndex(index >= 0 && index < combo_->count() ? index : -1);
    }

private:
    QComboBox* combo_;
};

}  // namespace qurlex
