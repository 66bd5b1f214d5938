#pragma once
// The program's message box: a bold headline, a detail text, a warning, question or stop
// picture and up to three buttons. Every window reaches it through LocalMessage
// (store/Messenger.h) once install_gui_messenger() has run.
//
// Kinds (buttons from left to right, value returned):
//   0 OK 1, warning            1 Yes 6 / No 7, question      2 Yes 6 / No 7 / Cancel 2, question
//   3 Yes 6 / No 7, stop       4 OK 1 / Cancel 2, stop
// A kind outside 0 to 4 is shown as kind 0. Buttons fill the slots from the right.
//
// Keyboard: Return presses the default button, or the button that has the focus: "No" in a
// Yes/No box (kinds 1 and 3 confirm what cannot be undone), else the leftmost button shown;
// Escape and the window's close request answer Cancel where the kind has one, else No, else OK.
//
// Texts: the headline keeps to its two lines. A longer one (a driver's error text, a long file
// name) keeps its start there and the rest goes whole into the detail, which grows the box and
// scrolls past a height; nothing is cut off.

#include "store/Messenger.h"

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace qurlex {

class MessageBox : public QDialog {
    Q_OBJECT
public:
    // parent: the window the box is centred over and stays above (none: the screen).
    explicit MessageBox(QWidget* parent = nullptr);

    // Lays the box out for kind, shows it modally and returns the clicked button's value.
    int Mess(const QString& text, const QString& detail, int kind);

    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    // The style source: a widget whose style sheet, palette and font the box takes, so it
    // looks like the window that asked. nullptr keeps the application's look.
    QWidget* MyStylebook() const { return my_stylebook; }
    void SetMyStylebook(QWidget* style_source);
    QString TitleCaption() const { return FTitleCaption; }
    void SetTitleCaption(const QString& caption) { FTitleCaption = caption; }
    QColor TextColor() const;
    void SetTextColor(const QColor& color);  // both labels

    // Called with the box right after it is shown, from its own modal loop: tests read the box
    // and click a button here. Empty in the program.
    static std::function<void(MessageBox&)> shown_hook;

    QString FTitleCaption;
    int FMessageType = 0;

    QLabel* TitleLabel = nullptr;
    QLabel* BodyLabel = nullptr;      // inside BodyScroll
    QScrollArea* BodyScroll = nullptr;
    QLabel* ImageWarning = nullptr;
    QLabel* ImageQuestion = nullptr;
    QLabel* ImageStop = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

public slots:
    void reject() override;

private:
    void create_controls();
    void show_buttons_for(int kind);
    // Grows the detail area (and the box, moving the buttons down) to show the whole detail,
    // up to a height past which it scrolls.
    void fit_detail();

    QPointer<QWidget> my_stylebook;
    int button_values[3] = {0, 0, 0};
    int escape_value = mrOk;
};

// Shows one modal box and returns the clicked button's value. style_source as MyStylebook;
// an empty title gives the application's display name as caption. The box is centred over
// style_source's window, or over the active window when there is none.
int MyMessage(const QString& text, const QString& detail, int kind, QWidget* style_source,
              const QString& title);

// LocalMessage's target in the program: the box with the main window's look and the caption
// "Qurlex".
class GuiMessenger : public Messenger {
public:
    int message(const QString& text, const QString& detail, int kind) override;
    void set_main_window(QWidget* main_window) { main_window_ = main_window; }
private:
    QPointer<QWidget> main_window_;
};

// Makes LocalMessage show the message box. Call again once the main window exists to give the
// box its look and position; the main window may be destroyed before the messenger.
void install_gui_messenger(QWidget* main_window = nullptr);

}  // namespace qurlex
