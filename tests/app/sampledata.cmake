# The data folder a new installation starts from: formats, programs, templates, pictures, manuals.
qurlex_add_test(app_sample_data qurlex_core ${CMAKE_CURRENT_LIST_DIR}/test_sample_data.cpp)
target_link_libraries(app_sample_data PRIVATE qurlex_report)
target_compile_definitions(app_sample_data PRIVATE QURLEX_GENERATED_DIR="${CMAKE_BINARY_DIR}/data-folder")
# The pictures and manuals are build outputs the data folder copies.
add_dependencies(app_sample_data qurlex_data_folder)
