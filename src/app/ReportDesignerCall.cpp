// The one place the report designer is opened from (the format window's "Edit Report").
//
// Until the designer exists, the template is prepared on the result tables that the run over the
// test text has just filled, and shown in the preview, so the user sees what the template makes
// of the format.

#include "app/ReportOutput.h"

namespace qurlex {

void open_report_designer(TReportComponent& component, const QString& /*template_path*/, QWidget* parent)
{
    if (component.PrepareReport(true))
        component.ShowPreparedReport(parent);
}

}  // namespace qurlex
