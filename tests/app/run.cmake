# Preview and Print of a run, and the command-line job run by the program itself.
qurlex_add_test(app_run qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_run.cpp ${CMAKE_CURRENT_LIST_DIR}/RunFixture.h)

# The program with its message boxes and preview answered, for the command-line job tests.
add_executable(app_batch_probe ${CMAKE_CURRENT_LIST_DIR}/batch_probe.cpp)
target_link_libraries(app_batch_probe PRIVATE qurlex_ui)

qurlex_add_test(app_commandline qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_commandline.cpp)
add_dependencies(app_commandline qurlex app_batch_probe)
target_compile_definitions(app_commandline PRIVATE
  QURLEX_BINARY="$<TARGET_FILE:qurlex>"
  QURLEX_BATCH_PROBE="$<TARGET_FILE:app_batch_probe>")
