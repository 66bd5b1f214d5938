qurlex_add_test(editor_previews qurlex_ui
  ${CMAKE_CURRENT_LIST_DIR}/test_previews.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviewRig.h
  ${CMAKE_CURRENT_LIST_DIR}/FormRig.h)
