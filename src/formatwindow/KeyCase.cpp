/*
 * Turns small letters typed into an edit into capitals, and runs a callback when a key is released
 * or when text is edited without a key. The filter swallows a small-letter press and sends the
 * edit a shifted, upper-case copy instead. It also tracks whether a key is down, so a textEdited
 * during typing does not run the callback a second time.
 */
#include "formatwindow/KeyCase.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace qurlex {

bool types_small_letter(const QKeyEvent& event)
{
    // Control, Alt and Meta shortcuts are left as they are. Shift does not block, because a
    // shifted letter is already a capital.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return text.size() == 1 && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z');
}

std::unique_ptr<QKeyEvent> capital_key_event(const QKeyEvent& event)
{
    // The key code and native data are kept; Shift is added and the text is upper-cased, so "a"
    // becomes "A".
    return std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers() | Qt::ShiftModifier,
                                       event.nativeScanCode(), event.nativeVirtualKey(),
                                       event.nativeModifiers(), event.text().toUpper(),
                                       event.isAutoRepeat(), ushort(event.count()));
}

EditKeyFilter::EditKeyFilter(QLineEdit* edit, bool capitals, std::function<void()> key_up)
    : QObject(edit), capitals_(capitals), key_up_(std::move(key_up))
{
    // The filter is a child of the edit and is deleted with it.
    edit->installEventFilter(this);
    if (key_up_)
        QObject::connect(edit, &QLineEdit::textEdited, this, &EditKeyFilter::text_edited);
}

void EditKeyFilter::text_edited()
{
    // While a key is down, the change is reported on release instead; this path serves edits made
    // without a key, such as a mouse paste.
    if (!key_down_)
        key_up_();
}

bool EditKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        key_down_ = true;
    else if (event->type() == QEvent::FocusOut)
        key_down_ = false;  // a release that goes elsewhere must not silence later changes
    if (event->type() == QEvent::KeyPress && capitals_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (types_small_letter(*key)) {
            // The capital goes to the edit as if typed; it is no small letter, so it passes here.
            std::unique_ptr<QKeyEvent> capital = capital_key_event(*key);
            // The copy passes through this filter again: it sets key_down_, and being upper case
            // it is not resent. Returning true drops the original press.
            QCoreApplication::sendEvent(watched, capital.get());
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        key_down_ = false;
        if (key_up_)
            key_up_();
    }
    return false;
}

}  // namespace qurlex
