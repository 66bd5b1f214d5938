/*
 * Builds and runs the program's modal message box, one new box per message made by MyMessage. The
 * constructor places fixed-position controls, then Mess splits the headline from the detail, fits
 * the detail area (growing the box and moving the buttons down), takes buttons, picture, default
 * button and Escape answer from the kind table, and runs the modal loop. The buttons report the
 * values that show_buttons_for stores in button_values, and reject reports escape_value, so both
 * are set before exec. GuiMessenger sends LocalMessage to MyMessage with the main window held
 * through a QPointer; once that window is gone, the box falls back to the active window.
 */
#include "windows/MessageBox.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <QScrollBar>
#include <algorithm>
#include <utility>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QTimer>
#include <QtMath>

namespace qurlex {

// Empty until a test assigns it; while empty, Mess schedules nothing.
std::function<void(MessageBox&)> MessageBox::shown_hook;

namespace {

// Indexes the pictures array of show_buttons_for, so the order must stay ImageWarning,
// ImageQuestion, ImageStop.
enum Picture { warning_picture_index, question_picture_index, stop_picture_index };

// One button slot: its caption and the value done() returns for it.
struct ButtonSpec {
    const char* caption;  // nullptr: the slot stays empty
    int value;
};

// places run in button order, Button1 to Button3; picture names the single image shown for the
// kind.
struct KindLayout {
    ButtonSpec places[3];  // left, middle, right
    Picture picture;
};

// Buttons fill the slots from the right.
constexpr KindLayout kind_layouts[5] = {
    {{{nullptr, 0}, {nullptr, 0}, {"OK", mrOk}}, warning_picture_index},
    {{{nullptr, 0}, {"Yes", mrYes}, {"No", mrNo}}, question_picture_index},
    {{{"Yes", mrYes}, {"No", mrNo}, {"Cancel", mrCancel}}, question_picture_index},
    {{{nullptr, 0}, {"Yes", mrYes}, {"No", mrNo}}, stop_picture_index},
    {{{nullptr, 0}, {"OK", mrOk}, {"Cancel", mrCancel}}, stop_picture_index},
};

// Clamps the kind so the table is never read out of range, e.g. kind 7 or -1 both give kind 0's
// single OK with the warning picture.
const KindLayout& layout_of(int kind)
{
    return kind_layouts[(kind >= 0 && kind <= 4) ? kind : 0];
}

// Looks only at slots with a caption, so the zero value of an empty slot never counts.
bool has_button(const KindLayout& layout, int value)
{
    for (const ButtonSpec& spec : layout.places)
        if (spec.caption && spec.value == value)
            return true;
    return false;
}

// Escape answers the safe way out: Cancel, else No, else OK.
int escape_value_of(const KindLayout& layout)
{
    // Traced through the table: kinds 2 and 4 answer Cancel, kinds 1 and 3 answer No, kind 0
    // answers OK.
    if (has_button(layout, mrCancel))
        return mrCancel;
    return has_button(layout, mrNo) ? mrNo : mrOk;
}

// Transparent, so everything outside the drawn shape shows the dialog's background.
QPixmap blank_pixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The bold pixel font stays set on the painter, so each picture calls this last.
void draw_centred_text(QPainter& painter, const QRectF& area, const QString& text, int pixel_size)
{
    QFont font = painter.font();
    font.setPixelSize(pixel_size);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter, text);
}

// Yellow triangle with an exclamation mark; drawn large, then scaled to 50 x 50.
QPixmap warning_picture()
{
    // On the 84-pixel canvas the triangle spans x 4 to 80 and y 5 to 77, which leaves room for the
    // 4-pixel pen.
    QPixmap pixmap = blank_pixmap(84);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 70, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 204, 0));
    painter.drawPolygon(QPolygonF({QPointF(42, 5), QPointF(80, 77), QPointF(4, 77)}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The bar (x 38 to 46) and the dot (x 37 to 47) are both centred on x 42, the triangle's tip.
    painter.drawRoundedRect(QRectF(38, 27, 8, 31), 3, 3);
    painter.drawEllipse(QRectF(37, 62, 10, 10));
    // Painting must end before scaled() reads the pixmap.
    painter.end();
    return pixmap.scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Blue disc with a white question mark.
QPixmap question_picture()
{
    // Left at 48 pixels; the 50 x 50 label centres it.
    QPixmap pixmap = blank_pixmap(48);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 70, 150), 2));
    painter.setBrush(QColor(40, 120, 220));
    painter.drawEllipse(QRectF(2, 2, 44, 44));
    painter.setPen(Qt::white);
    draw_centred_text(painter, QRectF(2, 2, 44, 44), QStringLiteral("?"), 32);
    return pixmap;
}

// Red octagon with a white rim and "STOP".
QPixmap stop_picture()
{
    QPixmap pixmap = blank_pixmap(48);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF octagon;
    for (int corner = 0; corner < 8; ++corner) {
        // Starting at 22.5 degrees puts the edges flat at top, bottom and sides; radius 22 around
        // (24, 24) keeps the 2-pixel rim inside the 48-pixel canvas.
        const qreal angle = qDegreesToRadians(22.5 + 45.0 * corner);
        octagon << QPointF(24 + 22 * qCos(angle), 24 + 22 * qSin(angle));
    }
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(200, 20, 20));
    painter.drawPolygon(octagon);
    // The pen is still the white rim pen, so "STOP" is drawn white.
    draw_centred_text(painter, QRectF(2, 2, 44, 44), QStringLiteral("STOP"), 12);
    return pixmap;
}

// All three pictures get the same geometry, so they lie on one spot and show_buttons_for shows
// only one of them.
QLabel* make_picture(QWidget* parent, const char* name, const QPixmap& pixmap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(21, 19, 50, 50);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(pixmap);
    return label;
}

QLabel* make_text_label(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);  // file names and driver texts are never markup
    label->setWordWrap(true);
    return label;
}

// The detail text, wrapped at blanks where it can and anywhere where it must, so a long file
// name or a driver's text without blanks shows every character.
class DetailLabel : public QLabel {
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Breaks the text into lines at the given width and adds up their heights, rounding up so
        // the last line is not clipped: three lines of 15.6 pixels give 46.8, returned as 47.
        QTextLayout layout(shown_text(), font());
        layout.setTextOption(wrapping());
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        return int(std::ceil(height));
    }
    // fit_detail and the widget-resizable scroll area read this height, so the label becomes tall
    // enough for the whole wrapped text.
    QSize sizeHint() const override { return QSize(width(), heightForWidth(width())); }

protected:
    // Drawn by hand with the same text and wrapping that heightForWidth measures, so the height
    // measured equals the height painted.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(QRectF(contentsRect()), shown_text(), wrapping());
    }

private:
    static QTextOption wrapping()
    {
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }
    QString shown_text() const
    {
        // CR LF is replaced before lone LF and CR so that it gives one line break, not two;
        // QTextLayout breaks at QChar::LineSeparator.
        QString shown = text();
        shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
        return shown;
    }
};

constexpr int kBodyHeight = 51;     // the detail area of a box with a short detail
constexpr int kBodyMaxHeight = 320; // beyond this the detail scrolls

// Measured with word wrap at the label's current width and font; the text fits when it needs no
// more than two line spacings.
bool fits_headline(const QLabel& label, const QString& text)
{
    const QFontMetrics metrics(label.font());
    const QRect needed = metrics.boundingRect(QRect(0, 0, label.width(), 10000), Qt::TextWordWrap, text);
    return needed.height() <= 2 * metrics.lineSpacing();
}

// Returns the character offset of the first word holding a slash or backslash, counting each word
// plus one blank, or -1 when there is none: in "Cannot open C:\a.nc", 7 + 5 gives 12.
int first_path_word(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '));
    int at = 0;
    for (const QString& word : words) {
        if (word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('\\')))
            return at;
        at += int(word.size()) + 1;
    }
    return -1;
}

// The moved text comes first, then a line break and the old detail; with an empty detail, only the
// moved text remains.
QString joined_detail(const QString& moved, const QString& detail)
{
    return detail.isEmpty() ? moved : moved + QLatin1Char('\n') + detail;
}

// A headline too long for its two lines keeps its start; what is cut off goes, whole, to the
// front of the detail: the reason after the first ": " (the driver's or the file layer's text),
// or a file name and what follows it; failing both the headline is elided and the detail gets
// the whole text.
std::pair<QString, QString> split_headline(const QLabel& label, const QString& text, const QString& detail)
{
    // Tries a cut at the first ": ", then one before the first path word, then elision; e.g.
    // "Cannot open file: access denied" that is too long becomes "Cannot open file" with "access
    // denied" heading the detail.
    if (fits_headline(label, text))
        return {text, detail};
    const int colon = int(text.indexOf(QLatin1String(": ")));
    // colon > 0 keeps the headline from becoming empty when the text starts with ": ".
    if (colon > 0 && fits_headline(label, text.left(colon)))
        return {text.left(colon), joined_detail(text.mid(colon + 2), detail)};
    const int path = first_path_word(text);
    // path > 0 likewise refuses a cut that would leave no headline, as for a text that begins with
    // a path.
    if (path > 0 && fits_headline(label, text.left(path).trimmed()))
        return {text.left(path).trimmed(), joined_detail(text.mid(path), detail)};
    const QFontMetrics metrics(label.font());
    // The elision width is two label widths less four average characters, e.g. 2 × 298 − 4 × 7 =
    // 568 pixels when the average character is 7 pixels wide.
    return {metrics.elidedText(text, Qt::ElideRight, label.width() * 2 - metrics.averageCharWidth() * 4),
            joined_detail(text, detail)};
}

// Every button starts at y 97 with a size of 80 x 22; fit_detail moves them down as the detail
// grows.
QPushButton* make_button(QWidget* parent, const char* name, int x)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 97, 80, 22);
    return button;
}

}  // namespace

MessageBox::MessageBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The controls must exist before FormCreate, which moves and hides them.
    setObjectName(QStringLiteral("My"));
    setFixedSize(393, 142);
    create_controls();
    FormCreate();
}

void MessageBox::create_controls()
{
    TitleLabel = make_text_label(this, "TitleLabel", QRect(87, 3, 298, 37));
    QFont headline;  // only size and weight: the family comes from the style
    headline.setPixelSize(16);
    headline.setBold(true);
    TitleLabel->setFont(headline);
    // The detail shows every character of a driver's text or a long file name: it wraps
    // anywhere, the box grows with it, and past a height it scrolls.
    BodyScroll = new QScrollArea(this);
    BodyScroll->setObjectName(QStringLiteral("BodyScroll"));
    // Starts at the short-detail height; fit_detail resizes it for each message.
    BodyScroll->setGeometry(84, 44, 283, kBodyHeight);
    BodyScroll->setFrameShape(QFrame::NoFrame);
    BodyScroll->setWidgetResizable(true);
    // DetailLabel wraps anywhere, so no line is wider than the viewport and a horizontal bar is
    // never needed.
    BodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A transparent viewport lets the box's own background show behind the detail.
    BodyScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget reparents it into the scroll area, which then owns it.
    BodyLabel = new DetailLabel;
    BodyLabel->setObjectName(QStringLiteral("BodyLabel"));
    BodyLabel->setTextFormat(Qt::PlainText);
    BodyLabel->setWordWrap(true);
    BodyScroll->setWidget(BodyLabel);

    ImageWarning = make_picture(this, "ImageWarning", warning_picture());
    ImageQuestion = make_picture(this, "ImageQuestion", question_picture());
    ImageStop = make_picture(this, "ImageStop", stop_picture());

    Button1 = make_button(this, "Button1", 28);
    Button2 = make_button(this, "Button2", 160);
    Button3 = make_button(this, "Button3", 293);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    connect(Button1, &QPushButton::clicked, this, &MessageBox::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &MessageBox::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &MessageBox::Button3Click);
}

void MessageBox::FormCreate()
{
    // Until show_buttons_for chooses the kind's picture, only the warning picture remains visible.
    ImageStop->hide();
    ImageQuestion->hide();
    ImageStop->move(ImageWarning->pos());
    ImageQuestion->move(ImageWarning->pos());
    TitleLabel->resize(298, TitleLabel->height());
    BodyLabel->resize(283, BodyLabel->height());
}

int MessageBox::Mess(const QString& text, const QString& detail, int kind)
{
    FMessageType = kind;
    // FTitleCaption comes from SetTitleCaption, so the caption must be set before Mess.
    setWindowTitle(FTitleCaption);
    // The split measures with TitleLabel's current width and font, so a style source set
    // beforehand changes where the cut falls.
    const auto [headline, body] = split_headline(*TitleLabel, text, detail);
    TitleLabel->setText(headline);
    BodyLabel->setText(body);
    // Back to 37 pixels, room for two 16-pixel headline lines, whatever height an earlier message
    // left.
    TitleLabel->resize(TitleLabel->width(), 37);
    fit_detail();
    show_buttons_for(kind);  // QDialog centres the box over its parent's window when shown
    if (shown_hook)
        QTimer::singleShot(0, this, [this, hook = shown_hook] { hook(*this); });
    // Returns the value passed to done() by a button click or by reject.
    return exec();
}

void MessageBox::fit_detail()
{
    // The scroll bar's width is taken off even while the bar is hidden, so the measured height
    // still holds when the bar turns on.
    const int width = BodyScroll->width() - BodyScroll->verticalScrollBar()->sizeHint().width();
    const int needed = BodyLabel->heightForWidth(width);
    // E.g. a need of 30 stays at 51 (grow 0); a need of 200 grows the box to 291 and moves the
    // buttons to y 246; a need of 500 stops at 320 (grow 269) and the detail scrolls.
    const int height = std::clamp(needed, kBodyHeight, kBodyMaxHeight);
    const int grow = height - kBodyHeight;
    BodyScroll->resize(BodyScroll->width(), height);
    BodyScroll->setVerticalScrollBarPolicy(needed > height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    for (QPushButton* button : {Button1, Button2, Button3})
        button->move(button->x(), 97 + grow);
    setFixedSize(393, 142 + grow);
}

void MessageBox::show_buttons_for(int kind)
{
    QPushButton* const buttons[3] = {Button1, Button2, Button3};
    QLabel* const pictures[3] = {ImageWarning, ImageQuestion, ImageStop};
    // Resets every slot and picture first, so a second Mess on the same box starts with nothing
    // shown and no default button.
    for (int i = 0; i < 3; ++i) {
        buttons[i]->hide();
        buttons[i]->setDefault(false);
        pictures[i]->hide();
    }
    const KindLayout& layout = layout_of(kind);
    QPushButton* first = nullptr;
    QPushButton* no = nullptr;
    escape_value = escape_value_of(layout);
    for (int i = 0; i < 3; ++i) {
        const ButtonSpec& spec = layout.places[i];
        // Every slot's value is stored, empty ones too; an empty slot's button stays hidden and
        // cannot report it.
        button_values[i] = spec.value;
        if (!spec.caption)
            continue;
        buttons[i]->setText(QLatin1String(spec.caption));
        buttons[i]->show();
        if (!first)
            first = buttons[i];
        if (spec.value == mrNo)
            no = buttons[i];
    }
    // A Yes/No box confirms something that cannot be undone (deleting a format, overwriting a
    // file): a stray Return must answer No.
    QPushButton* preset = (no && !has_button(layout, mrCancel)) ? no : first;
    // Never null, since each of the five layouts has at least one caption; kind 2 has both No and
    // Cancel, so Yes, the leftmost button, is preset.
    preset->setDefault(true);
    preset->setFocus();
    pictures[layout.picture]->show();
}

// A slot's position maps to its value, e.g. in kind 1, Button2 returns Yes (6) and Button3 returns
// No (7).
void MessageBox::Button1Click() { done(button_values[0]); }
void MessageBox::Button2Click() { done(button_values[1]); }
void MessageBox::Button3Click() { done(button_values[2]); }

void MessageBox::reject()
{
    // QDialog sends Escape here, so the box returns the kind's escape answer instead of Rejected.
    done(escape_value);
}

void MessageBox::SetMyStylebook(QWidget* style_source)
{
    my_stylebook = style_source;
    // With a null source the box keeps the application's look; my_stylebook, a QPointer, reads
    // null once its source is destroyed.
    if (!style_source)
        return;
    // Copied once; later changes to the source's look do not reach the box.
    setStyleSheet(style_source->styleSheet());
    setPalette(style_source->palette());
    setFont(style_source->font());
}

QColor MessageBox::TextColor() const
{
    // Read from TitleLabel alone, since SetTextColor gives both labels the same colour.
    return TitleLabel->palette().color(QPalette::WindowText);
}

void MessageBox::SetTextColor(const QColor& color)
{
    for (QLabel* label : {TitleLabel, BodyLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

int MyMessage(const QString& text, const QString& detail, int kind, QWidget* style_source,
              const QString& title)
{
    // The box is parented to the source's top-level window, so it is centred over that window and
    // goes away with it; with no source, it uses the active window, which may also be null.
    QWidget* owner = style_source ? style_source->window() : QApplication::activeWindow();
    QPointer<MessageBox> box = new MessageBox(owner);
    // An empty title falls back to the application's display name.
    box->SetTitleCaption(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    box->SetMyStylebook(style_source);
    const int result = box->Mess(text, detail, kind);
    delete box.data();  // null when its owner took it down while it was up
    return result;
}

int GuiMessenger::message(const QString& text, const QString& detail, int kind)
{
    // With the main window gone, the QPointer yields null and MyMessage uses the active window and
    // the application's look.
    return MyMessage(text, detail, kind, main_window_.data(), QStringLiteral("Qurlex"));
}

void install_gui_messenger(QWidget* main_window)
{
    // Created on the first call and never deleted; later calls only change the window and install
    // the same messenger again.
    static GuiMessenger* const messenger = new GuiMessenger;  // lives as long as the program
    messenger->set_main_window(main_window);
    set_messenger(messenger);
}

}  // namespace qurlex
