#pragma once
// Writing the template model as a .fr3 file: model -> element tree -> XML (UTF-8, two-space
// indent, CR LF in texts as &#13;&#10;, numbers with a decimal point). Attributes equal to the
// class default are left out, as the format expects; kept unknown attributes and elements are
// written back where they were. An inherited template is written as a complete template.

#include "report/Fr3Model.h"

#include <QByteArray>

namespace qurlex::report {

Fr3Element tree_from_template(const ReportTemplate& report);
QByteArray write_fr3_bytes(const ReportTemplate& report);
// Writes atomically (a failed write leaves an existing file as it was). False with `error`.
bool write_fr3_file(const ReportTemplate& report, const QString& path, QString& error);

}  // namespace qurlex::report
