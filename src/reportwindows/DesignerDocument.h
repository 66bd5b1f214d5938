#pragma once
// The template the designer edits, with its file name, the selection and the undo history.
//
// Every change is one step on the undo stack that holds the template before and after it. The
// template's lists share their data until written to, so a step costs the parts it changed.
// Steps with the same merge key that follow each other (typing in a text, arrow-key moves of one
// object) become one step.

#include "reportwindows/DesignerModel.h"

#include <QObject>
#include <QUndoStack>
#include <functional>

namespace qurlex::report {

class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(QObject* parent = nullptr);

    const ReportTemplate& report() const { return report_; }
    // Starts over on `report` (the page shown is the first, nothing selected, no history).
    void reset(const ReportTemplate& report, const QString& path);
    QString path() const { return path_; }
    void set_path(const QString& path);
    bool is_fmx() const { return report_.is_fmx; }

    bool modified() const { return !undo_.isClean(); }
    void mark_saved() { undo_.setClean(); }
    QUndoStack* undo_stack() { return &undo_; }

    int current_page() const { return page_; }
    void set_current_page(int page);
    DesignerRef selection() const { return selection_; }
    void select(const DesignerRef& ref);

    // Applies `change` to a copy of the template as one undoable step called `text`. `change` may
    // move the selection (e.g. to a new object). Nothing is recorded when the template stays as
    // it was. Returns whether a step was recorded.
    using Change = std::function<void(ReportTemplate&, DesignerRef&)>;
    bool edit(const QString& text, const Change& change, const QString& merge_key = {});
    // Shorthands for the selected object, band or the current page; false when there is none.
    bool edit_object(const QString& text, const std::function<void(ReportObject&)>& change,
                     const QString& merge_key = {});
    bool edit_band(const QString& text, const std::function<void(ReportBand&)>& change, const QString& merge_key = {});
    bool edit_page(const QString& text, const std::function<void(ReportPage&)>& change, const QString& merge_key = {});

signals:
    void changed();            // the template changed (an edit, undo or redo)
    void selection_changed();  // another band, object or page is selected
    void path_changed();

private:
    friend class DesignerStep;
    void restore(const ReportTemplate& report, const DesignerRef& selection);

    ReportTemplate report_;
    QString path_;
    DesignerRef selection_;
    int page_ = 0;
    QUndoStack undo_;
};

}  // namespace qurlex::report
