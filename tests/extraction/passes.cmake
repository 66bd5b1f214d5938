# Whole extraction runs: result tables, the three passes, the run's checks, golden cases.
qurlex_add_test(extraction_passes qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassFixture.h)
