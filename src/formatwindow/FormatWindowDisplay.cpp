// Showing the current format in the format window: the main row into the Config tab and the
// two file edits (the test text is reloaded only when the stored name differs from the shown
// one), the selected slot of each item kind into its tab, and the memo's file routines.
//
// Every display runs under the `displaying` lock, so the change handlers of the controls it
// fills ignore those changes; the lock goes back to its earlier value also when a display fails.

#include "formatwindow/FormatWindow.h"

#include "extraction/NcSource.h"
#include "files/FilePaths.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "windows/FileDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QTabWidget>

namespace qurlex {

namespace {

// Check when the shown item has a data link: both its DSN and its SQL are given.
bool holder_is_linked(const QString& holder)
{
    return !get_DSN(holder).isEmpty() && !get_SQL(holder).isEmpty();
}

}  // namespace

void FormatWindow::fill_everything()
{
    // Unsaved item edits belong to what was shown before this reload (another format, or rows
    // an import has just replaced); they must not be written into slot 1 of what comes now.
    tool_items_changed = single_items_changed = list_items_changed = false;
    for (ItemKind kind : {ItemKind::Single, ItemKind::Tool, ItemKind::List}) {
        fill_dropdown(item_table(kind), tab_of(kind).slot_list());
        tab_of(kind).slot_list().set_item_index(0);
    }
    display_all_items();
    editor_inactive = false;
    do_editor(SettingsTabControl->currentIndex());
}

void FormatWindow::display_all_items()
{
    display_tool_items();
    display_single_items();
    display_list_items();
    display_format_items();
}

void FormatWindow::display_items(int tab)
{
    switch (tab) {
    case 0: display_tool_items(); break;
    case 1: display_single_items(); break;
    case 2: display_list_items(); break;
    case 3: display_format_items(); break;
    default: break;
    }
}

void FormatWindow::display_format_items()
{
    FlagGuard lock(displaying);
    const std::optional<FormatRow> row = read_format_row(get_current_format_name());
    const FormatConfigControls shown = row ? row->config : FormatConfigControls{};
    show_text(ToolStart, shown.tool_start, typing_in_);
    show_text(ToolEnd, shown.tool_end, typing_in_);
    show_text(StartToolContains, shown.start_tool_contains, typing_in_);
    show_text(StartToolNotContain, shown.start_tool_not_contain, typing_in_);
    show_text(EndToolContains, shown.end_tool_contains, typing_in_);
    show_text(EndToolNotContain, shown.end_tool_not_contain, typing_in_);
    SkipAfterM30->setChecked(shown.skip_after_m30);
    show_text(LinesContaining, shown.lines_containing, typing_in_);
    if (row) {
        const QString report = row->report_file;
        ReportFile->setText(report.isEmpty() ? report : fix_path(report, user_data_path));
        DefaultPicturePath->setText(fix_path(shown.default_picture_path, QString()));
        // The memo keeps its text, unsaved changes included, while the stored name (a bare
        // name lives in the data folder) is the file shown; another file replaces unsaved
        // changes only once the user has answered the question about them.
        const QString test = row->test_file;
        if (!test.isEmpty()) {
            const QString path = fix_path(test, user_data_path);
            // A "Yes" whose save dialog was cancelled leaves the text unsaved: it stays too.
            if (path != TestFile->text() && saved_editor_ok() != mrCancel && !MyEditor->Modified()) {
                TestFile->setText(path);
                reload_test_text();
            }
        }
    } else {
        ReportFile->clear();
        DefaultPicturePath->clear();
        TestFile->clear();
    }
    if (DefaultPicturePath->text().isEmpty())
        DefaultPicturePath->setText(user_data_path);
    remember_shown_format();
}

void FormatWindow::display_item_tab(ItemKind kind)
{
    FlagGuard lock(displaying);
    ItemTab& tab = tab_of(kind);
    const QString format = get_current_format_name();
    const QString field = get_field_from_dropdown(-1, tab.slot_list());
    std::optional<ItemControls> item;
    if (!field.isEmpty())
        item = read_item_row(kind, format, field);
    if (item)
        tab.show_item(*item, typing_in_);
    else if (kind == ItemKind::Tool)
        blank_tool_items();
    else if (kind == ItemKind::Single)
        blank_single_items();
    else
        tab.blank(typing_in_);
    if (kind != ItemKind::List) {
        item_changed_flag(kind) = false;
        tab.set_indicator(item && holder_is_linked(item->data_link));
    }
    shown_[int(kind) - 1] = {tab.slot_list().item_index() + 1, format};
}

void FormatWindow::display_tool_items()
{
    display_item_tab(ItemKind::Tool);
}

void FormatWindow::display_single_items()
{
    display_item_tab(ItemKind::Single);
}

void FormatWindow::display_list_items()
{
    display_item_tab(ItemKind::List);
}

void FormatWindow::blank_tool_items()
{
    tools_->blank(typing_in_);
    if (clear_data_link_boxes)
        clear_data_link_boxes();
}

void FormatWindow::blank_single_items()
{
    items_->blank(typing_in_);
    if (clear_data_link_boxes)
        clear_data_link_boxes();
}

void FormatWindow::reload_test_text()
{
    const QString path = fix_path(TestFile->text(), user_data_path);
    if (!QFileInfo::exists(path) || !load_editor(path)) {
        MyEditor->load_bytes(QByteArray());
        MyEditor->InitHighLightArray();
    }
}

bool FormatWindow::load_editor(const QString& name)
{
    const QString path = fix_path(name, QString());
    QByteArray bytes;
    QString reason;
    if (read_whole_file(path, bytes, InputKind::TestFile, &reason) != 0) {
        LocalMessage(QStringLiteral("Cannot read the test file"), reason, 0);
        return false;
    }
    MyEditor->load_bytes(bytes);
    MyEditor->InitHighLightArray();
    MyEditor->SetModified(false);
    last_test_folder = split_path(name).folder;
    return true;
}

void FormatWindow::save_editor(const QString& name)
{
    const QString path = fix_path(name, QString());
    QSaveFile file(path);
    const QByteArray bytes = MyEditor->text_bytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("Cannot save the test file %1: %2").arg(path, file.errorString()));
    MyEditor->SetModified(false);
    last_test_folder = split_path(name).folder;
}

void FormatWindow::sql_wait(bool wait)
{
    if (wait == waiting_)
        return;
    waiting_ = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString FormatWindow::get_folder()
{
    return SelectFolder(user_data_path);
}

}  // namespace qurlex
