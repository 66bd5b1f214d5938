#pragma once
// Pictures of templates: embedded in the template (a hex property stream holding a BMP, JPEG, PNG
// or GIF file), or loaded from a file named in the template or by a data value.

#include <QHash>
#include <QImage>
#include <QString>

namespace qurlex::report {

// Decodes the hex `Picture.PropData` of a picture object. A null image when it holds no picture
// this program can read (metafiles, damaged data).
QImage decode_embedded_picture(const QString& hex);

// Picture files by path, each read once; a file's picture is decoded once in the process while
// its bytes stay the same. A missing or unreadable file gives a null image.
class PictureCache {
public:
    // `path` as the template or the data give it; a relative path is looked up in `base_dir`
    // first, then taken as it is. Windows separators are accepted.
    QImage load(const QString& path, const QString& base_dir);

private:
    QHash<QString, QImage> images_;
};

}  // namespace qurlex::report
