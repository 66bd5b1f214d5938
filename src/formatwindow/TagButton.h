#pragma once
// A push button that carries a number and a text for its handlers: the DataLink buttons tell
// their item kind by Tag and keep the shown item's data-link holder in TagString.

#include <QPushButton>
#include <QString>

namespace qurlex {

class TagButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
    Q_PROPERTY(QString TagString MEMBER TagString)
public:
    explicit TagButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent)
    {
        setAutoDefault(false);
    }

    int Tag = 0;
    QString TagString;
};

}  // namespace qurlex
