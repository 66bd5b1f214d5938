#pragma once
// Small drawn icons of the designer's object tools (no icon theme is needed).

#include "report/Fr3Model.h"

#include <QIcon>

namespace qurlex::report {

QIcon designer_object_icon(ObjectKind kind);
QIcon designer_band_icon();
QIcon designer_select_icon();
QIcon designer_preview_icon();

}  // namespace qurlex::report
