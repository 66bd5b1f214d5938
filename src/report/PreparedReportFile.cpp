/*
 * Saves a PreparedReport as one XML document and reads it back, checking each value as it goes.
 * The writer emits a versioned root, then the template base64-encoded as .fr3 bytes, then each
 * distinct image once as a PNG, then the outline, then one Page per prepared page. Items refer to
 * template objects by page, band and index, and to pictures by number. Fp3Reader walks the same
 * structure with a QXmlStreamReader and keeps only the first error. It rebuilds items whose object
 * pointers point into the freshly read template, so the template and pictures must come before the
 * pages.
 */
#include "report/PreparedReportFile.h"

#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QTextCharFormat>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <cmath>

namespace qurlex::report {

namespace {

// Files with a higher version are refused. Unknown elements in an accepted file are skipped.
constexpr int file_version = 1;
const QString root_tag = QStringLiteral("QurlexPreparedReport");
// One GiB. read_prepared_report refuses a larger file before reading it into memory.
constexpr qint64 max_file_size = qint64(1) << 30;
constexpr int max_pages = 20000;          // as many as preparing makes at most
// The default bound read_number applies to positions, sizes and barcode bars.
constexpr double max_coordinate = 1e7;    // 96-dpi pixels: some 2.6 km of paper
constexpr double max_page_side = 100000;  // mm

// The order matches PreparedItem::Kind: the writer indexes by the enum value, and the reader turns
// the found index back into the enum.
constexpr std::array<const char*, 7> kind_names{"Band", "Memo", "Picture", "Line", "Shape", "Barcode", "Gradient"};

// Where a template object sits: page, band (-1: on the page) and index.
struct ObjectPath {
    int page = -1, band = -1, object = -1;
};

// Maps each template object's address to its place, so an item's object pointer can be written as
// three numbers. band is -1 for objects placed directly on the page.
QHash<const ReportObject*, ObjectPath> object_paths(const ReportTemplate& report)
{
    QHash<const ReportObject*, ObjectPath> paths;
    for (int p = 0; p < report.pages.size(); ++p) {
        const ReportPage& page = report.pages[p];
        for (int o = 0; o < page.objects.size(); ++o)
            paths.insert(&page.objects[o], {p, -1, o});
        for (int b = 0; b < page.bands.size(); ++b)
            for (int o = 0; o < page.bands[b].objects.size(); ++o)
                paths.insert(&page.bands[b].objects[o], {p, b, o});
    }
    return paths;
}

// The inverse of object_paths, applied to a template read from a file. Any index out of range
// gives null rather than a wrong object.
const ReportObject* object_at(const ReportTemplate& report, const ObjectPath& path)
{
    if (path.page < 0 || path.page >= report.pages.size())
        return nullptr;
    const ReportPage& page = report.pages[path.page];
    const QList<ReportObject>* objects = &page.objects;
    if (path.band >= 0) {
        if (path.band >= page.bands.size())
            return nullptr;
        objects = &page.bands[path.band].objects;
    }
    return path.object >= 0 && path.object < objects->size() ? &(*objects)[path.object] : nullptr;
}

QString number(double value)
{
    // Seventeen significant digits let a double be read back to the same value.
    return QString::number(value, 'g', 17);
}

// Text XML 1.0 can carry: no control characters but tab and line breaks, no lone surrogates.
bool xml_safe(const QString& text)
{
    // Scans UTF-16 units. A high surrogate must be followed by a low one, and the pair is skipped
    // together. A low surrogate on its own, and U+FFFE or U+FFFF, fail.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// A text attribute; one XML cannot hold (an odd control character from an NC file) goes as
// base64 of its UTF-16 under the name with "16" appended.
void write_text(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    // Empty texts are left out. Fp3Reader::text gives an empty string for a missing attribute, so
    // they read back the same.
    if (text.isEmpty())
        return;
    if (xml_safe(text)) {
        xml.writeAttribute(name, text);
        return;
    }
    // The bytes are the UTF-16 units in the machine's byte order. Fp3Reader::text reverses this by
    // reinterpreting them as QChar.
    const QByteArray raw(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    xml.writeAttribute(name + QStringLiteral("16"), QString::fromLatin1(raw.toBase64()));
}

void write_font(QXmlStreamWriter& xml, const FontSpec& font)
{
    xml.writeStartElement(QStringLiteral("Font"));
    write_text(xml, QStringLiteral("name"), font.name);
    // Numeric attributes are always written, even at their defaults. Only texts can be left out.
    xml.writeAttribute(QStringLiteral("height"), number(font.height));
    xml.writeAttribute(QStringLiteral("style"), QString::number(font.style));
    xml.writeAttribute(QStringLiteral("color"), QString::number(font.color));
    xml.writeAttribute(QStringLiteral("charset"), QString::number(font.charset));
    xml.writeEndElement();
}

void write_frame(QXmlStreamWriter& xml, const FrameSpec& frame)
{
    xml.writeStartElement(QStringLiteral("Frame"));
    xml.writeAttribute(QStringLiteral("typ"), QString::number(frame.typ));
    xml.writeAttribute(QStringLiteral("width"), number(frame.width));
    xml.writeAttribute(QStringLiteral("color"), QString::number(frame.color));
    write_text(xml, QStringLiteral("style"), frame.style);
    // Booleans are written as 1 or 0. The reader treats only "1" as true, so a missing attribute
    // reads as false.
    xml.writeAttribute(QStringLiteral("shadow"), frame.drop_shadow ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("shadowWidth"), number(frame.shadow_width));
    xml.writeAttribute(QStringLiteral("shadowColor"), QString::number(frame.shadow_color));
    xml.writeEndElement();
}

void write_fill(QXmlStreamWriter& xml, const FillSpec& fill)
{
    xml.writeStartElement(QStringLiteral("Fill"));
    write_text(xml, QStringLiteral("type"), fill.fill_type);
    xml.writeAttribute(QStringLiteral("back"), QString::number(fill.back_color));
    xml.writeAttribute(QStringLiteral("fore"), QString::number(fill.fore_color));
    write_text(xml, QStringLiteral("style"), fill.style);
    xml.writeAttribute(QStringLiteral("legacy"), QString::number(fill.legacy_color));
    xml.writeAttribute(QStringLiteral("gradientStart"), QString::number(fill.gradient_start));
    xml.writeAttribute(QStringLiteral("gradientEnd"), QString::number(fill.gradient_end));
    write_text(xml, QStringLiteral("gradientStyle"), fill.gradient_style);
    xml.writeEndElement();
}

// The character formats of a memo line (bold, italic, underline, strike-out, colour of HTML tags).
void write_format(QXmlStreamWriter& xml, const QTextLayout::FormatRange& range)
{
    const QTextCharFormat& f = range.format;
    xml.writeStartElement(QStringLiteral("Format"));
    xml.writeAttribute(QStringLiteral("start"), QString::number(range.start));
    xml.writeAttribute(QStringLiteral("length"), QString::number(range.length));
    // Only properties set on the format are written, so the reader can leave the unset ones unset.
    if (f.hasProperty(QTextFormat::FontWeight))
        xml.writeAttribute(QStringLiteral("weight"), QString::number(f.fontWeight()));
    if (f.hasProperty(QTextFormat::FontItalic))
        xml.writeAttribute(QStringLiteral("italic"), f.fontItalic() ? QStringLiteral("1") : QStringLiteral("0"));
    // Underline is written when either the underline style or the underline flag is set. The
    // reader restores it with setFontUnderline.
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline))
        xml.writeAttribute(QStringLiteral("underline"), f.fontUnderline() ? QStringLiteral("1") : QStringLiteral("0"));
    if (f.hasProperty(QTextFormat::FontStrikeOut))
        xml.writeAttribute(QStringLiteral("strikeOut"), f.fontStrikeOut() ? QStringLiteral("1") : QStringLiteral("0"));
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        xml.writeAttribute(QStringLiteral("color"), f.foreground().color().name(QColor::HexArgb));
    xml.writeEndElement();
}

void write_lines(QXmlStreamWriter& xml, const MemoText& text)
{
    // A memo that was never laid out writes no Lines element, and the reader then leaves its
    // MemoText at the defaults.
    if (text.lines.isEmpty() && text.line_height == 0 && text.widest_line == 0)
        return;
    xml.writeStartElement(QStringLiteral("Lines"));
    xml.writeAttribute(QStringLiteral("height"), number(text.line_height));
    xml.writeAttribute(QStringLiteral("spacing"), number(text.line_spacing));
    xml.writeAttribute(QStringLiteral("widest"), number(text.widest_line));
    for (const TextLine& line : text.lines) {
        xml.writeStartElement(QStringLiteral("Line"));
        write_text(xml, QStringLiteral("text"), line.text);
        // Only lines that do not end a paragraph are marked. The reader takes a missing end as a
        // paragraph end.
        if (!line.paragraph_end)
            xml.writeAttribute(QStringLiteral("end"), QStringLiteral("0"));
        for (const auto& range : line.formats)
            write_format(xml, range);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void write_barcode(QXmlStreamWriter& xml, const BarcodeSymbol& symbol)
{
    xml.writeStartElement(QStringLiteral("Barcode"));
    xml.writeAttribute(QStringLiteral("ok"), symbol.ok ? QStringLiteral("1") : QStringLiteral("0"));
    write_text(xml, QStringLiteral("error"), symbol.error);
    xml.writeAttribute(QStringLiteral("width"), number(symbol.size.width()));
    xml.writeAttribute(QStringLiteral("height"), number(symbol.size.height()));
    if (symbol.two_dimensional)
        xml.writeAttribute(QStringLiteral("twoDimensional"), QStringLiteral("1"));
    QStringList bars;
    // Four numbers per bar (x, y, width, height), joined by spaces into one attribute.
    bars.reserve(symbol.bars.size() * 4);
    for (const QRectF& bar : symbol.bars)
        bars << number(bar.x()) << number(bar.y()) << number(bar.width()) << number(bar.height());
    xml.writeAttribute(QStringLiteral("bars"), bars.join(QLatin1Char(' ')));
    xml.writeEndElement();
}

// Writes one picture per shared image; `ids` maps an image's cache key to its number.
void write_pictures(QXmlStreamWriter& xml, const PreparedReport& report, QHash<qint64, int>& ids)
{
    xml.writeStartElement(QStringLiteral("Pictures"));
    for (const PreparedPage& page : report.pages())
        for (const PreparedItem& item : page.items) {
            // cacheKey identifies shared QImage data, so items showing the same image share one
            // Picture. A null image gets no id.
            if (item.image.isNull() || ids.contains(item.image.cacheKey()))
                continue;
            // Ids count from 0, in the order images are first met.
            const int id = int(ids.size());
            ids.insert(item.image.cacheKey(), id);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            item.image.save(&buffer, "PNG");
            xml.writeStartElement(QStringLiteral("Picture"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(id));
            xml.writeCharacters(QString::fromLatin1(png.toBase64()));
            xml.writeEndElement();
        }
    xml.writeEndElement();
}

void write_item(QXmlStreamWriter& xml, const PreparedItem& item, const QHash<const ReportObject*, ObjectPath>& paths,
                const QHash<qint64, int>& picture_ids)
{
    xml.writeStartElement(QStringLiteral("Item"));
    xml.writeAttribute(QStringLiteral("kind"), QString::fromLatin1(kind_names[size_t(item.kind)]));
    // A band background, or an item whose object is not in this template, gets no object
    // attribute. The reader then drops any such item that is not a band.
    if (item.object && paths.contains(item.object)) {
        const ObjectPath path = paths.value(item.object);
        xml.writeAttribute(QStringLiteral("object"), QStringLiteral("%1 %2 %3").arg(path.page).arg(path.band).arg(path.object));
    }
    write_text(xml, QStringLiteral("name"), item.name);
    xml.writeAttribute(QStringLiteral("x"), number(item.rect.x()));
    xml.writeAttribute(QStringLiteral("y"), number(item.rect.y()));
    xml.writeAttribute(QStringLiteral("width"), number(item.rect.width()));
    xml.writeAttribute(QStringLiteral("height"), number(item.rect.height()));
    write_text(xml, QStringLiteral("text"), item.text);
    if (!item.image.isNull())
        xml.writeAttribute(QStringLiteral("picture"), QString::number(picture_ids.value(item.image.cacheKey())));
    write_font(xml, item.font);
    write_frame(xml, item.frame);
    write_fill(xml, item.fill);
    write_lines(xml, item.lines);
    if (item.barcode)
        write_barcode(xml, *item.barcode);
    xml.writeEndElement();
}

void write_outline(QXmlStreamWriter& xml, const QList<OutlineEntry>& outline)
{
    xml.writeStartElement(QStringLiteral("Outline"));
    for (const OutlineEntry& entry : outline) {
        xml.writeStartElement(QStringLiteral("Entry"));
        write_text(xml, QStringLiteral("text"), entry.text);
        xml.writeAttribute(QStringLiteral("page"), QString::number(entry.page));
        xml.writeAttribute(QStringLiteral("y"), number(entry.y));
        xml.writeAttribute(QStringLiteral("parent"), QString::number(entry.parent));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

}  // namespace

QByteArray prepared_report_bytes(const PreparedReport& report)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(root_tag);
    xml.writeAttribute(QStringLiteral("version"), QString::number(file_version));
    // The template goes whole and exactly as written, whatever characters its texts hold.
    xml.writeTextElement(QStringLiteral("Template"), QString::fromLatin1(write_fr3_bytes(report.report()).toBase64()));
    // Pictures are written before the pages, so their ids exist when the reader meets the items
    // that use them.
    QHash<qint64, int> picture_ids;
    write_pictures(xml, report, picture_ids);
    write_outline(xml, report.outline());
    // The paths are computed once, against the same template the items point into.
    const auto paths = object_paths(report.report());
    for (const PreparedPage& page : report.pages()) {
        xml.writeStartElement(QStringLiteral("Page"));
        xml.writeAttribute(QStringLiteral("width"), number(page.size_mm.width()));
        xml.writeAttribute(QStringLiteral("height"), number(page.size_mm.height()));
        // The template's margins: Page Setup and printing start from them.
        xml.writeAttribute(QStringLiteral("marginLeft"), number(page.margins_mm.left()));
        xml.writeAttribute(QStringLiteral("marginTop"), number(page.margins_mm.top()));
        xml.writeAttribute(QStringLiteral("marginRight"), number(page.margins_mm.right()));
        xml.writeAttribute(QStringLiteral("marginBottom"), number(page.margins_mm.bottom()));
        for (const PreparedItem& item : page.items)
            write_item(xml, item, paths, picture_ids);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool write_prepared_report(const PreparedReport& report, const QString& path, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(prepared_report_bytes(report));
    if (!file.commit()) {
        error = QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// ---- reading

namespace {

// Passed to QImageReader::setAllocationLimit, which counts in megabytes.
constexpr int max_picture_megabytes = 128;

// True when the bytes are PNG chunks each within the data: a damaged chunk length would have the
// PNG library reserve what it claims (hundreds of megabytes) before it finds the data missing.
bool png_chunks_fit(const QByteArray& png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return false;
    // Each chunk is a 4-byte big-endian length, a 4-byte type, the data, and a 4-byte CRC; hence
    // the 12 added to the length.
    qsizetype at = signature.size();
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
        // quint64 keeps the shift from overflowing when the top byte is above 127.
        const quint64 length = (quint64(p[0]) << 24) | (quint64(p[1]) << 16) | (quint64(p[2]) << 8) | p[3];
        // Example: at offset 8 in 100 bytes, a length of 90 exceeds 100 - 8 - 12 = 80 and fails.
        if (length > quint64(png.size() - at - 12))
            return false;
        // Reaching IEND with every earlier chunk in bounds is success. Running out of bytes
        // without it is failure.
        if (png.mid(at + 4, 4) == "IEND")
            return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

QImage read_png(const QByteArray& png)
{
    // A damaged PNG gives a null image, which read_pictures reports as unreadable.
    if (!png_chunks_fit(png))
        return {};
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    reader.setAllocationLimit(max_picture_megabytes);
    return reader.read();
}

// Reads one document in a single pass. Each read_ method is entered on its element's start tag and
// returns with the reader on that element's end tag. The members collect the parts until read()
// builds the PreparedReport from them.
class Fp3Reader {
public:
    explicit Fp3Reader(const QByteArray& bytes) : xml_(bytes) {}
    PreparedReadResult read();

private:
    bool fail(const QString& why);
    QString text(const QString& name) const;
    bool read_number(const QString& name, double& value, double limit = max_coordinate);
    bool read_int(const QString& name, qint64& value);
    bool read_template();
    bool read_pictures();
    bool read_outline();
    bool read_page();
    bool read_item(PreparedItem& item);
    bool read_font(FontSpec& font);
    bool read_frame(FrameSpec& frame);
    bool read_fill(FillSpec& fill);
    bool read_lines(MemoText& text);
    bool read_line(TextLine& line);
    bool read_barcode(PreparedItem& item);

    QXmlStreamReader xml_;
    QString error_;
    // Shared with the PreparedReport that read() builds. Items' object pointers point into it, so
    // it must outlive them.
    std::shared_ptr<ReportTemplate> template_;
    // Picture id to image, filled by read_pictures and looked up by read_item.
    QHash<int, QImage> pictures_;
    QList<OutlineEntry> outline_;
    QList<PreparedPage> pages_;
};

// Keeps only the first message, so a later failure caused by the first does not replace it. It
// always returns false, so callers can write return fail(...).
bool Fp3Reader::fail(const QString& why)
{
    if (error_.isEmpty())
        error_ = why;
    return false;
}

// Falls back to the name with 16 appended, the base64 UTF-16 form write_text uses. With neither
// attribute present the decoded data is empty, and so is the result. An odd trailing byte is
// dropped.
QString Fp3Reader::text(const QString& name) const
{
    const QXmlStreamAttributes attributes = xml_.attributes();
    if (attributes.hasAttribute(name))
        return attributes.value(name).toString();
    const QByteArray raw = QByteArray::fromBase64(attributes.value(name + QStringLiteral("16")).toLatin1());
    return QString(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2);
}

// A missing or empty attribute leaves `value` as the caller preset it. Example: width="5e8"
// exceeds the default limit of 1e7 and fails with the attribute quoted.
bool Fp3Reader::read_number(const QString& name, double& value, double limit)
{
    const auto attribute = xml_.attributes().value(name);
    if (attribute.isEmpty())
        return true;  // left out: the default stays
    bool ok = false;
    // `value` is overwritten even when parsing fails, but the caller stops on the false return.
    value = attribute.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
        return fail(QStringLiteral("The value %1=\"%2\" cannot be right.").arg(name, attribute.toString()));
    return true;
}

bool Fp3Reader::read_int(const QString& name, qint64& value)
{
    // Like read_number, a missing attribute keeps the preset value. No range limit is applied.
    const auto attribute = xml_.attributes().value(name);
    if (attribute.isEmpty())
        return true;
    bool ok = false;
    value = attribute.toLongLong(&ok);
    return ok || fail(QStringLiteral("The value %1=\"%2\" is not a whole number.").arg(name, attribute.toString()));
}

PreparedReadResult Fp3Reader::read()
{
    PreparedReadResult result;
    const QString foreign = QStringLiteral("This is not a prepared report saved by this program.");
    // The root must be the first element and carry a version from 1 to file_version. These
    // failures are reported without the "damaged" prefix.
    if (!xml_.readNextStartElement() || xml_.name() != root_tag) {
        result.error = foreign;
        return result;
    }
    qint64 version = 0;
    if (!read_int(QStringLiteral("version"), version) || version < 1) {
        result.error = foreign;
        return result;
    }
    if (version > file_version) {
        result.error = QStringLiteral("The prepared report was saved by a newer version of this program.");
        return result;
    }
    bool ok = true;
    // Sections may come in any order, but the first failing one ends the loop.
    while (ok && xml_.readNextStartElement()) {
        const auto name = xml_.name();
        if (name == QLatin1String("Template")) ok = read_template();
        else if (name == QLatin1String("Pictures")) ok = read_pictures();
        else if (name == QLatin1String("Outline")) ok = read_outline();
        else if (name == QLatin1String("Page")) ok = read_page();
        else xml_.skipCurrentElement();  // from a later version: not needed to show the pages
    }
    // The XML error text is added only when no section has failed.
    if (ok && xml_.hasError())
        fail(QStringLiteral("%1 (line %2)").arg(xml_.errorString()).arg(xml_.lineNumber()));
    if (error_.isEmpty() && pages_.isEmpty())
        fail(QStringLiteral("It holds no pages."));
    if (error_.isEmpty() && !template_)
        fail(QStringLiteral("It holds no report template."));
    // Outline pages are checked against the page count only once all pages are read, because the
    // outline is written before the pages.
    for (const OutlineEntry& entry : outline_)
        if (error_.isEmpty() && (entry.page < 0 || entry.page >= pages_.size()))
            fail(QStringLiteral("An outline entry points to page %1, which the report does not have.").arg(entry.page + 1));
    if (!error_.isEmpty()) {
        result.error = QStringLiteral("The prepared report is damaged: %1").arg(error_);
        return result;
    }
    // pages_ and outline_ are moved out, so each reader yields its report once.
    result.report = std::make_shared<PreparedReport>(template_, std::move(pages_));
    result.report->set_outline(std::move(outline_));
    return result;
}

bool Fp3Reader::read_template()
{
    if (template_)
        return fail(QStringLiteral("It holds two report templates."));
    // The template is read with no base folder, so an inherited template would fail. The writer
    // always stores a complete one.
    const QByteArray bytes = QByteArray::fromBase64(xml_.readElementText().toLatin1());
    Fr3ReadResult read = read_fr3_bytes(bytes);
    if (!read.ok)
        return fail(QStringLiteral("its report template cannot be read: %1").arg(read.error));
    template_ = std::make_shared<ReportTemplate>(std::move(read.report));
    return true;
}

bool Fp3Reader::read_pictures()
{
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("Picture")) {
            xml_.skipCurrentElement();
            continue;
        }
        qint64 id = -1;
        if (!read_int(QStringLiteral("id"), id))
            return false;
        const QImage image = read_png(QByteArray::fromBase64(xml_.readElementText().toLatin1()));
        // A negative, out-of-int or repeated id fails, as does an undecodable PNG. The message
        // shows the id as it was read.
        if (image.isNull() || id < 0 || id > INT_MAX || pictures_.contains(int(id)))
            return fail(QStringLiteral("Picture %1 cannot be read.").arg(id));
        pictures_.insert(int(id), image);
    }
    return !xml_.hasError();
}

bool Fp3Reader::read_outline()
{
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("Entry")) {
            xml_.skipCurrentElement();
            continue;
        }
        OutlineEntry entry;
        qint64 page = 0, parent = -1;
        entry.text = text(QStringLiteral("text"));
        if (!read_int(QStringLiteral("page"), page) || !read_int(QStringLiteral("parent"), parent)
            || !read_number(QStringLiteral("y"), entry.y))
            return false;
        // A parent comes before its children, so the entries always form a tree.
        if (parent < -1 || parent >= outline_.size() || page < 0 || page >= max_pages)
            return fail(QStringLiteral("The outline is not a tree."));
        entry.page = int(page);
        entry.parent = int(parent);
        outline_.append(entry);
        // An entry has no children to read; this moves the reader to its end tag.
        xml_.skipCurrentElement();
    }
    return !xml_.hasError();
}

bool Fp3Reader::read_page()
{
    // Checked before a page is read, so at most max_pages pages are kept.
    if (pages_.size() >= max_pages)
        return fail(QStringLiteral("It has more than %1 pages.").arg(max_pages));
    PreparedPage page;
    double width = 0, height = 0;
    if (!read_number(QStringLiteral("width"), width, max_page_side)
        || !read_number(QStringLiteral("height"), height, max_page_side))
        return false;
    // Zero is the preset, so a page missing its width or height fails here.
    if (width <= 0 || height <= 0)
        return fail(QStringLiteral("Page %1 has no paper size.").arg(pages_.size() + 1));
    page.size_mm = QSizeF(width, height);
    double left = 0, top = 0, right = 0, bottom = 0;
    // Each margin is bounded by the side it runs along, so its value lies between minus and plus
    // that side. Example: on a 210 mm wide page, a marginLeft of 250 fails.
    if (!read_number(QStringLiteral("marginLeft"), left, width) || !read_number(QStringLiteral("marginTop"), top, height)
        || !read_number(QStringLiteral("marginRight"), right, width)
        || !read_number(QStringLiteral("marginBottom"), bottom, height))
        return false;
    page.margins_mm = QMarginsF(left, top, right, bottom);
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("Item")) {
            xml_.skipCurrentElement();
            continue;
        }
        PreparedItem item;
        if (!read_item(item))
            return false;
        // An item whose template object is not there paints nothing: it is left out.
        if (item.kind == PreparedItem::Kind::Band || item.object)
            page.items.append(std::move(item));
    }
    if (xml_.hasError())
        return false;
    pages_.append(std::move(page));
    return true;
}

bool Fp3Reader::read_item(PreparedItem& item)
{
    // A missing kind gives an empty string, which matches no name and fails.
    const QString kind = xml_.attributes().value(QStringLiteral("kind")).toString();
    const auto found = std::find_if(kind_names.begin(), kind_names.end(),
                                    [&kind](const char* name) { return kind == QLatin1String(name); });
    if (found == kind_names.end())
        return fail(QStringLiteral("An item is of the unknown kind \"%1\".").arg(kind));
    item.kind = PreparedItem::Kind(found - kind_names.begin());
    // An object attribute that does not split into exactly three parts is ignored, and the item
    // has no object. Non-numeric parts become 0 through toInt.
    const QStringList path = xml_.attributes().value(QStringLiteral("object")).toString().split(QLatin1Char(' '));
    if (path.size() == 3) {
        if (!template_)
            return fail(QStringLiteral("The pages come before the report template."));
        // A path outside the template gives null, and read_page then drops the item unless it is a
        // band.
        item.object = object_at(*template_, {path[0].toInt(), path[1].toInt(), path[2].toInt()});
    }
    item.name = text(QStringLiteral("name"));
    item.text = text(QStringLiteral("text"));
    double x = 0, y = 0, width = 0, height = 0;
    if (!read_number(QStringLiteral("x"), x) || !read_number(QStringLiteral("y"), y)
        || !read_number(QStringLiteral("width"), width) || !read_number(QStringLiteral("height"), height))
        return false;
    item.rect = QRectF(x, y, width, height);
    if (xml_.attributes().hasAttribute(QStringLiteral("picture"))) {
        qint64 id = -1;
        // The picture must already have been read from the Pictures section.
        if (!read_int(QStringLiteral("picture"), id) || !pictures_.contains(int(id)))
            return fail(QStringLiteral("An item shows a picture the file does not hold."));
        item.image = pictures_.value(int(id));
    }
    // Children may come in any order, and unknown ones are skipped. A repeated Font, Frame, Fill
    // or Barcode overwrites the earlier one, while a repeated Lines appends its lines.
    while (xml_.readNextStartElement()) {
        const auto name = xml_.name();
        bool ok = true;
        if (name == QLatin1String("Font")) ok = read_font(item.font);
        else if (name == QLatin1String("Frame")) ok = read_frame(item.frame);
        else if (name == QLatin1String("Fill")) ok = read_fill(item.fill);
        else if (name == QLatin1String("Lines")) ok = read_lines(item.lines);
        else if (name == QLatin1String("Barcode")) ok = read_barcode(item);
        else xml_.skipCurrentElement();
        if (!ok)
            return false;
    }
    return !xml_.hasError();
}

bool Fp3Reader::read_font(FontSpec& font)
{
    // Style and charset go through qint64 locals, preset to the current values, then are narrowed
    // to int.
    qint64 style = font.style, charset = font.charset;
    font.name = text(QStringLiteral("name"));
    // Font height has its own limit of 100000. Attributes left out keep their preset values.
    const bool ok = read_number(QStringLiteral("height"), font.height, 100000) && read_int(QStringLiteral("style"), style)
                    && read_int(QStringLiteral("color"), font.color) && read_int(QStringLiteral("charset"), charset);
    font.style = int(style);
    font.charset = int(charset);
    xml_.skipCurrentElement();
    return ok;
}

bool Fp3Reader::read_frame(FrameSpec& frame)
{
    qint64 typ = frame.typ;
    frame.style = text(QStringLiteral("style"));
    // Only "1" sets the shadow, so a missing attribute clears it.
    frame.drop_shadow = xml_.attributes().value(QStringLiteral("shadow")) == QLatin1String("1");
    const bool ok = read_int(QStringLiteral("typ"), typ) && read_number(QStringLiteral("width"), frame.width, 10000)
                    && read_int(QStringLiteral("color"), frame.color)
                    && read_number(QStringLiteral("shadowWidth"), frame.shadow_width, 10000)
                    && read_int(QStringLiteral("shadowColor"), frame.shadow_color);
    frame.typ = int(typ);
    xml_.skipCurrentElement();
    return ok;
}

bool Fp3Reader::read_fill(FillSpec& fill)
{
    fill.fill_type = text(QStringLiteral("type"));
    fill.style = text(QStringLiteral("style"));
    fill.gradient_style = text(QStringLiteral("gradientStyle"));
    const bool ok = read_int(QStringLiteral("back"), fill.back_color) && read_int(QStringLiteral("fore"), fill.fore_color)
                    && read_int(QStringLiteral("legacy"), fill.legacy_color)
                    && read_int(QStringLiteral("gradientStart"), fill.gradient_start)
                    && read_int(QStringLiteral("gradientEnd"), fill.gradient_end);
    xml_.skipCurrentElement();
    return ok;
}

bool Fp3Reader::read_lines(MemoText& text)
{
    // Line metrics use the default coordinate bound, and missing ones keep the MemoText values.
    if (!read_number(QStringLiteral("height"), text.line_height) || !read_number(QStringLiteral("spacing"), text.line_spacing)
        || !read_number(QStringLiteral("widest"), text.widest_line))
        return false;
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("Line")) {
            xml_.skipCurrentElement();
            continue;
        }
        TextLine line;
        if (!read_line(line))
            return false;
        text.lines.append(std::move(line));
    }
    return !xml_.hasError();
}

bool Fp3Reader::read_line(TextLine& line)
{
    line.text = text(QStringLiteral("text"));
    line.paragraph_end = xml_.attributes().value(QStringLiteral("end")) != QLatin1String("0");
    while (xml_.readNextStartElement()) {
        if (xml_.name() != QLatin1String("Format")) {
            xml_.skipCurrentElement();
            continue;
        }
        qint64 start = 0, length = 0, weight = 0;
        if (!read_int(QStringLiteral("start"), start) || !read_int(QStringLiteral("length"), length))
            return false;
        // Ranges must lie within the line's text, counted in UTF-16 units. Example: start 3 with
        // length 4 on a 6-unit line fails.
        if (start < 0 || length < 0 || start + length > line.text.size())
            return fail(QStringLiteral("A text format lies outside its line."));
        QTextLayout::FormatRange range;
        range.start = int(start);
        range.length = int(length);
        const QXmlStreamAttributes a = xml_.attributes();
        if (a.hasAttribute(QStringLiteral("weight"))) {
            if (!read_int(QStringLiteral("weight"), weight))
                return false;
            // Weight is clamped to 1 to 1000, the range QFont weights take.
            range.format.setFontWeight(int(std::clamp<qint64>(weight, 1, 1000)));
        }
        if (a.hasAttribute(QStringLiteral("italic")))
            range.format.setFontItalic(a.value(QStringLiteral("italic")) == QLatin1String("1"));
        if (a.hasAttribute(QStringLiteral("underline")))
            range.format.setFontUnderline(a.value(QStringLiteral("underline")) == QLatin1String("1"));
        if (a.hasAttribute(QStringLiteral("strikeOut")))
            range.format.setFontStrikeOut(a.value(QStringLiteral("strikeOut")) == QLatin1String("1"));
        if (a.hasAttribute(QStringLiteral("color")))
            range.format.setForeground(QColor::fromString(a.value(QStringLiteral("color"))));
        line.formats.append(range);
        xml_.skipCurrentElement();
    }
    return !xml_.hasError();
}

bool Fp3Reader::read_barcode(PreparedItem& item)
{
    auto symbol = std::make_shared<BarcodeSymbol>();
    symbol->ok = xml_.attributes().value(QStringLiteral("ok")) == QLatin1String("1");
    symbol->error = text(QStringLiteral("error"));
    symbol->two_dimensional = xml_.attributes().value(QStringLiteral("twoDimensional")) == QLatin1String("1");
    double width = 0, height = 0;
    if (!read_number(QStringLiteral("width"), width) || !read_number(QStringLiteral("height"), height))
        return false;
    symbol->size = QSizeF(width, height);
    // A symbol that failed to encode may have no size, but one marked ok must have a positive
    // width and height.
    if (symbol->ok && (width <= 0 || height <= 0))
        return fail(QStringLiteral("A barcode has no size."));
    const QStringList numbers = xml_.attributes().value(QStringLiteral("bars")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Bars come in groups of four numbers, so a count that is not a multiple of four fails. Empty
    // parts from repeated spaces are skipped first.
    if (numbers.size() % 4 != 0)
        return fail(QStringLiteral("A barcode's bars are incomplete."));
    for (qsizetype i = 0; i < numbers.size(); i += 4) {
        std::array<double, 4> v{};
        for (size_t k = 0; k < v.size(); ++k) {
            bool ok = false;
            v[k] = numbers[i + qsizetype(k)].toDouble(&ok);
            // Each bar number must parse, be finite, and lie within the coordinate bound.
            if (!ok || !std::isfinite(v[k]) || std::fabs(v[k]) > max_coordinate)
                return fail(QStringLiteral("A barcode's bars cannot be read."));
        }
        symbol->bars.append(QRectF(v[0], v[1], v[2], v[3]));
    }
    // The symbol is attached only once every bar has been read, so a failure leaves the item with
    // no barcode.
    item.barcode = std::move(symbol);
    xml_.skipCurrentElement();
    return true;
}

}  // namespace

// Reads from memory with no size limit. read_prepared_report applies max_file_size for files.
PreparedReadResult read_prepared_report_bytes(const QByteArray& bytes)
{
    Fp3Reader reader(bytes);
    return reader.read();
}

PreparedReadResult read_prepared_report(const QString& path)
{
    PreparedReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString());
        return result;
    }
    // The size is checked before readAll, so a huge file is never loaded.
    if (file.size() > max_file_size) {
        result.error = QStringLiteral("The file %1 is too large to be a prepared report.").arg(path);
        return result;
    }
    return read_prepared_report_bytes(file.readAll());
}

}  // namespace qurlex::report
