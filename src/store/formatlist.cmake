# Format list, item slots, new/copied/deleted formats (engine part).
target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FormatList.h ${CMAKE_CURRENT_LIST_DIR}/FormatList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemClashes.h ${CMAKE_CURRENT_LIST_DIR}/ItemClashes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewFormat.h ${CMAKE_CURRENT_LIST_DIR}/NewFormat.cpp
)
# The new-format dialog.
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NewFormatUnit.h ${CMAKE_CURRENT_LIST_DIR}/NewFormatUnit.cpp
)
