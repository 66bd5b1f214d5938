# Whole extraction runs: result tables, the three passes, the run's checks, golden cases.
qurlex_add_test(extraction_passes qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassFixture.h)
qurlex_add_test(extraction_resulttables qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_resulttables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassFixture.h)
qurlex_add_test(extraction_runjob qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_runjob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassFixture.h)
qurlex_add_test(extraction_passes_golden qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_passes_golden.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassFixture.h)
