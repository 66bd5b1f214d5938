#include "report/ReportText.h"

#include "report/ReportStyle.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextOption>

namespace qurlex::report {

namespace {

// Text is measured on a 96-dpi image, so a font of n pixels measures n units.
QPaintDevice* reference_device() {
    static QImage image = [] {
        QImage i(4, 4, QImage::Format_ARGB32_Premultiplied);
        i.setDotsPerMeterX(3780);  // 96 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &image;
}

QTextOption text_option(Qt::Alignment align) {
    QTextOption option(align);
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QList<QTextLayout::FormatRange> formats_within(const QList<QTextLayout::FormatRange>& formats, int start, int length) {
    QList<QTextLayout::FormatRange> out;
    for (const auto& f : formats) {
        const int from = std::max(f.start, start);
        const int to = std::min(f.start + f.length, start + length);
        if (to > from) out.append({from - start, to - from, f.format});
    }
    return out;
}

void add_paragraph(MemoText& out, const QString& paragraph, const QList<QTextLayout::FormatRange>& formats,
                   const QFont& font, double width, bool word_wrap) {
    if (paragraph.isEmpty()) {
        out.lines.append({QString(), {}, true});
        return;
    }
    QTextLayout layout(paragraph, font, reference_device());
    layout.setTextOption(text_option(Qt::AlignLeft));
    layout.setFormats(QList<QTextLayout::FormatRange>(formats));
    layout.beginLayout();
    const int first = int(out.lines.size());
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (word_wrap) line.setLineWidth(std::max(1.0, width));
        else line.setNumColumns(int(paragraph.size()));
        QString text = paragraph.mid(line.textStart(), line.textLength());
        const int length = int(text.size());
        while (!text.isEmpty() && text.back().isSpace() && line.textStart() + length < paragraph.size()) text.chop(1);
        out.lines.append({text, formats_within(formats, line.textStart(), int(text.size())), false});
        out.widest_line = std::max(out.widest_line, line.naturalTextWidth());
    }
    layout.endLayout();
    if (int(out.lines.size()) > first) out.lines.last().paragraph_end = true;
}

}  // namespace

RichText parse_html_tags(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<(/?)(b|i|u|s|sub|sup|br|font)(\\s[^>]*)?/?>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression color_attr(QStringLiteral("color\\s*=\\s*\"?(#?\\w+)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    RichText out;
    struct Open { QString tag; int start; QTextCharFormat format; };
    QList<Open> open;
    qsizetype i = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out.text += text.mid(i, m.capturedStart() - i);
        i = m.capturedEnd();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("br")) {
            out.text += QStringLiteral("\r\n");
            continue;
        }
        if (m.captured(1).isEmpty()) {
            QTextCharFormat f;
            if (name == QLatin1String("b")) f.setFontWeight(QFont::Bold);
            else if (name == QLatin1String("i")) f.setFontItalic(true);
            else if (name == QLatin1String("u")) f.setFontUnderline(true);
            else if (name == QLatin1String("s")) f.setFontStrikeOut(true);
            else if (name == QLatin1String("font")) {
                const auto c = color_attr.match(m.captured(3));
                if (c.hasMatch() && QColor::isValidColorName(c.captured(1))) f.setForeground(QColor(c.captured(1)));
            }
            open.append({name, int(out.text.size()), f});
            continue;
        }
        for (qsizetype k = open.size() - 1; k >= 0; --k)
            if (open[k].tag == name) {
                out.formats.append({open[k].start, int(out.text.size()) - open[k].start, open[k].format});
                open.removeAt(k);
                break;
            }
    }
    out.text += text.mid(i);
    for (const auto& o : open) out.formats.append({o.start, int(out.text.size()) - o.start, o.format});
    out.text.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&nbsp;"), QString(QChar(0xA0))).replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

MemoText layout_memo_text(const RichText& text, const FontSpec& font_spec, double width, bool word_wrap,
                          double line_spacing) {
    MemoText out;
    const QFont font = make_report_font(font_spec);
    const QFontMetricsF metrics(font, reference_device());
    out.line_height = metrics.ascent() + metrics.descent() + line_spacing;
    out.line_spacing = line_spacing;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    qsizetype start = 0;
    for (auto it = breaks.globalMatch(text.text);; ) {
        const bool more = it.hasNext();
        const auto m = more ? it.next() : QRegularExpressionMatch();
        const qsizetype end = more ? m.capturedStart() : text.text.size();
        add_paragraph(out, text.text.mid(start, end - start),
                      formats_within(text.formats, int(start), int(end - start)), font, width, word_wrap);
        if (!more) break;
        start = m.capturedEnd();
    }
    return out;
}

void draw_memo_lines(QPainter& painter, const MemoText& text, const FontSpec& font_spec, const QColor& color,
                     QPointF top_left, double width, HAlign align, double device_dpi) {
    const QFont font = make_report_font(font_spec, device_dpi);
    const Qt::Alignment horizontal = align == HAlign::Right ? Qt::AlignRight
                                   : align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.setPen(color);
    double y = top_left.y();
    for (const TextLine& line : text.lines) {
        if (!line.text.isEmpty()) {
            const bool justify = align == HAlign::Block && !line.paragraph_end;
            QTextLayout layout(line.text, font, painter.device());
            layout.setTextOption(text_option(justify ? Qt::AlignJustify : horizontal));
            layout.setFormats(line.formats);
            layout.beginLayout();
            QTextLine l = layout.createLine();
            if (l.isValid()) {
                l.setNumColumns(int(line.text.size()), width);  // one line, never wrapped again
                l.setPosition(QPointF(0, 0));
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(top_left.x(), y));
        }
        y += text.line_height;
    }
}

}  // namespace qurlex::report
