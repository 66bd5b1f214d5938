/*
 * Builds the About box by hand: a black window holding a background layer with a gear picture
 * under a blur effect, and above it a foreground layer of text lines and a Close button. The
 * constructor creates the background, then the foreground, then the animations, then fills the
 * lines with FormCreate, which also lays them out and sets where the slide-in ends. Showing the
 * box from code enables the blur and starts the rotation, blur and slide animations. Hiding it
 * from code stops them, so they run only while the box is visible. The animations drive the
 * widgets through their valueChanged signals.
 */
#include "windows/AboutBox.h"

#include "store/DataFolder.h"
#include "store/QurLexTypes.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadialGradient>
#include <QShowEvent>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>

namespace qurlex {

namespace {

// The foreground layer, the slide animation's handler and FormCreate all use this x, so the layer
// never jumps sideways: (305 - 275) / 2 = 15.
constexpr int foreground_x = 15;       // the 275-wide lines centred in the 305-wide window
// The window is 273 tall, so a layer at y 280 starts wholly out of sight; FormCreate parks it here
// before the first show.
constexpr int slide_start_y = 280;     // below the visible area
// The default end of the slide; lay_out_foreground can only move this end higher, when tall text
// needs the room.
constexpr int slide_end_y = 50;

// Gives the point at radius from centre along angle, in radians from the x axis; since y grows
// downwards, a rising angle turns clockwise on screen.
QPointF polar(const QPointF& centre, qreal radius, qreal angle)
{
    return centre + QPointF(radius * qCos(angle), radius * qSin(angle));
}

// A 16-tooth gear with a hub and six holes, in a 600 x 600 square.
QPainterPath gear_outline()
{
    // Each tooth takes 0.6 of its step: from base radius 240 it rises to tip radius 285 by 0.15,
    // stays there to 0.45 and falls back by 0.6. The edge to the next tooth's first point runs
    // along the base for the rest, and 16 teeth give 64 points.
    const QPointF centre(300, 300);
    const int teeth = 16;
    const qreal step = 2 * M_PI / teeth;
    QPolygonF rim;
    for (int tooth = 0; tooth < teeth; ++tooth) {
        const qreal a = tooth * step;
        rim << polar(centre, 240, a) << polar(centre, 285, a + step * 0.15)
            << polar(centre, 285, a + step * 0.45) << polar(centre, 240, a + step * 0.6);
    }
    QPainterPath path;
    // Odd-even filling turns the hub circle (radius 70) and the six holes (radius 38 at distance
    // 160, spanning 122 to 198) into openings, because each lies inside the rim's base radius of
    // 240 and none of them overlap.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(rim);
    path.closeSubpath();
    path.addEllipse(centre, 70, 70);
    for (int hole = 0; hole < 6; ++hole)
        path.addEllipse(polar(centre, 160, hole * M_PI / 3), 38, 38);
    return path;
}

// The gear drawn at 0.8 of its 600 x 600 size, dim so the lines stay readable over it.
QPixmap gear_picture()
{
    // 480 = 600 × 0.8. The transparent fill lets the black window show between the teeth and
    // through the holes.
    QPixmap pixmap(480, 480);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(0.8, 0.8);
    // Gradient coordinates are in the unscaled 600 square because the painter is already scaled.
    // The first colour sits at the focal point (220, 200), up and left of centre, and fades to the
    // second at radius 290 around (300, 300).
    QRadialGradient steel(QPointF(300, 300), 290, QPointF(220, 200));
    steel.setColorAt(0, QColor(45, 62, 85));
    steel.setColorAt(1, QColor(10, 16, 26));
    painter.setPen(QPen(QColor(80, 105, 130), 3));
    painter.setBrush(steel);
    painter.drawPath(gear_outline());
    return pixmap;
}

// The background picture, turned about its centre by angle degrees.
class SpinningPicture : public QWidget {
public:
    // The picture is drawn once here; each frame only rotates the painter.
    explicit SpinningPicture(QWidget* parent) : QWidget(parent), picture_(gear_picture()) {}
    void set_angle(qreal degrees)
    {
        angle_ = degrees;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Turns about the widget's centre: translate there, rotate, translate back. The widget is
        // 480 × 480 like the picture, so the gear turns about its own hub, which sits at (155,
        // 140) in the window with the widget at (-85, -100).
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.rotate(angle_);
        painter.translate(-centre);
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    qreal angle_ = 0;
};

// 0 at the start, 1 half-way, 0 at the end, along a sine: there and back in one run.
qreal there_and_back(qreal progress)
{
    // Used as an easing curve, so BlurAnimation's 0 to 3 range is read at this fraction. At
    // progress 0.25 the radius is 3 × 0.5 = 1.5, at 0.5 it is 3, and at 1 it is back to 0. One 8 s
    // loop thus rises for 4 s and falls for 4 s, and each restart joins smoothly at 0.
    return (1 - qCos(2 * M_PI * progress)) / 2;
}

// Each line is 275 wide to fill the foreground layer. Plain text keeps markup in the texts from
// being interpreted, and word wrap lets lay_out_foreground grow a label for long text. A
// pixel_size of 0 keeps the inherited font.
QLabel* make_line(QWidget* parent, const char* name, int y, int height, const QColor& colour,
                  int pixel_size)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(0, y, 275, height);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    if (pixel_size > 0) {
        QFont font = label->font();
        font.setPixelSize(pixel_size);
        label->setFont(font);
    }
    return label;
}

// A loops value of -1 repeats without end. The animation is owned by parent and stays stopped
// until started.
QVariantAnimation* make_animation(QObject* parent, const char* name, QVariant from, QVariant to,
                                  int milliseconds, int loops)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setObjectName(QLatin1String(name));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
    animation->setLoopCount(loops);
    return animation;
}

}  // namespace

// These flags give a title bar with a close control only, with no minimise or maximise.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // The layout, the x of 15 and the slide end all assume this fixed 305 × 273 size.
    setFixedSize(305, 273);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    // The black fill shows through the transparent parts of the gear picture.
    setAutoFillBackground(true);
    // Order matters here. The background comes first so the foreground, a later sibling, is
    // painted on top. The animations need BlurEffect, BackgroundImage and ForegroundLayout to
    // exist, and FormCreate sets SlideAnimation's end, so it runs last.
    create_background();
    create_foreground();
    create_animations();
    FormCreate();
}

void AboutBox::create_background()
{
    BackgroundLayout = new QWidget(this);
    BackgroundLayout->setObjectName(QStringLiteral("BackgroundLayout"));
    // Covers the whole window and lets mouse events fall through, so it never takes clicks.
    BackgroundLayout->setGeometry(rect());
    BackgroundLayout->setAttribute(Qt::WA_TransparentForMouseEvents);
    BackgroundImage = new SpinningPicture(BackgroundLayout);
    BackgroundImage->setObjectName(QStringLiteral("BackgroundImage"));
    // The 480 × 480 picture overhangs the 305 × 273 window on every side; only the part inside the
    // window shows.
    BackgroundImage->setGeometry(-85, -100, 480, 480);
    BlurEffect = new QGraphicsBlurEffect(this);
    BlurEffect->setObjectName(QStringLiteral("BlurEffect"));
    // Starts disabled at radius 1; FormShow enables it, and BlurAnimation then sets the radius on
    // each frame.
    BlurEffect->setBlurRadius(1);
    BlurEffect->setEnabled(false);
    BackgroundImage->setGraphicsEffect(BlurEffect);
}

void AboutBox::create_foreground()
{
    ForegroundLayout = new QWidget(this);
    ForegroundLayout->setObjectName(QStringLiteral("ForegroundLayout"));
    ForegroundLayout->setGeometry(foreground_x, 24, 275, 225);
    ProductLabel = make_line(ForegroundLayout, "ProductLabel", 0, 28, Qt::red, 20);
    MakerLabel = make_line(ForegroundLayout, "MakerLabel", 28, 28, Qt::red, 20);
    CopyrightLabel = make_line(ForegroundLayout, "CopyrightLabel", 56, 52, Qt::red, 20);
    VersionLabel = make_line(ForegroundLayout, "VersionLabel", 112, 20, Qt::cyan, 0);
    WebLabel = make_line(ForegroundLayout, "WebLabel", 134, 20, Qt::cyan, 0);
    CloseButton = new QPushButton(QStringLiteral("Close"), ForegroundLayout);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // (275 - 80) / 2 = 97 centres the 80-wide button. These geometries are provisional:
    // lay_out_foreground sets them again once the texts are in.
    CloseButton->setGeometry((275 - 80) / 2, 170, 80, 22);
    connect(CloseButton, &QPushButton::clicked, this, &AboutBox::CloseButtonClick);
}

void AboutBox::create_animations()
{
    RotationAnimation = make_animation(this, "RotationAnimation", 0.0, 360.0, 12000, -1);
    // The cast holds because create_background made BackgroundImage a SpinningPicture. Passing the
    // picture as the context object ends the connection if the picture is destroyed.
    auto* picture = static_cast<SpinningPicture*>(BackgroundImage);
    connect(RotationAnimation, &QVariantAnimation::valueChanged, picture,
            [picture](const QVariant& value) { picture->set_angle(value.toDouble()); });

    BlurAnimation = make_animation(this, "BlurAnimation", 0.0, 3.0, 8000, -1);
    QEasingCurve sine;
    sine.setCustomType(there_and_back);
    BlurAnimation->setEasingCurve(sine);
    connect(BlurAnimation, &QVariantAnimation::valueChanged, BlurEffect,
            [this](const QVariant& value) { BlurEffect->setBlurRadius(value.toDouble()); });

    // One 2 s run from y 280 to the end value, which lay_out_foreground may lower. The values are
    // ints, so the layer moves by whole pixels.
    SlideAnimation = make_animation(this, "SlideAnimation", slide_start_y, slide_end_y, 2000, 1);
    connect(SlideAnimation, &QVariantAnimation::valueChanged, ForegroundLayout,
            [this](const QVariant& value) { ForegroundLayout->move(foreground_x, value.toInt()); });
}

void AboutBox::FormCreate()
{
    // Parks the layer below the window, so nothing shows before SlideAnimation's first frame.
    ForegroundLayout->move(foreground_x, slide_start_y);
    product_name = QStringLiteral("Qurlex");
    ProductLabel->setText(product_name);
    MakerLabel->setText(QStringLiteral("By Veskora Software"));
    CopyrightLabel->setText(short_copyright);
    QString version = get_version();
    // An empty result from get_version falls back to app_version.
    if (version.isEmpty())
        version = app_version;
    VersionLabel->setText(QStringLiteral("Ver. ") + QLatin1Char(' ') + version);
    WebLabel->setText(web_address);
    // Runs only after every text is set, because the label heights depend on the text.
    lay_out_foreground();
}

void AboutBox::lay_out_foreground()
{
    struct Line {
        QLabel* label;
        int y;  // where the design puts it, when the lines above leave room
    };
    // Each line goes to its design y or just under the line above, whichever is lower.
    const Line lines[] = {{ProductLabel, 0}, {MakerLabel, 28}, {CopyrightLabel, 56}, {VersionLabel, 112},
                          {WebLabel, 134}};
    int bottom = 0;
    for (const Line& line : lines) {
        const int y = std::max(line.y, bottom);
        // heightForWidth(275) is the wrapped text's height; max keeps at least the current height.
        const int height = std::max(line.label->height(), line.label->heightForWidth(275));
        line.label->setGeometry(0, y, 275, height);
        bottom = y + height + 2;
    }
    const QSize hint = CloseButton->sizeHint();
    const QSize button(std::max(80, hint.width()), std::max(22, hint.height()));
    // With the heights traced above, the button sits at max(170, 158 + 14) = 172, and at 80 × 22
    // used is 194.
    const int button_y = std::max(170, bottom + 14);
    CloseButton->setGeometry((275 - button.width()) / 2, button_y, button.width(), button.height());
    const int used = button_y + button.height();
    ForegroundLayout->resize(275, std::max(225, used));
    // Ends the slide where the used part plus 8 pixels fits in the window. With used 194: 273 -
    // 194 - 8 = 71, and min(50, 71) keeps 50. With used 240 the end rises to 25.
    SlideAnimation->setEndValue(std::min(slide_end_y, height() - used - 8));
}

void AboutBox::FormShow()
{
    BlurEffect->setEnabled(true);
    // start() runs each animation from its start value, so the text slides in again on every show;
    // FormClose stops them first, since start() on a running animation does nothing.
    RotationAnimation->start();
    BlurAnimation->start();
    SlideAnimation->start();
}

void AboutBox::FormClose()
{
    // Stopping leaves each value where it was; the next FormShow starts over from the start
    // values.
    BlurEffect->setEnabled(false);
    RotationAnimation->stop();
    BlurAnimation->stop();
    SlideAnimation->stop();
}

void AboutBox::FormActivate() {}

void AboutBox::CloseButtonClick()
{
    // Closing hides the box, which reaches hideEvent and so FormClose.
    close();
}

void AboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by code start the animations; spontaneous show events, sent by the window
    // system, are ignored.
    if (!event->spontaneous())
        FormShow();
}

void AboutBox::hideEvent(QHideEvent* event)
{
    // A spontaneous hide from the window system leaves the animations running.
    if (!event->spontaneous())
        FormClose();
    QDialog::hideEvent(event);
}

void AboutBox::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // FormActivate runs each time the box becomes the active window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

}  // namespace qurlex
