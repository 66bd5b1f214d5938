#pragma once
// Typing in capitals: the rule edits, the Config edits, the name edits and the test memo turn a
// typed small letter a to z into its capital before the control receives it. Other characters,
// pasted text and text set by the program are left alone.

#include <QKeyEvent>
#include <QObject>
#include <functional>
#include <memory>

class QLineEdit;

namespace qurlex {

// True when the key event types exactly one character from a to z (no Ctrl, Alt or Meta).
bool types_small_letter(const QKeyEvent& event);

// The same key press typing the capital instead.
std::unique_ptr<QKeyEvent> capital_key_event(const QKeyEvent& event);

// Watches one line edit: with `capitals`, typed small letters become capitals; on every key
// release (whatever the key, text changed or not) `key_up` runs, and so it does when the user
// changes the text without a key (Paste from the context menu, a drop). A change made while a
// key is down waits for that key's release, so one key saves once.
class EditKeyFilter : public QObject {
public:
    EditKeyFilter(QLineEdit* edit, bool capitals, std::function<void()> key_up);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void text_edited();

    bool capitals_;
    bool key_down_ = false;
    std::function<void()> key_up_;
};

}  // namespace qurlex
