/*
 * Turns the bytes of a report template into the report model in three stages: bytes to text, text
 * to a tree of elements, and tree to model. Text decoding takes each valid UTF-8 sequence as it is
 * and reads any other high byte as one Windows-1252 character, so mixed files still decode. The
 * tree keeps every attribute and child; the model step fills fields through the property tables
 * and stores whatever it cannot place in `extra` or `unknown_children`, with a position for
 * reinsertion. An `inherited` root is merged with its base template before the model is built.
 */
#include "report/Fr3Reader.h"

#include "files/FileCheck.h"

#include "report/Fr3Inherit.h"
#include "report/Fr3Properties.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace qurlex::report {

// ---- bytes to text -----------------------------------------------------------------------------

namespace {

// Windows-1252 characters of the bytes 0x80..0x9F (the rest of the high half is Latin-1).
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t cp1252_char(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : char16_t(byte);
}

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the bytes there are not one.
int utf8_sequence_length(const QByteArray& bytes, qsizetype i, char32_t& code) {
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = b(i);
    // Leads below 0xC2 are continuation bytes or overlong two-byte starts, and leads from 0xF5
    // would pass U+10FFFF, so both give 0.
    int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return 0;
    // Masks off the length marker bits of the lead: for C3 A9, length is 2 and code is 0xC3 & 0x1F
    // = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b(i + k) & 0x3F);
    }
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Rejects overlong forms, values past the Unicode range and surrogate code points, so such
    // bytes fall back to single-byte decoding.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString decode_fr3_text(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    // A fixed three-byte prefix at the very start is skipped and never appears in the text.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            text.append(QChar(byte));
            ++i;
            continue;
        }
        char32_t code = 0;
        const int length = utf8_sequence_length(bytes, i, code);
        // A byte that starts no valid sequence becomes one character on its own, and decoding
        // restarts at the next byte, so one bad byte never swallows its neighbours.
        if (length == 0) {
            text.append(QChar(cp1252_char(byte)));
            ++i;
        } else {
            text.append(QString::fromUcs4(&code, 1));
            i += length;
        }
    }
    return text;
}

// ---- text to element tree ----------------------------------------------------------------------

namespace {

bool is_root_tag(QStringView tag) { return tag == u"TfrxReport" || tag == u"inherited"; }

// Where the XML starts: some files carry unrelated text in front of it.
qsizetype xml_start(const QString& text) {
    // An XML declaration wins wherever it is; otherwise the earlier of the two root tags is taken,
    // and -1 results when neither occurs.
    const qsizetype declaration = text.indexOf(QLatin1String("<?xml"));
    if (declaration >= 0) return declaration;
    const qsizetype report = text.indexOf(QLatin1String("<TfrxReport"));
    const qsizetype inherited = text.indexOf(QLatin1String("<inherited"));
    if (report < 0) return inherited;
    return inherited < 0 ? report : std::min(report, inherited);
}

// Real templates nest five or six levels; far deeper nesting is damage (and would exhaust the stack).
constexpr int max_depth = 64;

Fr3Element read_element(QXmlStreamReader& xml, int depth = 0) {
    Fr3Element e;
    e.tag = xml.name().toString();
    const auto attributes = xml.attributes();
    e.attributes.reserve(attributes.size());
    // Attributes are copied before the depth check, so an element at the limit still keeps its own
    // attributes.
    for (const auto& a : attributes) e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    if (depth >= max_depth) {
        // The raised error ends every enclosing loop, because `readNextStartElement` returns false
        // once an error is set, and `parse_fr3_tree` reports it.
        xml.raiseError(QStringLiteral("elements are nested too deeply"));
        return e;
    }
    while (xml.readNextStartElement()) e.children.append(read_element(xml, depth + 1));
    return e;
}

}  // namespace

bool parse_fr3_tree(const QString& text, Fr3Element& root, QString& error) {
    const qsizetype start = xml_start(text);
    if (start < 0) {
        error = QStringLiteral("The file is not a report template: it holds no report XML.");
        return false;
    }
    // Parsing starts at the XML start, so line numbers in the error messages count from there
    // rather than from the top of the file.
    QXmlStreamReader xml(text.mid(start));
    xml.setNamespaceProcessing(false);  // templates use no namespaces: keep any prefixed name as it is
    if (!xml.readNextStartElement()) {
        error = QStringLiteral("The report template cannot be read: %1 (line %2).")
                    .arg(xml.errorString()).arg(xml.lineNumber());
        return false;
    }
    if (!is_root_tag(xml.name())) {
        error = QStringLiteral("The file is not a report template: its root element is <%1>.")
                    .arg(xml.name().toString());
        return false;
    }
    // Reading stops at the root's end tag, so text after it (designer settings) does no harm.
    root = read_element(xml);
    if (xml.hasError()) {
        error = QStringLiteral("The report template cannot be read: %1 (line %2, column %3).")
                    .arg(xml.errorString()).arg(xml.lineNumber()).arg(xml.columnNumber());
        return false;
    }
    return true;
}

// ---- element tree to model ---------------------------------------------------------------------

namespace {

// Fills `owner` from the element's attributes; attributes the table does not know, or whose
// value it cannot read, are kept in `owner.extra`.
template <class Owner>
void read_attributes(Owner& owner, const Fr3Element& e, const Fr3PropertyTable<Owner>& table) {
    bool font_given = false;
    bool parent_font_given = false;
    QSet<QString> read;
    for (const auto& a : e.attributes) {
        const auto* p = table.find(a.name);
        // Only a value the table could read counts as read; an unknown name or an unreadable value
        // goes to `extra` in file order.
        if (p && p->read(owner, a.value)) {
            font_given = font_given || a.name.startsWith(QLatin1String("Font."), Qt::CaseInsensitive);
            parent_font_given = parent_font_given || p->rule == WriteRule::ParentFont;
            // Names are stored in lower case, matching the case-blind lookup of the table.
            read.insert(a.name.toLower());
        } else {
            owner.extra.append(a);
        }
    }
    // Chosen at compile time: owner types without this member skip the block.
    if constexpr (requires { owner.read_state; }) {
        owner.read_state.from_file = true;
        owner.read_state.names = read;
    }
    // A font set on the object itself means it no longer follows its parent's font.
    if constexpr (requires { owner.parent_font; })
        if (font_given && !parent_font_given) {
            owner.parent_font = false;
            owner.read_state.implied.insert(QStringLiteral("parentfont"), QStringLiteral("False"));
        }
}

bool is_class_tag(const QString& tag) { return tag.startsWith(QLatin1String("Tfrx")); }

DisplayFormat read_format_item(const Fr3Element& e) {
    DisplayFormat f;
    read_attributes(f, e, format_item_properties());
    return f;
}

// A collection element (<Formats>, <Datasets>...) is read only in its plain form: no attributes of
// its own and only <item> children. Anything else is kept as an unknown element.
bool is_plain_collection(const Fr3Element& e) {
    if (!e.attributes.isEmpty()) return false;
    for (const auto& c : e.children)
        if (c.tag != QLatin1String("item") || !c.children.isEmpty()) return false;
    return true;
}

ReportObject read_object(const Fr3Element& e, bool fmx) {
    ReportObject o = default_object(e.tag, fmx);
    read_attributes(o, e, object_properties(o.kind));
    for (const auto& child : e.children) {
        // Only the first plain Formats element fills the list; a second one, or one with
        // attributes, stays an unknown child.
        if (child.tag == QLatin1String("Formats") && is_plain_collection(child) && o.formats.isEmpty()) {
            for (const auto& item : child.children) o.formats.append(read_format_item(item));
            continue;
        }
        o.unknown_children.append(child);
        // Unknown children of an object all record position 0.
        o.unknown_children.last().position = 0;
    }
    return o;
}

ReportBand read_band(const Fr3Element& e, bool fmx) {
    ReportBand b = default_band(e.tag, fmx);
    read_attributes(b, e, band_properties());
    for (const auto& child : e.children) {
        if (is_class_tag(child.tag)) {
            b.objects.append(read_object(child, fmx));
            continue;
        }
        b.unknown_children.append(child);
        // Records how many objects were read before this element.
        b.unknown_children.last().position = int(b.objects.size());
    }
    return b;
}

ReportPage read_page(const Fr3Element& e, bool fmx) {
    ReportPage p = default_page(fmx);
    read_attributes(p, e, page_properties());
    for (const auto& child : e.children) {
        // Band classes are tested first, so a tag listed there is never read as a plain object
        // even when it starts with Tfrx.
        if (band_classes().contains(child.tag)) p.bands.append(read_band(child, fmx));
        else if (is_class_tag(child.tag)) p.objects.append(read_object(child, fmx));
        else {
            p.unknown_children.append(child);
            // Bands and objects are counted together for the position.
            p.unknown_children.last().position = int(p.bands.size() + p.objects.size());
        }
    }
    return p;
}

template <class Item>
bool read_collection(const Fr3Element& e, QList<Item>& into, const Fr3PropertyTable<Item>& table,
                     const Item& blank) {
    // A second collection of the same kind, or one not in plain form, is refused and so kept
    // unknown by the caller.
    if (!is_plain_collection(e) || !into.isEmpty()) return false;
    for (const auto& c : e.children) {
        // Each item starts as a copy of `blank`, so attributes left out of the file take its
        // values.
        Item item = blank;
        read_attributes(item, c, table);
        into.append(item);
    }
    return true;
}

// Handlers of the root's children by element name; a false answer keeps the element as unknown.
using RootHandler = bool (*)(ReportTemplate&, const Fr3Element&);

const QHash<QString, RootHandler>& root_handlers() {
    // Built once on first use; the lambdas capture nothing, so they convert to plain function
    // pointers.
    static const QHash<QString, RootHandler> handlers{
        {QStringLiteral("Datasets"),
         [](ReportTemplate& r, const Fr3Element& e) {
             return read_collection(e, r.datasets, dataset_properties(), DatasetRef{});
         }},
        {QStringLiteral("Variables"),
         [](ReportTemplate& r, const Fr3Element& e) {
             return read_collection(e, r.variables, variable_properties(), ReportVariable{});
         }},
        {QStringLiteral("Styles"),
         [](ReportTemplate& r, const Fr3Element& e) {
             // Styles start from the dialect's default style, so `is_fmx` must already be read
             // from the root's attributes.
             return read_collection(e, r.styles, style_properties(), default_style(r.is_fmx));
         }},
        {QStringLiteral("TfrxReportPage"),
         [](ReportTemplate& r, const Fr3Element& e) {
             r.pages.append(read_page(e, r.is_fmx));
             return true;
         }},
    };
    return handlers;
}

}  // namespace

ReportTemplate template_from_tree(const Fr3Element& root) {
    ReportTemplate r;
    // The root's attributes are read before its children, which gives the handlers the dialect
    // flag.
    read_attributes(r, root, report_properties());
    for (const auto& child : root.children) {
        // `value` yields nullptr for a tag with no handler, which sends the element to
        // `unknown_children`.
        const RootHandler handler = root_handlers().value(child.tag);
        if (handler && handler(r, child)) continue;
        r.unknown_children.append(child);
        // Unknown root children record how many pages came before them.
        r.unknown_children.last().position = int(r.pages.size());
    }
    return r;
}

// ---- entry points ------------------------------------------------------------------------------

Fr3ReadResult read_fr3_bytes(const QByteArray& bytes, const QString& base_dir) {
    Fr3ReadResult result;
    Fr3Element root;
    if (!parse_fr3_tree(decode_fr3_text(bytes), root, result.error)) return result;
    // An inherited template is merged with its base, found relative to `base_dir`, before the
    // model is built; a failed merge returns with its error.
    if (root.tag == QLatin1String("inherited") && !merge_inherited(root, base_dir, result.error))
        return result;
    // The report is filled only after parsing and any merge succeed.
    result.report = template_from_tree(root);
    result.ok = true;
    return result;
}

Fr3ReadResult read_fr3_file(const QString& path) {
    QByteArray bytes;
    QString problem;
    if (!read_input_file(path, InputKind::Template, bytes, problem)) {
        Fr3ReadResult result;
        result.error = QStringLiteral("The report template cannot be opened. ") + problem;
        return result;
    }
    // The file's own directory is the base for resolving an inherited template.
    Fr3ReadResult result = read_fr3_bytes(bytes, QFileInfo(path).absolutePath());
    // The path is added on a new line after the reader's message.
    if (!result.ok) result.error = QStringLiteral("%1\nFile: %2").arg(result.error, path);
    return result;
}

}  // namespace qurlex::report
