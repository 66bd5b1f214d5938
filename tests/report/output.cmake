# Exports, printing and the preview window.
qurlex_add_test(report_output qurlex_report_ui ${CMAKE_CURRENT_LIST_DIR}/test_report_output.cpp)
