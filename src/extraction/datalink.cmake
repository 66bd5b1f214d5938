# Data links: the ODBC layer and the data-link query run.
target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OdbcConnection.h
  ${CMAKE_CURRENT_LIST_DIR}/OdbcConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataLink.h
  ${CMAKE_CURRENT_LIST_DIR}/DataLink.cpp
)
