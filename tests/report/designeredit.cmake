# Editing in the report designer: texts in place, fields where the user puts them.
qurlex_add_test(report_designer_editing qurlex_report_ui ${CMAKE_CURRENT_LIST_DIR}/test_designer_editing.cpp
                ${CMAKE_CURRENT_LIST_DIR}/DesignerTestUtil.h)
