#pragma once
// A file made read-only for the program under test, and made writable again afterwards.

#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

namespace qurlex::test {

// Without write permission, or, for root (whom permissions do not stop), with the immutable
// attribute. made() false when neither works.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(QString path) : path_(std::move(path))
    {
        if (::geteuid() != 0) {
            made_ = QFile::setPermissions(path_, QFileDevice::ReadOwner);
            return;
        }
        immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
        made_ = immutable_;
    }
    ~ReadOnlyFile()
    {
        if (immutable_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        else
            QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool made() const { return made_; }

private:
    QString path_;
    bool made_ = false;
    bool immutable_ = false;
};

}  // namespace qurlex::test
