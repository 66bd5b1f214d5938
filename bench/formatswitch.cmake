# Switching the current format with 1,000 formats of 16 + 16 + 16 items against the bar.
add_executable(bench_formatswitch ${CMAKE_CURRENT_LIST_DIR}/bench_formatswitch.cpp)
target_link_libraries(bench_formatswitch PRIVATE qurlex_ui Qt6::Test)
target_include_directories(bench_formatswitch PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_formatswitch PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
