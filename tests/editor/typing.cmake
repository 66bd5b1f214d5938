qurlex_add_test(editor_typing qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_typing.cpp)
