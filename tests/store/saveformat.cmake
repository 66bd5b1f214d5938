qurlex_add_test(store_saveformat qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_saveformat.cpp)
