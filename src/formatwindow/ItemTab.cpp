/*
 * Builds one item tab's controls from an ItemTabNames table and moves values between those
 * controls and an ItemControls. The constructor stacks caption and control pairs in the group
 * box's vertical layout through add_edit and add_check_box, so that layout must exist before
 * either runs. Optional controls are built only where the table names them. controls reads the
 * widgets into an ItemControls, and show_item writes one back, leaving alone the edit being typed
 * in. set_indicator swaps the DataLink picture.
 */
#include "formatwindow/ItemTab.h"

#include "formatwindow/DataLinkImages.h"
#include "formatwindow/TagButton.h"
#include "store/SaveFormat.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qurlex {

// Tool tab: the only table that names First Only and Unique check boxes; its DataLink button is
// tagged 1.
const ItemTabNames kToolTabNames{
    ItemKind::Tool, "Extract Tool Item", "ToolsFieldDropdown", "ToolDescription", "Address or Start Text:",
    "ToolFieldStart", "ToolFieldContains", "ToolFieldNotContain", "ToolFieldEnd", "ToolIncludeStart",
    "ToolIncludeEnd", "Include End Text", "FirstOnlyCheckbox", "UniqueCheckBox", "DataLinkToolButton",
    "DataLinkToolImage", 1,
    "For each tool sequence, finds matching items in the data field. Start and End of tool sequence "
    "is defined in Config Tab."};

// Single tab: it has no First Only or Unique check boxes, and its DataLink button is tagged 2.
const ItemTabNames kSingleTabNames{
    ItemKind::Single, "Extract Single Item", "SingleFieldDropdown", "SingleDescription", "Start Text:",
    "StartText", "ContainsText", "NotContainText", "StopText", "StartTextCheckbox", "StopTextCheckbox",
    "Include End Text", nullptr, nullptr, "DataLinkSingleButton", "SingleDataLinkImage", 2,
    "These are for Single Items that can be anywhere in the file."};

// List tab: every optional control name is null, so it gets neither extra check boxes nor a
// DataLink button, and its tag 0 is never read.
const ItemTabNames kListTabNames{
    ItemKind::List, "Extract List Items", "ListDropdown", "ListDescription", "Start Text:", "ListStartText",
    "ListContains", "ListNotContain", "ListStopText", "ListStartCheckbox", "ListStopCheckbox",
    "Include End Text:", nullptr, nullptr, nullptr, nullptr, 0,
    "List Collects all matching items anywhere in file and puts them in one memo field"};

namespace {

// The caption text is read as Latin-1, and the 2-pixel top margin sets it a little apart from the
// control above it.
QLabel* caption_label(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setContentsMargins(0, 2, 0, 0);
    return label;
}

}  // namespace

// The combo box is created without a parent and takes the group as parent when the layout adds it.
// slot_view_ can wrap dropdown in the initializer list because dropdown is declared before it, so
// it is already set.
ItemTab::ItemTab(QWidget* page, const ItemTabNames& names)
    : dropdown(new SlotComboBox), names_(names), slot_view_(dropdown)
{
    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(6, 6, 6, 6);
    group = new QGroupBox(QString::fromLatin1(names.group_title), page);
    page_layout->addWidget(group);
    // add_edit, add_check_box and add_data_link_button all put their controls into box_body_'s
    // layout, so box_body_ must be set and its layout created before any of them is called.
    box_body_ = group;
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(2);
    layout->setContentsMargins(8, 6, 8, 8);

    dropdown->setObjectName(QString::fromLatin1(names.dropdown));
    // The kind is stored as an int on the combo box, and the window's name handlers turn it back
    // with ItemKind(dropdown->Tag) to find the tab.
    dropdown->Tag = int(names.kind);
    dropdown->setMaxVisibleItems(16);
    auto* report_field = caption_label("Report Field:", group);
    report_field->setBuddy(dropdown);
    layout->addWidget(report_field);
    layout->addWidget(dropdown);

    name = add_edit("Name:", names.name_edit);
    start = add_edit(names.start_label, names.start_edit);
    include_start = add_check_box("Include Start Text", names.include_start);
    contains = add_edit("Line Contains:", names.contains_edit);
    not_contain = add_edit("Not Contain:", names.not_contain_edit);
    end = add_edit("End Text:", names.end_edit);
    include_end = add_check_box(names.include_end_caption, names.include_end);
    // Each optional control is built only when its name is non-null; only the tool table names
    // First Only and Unique, and the list table names no DataLink button.
    if (names.first_only)
        first_only = add_check_box("First Only", names.first_only);
    if (names.unique)
        unique = add_check_box("Unique", names.unique);
    if (names.data_link_button)
        add_data_link_button();

    // The note sits on the page below the group box, not inside it. Its object name is the
    // dropdown's name plus "Note", for example "ListDropdownNote".
    note = new QLabel(QString::fromLatin1(names.note), page);
    note->setWordWrap(true);
    note->setObjectName(QString::fromLatin1(names.dropdown) + QStringLiteral("Note"));
    page_layout->addWidget(note);
    // The stretch takes up the spare height, so the group and the note stay at the top of the
    // page.
    page_layout->addStretch(1);
}

QLineEdit* ItemTab::add_edit(const char* caption, const char* object_name)
{
    auto* edit = new QLineEdit(box_body_);
    edit->setObjectName(QString::fromLatin1(object_name));
    auto* label = caption_label(caption, box_body_);
    label->setBuddy(edit);
    // The cast holds because the constructor gave box_body_ a QVBoxLayout before any control is
    // added.
    auto* layout = static_cast<QVBoxLayout*>(box_body_->layout());
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

QCheckBox* ItemTab::add_check_box(const char* caption, const char* object_name)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), box_body_);
    box->setObjectName(QString::fromLatin1(object_name));
    box_body_->layout()->addWidget(box);
    return box;
}

void ItemTab::add_data_link_button()
{
    data_link = new TagButton(QStringLiteral("DataLink"), box_body_);
    data_link->setObjectName(QString::fromLatin1(names_.data_link_button));
    data_link->Tag = names_.data_link_tag;
    data_link->setFixedSize(124, 32);
    // The window's style sheet would size the button to its text and cut the 24-pixel picture;
    // min-height keeps the whole 32 pixels (24 + padding + border) it was given.
    data_link->setStyleSheet(QStringLiteral("QPushButton { padding-left: 28px; min-height: 24px; }"));
    // The picture is a child label placed over the button's 28-pixel left padding at (6, 4). Mouse
    // events pass through it, so a click on the picture still reaches the button.
    data_link_image = new QLabel(data_link);
    data_link_image->setObjectName(QString::fromLatin1(names_.data_link_image));
    data_link_image->setGeometry(6, 4, 24, 24);
    data_link_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every button starts with the Cross picture, unlinked.
    set_indicator(false);
    auto* layout = static_cast<QVBoxLayout*>(box_body_->layout());
    layout->addSpacing(6);
    layout->addWidget(data_link, 0, Qt::AlignLeft);
}

QList<QCheckBox*> ItemTab::check_boxes() const
{
    QList<QCheckBox*> boxes{include_start, include_end};
    // first_only and unique are both set only from the tool table, so testing first_only stands
    // for both of them.
    if (first_only)
        boxes << first_only << unique;
    return boxes;
}

ItemControls ItemTab::controls() const
{
    ItemControls c;
    c.description = name->text();
    c.begin_text = start->text();
    c.include_begin_text = include_start->isChecked();
    c.contains = contains->text();
    c.not_contain = not_contain->text();
    c.end_text = end->text();
    c.include_end_text = include_end->isChecked();
    // On a tab without the control, the value reads as false, or as an empty data link.
    c.first_only = first_only && first_only->isChecked();
    c.unique_only = unique && unique->isChecked();
    c.data_link = data_link ? data_link->TagString : QString();
    return c;
}

void show_text(QLineEdit* edit, const QString& text, const QLineEdit* typing_in)
{
    if (edit != typing_in && edit->text() != text)
        edit->setText(text);
}

void ItemTab::show_item(const ItemControls& item, const QLineEdit* typing_in)
{
    show_text(name, item.description, typing_in);
    show_text(start, item.begin_text, typing_in);
    include_start->setChecked(item.include_begin_text);
    show_text(contains, item.contains, typing_in);
    show_text(not_contain, item.not_contain, typing_in);
    show_text(end, item.end_text, typing_in);
    include_end->setChecked(item.include_end_text);
    if (first_only) {
        first_only->setChecked(item.first_only);
        unique->setChecked(item.unique_only);
    }
    if (data_link)
        data_link->TagString = item.data_link;
}

void ItemTab::blank(const QLineEdit* typing_in)
{
    // An empty slot has no data link either: keeping the holder would give the next item named
    // here the data link of the item shown before.
    show_item(ItemControls{}, typing_in);
}

void ItemTab::clear_edits()
{
    for (QLineEdit* edit : {name, start, contains, not_contain, end})
        edit->clear();
}

void ItemTab::set_indicator(bool linked)
{
    // linked_ is kept even on the list tab, which has no picture, so indicator_linked still
    // answers there.
    linked_ = linked;
    if (!data_link_image)
        return;
    // The pixmap is requested at the label's device pixel ratio, so it matches high-density
    // screens.
    const qreal ratio = data_link_image->devicePixelRatioF();
    data_link_image->setPixmap(linked ? check_image(ratio) : cross_image(ratio));
    data_link_image->setToolTip(linked ? QStringLiteral("Check") : QStringLiteral("Cross"));
}

}  // namespace qurlex
