#pragma once
// A list control of text entries with a selected index, as the routines that fill and read the
// format list and the item slot lists see it. The windows adapt their combo boxes to this; the
// engine and the tests use StringDropdown. Selecting an entry from code raises the control's
// change handling just as a user's choice does.

#include <QString>
#include <QStringList>
#include <functional>

namespace qurlex {

class Dropdown {
public:
    virtual ~Dropdown() = default;
    virtual int count() const = 0;
    virtual QString item(int index) const = 0;           // 0-based; index < count()
    virtual void set_item(int index, const QString& text) = 0;
    virtual void add_item(const QString& text) = 0;
    virtual void clear() = 0;                             // also removes the selection
    virtual int item_index() const = 0;                   // -1: nothing selected
    virtual void set_item_index(int index) = 0;           // -1 clears the selection
    int index_of(const QString& text) const
    {
        for (int i = 0; i < count(); ++i)
            if (item(i) == text)
                return i;
        return -1;
    }
    QString selected_text() const { return item_index() >= 0 ? item(item_index()) : QString(); }
};

// Plain in-memory dropdown; on_change runs whenever the selected index changes.
class StringDropdown : public Dropdown {
public:
    int count() const override { return int(items.size()); }
    QString item(int index) const override { return items.value(index); }
    void set_item(int index, const QString& text) override
    {
        if (index >= 0 && index < items.size())
            items[index] = text;
    }
    void add_item(const QString& text) override { items.append(text); }
    void clear() override
    {
        items.clear();
        change_index(-1);
    }
    int item_index() const override { return index_; }
    void set_item_index(int index) override { change_index(index >= 0 && index < items.size() ? index : -1); }

    QStringList items;
    std::function<void()> on_change;

private:
    void change_index(int index)
    {
        if (index == index_)
            return;
        index_ = index;
        if (on_change)
            on_change();
    }
    int index_ = -1;
};

}  // namespace qurlex
