# The preview's prepared-report file, outline and tool bar.
qurlex_add_test(report_preview_file qurlex_report_ui ${CMAKE_CURRENT_LIST_DIR}/test_preview_file.cpp
                ${CMAKE_CURRENT_LIST_DIR}/ReportTestUtil.h ${CMAKE_CURRENT_LIST_DIR}/FakeDataSource.h)
