/*
 * Keeps the edited template, the current page, the selection and the undo history, and records
 * each edit as a full before/after snapshot on a QUndoStack. edit() runs the caller's change on a
 * copy and pushes a DesignerStep only when the copy differs. QUndoStack::push calls redo() at
 * once, and that call installs the new template through restore(). Undo and redo also go through
 * restore(), which clamps the page and re-checks the selection before emitting changed and
 * selection_changed.
 */
#include "reportwindows/DesignerDocument.h"

#include <QUndoCommand>

namespace qurlex::report {

// One step of the history: the template and the selection before and after it.
class DesignerStep : public QUndoCommand {
public:
    DesignerStep(DesignerDocument* document, const QString& text, ReportTemplate before, DesignerRef before_selection,
                 ReportTemplate after, DesignerRef after_selection, QString merge_key)
        : QUndoCommand(text), document_(document), before_(std::move(before)), after_(std::move(after)),
          before_selection_(before_selection), after_selection_(after_selection), merge_key_(std::move(merge_key)) {}

    void undo() override { document_->restore(before_, before_selection_); }
    void redo() override { document_->restore(after_, after_selection_); }
    // All keyed steps share id 1, so QUndoStack offers each new keyed step to the one on top, and
    // mergeWith then compares the keys themselves. An empty key gives -1, which Qt never merges.
    int id() const override { return merge_key_.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override {
        // Qt calls mergeWith only with a command whose id equals this one's.
        const auto* step = static_cast<const DesignerStep*>(other);
        if (step->merge_key_ != merge_key_) return false;
        after_ = step->after_;
        after_selection_ = step->after_selection_;
        // A merged run that ends where it began, such as an object moved right and then back,
        // becomes obsolete. QUndoStack then drops it instead of keeping a step that does nothing.
        setObsolete(after_ == before_);
        return true;
    }

private:
    DesignerDocument* document_;
    ReportTemplate before_;
    ReportTemplate after_;
    DesignerRef before_selection_;
    DesignerRef after_selection_;
    QString merge_key_;
};

DesignerDocument::DesignerDocument(QObject* parent) : QObject(parent) {}

void DesignerDocument::reset(const ReportTemplate& report, const QString& path) {
    // Clearing the stack also returns it to the clean state, so modified() is false after a reset.
    undo_.clear();
    report_ = report;
    page_ = 0;
    selection_ = {0, -1, -1};
    set_path(path);
    emit changed();
    emit selection_changed();
}

void DesignerDocument::set_path(const QString& path) {
    if (path == path_) return;
    path_ = path;
    emit path_changed();
}

void DesignerDocument::set_current_page(int page) {
    // Out-of-range or unchanged pages are ignored. A real switch also moves the selection to the
    // new page itself.
    if (page < 0 || page >= report_.pages.size() || page == page_) return;
    page_ = page;
    select({page, -1, -1});
    emit changed();
}

void DesignerDocument::select(const DesignerRef& ref) {
    // An invalid ref falls back to the current page with nothing selected, so the stored selection
    // always names something that exists.
    const DesignerRef wanted = ref_is_valid(report_, ref) ? ref : DesignerRef{page_, -1, -1};
    if (wanted == selection_) return;
    selection_ = wanted;
    emit selection_changed();
}

bool DesignerDocument::edit(const QString& text, const Change& change, const QString& merge_key) {
    ReportTemplate after = report_;
    DesignerRef after_selection = selection_;
    change(after, after_selection);
    // A change that only moves the selection records no step, but the new selection is still
    // applied.
    if (after == report_) {
        select(after_selection);
        return false;
    }
    // report_ is not assigned here: push() calls redo() immediately, and redo() installs `after`
    // through restore(). With a merge key, the step may be folded into the previous one.
    undo_.push(new DesignerStep(this, text, report_, selection_, std::move(after), after_selection, merge_key));
    return true;
}

bool DesignerDocument::edit_object(const QString& text, const std::function<void(ReportObject&)>& change,
                                   const QString& merge_key) {
    if (!designer_object(report_, selection_)) return false;
    // The lookup on the copy succeeds because the copy and its selection start equal to report_
    // and selection_, which the check above has validated.
    return edit(text, [&change](ReportTemplate& r, DesignerRef& s) { change(*designer_object(r, s)); }, merge_key);
}

bool DesignerDocument::edit_band(const QString& text, const std::function<void(ReportBand&)>& change,
                                 const QString& merge_key) {
    if (!selection_.is_band() || !designer_band(report_, selection_)) return false;
    return edit(text, [&change](ReportTemplate& r, DesignerRef& s) { change(*designer_band(r, s)); }, merge_key);
}

bool DesignerDocument::edit_page(const QString& text, const std::function<void(ReportPage&)>& change,
                                 const QString& merge_key) {
    if (!designer_page(report_, {page_, -1, -1})) return false;
    // The page index is captured by value, so the lambda edits the page that was current when the
    // edit began.
    const int page = page_;
    return edit(text, [&change, page](ReportTemplate& r, DesignerRef&) { change(r.pages[page]); }, merge_key);
}

void DesignerDocument::restore(const ReportTemplate& report, const DesignerRef& selection) {
    report_ = report;
    // A selection on an existing page moves the view there. Otherwise the old page is clamped to
    // the new page count, or to 0 when there are no pages.
    if (selection.page >= 0 && selection.page < report_.pages.size()) page_ = selection.page;
    page_ = std::min(page_, std::max(0, int(report_.pages.size()) - 1));
    selection_ = ref_is_valid(report_, selection) ? selection : DesignerRef{page_, -1, -1};
    emit changed();
    emit selection_changed();  // also when the same ref now names another thing
}

}  // namespace qurlex::report
