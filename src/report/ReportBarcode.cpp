/*
 * Turns a template bar-type name and its data into a barcode drawn as plain rectangles.
 * symbology_of picks the zint symbology and whether the code is two-dimensional. encode_barcode
 * has zint encode the data and lay it out as vector rectangles, which it copies into a
 * BarcodeSymbol together with the symbol's size. draw_barcode then scales those rectangles into a
 * box on any QPainter. It draws only symbols that encode_barcode marked ok.
 */
#include "report/ReportBarcode.h"

#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <memory>
#include <zint.h>

namespace qurlex::report {

namespace {

struct Symbology {
    int zint;
    bool two_dimensional;
};

// The name is lower-cased before lookup, so a template's bcCodeQR and bccodeqr are the same.
// Several names share one zint symbology (EAN-8 and EAN-13, or the Code 128 variants other than
// B), so for those only the data tells the symbols apart.
Symbology symbology_of(const QString& bar_type) {
    static const QHash<QString, Symbology> table{
        {"bccode_2_5_interleaved", {BARCODE_C25INTER, false}}, {"bccode_2_5_industrial", {BARCODE_C25IND, false}},
        {"bccode_2_5_matrix", {BARCODE_C25STANDARD, false}},   {"bccode39", {BARCODE_CODE39, false}},
        {"bccode39extended", {BARCODE_EXCODE39, false}},       {"bccode128", {BARCODE_CODE128, false}},
        {"bccode128a", {BARCODE_CODE128, false}},              {"bccode128b", {BARCODE_CODE128B, false}},
        {"bccode128c", {BARCODE_CODE128, false}},              {"bccode93", {BARCODE_CODE93, false}},
        {"bccode93extended", {BARCODE_CODE93, false}},         {"bccodemsi", {BARCODE_MSI_PLESSEY, false}},
        {"bccodepostnet", {BARCODE_POSTNET, false}},           {"bccodecodabar", {BARCODE_CODABAR, false}},
        {"bccodeean8", {BARCODE_EANX, false}},                 {"bccodeean13", {BARCODE_EANX, false}},
        {"bccodeupc_a", {BARCODE_UPCA, false}},                {"bccodeupc_e0", {BARCODE_UPCE, false}},
        {"bccodeupc_e1", {BARCODE_UPCE, false}},               {"bccodeean128a", {BARCODE_CODE128, false}},
        {"bccodeean128b", {BARCODE_CODE128, false}},           {"bccodeean128c", {BARCODE_CODE128, false}},
        {"bccodeqr", {BARCODE_QRCODE, true}},                  {"bccodedatamatrix", {BARCODE_DATAMATRIX, true}},
        {"bccodepdf417", {BARCODE_PDF417, true}},              {"bccodeaztec", {BARCODE_AZTEC, true}},
        {"bccodemaxicode", {BARCODE_MAXICODE, true}},
    };
    return table.value(bar_type.toLower(), {BARCODE_CODE128, false});
}

// EAN and UPC numbers given with their check digit: the digit is computed anew from the others,
// so a wrong one in the data still gives a readable symbol of the same number.
QString without_check_digit(int symbology, const QString& data) {
    // Only data made wholly of digits is shortened. Empty or mixed text does not match and is
    // passed through unchanged.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(data).hasMatch()) return data;
    // Example: the 13 digits 4006381333931 become the 12 digits 400638133393.
    if (symbology == BARCODE_EANX && (data.size() == 13 || data.size() == 8)) return data.left(data.size() - 1);
    if (symbology == BARCODE_UPCA && data.size() == 12) return data.left(11);
    return data;
}

// Lets unique_ptr free the zint symbol on every return path of encode_barcode, including each
// error return.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

BarcodeSymbol encode_barcode(const QString& bar_type, const QString& data) {
    BarcodeSymbol out;
    // The symbology is looked up before the empty-data check so two_dimensional is set even on a
    // failed result.
    const Symbology symbology = symbology_of(bar_type);
    out.two_dimensional = symbology.two_dimensional;
    if (data.isEmpty()) {
        out.error = QStringLiteral("no data");
        return out;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    symbol->symbology = symbology.zint;
    symbol->show_hrt = 0;  // the object draws its own text with its own font
    symbol->input_mode = UNICODE_MODE;
    const QByteArray utf8 = without_check_digit(symbology.zint, data).toUtf8();
    // zint return codes below ZINT_ERROR are warnings. The symbol is still usable, so the vector
    // layout is still built.
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // Rotation 0. This fills symbol->vector, whose rectangles are read below.
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out.error = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    // Bar coordinates and this size share zint's own units. draw_barcode maps both into the target
    // box.
    out.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    // A positive width and height are required because draw_barcode divides by them.
    out.ok = !out.bars.isEmpty() && out.size.width() > 0 && out.size.height() > 0;
    if (!out.ok) out.error = QStringLiteral("empty symbol");
    return out;
}

void draw_barcode(QPainter& painter, const BarcodeSymbol& symbol, const QRectF& box, const QColor& color) {
    if (!symbol.ok || box.width() <= 0 || box.height() <= 0) return;
    QRectF target = box;
    // A 2D code keeps its aspect ratio and is centred. A 1D code is stretched to the whole box.
    // Example: a 20 x 20 symbol in a 100 x 40 box becomes 40 x 40, starting 30 units in from the
    // left.
    if (symbol.two_dimensional) {
        const QSizeF fitted = symbol.size.scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    const double sx = target.width() / symbol.size.width();
    const double sy = target.height() / symbol.size.height();
    // Saving and restoring keeps the pen and brush changes below from reaching later drawing on
    // the same painter.
    painter.save();
    // No pen, so each bar is filled exactly to its rectangle without an outline widening it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QRectF& r : symbol.bars)
        painter.drawRect(QRectF(target.left() + r.x() * sx, target.top() + r.y() * sy, r.width() * sx, r.height() * sy));
    painter.restore();
}

}  // namespace qurlex::report
