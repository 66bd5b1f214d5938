# A full extraction run (16 tool, 16 single, 16 list items) over 1, 10 and 100 MB programs
# against one plain read of the file.
add_executable(bench_run ${CMAKE_CURRENT_LIST_DIR}/bench_run.cpp)
target_link_libraries(bench_run PRIVATE qurlex_core)
target_include_directories(bench_run PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_run PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
