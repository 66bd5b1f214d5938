#pragma once
// The page view of the preview window, and the small pictures of pages beside it.

#include <vector>

#include <QAbstractScrollArea>
#include <QIcon>
#include <QSize>

namespace qurlex::report {

class ReportPages;

// A small picture of page `page` (0-based), fitted into `box`, with a thin frame; an empty icon
// for a page without size.
QIcon page_thumbnail(const ReportPages& pages, int page, const QSize& box);

// The pages one below the other, centred, each on white paper with a shadow. Page Up/Down,
// Home and End are left to the window; Ctrl+wheel asks the window to zoom.
class PreviewPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewPageView(QWidget* parent = nullptr);
    void set_pages(const ReportPages* pages);
    // Screen pixels per millimetre of paper.
    void set_scale(qreal pixels_per_mm);
    qreal scale() const { return scale_; }
    // Scrolls so that page `page` (0-based) starts at the top of the view.
    void scroll_to_page(int page);
    // Scrolls so that the point `y_mm` below the top of page `page` is at the top of the view.
    void scroll_to_position(int page, qreal y_mm);
    // The page that fills most of the view; -1 without pages.
    int most_visible_page() const;
    // Where page `page` lies in the scrolled contents, in pixels.
    QRect page_rect(int page) const;
    // Room for a page inside the view, in pixels.
    QSize room() const;
signals:
    void zoom_step_requested(int steps);
    void scrolled_by_user();
    void view_resized();
protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
private:
    void relayout();
    void paint_sheet(QPainter& painter, int page, const QRect& sheet) const;
    const ReportPages* pages_ = nullptr;
    qreal scale_ = 1.0;
    std::vector<QRect> rects_;
    QSize contents_;
    bool scrolling_ = false;
};

}  // namespace qurlex::report
