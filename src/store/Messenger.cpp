/*
 * Sends each message to the installed Messenger. Without one, the message goes to stderr and the
 * answer is Yes for kinds 1 to 3 and OK otherwise.
 */
#include "store/Messenger.h"

#include <cstdio>

namespace qurlex {

namespace {
Messenger* current_messenger = nullptr;

int first_button_of(int kind)
{
    switch (kind) {
    case 1: case 2: case 3: return mrYes;
    default: return mrOk;
    }
}
}  // namespace

Messenger* set_messenger(Messenger* messenger)
{
    Messenger* previous = current_messenger;
    current_messenger = messenger;
    return previous;
}

int LocalMessage(const QString& text, const QString& detail, int kind)
{
    if (current_messenger)
        return current_messenger->message(text, detail, kind);
    std::fprintf(stderr, "Qurlex: %s %s\n", qPrintable(text), qPrintable(detail));
    return first_button_of(kind);
}

}  // namespace qurlex
