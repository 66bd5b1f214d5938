#pragma once
// The two pictures of the data-link indicator on the DataLink buttons: "Check" (the item has a
// data link) and "Cross" (it has none). Drawn in code, 24 x 24 device-independent pixels.

#include <QPixmap>

namespace qurlex {

QPixmap check_image(qreal device_pixel_ratio = 1.0);
QPixmap cross_image(qreal device_pixel_ratio = 1.0);

}  // namespace qurlex
