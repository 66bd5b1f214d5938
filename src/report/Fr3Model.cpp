/*
 * Implements the attribute helpers of the generic XML element, the starter template, and the list
 * of dataset names a template declares, which joins the <Datasets> entries with names recovered
 * from the root's hex property blob.
 */
#include "report/Fr3Model.h"

#include "report/Fr3Reader.h"

#include <QRegularExpression>

namespace qurlex::report {

// Defaulted here, where the recursive children list holds a complete type, so comparison covers
// tag, attributes, children and position.
bool Fr3Element::operator==(const Fr3Element&) const = default;

// Returns the first attribute with this exact, case-sensitive name, or an empty string when it is
// absent; has_attribute tells absent from empty.
QString Fr3Element::attribute(const QString& name) const {
    for (const auto& a : attributes)
        if (a.name == name) return a.value;
    return {};
}

bool Fr3Element::has_attribute(const QString& name) const {
    for (const auto& a : attributes)
        if (a.name == name) return true;
    return false;
}

// Keeps attribute order: an existing name is updated in place, and a new one goes at the end.
void Fr3Element::set_attribute(const QString& name, const QString& value) {
    for (auto& a : attributes)
        if (a.name == name) {
            a.value = value;
            return;
        }
    attributes.append({name, value});
}

ReportTemplate make_new_report() {
    ReportTemplate r;
    r.script_text = QStringLiteral("begin\r\n\r\nend.");
    ReportPage page;  // A4 portrait, paper code 9, 10 mm margins, Arial 10 pt
    page.name = QStringLiteral("Page1");
    r.pages.append(page);
    return r;
}

QString effective_dataset_name(const QString& dataset_name, const QString& dataset) {
    return dataset_name.isEmpty() ? dataset : dataset_name;
}

namespace {

// Older files keep their dataset list in the root's hex blob, a binary property stream whose
// strings are attribute fragments like ` DataSet="x" DataSetName="y"`.
QStringList prop_data_dataset_names(const QString& hex) {
    // An empty blob gives empty text and so no names.
    const QString text = decode_fr3_text(QByteArray::fromHex(hex.toLatin1()));
    static const QRegularExpression name_pattern(QStringLiteral("DataSetName=\"([^\"]*)\""));
    QStringList names;
    for (auto it = name_pattern.globalMatch(text); it.hasNext();) names.append(it.next().captured(1));
    return names;
}

}  // namespace

QStringList listed_dataset_names(const ReportTemplate& report) {
    QStringList names;
    for (const auto& d : report.datasets) {
        const QString name = effective_dataset_name(d.dataset_name, d.dataset);
        // Names from <Datasets> come first; the blob only adds names not yet seen.
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    for (const auto& name : prop_data_dataset_names(report.prop_data))
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    return names;
}

}  // namespace qurlex::report
