# A set-up sheet of 200 and of 5,000 tools prepared from each sample template and written to PDF,
# against the bars.
add_executable(bench_report_pdf ${CMAKE_CURRENT_LIST_DIR}/bench_report_pdf.cpp)
target_link_libraries(bench_report_pdf PRIVATE qurlex_report)
target_include_directories(bench_report_pdf PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The tool pictures the sheets show, drawn by the data folder's picture generator into a folder of
# the benchmark's own (the data folder's target would build the whole program for its manuals).
set(bench_pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/pictures.stamp
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:qurlex_make_pictures> ${bench_pictures}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/pictures.stamp
  DEPENDS qurlex_make_pictures
  COMMENT "Drawing the tool pictures of the PDF benchmark"
  VERBATIM)
add_custom_target(bench_report_pdf_pictures DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/pictures.stamp)
add_dependencies(bench_report_pdf bench_report_pdf_pictures)
target_compile_definitions(bench_report_pdf PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  QURLEX_BENCH_PICTURES="${bench_pictures}")
