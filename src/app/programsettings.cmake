# The program settings file and the command line (engine part; the windows drive them).
target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProgramSettings.h ${CMAKE_CURRENT_LIST_DIR}/ProgramSettings.cpp
)
