/*
 * Pure string helpers for paths: fix_path uses split_path to tell a bare name from a path that has
 * a folder part.
 */
#include "files/FilePaths.h"

namespace qurlex {

PathParts split_path(const QString& path)
{
    // For "a/b/c.txt", lastIndexOf gives 3 and cut is 4, so the folder is "a/b/" and the name is
    // "c.txt".
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/')) + 1;  // 0 when there is no "/"
    return {path.left(cut), path.mid(cut)};
}

QString fix_path(const QString& path, const QString& folder)
{
    if (path.isEmpty() || !split_path(path).folder.isEmpty())
        return path;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + path;
    return folder + QLatin1Char('/') + path;
}

}  // namespace qurlex
