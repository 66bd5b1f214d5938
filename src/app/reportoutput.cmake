# Run and report output: the report component with its dataset bridges, Preview and Print of the
# main window, and the call that opens the report designer.
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ReportOutput.h ${CMAKE_CURRENT_LIST_DIR}/ReportOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportDesignerCall.cpp
)
