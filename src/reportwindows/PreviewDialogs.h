#pragma once
// The dialogs the preview window opens, behind one interface so that a test can answer them.

#include <QPrinter>
#include <QString>

class QWidget;

namespace qurlex::report {

// The dialogs the preview opens. The default, SystemPreviewDialogs, shows Qt's own.
class PreviewDialogs {
public:
    virtual ~PreviewDialogs() = default;
    // Asks for a file to write; the empty text when the user cancels.
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                                   const QString& filter, bool confirm_overwrite) = 0;
    // Lets the user choose the printer, pages and copies; false when cancelled.
    virtual bool print_dialog(QWidget* parent, QPrinter& printer) = 0;
    // Lets the user change the printer's paper, orientation and margins; false when cancelled.
    virtual bool page_setup_dialog(QWidget* parent, QPrinter& printer) = 0;
    virtual void show_error(QWidget* parent, const QString& text) = 0;
    // Asks for a file to read; the empty text when the user cancels. The system's file dialog
    // unless a test answers it.
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter);
};

class SystemPreviewDialogs : public PreviewDialogs {
public:
    QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                           const QString& filter, bool confirm_overwrite) override;
    bool print_dialog(QWidget* parent, QPrinter& printer) override;
    bool page_setup_dialog(QWidget* parent, QPrinter& printer) override;
    void show_error(QWidget* parent, const QString& text) override;
};

}  // namespace qurlex::report
