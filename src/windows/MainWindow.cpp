#include "windows/MainWindow.h"

#include "windows/AboutBox.h"
#include "windows/AppStyle.h"
#include "windows/FileDialogs.h"
#include "store/SettingsTables.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/NewFormat.h"
#include "windows/NewFormatDialog.h"
#include "store/QurLexTypes.h"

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

TMainForm* MainForm = nullptr;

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
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TMainForm::TMainForm(const QStringList& parameters, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      parameters_(parameters)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("QurLex"));
    create_controls();
    create_menu();
    connect_handlers();
    main_view = this;
    MainForm = this;
    try {
        FormCreate();
    } catch (...) {
        // No destructor runs for a window whose construction failed: uninstall it here.
        main_view = nullptr;
        MainForm = nullptr;
        throw;
    }
    centre_on_screen();
}

TMainForm::~TMainForm()
{
    if (main_view == this)
        main_view = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

// ---- Building the window -----------------------------------------------------------------

void TMainForm::create_controls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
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

QWidget* TMainForm::create_format_group()
{
    GroupBox1 = named(new QGroupBox(QStringLiteral("Format")), "GroupBox1");
    FormatComboBox = named(new QComboBox, "FormatComboBox");
    FormatComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FormatComboBox->setMinimumContentsLength(12);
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

QWidget* TMainForm::create_source_group()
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

QLayout* TMainForm::create_bottom_row()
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
        button->setMinimumWidth(84);
        row->addWidget(button);
    }
    return row;
}

void TMainForm::create_menu()
{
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

void TMainForm::connect_handlers()
{
    connect(FormatComboBox, &QComboBox::currentIndexChanged, this, &TMainForm::FormatComboBoxChange);
    connect(EditButton, &QPushButton::clicked, this, &TMainForm::EditButtonClick);
    connect(NewButton, &QPushButton::clicked, this, &TMainForm::NewButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TMainForm::DeleteButtonClick);
    connect(FileNameButton, &QToolButton::clicked, this, &TMainForm::FileNameButtonClick);
    connect(PreviewButton, &QPushButton::clicked, this, &TMainForm::PreviewButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TMainForm::PrintButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TMainForm::CloseButtonClick);
    connect(RemoteButton, &QToolButton::clicked, this, &TMainForm::RemoteButtonClick);
    connect(MenuAbout, &QAction::triggered, this, &TMainForm::MenuAboutClick);
    connect(MenuHelp, &QAction::triggered, this, &TMainForm::MenuHelpClick);
    connect(ReportHelpMenuItem, &QAction::triggered, this, &TMainForm::ReportHelpMenuItemClick);
    connect(MenuQuit, &QAction::triggered, this, &TMainForm::MenuQuitClick);
}

void TMainForm::centre_on_screen()
{
    adjustSize();
    setFixedSize(size());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TMainForm::nc_file_name() const
{
    return FilenameEdit->text();
}

// ---- Creation and closing ----------------------------------------------------------------

void TMainForm::FormCreate()
{
    apply_style_book(*this);
    MorvikRadio->hide();
    FileNameRadio->setChecked(true);
    FileNameRadio->hide();
    Label2->show();
    editor_is_source = false;
    read_program_settings();
    if (!DataModule1)
        throw DataError(QStringLiteral("The settings database is not connected"));
    DataModule1->open_settings_tables();
    fill_formats_dropdown();
    if (!apply_command_line_format())
        return;
    select_start_format();
    QPalette palette = FilenameEdit->palette();
    palette.setColor(QPalette::Text, QColor(0xFF000000u));
    FilenameEdit->setPalette(palette);
    RemoteButton->hide();
}

void TMainForm::select_start_format()
{
    select_starting_format(format_dropdown_, command_line_, last_format_name);
}

void TMainForm::read_program_settings()
{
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

bool TMainForm::apply_command_line_format()
{
    return apply_format_switch(command_line_, format_dropdown_);
}

void TMainForm::save_last_format()
{
    qurlex::save_last_format(MorvikRadio->isChecked());
}

void TMainForm::FormClose()
{
    guarded([this] { save_last_format(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// ---- Format list and its buttons -----------------------------------------------------------

void TMainForm::FormatComboBoxChange()
{
    guarded([] {
        if (!displaying && settings_form_ready && format_view)
            format_view->fill_everything();
    });
}

QString TMainForm::required_format_name()
{
    const QString name = get_current_format_name();
    if (name.isEmpty())
        LocalMessage(QStringLiteral("Need Format Name"), QString(), 0);
    return name;
}

void TMainForm::EditButtonClick()
{
    guarded([this] {
        const QString name = required_format_name();
        if (name.isEmpty() || !format_view)
            return;
        if (auto* window = dynamic_cast<QWidget*>(format_view))
            window->setWindowTitle(name);
        DataModule1->FormatSettingsTable.filter_format(name);
        format_view->show_window();
    });
}

void TMainForm::NewButtonClick()
{
    guarded([this] {
        if (!NewFormat)
            NewFormat = new TNewFormat(this);
        if (NewFormat->exec() == QDialog::Accepted && !NewFormat->FormatNameEdit->text().isEmpty() && format_view)
            format_view->show_window();
    });
}

void TMainForm::DeleteButtonClick()
{
    guarded([this] {
        const QString name = required_format_name();
        if (name.isEmpty())
            return;
        if (LocalMessage(QStringLiteral("Do you want to delete format "), quoted_format_name(name), 1) != mrYes)
            return;
        delete_format(name);
    });
}

// ---- NC file -------------------------------------------------------------------------------

void TMainForm::FileNameButtonClick()
{
    guarded([this] {
        const QString chosen = OpenFileDialog(QString(), QString(), last_nc_folder);
        if (!chosen.isEmpty())
            FilenameEdit->setText(chosen);
    });
}

void TMainForm::FilenameEditDragOver(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMainForm::FilenameEditDragDrop(const QMimeData* data)
{
    if (!data)
        return;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) {
            FilenameEdit->setText(url.toLocalFile());
            return;
        }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FilenameEdit)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        FilenameEditDragOver(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::Drop: {
        // The edit would insert dropped text; only a dropped file changes the name.
        auto* drop = static_cast<QDropEvent*>(event);
        guarded([&] { FilenameEditDragDrop(drop->mimeData()); });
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

void TMainForm::CloseButtonClick()
{
    close();
}

void TMainForm::MenuQuitClick()
{
    close();
}

void TMainForm::MenuAboutClick()
{
    guarded([this] {
        if (AboutBox)
            AboutBox->exec();
    });
}

void TMainForm::MenuHelpClick()
{
    guarded([] { RunFile(user_data_path + QStringLiteral("Qurlex") + QStringLiteral(".pdf")); });
}

void TMainForm::ReportHelpMenuItemClick()
{
    guarded([] { RunFile(user_data_path + QStringLiteral("FR5UserManual-en.pdf")); });
}

void TMainForm::RemoteButtonClick() {}

}  // namespace qurlex
