# Exports, printing and the preview window.
qurlex_add_test(report_output qurlex_report_ui ${CMAKE_CURRENT_LIST_DIR}/test_report_output.cpp)
# Page setup of the preview on the report's own margins.
qurlex_add_test(report_page_setup qurlex_report_ui ${CMAKE_CURRENT_LIST_DIR}/test_page_setup.cpp
                ${CMAKE_CURRENT_LIST_DIR}/ReportTestUtil.h ${CMAKE_CURRENT_LIST_DIR}/FakeDataSource.h)
