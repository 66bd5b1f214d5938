#pragma once
// The item slot lists of the format window: a combo box that tells its owner when its list is
// about to open (the Items list saves and rebuilds itself then). The core routines see it
// through ComboDropdown.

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

}  // namespace qurlex
