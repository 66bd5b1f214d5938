# The memo's highlight layer and the rule previews of the format window.
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HighlightLayer.h
  ${CMAKE_CURRENT_LIST_DIR}/HighlightLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/ToolPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SinglePreview.h
  ${CMAKE_CURRENT_LIST_DIR}/SinglePreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RulePreview.h
  ${CMAKE_CURRENT_LIST_DIR}/RulePreview.cpp
)
