#pragma once
// The program's look. apply_app_style() sets the application-wide base (the Fusion style, a
// light neutral palette and the system font) once at start-up. The style book is the main
// window's style sheet and palette: the main window applies it to itself, and every secondary
// window and dialog takes it when it is created (the About box keeps its own look).

#include <QString>
#include <initializer_list>

class QApplication;
class QPalette;
class QWidget;

namespace qurlex {

// Fusion style and the program's palette for the whole application.
void apply_app_style(QApplication& app);

// The program's palette: light window background, white input fields, blue selection.
QPalette app_palette();

// The style sheet of the style book.
QString style_book_sheet();

// Gives a window the style book: its style sheet and palette. Buttons that form one joined row
// carry the property "segment" = "first", "middle" or "last" (see join_buttons).
void apply_style_book(QWidget& window);

// Marks buttons as one joined row: rounded outer corners only, shared borders between them.
void join_buttons(std::initializer_list<QWidget*> buttons);

}  // namespace qurlex
