qurlex_add_test(editor_datalinkform qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_datalinkform.cpp)
