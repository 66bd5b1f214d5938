#pragma once
// Small drawn icons of the preview's tool bar (no icon theme is needed, so every button shows
// one on any desktop).

#include <QIcon>

namespace qurlex::report {

enum class PreviewIcon { Print, Open, Save, Export, PageSetup, Edit, Outline, Thumbnails, FullScreen, Close };

QIcon preview_icon(PreviewIcon icon);

}  // namespace qurlex::report
