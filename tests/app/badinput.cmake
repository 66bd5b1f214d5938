# Bad input from outside: settings databases, NC programs, exchange files, templates, names.
qurlex_add_test(app_bad_input qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_bad_input.cpp)
