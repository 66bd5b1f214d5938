#pragma once
// The designer's two trees: the field list (the datasets the report is given, each with its
// current fields; a double-click or a drag puts a field expression into the report) and the
// report tree (the bands and objects of the page shown; choosing one selects it).

#include "report/ReportData.h"
#include "reportwindows/DesignerDocument.h"

#include <QTreeWidget>

namespace qurlex::report {

class DesignerFieldList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerFieldList(QWidget* parent = nullptr);
    // Lists the datasets in the order given; a closed dataset shows no fields.
    void set_datasets(const QList<const ReportDataSource*>& datasets);
    // The field item of `dataset`/`field`, or null.
    QTreeWidgetItem* field_item(const QString& dataset, const QString& field) const;
    // Dataset and field of a field item; empty for anything else.
    static QString dataset_of(const QTreeWidgetItem* item);
    static QString field_of(const QTreeWidgetItem* item);

signals:
    void field_activated(const QString& dataset, const QString& field);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
    void activate(QTreeWidgetItem* item);
};

class DesignerReportTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerReportTree(DesignerDocument* document, QWidget* parent = nullptr);

private:
    void rebuild();
    void show_selection();
    void take_selection();
    DesignerDocument* document_;
    bool filling_ = false;
};

}  // namespace qurlex::report
