// Killing the program in the middle of its writes loses nothing that was saved and leaves
// nothing half-written. A writer program runs a stream of item saves and exchange-file imports
// on a settings database and is killed (SIGKILL) at a random moment, several times over; after
// each kill the database passes SQLite's integrity check, every slot holds exactly one
// complete row, either the one it held before the interrupted write or the one that write
// made, and the imported format is wholly one import or wholly the one before.

#include "CrashStream.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace qurlex;
using namespace qurlex::crash;

namespace {

// What the writer had done when it was killed.
struct Stream {
    QList<QStringList> finished;  // announced writes that returned ("save K S G" / "import G")
    QStringList in_flight;        // the announced write that had not returned, if any
};

Stream read_stream(const QByteArray& output)
{
    Stream stream;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line == QLatin1String("ok")) {
            stream.finished << stream.in_flight;
            stream.in_flight.clear();
        } else if (line.startsWith(QLatin1String("save ")) || line.startsWith(QLatin1String("import "))) {
            stream.in_flight = line.split(QLatin1Char(' '));
        }
    }
    return stream;
}

// The model: the generation each slot of kSavesFormat and the imported format come from.
struct Model {
    QMap<QPair<int, int>, int> slot_gens;  // (kind, slot) -> generation
    int import = 0;
};

class Database {
public:
    explicit Database(const QString& file) : name_(QStringLiteral("crash_check_%1").arg(++counter_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        opened_ = db.open();
    }
    ~Database()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool opened() const { return opened_; }

    QString integrity() const
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
            return q.lastError().text();
        QStringList lines;
        while (q.next())
            lines << q.value(0).toString();
        return lines.join(QLatin1Char('\n'));
    }

    // Rows of a format in a table, every column but ID as text, in slot (then ID) order.
    QList<Row> rows(const QString& table, const QString& format) const
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        const QString order = table == QString(schema::kFormatSettings) ? QStringLiteral("ID") : QStringLiteral("SeqOrder, ID");
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE FormatName = ? ORDER BY %2").arg(table, order));
        q.addBindValue(format);
        QList<Row> result;
        if (!q.exec())
            return result;
        while (q.next()) {
            Row row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                if (r.fieldName(i) != QString(schema::kID))
                    row.insert(r.fieldName(i), r.value(i).isNull() ? QString() : r.value(i).toString());
            result << row;
        }
        return result;
    }

private:
    static inline int counter_ = 0;
    QString name_;
    bool opened_ = false;
};

QString describe(const QList<Row>& rows)
{
    QStringList out;
    for (const Row& row : rows) {
        QStringList cells;
        for (auto it = row.begin(); it != row.end(); ++it)
            cells << it.key() + QLatin1Char('=') + it.value();
        out << cells.join(QStringLiteral(", "));
    }
    return out.join(QStringLiteral("\n"));
}

const QStringList kAllTables{QString(schema::kFormatSettings), QString(schema::kToolSettings),
                             QString(schema::kSingleSettings), QString(schema::kListSettings)};

}  // namespace

class TestCrashConsistency : public QObject {
    Q_OBJECT

    test::TempDataFolder data_;
    Model model_;

    // Runs the writer; `arguments` after the data folder.
    QByteArray run_writer(const QStringList& arguments, int kill_after_ms)
    {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QStringLiteral(QURLEX_CRASH_WRITER), QStringList{data_.path()} + arguments);
        if (!writer.waitForStarted(10000))
            qFatal("crash writer does not start");
        QByteArray output;
        while (!output.contains("ready\n")) {
            if (!writer.waitForReadyRead(20000))
                qFatal("crash writer never got ready: %s", writer.readAllStandardError().constData());
            output += writer.readAllStandardOutput();
        }
        if (kill_after_ms < 0) {
            writer.waitForFinished(120000);
        } else {
            QThread::msleep(ulong(kill_after_ms));
            writer.kill();  // SIGKILL
            writer.waitForFinished(10000);
        }
        output += writer.readAllStandardOutput();
        const QByteArray errors = writer.readAllStandardError();
        if (kill_after_ms < 0 && (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0))
            qFatal("crash writer failed: %s", errors.constData());
        if (kill_after_ms >= 0 && writer.exitStatus() == QProcess::NormalExit)
            qFatal("crash writer ended by itself (%d): %s", writer.exitCode(), errors.constData());
        return output;
    }

    // The slot holds exactly one complete row of one of the allowed generations; returns it.
    static int check_slot(const Database& db, ItemKind kind, int slot, const QList<int>& allowed)
    {
        QList<Row> rows;
        for (const Row& row : db.rows(table_name(kind), kSavesFormat))
            if (row.value(QString(schema::kSeqOrder)) == QString::number(slot))
                rows << row;
        const QString where = QStringLiteral("%1 slot %2").arg(table_name(kind)).arg(slot);
        if (rows.size() != 1)
            qFatal("%s holds %d rows:\n%s", qPrintable(where), int(rows.size()), qPrintable(describe(rows)));
        for (int g : allowed)
            if (rows[0] == saved_row(kind, slot, g))
                return g;
        qFatal("%s holds a row of neither generation %s:\n%s", qPrintable(where),
               qPrintable(QString::number(allowed.value(0)) + QLatin1Char('/') + QString::number(allowed.value(1))),
               qPrintable(describe(rows)));
    }

    // The imported format is wholly one of the allowed imports; returns which.
    static int check_import(const Database& db, const QList<int>& allowed)
    {
        for (int g : allowed) {
            bool whole = true;
            for (const QString& table : kAllTables)
                whole = whole && db.rows(table, kImportsFormat) == import_rows(table, g);
            if (whole)
                return g;
        }
        QString found;
        for (const QString& table : kAllTables)
            found += table + QLatin1Char('\n') + describe(db.rows(table, kImportsFormat)) + QLatin1Char('\n');
        qFatal("the imported format is neither import %d nor %d:\n%s", allowed.value(0), allowed.value(1),
               qPrintable(found));
    }

    // Checks the database against the model and the interrupted write; the model then follows
    // what the database holds.
    void check_database(const Stream& stream)
    {
        for (const QStringList& write : stream.finished) {
            if (write[0] == QLatin1String("save"))
                model_.slot_gens[{write[1].toInt(), write[2].toInt()}] = write[3].toInt();
            else
                model_.import = write[1].toInt();
        }
        const Database db(data_.database_file());
        QVERIFY(db.opened());
        QCOMPARE(db.integrity(), QStringLiteral("ok"));
        const QStringList& flying = stream.in_flight;
        for (ItemKind kind : kKinds) {
            QCOMPARE(db.rows(table_name(kind), kSavesFormat).size(), kSlotCount);
            for (int slot = 1; slot <= kSlotCount; ++slot) {
                int& g = model_.slot_gens[{int(kind), slot}];
                QList<int> allowed{g};
                if (flying.value(0) == QLatin1String("save") && flying[1].toInt() == int(kind)
                    && flying[2].toInt() == slot)
                    allowed << flying[3].toInt();
                g = check_slot(db, kind, slot, allowed);
            }
        }
        QList<int> allowed{model_.import};
        if (flying.value(0) == QLatin1String("import"))
            allowed << flying[1].toInt();
        model_.import = check_import(db, allowed);
        QCOMPARE(db.rows(QString(schema::kFormatSettings), kSavesFormat).size(), 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(data_.exec(QStringLiteral("INSERT INTO FormatSettings (FormatName, StartofTool) VALUES ('%1', 'T');\n"
                                          "INSERT INTO FormatSettings (FormatName) VALUES ('%2');\n")
                               .arg(QString(kSavesFormat).replace(QLatin1String("'"), QLatin1String("''")),
                                    kImportsFormat)));
        read_stream(run_writer({QStringLiteral("--init")}, -1));
        check_database({});
    }

    void killed_writes_leave_old_or_new_rows_data()
    {
        QTest::addColumn<int>("kill_after_ms");
        QTest::addColumn<quint32>("seed");
        QRandomGenerator random(20240307);
        for (int round = 1; round <= 12; ++round)
            QTest::addRow("kill %d", round) << int(random.bounded(5, 400)) << random.generate();
    }

    void killed_writes_leave_old_or_new_rows()
    {
        QFETCH(int, kill_after_ms);
        QFETCH(quint32, seed);
        const int first = QTest::currentDataTag() ? 100000 * QString::fromLatin1(QTest::currentDataTag()).mid(5).toInt() : 1;
        const Stream stream =
            read_stream(run_writer({QString::number(first), QString::number(seed)}, kill_after_ms));
        check_database(stream);
        qInfo("%d writes finished, interrupted: %s", int(stream.finished.size()),
              stream.in_flight.isEmpty() ? "none" : qPrintable(stream.in_flight.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "test_crash_consistency.moc"
