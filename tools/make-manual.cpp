// make-manual <source.md> <output.pdf> [<screenshot-folder>]: turns a manual written in Markdown
// into an A4 PDF.
//
// The manuals the Help menu opens are built from text sources at build time, so the repository
// holds no binary documents. Qt's own text document reads the Markdown (GitHub dialect: tables,
// code blocks); this program styles tables and code, draws the figures named "figure:<name>"
// (ManualFigures), puts in the window pictures named "screenshot:<name>" (make-screenshots wrote
// them into the screenshot folder at build time), lays the text out on A4 pages and writes them
// with a footer that carries the manual's title and the page number. The title is the source's
// first level-1 heading.
//
// A window picture takes the size the window has on screen, or the part of the text width its
// address asks for ("screenshot:format-items?width=49" for 49 %), and never more than the text
// width.

#include "ManualFigures.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextStream>
#include <QTextTable>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

// Document units are 96-dpi pixels (the text document's own unit without a paint device).
constexpr double kUnitsPerMm = 96 / 25.4;
constexpr double kMarginMm = 20;
constexpr double kFooterMm = 10;

const QColor kRule(150, 155, 162);
const QColor kHeaderCell(226, 230, 236);
const QColor kCodeGround(242, 243, 245);
const QColor kHeadingInk(30, 60, 100);

// Width of the text on the A4 page, in document units.
constexpr double kTextWidth = (210 - 2 * kMarginMm) * kUnitsPerMm;

// A window picture of the screenshot folder, sized for the page through its device pixel ratio:
// its size on screen (from the resolution stored in the PNG; 96 dpi without one) or `percent` of
// the text width, at most the text width. A null image when the file cannot be read.
QImage load_screenshot(const QString& folder, const QString& name, double percent) {
    QImage image(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (image.isNull()) return image;
    const double dpi = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96;
    double width = image.width() * 96 / dpi;
    if (percent > 0) width = kTextWidth * percent / 100;
    width = std::min(width, kTextWidth);
    const double ratio = image.width() / width;
    // A thin rule around the window sets its grey ground off from the page.
    image = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    const double rule = std::max(1.0, 0.75 * ratio);
    painter.setPen(QPen(kRule, rule, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(rule / 2, rule / 2, image.width() - rule, image.height() - rule));
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

// A text document whose images named "figure:<name>" are drawn by ManualFigures and whose images
// named "screenshot:<name>" come from the screenshot folder. Unknown or unreadable names are
// remembered so the build fails instead of shipping a manual with a hole in it.
class ManualDocument : public QTextDocument {
public:
    QStringList missing;
    QString screenshot_folder;

protected:
    QVariant loadResource(int type, const QUrl& url) override {
        if (type != QTextDocument::ImageResource) return QTextDocument::loadResource(type, url);
        QImage image;
        if (url.scheme() == QLatin1String("figure"))
            image = manual::draw_figure(url.path());
        else if (url.scheme() == QLatin1String("screenshot") && !screenshot_folder.isEmpty())
            image = load_screenshot(screenshot_folder, url.path(),
                                    QUrlQuery(url).queryItemValue(QStringLiteral("width")).toDouble());
        else
            return QTextDocument::loadResource(type, url);
        if (image.isNull()) missing.append(url.toString());
        return image;
    }
};

void style_table(QTextTable* table) {
    QTextTableFormat format = table->format();
    if (format.headerRowCount() == 1) return;  // done already (the table has several blocks)
    format.setBorder(0.6);
    format.setBorderBrush(kRule);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(4);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setHeaderRowCount(1);
    format.setTopMargin(4);
    format.setBottomMargin(8);
    table->setFormat(format);
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(0, column);
        QTextCharFormat cell_format = cell.format();
        cell_format.setBackground(kHeaderCell);
        cell.setFormat(cell_format);
    }
}

void style_block(QTextCursor& cursor, const QTextBlock& block) {
    QTextBlockFormat format = block.blockFormat();
    if (format.hasProperty(QTextFormat::BlockCodeFence)) {
        format.setBackground(kCodeGround);
        format.setLeftMargin(6);
        cursor.setBlockFormat(format);
        QTextCharFormat smaller;  // fixed-pitch text is wider: a size down keeps lines whole
        smaller.setFontPointSize(8.5);
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.mergeCharFormat(smaller);
    } else if (format.headingLevel() > 0) {
        format.setTopMargin(format.headingLevel() == 1 ? 0 : 16);
        format.setBottomMargin(6);
        cursor.setBlockFormat(format);
        QTextCharFormat ink;
        ink.setForeground(kHeadingInk);
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.mergeCharFormat(ink);
    } else {
        format.setBottomMargin(4);
        cursor.setBlockFormat(format);
    }
}

// Tables get rules and a shaded header row, code blocks a light ground, headings a colour and
// room above them.
void style_document(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (QTextTable* table = cursor.currentTable()) {
            style_table(table);
            continue;
        }
        style_block(cursor, block);
    }
}

// A block that cannot be split over pages: a picture, which stands alone on its one line.
bool is_picture(const QTextBlock& block) {
    return block.layout() && block.layout()->lineCount() == 1 && QTextCursor(block).currentTable() == nullptr
           && block.text().trimmed() == QString(QChar::ObjectReplacementCharacter);
}

// Room a heading needs below its top to stay with what it heads: itself, the headings right
// after it, and the block they head (a table only its first rows; a very long block of text its
// start; a picture, which cannot be split, all of it, also when a short paragraph introduces
// it), at least a few lines.
double room_for_heading(const QTextBlock& heading, QAbstractTextDocumentLayout& layout, double page_height) {
    constexpr double kStartOfLongBlock = 20 * kUnitsPerMm;
    constexpr double kFewLines = 15 * kUnitsPerMm;
    double room = 0;
    QTextBlock block = heading;
    for (; block.isValid() && block.blockFormat().headingLevel() > 0; block = block.next())
        room += layout.blockBoundingRect(block).height();
    if (!block.isValid()) return room;
    double next = layout.blockBoundingRect(block).height();
    const bool in_table = QTextCursor(block).currentTable() != nullptr;
    bool whole = is_picture(block);
    if (!in_table && !whole && next <= kFewLines && is_picture(block.next())) {
        next += layout.blockBoundingRect(block.next()).height();
        whole = true;
    }
    const bool long_text = next > 0.6 * page_height && !whole;
    return room + std::max(kFewLines, in_table || long_text ? kStartOfLongBlock : next);
}

// A heading must not end a page: one whose room (above) does not fit on the rest of its page
// moves to the next page. The text document has no keep-with-next, so headings are checked in
// order after layout, each move shifting everything after it. `page_height` in document units.
void keep_headings_with_text(QTextDocument& document, double page_height) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // Positions are read from a complete layout: asked of a partly laid-out document, the layout
    // loses paragraphs once a format changes.
    layout->documentSize();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0) continue;
        const double top = layout->blockBoundingRect(block).top();
        const double on_page = top - std::floor(top / page_height) * page_height;
        if (on_page < 1 || on_page + room_for_heading(block, *layout, page_height) <= page_height) continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
        layout->documentSize();
        // The headings right after this one moved with it.
        while (block.next().isValid() && block.next().blockFormat().headingLevel() > 0) block = block.next();
    }
}

// The text of the first level-1 heading of the Markdown source.
QString title_of(const QString& markdown) {
    static const QRegularExpression heading(QStringLiteral("^# (.+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = heading.match(markdown);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

void draw_footer(QPainter& painter, const QRectF& body, const QString& title, int page, int pages) {
    const QRectF footer(body.left(), body.bottom() + 4 * kUnitsPerMm, body.width(), 5 * kUnitsPerMm);
    painter.setPen(QPen(kRule, 0.6));
    painter.drawLine(footer.topLeft(), footer.topRight());
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);  // 8 pt in document units
    painter.setFont(font);
    painter.setPen(Qt::darkGray);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, title);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1 / %2").arg(page).arg(pages));
}

bool write_pdf(QTextDocument& document, const QString& path, const QString& title, QString& error) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Qurlex"));
    const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Millimeter) * kUnitsPerMm;
    const QRectF body(kMarginMm * kUnitsPerMm, kMarginMm * kUnitsPerMm,
                      paper.width() - 2 * kMarginMm * kUnitsPerMm,
                      paper.height() - (2 * kMarginMm + kFooterMm) * kUnitsPerMm);
    document.setPageSize(body.size());
    keep_headings_with_text(document, body.height());
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    painter.scale(writer.resolution() / 96.0, writer.resolution() / 96.0);
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.save();
        painter.translate(body.left(), body.top() - page * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // A picture that goes to the next page can start a hair above the page's end; one unit
        // less keeps its edge off the bottom of this page.
        context.clip = QRectF(0, page * body.height(), body.width(), body.height() - 1);
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        draw_footer(painter, body, title, page + 1, pages);
    }
    return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3 && argc != 4) {
        err << "usage: make-manual <source.md> <output.pdf> [<screenshot-folder>]\nfigures: "
            << manual::figure_names().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        err << "cannot read " << source.fileName() << "\n";
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());
    ManualDocument document;
    if (argc == 4) document.screenshot_folder = QString::fromLocal8Bit(argv[3]);
    QFont body_font(QStringLiteral("Liberation Sans"));
    body_font.setPointSizeF(10);
    document.setDefaultFont(body_font);
    document.setDocumentMargin(0);
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    style_document(document);
    QString error;
    const QString title = title_of(markdown);
    if (!write_pdf(document, QString::fromLocal8Bit(argv[2]), title, error)) {
        err << error << "\n";
        return 1;
    }
    if (!document.missing.isEmpty()) {
        err << "figures missing: " << document.missing.join(QStringLiteral(", ")) << "\n";
        QFile::remove(QString::fromLocal8Bit(argv[2]));
        return 1;
    }
    return 0;
}
