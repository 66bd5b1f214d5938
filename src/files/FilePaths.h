#pragma once
// Path rules shared by the windows and the extraction engine. Pure functions: no file system
// access. Only "/" separates folders; a "\" is an ordinary character of a name.

#include <QString>

namespace qurlex {

// A path cut after its last "/": folder keeps that "/", name is the rest. A path without "/"
// has an empty folder; a path ending with "/" has an empty name.
struct PathParts {
    QString folder;
    QString name;
};

PathParts split_path(const QString& path);

// A bare file name (no "/") placed into folder, with exactly one "/" between them; an empty
// folder counts as the root. An empty path, or a path with a folder part (also a relative one,
// or one naming only a folder), is returned unchanged. Never touches the disk.
QString fix_path(const QString& path, const QString& folder);

}  // namespace qurlex
