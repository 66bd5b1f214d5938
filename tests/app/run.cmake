# Preview and Print of a run, and the command-line job run by the program itself.
qurlex_add_test(app_run qurlex_ui ${CMAKE_CURRENT_LIST_DIR}/test_run.cpp ${CMAKE_CURRENT_LIST_DIR}/RunFixture.h)
