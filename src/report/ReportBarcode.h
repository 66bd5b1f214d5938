#pragma once
// Barcodes of templates, encoded with zint: the template's bar type (bcCode128C, bcCodeEAN13,
// bcCode_2_5_interleaved, bcCodeQR...) picks the symbology; the bars come back as rectangles that
// are scaled into the object's box, so they stay sharp at any resolution.

#include <QList>
#include <QRectF>
#include <QString>

class QColor;
class QPainter;

namespace qurlex::report {

struct BarcodeSymbol {
    bool ok = false;
    QString error;       // zint's message when the data cannot be encoded
    QList<QRectF> bars;  // in units of the symbol's own size below
    QSizeF size;         // symbol size (bars only, no human-readable text)
    bool two_dimensional = false;
};

// `bar_type`: the template's identifier; unknown types fall back to Code 128.
BarcodeSymbol encode_barcode(const QString& bar_type, const QString& data);

// Draws the symbol into `box` (bars of a one-dimensional code fill its height; a two-dimensional
// code keeps its proportions and is centred).
void draw_barcode(QPainter& painter, const BarcodeSymbol& symbol, const QRectF& box, const QColor& color);

}  // namespace qurlex::report
