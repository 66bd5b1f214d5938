/*
 * Builds the fixed-size, modal Data Link Properties dialog and moves a DSN and SQL pair between it
 * and the format window's DataLink buttons. open_data_link_dialog hooks the format window's clear
 * callback, fills the boxes with set_item, and runs exec. After that, Browse and Save mark the
 * item kind of Tag as changed through tool_items_changed or single_items_changed, and Save also
 * writes the joined holder into the matching button's TagString. Tag must be set before Save,
 * because it picks both the button and the flag.
 */
#include "formatwindow/DataLinkDialog.h"

#include "formatwindow/FormatWindow.h"
#include "formatwindow/TagButton.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "windows/AppStyle.h"
#include "windows/FileDialogs.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace qurlex {

// Set by each constructor, so it points at the most recently built dialog.
DataLinkDialog* the_data_link_dialog = nullptr;

namespace {

// Tag values: 1 selects the tool item and 2 the single item; any other value matches no button and
// no changed flag.
constexpr int kToolTag = 1;
constexpr int kSingleTag = 2;

QLabel* make_label(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

// The two large labels use 20 pixels, smaller only where the text would not fit the label's
// width in this platform's fonts (they run wider than the ones the layout was made with).
void fit_large_font(QLabel* label)
{
    // Tries sizes 20 down to 11 and stops at the first that fits. If none fits, the loop ends at
    // 10 and uses it even if the text still overflows. For example, a text that first fits at 17
    // pixels gets size 17.
    constexpr int kLargest = 20;
    constexpr int kSmallest = 10;
    QFont font = label->font();
    int size = kLargest;
    for (; size > kSmallest; --size) {
        font.setPixelSize(size);
        // Measures against contentsRect, so the label's geometry and text must already be set.
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= label->contentsRect().width())
            break;
    }
    font.setPixelSize(size);
    label->setFont(font);
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    // Return in an edit must neither browse nor save.
    button->setAutoDefault(false);
    return button;
}

TagEdit* make_edit(QWidget* parent, const char* name, QRect geometry)
{
    auto* edit = new TagEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

// The DataLink button of the format window that keeps the holder of the item kind of tag.
TagButton* holder_button(int tag)
{
    // With no format window there is no button, so SaveButtonClick stores nothing but still closes
    // the dialog.
    if (!the_format_window)
        return nullptr;
    if (tag == kToolTag)
        return the_format_window->DataLinkToolButton;
    if (tag == kSingleTag)
        return the_format_window->DataLinkSingleButton;
    return nullptr;
}

}  // namespace

DataLinkDialog::DataLinkDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DataLinkForm"));
    setWindowTitle(QStringLiteral("Data Link Properties"));
    setModal(true);
    create_controls();
    // The controls use absolute geometries inside this fixed 425 by 243 size; no layout resizes
    // them.
    setFixedSize(425, 243);
    the_data_link_dialog = this;
    // Runs after create_controls because it restyles BrowseButton and SaveButton, which must
    // already exist.
    FormCreate();
}

DataLinkDialog::~DataLinkDialog()
{
    // Clears the global only while it still points here, so destroying an older dialog leaves a
    // newer one in place.
    if (the_data_link_dialog == this)
        the_data_link_dialog = nullptr;
}

void DataLinkDialog::create_controls()
{
    FieldCaptionLabel = make_label(this, "FieldCaptionLabel", QStringLiteral("Get Data From Fieldname:"),
                                   QRect(12, 20, 233, 20));
    FieldCaptionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fit_large_font(FieldCaptionLabel);
    // Starts empty; set_item later gives it the item's field name and fits its font again.
    FieldNameLabel = make_label(this, "FieldNameLabel", QString(), QRect(256, 18, 149, 25));
    fit_large_font(FieldNameLabel);
    DSNCaptionLabel = make_label(this, "DSNCaptionLabel", QStringLiteral("Database DSN File:"),
                                 QRect(20, 64, 120, 17));
    BrowseButton = make_button(this, "BrowseButton", QStringLiteral("Browse..."), QRect(180, 60, 80, 22));
    DSNTextbox = make_edit(this, "DSNTextbox", QRect(24, 96, 373, 22));
    SQLCaptionLabel = make_label(this, "SQLCaptionLabel", QStringLiteral("SQL:"), QRect(20, 132, 120, 17));
    SQLTextbox = make_edit(this, "SQLTextbox", QRect(16, 160, 385, 22));
    SaveButton = make_button(this, "SaveButton", QStringLiteral("Save and Close"), QRect(268, 200, 113, 27));

    connect(BrowseButton, &QPushButton::clicked, this, &DataLinkDialog::BrowseButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &DataLinkDialog::SaveButtonClick);
}

void DataLinkDialog::FormCreate()
{
    apply_style_book(*this);
    // The style book pads buttons for wider captions; these two keep their fixed sizes.
    for (QPushButton* button : {BrowseButton, SaveButton})
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 4px; min-height: 0px; }"));
}

void DataLinkDialog::BrowseButtonClick()
{
    guarded([this] {
        const QString name = OpenFileDialog(QStringLiteral("dsn"), QStringLiteral("dsn"), last_dsn_folder);
        if (name.isEmpty())
            return;
        DSNTextbox->setText(name);
        mark_item_changed();
    });
}

void DataLinkDialog::SaveButtonClick()
{
    guarded([this] {
        // holder_button returns nullptr for a Tag other than 1 or 2, or when there is no format
        // window. Then nothing is written or flagged, but accept still closes the dialog.
        if (TagButton* button = holder_button(Tag)) {
            button->TagString = data_link_holder(DSNTextbox->text(), SQLTextbox->text());
            mark_item_changed();
        }
        accept();
    });
}

// The format window saves a flagged item kind at its next change check (a key release, a
// slot or tab change, closing), so a link set here is stored with the item it was made for.
void DataLinkDialog::mark_item_changed() const
{
    if (Tag == kToolTag)
        tool_items_changed = true;
    else if (Tag == kSingleTag)
        single_items_changed = true;
}

void DataLinkDialog::set_item(int tag, const QString& item_name, const QString& holder)
{
    FieldNameLabel->setText(make_field(item_name));
    // Refits the font for the new text, since the size chosen at creation was measured for an
    // empty label.
    fit_large_font(FieldNameLabel);
    DSNTextbox->setText(get_DSN(holder));
    SQLTextbox->setText(get_SQL(holder));
    Tag = tag;
    DSNTextbox->Tag = tag;
    SQLTextbox->Tag = tag;
}

void DataLinkDialog::clear_boxes()
{
    DSNTextbox->clear();
    SQLTextbox->clear();
}

QString data_link_holder(const QString& dsn, const QString& sql)
{
    // For example, "a.dsn" and "SELECT x" give "a.dsn&SELECT x", and two empty boxes give "&".
    return dsn + QLatin1Char('&') + sql;
}

void open_data_link_dialog(int tag, const QString& item_name, const QString& holder, DataLinkDialog* dialog)
{
    if (!dialog)
        return;
    // Re-attached on every opening, so the callback is set before the format window needs it.
    if (the_format_window)
        attach_data_link_dialog(*the_format_window);
    dialog->set_item(tag, item_name, holder);
    // exec blocks until the dialog closes; its result is not used.
    dialog->exec();
}

void attach_data_link_dialog(FormatWindow& window)
{
    // The lambda captures nothing and reads the global each time it runs, so it reaches whichever
    // dialog is current then, and does nothing once there is none.
    window.clear_data_link_boxes = [] {
        if (the_data_link_dialog)
            the_data_link_dialog->clear_boxes();
    };
}

}  // namespace qurlex
