# Main window, start-up, the application's look and the combo-box adapter.
target_sources(qurlex_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AppStyle.h ${CMAKE_CURRENT_LIST_DIR}/AppStyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComboDropdown.h ${CMAKE_CURRENT_LIST_DIR}/ComboDropdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainUnit.h ${CMAKE_CURRENT_LIST_DIR}/MainUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartUp.h ${CMAKE_CURRENT_LIST_DIR}/StartUp.cpp
)
