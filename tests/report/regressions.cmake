# Templates that once printed wrong, checked on the prepared pages and in the PDF read back.
qurlex_add_test(report_regressions qurlex_report ${CMAKE_CURRENT_LIST_DIR}/test_report_regressions.cpp
                ${CMAKE_CURRENT_LIST_DIR}/ReportTestUtil.h ${CMAKE_CURRENT_LIST_DIR}/PdfText.h
                ${CMAKE_CURRENT_LIST_DIR}/FakeDataSource.h)
