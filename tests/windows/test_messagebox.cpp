// The message box: each kind's buttons, slots, pictures and answers, the keyboard, the caption
// through LocalMessage, and the box's independence from one message to the next.

#include "windows/MessageBox.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QtTest>

using namespace qurlex;

namespace {

// What a shown box looked like.
struct SeenBox {
    QString caption;
    QString headline;
    QString detail;
    QString slot_texts;  // "left|middle|right", "-" for an empty slot
    QString pictures;    // the visible pictures, e.g. "warning"
    bool headline_bold = false;
    QSize size;
    // Centre of the frame geometry, compared with the owner window's centre.
    QPoint centre;
    // The box's parent widget at show time, compared with the owner given to
    // install_gui_messenger.
    QWidget* owner = nullptr;
    QString style_sheet;
    Qt::WindowFlags flags;
};

// Takes a snapshot of a box as it is shown. A slot reads "-" when its button is hidden. Pictures
// lists the visible images joined by commas, in the fixed order warning, question, stop.
SeenBox read_box(MessageBox& box)
{
    SeenBox seen;
    seen.caption = box.windowTitle();
    seen.headline = box.TitleLabel->text();
    seen.detail = box.BodyLabel->text();
    QStringList slots_seen;
    for (QPushButton* button : {box.Button1, box.Button2, box.Button3})
        slots_seen << (button->isVisible() ? button->text() : QStringLiteral("-"));
    seen.slot_texts = slots_seen.join(QLatin1Char('|'));
    QStringList pictures;
    if (box.ImageWarning->isVisible())
        pictures << QStringLiteral("warning");
    if (box.ImageQuestion->isVisible())
        pictures << QStringLiteral("question");
    if (box.ImageStop->isVisible())
        pictures << QStringLiteral("stop");
    seen.pictures = pictures.join(QLatin1Char(','));
    seen.headline_bold = box.TitleLabel->font().bold();
    seen.size = box.size();
    seen.centre = box.frameGeometry().center();
    seen.owner = box.parentWidget();
    seen.style_sheet = box.styleSheet();
    seen.flags = box.windowFlags();
    return seen;
}

// Answers every box shown while it lives with `action`, after recording what the box showed.
class BoxDriver {
public:
    // Installs the hook MessageBox calls with each box it shows. The hook records the box, keeps a
    // guarded pointer to it, then runs `action`, which must answer the box so the message call
    // returns. The hook is a single static, so only one driver works at a time; the destructor
    // clears it.
    explicit BoxDriver(std::function<void(MessageBox&)> action)
    {
        MessageBox::shown_hook = [this, action](MessageBox& box) {
            seen.append(read_box(box));
            boxes.append(&box);
            action(box);
        };
    }
    ~BoxDriver() { MessageBox::shown_hook = nullptr; }
    QVector<SeenBox> seen;
    // A QPointer turns null when its box is destroyed, which lets a test check that an answered
    // box was freed.
    QVector<QPointer<MessageBox>> boxes;
};

// Returns an action that finds a button by object name and clicks it; a missing button records a
// failure.
std::function<void(MessageBox&)> click(const QString& button_name)
{
    return [button_name](MessageBox& box) {
        QPushButton* button = box.findChild<QPushButton*>(button_name);
        QVERIFY(button);
        button->click();
    };
}

std::function<void(MessageBox&)> press(Qt::Key key)
{
    // Sends one key press to the box itself rather than to a button.
    return [key](MessageBox& box) { QTest::keyClick(&box, key); };
}

}  // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void kinds_data();
    void kinds();
    void local_message_shows_caption_headline_and_one_ok();
    void layout_is_fixed();
    void empty_title_gives_application_title();
    void two_messages_use_separate_boxes();
    void keyboard_data();
    void keyboard();
    void unknown_kind_shows_ok();
    void long_texts_show_whole_data();
    void long_texts_show_whole();
    void local_message_takes_main_window_look_and_position();
};

// Runs after every test function, clearing the messenger and the hook so no later test inherits
// either.
void TestMessageBox::cleanup()
{
    set_messenger(nullptr);
    MessageBox::shown_hook = nullptr;
}

void TestMessageBox::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("slot_texts");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("answer");

    // Answers are numbers: OK 1, Cancel 2, Yes 6, No 7. Buttons fill the slots from the right, so
    // two-button kinds leave the left slot empty. Kind 0 shows the warning picture, kinds 1 and 2
    // the question, kinds 3 and 4 the stop.
    QTest::newRow("kind 0 OK in right slot answers 1") << 0 << "Button3" << "-|-|OK" << "warning" << 1;
    QTest::newRow("kind 1 Yes answers 6") << 1 << "Button2" << "-|Yes|No" << "question" << 6;
    QTest::newRow("kind 1 No answers 7") << 1 << "Button3" << "-|Yes|No" << "question" << 7;
    QTest::newRow("kind 2 Yes answers 6") << 2 << "Button1" << "Yes|No|Cancel" << "question" << 6;
    QTest::newRow("kind 2 No answers 7") << 2 << "Button2" << "Yes|No|Cancel" << "question" << 7;
    QTest::newRow("kind 2 Cancel answers 2") << 2 << "Button3" << "Yes|No|Cancel" << "question" << 2;
    QTest::newRow("kind 3 Yes answers 6") << 3 << "Button2" << "-|Yes|No" << "stop" << 6;
    QTest::newRow("kind 3 No answers 7") << 3 << "Button3" << "-|Yes|No" << "stop" << 7;
    QTest::newRow("kind 4 OK in middle slot answers 1") << 4 << "Button2" << "-|OK|Cancel" << "stop" << 1;
    QTest::newRow("kind 4 Cancel answers 2") << 4 << "Button3" << "-|OK|Cancel" << "stop" << 2;
}

void TestMessageBox::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, button);
    BoxDriver driver(click(button));
    // Passes no owner and an explicit caption; the result is the answer of the clicked button.
    const int answer = MyMessage(QStringLiteral("Headline"), QStringLiteral("Detail"), kind, nullptr,
                                 QStringLiteral("Caption"));
    QCOMPARE(driver.seen.size(), 1);
    QTEST(driver.seen[0].slot_texts, "slot_texts");
    QTEST(driver.seen[0].pictures, "picture");
    QTEST(answer, "answer");
}

void TestMessageBox::local_message_shows_caption_headline_and_one_ok()
{
    // Routes LocalMessage to real message boxes with no owner. LocalMessage supplies the caption
    // "Qurlex" itself, and kind 0 gives a single OK.
    install_gui_messenger();
    BoxDriver driver(click(QStringLiteral("Button3")));
    QCOMPARE(LocalMessage(QStringLiteral("Need Filename"), QString(), 0), int(mrOk));
    QCOMPARE(driver.seen.size(), 1);
    const SeenBox& seen = driver.seen[0];
    QCOMPARE(seen.caption, QStringLiteral("Qurlex"));
    QCOMPARE(seen.headline, QStringLiteral("Need Filename"));
    QVERIFY(seen.headline_bold);
    QCOMPARE(seen.detail, QString());
    QCOMPARE(seen.pictures, QStringLiteral("warning"));
    QCOMPARE(seen.slot_texts, QStringLiteral("-|-|OK"));
}

void TestMessageBox::layout_is_fixed()
{
    MessageBox box;
    // The box has a fixed size of 393 by 142, with equal minimum and maximum and no close or
    // min/max buttons. The three pictures share one spot, and the detail label sits in a scroll
    // area's viewport.
    QCOMPARE(box.size(), QSize(393, 142));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(box.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(box.TitleLabel->geometry(), QRect(87, 3, 298, 37));
    QCOMPARE(box.BodyScroll->geometry(), QRect(84, 44, 283, 51));
    QCOMPARE(box.BodyLabel->parentWidget(), box.BodyScroll->viewport());
    QCOMPARE(box.ImageQuestion->geometry(), box.ImageWarning->geometry());
    QCOMPARE(box.ImageStop->geometry(), box.ImageWarning->geometry());
    QCOMPARE(box.Button1->geometry(), QRect(28, 97, 80, 22));
    QCOMPARE(box.Button2->geometry(), QRect(160, 97, 80, 22));
    QCOMPARE(box.Button3->geometry(), QRect(293, 97, 80, 22));
    for (QLabel* picture : {box.ImageWarning, box.ImageQuestion, box.ImageStop})
        QVERIFY2(!picture->pixmap().isNull(), qPrintable(picture->objectName()));
    // Texts are shown as written: a file name is never read as markup.
    QCOMPARE(box.TitleLabel->textFormat(), Qt::PlainText);
    QCOMPARE(box.BodyLabel->textFormat(), Qt::PlainText);
}

void TestMessageBox::empty_title_gives_application_title()
{
    // An empty caption falls back to the application display name. The name is cleared again right
    // after the call, so later tests see none.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Shop Tool"));
    BoxDriver driver(click(QStringLiteral("Button3")));
    MyMessage(QStringLiteral("Text"), QString(), 0, nullptr, QString());
    QGuiApplication::setApplicationDisplayName(QString());
    QCOMPARE(driver.seen.value(0).caption, QStringLiteral("Shop Tool"));
}

void TestMessageBox::two_messages_use_separate_boxes()
{
    BoxDriver driver(click(QStringLiteral("Button3")));
    QCOMPARE(MyMessage(QStringLiteral("Save the test text?"), QStringLiteral("part.nc"), 2, nullptr,
                       QStringLiteral("First")),
             int(mrCancel));
    QVERIFY(driver.boxes[0].isNull());  // freed once answered
    QCOMPARE(MyMessage(QStringLiteral("Need Filename"), QString(), 0, nullptr,
                       QStringLiteral("Second")),
             int(mrOk));
    QCOMPARE(driver.seen.size(), 2);
    QCOMPARE(driver.seen[0].slot_texts, QStringLiteral("Yes|No|Cancel"));
    const SeenBox& second = driver.seen[1];
    QCOMPARE(second.caption, QStringLiteral("Second"));
    QCOMPARE(second.detail, QString());
    QCOMPARE(second.slot_texts, QStringLiteral("-|-|OK"));
    QCOMPARE(second.pictures, QStringLiteral("warning"));
}

void TestMessageBox::keyboard_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");

    // Escape always takes the right-hand slot. Return takes the leftmost shown button, except on
    // the two Yes/No kinds, where it gives No just like Escape.
    QTest::newRow("Escape on OK answers OK") << 0 << int(Qt::Key_Escape) << 1;
    QTest::newRow("Escape on Yes/No answers No") << 1 << int(Qt::Key_Escape) << 7;
    QTest::newRow("Escape on Yes/No/Cancel answers Cancel") << 2 << int(Qt::Key_Escape) << 2;
    QTest::newRow("Escape on stop Yes/No answers No") << 3 << int(Qt::Key_Escape) << 7;
    QTest::newRow("Escape on OK/Cancel answers Cancel") << 4 << int(Qt::Key_Escape) << 2;
    QTest::newRow("Return on OK answers OK") << 0 << int(Qt::Key_Return) << 1;
    QTest::newRow("Return on Yes/No answers No") << 1 << int(Qt::Key_Return) << 7;
    QTest::newRow("Return on stop Yes/No answers No") << 3 << int(Qt::Key_Return) << 7;
    QTest::newRow("Return on Yes/No/Cancel answers Yes") << 2 << int(Qt::Key_Return) << 6;
    QTest::newRow("Return on OK/Cancel answers OK") << 4 << int(Qt::Key_Return) << 1;
}

void TestMessageBox::keyboard()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    // The key goes to the box as a whole.
    BoxDriver driver(press(Qt::Key(key)));
    QTEST(MyMessage(QStringLiteral("Question"), QString(), kind, nullptr, QStringLiteral("Keys")),
          "answer");
}

void TestMessageBox::unknown_kind_shows_ok()
{
    BoxDriver driver(click(QStringLiteral("Button3")));
    // A kind outside 0 to 4, here 9, falls back to the OK box with the warning picture.
    QCOMPARE(MyMessage(QStringLiteral("Odd"), QString(), 9, nullptr, QStringLiteral("Odd")), int(mrOk));
    QCOMPARE(driver.seen.value(0).slot_texts, QStringLiteral("-|-|OK"));
    QCOMPARE(driver.seen.value(0).pictures, QStringLiteral("warning"));
}

void TestMessageBox::local_message_takes_main_window_look_and_position()
{
    // A shown and exposed window with a style sheet and a known geometry acts as the owner. The
    // box copies its style sheet and centres on it.
    QWidget main_window;
    main_window.setStyleSheet(QStringLiteral("QLabel { color: rgb(10, 20, 30); }"));
    main_window.setGeometry(200, 150, 800, 600);
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    install_gui_messenger(&main_window);

    BoxDriver driver(click(QStringLiteral("Button2")));
    QCOMPARE(LocalMessage(QStringLiteral("Delete format?"), QStringLiteral("Lathe"), 1), int(mrYes));
    const SeenBox& seen = driver.seen.value(0);
    QCOMPARE(seen.caption, QStringLiteral("Qurlex"));
    QCOMPARE(seen.detail, QStringLiteral("Lathe"));
    QCOMPARE(seen.style_sheet, main_window.styleSheet());
    QCOMPARE(seen.owner, &main_window);
    // The box must be centred on the owner's frame within 2 pixels of Manhattan distance, which
    // allows for rounding.
    const QPoint offset = seen.centre - main_window.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("centre off by %1,%2")
                                                           .arg(offset.x()).arg(offset.y())));
}

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"

void TestMessageBox::long_texts_show_whole_data()
{
    // Each row gives the text and detail passed to MyMessage and what the box should show. Text
    // holding ": " is split: the part before stays as the headline, and the reason after goes to
    // the detail, ahead of any caller detail, separated by a newline. A long file name at the end
    // moves to the detail. Sixty lines of detail must scroll.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("shown_detail");
    QTest::addColumn<bool>("scrolls");
    const QString path = QStringLiteral("/home/a.programmer.with.a.long.name/Documents/Qurlex/customer parts "
                                        "2026/bracket-op1-final-revision-c.nc");
    QTest::newRow("short headline stays as it is") << "Need Filename" << "" << "Need Filename" << "" << false;
    QTest::newRow("driver's reason goes to the detail")
        << "Cannot write table FormatSettings: attempt to write a readonly database" << ""
        << "Cannot write table FormatSettings" << "attempt to write a readonly database" << false;
    QTest::newRow("reason goes before the caller's detail")
        << "Cannot read table ToolSettings: database disk image is malformed (11) unable to fetch row"
        << "MILL" << "Cannot read table ToolSettings"
        << "database disk image is malformed (11) unable to fetch row\nMILL" << false;
    QTest::newRow("long file name goes to the detail")
        << "Cannot read the file " + path << "" << "Cannot read the file" << path << false;
    QString many;
    for (int i = 1; i <= 60; ++i)
        many += QStringLiteral("line %1 of a long report\n").arg(i);
    QTest::newRow("a very long detail scrolls") << "Report errors" << many << "Report errors" << many << true;
}

void TestMessageBox::long_texts_show_whole()
{
    QFETCH(QString, text);
    QFETCH(QString, detail);
    QFETCH(bool, scrolls);
    bool checked = false;
    BoxDriver driver([&](MessageBox& box) {
        // QTEST inside the hook compares against the current row's columns while the box is
        // showing.
        QTEST(box.TitleLabel->text(), "headline");
        QTEST(box.BodyLabel->text(), "shown_detail");
        const QFontMetrics metrics(box.TitleLabel->font());
        // Wraps the headline at the label's width with unbounded height, to check it fits within
        // two lines.
        const QRect headline = metrics.boundingRect(QRect(0, 0, box.TitleLabel->width(), 10000), Qt::TextWordWrap,
                                                    box.TitleLabel->text());
        QVERIFY(headline.height() <= 2 * metrics.lineSpacing());
        QScrollArea* area = box.BodyScroll;
        // The detail label's height at its own width; when no scrolling is expected, it must fit
        // the viewport.
        const int needed = box.BodyLabel->heightForWidth(box.BodyLabel->width());
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        if (!scrolls)
            QVERIFY(needed <= area->viewport()->height());
        // The button sits below the scroll area and inside the box, and the box stays under 600
        // pixels even for long detail.
        QVERIFY(box.Button3->geometry().bottom() < box.height());
        QVERIFY(box.Button3->geometry().top() > area->geometry().bottom());
        QVERIFY(box.height() < 600);
        checked = true;
        // A picture of the box for a person to look at, when QURLEX_SCREENSHOTS names a folder.
        const QString folder = qEnvironmentVariable("QURLEX_SCREENSHOTS");
        if (!folder.isEmpty())
            box.grab().save(folder + QStringLiteral("/message-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        // Clicking answers the box so MyMessage returns; `checked` then proves the hook's checks
        // ran.
        box.Button3->click();
    });
    MyMessage(text, detail, 0, nullptr, QStringLiteral("Qurlex"));
    QVERIFY(checked);
}
