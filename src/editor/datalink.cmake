# The data-link dialog.
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataLinkUnit.h
  ${CMAKE_CURRENT_LIST_DIR}/DataLinkUnit.cpp
)
