/*
 * Builds the format window's controls at fixed positions and copies the tabs' controls into the
 * window's named fields. It connects every signal to a handler, then loads the current format
 * through FormCreate. Edits set one of five change flags (tools, single items, lists, format
 * config, file settings) and usually call check_for_change, which saves each flagged group and
 * clears all the flags. Item saves pass through item_dropdown_change and save_pending_item, which
 * keep pending edits bound to the slot and format they were shown for. The window registers itself
 * as the_format_window and format_view and installs its memo as the memo lines; the destructor
 * undoes only the registrations that still point here.
 */
#include "formatwindow/FormatWindow.h"

#include "formatwindow/FormatWindowLook.h"
#include "formatwindow/KeyCase.h"
#include "store/FormatList.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "store/SettingsTables.h"
#include "windows/AppStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace qurlex {

// Set by the constructor, and cleared by the destructor only while it still points at that window.
FormatWindow* the_format_window = nullptr;
// Empty unless assigned from outside; FormCreate runs it only when batch_mode is also set.
std::function<void(FormatWindow&)> FormatWindow::command_line_job;

namespace {

// Page index of Config, matching the order in which build_tabs adds the four pages (Tools 0, Items
// 1, Lists 2, Config 3).
constexpr int kConfigTab = 3;

QPushButton* make_button(const QString& text, const char* name, QWidget* parent)
{
    // The parent takes ownership through Qt's object tree, so the button is deleted together with
    // it.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Return in an edit must never press a button of this window.
    button->setAutoDefault(false);
    return button;
}

QLabel* make_label(const QString& text, QWidget* parent, const QRect& geometry)
{
    // Labels are placed by absolute geometry like most controls here; only the button bar uses a
    // layout.
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

FormatWindow::FormatWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Format"));
    // CustomizeWindowHint together with these flags limits the frame to a title bar and a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Every control is placed at a fixed geometry inside this size; for example, the Export button
    // ends at x 561 and the button bar at y 597.
    setFixedSize(576, 605);
    // Order matters here. build_tabs creates the tab objects that take_control_names reads, and
    // FixDrawTimer and MyEditor must exist before connect_handlers binds their signals.
    build_tabs();
    build_file_controls();
    build_bottom_bar();
    take_control_names();
    FixDrawTimer = new QTimer(this);
    FixDrawTimer->setObjectName(QStringLiteral("FixDrawTimer"));
    FixDrawTimer->setInterval(10);
    // Registration happens before FormCreate runs, so during the load these globals already point
    // at this window.
    the_format_window = this;
    format_view = this;
    set_memo_lines(MyEditor);
    connect_handlers();
    // FormCreate runs last, once every control exists and every handler is connected.
    guarded([this] { FormCreate(); });
}

FormatWindow::~FormatWindow()
{
    // Children are deleted after this object has stopped being a FormatWindow, and some of
    // them (the tab control) signal while they go: no handler may run then.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // Each global is cleared only if it still names this window, so a registration made by another
    // window in the meantime is left alone.
    if (format_view == this)
        format_view = nullptr;
    if (the_format_window == this)
        the_format_window = nullptr;
    // set_memo_lines returns the previously installed memo lines. If that was not this window's
    // memo, it is put straight back, so only this window's own registration is undone.
    MemoLines* installed = set_memo_lines(nullptr);
    if (installed != MyEditor)
        set_memo_lines(installed);
}

void FormatWindow::build_tabs()
{
    SettingsTabControl = new QTabWidget(this);
    SettingsTabControl->setObjectName(QStringLiteral("SettingsTabControl"));
    SettingsTabControl->setGeometry(8, 8, 255, 533);
    const char* names[] = {"TabItem1", "TabItem2", "TabItem3", "TabItem4"};
    const char* captions[] = {"Tools", "Items", "Lists", "Config"};
    QWidget* pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QString::fromLatin1(names[i]));
        // addTab reparents each page into the tab widget, which then owns it; the loop order fixes
        // the page indices used by display_items and do_editor.
        SettingsTabControl->addTab(pages[i], QString::fromLatin1(captions[i]));
    }
    TabItem1 = pages[0];
    TabItem2 = pages[1];
    TabItem3 = pages[2];
    TabItem4 = pages[3];
    // The three item tabs share the ItemTab type and get their control names from the table passed
    // in; Config has its own type.
    tools_ = std::make_unique<ItemTab>(TabItem1, kToolTabNames);
    items_ = std::make_unique<ItemTab>(TabItem2, kSingleTabNames);
    lists_ = std::make_unique<ItemTab>(TabItem3, kListTabNames);
    config_ = std::make_unique<ConfigTab>(TabItem4);
}

void FormatWindow::build_file_controls()
{
    // Left edge of the right-hand column, just past the tab widget, which ends at 8 + 255 = 263.
    const int x = 276;
    make_label(QStringLiteral("Report File:"), this, QRect(x, 10, 110, 18));
    ReportFilesButton = make_icon_button(this, "ReportFilesButton", QStyle::SP_DirOpenIcon,
                                         QStringLiteral("Choose the report file"));
    ReportFilesButton->move(x + 112, 6);
    HelpButton = make_icon_button(this, "HelpButton", QStyle::SP_MessageBoxQuestion, QStringLiteral("Help"));
    // Right-aligned so its right edge sits at x + 285 = 561, the same right edge as the memo.
    HelpButton->move(x + 285 - HelpButton->width(), 6);
    ReportFile = new QLineEdit(this);
    ReportFile->setObjectName(QStringLiteral("ReportFile"));
    ReportFile->setGeometry(x, 34, 275, 24);
    set_light_edit_look(ReportFile);

    make_label(QStringLiteral("Test NC File:"), this, QRect(x, 66, 110, 18));
    LoadTestNCButton = make_icon_button(this, "LoadTestNCButton", QStyle::SP_DirOpenIcon,
                                        QStringLiteral("Load the test NC file"));
    LoadTestNCButton->move(x + 112, 62);
    TestFile = new QLineEdit(this);
    TestFile->setObjectName(QStringLiteral("TestFile"));
    TestFile->setGeometry(x, 90, 281, 24);
    set_light_edit_look(TestFile);

    // The memo holds the test NC text; the constructor installs it through set_memo_lines, and the
    // previews colour it.
    MyEditor = new NcMemo(this);
    MyEditor->setGeometry(x, 124, 285, 413);
}

void FormatWindow::build_bottom_bar()
{
    ButtonBar = new QFrame(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    ButtonBar->setGeometry(8, 553, 412, 44);
    // The #ButtonBar selector confines the style to the frame itself; an unscoped rule would also
    // style the child buttons.
    ButtonBar->setStyleSheet(QStringLiteral(
        "#ButtonBar { background: palette(mid); border: 1px solid palette(dark); border-radius: 10px; }"));
    auto* layout = new QHBoxLayout(ButtonBar);
    layout->setContentsMargins(10, 6, 10, 6);
    EditReportButton = make_button(QStringLiteral("Edit Report"), "EditReportButton", ButtonBar);
    PreviewReportButton = make_button(QStringLiteral("Preview Report"), "PreviewReportButton", ButtonBar);
    CloseButton = make_button(QStringLiteral("Close"), "CloseButton", ButtonBar);
    // Zero spacing places the three buttons edge to edge before join_buttons is applied to them.
    layout->setSpacing(0);
    for (QPushButton* b : {EditReportButton, PreviewReportButton, CloseButton}) {
        b->setMinimumHeight(30);
        layout->addWidget(b);
    }
    join_buttons({EditReportButton, PreviewReportButton, CloseButton});
    // Export sits outside the bar, parented directly to the window at an absolute position.
    ExportButton = make_button(QStringLiteral("Export/Import"), "ExportButton", this);
    ExportButton->setGeometry(432, 559, 129, 32);
}

// The window's named controls are the tabs' controls; the names make them reachable the way
// the rest of the program knows them.
void FormatWindow::take_control_names()
{
    ItemTab& t = *tools_;
    ToolsFieldDropdown = t.dropdown;
    ToolDescription = t.name;
    ToolFieldStart = t.start;
    ToolIncludeStart = t.include_start;
    ToolFieldContains = t.contains;
    ToolFieldNotContain = t.not_contain;
    ToolFieldEnd = t.end;
    ToolIncludeEnd = t.include_end;
    // Only the Tools tab supplies first_only and unique. Only Tools and Items supply a data-link
    // button and image; Lists supplies neither.
    FirstOnlyCheckbox = t.first_only;
    UniqueCheckBox = t.unique;
    DataLinkToolButton = t.data_link;
    DataLinkToolImage = t.data_link_image;
    ItemTab& s = *items_;
    SingleFieldDropdown = s.dropdown;
    SingleDescription = s.name;
    StartText = s.start;
    StartTextCheckbox = s.include_start;
    ContainsText = s.contains;
    NotContainText = s.not_contain;
    StopText = s.end;
    StopTextCheckbox = s.include_end;
    DataLinkSingleButton = s.data_link;
    SingleDataLinkImage = s.data_link_image;
    ItemTab& l = *lists_;
    ListDropdown = l.dropdown;
    ListDescription = l.name;
    ListStartText = l.start;
    ListStartCheckbox = l.include_start;
    ListContains = l.contains;
    ListNotContain = l.not_contain;
    ListStopText = l.end;
    ListStopCheckbox = l.include_end;
    ConfigTab& c = *config_;
    // The Config fields are copied from ConfigTab members of the same names.
    ToolStart = c.ToolStart;
    StartToolContains = c.StartToolContains;
    StartToolNotContain = c.StartToolNotContain;
    ToolEnd = c.ToolEnd;
    EndToolContains = c.EndToolContains;
    EndToolNotContain = c.EndToolNotContain;
    LinesContaining = c.LinesContaining;
    SkipAfterM30 = c.SkipAfterM30;
    PicturePathButton = c.PicturePathButton;
    DefaultPicturePath = c.DefaultPicturePath;
    UserPathLabel = c.UserPathLabel;
}

// Connects a signal to a handler whose body runs inside guarded(...).
template <typename Sender, typename Signal>
static void bind_guarded(FormatWindow* form, Sender* sender, Signal signal, void (FormatWindow::*handler)())
{
    // The window is the connection's context object, so Qt drops the connection when the window is
    // destroyed. The lambda takes no arguments, so signal arguments such as toggled's bool are
    // discarded; every handler reads the control's state itself.
    QObject::connect(sender, signal, form, [form, handler] { guarded([&] { (form->*handler)(); }); });
}

void FormatWindow::connect_key_up(QLineEdit* edit, bool capitals, void (FormatWindow::*handler)())
{
    // When handler is null, key_up stays empty: the filter is still installed with its capitals
    // flag but has nothing to call.
    std::function<void()> key_up;
    if (handler)
        key_up = [this, edit, handler] {
            // std::exchange records this edit as typing_in_ and keeps the previous value.
            // Restoring it afterwards keeps a key-up handled inside another one from leaving a
            // stale edit behind.
            const QLineEdit* outer = std::exchange(typing_in_, edit);
            guarded([&] { (this->*handler)(); });
            typing_in_ = outer;
        };
    new EditKeyFilter(edit, capitals, std::move(key_up));
}

void FormatWindow::connect_item_tab(ItemTab& tab, void (FormatWindow::*key_up)(),
                                     void (FormatWindow::*box_change)(), void (FormatWindow::*name_change)())
{
    // All rule edits of a tab share one key-up handler, and all its check boxes share one toggle
    // handler. The handler marks the whole kind changed, not the single control.
    for (QLineEdit* edit : tab.rule_edits())
        connect_key_up(edit, true, key_up);
    for (QCheckBox* box : tab.check_boxes())
        bind_guarded(this, box, &QCheckBox::toggled, box_change);
    // The name edit gets the filter without a key-up handler. Its tracking runs from textChanged
    // instead, which also fires for changes that are not made with keys.
    connect_key_up(tab.name, true, nullptr);
    bind_guarded(this, tab.name, &QLineEdit::textChanged, name_change);
    // A tab whose data_link is null gets no button connection; otherwise the button itself is
    // passed on as Sender.
    if (tab.data_link) {
        TagButton* button = tab.data_link;
        connect(button, &QPushButton::clicked, this,
                [this, button] { guarded([&] { DataLinkToolButtonClick(button); }); });
    }
}

void FormatWindow::connect_handlers()
{
    connect_item_tab(*tools_, &FormatWindow::ToolFieldStartKeyUp, &FormatWindow::ToolIncludeStartChange,
                     &FormatWindow::ToolDescriptionChangeTracking);
    connect_item_tab(*items_, &FormatWindow::StartTextKeyUp, &FormatWindow::StartTextCheckboxChange,
                     &FormatWindow::SingleDescriptionChangeTracking);
    connect_item_tab(*lists_, &FormatWindow::ListStartTextKeyUp, &FormatWindow::ListStartCheckboxChange,
                     &FormatWindow::ListDescriptionChangeTracking);
    // Each dropdown passes itself as Sender, so item_dropdown_change treats the change as a user
    // pick. check_for_change passes the window instead, so its calls never count as picks.
    connect(ToolsFieldDropdown, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { ToolsFieldDropdownChange(ToolsFieldDropdown); }); });
    connect(SingleFieldDropdown, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { SingleFieldDropdownChange(SingleFieldDropdown); }); });
    connect(ListDropdown, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { ListDropdownChange(ListDropdown); }); });
    // Only the Items list has this hook. It runs before the list opens, so the list is rebuilt
    // from the stored items before the user sees it.
    SingleFieldDropdown->before_popup = [this] { guarded([&] { SingleFieldDropdownClick(); }); };

    // Every Config rule edit shares ToolStartKeyUp, which marks the whole format config changed.
    for (QLineEdit* edit : config_->rule_edits())
        connect_key_up(edit, true, &FormatWindow::ToolStartKeyUp);
    bind_guarded(this, SkipAfterM30, &QCheckBox::toggled, &FormatWindow::SkipAfterM30Change);
    bind_guarded(this, DefaultPicturePath, &QLineEdit::textChanged, &FormatWindow::DefaultPicturePathChange);
    // Both file edits feed the same handler. It only sets file_settings_changed; the save waits
    // for check_for_change, a tab change or Close.
    bind_guarded(this, ReportFile, &QLineEdit::textChanged, &FormatWindow::TestFileChange);
    bind_guarded(this, TestFile, &QLineEdit::textChanged, &FormatWindow::TestFileChange);
    bind_guarded(this, SettingsTabControl, &QTabWidget::currentChanged, &FormatWindow::SettingsTabControlChange);

    bind_guarded(this, MyEditor->UpdateHighlight, &QAction::triggered, &FormatWindow::UpdateHighlightClick);
    bind_guarded(this, MyEditor->SaveTestFile, &QAction::triggered, &FormatWindow::SaveTestFileClick);
    addAction(MyEditor->UpdateHighlight);  // F9 anywhere in the window
    bind_guarded(this, FixDrawTimer, &QTimer::timeout, &FormatWindow::FixDrawTimerTimer);

    bind_guarded(this, EditReportButton, &QPushButton::clicked, &FormatWindow::EditReportButtonClick);
    bind_guarded(this, PreviewReportButton, &QPushButton::clicked, &FormatWindow::PreviewReportButtonClick);
    bind_guarded(this, CloseButton, &QPushButton::clicked, &FormatWindow::CloseButtonClick);
    bind_guarded(this, ExportButton, &QPushButton::clicked, &FormatWindow::ExportButtonClick);
    bind_guarded(this, ReportFilesButton, &QToolButton::clicked, &FormatWindow::ReportFilesButtonClick);
    bind_guarded(this, LoadTestNCButton, &QToolButton::clicked, &FormatWindow::LoadTestNCButtonClick);
    bind_guarded(this, PicturePathButton, &QToolButton::clicked, &FormatWindow::PicturePathButtonClick);
    bind_guarded(this, HelpButton, &QToolButton::clicked, &FormatWindow::HelpButtonClick);
}

// --- FormatWindowView -----------------------------------------------------------------------

ItemTab& FormatWindow::tab_of(ItemKind kind)
{
    // Any value other than Tool or Single, including one outside the three enumerators, falls out
    // of the switch and gets the Lists tab.
    switch (kind) {
    case ItemKind::Tool: return *tools_;
    case ItemKind::Single: return *items_;
    case ItemKind::List: break;
    }
    return *lists_;
}

Dropdown& FormatWindow::item_dropdown(ItemKind kind)
{
    return tab_of(kind).slot_list();
}

ItemControls FormatWindow::item_controls(ItemKind kind) const
{
    // tab_of has no const overload; the cast lets this const view method reuse it.
    return const_cast<FormatWindow*>(this)->tab_of(kind).controls();
}

FormatConfigControls FormatWindow::config_controls() const
{
    return config_->controls();
}

QString FormatWindow::test_file() const
{
    return TestFile->text();
}

QString FormatWindow::report_file() const
{
    return ReportFile->text();
}

void FormatWindow::show_window()
{
    // exec runs a local event loop and returns only after done() ends the dialog, so show_window
    // blocks while the window is open.
    exec();
}

// --- Change tracking ------------------------------------------------------------------------

void FormatWindow::check_for_change()
{
    // Groups are handled in a fixed order: single items, tools, lists, config, then file settings.
    // The window is passed as Sender, so none of these calls moves the focus.
    if (single_items_changed)
        SingleFieldDropdownChange(this);
    if (tool_items_changed)
        ToolsFieldDropdownChange(this);
    if (list_items_changed)
        ListDropdownChange(this);
    if (format_config_changed) {
        save_format_settings();
        format_config_changed = false;
        // A config change recolours only the tools-section preview.
        highlight_editor_tools_section();
    }
    if (file_settings_changed)
        save_test_file_settings();
    // All five flags are cleared even when a handler stored nothing, for example before
    // settings_form_ready is set or while a name clashes.
    tool_items_changed = single_items_changed = list_items_changed = false;
    format_config_changed = file_settings_changed = false;
}

void FormatWindow::ToolsFieldDropdownChange(QObject* Sender)
{
    item_dropdown_change(ItemKind::Tool, Sender == ToolsFieldDropdown);
}

void FormatWindow::SingleFieldDropdownChange(QObject* Sender)
{
    item_dropdown_change(ItemKind::Single, Sender == SingleFieldDropdown);
}

void FormatWindow::ListDropdownChange(QObject* Sender)
{
    item_dropdown_change(ItemKind::List, Sender == ListDropdown);
}

void FormatWindow::item_dropdown_change(ItemKind kind, bool picked)
{
    // Before FormCreate sets settings_form_ready, a dropdown change neither saves nor shows
    // anything.
    if (!settings_form_ready)
        return;
    // On a false return (nothing stored and the same slot still selected), the redisplay is
    // skipped so the tab keeps what was typed. The preview is still coloured either way.
    if (save_pending_item(kind))
        display_item_tab(kind);
    colour_item_preview(kind);
    ItemTab& tab = tab_of(kind);
    // A key typed into a rule edit of an empty slot stays where it was typed.
    if (picked && get_field_from_dropdown(-1, tab.slot_list()).isEmpty())
        tab.name->setFocus();
}

bool FormatWindow::name_clashes(ItemKind kind, int slot)
{
    // An empty field never clashes. Otherwise the field is compared with every other row; row i
    // holds slot i + 1, so i == slot - 1 skips the slot itself. For example, slot 3 clashes when
    // row 0 (slot 1) already has the same field.
    const QString field = make_field(tab_of(kind).name->text());
    const Dropdown& list = tab_of(kind).slot_list();
    if (field.isEmpty())
        return false;
    for (int i = 0; i < list.count(); ++i)
        if (i != slot - 1 && get_field_from_dropdown(i, list) == field)
            return true;
    return false;
}

// Pending edits of a tab belong to the slot and format they were shown for. Normally that is
// the selected slot; when the selection has moved on (the user picked another slot while a
// change was still unsaved), they go back to the slot they came from, never into the new one.
//
// While the name clashes with another slot's (it is red), nothing of the slot is saved: the
// stored row stays, and the tab keeps what the user typed until the name is mended, whose own
// save then takes the whole tab.
bool FormatWindow::save_pending_item(ItemKind kind)
{
    bool& changed = item_changed_flag(kind);
    const Dropdown& list = tab_of(kind).slot_list();
    // With nothing pending or no slot selected, it reports true so the caller shows the selected
    // slot.
    if (!changed || list.item_index() < 0)
        return true;
    // shown_ has one entry per kind, indexed by int(kind) - 1.
    const ShownSlot& shown = shown_[int(kind) - 1];
    int slot = list.item_index() + 1;
    // The selection has moved off the shown slot. If the format changed as well, the edits are
    // dropped: the flag is cleared and nothing is stored. Otherwise they are stored into the shown
    // slot; for example, slot 2 shown and slot 5 picked in the same format gives slot = 2.
    if (shown.slot > 0 && shown.slot != slot) {
        if (shown.format != get_current_format_name()) {
            changed = false;
            return true;
        }
        slot = shown.slot;
    }
    // Nothing to store: a clashing name, or a slot that holds no item and has no name yet (its
    // rules and ticks wait on screen for the name, whose save takes them).
    const bool unnamed = make_field(tab_of(kind).name->text()).isEmpty()
                         && get_field_from_dropdown(slot - 1, list).isEmpty();
    if (unnamed || name_clashes(kind, slot)) {
        changed = false;
        // For example, with slot 2 shown and slot 5 picked, 2 != 5 returns true and slot 5 is
        // displayed. If slot 2 is still selected, it returns false and the typed text stays on
        // screen.
        return slot != list.item_index() + 1;  // another slot picked: show it
    }
    save_item_settings(kind, slot);
    if (kind == ItemKind::Single)
        single_items_changed = false;
    return true;
}

void FormatWindow::colour_item_preview(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Tool: highlight_editor_tools_section(); break;
    case ItemKind::Single: highlight_editor_single(); break;
    case ItemKind::List: highlight_editor_list(); break;
    }
}

void FormatWindow::SingleFieldDropdownClick()
{
    // slot is 1-based: a value above 0 is saved, and set_item_index(slot - 1) reselects the same
    // row after the rebuild.
    const int slot = get_field_number(items_->slot_list());
    // This saves directly, not through the change flags, and only a non-empty name that clashes
    // with no other slot.
    if (slot > 0 && !SingleDescription->text().isEmpty() && !name_clashes(ItemKind::Single, slot))
        save_single_settings(slot, SingleDescription->text());
    {
        // The rebuilt list selects the slot it showed, without a change event: a list closed
        // without a pick leaves the tab as it was, and a pick shows the picked slot as usual.
        const QSignalBlocker quiet(SingleFieldDropdown);
        fill_dropdown(item_table(ItemKind::Single), items_->slot_list());
        items_->slot_list().set_item_index(slot - 1);
    }
    // The rebuild ran with the list's signals blocked, so a repaint is requested explicitly
    // afterwards.
    SingleFieldDropdown->update();
}

void FormatWindow::ToolStartKeyUp()
{
    // Config edits are checked and saved on every key release.
    format_config_changed = true;
    check_for_change();
}

void FormatWindow::SkipAfterM30Change()
{
    // While displaying is set, toggles are ignored, so a tick changed during a display is not
    // written back.
    if (displaying)
        return;
    format_config_changed = true;
    check_for_change();
}

void FormatWindow::DefaultPicturePathChange()
{
    // Not gated: a folder the program puts in is written back by the next change check.
    format_config_changed = true;
}

void FormatWindow::ToolFieldStartKeyUp()
{
    tool_items_changed = true;
    check_for_change();
}

void FormatWindow::ToolIncludeStartChange()
{
    if (displaying)
        return;
    tool_items_changed = true;
    check_for_change();
}

void FormatWindow::StartTextKeyUp()
{
    single_items_changed = true;
    check_for_change();
}

void FormatWindow::StartTextCheckboxChange()
{
    if (displaying)
        return;
    single_items_changed = true;
    check_for_change();
}

void FormatWindow::ListStartTextKeyUp()
{
    list_items_changed = true;
    check_for_change();
}

void FormatWindow::ListStartCheckboxChange()
{
    if (displaying)
        return;
    list_items_changed = true;
    check_for_change();
}

void FormatWindow::TestFileChange()
{
    if (displaying)
        return;
    // Only flags the change; nothing is saved here.
    file_settings_changed = true;
}

void FormatWindow::ToolDescriptionChangeTracking()
{
    do_description_change_tracking(ToolDescription, ToolsFieldDropdown);
}

void FormatWindow::SingleDescriptionChangeTracking()
{
    do_description_change_tracking(SingleDescription, SingleFieldDropdown);
}

void FormatWindow::ListDescriptionChangeTracking()
{
    do_description_change_tracking(ListDescription, ListDropdown);
}

void FormatWindow::SettingsTabControlChange()
{
    // Pending file settings are saved before the new tab is shown; the item and config flags are
    // not checked here.
    if (file_settings_changed)
        save_test_file_settings();
    const int tab = SettingsTabControl->currentIndex();
    // The tab is first shown from the database, and then its preview is coloured for the same
    // index.
    display_items(tab);
    do_editor(tab);
}

void FormatWindow::UpdateHighlightClick()
{
    // Recolours the preview of whichever tab is current, without saving anything first.
    do_editor(SettingsTabControl->currentIndex());
}

// --- Life of the window ---------------------------------------------------------------------

void FormatWindow::FormCreate()
{
    apply_style_book(*this);
    // editor_inactive stays true until the first activation, when FormActivate clears it.
    editor_inactive = true;
    UserPathLabel->set_path(user_data_path);
    // Each dropdown's Tag records its item kind as an int.
    SingleFieldDropdown->Tag = int(ItemKind::Single);
    ToolsFieldDropdown->Tag = int(ItemKind::Tool);
    ListDropdown->Tag = int(ItemKind::List);
    {
        // fill_everything shows every tab right after; no display of its own here.
        const QSignalBlocker blocker(SettingsTabControl);
        SettingsTabControl->setCurrentIndex(kConfigTab);
    }
    fill_everything();
    // This is set only after fill_everything, so dropdown changes raised during the fill return
    // early in item_dropdown_change.
    settings_form_ready = true;
    if (batch_mode && command_line_job)
        command_line_job(*this);
    // Each name edit starts in black, whatever colour the load left it in.
    for (QLineEdit* name : {ToolDescription, SingleDescription, ListDescription})
        set_font_colour(name, Qt::black);
}

void FormatWindow::FormShow()
{
    // The timer stops itself in FixDrawTimerTimer, so UpdateMemo runs once, about 10 ms after each
    // show, outside the show event.
    FixDrawTimer->start();
}

void FormatWindow::FixDrawTimerTimer()
{
    FixDrawTimer->stop();
    MyEditor->UpdateMemo();
}

void FormatWindow::FormActivate()
{
    // The title is rebuilt on every activation, so it follows the current format name.
    setWindowTitle(QStringLiteral("Format: ") + get_current_format_name());
    editor_inactive = false;
}

void FormatWindow::CloseButtonClick()
{
    // The test file settings are saved even when the question that follows is cancelled.
    save_test_file_settings();
    const int answer = saved_editor_ok();
    // Cancel keeps the window open. Yes (text saved) and No (text reloaded or unchanged) both
    // close it.
    if (answer == mrYes || answer == mrNo)
        close();
}

int FormatWindow::saved_editor_ok()
{
    // An unmodified memo counts as No, so Close closes without asking.
    if (!MyEditor->Modified())
        return mrNo;
    switch (LocalMessage(QStringLiteral("Test File has been changed"), QStringLiteral("Do you want to save?"), 2)) {
    case mrYes:
        SaveTestFileClick();
        return mrYes;
    case mrCancel:
        return mrCancel;
    default:
        // "No" throws the changes away: Preview and Edit Report must not run on a text that
        // is in no file.
        reload_test_text();
        return mrNo;
    }
}

void FormatWindow::FormClose()
{
    // A final change check on closing saves any edits that are still flagged.
    editor_inactive = true;
    check_for_change();
}

void FormatWindow::done(int result)
{
    // Every way of closing passes here: the Close button, the close icon, reject().
    guarded([this] { FormClose(); });
    // FormClose runs before QDialog::done, so the last save happens before exec returns in
    // show_window.
    QDialog::done(result);
}

void FormatWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

void FormatWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange fires both when the window gains activation and when it loses it; only
    // gaining activation runs FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([this] { FormActivate(); });
}

void FormatWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape in an edit must not close the editor; it closes by "Close" or its close icon.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would call reject() on Escape; returning before it keeps the
        // window open.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- Previews -------------------------------------------------------------------------------

void FormatWindow::install_preview(std::unique_ptr<EditorPreview> preview)
{
    // Replacing the preview destroys the previous one, and passing null turns the previews off
    // again.
    preview_ = std::move(preview);
}

void FormatWindow::do_editor(int tab)
{
    // Each forwarder below does nothing while no preview is installed.
    if (preview_)
        preview_->do_editor(tab);
}

void FormatWindow::highlight_editor_tools_section()
{
    if (preview_)
        preview_->highlight_editor_tools_section();
}

void FormatWindow::highlight_editor_single()
{
    if (preview_)
        preview_->highlight_editor_single();
}

void FormatWindow::highlight_editor_list()
{
    if (preview_)
        preview_->highlight_editor_list();
}

}  // namespace qurlex
