#pragma once
// A label for a folder or file name in a narrow place: a name too long for the label is shown
// with its middle elided (the start and the file or last folder stay readable), and the whole
// name is the label's tooltip. text() is always the whole name.

#include <QLabel>
#include <QString>

namespace qurlex {

class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget* parent = nullptr);

    // Shows the name (elided to the label's width) and makes it the tooltip.
    void set_path(const QString& path);
    // What is painted: the name, elided in the middle when it is wider than the label.
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qurlex
