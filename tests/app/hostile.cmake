# Files that never end or are far too large: every reader refuses them, and the program ends.
qurlex_add_test(app_hostile_files qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_hostile_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessHome.h)
add_dependencies(app_hostile_files app_batch_probe)
target_compile_definitions(app_hostile_files PRIVATE QURLEX_BATCH_PROBE="$<TARGET_FILE:app_batch_probe>")
