# A key release in a rule edit of the format window (save, show again, recolour) against the bar.
add_executable(bench_keyrelease ${CMAKE_CURRENT_LIST_DIR}/bench_keyrelease.cpp)
target_link_libraries(bench_keyrelease PRIVATE qurlex_ui Qt6::Test)
target_include_directories(bench_keyrelease PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_keyrelease PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The executable exports its fsync and fdatasync, which count the key's flushes to the disk.
set_target_properties(bench_keyrelease PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(bench_keyrelease PRIVATE ${CMAKE_DL_LIBS})
