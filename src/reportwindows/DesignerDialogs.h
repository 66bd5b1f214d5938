#pragma once
// The dialogs and windows the report designer opens, as replaceable functions: tests put their
// own in place of the file and colour dialogs, the questions and the preview window.

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qurlex::report {

class ReportPages;

enum class SaveAnswer { Save, Discard, Cancel };

struct DesignerDialogs {
    // Save As: the chosen file name, or the empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& proposed)> save_file_name;
    // A picture file for a picture object, or the empty text when cancelled.
    std::function<QString(QWidget* parent, const QString& folder)> open_picture_file;
    // A colour, or nothing when cancelled.
    std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> choose_color;
    // Closing or starting over with unsaved changes.
    std::function<SaveAnswer(QWidget* parent)> ask_save_changes;
    std::function<void(QWidget* parent, const QString& text, const QString& detail)> show_error;
    // Shows prepared pages in the preview window, modally.
    std::function<void(QWidget* parent, const ReportPages& pages, const QString& name)> show_preview;

    // Qt's own dialogs and the report preview window.
    static DesignerDialogs system();
};

// Runs a handler's body; an exception ends it and is shown through `dialogs` (or logged when
// there are none), so none crosses a slot or an event handler.
void designer_guarded(QWidget* parent, const DesignerDialogs* dialogs, const std::function<void()>& body);

}  // namespace qurlex::report
