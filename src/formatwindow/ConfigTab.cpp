/*
 * Builds the Config tab's widgets on a page the caller supplies, keeps pointers to them, and reads
 * their values back as one FormatConfigControls. The constructor lays everything out from top to
 * bottom: the two tool-sequence groups, the skip-lines edit, the M30 check box, the picture folder
 * row and the data path label, with a stretch taking the spare height. Every widget is parented to
 * the page or to a group box inside it, so Qt deletes them with the page; ConfigTab itself deletes
 * nothing. controls() and rule_edits() dereference the pointers, so they work only after the
 * constructor has run.
 */
#include "formatwindow/ConfigTab.h"

#include "formatwindow/FormatWindowLook.h"
#include "formatwindow/PathLabel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qurlex {

ConfigTab::ConfigTab(QWidget* page)
{
    // Passing page installs this layout on the page, so the page owns the layout and every widget
    // added to it below.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    // The calls run in display order, because each one appends its rows below the rows already in
    // layout.
    add_sequence_groups(page, layout);
    LinesContaining = add_edit(layout, page, "Skip Lines Containing:", "LinesContaining");
    SkipAfterM30 = new QCheckBox(QStringLiteral("Skip everything after M30"), page);
    SkipAfterM30->setObjectName(QStringLiteral("SkipAfterM30"));
    layout->addWidget(SkipAfterM30);
    add_picture_path(page, layout);
    layout->addStretch(1);
}

// Puts a caption label above a new edit, both parented to parent. setBuddy sends the label's
// mnemonic focus to the edit, and the object name set from name lets code find the edit by that
// name.
QLineEdit* ConfigTab::add_edit(QVBoxLayout* layout, QWidget* parent, const char* caption, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    set_light_edit_look(edit);
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

void ConfigTab::add_sequence_groups(QWidget* page, QVBoxLayout* layout)
{
    // Each group box is added to the outer layout as soon as it is made, so the start group sits
    // above the end group. The group becomes the parent of its edits, and its inner layout holds
    // their rows.
    auto group_layout = [&](const char* title) {
        auto* group = new QGroupBox(QString::fromLatin1(title), page);
        auto* inner = new QVBoxLayout(group);
        inner->setSpacing(2);
        inner->setContentsMargins(8, 4, 8, 6);
        layout->addWidget(group);
        return std::pair{group, inner};
    };
    auto [start_group, start_layout] = group_layout("Start of Tool Sequence");
    ToolStart = add_edit(start_layout, start_group, "Start of Tool:", "ToolStart");
    StartToolContains = add_edit(start_layout, start_group, "Line Contains:", "StartToolContains");
    StartToolNotContain = add_edit(start_layout, start_group, "Not Contain:", "StartToolNotContain");
    auto [end_group, end_layout] = group_layout("End of Tool Sequence");
    ToolEnd = add_edit(end_layout, end_group, "End of Tool:", "ToolEnd");
    EndToolContains = add_edit(end_layout, end_group, "Line Contains:", "EndToolContains");
    EndToolNotContain = add_edit(end_layout, end_group, "Not Contain:", "EndToolNotContain");
}

void ConfigTab::add_picture_path(QWidget* page, QVBoxLayout* layout)
{
    // The row has no parent yet; addLayout below adopts it. The stretch pushes the button to the
    // right edge, away from the caption.
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Default Picture Path:"), page);
    PicturePathButton = make_icon_button(page, "PicturePathButton", QStyle::SP_DirOpenIcon,
                                         QStringLiteral("Choose the default picture folder"));
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(PicturePathButton);
    layout->addSpacing(4);
    layout->addLayout(row);
    DefaultPicturePath = new QLineEdit(page);
    DefaultPicturePath->setObjectName(QStringLiteral("DefaultPicturePath"));
    set_light_edit_look(DefaultPicturePath);
    // The buddy is the edit placed under the row, not the button beside the caption.
    caption->setBuddy(DefaultPicturePath);
    layout->addWidget(DefaultPicturePath);

    layout->addSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("User Data Path:"), page));
    // Size 10 in points, not pixels: readable at every screen scale.
    UserPathLabel = new PathLabel(page);
    UserPathLabel->setObjectName(QStringLiteral("UserPathLabel"));
    UserPathLabel->set_path(QStringLiteral("---"));
    QFont small = UserPathLabel->font();
    small.setPointSize(10);
    UserPathLabel->setFont(small);
    layout->addWidget(UserPathLabel);
}

// The edits come in creation order: the six sequence edits, then LinesContaining. The M30 box and
// the picture path edit are not included.
QList<QLineEdit*> ConfigTab::rule_edits() const
{
    return {ToolStart, StartToolContains, StartToolNotContain, ToolEnd, EndToolContains, EndToolNotContain,
            LinesContaining};
}

// Copies the texts and the check state as they are at the call; the user data path label is not
// part of the result.
FormatConfigControls ConfigTab::controls() const
{
    FormatConfigControls c;
    c.tool_start = ToolStart->text();
    c.start_tool_contains = StartToolContains->text();
    c.start_tool_not_contain = StartToolNotContain->text();
    c.tool_end = ToolEnd->text();
    c.end_tool_contains = EndToolContains->text();
    c.end_tool_not_contain = EndToolNotContain->text();
    c.skip_after_m30 = SkipAfterM30->isChecked();
    c.lines_containing = LinesContaining->text();
    c.default_picture_path = DefaultPicturePath->text();
    return c;
}

}  // namespace qurlex
