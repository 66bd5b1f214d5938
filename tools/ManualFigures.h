#pragma once
// Figures of the manuals, drawn in code so the repository holds no binary images: how rules cut
// values, tool sequences, the bands of a sheet. (Windows are shown by real pictures, taken at
// build time by make-screenshots.) A Markdown source names a figure as an image with the
// address "figure:<name>".

#include <QImage>
#include <QString>
#include <QStringList>

namespace manual {

// The figure of that name, drawn at a resolution fit for print (its device pixel ratio makes it
// take its logical size on the page); a null image for an unknown name.
QImage draw_figure(const QString& name);

// Every figure name draw_figure knows, for checks and the usage text.
QStringList figure_names();

}  // namespace manual
