// The data folder: its name inside the documents folder, found without creating anything.

#include "store/DataFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace qurlex;

namespace {

// Expected result for both documents inputs below: one slash between the parts and exactly one
// trailing slash, whether or not the input already ends in a slash.
const QString data_folder = QStringLiteral("/home/shop/Documents/Qurlex/");

}  // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void data_folder_in_data();
    void data_folder_in();
    void document_path_follows_home();
};

void TestDataFolder::data_folder_in_data()
{
    QTest::addColumn<QString>("documents");
    QTest::addColumn<QString>("expected");
    QTest::newRow("documents without slash") << "/home/shop/Documents" << data_folder;
    QTest::newRow("documents with slash, never doubled") << "/home/shop/Documents/" << data_folder;
}

void TestDataFolder::data_folder_in()
{
    QFETCH(QString, documents);
    QTEST(qurlex::data_folder_in(documents), "expected");
}

void TestDataFolder::document_path_follows_home()
{
    // HOME points at a fresh empty temporary folder, and XDG_CONFIG_HOME at a config folder inside
    // it that holds nothing, so no user-dirs setting can move the documents folder away from
    // HOME/Documents.
    QTemporaryDir home;
    const QByteArray saved_home = qgetenv("HOME");
    const QByteArray saved_config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    const QString path = GetMyDocumentPath();
    // The environment is put back before any check, because a failing QCOMPARE returns from the
    // test and would otherwise leave the changed HOME for the tests that follow.
    qputenv("HOME", saved_home);
    if (saved_config.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved_config);
    QCOMPARE(path, home.path() + QStringLiteral("/Documents/Qurlex/"));
    // GetMyDocumentPath only works out the path; the Documents folder it names still does not
    // exist afterwards.
    QVERIFY(!QDir(home.path() + QStringLiteral("/Documents")).exists());  // nothing created
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_datafolder.moc"
