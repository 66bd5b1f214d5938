# Saving the format window's controls and reading a format's rows back for it.
target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SaveFormat.h ${CMAKE_CURRENT_LIST_DIR}/SaveFormat.cpp
)
