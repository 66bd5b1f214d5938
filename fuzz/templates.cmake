# Fuzz targets for what a template reaches beyond the reader: parent templates, the exports of a
# prepared template, and the designer's view of it.
#   cmake --build build-fuzz --target fuzz_fr3_parent fuzz_fr3_exports fuzz_designer
#   scripts/fuzz runs each of them (and the targets above) for a while and keeps what they find.
qurlex_add_fuzzer(fuzz_fr3_parent fuzz_fr3_parent.cpp)
target_link_libraries(fuzz_fr3_parent PRIVATE fuzz_report_objects Qt6::Gui)

qurlex_add_fuzzer(fuzz_fr3_exports fuzz_fr3_exports.cpp)
target_link_libraries(fuzz_fr3_exports PRIVATE fuzz_report_objects Qt6::Gui)
target_include_directories(fuzz_fr3_exports PRIVATE ${CMAKE_SOURCE_DIR}/tests)

qurlex_add_fuzzer(fuzz_designer fuzz_designer.cpp
  ${CMAKE_SOURCE_DIR}/src/report/DesignerModel.cpp ${CMAKE_SOURCE_DIR}/src/report/DesignerPaint.cpp)
target_link_libraries(fuzz_designer PRIVATE fuzz_report_objects Qt6::Gui)
