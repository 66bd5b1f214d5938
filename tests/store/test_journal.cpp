// How the settings database journals its saves: a write-ahead log with normal syncing, switched
// on by the first save where the file and its folder can be written, and a database that can no
// longer be written (its file or folder read-only, a log left from earlier) still opens and
// reads, and refuses saves with a message.

#include "store/Guard.h"
#include "store/QurLexTypes.h"
#include "store/SettingsSchema.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <unistd.h>

using namespace qurlex;
namespace sc = qurlex::schema;

namespace {

void add_format(SettingsTables& module, const QString& name)
{
    SettingsTables::Transaction transaction(module);
    Table& t = module.FormatSettingsTable;
    t.append();
    t.set_string(QString(sc::kFormatName), name);
    t.post();
    transaction.commit();
}

QString pragma(SettingsTables& module, const QString& name)
{
    QSqlQuery query(module.SettingsConnection());
    return query.exec(QStringLiteral("PRAGMA ") + name) && query.next() ? query.value(0).toString() : QString();
}

// Makes a file or folder read-only for this process: no write permission, or, for root (whom
// permissions do not stop), the immutable attribute. made() false when neither works.
class ReadOnly {
public:
    explicit ReadOnly(QString path, bool folder) : path_(std::move(path)), folder_(folder)
    {
        if (::geteuid() == 0) {
            immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
            made_ = immutable_;
        } else {
            made_ = QFile::setPermissions(path_, folder_ ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        }
    }
    ~ReadOnly()
    {
        if (immutable_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        else if (made_)
            QFile::setPermissions(path_, folder_ ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 : QFile::ReadOwner | QFile::WriteOwner);
    }
    bool made() const { return made_; }

private:
    QString path_;
    bool folder_;
    bool made_ = false;
    bool immutable_ = false;
};

}  // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_program_state(); }

    void saves_go_through_a_write_ahead_log()
    {
        test::TempDataFolder data;
        SettingsTables module(nullptr, data.path());
        module.open_settings_tables();
        add_format(module, QStringLiteral("MILL"));
        QCOMPARE(pragma(module, QStringLiteral("journal_mode")).toLower(), QStringLiteral("wal"));
        QCOMPARE(pragma(module, QStringLiteral("synchronous")), QStringLiteral("1"));  // NORMAL
        // Another program sees the save at once, as it does with a rollback journal.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(data.database_file());
        QVERIFY(other.open());
        {
            QSqlQuery query(other);
            QVERIFY(query.exec(QStringLiteral("SELECT FormatName FROM FormatSettings")));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("MILL"));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void read_only_database_opens_reads_and_refuses_saves_data()
    {
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("folder");
        QTest::newRow("logged database, read-only folder") << true << true;
        QTest::newRow("logged database, read-only file") << true << false;
        QTest::newRow("journalled database, read-only folder") << false << true;
        QTest::newRow("journalled database, read-only file") << false << false;
    }
    void read_only_database_opens_reads_and_refuses_saves()
    {
        QFETCH(bool, logged);
        QFETCH(bool, folder);
        test::TempDataFolder data;
        data.exec(QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES ('MILL');"));
        if (logged) {  // an earlier session saved, and switched the database to its log
            SettingsTables module(nullptr, data.path());
            module.open_settings_tables();
            add_format(module, QStringLiteral("LATHE"));
        }
        const int formats = logged ? 2 : 1;
        QString path = folder ? data.path() : data.database_file();
        if (folder)
            path.chop(1);
        ReadOnly read_only(path, folder);
        if (!read_only.made())
            QSKIP("cannot make the database read-only here");
        test::RecordingMessenger messages;
        {
            SettingsTables module(nullptr, data.path());
            module.open_settings_tables();
            QCOMPARE(module.FormatSettingsTable.record_count(), formats);
            QVERIFY(!guarded([&] { add_format(module, QStringLiteral("NEW")); }));
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY(!messages.messages[0].text.isEmpty());
            module.FormatSettingsTable.refresh();
            QCOMPARE(module.FormatSettingsTable.record_count(), formats);
        }
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
