/*
 * Builds the program's main window: a fixed-size form with a format group, a source group and a
 * row of action buttons, with its menu and buttons wired to the handlers below. The constructor
 * lays out the controls, connects signals, installs the window in main_view and the_main_window,
 * and then runs FormCreate. FormCreate reads program settings and the command line, opens the
 * settings tables, fills the format dropdown and picks the start format. Nearly every handler runs
 * its body inside guarded(). Drops on the file-name edit are intercepted by eventFilter. Closing
 * by button, menu or title bar goes through closeEvent, which saves the last format.
 */
#include "windows/MainWindow.h"

#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/NewFormat.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "windows/AboutBox.h"
#include "windows/AppStyle.h"
#include "windows/FileDialogs.h"
#include "windows/NewFormatDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qurlex {

MainWindow* the_main_window = nullptr;

namespace {

constexpr int kClientWidth = 456;
constexpr int kClientHeight = 259;

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* make_button(const char* name, const QString& text)
{
    auto* button = named(new QPushButton(text), name);
    // Turned off so a button that takes focus does not act as the default push button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The flags give a title bar with system menu, minimise and close buttons but no maximise button;
// the fixed size set in centre_on_screen also keeps the frame from being resized.
MainWindow::MainWindow(const QStringList& parameters, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      parameters_(parameters)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("QurLex"));
    create_controls();
    create_menu();
    connect_handlers();
    // Both globals point here before FormCreate runs, so the window is reachable through them
    // during start-up. The catch below undoes this if FormCreate throws, for example the DataError
    // raised for an unconnected settings database.
    main_view = this;
    the_main_window = this;
    try {
        FormCreate();
    } catch (...) {
        // No destructor runs for a window whose construction failed: uninstall it here.
        main_view = nullptr;
        the_main_window = nullptr;
        throw;
    }
    // Sized and centred only after FormCreate, so the size reflects the controls FormCreate hid.
    centre_on_screen();
}

MainWindow::~MainWindow()
{
    // Cleared only while they still point at this window, so destroying an older window does not
    // uninstall a newer one.
    if (main_view == this)
        main_view = nullptr;
    if (the_main_window == this)
        the_main_window = nullptr;
}

// ---- Building the window -----------------------------------------------------------------

void MainWindow::create_controls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // The client area has a fixed size. The stretch below takes the spare height, which keeps the
    // bottom row at the lower edge.
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    Label1 = named(new QLabel(QStringLiteral("Extract Tool List")), "Label1");
    QFont title_font = Label1->font();
    title_font.setPointSize(20);
    Label1->setFont(title_font);
    Label1->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(14, 6, 14, 10);
    layout->setSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(create_format_group());
    layout->addWidget(create_source_group());
    layout->addStretch();
    layout->addLayout(create_bottom_row());
}

QWidget* MainWindow::create_format_group()
{
    GroupBox1 = named(new QGroupBox(QStringLiteral("Format")), "GroupBox1");
    FormatComboBox = named(new QComboBox, "FormatComboBox");
    FormatComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FormatComboBox->setMinimumContentsLength(12);
    // The dropdown helper gets the combo here, before FormCreate fills it.
    format_dropdown_.set_combo(FormatComboBox);
    EditButton = make_button("EditButton", QStringLiteral("Edit"));
    NewButton = make_button("NewButton", QStringLiteral("New"));
    DeleteButton = make_button("DeleteButton", QStringLiteral("Delete"));
    join_buttons({EditButton, NewButton, DeleteButton});

    auto* row = new QHBoxLayout(GroupBox1);
    row->setSpacing(0);
    row->addWidget(FormatComboBox, 1);
    row->addSpacing(10);
    for (QPushButton* button : {EditButton, NewButton, DeleteButton})
        row->addWidget(button);
    return GroupBox1;
}

QWidget* MainWindow::create_source_group()
{
    GroupBox2 = named(new QGroupBox(QStringLiteral("Source")), "GroupBox2");
    MorvikRadio = named(new QRadioButton(QStringLiteral("Morvik Editor")), "MorvikRadio");
    FileNameRadio = named(new QRadioButton(QStringLiteral("File Name:")), "FileNameRadio");
    FileNameButton = named(new QToolButton, "FileNameButton");
    FileNameButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    FileNameButton->setToolTip(QStringLiteral("Open"));
    Label2 = named(new QLabel(QStringLiteral("Filename")), "Label2");
    FilenameEdit = named(new QLineEdit, "FilenameEdit");
    FilenameEdit->setAcceptDrops(true);
    // Drag events on the edit reach eventFilter first, which replaces QLineEdit's own drop of
    // text.
    FilenameEdit->installEventFilter(this);
    Label2->setBuddy(FilenameEdit);

    auto* radios = new QHBoxLayout;
    radios->addWidget(MorvikRadio);
    radios->addWidget(FileNameRadio);
    auto* file_row = new QHBoxLayout;
    file_row->setSpacing(6);
    file_row->addWidget(FilenameEdit, 1);
    file_row->addWidget(FileNameButton);
    auto* column = new QVBoxLayout(GroupBox2);
    column->setSpacing(3);
    column->addLayout(radios);
    column->addWidget(Label2);
    column->addLayout(file_row);
    return GroupBox2;
}

// Returned as a layout rather than a widget, so create_controls adds it with addLayout.
QLayout* MainWindow::create_bottom_row()
{
    RemoteButton = named(new QToolButton, "RemoteButton");
    RemoteButton->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    RemoteButton->setToolTip(QStringLiteral("Remote"));
    RemoteButton->setAutoRaise(true);
    PreviewButton = make_button("PreviewButton", QStringLiteral("Preview"));
    PrintButton = make_button("PrintButton", QStringLiteral("Print"));
    CloseButton = make_button("CloseButton", QStringLiteral("Close"));

    auto* row = new QHBoxLayout;
    row->addWidget(RemoteButton);
    row->addStretch();
    for (QPushButton* button : {PreviewButton, PrintButton, CloseButton}) {
        // The three buttons share this minimum width even though their captions differ in length.
        button->setMinimumWidth(84);
        row->addWidget(button);
    }
    return row;
}

void MainWindow::create_menu()
{
    // An empty product_name falls back to "Qurlex", so the menu always has a title.
    MainMenu1 = menuBar()->addMenu(product_name.isEmpty() ? QStringLiteral("Qurlex") : product_name);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MenuAbout = MainMenu1->addAction(QStringLiteral("About"));
    MenuAbout->setObjectName(QStringLiteral("MenuAbout"));
    MenuHelp = MainMenu1->addAction(QStringLiteral("Help"));
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    MenuHelp->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    ReportHelpMenuItem = MainMenu1->addAction(QStringLiteral("Report Help"));
    ReportHelpMenuItem->setObjectName(QStringLiteral("ReportHelpMenuItem"));
    MainMenu1->addSeparator();
    MenuQuit = MainMenu1->addAction(QStringLiteral("Quit"));
    MenuQuit->setObjectName(QStringLiteral("MenuQuit"));
    MenuQuit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}

void MainWindow::connect_handlers()
{
    // currentIndexChanged also fires when the list is filled or changed from code, so the handler
    // checks its flags before refilling anything.
    connect(FormatComboBox, &QComboBox::currentIndexChanged, this, &MainWindow::FormatComboBoxChange);
    connect(EditButton, &QPushButton::clicked, this, &MainWindow::EditButtonClick);
    connect(NewButton, &QPushButton::clicked, this, &MainWindow::NewButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &MainWindow::DeleteButtonClick);
    connect(FileNameButton, &QToolButton::clicked, this, &MainWindow::FileNameButtonClick);
    connect(PreviewButton, &QPushButton::clicked, this, &MainWindow::PreviewButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &MainWindow::PrintButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &MainWindow::CloseButtonClick);
    connect(RemoteButton, &QToolButton::clicked, this, &MainWindow::RemoteButtonClick);
    connect(MenuAbout, &QAction::triggered, this, &MainWindow::MenuAboutClick);
    connect(MenuHelp, &QAction::triggered, this, &MainWindow::MenuHelpClick);
    connect(ReportHelpMenuItem, &QAction::triggered, this, &MainWindow::ReportHelpMenuItemClick);
    connect(MenuQuit, &QAction::triggered, this, &MainWindow::MenuQuitClick);
}

void MainWindow::centre_on_screen()
{
    // adjustSize first fits the window to its layout, and fixing that size keeps the user from
    // resizing it. Without a screen, the window keeps its default position.
    adjustSize();
    setFixedSize(size());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QString MainWindow::nc_file_name() const
{
    return FilenameEdit->text();
}

// ---- Creation and closing ----------------------------------------------------------------

void MainWindow::FormCreate()
{
    // The radio buttons stay hidden and the file-name source is checked. read_program_settings may
    // still check MorvikRadio from the settings or the command line.
    apply_style_book(*this);
    MorvikRadio->hide();
    FileNameRadio->setChecked(true);
    FileNameRadio->hide();
    Label2->show();
    editor_is_source = false;
    read_program_settings();
    // Checked after the settings are read. The throw leaves through the constructor's catch, which
    // uninstalls the window.
    if (!settings_tables)
        throw DataError(QStringLiteral("The settings database is not connected"));
    settings_tables->open_settings_tables();
    fill_formats_dropdown();
    // A false answer ends FormCreate here and skips the start-format choice and every step after
    // it.
    if (!apply_command_line_format())
        return;
    select_start_format();
    QPalette palette = FilenameEdit->palette();
    palette.setColor(QPalette::Text, QColor(0xFF000000u));
    FilenameEdit->setPalette(palette);
    RemoteButton->hide();
}

void MainWindow::select_start_format()
{
    select_starting_format(format_dropdown_, command_line_, last_format_name);
}

void MainWindow::read_program_settings()
{
    // The qurlex:: qualifier picks the free function; written unqualified, the name would find
    // this member.
    const ProgramSettings settings = qurlex::read_program_settings();
    apply_program_settings(settings);
    last_format_name = settings.last_format;
    command_line_ = parse_command_line(parameters_);
    apply_command_line(command_line_);
    // The two radio buttons are exclusive: checking one unchecks the other.
    if (morvik_source_after(command_line_, settings.morvik_source))
        MorvikRadio->setChecked(true);
    else
        FileNameRadio->setChecked(true);
}

bool MainWindow::apply_command_line_format()
{
    return apply_format_switch(command_line_, format_dropdown_);
}

void MainWindow::save_last_format()
{
    // Qualified for the same reason: this member has the same name.
    qurlex::save_last_format(MorvikRadio->isChecked());
}

void MainWindow::FormClose()
{
    // Runs inside guarded, so a failing save does not stop the window from closing; closeEvent
    // accepts in every case.
    guarded([this] { save_last_format(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// ---- Format list and its buttons -----------------------------------------------------------

void MainWindow::FormatComboBoxChange()
{
    guarded([] {
        // Refills the format window only when all three conditions hold; otherwise the change is
        // ignored.
        if (!displaying && settings_form_ready && format_view)
            format_view->fill_everything();
    });
}

QString MainWindow::required_format_name()
{
    // An empty name shows "Need Format Name" and is still returned, so each caller must stop on
    // empty.
    const QString name = get_current_format_name();
    if (name.isEmpty())
        LocalMessage(QStringLiteral("Need Format Name"), QString(), 0);
    return name;
}

void MainWindow::EditButtonClick()
{
    guarded([this] {
        const QString name = required_format_name();
        if (name.isEmpty() || !format_view)
            return;
        // The title is set only when format_view is also a QWidget; show_window is called either
        // way.
        if (auto* window = dynamic_cast<QWidget*>(format_view))
            window->setWindowTitle(name);
        // The format-settings table is filtered to this name before show_window is called.
        settings_tables->FormatSettingsTable.filter_format(name);
        format_view->show_window();
    });
}

void MainWindow::NewButtonClick()
{
    guarded([this] {
        // Created on first use and kept in the_new_format_dialog, so later clicks reuse the same
        // dialog.
        if (!the_new_format_dialog)
            the_new_format_dialog = new NewFormatDialog(this);
        // The format window opens only after the dialog is accepted with a non-empty name.
        if (the_new_format_dialog->exec() == QDialog::Accepted && !the_new_format_dialog->FormatNameEdit->text().isEmpty() && format_view)
            format_view->show_window();
    });
}

void MainWindow::DeleteButtonClick()
{
    guarded([this] {
        const QString name = required_format_name();
        if (name.isEmpty())
            return;
        // Kind 1 asks a question. Only a Yes answer goes on to delete the format.
        if (LocalMessage(QStringLiteral("Do you want to delete format "), quoted_format_name(name), 1) != mrYes)
            return;
        delete_format(name);
    });
}

// ---- NC file -------------------------------------------------------------------------------

void MainWindow::FileNameButtonClick()
{
    guarded([this] {
        // An empty description and extension give the "All Files" filter. The dialog starts in
        // last_nc_folder, and a cancel leaves the edit unchanged.
        const QString chosen = OpenFileDialog(QString(), QString(), last_nc_folder);
        if (!chosen.isEmpty())
            FilenameEdit->setText(chosen);
    });
}

void MainWindow::FilenameEditDragOver(QDragMoveEvent* event)
{
    // Every drag over the edit is accepted as a copy, whatever it carries; the drop itself decides
    // what is used.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::FilenameEditDragDrop(const QMimeData* data)
{
    if (!data)
        return;
    // Only the first local file among the dropped URLs is used. A drop of text or web addresses
    // changes nothing.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) {
            FilenameEdit->setText(url.toLocalFile());
            return;
        }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FilenameEdit)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        FilenameEditDragOver(static_cast<QDragMoveEvent*>(event));
        // Returning true consumes the event, so QLineEdit never handles it.
        return true;
    case QEvent::Drop: {
        // The edit would insert dropped text; only a dropped file changes the name.
        auto* drop = static_cast<QDropEvent*>(event);
        guarded([&] { FilenameEditDragDrop(drop->mimeData()); });
        // The drop is accepted as a copy even when nothing in it was used.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// Preview, Print and the run behind them are in ReportOutput.cpp.

// ---- Menu and the rest ---------------------------------------------------------------------

void MainWindow::CloseButtonClick()
{
    // Closing goes through closeEvent, so the last format is saved whichever way the window is
    // closed.
    close();
}

void MainWindow::MenuQuitClick()
{
    close();
}

void MainWindow::MenuAboutClick()
{
    guarded([this] {
        if (about_box)
            about_box->exec();
    });
}

void MainWindow::MenuHelpClick()
{
    // The manual is looked for in user_data_path. RunFile itself reports when no program can open
    // it.
    guarded([] { RunFile(user_data_path + QStringLiteral("Qurlex") + QStringLiteral(".pdf")); });
}

void MainWindow::ReportHelpMenuItemClick()
{
    guarded([] { RunFile(user_data_path + QStringLiteral("FR5UserManual-en.pdf")); });
}

void MainWindow::RemoteButtonClick() {}

}  // namespace qurlex
