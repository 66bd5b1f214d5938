// The one place the report designer is opened from (the format window's "Edit Report" and the
// preview window's Edit): the designer window on the template file, with the three result tables
// (filled from the test text, or by the run being previewed) in its field list and its preview.
// It reads and saves the file itself.

#include "reportwindows/DesignerWindow.h"
#include "windows/ReportOutput.h"

namespace qurlex {

void open_report_designer(ReportComponent& component, const QString& template_path, QWidget* parent)
{
    open_report_designer(template_path,
                         {&component.frxSingleTable, &component.frxToolTable, &component.frxListTable}, parent);
}

}  // namespace qurlex
