# Data links over a real ODBC driver (the SQLite ODBC driver).
qurlex_add_test(extraction_datalink qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_datalink.cpp)
