// The format window's buttons that do more than edit a rule: the report buttons, the report,
// test file and picture folder choosers, "Save File As...", help, the exchange dialog and the
// two DataLink buttons. Their work arrives with the report run, the data-link dialog and the
// exchange file; until then they do nothing.

#include "editor/SettingsUnit.h"

namespace qurlex {

void TSettingsForm::EditReportButtonClick() {}

void TSettingsForm::PreviewReportButtonClick() {}

void TSettingsForm::ReportFilesButtonClick() {}

void TSettingsForm::LoadTestNCButtonClick() {}

void TSettingsForm::SaveTestFileClick() {}

void TSettingsForm::PicturePathButtonClick() {}

void TSettingsForm::HelpButtonClick() {}

void TSettingsForm::ExportButtonClick() {}

void TSettingsForm::DataLinkToolButtonClick(QObject* /*Sender*/) {}

}  // namespace qurlex
