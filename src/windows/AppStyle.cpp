/*
 * Holds the program's palette and the style book's sheet, and applies them. apply_app_style sets
 * the Fusion style and the palette on the whole application, and apply_style_book sets the palette
 * and the sheet on one window. join_buttons tags buttons with the segment property that the
 * sheet's segment rules select on.
 */
#include "windows/AppStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

namespace qurlex {

namespace {

// The segment rules square off the inner corners of joined buttons, and middle and last drop their
// left border, so neighbours share one border line. The group box's top margin leaves room for its
// title, which is placed in that margin.
const char* const kStyleBook = R"(
QPushButton {
    color: #1d1d1f;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #eeeff1);
    border: 1px solid #b6b8bc;
    border-radius: 5px;
    padding: 3px 14px;
    min-height: 18px;
}
QPushButton:hover { border-color: #7f9fd3; }
QPushButton:pressed { background: #dfe3ea; }
QPushButton:focus { border-color: #2f6fd6; }
QPushButton:disabled { color: #a3a5a8; background: #f3f3f4; border-color: #d2d3d6; }
QPushButton[segment="first"] { border-top-right-radius: 0; border-bottom-right-radius: 0; }
QPushButton[segment="middle"] { border-radius: 0; border-left: none; }
QPushButton[segment="last"] { border-top-left-radius: 0; border-bottom-left-radius: 0; border-left: none; }
QGroupBox {
    border: 1px solid #c9cacd;
    border-radius: 6px;
    margin-top: 10px;
    padding: 6px 8px 6px 8px;
    background: rgba(255, 255, 255, 90);
}
QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 10px;
    padding: 0 4px;
    color: #45474b;
}
QLineEdit {
    border: 1px solid #b6b8bc;
    border-radius: 4px;
    padding: 2px 5px;
    selection-background-color: #2f6fd6;
}
QLineEdit:focus { border-color: #2f6fd6; }
QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 2px; }
QToolButton:hover { border-color: #b6b8bc; background: #f7f7f8; }
)";

}  // namespace

QPalette app_palette()
{
    // Starts from a default palette and overrides the roles below; other roles keep their
    // defaults.
    QPalette p;
    const QColor window(0xec, 0xec, 0xee);
    const QColor text(0x1d, 0x1d, 0x1f);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf7));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0xf6, 0xf6, 0xf7));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe8));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    p.setColor(QPalette::Link, QColor(0x2f, 0x6f, 0xd6));
    // In the disabled group only the three text roles change, so disabled labels, fields and
    // buttons show grey text over the same backgrounds.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0xa3, 0xa5, 0xa8));
    return p;
}

void apply_app_style(QApplication& app)
{
    // When Fusion is unavailable the platform style stays. The palette is set after the style
    // because setting an application style resets the palette.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(app_palette());
}

QString style_book_sheet()
{
    return QString::fromUtf8(kStyleBook);
}

void apply_style_book(QWidget& window)
{
    window.setPalette(app_palette());
    window.setStyleSheet(style_book_sheet());
}

void join_buttons(std::initializer_list<QWidget*> buttons)
{
    // A single button is marked "first", since the first test wins; an empty list marks nothing.
    const int last = int(buttons.size()) - 1;
    int i = 0;
    for (QWidget* button : buttons) {
        const char* segment = i == 0 ? "first" : i == last ? "last" : "middle";
        button->setProperty("segment", QString::fromLatin1(segment));
        ++i;
    }
}

}  // namespace qurlex
