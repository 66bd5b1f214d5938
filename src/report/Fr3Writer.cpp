/*
 * Turns a ReportTemplate into an Fr3Element tree, and then into XML bytes or a file.
 * tree_from_template builds the root, its Datasets, Variables and Styles collections, and one
 * element per page. page_tree, band_tree and object_tree walk downward, and each calls
 * write_attributes with its own property table and a class default, so only attributes that
 * should_write accepts are emitted. interleave puts kept unknown children back among the typed
 * ones, and write_element serialises the finished tree recursively.
 */
#include "report/Fr3Writer.h"

#include "report/Fr3Properties.h"

#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

namespace qurlex::report {

namespace {

// An element read from a file gets back the attributes it had, and those the user changed since
// (a value that differs from the one reading gave it); nothing else is added to the file.
template <class Owner>
bool write_back(const Fr3Property<Owner>& p, const Owner& o, const Owner& def) {
    const Fr3ReadState& state = o.read_state;
    if (p.rule == WriteRule::Never) return false;
    const QString key = p.name.toLower();
    // A name the reader saw on the element is always written back, whatever its value now. Keys
    // are compared in lower case.
    if (state.names.contains(key)) return true;
    const auto implied = state.implied.constFind(key);
    // An implied value is one reading assigned without the attribute being present. It is written
    // only once its text differs: an implied "0" with a current "0" writes nothing.
    if (implied != state.implied.cend()) return p.write(o) != *implied;
    // Neither seen nor implied: the attribute is written only when it differs from the class
    // default.
    return !p.same(o, def);
}

template <class Owner>
bool should_write(const Fr3Property<Owner>& p, const Owner& o, const Owner& def) {
    // Only owners that have a read_state can come from a file (the if constexpr test). For them
    // the read-back rule replaces the write rules below.
    if constexpr (requires { o.read_state; })
        if (o.read_state.from_file) return write_back(p, o, def);
    switch (p.rule) {
    case WriteRule::IfChanged: return !p.same(o, def);
    case WriteRule::Always: return true;
    case WriteRule::Never: return false;
    // Font attributes are written when the owner does not take its parent's font, or when its font
    // differs from the default. An owner without parent_font falls back to the plain default
    // comparison.
    case WriteRule::FontGroup:
    case WriteRule::ParentFont:
        if constexpr (requires { o.parent_font; }) return !o.parent_font || !(o.font == def.font);
        return !p.same(o, def);
    }
    // Reached only for a rule value outside the enumerators.
    return false;
}

// Typed attributes first, then the kept unknown ones. A kept attribute wins over a typed one of
// the same name (it holds a value the reader could not take), so no attribute is written twice.
template <class Owner>
void write_attributes(Fr3Element& e, const Owner& o, const Fr3PropertyTable<Owner>& table, const Owner& def) {
    QSet<QString> kept;
    for (const auto& a : o.extra) kept.insert(a.name);
    for (const auto& p : table.properties())
        if (!kept.contains(p.name) && should_write(p, o, def)) e.attributes.append({p.name, p.write(o)});
    e.attributes.append(o.extra);
}

template <class Item>
Fr3Element collection(const QString& tag, const QList<Item>& items, const Fr3PropertyTable<Item>& table,
                      const Item& blank) {
    // Each entry becomes an <item> child. Callers add a collection only when its list is not
    // empty.
    Fr3Element e{tag, {}, {}, 0};
    for (const auto& item : items) {
        Fr3Element c{QStringLiteral("item"), {}, {}, 0};
        write_attributes(c, item, table, blank);
        e.children.append(c);
    }
    return e;
}

// Appends typed children and puts each kept unknown child back before the typed child it preceded.
void interleave(Fr3Element& parent, const QList<Fr3Element>& typed, const QList<Fr3Element>& unknown) {
    // The loop runs one step past the last typed child, so unknown children recorded at the end,
    // or beyond the typed count, are appended last. Example: typed A, B with unknown u at position
    // 1 gives A, u, B; u at position 5 gives A, B, u.
    for (int i = 0; i <= typed.size(); ++i) {
        for (const auto& u : unknown)
            if (u.position == i || (i == typed.size() && u.position > i)) parent.children.append(u);
        if (i < typed.size()) parent.children.append(typed[i]);
    }
}

Fr3Element object_tree(const ReportObject& o, bool fmx) {
    Fr3Element e{o.class_name, {}, {}, 0};
    write_attributes(e, o, object_properties(o.kind), default_object(o.class_name, fmx));
    if (!o.formats.isEmpty()) e.children.append(collection(QStringLiteral("Formats"), o.formats, format_item_properties(), DisplayFormat{}));
    // An object's unknown children go after its Formats collection, not at recorded positions.
    for (const auto& u : o.unknown_children) e.children.append(u);
    return e;
}

Fr3Element band_tree(const ReportBand& b, bool fmx) {
    Fr3Element e{b.class_name, {}, {}, 0};
    write_attributes(e, b, band_properties(), default_band(b.class_name, fmx));
    QList<Fr3Element> objects;
    for (const auto& o : b.objects) objects.append(object_tree(o, fmx));
    interleave(e, objects, b.unknown_children);
    return e;
}

Fr3Element page_tree(const ReportPage& p, bool fmx) {
    Fr3Element e{QStringLiteral("TfrxReportPage"), {}, {}, 0};
    write_attributes(e, p, page_properties(), default_page(fmx));
    QList<Fr3Element> typed;
    // Bands come first, then objects placed directly on the page. Unknown children are positioned
    // within this combined list.
    for (const auto& b : p.bands) typed.append(band_tree(b, fmx));
    for (const auto& o : p.objects) typed.append(object_tree(o, fmx));
    interleave(e, typed, p.unknown_children);
    return e;
}

// XML 1.0 cannot hold most control characters, not even escaped.
QString xml_safe(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\r' || c == u'\n') out.append(c);
    return out;
}

void write_element(QXmlStreamWriter& xml, const Fr3Element& e) {
    xml.writeStartElement(e.tag);
    for (const auto& a : e.attributes) xml.writeAttribute(a.name, xml_safe(a.value));
    for (const auto& c : e.children) write_element(xml, c);
    xml.writeEndElement();
}

}  // namespace

Fr3Element tree_from_template(const ReportTemplate& report) {
    Fr3Element root{QStringLiteral("TfrxReport"), {}, {}, 0};
    // The report itself is compared with a default-constructed template.
    write_attributes(root, report, report_properties(), ReportTemplate{});
    if (!report.datasets.isEmpty())
        root.children.append(collection(QStringLiteral("Datasets"), report.datasets, dataset_properties(), DatasetRef{}));
    if (!report.variables.isEmpty())
        root.children.append(collection(QStringLiteral("Variables"), report.variables, variable_properties(), ReportVariable{}));
    if (!report.styles.isEmpty())
        root.children.append(collection(QStringLiteral("Styles"), report.styles, style_properties(), default_style(report.is_fmx)));
    QList<Fr3Element> pages;
    for (const auto& p : report.pages) pages.append(page_tree(p, report.is_fmx));
    interleave(root, pages, report.unknown_children);
    return root;
}

QByteArray write_fr3_bytes(const ReportTemplate& report) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    // Passing false writes standalone="no" in the XML declaration.
    xml.writeStartDocument(QStringLiteral("1.0"), false);
    write_element(xml, tree_from_template(report));
    xml.writeEndDocument();
    return bytes;
}

bool write_fr3_file(const ReportTemplate& report, const QString& path, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("The report template %1 cannot be written: %2.").arg(path, file.errorString());
        return false;
    }
    // The result of write is not checked here. QSaveFile records a failed write, commit then
    // fails, and both paths give the same message.
    file.write(write_fr3_bytes(report));
    if (!file.commit()) {
        error = QStringLiteral("The report template %1 cannot be written: %2.").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace qurlex::report
