#pragma once
// Turning the template's raw values into what a painter needs: colours, fonts (with the
// metric-compatible stand-ins for fonts this machine lacks), frame pens.

#include "report/Fr3Model.h"

#include <QColor>
#include <QFont>
#include <QPen>

namespace qurlex::report {

enum class ColorUse { Text, Fill, Line };

// Raw colour of the file. VCL: BGR integer, negative = Windows system colour, clNone = not drawn.
// FMX: signed ARGB. An invalid QColor means "not drawn".
QColor decode_color(qint64 raw, bool fmx, ColorUse use);
// The raw value that decodes to `color` (VCL: BGR; FMX: ARGB).
qint64 encode_color(const QColor& color, bool fmx);

// Family to draw a template font name with: the name itself when installed, else a
// metric-compatible one (Liberation Sans for Arial, Liberation Serif for Times New Roman,
// Liberation Mono for Courier New...). Needs a QGuiApplication.
QString resolve_font_family(const QString& name);

// A font whose size is `-spec.height` units of a painter or layout whose unit is the 96-dpi
// pixel, on a device of `device_dpi` dots per inch. Hinting is off, so text measures the same
// on the screen, on paper and in a PDF.
QFont make_report_font(const FontSpec& spec, double device_dpi = 96);

// Background colour of an object or band (`Fill.BackColor`, else the older `Color`).
QColor fill_color(const FillSpec& fill, bool fmx);

Qt::PenStyle frame_pen_style(const QString& frame_style);

}  // namespace qurlex::report
