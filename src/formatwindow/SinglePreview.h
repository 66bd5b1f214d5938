#pragma once
// The single-item and list-item previews: on the Items tab the first memo line that the single
// item's rules match is coloured, on the Lists tab every such line for the list item. The value
// the item extracts takes the value colour; a start or end text that is matched but not part of
// the value takes the delimiter colour. The rules are read from the tab's controls as they
// stand; no data changes.

#include "formatwindow/ToolPreview.h"

namespace qurlex {

class FirstLineSearch;

class SinglePreview {
public:
    SinglePreview(PreviewColouring& colouring, PreviewInputs& inputs) : colour_(colouring), inputs_(inputs) {}

    // Nothing while editor_inactive; with an empty start text the memo repaints uncoloured.
    void highlight_editor_single();
    void highlight_editor_list();

    // True when the text of one of the alternatives stands in the line; address alternatives
    // and empty texts never count.
    static bool contains_eol(const value_list_type& items, QByteArrayView line);

private:
    void preview(ItemKind kind, bool first_line_only);

    PreviewColouring& colour_;
    PreviewInputs& inputs_;
    // The single item's first line depends only on the text and the item's rules: the searches
    // of the last few rules are kept, so a key taken back, or a key in a list rule between two
    // of the single item's, finds it waiting.
    std::vector<std::shared_ptr<FirstLineSearch>> searches_;  // most recent first
};

}  // namespace qurlex
