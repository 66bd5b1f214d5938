qurlex_add_test(store_inifile qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_inifile.cpp)
qurlex_add_test(store_exchange qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_exchange.cpp)
qurlex_add_test(store_exchange_dialog qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_exchange_dialog.cpp)
