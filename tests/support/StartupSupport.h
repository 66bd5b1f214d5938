#pragma once
// Helpers of the tests that run the program's start-up: a home folder of its own for one case,
// and a recorder of the plain messages start-up shows in place of the blocking box.

#include "app/StartUp.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qurlex::test {

// HOME points at a temporary folder while this lives; the data folder is <home>/Documents/Qurlex/
// and is not made until asked for.
class TempHome {
public:
    TempHome() : saved_home_(qgetenv("HOME"))
    {
        qputenv("HOME", dir_.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    ~TempHome() { qputenv("HOME", saved_home_); }
    QString data_folder() const { return dir_.path() + QStringLiteral("/Documents/Qurlex/"); }
    QString database_file() const { return data_folder() + QStringLiteral("qurlex.sqlite"); }
    void make_data_folder() const { QDir().mkpath(data_folder()); }
    void write_database(const QByteArray& bytes) const
    {
        make_data_folder();
        QFile file(database_file());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    // Every file and folder below the home folder.
    QStringList everything() const
    {
        QStringList found;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

private:
    QTemporaryDir dir_;
    QByteArray saved_home_;
};

// Records the plain messages of start-up in place of the blocking box.
class PlainMessages {
public:
    PlainMessages()
    {
        previous_ = set_plain_message([this](const QString& text) { texts << text; });
    }
    ~PlainMessages() { set_plain_message(previous_); }
    QStringList texts;

private:
    PlainMessage previous_;
};

}  // namespace qurlex::test
