#pragma once
// The design page: the current page of the template on a grey desk, bands with their captions,
// objects as they print, the grid, and the selection with its handles.
//
// Mouse: a click selects (an object, else the band, else the page); dragging an object moves it
// (into another band when its centre lands there), dragging a handle resizes it, dragging a
// band's lower edge changes the band's height. With an insert tool armed, a click or a drag on a
// band places a new object there. Positions snap to the grid (in band coordinates) when snapping
// is on. Keys: arrows move the selected object to the next grid line (Ctrl: by one pixel),
// Shift+arrows resize it (a band's height with Shift+Up/Down), Delete asks to delete, Escape
// leaves the insert tool. Fields dragged from the field list are dropped as memos or into one.

#include "reportwindows/DesignerDialogs.h"
#include "reportwindows/DesignerDocument.h"
#include "reportwindows/DesignerPaint.h"

#include <QWidget>
#include <optional>

namespace qurlex::report {

class DesignerTextEditor;

// Mime type of a field dragged from the field list: "dataset\nfield" in UTF-8.
inline constexpr const char* field_mime_type = "application/x-qurlex-report-field";

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(DesignerDocument* document, QWidget* parent = nullptr);

    double zoom() const { return zoom_; }
    void set_zoom(double zoom);  // screen pixels per design pixel, 0.25..4
    double grid() const { return grid_; }
    void set_grid(double grid);  // design pixels; 0 or less: no snapping
    bool snap() const { return snap_; }
    void set_snap(bool on) { snap_ = on; }
    bool show_grid() const { return show_grid_; }
    void set_show_grid(bool on);
    void set_base_dir(const QString& dir);
    // Where errors of a mouse or key action are shown (the window's dialogs).
    void set_dialogs(const DesignerDialogs* dialogs) { dialogs_ = dialogs; }

    // Arms (or with nullopt disarms) the insert tool.
    void set_insert_kind(std::optional<ObjectKind> kind);
    std::optional<ObjectKind> insert_kind() const { return insert_kind_; }

    // Conversions between widget pixels and design coordinates of the current page.
    QPointF to_design(QPointF widget) const;
    QPointF to_widget(QPointF design) const;
    // The design page as the canvas draws it right now (tests look at it).
    const QList<DesignItem>& items() const { return items_; }

    // Snaps a design point to the grid of the band under it (or `band`, or the page's printable area).
    QPointF snap_point(QPointF design, int band = -1) const;

    // Opens the editor over the text object `ref` (what a double-click on it does); false for
    // other objects. Its text goes back as one undoable step when the edit ends.
    bool edit_text(const DesignerRef& ref);
    bool editing_text() const;
    DesignerTextEditor* text_editor() const { return text_editor_; }
    // Puts `text` in at the editor's caret; `dataset` is listed in the template when the edit ends.
    void insert_into_edit(const QString& text, const QString& dataset);
    // The index in the text of object `ref` (0-based) of the character nearest to `design`, as
    // the design page shows the text; the text's length past its end.
    int text_position_at(const DesignerRef& ref, QPointF design) const;

signals:
    void cursor_moved(QPointF design);
    void insert_finished();
    void delete_requested();
    void field_dropped(const QString& dataset, const QString& field, QPointF design);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Insert };

    void rebuild();
    void resize_to_page();
    const ReportPage* page() const;
    void paint_grid(QPainter& painter, const ReportPage& page) const;
    void paint_selection(QPainter& painter) const;
    QRectF selection_rect() const;  // design coordinates, with the drag applied
    // Grab handles of the selection in widget coordinates: 0 top-left, 1 top, 2 top-right, 3 right,
    // 4 bottom-right, 5 bottom, 6 bottom-left, 7 left (lines have the two at their ends, bands 5).
    QList<QPair<int, QPointF>> handles() const;
    int handle_at(QPointF widget) const;
    bool on_band_edge(QPointF widget) const;
    void update_cursor(QPointF widget);
    QRectF resized(const QRectF& start, int handle, QPointF to) const;
    void finish_drag();
    QPointF band_origin(int band) const;
    void move_by_key(int key, Qt::KeyboardModifiers modifiers);
    void commit_text(const QString& text);
    void resize_band_by_key(int key, Qt::KeyboardModifiers modifiers);

    DesignerDocument* document_;
    const DesignerDialogs* dialogs_ = nullptr;
    ReportTemplate shown_;  // the template the items point into
    QList<DesignItem> items_;
    DesignResources resources_;
    double zoom_ = 1.0;
    double grid_ = 4.0;
    bool snap_ = true;
    bool show_grid_ = true;
    std::optional<ObjectKind> insert_kind_;

    Drag drag_ = Drag::None;
    int handle_ = -1;
    DesignerTextEditor* text_editor_ = nullptr;
    DesignerRef editing_;             // the object whose text is in the editor
    QStringList editing_datasets_;    // datasets of the fields put into it
    QPointF press_;     // design coordinates
    QRectF start_;      // rect of the selection when the drag began
    QRectF current_;    // rect during the drag
    bool dragged_ = false;
};

}  // namespace qurlex::report
