/*
 * The system versions of the preview's dialogs: each method opens Qt's own dialog modally over the
 * given parent and turns the answer into a file name or a yes/no. open_file_name belongs to the
 * base class, so every subclass that does not override it also uses the system file dialog.
 */
#include "reportwindows/PreviewDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace qurlex::report {

QString SystemPreviewDialogs::save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                                             const QString& filter, bool confirm_overwrite)
{
    // Qt asks before overwriting by default, so only a false confirm_overwrite sets
    // DontConfirmOverwrite and lets an existing file be chosen without a prompt.
    const QFileDialog::Options options = confirm_overwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter, nullptr, options);
}

bool SystemPreviewDialogs::print_dialog(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    // setOptions replaces the whole option set, so features not listed here stay off.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintShowPageSize
                      | QAbstractPrintDialog::PrintCollateCopies);
    // Anything but Accepted, such as closing the dialog, counts as cancelled.
    return dialog.exec() == QDialog::Accepted;
}

bool SystemPreviewDialogs::page_setup_dialog(QWidget* parent, QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString PreviewDialogs::open_file_name(QWidget* parent, const QString& caption, const QString& folder,
                                      const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

void SystemPreviewDialogs::show_error(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Qurlex"), text);
}

}  // namespace qurlex::report
