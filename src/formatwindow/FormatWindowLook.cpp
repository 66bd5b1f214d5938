/*
 * Gives the format window's line edits their dark look, through both the palette and a style
 * sheet, and reads or sets their text colour. It also builds the small fixed-size tool buttons
 * that show a standard style icon.
 */
#include "formatwindow/FormatWindowLook.h"

#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

namespace qurlex {

void set_light_edit_look(QLineEdit* edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, QColor(0xEA, 0xEA, 0xEA));
    palette.setColor(QPalette::Base, QColor(0x3A, 0x3D, 0x42));
    palette.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    edit->setPalette(palette);
    // A window style sheet draws edit backgrounds itself; the dark field must be said there too.
    edit->setStyleSheet(QStringLiteral("QLineEdit { color: #EAEAEA; background: #3A3D42; }"));
}

// Only the palette's Text role changes, so the edit keeps its field colour and its other palette
// roles.
void set_font_colour(QLineEdit* edit, const QColor& colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, colour);
    edit->setPalette(palette);
}

// Reads back the palette Text colour, the one set_font_colour writes.
QColor font_colour(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Text);
}

QToolButton* make_icon_button(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                              const QString& tool_tip)
{
    // The parent, when given, owns the button and deletes it with itself.
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(button->style()->standardIcon(icon));
    button->setIconSize(QSize(18, 18));
    // A fixed 26 by 24 button leaves a few pixels of margin around the 18 by 18 icon.
    button->setFixedSize(26, 24);
    button->setToolTip(tool_tip);
    button->setAutoRaise(false);
    return button;
}

}  // namespace qurlex
