# Long words in memos: wrapping time and result.
qurlex_add_test(report_long_text qurlex_report ${CMAKE_CURRENT_LIST_DIR}/test_long_text.cpp
                ${CMAKE_CURRENT_LIST_DIR}/ReportTestUtil.h ${CMAKE_CURRENT_LIST_DIR}/FakeDataSource.h)
