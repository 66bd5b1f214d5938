#pragma once
// The "Import/Export" dialog: writes the current format to a settings exchange file or reads
// one into it. Created once at start-up and shown modally from the format window's
// "Export/Import" button, so a format is always current while it is open. An export or an
// import closes it (Cancel result, which the caller ignores); a cancelled file dialog, a
// refused overwrite or a refused file leaves it open.

#include <QDialog>

class QEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace qurlex {

class ExchangeDialog : public QDialog {
    Q_OBJECT
public:
    // main_window: the window whose look (style sheet, palette, font) the dialog takes. The
    // first dialog made becomes the_exchange_dialog until it is destroyed.
    explicit ExchangeDialog(QWidget* main_window = nullptr);
    ~ExchangeDialog() override;

    // Takes the main window's look.
    void FormCreate(QWidget* main_window);
    // Sets Label3 and Label4 from the current format's name.
    void FormActivate();
    // "Export to file": asks for the file, asks before overwriting one (kind 1), exports.
    void Button1Click();
    // "Import from file": asks for the file, imports it under the hour-glass, refreshes the
    // format window.
    void Button2Click();

    QLabel* TitleLabel = nullptr;  // "Import / Export Settings"
    QLabel* InfoLabel = nullptr;   // what the dialog does
    QPushButton* Button1 = nullptr;  // "Export to file"
    QPushButton* Button2 = nullptr;  // "Import from file"
    QPushButton* Button3 = nullptr;  // "Close"
    QLabel* Label3 = nullptr;      // under the export button
    QLabel* Label4 = nullptr;      // under the import button

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void create_controls();
};

// The one import/export dialog of the program (nullptr before start-up creates it).
extern ExchangeDialog* the_exchange_dialog;

}  // namespace qurlex
