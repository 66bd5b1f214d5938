qurlex_add_test(store_table qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_table.cpp)
