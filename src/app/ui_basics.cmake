# Message box, file utilities, About box; the data folder, version and path rules they share
# with the engine.
set(QURLEX_HELP_BASE_URL "https://www.veskora.example/" CACHE STRING
    "Base address of the help web site; ends with /")

target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FilePaths.h
  ${CMAKE_CURRENT_LIST_DIR}/FilePaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyAppData.h
  ${CMAKE_CURRENT_LIST_DIR}/MyAppData.cpp
)
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MymessageFMX.h
  ${CMAKE_CURRENT_LIST_DIR}/MymessageFMX.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyFileOpsFMX.h
  ${CMAKE_CURRENT_LIST_DIR}/MyFileOpsFMX.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutUnit.h
  ${CMAKE_CURRENT_LIST_DIR}/AboutUnit.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/MyAppData.cpp TARGET_DIRECTORY qurlex_core
  PROPERTIES COMPILE_DEFINITIONS "QURLEX_VERSION=\"${PROJECT_VERSION}\"")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/MyFileOpsFMX.cpp TARGET_DIRECTORY qurlex_ui
  PROPERTIES COMPILE_DEFINITIONS "QURLEX_HELP_BASE_URL=\"${QURLEX_HELP_BASE_URL}\"")
