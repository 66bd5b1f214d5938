#pragma once
// The rule previews of the format window: the highlight layer on its test memo, and the
// tool-sequence, single-item and list-item previews reading the window's controls.

#include "formatwindow/EditorPreview.h"
#include "formatwindow/SinglePreview.h"
#include "formatwindow/ToolPreview.h"

namespace qurlex {

class HighlightLayer;
class FormatWindow;

// The previews' view of the format window.
class FormPreviewInputs : public PreviewInputs {
public:
    explicit FormPreviewInputs(FormatWindow& form) : form_(form) {}
    FormatConfigControls config_controls() const override;
    ItemControls item_controls(ItemKind kind) const override;
    int current_tab() const override;
    void sql_wait(bool wait) override;

private:
    FormatWindow& form_;
};

class RulePreview : public EditorPreview {
public:
    // layer must be the highlight layer installed on form's memo.
    RulePreview(FormatWindow& form, HighlightLayer& layer);

    void do_editor(int tab) override;
    void highlight_editor_tools_section() override;
    void highlight_editor_single() override;
    void highlight_editor_list() override;

private:
    FormPreviewInputs inputs_;
    PreviewColouring colouring_;
    ToolPreview tools_;
    SinglePreview items_;
};

// Puts the highlight layer on the window's memo and the rule previews into the window, then
// colours the memo for the tab on screen (the window was filled before the previews existed).
// Call once, right after the window has been created.
void install_rule_preview(FormatWindow& form);

}  // namespace qurlex
