#include "formatwindow/PathLabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace qurlex {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void PathLabel::set_path(const QString& path)
{
    setText(path);
    setToolTip(path);
}

QString PathLabel::shown_text() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// The label takes the width its layout gives it; a long name must not widen the tab.
QSize PathLabel::sizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 12, fontMetrics().height());
}

QSize PathLabel::minimumSizeHint() const
{
    return sizeHint();
}

void PathLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown_text());
}

}  // namespace qurlex
