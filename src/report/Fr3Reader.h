#pragma once
// Reading .fr3 templates: bytes -> element tree -> template model.
//
// Real files are forgiving about things a strict XML reader is not: the reader repairs invalid
// UTF-8 (the bytes are taken as Windows-1252), ignores text before the XML and after the closing
// root tag, reads numbers with a decimal comma or point, and keeps whatever it does not know.
// An inherited template (root <inherited ParentReport="...">) is merged onto its parent, which is
// looked up beside it; the result is a complete template.

#include "report/Fr3Model.h"

#include <QByteArray>

namespace qurlex::report {

struct Fr3ReadResult {
    bool ok = false;
    ReportTemplate report;
    QString error;  // what is wrong, for the user, when !ok
};

Fr3ReadResult read_fr3_file(const QString& path);
// `base_dir`: folder in which a parent template is looked up (empty: inheritance fails clearly).
Fr3ReadResult read_fr3_bytes(const QByteArray& bytes, const QString& base_dir = {});

// Lower layers, also used by the writer's tests and the inheritance merge.
QString decode_fr3_text(const QByteArray& bytes);  // UTF-8 with Windows-1252 for invalid bytes
bool parse_fr3_tree(const QString& text, Fr3Element& root, QString& error);
ReportTemplate template_from_tree(const Fr3Element& root);

}  // namespace qurlex::report
