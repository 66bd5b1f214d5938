# The format window's report, file, help, exchange and data-link buttons.
qurlex_add_test(editor_formatbuttons qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_formatbuttons.cpp)
