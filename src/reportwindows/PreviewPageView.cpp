/*
 * Lays out and paints report pages in a scroll area, and draws page thumbnails with the same
 * painting helper. relayout is the centre: it turns each page's size in millimetres and the
 * current scale into pixel rectangles stacked with gaps, centres them, and sets both scroll bar
 * ranges. set_pages, set_scale and resizes all go through it. paintEvent paints only the sheets
 * that meet the area to repaint, shifted by the scroll values. The scrolling_ flag marks scroll
 * bar changes made by this code, so scrollContentsBy emits scrolled_by_user only for the user's
 * own scrolling.
 */
#include "reportwindows/PreviewPageView.h"

#include "report/ReportExport.h"
#include "report/ReportPages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <exception>

namespace qurlex::report {

namespace {

constexpr int desk_gap = 12;      // pixels of desk around and between the sheets
constexpr int shadow_offset = 4;  // pixels the shadow falls right and down
// Upper bound for any pixel side, so a huge scale cannot ask for an enormous image or layout.
constexpr int largest_side = 100000;
const QColor desk_colour(128, 128, 128);
const QColor shadow_colour(0, 0, 0, 100);

// Rounds to whole pixels and keeps the result in 1..largest_side, so a tiny page still gets one
// pixel: 0.4 becomes 1, and 1e9 becomes 100000.
int clamp_to_int(qreal value)
{
    return int(qBound<qreal>(1, qRound(value), largest_side));
}

// Paints `page` smoothly at `dots_per_mm` from the painter's origin, for the view and the
// thumbnails alike.
void paint_page_or_blank(QPainter& painter, const ReportPages& pages, int page, qreal dots_per_mm)
{
    // Set on every call because a fresh thumbnail painter starts without these hints.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    try {
        paint_page_scaled(painter, pages, page, dots_per_mm);
    } catch (const std::exception&) {
        // Nothing may leave a paint event; a page that cannot paint stays blank.
    }
}

}  // namespace

QIcon page_thumbnail(const ReportPages& pages, int page, const QSize& box)
{
    const QSizeF size = pages.page_size_mm(page);
    if (size.width() <= 0 || size.height() <= 0)
        return QIcon();
    // The smaller ratio keeps the whole page inside the box. A 210 x 297 mm page in a 100 x 140
    // box gives min(0.476, 0.471) = 0.471 px/mm, so the image is 99 x 140.
    const qreal scale = qMin(box.width() / size.width(), box.height() / size.height());
    QImage image(clamp_to_int(size.width() * scale), clamp_to_int(size.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_page_or_blank(painter, pages, page, scale);
    painter.setPen(Qt::darkGray);
    // The frame is pulled in by one pixel on the right and bottom, so its lines fall inside the
    // image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

PreviewPageView::PreviewPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PageView"));
    // Always there, so that fitting the page width does not make it appear and change the width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Strong focus lets the view take keyboard scrolling; keyPressEvent passes page keys on to the
    // window.
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PreviewPageView::set_pages(const ReportPages* pages)
{
    pages_ = pages;
    relayout();
}

void PreviewPageView::set_scale(qreal pixels_per_mm)
{
    // Keeps the point of the paper at the middle of the view where it is.
    const qreal middle = viewport()->height() / 2.0;
    // The fraction of the contents height at the view's middle survives the relayout. At value
    // 300, viewport height 400 and contents 2000 it is 0.25; if the contents grow to 4000, the new
    // value is 0.25*4000-200 = 800.
    const qreal fraction = contents_.height() > 0 ? (verticalScrollBar()->value() + middle) / contents_.height() : 0;
    scale_ = pixels_per_mm;
    relayout();
    // Marks this scroll as the code's own, so scrollContentsBy emits no scrolled_by_user.
    scrolling_ = true;
    verticalScrollBar()->setValue(qRound(fraction * contents_.height() - middle));
    scrolling_ = false;
}

void PreviewPageView::scroll_to_page(int page)
{
    if (page < 0 || page >= int(rects_.size()))
        return;
    scrolling_ = true;
    // Leaves the desk gap above the page visible.
    verticalScrollBar()->setValue(rects_[page].top() - desk_gap);
    scrolling_ = false;
}

void PreviewPageView::scroll_to_position(int page, qreal y_mm)
{
    if (page < 0 || page >= int(rects_.size()))
        return;
    scrolling_ = true;
    // y_mm is converted with the current scale and no gap is left, so that point sits at the very
    // top.
    verticalScrollBar()->setValue(rects_[page].top() + qRound(y_mm * scale_));
    scrolling_ = false;
}

int PreviewPageView::most_visible_page() const
{
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    // -1 only when there are no pages; otherwise page 0 is the answer even if no page overlaps the
    // view.
    int best = rects_.empty() ? -1 : 0;
    int best_height = 0;
    for (int page = 0; page < int(rects_.size()); ++page) {
        // The overlap of the visible rows with the page's rows. It is negative for a page off
        // screen, which never beats 0. bottom() is the last row, hence the +1. Because the test is
        // strict, the earlier page wins a tie.
        const int shown = qMin(bottom, rects_[page].bottom() + 1) - qMax(top, rects_[page].top());
        if (shown > best_height) {
            best = page;
            best_height = shown;
        }
    }
    return best;
}

QRect PreviewPageView::page_rect(int page) const
{
    return page >= 0 && page < int(rects_.size()) ? rects_[page] : QRect();
}

QSize PreviewPageView::room() const
{
    // Viewport size less the desk on both sides and the shadow, at least one pixel each way.
    return QSize(qMax(1, viewport()->width() - 2 * desk_gap - shadow_offset),
                 qMax(1, viewport()->height() - 2 * desk_gap - shadow_offset));
}

void PreviewPageView::relayout()
{
    rects_.clear();
    // Pages stack top to bottom, each followed by a gap: for two pages 100 pixels high, y runs 12,
    // 124, 236.
    int y = desk_gap;
    int widest = 0;
    const int count = pages_ ? pages_->page_count() : 0;
    for (int page = 0; page < count; ++page) {
        const QSizeF size = pages_->page_size_mm(page);
        const QSize pixels(clamp_to_int(size.width() * scale_), clamp_to_int(size.height() * scale_));
        rects_.emplace_back(QPoint(0, y), pixels);
        y += pixels.height() + desk_gap;
        widest = qMax(widest, pixels.width());
    }
    // The width adds the gaps on both sides and the shadow to the widest page. The height already
    // ends with a gap, so only the shadow is added.
    contents_ = QSize(widest + 2 * desk_gap + shadow_offset, y + shadow_offset);
    // Pages are centred in the wider of the contents and the viewport, so narrow pages sit in the
    // middle of a wide view.
    const int width = qMax(contents_.width(), viewport()->width());
    for (QRect& rect : rects_)
        rect.moveLeft((width - rect.width()) / 2);
    scrolling_ = true;
    // Setting ranges may move a scroll value and call scrollContentsBy; the flag keeps that from
    // counting as user scrolling.
    horizontalScrollBar()->setRange(0, qMax(0, contents_.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, qMax(0, contents_.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    scrolling_ = false;
    viewport()->update();
}

void PreviewPageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), desk_colour);
    // The rectangles are in contents coordinates; subtracting the scroll values gives viewport
    // positions.
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (int page = 0; page < int(rects_.size()); ++page) {
        const QRect sheet = rects_[page].translated(offset);
        // The shadow is part of the test, so a sheet whose shadow alone needs repainting is still
        // painted.
        if (sheet.adjusted(0, 0, shadow_offset, shadow_offset).intersects(event->rect()))
            paint_sheet(painter, page, sheet);
    }
}

void PreviewPageView::paint_sheet(QPainter& painter, int page, const QRect& sheet) const
{
    // Shadow first, then the white sheet over it, so the shadow shows only to the right and below.
    painter.fillRect(sheet.translated(shadow_offset, shadow_offset), shadow_colour);
    painter.fillRect(sheet, Qt::white);
    painter.save();
    // The page paints from the painter's origin, so the origin moves to the sheet's corner;
    // restore undoes this for the next sheet.
    painter.translate(sheet.topLeft());
    paint_page_or_blank(painter, *pages_, page, scale_);
    painter.restore();
}

void PreviewPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes the centring and the scroll ranges; view_resized then lets the window fit
    // its zoom again.
    relayout();
    emit view_resized();
}

void PreviewPageView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y();
    // Only the direction counts: one step per wheel event whatever the delta, and a zero delta is
    // ignored.
    if (delta != 0)
        emit zoom_step_requested(delta > 0 ? 1 : -1);
    // Accepted, so a Ctrl+wheel zooms without also scrolling.
    event->accept();
}

void PreviewPageView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        event->ignore();  // page keys turn pages: the window handles them
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PreviewPageView::scrollContentsBy(int, int)
{
    // The viewport is repainted rather than shifted, since paintEvent places everything from the
    // scroll values.
    viewport()->update();
    if (!scrolling_)
        emit scrolled_by_user();
}

}  // namespace qurlex::report
