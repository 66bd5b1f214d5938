/*
 * The Import/Export dialog: one button saves the current format's settings to an ini file, and the
 * other reads such a file into that format and refills the format views. The constructor builds
 * the controls, copies the main window's look, and registers the first instance in
 * the_exchange_dialog, which its destructor clears. Each time the dialog is shown or becomes
 * active, the two captions are rewritten with the current format name. A successful export or
 * import closes the dialog. A cancelled file choice, a declined overwrite or a false result leaves
 * it open.
 */
#include "windows/ExchangeDialog.h"

#include "store/ExchangeFile.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "windows/FileDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace qurlex {

// Points at the first dialog built; a later instance does not replace it, and only that first
// instance clears it when destroyed.
ExchangeDialog* the_exchange_dialog = nullptr;

namespace {

// The hour-glass over the program while an exchange file is imported; put back however the
// import ends.
class WaitCursor {
public:
    // Set in the constructor and restored in the destructor, so every exit from the import scope,
    // an early return or an exception, puts the cursor back.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

const QString kFileDescription = QStringLiteral("ini");
const QString kFileExtension = QStringLiteral("ini");

QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QPushButton* make_button(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Not auto-default, so moving the focus onto a button does not make it the one that Enter
    // presses.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ExchangeDialog::ExchangeDialog(QWidget* main_window) : QDialog(main_window)
{
    setObjectName(QStringLiteral("ImportExportForm"));
    setWindowTitle(QStringLiteral("Import/Export"));
    setFixedSize(340, 264);
    create_controls();
    FormCreate(main_window);
    if (!the_exchange_dialog)
        the_exchange_dialog = this;
}

ExchangeDialog::~ExchangeDialog()
{
    if (the_exchange_dialog == this)
        the_exchange_dialog = nullptr;
}

void ExchangeDialog::create_controls()
{
    TitleLabel = make_label(this, QStringLiteral("TitleLabel"), QStringLiteral("Import / Export Settings"),
                            QRect(10, 12, 320, 30));
    QFont title_font;
    title_font.setPointSize(16);
    TitleLabel->setFont(title_font);
    InfoLabel = make_label(this, QStringLiteral("InfoLabel"),
                           QStringLiteral("This will export all settings for this Format to a file "
                                          "and Import the settings from a file"),
                           QRect(20, 50, 300, 48));
    Button1 = make_button(this, QStringLiteral("Button1"), QStringLiteral("Export to file"), QRect(25, 112, 130, 28));
    Button2 = make_button(this, QStringLiteral("Button2"), QStringLiteral("Import from file"), QRect(185, 112, 130, 28));
    Label3 = make_label(this, QStringLiteral("Label3"), QStringLiteral("---"), QRect(10, 148, 160, 48));
    Label4 = make_label(this, QStringLiteral("Label4"), QStringLiteral("---"), QRect(170, 148, 160, 48));
    // Label3 spans x 10 to 170 and Label4 spans 170 to 330, with centres at 90 and 250, the same
    // as the buttons above: 25 + 130 / 2 = 90 and 185 + 130 / 2 = 250.
    for (QLabel* caption : {Label3, Label4})
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);  // right under its button
    Button3 = make_button(this, QStringLiteral("Button3"), QStringLiteral("Close"), QRect(130, 220, 80, 28));

    connect(Button1, &QPushButton::clicked, this, &ExchangeDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &ExchangeDialog::Button2Click);
    // Close accepts, while the export and import handlers end with done(Rejected).
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
}

void ExchangeDialog::FormCreate(QWidget* main_window)
{
    // Without a main window the dialog keeps the default look.
    if (!main_window)
        return;
    // Takes the main window's sheet, palette and font, so the dialog matches the style book.
    setStyleSheet(main_window->styleSheet());
    setPalette(main_window->palette());
    setFont(main_window->font());
}

void ExchangeDialog::FormActivate()
{
    guarded([this] {
        // The format name is read anew each time, so the captions follow a format change made
        // while the dialog was hidden or inactive.
        const QString name = get_current_format_name();
        Label3->setText(QStringLiteral("Export ") + name + QStringLiteral(" format"));
        Label4->setText(QStringLiteral("Import to ") + name + QStringLiteral(" format"));
    });
}

void ExchangeDialog::Button1Click()
{
    guarded([this] {
        const QString file = SaveFileDialog(kFileDescription, kFileExtension, user_data_path);
        // An empty name means no file was chosen.
        if (file.isEmpty())
            return;
        // The export replaces the file in one piece, so the old file is not deleted first: a
        // failed export leaves it as it was.
        if (QFileInfo::exists(file)
            && LocalMessage(QStringLiteral("File exists. Overwrite?"), QString(), 1) != mrYes)
            return;
        // A false result leaves the dialog open.
        if (export_settings(file))
            done(QDialog::Rejected);
    });
}

void ExchangeDialog::Button2Click()
{
    guarded([this] {
        const QString file = OpenFileDialog(kFileDescription, kFileExtension, user_data_path);
        if (file.isEmpty())
            return;
        // Read and checked before the hour-glass, so a refusal is not shown under it.
        const std::optional<IniFile> document = open_exchange_file(file);
        if (!document)
            return;
        {
            WaitCursor busy;
            if (!import_settings_from(*document))
                return;
            // The view refill stays inside the block so the hour-glass covers it too, and the
            // cursor is restored before the dialog closes.
            if (format_view)
                format_view->fill_everything();
        }
        done(QDialog::Rejected);
    });
}

void ExchangeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fills the captions before the dialog is seen; changeEvent refreshes them again whenever the
    // dialog becomes active.
    FormActivate();
}

void ExchangeDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

}  // namespace qurlex
