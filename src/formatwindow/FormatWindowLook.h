#pragma once
// Small pieces of the format window's look shared by its tabs.

#include <QColor>
#include <QStyle>

class QLineEdit;
class QToolButton;
class QWidget;

namespace qurlex {

// The Config edits and the two file edits: light grey text ($FFEAEAEA) on a dark field.
void set_light_edit_look(QLineEdit* edit);

// The font colour of a name edit: black, or red while its name clashes with another slot's.
void set_font_colour(QLineEdit* edit, const QColor& colour);
QColor font_colour(const QLineEdit* edit);

// A small button showing a standard icon.
QToolButton* make_icon_button(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                              const QString& tool_tip);

}  // namespace qurlex
