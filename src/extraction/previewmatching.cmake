# The format editor's rule matching: rule texts parsed for the previews, 0-based positions.
target_sources(qurlex_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PreviewMatching.h
  ${CMAKE_CURRENT_LIST_DIR}/PreviewMatching.cpp
)
