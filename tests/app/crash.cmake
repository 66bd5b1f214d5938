# Crash consistency: a writer program runs a stream of saves and imports and the test kills it.
add_executable(app_crash_writer ${CMAKE_CURRENT_LIST_DIR}/crash_writer.cpp ${CMAKE_CURRENT_LIST_DIR}/CrashStream.h)
target_link_libraries(app_crash_writer PRIVATE qurlex_core)
target_include_directories(app_crash_writer PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(app_crash_writer PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

qurlex_add_test(app_crash_consistency qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_crash_consistency.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrashStream.h)
add_dependencies(app_crash_consistency app_crash_writer)
target_compile_definitions(app_crash_consistency PRIVATE QURLEX_CRASH_WRITER="$<TARGET_FILE:app_crash_writer>")
