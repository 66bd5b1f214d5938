#include "report/ReportPicture.h"

#include <QDir>
#include <QFileInfo>

namespace qurlex::report {

QImage decode_embedded_picture(const QString& hex) {
    if (hex.isEmpty()) return {};
    const QByteArray data = QByteArray::fromHex(hex.toLatin1());
    // The stream names the graphic class before the file itself; find the file by its signature.
    static const QList<QByteArray> signatures{QByteArray("\x89PNG\r\n\x1a\n"), QByteArray("\xFF\xD8\xFF"),
                                              QByteArray("GIF8"), QByteArray("BM")};
    qsizetype best = -1;
    for (const auto& s : signatures) {
        const qsizetype at = data.indexOf(s);
        if (at >= 0 && (best < 0 || at < best)) best = at;
    }
    QImage image;
    while (best >= 0) {
        if (image.loadFromData(reinterpret_cast<const uchar*>(data.constData() + best), int(data.size() - best)))
            return image;
        const qsizetype next = data.indexOf("BM", best + 1);  // "BM" may also occur by chance
        best = next;
    }
    return {};
}

QImage PictureCache::load(const QString& raw_path, const QString& base_dir) {
    QString path = raw_path.trimmed();
    if (path.isEmpty()) return {};
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString key = base_dir + QLatin1Char('\n') + path;
    const auto it = images_.constFind(key);
    if (it != images_.cend()) return *it;
    QImage image;
    QStringList candidates;
    if (QFileInfo(path).isRelative() && !base_dir.isEmpty()) candidates.append(QDir(base_dir).filePath(path));
    candidates.append(path);
    for (const auto& c : candidates)
        if (QFileInfo(c).isFile() && image.load(c)) break;
    images_.insert(key, image);
    return image;
}

}  // namespace qurlex::report
