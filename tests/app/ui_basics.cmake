# Message box, file utilities and About box.
qurlex_add_test(app_message qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_message.cpp)
qurlex_add_test(app_fileops qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_fileops.cpp)
qurlex_add_test(app_about qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_about.cpp)
target_compile_definitions(app_about PRIVATE QURLEX_EXPECTED_VERSION="${PROJECT_VERSION}")
