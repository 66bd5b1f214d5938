# Output side of the report engine: exports and printing (engine library), preview window (widgets).
target_sources(qurlex_report PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ReportExport.h ${CMAKE_CURRENT_LIST_DIR}/ReportExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportHtml.h ${CMAKE_CURRENT_LIST_DIR}/ReportHtml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportPrint.h ${CMAKE_CURRENT_LIST_DIR}/ReportPrint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreparedReportFile.h ${CMAKE_CURRENT_LIST_DIR}/PreparedReportFile.cpp
)
target_sources(qurlex_report_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PreviewDialogs.h ${CMAKE_CURRENT_LIST_DIR}/PreviewDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviewPageView.h ${CMAKE_CURRENT_LIST_DIR}/PreviewPageView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviewIcons.h ${CMAKE_CURRENT_LIST_DIR}/PreviewIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviewWindow.h ${CMAKE_CURRENT_LIST_DIR}/PreviewWindow.cpp
)
