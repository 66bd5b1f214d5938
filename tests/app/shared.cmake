# Two programs on one data folder, each in a process of its own.
add_executable(app_instance_probe ${CMAKE_CURRENT_LIST_DIR}/instance_probe.cpp)
target_link_libraries(app_instance_probe PRIVATE qurlex_ui Qt6::Test)

qurlex_add_test(app_shared_folder qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_shared_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessHome.h)
add_dependencies(app_shared_folder app_batch_probe app_instance_probe)
target_compile_definitions(app_shared_folder PRIVATE
  QURLEX_BATCH_PROBE="$<TARGET_FILE:app_batch_probe>"
  QURLEX_INSTANCE_PROBE="$<TARGET_FILE:app_instance_probe>")
