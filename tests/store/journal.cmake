# How saves are journalled, and a database that can no longer be written.
qurlex_add_test(store_journal qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_journal.cpp)
