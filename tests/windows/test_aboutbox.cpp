// The About box: its lines, the version fallback, and the animations running only while the
// box is shown; the version queries behind it.

#include "store/DataFolder.h"
#include "store/QurLexTypes.h"
#include "windows/AboutBox.h"

#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>
#include <QtTest>

#ifndef QURLEX_EXPECTED_VERSION
#error "QURLEX_EXPECTED_VERSION must be defined by the build"
#endif

using namespace qurlex;

namespace {

QColor text_colour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

QList<QVariantAnimation*> animations_of(const AboutBox& box)
{
    return {box.RotationAnimation, box.BlurAnimation, box.SlideAnimation};
}

}  // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void lines();
    void version_line_data();
    void version_line();
    void lines_are_not_refreshed_on_showing();
    void animations_follow_showing_data();
    void animations_follow_showing();
    void animation_values();
    void version_queries();
    void everything_shows_whole_once_slid_in_data();
    void everything_shows_whole_once_slid_in();
};

void TestAboutBox::init()
{
    // The service version is cleared and the compiled version is pinned to "1.0.0", so every case
    // starts from a known fallback line, "Ver.  1.0.0".
    QCoreApplication::setApplicationVersion(QString());
    app_version = QStringLiteral("1.0.0");
}

void TestAboutBox::lines()
{
    AboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    // Minimum and maximum size are equal, which fixes the box at 305 by 273 so the user cannot
    // resize it.
    QCOMPARE(box.size(), QSize(305, 273));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(box.ProductLabel->text(), QStringLiteral("Qurlex"));
    QCOMPARE(box.MakerLabel->text(), QStringLiteral("By Veskora Software"));
    QCOMPARE(box.CopyrightLabel->text(), short_copyright);
    QCOMPARE(box.VersionLabel->text(), QStringLiteral("Ver.  1.0.0"));
    QCOMPARE(box.WebLabel->text(), web_address);
    QCOMPARE(box.CloseButton->text(), QStringLiteral("Close"));
    // The three upper lines share red 20-pixel text, and the two lower lines share aqua (0, 255,
    // 255).
    for (QLabel* red : {box.ProductLabel, box.MakerLabel, box.CopyrightLabel}) {
        QCOMPARE(text_colour(red), QColor(Qt::red));
        QCOMPARE(red->font().pixelSize(), 20);
    }
    for (QLabel* aqua : {box.VersionLabel, box.WebLabel})
        QCOMPARE(text_colour(aqua), QColor(0, 255, 255));
    // Created hidden, below the visible area where the slide-in starts.
    QCOMPARE(box.ForegroundLayout->y(), 280);
    // The background layer passes mouse events through to whatever lies beneath it.
    QVERIFY(box.BackgroundLayout->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestAboutBox::version_line_data()
{
    QTest::addColumn<QString>("service_version");
    QTest::addColumn<QString>("compiled_version");
    QTest::addColumn<QString>("line");
    // Rows trace the choice: a non-empty application version ("2.1") is shown; an empty one falls
    // back to app_version; "?" stands for a compiled version that could not be read.
    QTest::newRow("service version wins") << "2.1" << "1.0.0" << "Ver.  2.1";
    QTest::newRow("no service version: compiled version") << "" << "1.0.0" << "Ver.  1.0.0";
    QTest::newRow("neither readable shows ?") << "" << "?" << "Ver.  ?";
}

void TestAboutBox::version_line()
{
    QFETCH(QString, service_version);
    QFETCH(QString, compiled_version);
    QCoreApplication::setApplicationVersion(service_version);
    app_version = compiled_version;
    AboutBox box;
    // QTEST compares against the "line" column of the current row.
    QTEST(box.VersionLabel->text(), "line");
}

void TestAboutBox::lines_are_not_refreshed_on_showing()
{
    AboutBox box;
    // app_version changes only after construction, so the label still reading "1.0.0" shows the
    // line is built once in the constructor and not again when shown.
    app_version = QStringLiteral("9.9");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.VersionLabel->text(), QStringLiteral("Ver.  1.0.0"));
    box.close();
}

void TestAboutBox::animations_follow_showing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Close button") << "button";
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("close request") << "close";
}

void TestAboutBox::animations_follow_showing()
{
    QFETCH(QString, how);
    AboutBox box;
    for (QVariantAnimation* animation : animations_of(box))
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    // Before the first show, no animation runs and the blur is off.
    QVERIFY(!box.BlurEffect->isEnabled());

    // Two rounds prove that closing does not leave the box unable to restart: the second show must
    // again start all three animations and put the lines back at 280.
    for (int showing = 1; showing <= 2; ++showing) {
        box.show();  // the show handler runs inside show()
        for (QVariantAnimation* animation : animations_of(box))
            QVERIFY2(animation->state() == QAbstractAnimation::Running,
                     qPrintable(animation->objectName()));
        QVERIFY(box.BlurEffect->isEnabled());
        QCOMPARE(box.ForegroundLayout->y(), 280);  // sliding in again from below

        // Each row closes the box a different way, and every way must stop all animations and
        // switch the blur off.
        if (how == QLatin1String("button"))
            box.CloseButton->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            box.close();
        QVERIFY(!box.isVisible());
        for (QVariantAnimation* animation : animations_of(box))
            QVERIFY2(animation->state() == QAbstractAnimation::Stopped,
                     qPrintable(animation->objectName()));
        QVERIFY(!box.BlurEffect->isEnabled());
    }
}

void TestAboutBox::animation_values()
{
    AboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // One turn takes 12000 ms and repeats forever; at 3000 ms a quarter turn is done, 3000 / 12000
    // × 360 = 90 degrees.
    QCOMPARE(box.RotationAnimation->duration(), 12000);
    QCOMPARE(box.RotationAnimation->loopCount(), -1);
    box.RotationAnimation->setCurrentTime(3000);
    QCOMPARE(box.RotationAnimation->currentValue().toDouble(), 90.0);

    QCOMPARE(box.BlurAnimation->loopCount(), -1);
    box.BlurAnimation->setCurrentTime(2000);  // a sine: half the amount after half the rise
    QCOMPARE(box.BlurEffect->blurRadius(), 1.5);
    box.BlurAnimation->setCurrentTime(4000);  // 4 s up...
    QCOMPARE(box.BlurEffect->blurRadius(), 3.0);
    box.BlurAnimation->setCurrentTime(7999);  // ...and 4 s back down
    // A bound is used instead of QCOMPARE because at 7999 ms the radius is only close to zero, and
    // fuzzy comparison against zero is unreliable.
    QVERIFY(box.BlurEffect->blurRadius() < 0.01);

    // The slide runs from y 280 to y 50 over 2000 ms; halfway, at 1000 ms, it is at (280 + 50) / 2
    // = 165.
    box.SlideAnimation->setCurrentTime(1000);
    QCOMPARE(box.ForegroundLayout->y(), 165);
    box.SlideAnimation->setCurrentTime(2000);
    QCOMPARE(box.ForegroundLayout->y(), 50);
    box.close();
}

void TestAboutBox::version_queries()
{
    QCOMPARE(GetApplicationVersion(), QStringLiteral(QURLEX_EXPECTED_VERSION));
    // init cleared the application version, so get_version gives an empty string until a version
    // is set.
    QCOMPARE(get_version(), QString());
    QCoreApplication::setApplicationVersion(QStringLiteral("3.4"));
    QCOMPARE(get_version(), QStringLiteral("3.4"));

    // Clearing app_version first lets the last check prove that GetMyAppData fills it in again as
    // a side effect.
    app_version.clear();
    QCOMPARE(GetMyAppData(), GetMyDocumentPath());  // reads the folder's name, creates nothing
    QCOMPARE(app_version, QStringLiteral(QURLEX_EXPECTED_VERSION));
}

// Q_OBJECT in a .cpp file needs the moc output included here, while the slots defined further down
// stay members of the class declared above.
QTEST_MAIN(TestAboutBox)
#include "test_aboutbox.moc"

// Once the lines have slid in, every line and the Close button stand whole inside the window,
// each at least as tall as its text needs.
void TestAboutBox::everything_shows_whole_once_slid_in_data()
{
    QTest::addColumn<int>("font_pixels");
    // A value of 0 keeps the application font; 17 sets a large pixel size to check that nothing
    // gets clipped.
    QTest::newRow("default font") << 0;
    QTest::newRow("large system font") << 17;
}

void TestAboutBox::everything_shows_whole_once_slid_in()
{
    QFETCH(int, font_pixels);
    // The font is saved so it can be put back at the end and not carry over into later tests.
    const QFont before = QApplication::font();
    if (font_pixels > 0) {
        QFont large = before;
        large.setPixelSize(font_pixels);
        QApplication::setFont(large);
    }
    AboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Jumping to the end of the slide puts every line at its resting place before the geometry is
    // measured.
    box.SlideAnimation->setCurrentTime(box.SlideAnimation->duration());
    const QRect window = box.rect();
    for (QWidget* part : QList<QWidget*>{box.ProductLabel, box.MakerLabel, box.CopyrightLabel, box.VersionLabel,
                                         box.WebLabel, box.CloseButton}) {
        // The rectangle is mapped into box coordinates so that parts nested inside layouts are
        // measured against the window itself.
        const QRect shown(part->mapTo(&box, QPoint(0, 0)), part->size());
        QVERIFY2(window.contains(shown), qPrintable(part->objectName()));
        // Word-wrapping labels report the height they need for their actual width; other parts use
        // their size hint.
        const int needed = part->hasHeightForWidth() ? part->heightForWidth(part->width()) : part->sizeHint().height();
        QVERIFY2(part->height() >= needed, qPrintable(part->objectName()));
    }
    // Screenshots are saved only when QURLEX_SCREENSHOTS names a folder, one file per row,
    // about-0.png and about-17.png.
    const QString folder = qEnvironmentVariable("QURLEX_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(box.grab().save(folder + QStringLiteral("/about-%1.png").arg(font_pixels)));
    box.close();
    QApplication::setFont(before);
}
