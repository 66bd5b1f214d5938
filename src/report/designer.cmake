# The report designer (widgets).
target_sources(qurlex_report_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DesignerModel.h ${CMAKE_CURRENT_LIST_DIR}/DesignerModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerDocument.h ${CMAKE_CURRENT_LIST_DIR}/DesignerDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerPaint.h ${CMAKE_CURRENT_LIST_DIR}/DesignerPaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerCanvas.h ${CMAKE_CURRENT_LIST_DIR}/DesignerCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerTextEditor.h ${CMAKE_CURRENT_LIST_DIR}/DesignerTextEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerPanel.h ${CMAKE_CURRENT_LIST_DIR}/DesignerPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerPanelEdits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerTrees.h ${CMAKE_CURRENT_LIST_DIR}/DesignerTrees.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerIcons.h ${CMAKE_CURRENT_LIST_DIR}/DesignerIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerDialogs.h ${CMAKE_CURRENT_LIST_DIR}/DesignerDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignerWindow.h ${CMAKE_CURRENT_LIST_DIR}/DesignerWindow.cpp
)
