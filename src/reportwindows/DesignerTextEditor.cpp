/*
 * An in-place plain-text editor that stays hidden until open fills it, sizes it and gives it the
 * focus. finish hides it and emits committed or cancelled, and the open_ flag makes that happen
 * once per open. Line ends are changed to LF on the way in and back to CR LF on the way out, so
 * "a\r\nb" shows as two lines and comes back as "a\r\nb". Besides outside callers, keyPressEvent
 * and focusOutEvent are the paths that end an edit.
 */
#include "reportwindows/DesignerTextEditor.h"

#include <QApplication>
#include <QKeyEvent>

namespace qurlex::report {

DesignerTextEditor::DesignerTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("InPlaceTextEditor"));
    setFrameShape(QFrame::Box);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // long [expressions] wrap too
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus on instead of typing a tab, so it reaches focusOutEvent and commits,
    // unless the focus lands in the companion.
    setTabChangesFocus(true);
    hide();
}

void DesignerTextEditor::open(const QString& text, const QRect& where, const QFont& font) {
    QString shown = text;
    // CR LF is replaced before a lone CR, so each pair becomes one LF rather than two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setFont(font);
    setPlainText(shown);
    setGeometry(where);
    moveCursor(QTextCursor::End);
    open_ = true;
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void DesignerTextEditor::insert_at_caret(const QString& text) {
    // Ignored while closed, so activating a field with no edit open does not write into the hidden
    // widget.
    if (!open_) return;
    insertPlainText(text);
    setFocus(Qt::OtherFocusReason);
}

void DesignerTextEditor::finish(bool keep) {
    if (!open_) return;
    open_ = false;  // first: hiding moves the focus, which must not finish again
    const QString text = toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (hasFocus() && parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);  // Enter or Escape: back to the page
    hide();
    if (keep) emit committed(text);
    else emit cancelled();
}

void DesignerTextEditor::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Plain Enter commits; with Shift held the next line types the newline itself instead of
    // passing the key to the base class.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) return finish(true);
    if (enter) return insertPlainText(QStringLiteral("\n"));
    if (event->key() == Qt::Key_Escape) return finish(false);
    QPlainTextEdit::keyPressEvent(event);
}

void DesignerTextEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A menu or the field list only borrows the focus; anything else ends the edit.
    const QWidget* now = QApplication::focusWidget();
    // PopupFocusReason covers a context menu opening. Otherwise the new focus widget is tested
    // against the companion and its descendants, so a click inside the field list's viewport still
    // counts as borrowed. With no companion set, every other focus loss commits.
    const bool borrowed = event->reason() == Qt::PopupFocusReason ||
                          (companion_ && now && (now == companion_ || companion_->isAncestorOf(now)));
    if (!borrowed) finish(true);
}

}  // namespace qurlex::report
