#pragma once
// A QComboBox seen as a Dropdown, so the core routines that fill and read the format list and
// the item slot lists work on the windows' combo boxes.
//
// Only set_item_index(), clear() and the user's choice change the selection: adding the first
// entry leaves the list without a selection (QComboBox alone would select it and raise its
// change signal). Selecting from code raises currentIndexChanged just as a user's choice does,
// whenever the index actually changes.

#include "store/Dropdown.h"

#include <QComboBox>
#include <QPointer>


namespace qurlex {

class ComboDropdown : public Dropdown {
public:
    explicit ComboDropdown(QComboBox* combo = nullptr) : combo_(combo) {}
    void set_combo(QComboBox* combo) { combo_ = combo; }
    QComboBox* combo() const { return combo_; }

    int count() const override;
    QString item(int index) const override;              // empty past the end
    void set_item(int index, const QString& text) override;  // ignored past the end
    void add_item(const QString& text) override;
    void clear() override;
    int item_index() const override;
    void set_item_index(int index) override;             // out of range: no selection

private:
    QPointer<QComboBox> combo_;
};

}  // namespace qurlex
