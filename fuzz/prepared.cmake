# Fuzz target for the prepared-report reader (.fp3 files opened in the preview).
#   cmake --build build-fuzz --target fuzz_fp3
#   build-fuzz/fuzz/fuzz_fp3 -max_total_time=60 -dict=fuzz/fp3.dict corpus-fp3 tests/fixtures/fuzz/fp3-seeds
# (fontconfig keeps its caches to the end: ASAN_OPTIONS=detect_leaks=0 leaves them out of the report.)
qurlex_add_fuzzer(fuzz_fp3 fuzz_fp3.cpp)
target_link_libraries(fuzz_fp3 PRIVATE fuzz_report_objects Qt6::Gui)
