# Memo texts laid out and painted again come from the shape caches exactly as new.
qurlex_add_test(report_text_shapes qurlex_report ${CMAKE_CURRENT_LIST_DIR}/test_text_shapes.cpp)
