/*
 * Links the format window to its rule previews: FormPreviewInputs passes each question about
 * controls, tab or SQL wait straight to the window, and RulePreview hands each highlight call to
 * the tool or item preview, which all colour the memo through one shared PreviewColouring.
 */
#include "formatwindow/RulePreview.h"

#include "formatwindow/FormatWindow.h"
#include "formatwindow/HighlightLayer.h"

#include <QTabWidget>

namespace qurlex {

FormatConfigControls FormPreviewInputs::config_controls() const
{
    return form_.config_controls();
}

ItemControls FormPreviewInputs::item_controls(ItemKind kind) const
{
    return form_.item_controls(kind);
}

int FormPreviewInputs::current_tab() const
{
    return form_.SettingsTabControl->currentIndex();
}

void FormPreviewInputs::sql_wait(bool wait)
{
    form_.sql_wait(wait);
}

// tools_ and items_ keep references to colouring_ and inputs_, which are declared before them and
// so are built first.
RulePreview::RulePreview(FormatWindow& form, HighlightLayer& layer)
    : inputs_(form), colouring_(layer), tools_(colouring_, inputs_), items_(colouring_, inputs_)
{
}

void RulePreview::do_editor(int tab)
{
    qurlex::do_editor(tab, colouring_, tools_, items_);
}

void RulePreview::highlight_editor_tools_section()
{
    tools_.highlight_editor_tools_section();
}

void RulePreview::highlight_editor_single()
{
    items_.highlight_editor_single();
}

void RulePreview::highlight_editor_list()
{
    items_.highlight_editor_list();
}

void install_rule_preview(FormatWindow& form)
{
    // The layer must exist before the RulePreview that colours through it.
    HighlightLayer& layer = install_highlight_layer(*form.MyEditor);
    form.install_preview(std::make_unique<RulePreview>(form, layer));
    form.do_editor(form.SettingsTabControl->currentIndex());
}

}  // namespace qurlex
