#pragma once
// The About box: the program's name, maker, notice, version and web address sliding in over a
// slowly turning, softly blurring picture. Created once at start-up, shown modally on demand.
// The animations run only while the box is shown.

#include <QDialog>

class QGraphicsBlurEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace qurlex {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // Fills the five lines; runs once, from the constructor.
    void FormCreate();
    // Blur effect and the three animations on.
    void FormShow();
    // Blur effect and the three animations off. Runs whenever the box is hidden, however it
    // was closed (Close, Escape, the window's close control).
    void FormClose();
    void FormActivate();
    void CloseButtonClick();

    QWidget* BackgroundLayout = nullptr;
    QWidget* BackgroundImage = nullptr;
    QGraphicsBlurEffect* BlurEffect = nullptr;
    QVariantAnimation* RotationAnimation = nullptr;  // degrees 0 to 360 over 12 s, repeating
    QVariantAnimation* BlurAnimation = nullptr;      // blur 0 to 3 and back, 4 s each way
    QWidget* ForegroundLayout = nullptr;
    QVariantAnimation* SlideAnimation = nullptr;     // ForegroundLayout's y from 280 to 50 in 2 s
    QLabel* ProductLabel = nullptr;
    QLabel* MakerLabel = nullptr;
    QLabel* CopyrightLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* WebLabel = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void create_background();
    void create_foreground();
    void create_animations();
    // Stacks the lines and the Close button, each as tall as its text needs (a large system
    // font included), and ends the slide-in where the button stands whole in the window.
    void lay_out_foreground();
};

}  // namespace qurlex
