#pragma once
// How core code talks to the user. Core never opens a window: it calls LocalMessage, which goes
// to the installed Messenger. The GUI installs one that shows the program's message box; tests
// install a recorder that also chooses the button pressed.

#include <QString>

namespace qurlex {

// Button values returned by a message: the standard modal results.
enum MessageButton { mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class Messenger {
public:
    virtual ~Messenger() = default;
    // kind 0: OK (warning); 1: Yes/No (question); 2: Yes/No/Cancel (question);
    // 3: Yes/No (stop); 4: OK/Cancel (stop). Returns the button's value.
    virtual int message(const QString& text, const QString& detail, int kind) = 0;
};

// Installs the messenger that LocalMessage uses (nullptr: messages go to stderr and answer with
// the first button of their kind). Returns the previous one.
Messenger* set_messenger(Messenger* messenger);

// The program's one way to put a message to the user.
int LocalMessage(const QString& text, const QString& detail, int kind);

}  // namespace qurlex
