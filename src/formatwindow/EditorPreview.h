#pragma once
// The rule previews that colour the test memo while a format is edited. The format window calls
// them at fixed points (after a save, on a slot or tab change, on "Update Highlight", after a
// format is loaded); until a preview is installed those calls do nothing.

namespace qurlex {

class EditorPreview {
public:
    virtual ~EditorPreview() = default;
    // Tab index: 0 Tools, 1 Items, 2 Lists, 3 Config.
    virtual void do_editor(int tab) = 0;
    virtual void highlight_editor_tools_section() = 0;
    virtual void highlight_editor_single() = 0;
    virtual void highlight_editor_list() = 0;
};

}  // namespace qurlex
