# Fuzz targets for the readers of outside files: the INI reader, the .fr3 reader (with the
# preparing of whatever template it yields) and the import of a settings exchange file into a
# settings database. Like the targets above they compile the code they exercise themselves: the
# engine libraries' own source lists are built once more, instrumented, into object libraries.
#   cmake --build build-fuzz --target fuzz_ini fuzz_fr3 fuzz_exchange_import
#   build-fuzz/fuzz/fuzz_ini -max_total_time=60 -dict=fuzz/ini.dict corpus-ini tests/fixtures/fuzz/ini-seeds
#   build-fuzz/fuzz/fuzz_fr3 -max_total_time=60 -dict=fuzz/fr3.dict corpus-fr3 data/folder ../shared/fr3-samples
#   build-fuzz/fuzz/fuzz_exchange_import -max_total_time=60 -dict=fuzz/ini.dict corpus-exchange \
#       tests/fixtures/fuzz/exchange-seeds
# (the first folder is the fuzzer's own corpus, the others its seeds). What they find becomes a
# fixture in tests/fixtures/fuzz/findings/, replayed by the app_bad_input test.

set(qurlex_fuzz_object_flags -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# qurlex_fuzz_objects(<name> <library>): the library's sources as an instrumented object library.
function(qurlex_fuzz_objects name library)
  get_target_property(sources ${library} SOURCES)
  list(FILTER sources EXCLUDE REGEX "\\.h$")
  add_library(${name} OBJECT ${sources})
  get_target_property(includes ${library} INCLUDE_DIRECTORIES)
  target_include_directories(${name} PRIVATE ${includes})
  get_target_property(links ${library} LINK_LIBRARIES)
  target_link_libraries(${name} PUBLIC ${links})
  target_compile_options(${name} PRIVATE ${qurlex_fuzz_object_flags})
endfunction()

qurlex_fuzz_objects(fuzz_core_objects qurlex_core)
qurlex_fuzz_objects(fuzz_report_objects qurlex_report)

qurlex_add_fuzzer(fuzz_ini fuzz_ini.cpp)
target_link_libraries(fuzz_ini PRIVATE fuzz_core_objects)

qurlex_add_fuzzer(fuzz_fr3 fuzz_fr3.cpp)
target_link_libraries(fuzz_fr3 PRIVATE fuzz_report_objects Qt6::Gui)
target_include_directories(fuzz_fr3 PRIVATE ${CMAKE_SOURCE_DIR}/tests)

qurlex_add_fuzzer(fuzz_exchange_import fuzz_exchange_import.cpp)
target_link_libraries(fuzz_exchange_import PRIVATE fuzz_core_objects Qt6::Sql)
target_include_directories(fuzz_exchange_import PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(fuzz_exchange_import PRIVATE QURLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
