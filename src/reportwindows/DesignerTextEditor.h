#pragma once
// The editor a double-click opens over a text object on the design page. Enter or moving the
// focus away (a click elsewhere) hands the text back once; Shift+Enter starts a new line; Escape
// drops the edit. The field list may take the focus without ending the edit, so fields can be
// put in at the caret.

#include <QPlainTextEdit>

namespace qurlex::report {

class DesignerTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DesignerTextEditor(QWidget* parent);
    // Shows the editor at `where` (parent coordinates) holding `text` (lines joined with CR LF),
    // the caret at the end, and gives it the focus.
    void open(const QString& text, const QRect& where, const QFont& font);
    bool is_open() const { return open_; }
    // Puts `text` in at the caret (in place of a selection) and gives the editor the focus again.
    void insert_at_caret(const QString& text);
    // Ends the edit: `committed` with the text when `keep`, else `cancelled`. Nothing when closed.
    void finish(bool keep);
    // A widget that may take the focus while the edit goes on (the field list).
    void set_companion(QWidget* widget) { companion_ = widget; }

signals:
    void committed(const QString& text);  // lines joined with CR LF
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool open_ = false;
    QWidget* companion_ = nullptr;
};

}  // namespace qurlex::report
