qurlex_add_test(editor_settingsform qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_settingsform.cpp)
