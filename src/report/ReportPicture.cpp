#include "report/ReportPicture.h"

#include "files/FileCheck.h"

#include <algorithm>
#include <climits>

#include <QDir>
#include <QFileInfo>
#include <QMutex>


namespace qurlex::report {

namespace {

quint32 little_endian_32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// True when a BMP file header can stand at `at`: its size fits in what is left, its reserved
// words are 0, its pixels start after a known kind of information header. "BM" occurs by chance
// in any large stream; this costs a few byte reads, where a trial decode costs the whole rest.
bool plausible_bitmap(const QByteArray& data, qsizetype at) {
    constexpr qsizetype header = 14;
    if (data.size() - at < header + 4) return false;
    const char* p = data.constData() + at;
    const quint32 file_size = little_endian_32(p + 2);
    const quint32 pixels = little_endian_32(p + 10);
    const quint32 info_size = little_endian_32(p + 14);
    static constexpr quint32 info_sizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    return little_endian_32(p + 6) == 0 && file_size >= header + 12 && qsizetype(file_size) <= data.size() - at
           && pixels >= header + info_size && pixels <= file_size
           && std::find(std::begin(info_sizes), std::end(info_sizes), info_size) != std::end(info_sizes);
}

QImage decode_at(const QByteArray& data, qsizetype at, qsizetype length, const char* format = nullptr) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(data.constData() + at), int(std::min<qsizetype>(length, INT_MAX)),
                       format);
    return image;
}

}  // namespace

// The first plausible bitmap at or after `from`, or -1. Each byte is looked at a bounded number
// of times, so finding every candidate of a stream is linear in its size.
static qsizetype next_bitmap(const QByteArray& data, qsizetype from) {
    qsizetype at = data.indexOf("BM", from);
    while (at >= 0 && !plausible_bitmap(data, at)) at = data.indexOf("BM", at + 1);
    return at;
}

QImage decode_embedded_picture(const QString& hex) {
    if (hex.isEmpty()) return {};
    const QByteArray data = QByteArray::fromHex(hex.toLatin1());
    // The stream names the graphic class before the file itself; find the file by its signature.
    static const QList<QByteArray> signatures{QByteArray("\x89PNG\r\n\x1a\n"), QByteArray("\xFF\xD8\xFF"),
                                              QByteArray("GIF8")};
    qsizetype other = -1;
    for (const auto& s : signatures) {
        const qsizetype at = data.indexOf(s);
        if (at >= 0 && (other < 0 || at < other)) other = at;
    }
    // Candidates in stream order; a damaged one gives way to the next. Trial decodes are few.
    qsizetype bitmap = next_bitmap(data, 0);
    for (int tries = 0; tries < 16 && (bitmap >= 0 || other >= 0); ++tries) {
        if (bitmap >= 0 && (other < 0 || bitmap < other)) {
            const QImage image = decode_at(data, bitmap, little_endian_32(data.constData() + bitmap + 2), "BMP");
            if (!image.isNull()) return image;
            bitmap = next_bitmap(data, bitmap + 1);
        } else {
            const QImage image = decode_at(data, other, data.size() - other);
            if (!image.isNull()) return image;
            other = -1;
        }
    }
    return {};
}

namespace {

// Picture files decoded in this process, by path and content: a set-up sheet shows the same few
// tool pictures on every run, and decoding them cost a small sheet most of its time. Reading a
// file again is cheap; a file whose bytes changed is decoded anew.
class DecodedPictures {
public:
    static DecodedPictures& instance() {
        static DecodedPictures pictures;
        return pictures;
    }
    QImage get(const QString& path, const QByteArray& bytes) {
        {
            const QMutexLocker lock(&mutex_);
            const auto it = pictures_.constFind(path);
            if (it != pictures_.cend() && it->bytes == bytes) return it->image;
        }
        QImage image;
        image.loadFromData(bytes);
        const qint64 size = image.sizeInBytes() + bytes.size();
        const QMutexLocker lock(&mutex_);
        if (const auto old = pictures_.constFind(path); old != pictures_.cend()) {
            used_ -= old->image.sizeInBytes() + old->bytes.size();
            pictures_.erase(old);
        }
        if (used_ + size > kMaxBytes) {
            pictures_.clear();
            used_ = 0;
        }
        if (size <= kMaxBytes) {
            pictures_.insert(path, {bytes, image});
            used_ += size;
        }
        return image;
    }

private:
    struct Picture {
        QByteArray bytes;
        QImage image;
    };
    static constexpr qint64 kMaxBytes = 64LL << 20;  // about a hundred tool pictures
    QMutex mutex_;
    QHash<QString, Picture> pictures_;
    qint64 used_ = 0;
};

}  // namespace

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
    // Through the file check: a name from a template or a data value may be a FIFO or a device.
    for (const auto& c : candidates) {
        QByteArray bytes;
        QString problem;
        if (!QFileInfo::exists(c) || !read_input_file(c, InputKind::Picture, bytes, problem)) continue;
        image = DecodedPictures::instance().get(QFileInfo(c).absoluteFilePath(), bytes);
        if (!image.isNull()) break;
    }
    images_.insert(key, image);
    return image;
}

}  // namespace qurlex::report
