#pragma once
// The main window: the format list (its selection is the program's current format), the NC
// file name and the buttons that edit, create, delete, preview and print. Closing it ends the
// program. It is the MainWindowView of the core routines and installs itself as main_view (and
// as the_main_window) when it is created.
//
// Creation needs settings_tables: it reads the program settings file and the command line, opens
// the four settings tables, fills the format list and selects the starting format; it throws
// DataError when the database cannot be read.

#include "store/FormatViews.h"
#include "store/ProgramSettings.h"
#include "windows/ComboDropdown.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QComboBox;
class QDragMoveEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qurlex {

class AboutBox;

class MainWindow : public QMainWindow, public MainWindowView {
    Q_OBJECT
public:
    // parameters: the program's command-line parameters, without the program name.
    explicit MainWindow(const QStringList& parameters = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // MainWindowView
    Dropdown& format_combo() override { return format_dropdown_; }
    QString nc_file_name() const override;

    // Handlers.
    void FormCreate();
    void FormClose();
    void FileNameButtonClick();
    void FilenameEditDragOver(QDragMoveEvent* event);
    void FilenameEditDragDrop(const QMimeData* data);
    void FormatComboBoxChange();
    void EditButtonClick();
    void NewButtonClick();
    void DeleteButtonClick();
    void PreviewButtonClick();
    void PrintButtonClick();
    void CloseButtonClick();
    void MenuQuitClick();
    void MenuAboutClick();
    void MenuHelpClick();
    void ReportHelpMenuItemClick();
    void RemoteButtonClick();

    // Program settings file and command line (steps of FormCreate and FormClose).
    // read_program_settings: the settings file (remembered format into last_format_name,
    // MorvikSource, use_preview, the four dialog folders) and the command line (batch_mode,
    // "/F", "/I", "/P"). apply_command_line_format: the "/N" switch of a command-line run; false
    // ends FormCreate early (format not found). save_last_format: LastFormat and MorvikSource.
    void read_program_settings();
    bool apply_command_line_format();
    void save_last_format();
    // The format remembered from the last run (set by read_program_settings).
    QString last_format_name;
    // Selects the starting format: the "/N" format of a command-line run, else
    // last_format_name, looked up in the list (A-Z case ignored); else the first entry; an
    // empty list selects nothing.
    void select_start_format();

    // Run and report output (ReportOutput.cpp). check_if_ready: an NC file name is typed and a
    // format selected, else the refusal is shown. print_sheet: the NC file checks (skipped while
    // the format window's test text is the source), then the extraction into the emptied result
    // tables; false when a file check refused the run.
    bool check_if_ready();
    bool print_sheet(const QString& file_name);

    // The About box the menu shows (created at start-up; the main window never owns it).
    QPointer<AboutBox> about_box;

    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* FormatComboBox = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* MorvikRadio = nullptr;
    QRadioButton* FileNameRadio = nullptr;
    QToolButton* FileNameButton = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* FilenameEdit = nullptr;
    QPushButton* PreviewButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QToolButton* RemoteButton = nullptr;
    QMenu* MainMenu1 = nullptr;
    QAction* MenuAbout = nullptr;
    QAction* MenuHelp = nullptr;
    QAction* ReportHelpMenuItem = nullptr;
    QAction* MenuQuit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    QWidget* create_format_group();
    QWidget* create_source_group();
    QLayout* create_bottom_row();
    void create_menu();
    void connect_handlers();
    void centre_on_screen();
    // The current format's name; empty after "Need Format Name" was shown.
    QString required_format_name();

    ComboDropdown format_dropdown_;
    QStringList parameters_;
    CommandLine command_line_;
};

// The program's main window (nullptr before start-up creates it).
extern MainWindow* the_main_window;

}  // namespace qurlex
