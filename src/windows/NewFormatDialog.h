#pragma once
// The "New Format" dialog: makes an empty format ("Create New") or a copy of the current one
// ("Copy From Current"), which then becomes the current format. Created once at start-up and
// shown modally by the main window's New button. It ends with Accepted after a format was made
// (FormatNameEdit then holds its name) and with Rejected on "Cancel" or the close icon. A
// refused name, a missing current format or a database error leave it open.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qurlex {

class NewFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewFormatDialog(QWidget* parent = nullptr);
    ~NewFormatDialog() override;

    void FormCreate();
    void FormActivate();
    void CreateNewButtonClick();
    void CopyButtonClick();
    void CancelButtonClick();

    QLabel* Label1 = nullptr;
    QLineEdit* FormatNameEdit = nullptr;
    QPushButton* CreateNewButton = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void create_controls();
    // The name as typed when it may be used; empty after a refusal (the edit is emptied when
    // the name is already in the list).
    QString checked_name();
};

// The one new-format dialog of the program (nullptr before start-up creates it).
extern NewFormatDialog* the_new_format_dialog;

}  // namespace qurlex
