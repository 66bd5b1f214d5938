# A set-up sheet of 200 tools prepared from each sample template and written to PDF, against the bar.
add_executable(bench_report_pdf ${CMAKE_CURRENT_LIST_DIR}/bench_report_pdf.cpp)
target_link_libraries(bench_report_pdf PRIVATE qurlex_report)
target_include_directories(bench_report_pdf PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_report_pdf PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  QURLEX_GENERATED_DIR="${CMAKE_BINARY_DIR}/data-folder")
if(TARGET qurlex_data_folder)
  add_dependencies(bench_report_pdf qurlex_data_folder)  # the tool pictures
endif()
