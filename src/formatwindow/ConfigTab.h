#pragma once
// The Config tab of the format window: the tool-sequence rules (start and end, each with its
// Line Contains and Not Contain rule), the lines to skip, "Skip everything after M30", the
// default picture folder with its button, and the data folder shown for reference.

#include "store/FormatViews.h"

#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qurlex {

class PathLabel;

class ConfigTab {
public:
    explicit ConfigTab(QWidget* page);

    FormatConfigControls controls() const;
    // The seven rule edits that save on every key release.
    QList<QLineEdit*> rule_edits() const;

    QLineEdit* ToolStart = nullptr;
    QLineEdit* StartToolContains = nullptr;
    QLineEdit* StartToolNotContain = nullptr;
    QLineEdit* ToolEnd = nullptr;
    QLineEdit* EndToolContains = nullptr;
    QLineEdit* EndToolNotContain = nullptr;
    QLineEdit* LinesContaining = nullptr;
    QCheckBox* SkipAfterM30 = nullptr;
    QToolButton* PicturePathButton = nullptr;
    QLineEdit* DefaultPicturePath = nullptr;
    PathLabel* UserPathLabel = nullptr;

private:
    QLineEdit* add_edit(QVBoxLayout* layout, QWidget* parent, const char* caption, const char* name);
    void add_sequence_groups(QWidget* page, QVBoxLayout* layout);
    void add_picture_path(QWidget* page, QVBoxLayout* layout);
};

}  // namespace qurlex
