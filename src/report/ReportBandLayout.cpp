// Laying out one band: each object's content (text, picture, barcode), stretching to the text,
// shifting the objects below a grown one, the band's final height, and splitting a band that
// does not fit on one page.

#include "report/Fr3Properties.h"
#include "report/ReportRun.h"
#include "report/ReportStyle.h"

#include <numeric>
#include <vector>

namespace qurlex::report {

namespace {

constexpr double epsilon = 0.01;
// Text may run this far past a memo's inner width before a line is broken. Templates are sized to
// the text on the designing machine, whose font metrics differ from ours by fractions of a pixel;
// a label that measures a little wider here must not lose its last word below the box.
constexpr double wrap_slack_px = 1;

PreparedItem::Kind item_kind(ObjectKind kind, bool& drawn) {
    drawn = true;
    switch (kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo: return PreparedItem::Kind::Memo;
    case ObjectKind::Picture: return PreparedItem::Kind::Picture;
    case ObjectKind::Line: return PreparedItem::Kind::Line;
    case ObjectKind::Shape: return PreparedItem::Kind::Shape;
    case ObjectKind::Barcode:
    case ObjectKind::Barcode2D: return PreparedItem::Kind::Barcode;
    case ObjectKind::Gradient: return PreparedItem::Kind::Gradient;
    case ObjectKind::Other: break;
    }
    drawn = false;
    return PreparedItem::Kind::Memo;
}

bool overlaps_horizontally(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() - epsilon && b.left() < a.right() - epsilon;
}

// How far each item moves down when the items above it grow by `growth`: an item follows every item
// that lies wholly above it (with smWhenOverlapped only those beside it), so the distances of the
// template stay. `rects` are the places before growing.
QList<double> shifts_below(const QList<PreparedItem>& items, const QList<QRectF>& rects, const QList<double>& growth) {
    QList<double> shift(items.size(), 0.0);
    QList<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rects[a].top() < rects[b].top(); });
    for (int k = 0; k < order.size(); ++k) {
        const int i = order[k];
        const ShiftMode mode = items[i].object ? items[i].object->shift_mode : ShiftMode::DontShift;
        if (mode == ShiftMode::DontShift) continue;
        for (int m = 0; m < k; ++m) {
            const int j = order[m];
            if (rects[j].bottom() > rects[i].top() + epsilon) continue;
            if (mode == ShiftMode::WhenOverlapped && !overlaps_horizontally(rects[i], rects[j])) continue;
            shift[i] = std::max(shift[i], shift[j] + growth[j]);
        }
    }
    return shift;
}

QString extra_value(const ReportObject& o, const QString& name) {
    for (const auto& a : o.extra)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0) return a.value;
    return {};
}

// The text a two-dimensional barcode keeps in `HexData`: UTF-16LE, written as hex digits.
QString hex_data_text(const ReportObject& o) {
    const QByteArray bytes = QByteArray::fromHex(extra_value(o, QStringLiteral("HexData")).toLatin1());
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(quint8(bytes[2 * i]) | quint8(bytes[2 * i + 1]) << 8));
    return text;
}

}  // namespace

// Where each object of an area `width` x `height` (a band, or the page's printable area) stands
// once its `Align` is applied. An object aligned left moves left until it meets an object standing
// beside it (at the same height, wholly to its left as designed) or the edge; one aligned right
// likewise to the right; one aligned to the width fills the room between its neighbours. So
// side-by-side captions keep their order instead of piling up at the edge, as the designer saved
// them. Left-aligned objects are placed from the left edge inwards, right-aligned ones from the
// right edge, so each meets its neighbour's new place.
QList<QRectF> aligned_places(const QList<ReportObject>& objects, double width, double height) {
    QList<QRectF> design, places;
    for (const ReportObject& o : objects) design.append(QRectF(o.left, o.top, o.width, o.height));
    places = design;
    const auto beside = [&](int i, int j) {
        return j != i && objects[j].visible && design[i].top() < design[j].bottom() - epsilon &&
               design[j].top() < design[i].bottom() - epsilon;
    };
    const auto left_limit = [&](int i) {
        double x = 0;
        for (int j = 0; j < objects.size(); ++j)
            if (beside(i, j) && design[j].right() <= design[i].left() + epsilon) x = std::max(x, places[j].right());
        return x;
    };
    const auto right_limit = [&](int i) {
        double x = width;
        for (int j = 0; j < objects.size(); ++j)
            if (beside(i, j) && design[j].left() >= design[i].right() - epsilon) x = std::min(x, places[j].left());
        return x;
    };
    QList<int> order(objects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return design[a].left() < design[b].left(); });
    for (const int i : order)
        if (objects[i].align == ObjectAlign::Left) places[i].moveLeft(left_limit(i));
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (objects[*it].align == ObjectAlign::Right) places[*it].moveRight(right_limit(*it));
    for (int i = 0; i < objects.size(); ++i) {
        switch (objects[i].align) {
        case ObjectAlign::Center: places[i].moveLeft((width - design[i].width()) / 2); break;
        case ObjectAlign::Width:
        case ObjectAlign::Client: {
            const double left = left_limit(i);
            places[i].setLeft(left);
            places[i].setRight(std::max(left, right_limit(i)));
            break;
        }
        case ObjectAlign::Bottom: places[i].moveTop(height - design[i].height()); break;
        default: break;
        }
        if (objects[i].align == ObjectAlign::Client) places[i].setTop(0), places[i].setHeight(height);
    }
    return places;
}

void ReportRun::resolve_style(PreparedItem& item, const ReportObject& o, const ReportBand& band) const {
    const FontSpec& page_font = plan_ ? plan_->page->font : FontSpec{};
    item.font = !o.parent_font ? o.font : band.parent_font ? page_font : band.font;
    item.frame = o.frame;
    item.fill = o.fill;
    if (o.style_name.isEmpty()) return;
    for (const ReportStyle& s : report_->styles)
        if (s.name.compare(o.style_name, Qt::CaseInsensitive) == 0) {
            item.font = s.font;
            item.frame = s.frame;
            item.fill = s.fill;
            return;
        }
}

// A highlight changes the look of a memo while its condition holds (zebra rows, warnings).
void ReportRun::apply_highlight(PreparedItem& item, const ReportObject& o) {
    const QString condition = extra_value(o, QStringLiteral("Highlight.Condition"));
    if (condition.trimmed().isEmpty() || !eval(condition, o.name).to_bool()) return;
    bool apply_font = true, apply_fill = true, visible = true;
    read_fr3_bool(extra_value(o, QStringLiteral("Highlight.ApplyFont")), apply_font);
    read_fr3_bool(extra_value(o, QStringLiteral("Highlight.ApplyFill")), apply_fill);
    read_fr3_bool(extra_value(o, QStringLiteral("Highlight.Visible")), visible);
    if (!visible) item.lines = {};
    for (const auto& a : o.extra) {
        double number = 0;
        if (apply_font && a.name == QLatin1String("Highlight.Font.Color")) item.font.color = a.value.toLongLong();
        else if (apply_font && a.name == QLatin1String("Highlight.Font.Style")) item.font.style = a.value.toInt();
        else if (apply_font && a.name == QLatin1String("Highlight.Font.Name")) item.font.name = a.value;
        else if (apply_font && a.name == QLatin1String("Highlight.Font.Height") && read_fr3_double(a.value, number))
            item.font.height = number;
        else if (apply_fill && (a.name == QLatin1String("Highlight.Fill.BackColor") || a.name == QLatin1String("Highlight.Color")))
            item.fill.back_color = a.value.toLongLong();
    }
}

void ReportRun::fill_memo(PreparedItem& item, const ReportObject& o, const ReportBand& band) {
    const bool bound = !o.data_field.isEmpty() && !effective_dataset_name(o.dataset_name, o.dataset).isEmpty();
    const int quarter = int(std::lround(o.rotation / 90.0)) & 3;
    // The page count can be put in after the run only where the text's size moves nothing: a
    // plain text, neither rotated nor sized to its text, in a band that does not grow with it.
    QList<std::pair<qsizetype, qsizetype>> page_count;
    const bool count_later = !o.allow_html_tags && quarter == 0 && !o.auto_width && !band.stretched;
    item.text = bound                 ? object_value_text(o)
              : o.allow_expressions ? expand_text(o, o.text, count_later ? &page_count : nullptr)
                                    : o.text;
    apply_highlight(item, o);
    const RichText rich = o.allow_html_tags ? parse_html_tags(item.text) : RichText{item.text, {}};
    const double box_width = (quarter == 1 || quarter == 3) ? item.rect.height() : item.rect.width();
    if (o.auto_width && quarter == 0) {
        fit_width_to_text(item, o, rich);
        return;
    }
    const double width = box_width - 2 * o.gap_x + wrap_slack_px;
    item.lines = layout_memo_text(rich, item.font, width, o.word_wrap, o.line_spacing);
    if (!page_count.isEmpty()) item.page_count = std::make_shared<const PageCountSlots>(PageCountSlots{page_count, width});
}

bool ReportRun::fill_in_page_count() {
    if (total_pages_ != 0 || page_count_reads_ != page_count_slots_) return false;
    const QString count = ReportValue::of_number(double(pages_.size())).to_text();
    struct Filled {
        PreparedItem* item;
        QString text;
        MemoText lines;
    };
    std::vector<Filled> filled;
    for (PreparedPage& page : pages_) {
        for (PreparedItem& item : page.items) {
            if (!item.page_count) continue;
            const PageCountSlots& places = *item.page_count;
            const ReportObject& o = *item.object;
            QString text = item.text;
            for (auto at = places.at.crbegin(); at != places.at.crend(); ++at) text.replace(at->first, at->second, count);
            const MemoText before = layout_memo_text({item.text, {}}, item.font, places.width, o.word_wrap, o.line_spacing);
            MemoText after = layout_memo_text({text, {}}, item.font, places.width, o.word_wrap, o.line_spacing);
            // A memo split over two pages, hidden by its highlight, or whose lines would break
            // elsewhere with the count in is not filled in.
            if (item.lines.lines.size() != before.lines.size() || after.lines.size() != before.lines.size() ||
                after.height() != before.height())
                return false;
            filled.push_back({&item, std::move(text), std::move(after)});
        }
    }
    for (Filled& f : filled) {
        f.item->text = std::move(f.text);
        f.item->lines = std::move(f.lines);
    }
    for (PreparedPage& page : pages_)
        for (PreparedItem& item : page.items) item.page_count.reset();
    return true;
}

// AutoWidth: the box takes the width of its longest line as written (never wrapped to the design
// width, which may be 0), and keeps its right edge when the text is right-aligned, its centre when
// centred.
void ReportRun::fit_width_to_text(PreparedItem& item, const ReportObject& o, const RichText& rich) {
    item.lines = layout_memo_text(rich, item.font, 0, false, o.line_spacing);
    const double width = item.lines.widest_line + 2 * o.gap_x + 1;
    const double right = item.rect.right(), centre = item.rect.center().x();
    item.rect.setWidth(width);
    if (o.h_align == HAlign::Right) item.rect.moveRight(right);
    else if (o.h_align == HAlign::Center) item.rect.moveLeft(centre - width / 2);
}

void ReportRun::fill_picture(PreparedItem& item, const ReportObject& o) {
    if (!o.file_link.trimmed().isEmpty()) {
        item.image = pictures_.load(expand_text(o, o.file_link), options_.base_dir);
        return;
    }
    if (!o.data_field.isEmpty() && !effective_dataset_name(o.dataset_name, o.dataset).isEmpty()) {
        // This program's datasets hold text: a picture field holds the picture's file name.
        item.image = pictures_.load(object_value_text(o), options_.base_dir);
        return;
    }
    if (o.picture_data.isEmpty()) return;
    const auto it = embedded_.constFind(&o);
    item.image = it != embedded_.cend() ? *it : embedded_.insert(&o, decode_embedded_picture(o.picture_data)).value();
}

void ReportRun::fill_barcode(PreparedItem& item, const ReportObject& o) {
    const bool bound = !o.data_field.isEmpty() && !effective_dataset_name(o.dataset_name, o.dataset).isEmpty();
    item.text = !o.expression.trimmed().isEmpty() ? eval(o.expression, o.name).to_text()
              : bound ? object_value_text(o) : expand_text(o, o.text);
    if (item.text.isEmpty() && o.expression.trimmed().isEmpty() && !bound) item.text = hex_data_text(o);
    const QString key = o.bar_type + QLatin1Char('\n') + item.text;
    auto it = barcodes_.constFind(key);
    if (it == barcodes_.cend())
        it = barcodes_.insert(key, std::make_shared<const BarcodeSymbol>(encode_barcode(o.bar_type, item.text)));
    item.barcode = *it;
    if (!item.barcode->ok && !item.text.isEmpty())
        warn(QStringLiteral("%1: the barcode cannot show \"%2\" (%3)").arg(o.name, item.text, item.barcode->error));
    if (o.show_text && item.barcode->ok && o.kind == ObjectKind::Barcode)
        item.lines = layout_memo_text(RichText{item.text, {}}, item.font, item.rect.width(), false, 0);
}

bool ReportRun::lay_out_object(const ReportObject& o, const ReportBand& band, const QRectF& place, PreparedItem& item) {
    bool drawn = false;
    item = PreparedItem{};
    item.kind = item_kind(o.kind, drawn);
    if (!drawn || !o.visible || !o.printable) return false;
    item.object = &o;
    item.name = o.name;
    item.rect = place;
    resolve_style(item, o, band);
    if (item.kind == PreparedItem::Kind::Memo) fill_memo(item, o, band);
    else if (item.kind == PreparedItem::Kind::Picture) fill_picture(item, o);
    else if (item.kind == PreparedItem::Kind::Barcode) fill_barcode(item, o);
    return true;
}

LaidOutBand ReportRun::layout_band(const ReportBand& band) {
    const ReportBand* outer = band_in_layout_;
    band_in_layout_ = &band;
    LaidOutBand out{&band, band.height, {}};
    QList<PreparedItem> items;
    PreparedItem item;
    const QList<QRectF> places = aligned_places(band.objects, band.width, band.height);
    for (qsizetype k = 0; k < band.objects.size(); ++k)
        if (lay_out_object(band.objects[k], band, places[k], item)) items.append(std::move(item));
    if (band.stretched && !items.isEmpty()) {
        // Grow memos to their text, then move down what lies below a grown object.
        QList<double> growth;
        QList<QRectF> rects;
        for (const PreparedItem& i : items) {
            const ReportObject& o = *i.object;
            const double needed = i.lines.height() + 2 * o.gap_y;
            const bool grows = i.kind == PreparedItem::Kind::Memo && o.stretch_mode == StretchMode::ActualHeight;
            growth.append(grows ? std::max(0.0, needed - i.rect.height()) : 0.0);
            rects.append(i.rect);
        }
        const QList<double> shift = shifts_below(items, rects, growth);
        double bottom = 0;
        for (int i = 0; i < items.size(); ++i) {
            items[i].rect.translate(0, shift[i]);
            items[i].rect.setHeight(items[i].rect.height() + growth[i]);
            bottom = std::max(bottom, std::max(items[i].rect.top(), items[i].rect.bottom()));
        }
        out.height = bottom;
    }
    for (PreparedItem& i : items) {
        if (i.object->stretch_mode == StretchMode::MaxHeight) i.rect.setHeight(out.height - i.rect.top());
        if (i.object->align == ObjectAlign::Client) i.rect.setHeight(out.height);
        if (i.object->align == ObjectAlign::Bottom) i.rect.moveTop(out.height - i.rect.height());
    }
    if (fill_color(band.fill, report_->is_fmx).isValid() || band.frame.typ != 0 || band.frame.drop_shadow) {
        PreparedItem background;
        background.kind = PreparedItem::Kind::Band;
        background.name = band.name;
        background.rect = QRectF(0, 0, band.width, out.height);
        background.frame = band.frame;
        background.fill = band.fill;
        out.items.append(background);
    }
    out.items.append(std::move(items));
    band_in_layout_ = outer;
    return out;
}

std::pair<LaidOutBand, LaidOutBand> ReportRun::split(const LaidOutBand& band, double at) const {
    LaidOutBand head{band.band, std::max(0.0, at), {}};
    LaidOutBand rest{band.band, 0, {}};
    QList<PreparedItem> backgrounds;
    QList<PreparedItem> moved_items;
    QList<QRectF> natural;  // where each moved item would stand if the band were only cut at `at`
    QList<double> pushed;   // how much lower its bottom came to stand than that
    for (const PreparedItem& item : band.items) {
        const QRectF r = item.rect.normalized();
        if (item.kind == PreparedItem::Kind::Band) {
            PreparedItem top = item;
            top.rect.setHeight(at);
            head.items.append(top);
            backgrounds.append(item);
            continue;
        }
        if (r.bottom() <= at + epsilon) {
            head.items.append(item);
            continue;
        }
        PreparedItem moved = item;
        const bool memo = item.kind == PreparedItem::Kind::Memo && item.object->rotation == 0 && item.lines.line_height > 0;
        if (memo && r.top() < at) {
            // The lines that fit stay; the others continue at the top of the next page.
            const double gap = item.object->gap_y;
            const int fit = std::max(0, item.lines.lines_in(at - r.top() - gap));
            if (fit > 0) {
                PreparedItem first = item;
                first.lines.lines = item.lines.lines.mid(0, fit);
                first.rect.setBottom(at);
                head.items.append(first);
                moved.lines.lines = item.lines.lines.mid(fit);
            }
            moved.rect = QRectF(r.left(), 0, r.width(),
                                std::max(r.bottom() - at, moved.lines.height() + 2 * gap));
        } else {
            moved.rect.translate(0, -std::min(at, r.top()));
        }
        natural.append(r.translated(0, -at));
        pushed.append(std::max(0.0, moved.rect.normalized().bottom() - (r.bottom() - at)));
        moved_items.append(moved);
    }
    // What goes on below a continued memo (or an object carried over whole) keeps its distance to it.
    const QList<double> shift = shifts_below(moved_items, natural, pushed);
    for (qsizetype i = 0; i < moved_items.size(); ++i) {
        moved_items[i].rect.translate(0, shift[i]);
        rest.height = std::max(rest.height, moved_items[i].rect.normalized().bottom());
    }
    rest.height = std::max(rest.height, band.height - at);
    for (PreparedItem& background : backgrounds) {
        background.rect = QRectF(background.rect.left(), 0, background.rect.width(), rest.height);
        rest.items.append(background);
    }
    rest.items.append(moved_items);
    const bool head_has_content = std::any_of(head.items.cbegin(), head.items.cend(),
                                              [](const PreparedItem& i) { return i.kind != PreparedItem::Kind::Band; });
    if (!head_has_content) head.items.clear();
    return {head, rest};
}

}  // namespace qurlex::report
