# The report designer window.
qurlex_add_test(report_designer qurlex_report_ui ${CMAKE_CURRENT_LIST_DIR}/test_designer.cpp)
