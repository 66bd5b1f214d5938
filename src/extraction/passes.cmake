# The extraction run: result tables, the single, tool and list passes, the run's checks.
target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CandidateScan.h
  ${CMAKE_CURRENT_LIST_DIR}/CandidateScan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScanText.h
  ${CMAKE_CURRENT_LIST_DIR}/ScanText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultTables.h
  ${CMAKE_CURRENT_LIST_DIR}/ResultTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassRules.h
  ${CMAKE_CURRENT_LIST_DIR}/PassRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Passes.h
  ${CMAKE_CURRENT_LIST_DIR}/Passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ToolPass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunJob.h
  ${CMAKE_CURRENT_LIST_DIR}/RunJob.cpp
)
# Vectorscan: one multi-literal scan lists the candidate lines of all of a run's rules.
target_link_libraries(qurlex_core PRIVATE PkgConfig::Vectorscan)
