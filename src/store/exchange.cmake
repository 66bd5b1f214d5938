# INI documents and the settings exchange file (engine part), and the import/export dialog.
target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IniKeys.h
  ${CMAKE_CURRENT_LIST_DIR}/IniFile.h ${CMAKE_CURRENT_LIST_DIR}/IniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExportSettings.h ${CMAKE_CURRENT_LIST_DIR}/ExportSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportCheck.h ${CMAKE_CURRENT_LIST_DIR}/ImportCheck.cpp
)
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ExportSettingsUnit.h ${CMAKE_CURRENT_LIST_DIR}/ExportSettingsUnit.cpp
)
