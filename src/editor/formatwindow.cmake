# The format window: its tabs, the test memo, showing a format and item names.
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SettingsUnit.h
  ${CMAKE_CURRENT_LIST_DIR}/SettingsUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsButtons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemTab.h
  ${CMAKE_CURRENT_LIST_DIR}/ItemTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigTab.h
  ${CMAKE_CURRENT_LIST_DIR}/ConfigTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathLabel.h
  ${CMAKE_CURRENT_LIST_DIR}/PathLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormatWindowLook.h
  ${CMAKE_CURRENT_LIST_DIR}/FormatWindowLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SlotComboBox.h
  ${CMAKE_CURRENT_LIST_DIR}/TagButton.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyCase.h
  ${CMAKE_CURRENT_LIST_DIR}/KeyCase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataLinkImages.h
  ${CMAKE_CURRENT_LIST_DIR}/DataLinkImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/NcMemo.h
  ${CMAKE_CURRENT_LIST_DIR}/NcMemo.cpp
)
