qurlex_add_test(app_mainwindow qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_mainwindow.cpp)
qurlex_add_test(app_startup qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_startup.cpp)
