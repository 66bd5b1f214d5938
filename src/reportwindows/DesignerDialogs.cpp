/*
 * Supplies the Qt implementations of the designer's dialog hooks, plus a wrapper that turns an
 * exception thrown by a handler into an error box or a log line. Each function in the anonymous
 * namespace has the signature of one std::function member of DesignerDialogs. system()
 * brace-initialises the struct from them in its member order, so reordering either side binds a
 * dialog to the wrong slot or fails to compile. designer_guarded takes the dialogs by pointer, so
 * a caller with none (null) still gets a qWarning.
 */
#include "reportwindows/DesignerDialogs.h"

#include "report/ReportPages.h"
#include "reportwindows/PreviewWindow.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace qurlex::report {

namespace {

QString ask_save_file_name(QWidget* parent, const QString& proposed) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Report As"), proposed,
                                        QStringLiteral("Report templates (*.fr3)"));
}

QString ask_picture_file(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Picture"), folder,
                                        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;All files (*)"));
}

std::optional<QColor> ask_color(QWidget* parent, const QColor& current) {
    // An invalid current colour opens the dialog on white. A cancelled dialog returns an invalid
    // colour, which becomes nullopt.
    const QColor chosen = QColorDialog::getColor(current.isValid() ? current : QColor(Qt::white), parent);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

SaveAnswer ask_save(QWidget* parent) {
    const auto answer = QMessageBox::question(parent, QStringLiteral("Report Designer"),
                                              QStringLiteral("The report has been changed. Save the changes?"),
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
    // Save is the default button. Any answer other than Save or Discard counts as Cancel.
    return answer == QMessageBox::Save ? SaveAnswer::Save
         : answer == QMessageBox::Discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

void show_error_box(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Report Designer"), text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

void show_preview_window(QWidget* parent, const ReportPages& pages, const QString& name) {
    // The window is a local, so it is destroyed when this function returns and borrows the pages
    // only for the modal run.
    PreviewWindow window(pages, parent);
    window.set_document_name(name);
    window.show_modal();
}

}  // namespace

void designer_guarded(QWidget* parent, const DesignerDialogs* dialogs, const std::function<void()>& body) {
    QString detail;
    try {
        body();
        // Returning here skips the error report, so only a thrown exception reaches the code
        // below.
        return;
    } catch (const std::exception& e) {
        // what() is narrow text, so it is read in the local 8-bit encoding.
        detail = QString::fromLocal8Bit(e.what());
    } catch (...) {
        detail = QStringLiteral("unknown error");
    }
    // With no dialogs, or an empty show_error hook, the detail goes to the log instead, so it is
    // never silently dropped.
    if (dialogs && dialogs->show_error) dialogs->show_error(parent, QStringLiteral("The designer could not do that"), detail);
    else qWarning("report designer: %s", qPrintable(detail));
}

DesignerDialogs DesignerDialogs::system() {
    return {ask_save_file_name, ask_picture_file, ask_color, ask_save, show_error_box, show_preview_window};
}

}  // namespace qurlex::report
