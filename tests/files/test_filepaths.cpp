// Path rules: a path cut at its last "/", and a bare name placed into a folder.

#include "files/FilePaths.h"

#include <QtTest>

using namespace qurlex;

namespace {

// Tests split_path and fix_path on plain strings. split_path cuts at the last forward slash, the
// folder keeping that slash; fix_path puts a bare name, one without any slash, into a folder,
// adding the slash when needed, and leaves every path with a slash unchanged. data_folder is a
// sample folder ending in a slash.
const QString data_folder = QStringLiteral("/home/shop/Documents/Qurlex/");

}  // namespace

class TestFilePaths : public QObject {
    Q_OBJECT
private slots:
    void split_path_cases_data();
    void split_path_cases();
    void fix_path_cases_data();
    void fix_path_cases();
};

void TestFilePaths::split_path_cases_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");

    QTest::newRow("empty path") << "" << "" << "";
    QTest::newRow("bare name has no folder") << "job.fr3" << "" << "job.fr3";
    QTest::newRow("cut after the last slash") << "/home/shop/job.fr3" << "/home/shop/" << "job.fr3";
    QTest::newRow("folder only has no name") << "/home/shop/" << "/home/shop/" << "";
    QTest::newRow("root only") << "/" << "/" << "";
    // Only the forward slash separates; a back-slash is an ordinary name character.
    QTest::newRow("back-slash is part of the name") << "a/b\\c.nc" << "a/" << "b\\c.nc";
}

void TestFilePaths::split_path_cases()
{
    QFETCH(QString, path);
    const PathParts parts = split_path(path);
    QTEST(parts.folder, "folder");
    QTEST(parts.name, "name");
}

void TestFilePaths::fix_path_cases_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty path stays empty") << "" << data_folder << "";
    QTest::newRow("empty path with empty folder") << "" << "" << "";
    QTest::newRow("bare name into folder ending with slash")
        << "job.fr3" << data_folder << data_folder + "job.fr3";
    QTest::newRow("bare name into folder without slash")
        << "job.fr3" << "/home/shop/Documents/Qurlex" << data_folder + "job.fr3";
    // With an empty folder the added slash puts the name at the root: "/job.fr3".
    QTest::newRow("bare name with empty folder goes to root") << "job.fr3" << "" << "/job.fr3";
    QTest::newRow("bare name with blanks") << "my job.fr3" << data_folder << data_folder + "my job.fr3";
    QTest::newRow("absolute path unchanged") << "/tmp/job.fr3" << data_folder << "/tmp/job.fr3";
    // Any slash, even in a relative path, leaves the path as given.
    QTest::newRow("relative path unchanged") << "reports/job.fr3" << data_folder << "reports/job.fr3";
    QTest::newRow("folder only unchanged") << "/tmp/" << data_folder << "/tmp/";
    QTest::newRow("back-slashes are part of a bare name")
        << "C:\\reports\\job.fr3" << data_folder << data_folder + "C:\\reports\\job.fr3";
}

void TestFilePaths::fix_path_cases()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QTEST(fix_path(path, folder), "expected");
}

QTEST_GUILESS_MAIN(TestFilePaths)
#include "test_filepaths.moc"
