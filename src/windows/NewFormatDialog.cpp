/*
 * Builds the New Format dialog and turns its two action buttons into checked calls to the format
 * store. Both actions pass the typed name through checked_name, which returns it only when
 * check_new_format_name reports it free. Each handler runs inside guarded, so an error thrown by
 * the store ends the handler before accept and the dialog stays open. The destructor clears
 * the_new_format_dialog only while it points to this dialog.
 */
#include "windows/NewFormatDialog.h"

#include "store/Guard.h"
#include "store/NewFormat.h"
#include "windows/AppStyle.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qurlex {

NewFormatDialog* the_new_format_dialog = nullptr;

namespace {

QPushButton* make_button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);  // Return in the edit must not make a format
    button->setDefault(false);
    return button;
}

}  // namespace

NewFormatDialog::NewFormatDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("NewFormat"));
    setWindowTitle(QStringLiteral("New Format"));
    create_controls();
    // The fixed size is set after the layout is built; the two stretches spread the three rows
    // over the height.
    setFixedSize(332, 189);
    FormCreate();
}

NewFormatDialog::~NewFormatDialog()
{
    if (the_new_format_dialog == this)
        the_new_format_dialog = nullptr;
}

void NewFormatDialog::create_controls()
{
    Label1 = new QLabel(QStringLiteral("New Format Name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FormatNameEdit = new QLineEdit(this);
    FormatNameEdit->setObjectName(QStringLiteral("FormatNameEdit"));
    CreateNewButton = make_button(this, "CreateNewButton", QStringLiteral("Create New"));
    Label2 = new QLabel(QStringLiteral("Or"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    CopyButton = make_button(this, "CopyButton", QStringLiteral("Copy From Current"));
    CancelButton = make_button(this, "CancelButton", QStringLiteral("Cancel"));

    auto* name_row = new QHBoxLayout;
    name_row->addWidget(Label1);
    name_row->addWidget(FormatNameEdit, 1);
    auto* action_row = new QHBoxLayout;
    action_row->addWidget(CreateNewButton, 1);
    action_row->addWidget(Label2);
    action_row->addWidget(CopyButton, 1);
    auto* cancel_row = new QHBoxLayout;
    cancel_row->addStretch();
    cancel_row->addWidget(CancelButton);
    cancel_row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 20, 18, 16);
    layout->addLayout(name_row);
    layout->addStretch();
    layout->addLayout(action_row);
    layout->addStretch();
    layout->addLayout(cancel_row);

    connect(CreateNewButton, &QPushButton::clicked, this, &NewFormatDialog::CreateNewButtonClick);
    connect(CopyButton, &QPushButton::clicked, this, &NewFormatDialog::CopyButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &NewFormatDialog::CancelButtonClick);
}

void NewFormatDialog::FormCreate()
{
    apply_style_book(*this);
}

void NewFormatDialog::FormActivate()
{
    // Each time the dialog is shown or becomes active, the cursor lands in the name edit.
    FormatNameEdit->setFocus(Qt::ActiveWindowFocusReason);
}

void NewFormatDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Offscreen and some window managers never activate a dialog: focus the edit at once too.
    FormActivate();
}

void NewFormatDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange comes on both gaining and losing activation; isActiveWindow keeps only the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

QString NewFormatDialog::checked_name()
{
    const QString name = FormatNameEdit->text();
    // Every result other than Free returns an empty string, which both callers read as a refusal;
    // only Taken clears the edit.
    switch (check_new_format_name(name)) {
    case NewNameCheck::Free:
        return name;
    case NewNameCheck::Taken:
        FormatNameEdit->clear();
        break;
    case NewNameCheck::Empty:
        break;
    }
    return QString();
}

void NewFormatDialog::CreateNewButtonClick()
{
    guarded([this] {
        const QString name = checked_name();
        if (name.isEmpty())
            return;
        // accept follows as soon as create_new_format returns; an exception thrown from it skips
        // accept through guarded.
        create_new_format(name);
        accept();
    });
}

void NewFormatDialog::CopyButtonClick()
{
    guarded([this] {
        const QString name = checked_name();
        // Short-circuit evaluation skips the copy for a refused name; a false result from
        // copy_current_format leaves the dialog open.
        if (!name.isEmpty() && copy_current_format(name))
            accept();
    });
}

void NewFormatDialog::CancelButtonClick()
{
    // Ends with Rejected, the same result as the close icon.
    reject();
}

}  // namespace qurlex
