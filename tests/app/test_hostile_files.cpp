// Files that never end, or are far larger than their kind can be, never hang the program or eat
// the machine's memory: every reader (NC program, test file, template, parent template, picture,
// exchange file, program settings file, DSN file) goes through one check, and refuses a FIFO, a
// device, a folder or an oversized file with a message naming it. The program itself, started as
// a command-line job on a data folder holding such a file, ends by itself and says which file.

#include "app/ProcessHome.h"
#include "app/RunFixture.h"
#include "extraction/NcSource.h"
#include "files/FileCheck.h"
#include "report/Fr3Reader.h"
#include "report/ReportPicture.h"
#include "store/ExchangeFile.h"
#include "store/IniFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QURLEX_BATCH_PROBE
#error "QURLEX_BATCH_PROBE must name the probe"
#endif

using namespace qurlex;

namespace {

// Where a hostile file of each sort stands: made in `folder`, or a device of the system.
QString make_hostile(const QString& sort, const QString& folder, InputKind kind)
{
    if (sort == QLatin1String("/dev/zero"))
        return sort;
    const QString path = folder + QStringLiteral("hostile.file");
    if (sort == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    if (sort == QLatin1String("folder"))
        return QDir().mkpath(path) ? path : QString();
    // A sparse file one byte over the kind's limit: takes no room on the disk.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(input_size_limit(kind) + 1) ? path : QString();
}

// Reads the file the way the program reads a file of that kind; the refusal's text, empty when
// the file was read.
QString read_as(InputKind kind, const QString& path)
{
    switch (kind) {
    case InputKind::NcProgram:
    case InputKind::TestFile: {
        QByteArray bytes;
        QString reason;
        return read_whole_file(path, bytes, kind, &reason) == 0 ? QString() : reason;
    }
    case InputKind::Template: return report::read_fr3_file(path).error;
    case InputKind::ParentTemplate: {
        const QByteArray child = "<?xml version=\"1.0\"?><inherited ParentReport=\"" + QFile::encodeName(path) + "\"/>";
        return report::read_fr3_bytes(child, QFileInfo(path).absolutePath()).error;
    }
    case InputKind::Picture: {
        report::PictureCache cache;
        return cache.load(path, QString()).isNull() ? input_file_problem(path, kind) : QString();
    }
    case InputKind::ExchangeFile: {
        test::RecordingMessenger messages;
        return open_exchange_file(path) ? QString() : messages.messages.value(0).detail;
    }
    case InputKind::SettingsFile: return IniFile(path).load_error();
    case InputKind::DsnFile: return input_file_problem(path, kind);
    }
    return QString();
}

const std::pair<const char*, InputKind> kKinds[] = {
    {"NC program", InputKind::NcProgram},       {"test file", InputKind::TestFile},
    {"template", InputKind::Template},          {"parent template", InputKind::ParentTemplate},
    {"picture", InputKind::Picture},            {"exchange file", InputKind::ExchangeFile},
    {"program settings file", InputKind::SettingsFile}, {"DSN file", InputKind::DsnFile},
};

// The command-line preview job of the probe; a program reading without end is stopped by a
// memory limit (where the sanitizers do not need the address space) or by the time-out.
test::ProcessOutput run_job(const test::ProcessHome& home)
{
    std::function<void()> limit_memory;
#if !defined(__SANITIZE_ADDRESS__)
    limit_memory = [] {
        const rlimit limit{rlim_t(4) << 30, rlim_t(4) << 30};
        ::setrlimit(RLIMIT_AS, &limit);
    };
#endif
    return test::run_job(QStringLiteral(QURLEX_BATCH_PROBE), {QStringLiteral("/Fpart.nc"), QStringLiteral("/NMILL")},
                         home.environment(), limit_memory);
}

}  // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private slots:
    // A reader that waits on a FIFO would hang the test: the alarm ends it as a failure.
    void init() { ::alarm(120); }
    void cleanup() { ::alarm(0); }

    void every_reader_refuses_what_is_no_regular_file_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sort");
        for (const auto& [name, kind] : kKinds)
            for (const char* sort : {"fifo", "/dev/zero", "folder", "over the size limit"})
                QTest::addRow("%s: %s", name, sort) << int(kind) << QString::fromLatin1(sort);
    }

    void every_reader_refuses_what_is_no_regular_file()
    {
        QFETCH(int, kind);
        QFETCH(QString, sort);
        QTemporaryDir dir;
        const QString path = make_hostile(sort, dir.path() + QLatin1Char('/'), InputKind(kind));
        QVERIFY(!path.isEmpty());
        const QString refusal = read_as(InputKind(kind), path);
        QVERIFY2(refusal.contains(path), qPrintable(refusal));
    }

    void every_reader_reads_a_regular_file_within_the_limit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("NC program") << int(InputKind::NcProgram) << test::kPartProgram;
        QTest::newRow("test file") << int(InputKind::TestFile) << test::kPartProgram;
        QTest::newRow("template") << int(InputKind::Template) << test::kSetupTemplate;
        QTest::newRow("parent template") << int(InputKind::ParentTemplate) << test::kSetupTemplate;
        QTest::newRow("exchange file") << int(InputKind::ExchangeFile) << QByteArray("[Config]\nStartOfTool=T\n");
        QTest::newRow("program settings file") << int(InputKind::SettingsFile) << QByteArray("[QurLex]\nLastFormat=A\n");
        QTest::newRow("DSN file") << int(InputKind::DsnFile) << QByteArray("[ODBC]\nDRIVER=SQLite3\n");
    }

    void every_reader_reads_a_regular_file_within_the_limit()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("good.file"));
        QVERIFY(test::write_file(path, content));
        QCOMPARE(read_as(InputKind(kind), path), QString());
    }

    // A template's picture stream: the class name, then the picture file. Bytes that spell "BM"
    // by chance before it (in the class name, in a size field) must not hide it.
    void an_embedded_picture_behind_chance_bm_pairs_is_found_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("PNG after a chance BM") << QByteArray("PNG") << QByteArray("\x0aTPngImageBM\x01\x02");
        QTest::newRow("JPEG after a chance BM") << QByteArray("JPG") << QByteArray("\x0bTJPEGImageBMxx");
        QTest::newRow("BMP after many chance BMs") << QByteArray("BMP") << QByteArray("\x07TBitmap").append(
            QByteArray("BM\x10\x00\x00\x00\x00\x00", 8).repeated(1000));
    }

    void an_embedded_picture_behind_chance_bm_pairs_is_found()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, before);
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray file;
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format.constData()));
        const QImage decoded = report::decode_embedded_picture(QString::fromLatin1((before + file).toHex()));
        QCOMPARE(decoded.size(), QSize(8, 6));
    }

    // The program as a user meets it: a command-line job on a data folder where a file the job
    // reads never ends. It must end by itself with a message naming that file.
    void a_job_on_a_file_that_never_ends_stops_with_a_message_data()
    {
        QTest::addColumn<QString>("where");  // which file of the job is the hostile one
        QTest::addColumn<QString>("sort");
        QTest::newRow("parent template is /dev/zero") << "parent" << "/dev/zero";
        QTest::newRow("parent template is a FIFO") << "parent" << "fifo";
        QTest::newRow("the format's test file is /dev/zero") << "test file" << "/dev/zero";
        QTest::newRow("the format's test file is a FIFO") << "test file" << "fifo";
    }

    void a_job_on_a_file_that_never_ends_stops_with_a_message()
    {
        QFETCH(QString, where);
        QFETCH(QString, sort);
        const QString name = sort == QLatin1String("fifo") ? QStringLiteral("never.ends") : sort;
        test::ProcessHome home(where == QLatin1String("test file")
                                   ? test::run_format_sql(QStringLiteral("setup.fr3"), name)
                                   : test::run_format_sql());
        QVERIFY(home.ok);
        const QString full = sort == QLatin1String("fifo") ? home.data_folder() + name : name;
        if (sort == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(full).constData(), 0600), 0);
        if (where == QLatin1String("parent"))
            QVERIFY(test::write_file(home.data_folder() + QStringLiteral("setup.fr3"),
                                     "<?xml version=\"1.0\"?><inherited ParentReport=\"" + name.toUtf8() + "\"/>"));
        const test::ProcessOutput r = run_job(home);
        QVERIFY2(r.ended, "the program did not end by itself");
        QVERIFY2(r.messages.filter(full).size() == 1, qPrintable(r.messages.join(QLatin1Char('\n'))));
        // A test file that cannot be read leaves the memo empty; the job itself runs on.
        if (where == QLatin1String("test file"))
            QCOMPARE(r.previews.size(), 1);
    }
};

QTEST_MAIN(TestHostileFiles)
#include "test_hostile_files.moc"
