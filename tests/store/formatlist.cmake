qurlex_add_test(store_formatlist qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_formatlist.cpp ${CMAKE_CURRENT_LIST_DIR}/FormatFixture.h)
qurlex_add_test(store_newformat qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_newformat.cpp ${CMAKE_CURRENT_LIST_DIR}/FormatFixture.h)
