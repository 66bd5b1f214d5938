#pragma once
// Attribute tables of the template classes: for each class, which attribute fills which field of
// the model and how it reads and writes. The reader and the writer share one table per class, so
// what is read is written back the same way. An attribute missing from the file means the class
// default: the writer leaves out values equal to the default instance of the class.

#include "report/Fr3Model.h"

#include <QHash>
#include <QLocale>
#include <functional>
#include <vector>

namespace qurlex::report {

// When the writer writes an attribute.
enum class WriteRule {
    IfChanged,   // differs from the class default
    Always,      // geometry, paper size: always written, as the file format does
    FontGroup,   // the font is written whole when the object does not take its parent's font
    ParentFont,  // the ParentFont flag itself
    Never,       // an old spelling that is read only; the field is written under its own name
};

template <class Owner>
struct Fr3Property {
    QString name;
    std::function<bool(Owner&, const QString&)> read;  // false: value not understood
    std::function<QString(const Owner&)> write;
    std::function<bool(const Owner&, const Owner&)> same;
    WriteRule rule = WriteRule::IfChanged;
};

template <class Owner>
class Fr3PropertyTable {
public:
    explicit Fr3PropertyTable(std::vector<Fr3Property<Owner>> properties);
    // Property for an attribute name (matched without regard to case), or nullptr.
    const Fr3Property<Owner>* find(const QString& name) const;
    const std::vector<Fr3Property<Owner>>& properties() const { return properties_; }

private:
    std::vector<Fr3Property<Owner>> properties_;
    QHash<QString, int> index_;
};

// Tables of the model's element kinds; an object's kind picks its class's own attributes.
const Fr3PropertyTable<ReportObject>& object_properties(ObjectKind kind);
const Fr3PropertyTable<ReportBand>& band_properties();
const Fr3PropertyTable<ReportPage>& page_properties();
const Fr3PropertyTable<ReportTemplate>& report_properties();
const Fr3PropertyTable<DatasetRef>& dataset_properties();
const Fr3PropertyTable<ReportVariable>& variable_properties();
const Fr3PropertyTable<ReportStyle>& style_properties();
const Fr3PropertyTable<DisplayFormat>& format_item_properties();

// The class tables: element name -> kind, with the class's own defaults.
struct ObjectClass {
    ObjectKind kind;
    void (*init)(ReportObject&);  // per-class defaults beyond the struct's own; may be null
};
const QHash<QString, ObjectClass>& object_classes();
const QHash<QString, BandKind>& band_classes();
QString band_class_name(BandKind kind);
QString object_class_name(ObjectKind kind);

// Default instances, with the colour defaults of the dialect (FMX colours are ARGB).
ReportObject default_object(const QString& class_name, bool fmx);
ReportBand default_band(const QString& class_name, bool fmx);
ReportPage default_page(bool fmx);
ReportStyle default_style(bool fmx);

// Number text of the file: a decimal comma or point, never the system locale.
bool read_fr3_double(const QString& text, double& value);
QString write_fr3_double(double value);
bool read_fr3_bool(const QString& text, bool& value);

}  // namespace qurlex::report
