/*
 * Builds and paints the designer's view of a template page. design_items walks each band's objects
 * in file order and then the page's own objects, takes each rect from ref_rect and hands it to
 * design_item. design_item resolves font, frame and fill (a named style overrides all three), then
 * by object kind lays out text lines, loads a picture, encodes a barcode or sets a placeholder
 * label. DesignResources is passed through and keeps decoded embedded pictures and encoded
 * barcodes between redraws. paint_design_item draws through the engine's paint_item, or as a
 * hatched labelled box when a placeholder is set; paint_design_band and paint_design_outline add
 * the band tint, the caption strip and dotted outlines.
 */
#include "reportwindows/DesignerPaint.h"

#include "report/ReportStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace qurlex::report {

namespace {

// The font comes from the nearest owner whose parent_font is off: the object, else its band, else
// the page. A page object has a null band and goes straight to the page. A style the object names,
// matched without regard to case, replaces font, frame and fill together; a name that matches no
// style keeps the resolved values.
void resolve_look(PreparedItem& item, const ReportTemplate& report, const ReportPage& page, const ReportBand* band,
                  const ReportObject& o) {
    item.font = !o.parent_font ? o.font : band && !band->parent_font ? band->font : page.font;
    item.frame = o.frame;
    item.fill = o.fill;
    if (o.style_name.isEmpty()) return;
    for (const ReportStyle& s : report.styles)
        if (s.name.compare(o.style_name, Qt::CaseInsensitive) == 0) {
            item.font = s.font, item.frame = s.frame, item.fill = s.fill;
            return;
        }
}

void lay_out_text(PreparedItem& item, const ReportObject& o) {
    item.kind = PreparedItem::Kind::Memo;
    item.text = o.text;
    const RichText rich = o.allow_html_tags ? parse_html_tags(o.text) : RichText{o.text, {}};
    // Rotation is rounded to quarter turns and masked to 0..3, e.g. 270 gives 3 and -90 gives -1 &
    // 3 = 3. For quarters 1 and 3 the text runs along the rect's height, so it wraps to the
    // height; gap_x is taken off both sides.
    const int quarter = int(std::lround(o.rotation / 90.0)) & 3;
    const double box_width = (quarter == 1 || quarter == 3) ? item.rect.height() : item.rect.width();
    item.lines = layout_memo_text(rich, item.font, box_width - 2 * o.gap_x, o.word_wrap, o.line_spacing);
}

// Any '[' makes the text count as an expression, even when the bracket is plain text.
bool is_expression(const QString& text) { return text.contains(QLatin1Char('[')); }

// Empty unless both a dataset and a field are set, so callers treat an empty result as "not
// bound".
QString bound_field(const ReportObject& o) {
    const QString dataset = effective_dataset_name(o.dataset_name, o.dataset);
    return dataset.isEmpty() || o.data_field.isEmpty() ? QString() : field_expression(dataset, o.data_field);
}

// A file link takes precedence over embedded data. A link that is an expression is never loaded,
// so its image stays null and the link text becomes the placeholder. Embedded data is decoded once
// per distinct data string, and the result is cached even when it decodes to a null image. Without
// an image, the placeholder shows the bound field expression or "Picture".
void load_picture(DesignItem& d, const ReportObject& o, DesignResources& resources) {
    d.item.kind = PreparedItem::Kind::Picture;
    if (!o.file_link.trimmed().isEmpty()) {
        if (!is_expression(o.file_link)) d.item.image = resources.pictures.load(o.file_link, resources.base_dir);
        if (d.item.image.isNull()) d.placeholder = o.file_link;
        return;
    }
    if (!o.picture_data.isEmpty()) {
        auto it = resources.embedded.constFind(o.picture_data);
        if (it == resources.embedded.cend())
            it = resources.embedded.insert(o.picture_data, decode_embedded_picture(o.picture_data));
        d.item.image = *it;
    }
    if (d.item.image.isNull()) {
        const QString field = bound_field(o);
        d.placeholder = field.isEmpty() ? QStringLiteral("Picture") : field;
    }
}

// Barcodes show their own data when it is plain, else sample digits, as the printed code would.
void encode_design_barcode(DesignItem& d, const ReportObject& o, DesignResources& resources) {
    d.item.kind = PreparedItem::Kind::Barcode;
    QStringList candidates;
    // The object's own text is tried only when there is no expression, the text is non-empty, has
    // no '[' and no field is bound. The two sample digit strings follow it, and the first
    // candidate that encodes wins. Every attempt is cached under bar type, newline, data, failures
    // included, so a failed encoding is not repeated on the next redraw.
    if (o.expression.trimmed().isEmpty() && !o.text.isEmpty() && !is_expression(o.text) && bound_field(o).isEmpty())
        candidates.append(o.text);
    candidates << QStringLiteral("12345678") << QStringLiteral("123456789012");
    for (const QString& data : candidates) {
        const QString key = o.bar_type + QLatin1Char('\n') + data;
        auto it = resources.barcodes.constFind(key);
        if (it == resources.barcodes.cend())
            it = resources.barcodes.insert(key, std::make_shared<const BarcodeSymbol>(encode_barcode(o.bar_type, data)));
        if (!(*it)->ok) continue;
        d.item.barcode = *it;
        d.item.text = data;
        // Only 1D barcodes get text lines, laid out unwrapped across the rect width.
        if (o.show_text && o.kind == ObjectKind::Barcode)
            d.item.lines = layout_memo_text(RichText{data, {}}, d.item.font, d.item.rect.width(), false, 0);
        return;
    }
    // When no candidate encodes, the bar type name, or "Barcode" when it is empty, labels the
    // placeholder.
    d.placeholder = o.bar_type.isEmpty() ? QStringLiteral("Barcode") : o.bar_type;
}

// One tint per band family; every kind not listed falls to grey.
QColor band_color(BandKind kind) {
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::PageHeader:
    case BandKind::ColumnHeader:
    case BandKind::Overlay: return QColor(74, 124, 186);
    case BandKind::ReportSummary:
    case BandKind::PageFooter:
    case BandKind::ColumnFooter: return QColor(92, 112, 150);
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData:
    case BandKind::DataBand4:
    case BandKind::DataBand5:
    case BandKind::DataBand6: return QColor(214, 134, 38);
    case BandKind::Header:
    case BandKind::Footer:
    case BandKind::GroupHeader:
    case BandKind::GroupFooter: return QColor(70, 150, 90);
    default: return QColor(128, 128, 128);
    }
}

}  // namespace

DesignItem design_item(const ReportTemplate& report, const DesignerRef& ref, const QRectF& rect,
                       DesignResources& resources) {
    DesignItem d;
    d.ref = ref;
    const ReportPage* page = designer_page(report, ref);
    const ReportObject* o = designer_object(report, ref);
    // A ref to a band, the page or an index out of range yields an item with a null object, which
    // both painters skip.
    if (!page || !o) return d;
    PreparedItem& item = d.item;
    item.object = o;
    item.name = o->name;
    item.rect = rect;
    resolve_look(item, report, *page, designer_band(report, ref), *o);
    switch (o->kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo: lay_out_text(item, *o); break;
    case ObjectKind::Picture: load_picture(d, *o, resources); break;
    case ObjectKind::Line: item.kind = PreparedItem::Kind::Line; break;
    case ObjectKind::Shape: item.kind = PreparedItem::Kind::Shape; break;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D: encode_design_barcode(d, *o, resources); break;
    case ObjectKind::Gradient: item.kind = PreparedItem::Kind::Gradient; break;
    case ObjectKind::Other: d.placeholder = o->class_name; break;
    }
    return d;
}

QList<DesignItem> design_items(const ReportTemplate& report, int page_index, DesignResources& resources) {
    QList<DesignItem> items;
    const ReportPage* page = designer_page(report, {page_index, -1, -1});
    if (!page) return items;
    for (int b = 0; b < page->bands.size(); ++b)
        for (int o = 0; o < page->bands[b].objects.size(); ++o) {
            const DesignerRef ref{page_index, b, o};
            items.append(design_item(report, ref, ref_rect(report, ref), resources));
        }
    for (int o = 0; o < page->objects.size(); ++o) {
        const DesignerRef ref{page_index, -1, o};
        items.append(design_item(report, ref, ref_rect(report, ref), resources));
    }
    return items;
}

void paint_design_item(QPainter& painter, const DesignItem& d, bool fmx) {
    if (!d.item.object) return;
    // Without a placeholder the object is drawn exactly as the engine prints it.
    if (d.placeholder.isEmpty()) {
        paint_item(painter, d.item, fmx);
        return;
    }
    const QRectF r = d.item.rect.normalized();
    painter.save();
    // A picture gets a placeholder only when its image is null, so this pass draws just its fill
    // and frame under the hatched box.
    if (d.item.kind == PreparedItem::Kind::Picture) {
        PreparedItem frame_only = d.item;  // fill and frame as printed, the picture stands in
        paint_item(painter, frame_only, fmx);
    }
    // A pen width of 0 is cosmetic in Qt: one device pixel at any zoom.
    painter.setPen(QPen(QColor(150, 150, 150), 0, Qt::DashLine));
    painter.setBrush(QBrush(QColor(200, 200, 200, 60), Qt::BDiagPattern));
    painter.drawRect(r);
    // Built at the device's logical dpi (96 without a device), then fixed to 11 pixels whatever
    // the report font size.
    QFont font = make_report_font(FontSpec{}, painter.device() ? painter.device()->logicalDpiY() : 96);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(90, 90, 90));
    painter.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, d.placeholder);
    painter.restore();
}

void paint_design_band(QPainter& painter, const ReportPage& page, const ReportBand& band, bool fmx) {
    const QRectF body = band_rect(page, band);
    const QColor color = band_color(band.kind);
    painter.save();
    // A faint tint (alpha 14) goes under the band's own fill and frame, then a dashed outline goes
    // on top. The caption strip sits band_caption_height above the body top, inside the band_gap,
    // so it lies outside band_rect.
    painter.fillRect(body, QColor(color.red(), color.green(), color.blue(), 14));
    PreparedItem background;
    background.kind = PreparedItem::Kind::Band;
    background.rect = body;
    background.frame = band.frame;
    background.fill = band.fill;
    paint_item(painter, background, fmx);
    painter.setPen(QPen(color.lighter(130), 0, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(body);
    const QRectF caption(body.left(), body.top() - band_caption_height, body.width(), band_caption_height);
    QLinearGradient shade(caption.topLeft(), caption.bottomLeft());
    shade.setColorAt(0, color.lighter(125));
    shade.setColorAt(1, color);
    painter.fillRect(caption, shade);
    QFont font = make_report_font(FontSpec{}, painter.device() ? painter.device()->logicalDpiY() : 96);
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, band_caption(band));
    painter.restore();
}

void paint_design_outline(QPainter& painter, const DesignItem& d) {
    const ReportObject* o = d.item.object;
    // No outline for lines, for placeholders (already boxed), for shapes and gradients, or when
    // frame.typ is 15, which has all four side bits (1, 2, 4, 8) set so the frame itself already
    // shows the edges.
    if (!o || o->kind == ObjectKind::Line || !d.placeholder.isEmpty()) return;
    if (o->kind == ObjectKind::Shape || o->kind == ObjectKind::Gradient) return;
    if (d.item.frame.typ == 15) return;
    painter.save();
    painter.setPen(QPen(QColor(160, 160, 160), 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(d.item.rect.normalized());
    painter.restore();
}

QString band_caption(const ReportBand& band) {
    // For example "Master Data: MasterData1  —  Tool Table". A dataset takes precedence over a
    // condition, and " (hidden)" is added for invisible bands.
    QString caption = band_title(band.kind) + QStringLiteral(": ") + band.name;
    const QString dataset = effective_dataset_name(band.dataset_name, band.dataset);
    if (!dataset.isEmpty()) caption += QStringLiteral("  \u2014  ") + dataset;
    else if (!band.condition.isEmpty()) caption += QStringLiteral("  \u2014  ") + band.condition;
    if (!band.visible) caption += QStringLiteral("  (hidden)");
    return caption;
}

}  // namespace qurlex::report
