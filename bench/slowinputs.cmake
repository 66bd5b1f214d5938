# An embedded picture of 20 MB, start-up with 3,000 formats, a 64 MB word: each against its bar.
add_executable(bench_slow_inputs ${CMAKE_CURRENT_LIST_DIR}/bench_slow_inputs.cpp)
target_link_libraries(bench_slow_inputs PRIVATE qurlex_ui)
target_include_directories(bench_slow_inputs PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_slow_inputs PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
