// The INI document: reading rules, numbers, writing in place, writing the file in one piece,
// and junk that must never crash it.

#include "store/Guard.h"
#include "store/IniFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

using namespace qurlex;

namespace {

IniFile document(const QByteArray& bytes)
{
    // The path lies in a folder that does not exist, so nothing is read from disk before
    // load_bytes gives the document its text.
    IniFile doc(QStringLiteral("/nonexistent-folder-for-tests/none.ini"));
    doc.load_bytes(bytes);
    return doc;
}

QByteArray file_bytes(const QString& name)
{
    // The open result is not checked, so a missing file reads as empty bytes.
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// NUL, control and non-text bytes around one good section.
QByteArray junk_bytes()
{
    static const char bytes[] = "\x00\x01\xff\n[S]\x00\nK=v\n\xfe\xfe=\x00\n";
    // The length is taken from the array minus its terminating NUL. Building from a plain char
    // pointer would stop at the first embedded NUL.
    return QByteArray(bytes, sizeof bytes - 1);
}

void write_bytes(const QString& name, const QByteArray& bytes)
{
    // QVERIFY here leaves only this helper on failure; the calling test goes on.
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
    void write_updates_in_place();
    void write_new_document();
    void write_keeps_value_on_one_line();
    void write_keeps_crlf();
    void sections_listed_and_erased();
    void missing_file_reads_empty_and_is_not_created();
    void destructor_writes_changes_once();
    void destructor_skips_write_during_exception();
    void unreadable_files_read_empty();
    void update_file_failure_throws_and_keeps_old_file();
    void a_document_from_bytes_writes_no_file();
    void random_junk_never_crashes();
};

void TestIniFile::read_data()
{
    // expected uses the text "<default>" to mean the key was not found.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");  // default is "<default>"

    QTest::newRow("section and key names ignore case")
        << QByteArray("[Config]\nReportFile=a.fr3\n") << "CONFIG" << "reportfile" << "a.fr3";
    QTest::newRow("semicolon inside a value is kept")
        << QByteArray("[S]\nK=T;M6;'X'\n") << "S" << "K" << "T;M6;'X'";
    QTest::newRow("comma inside a value is kept")
        << QByteArray("[S]\nK=1,2, 3\n") << "S" << "K" << "1,2, 3";
    QTest::newRow("double quotes are ordinary characters")
        << QByteArray("[S]\nK=\"quoted\"\n") << "S" << "K" << "\"quoted\"";
    QTest::newRow("blanks around key, equals and value dropped")
        << QByteArray("[S]\n   K   =   v  w   \n") << "S" << "K" << "v  w";
    QTest::newRow("tabs and control characters at the ends dropped")
        << QByteArray("[S]\n\tK=\t v \x01\n") << "S" << "K" << "v";
    QTest::newRow("everything after the first equals is the value")
        << QByteArray("[S]\nK=a=b\n") << "S" << "K" << "a=b";
    QTest::newRow("comment line ignored")
        << QByteArray("[S]\n;K=1\nK=2\n") << "S" << "K" << "2";
    // A semicolon after leading blanks still marks a comment, so K is not defined at all.
    QTest::newRow("indented comment line ignored")
        << QByteArray("[S]\n   ;K=1\n") << "S" << "K" << "<default>";
    QTest::newRow("CR LF line ends")
        << QByteArray("[S]\r\nK=v\r\nL=w\r\n") << "S" << "K" << "v";
    QTest::newRow("lone CR line ends")
        << QByteArray("[S]\rK=v\rL=w") << "S" << "L" << "w";
    QTest::newRow("UTF-8 byte order mark")
        << QByteArray("\xEF\xBB\xBF[S]\nK=\xC3\x98 Dia\n") << "S" << "K" << QString::fromUtf8("\xC3\x98 Dia");
    // A lone 0xD8 is not valid UTF-8, so the whole text is read as Latin-1 and the byte becomes Ø.
    QTest::newRow("not UTF-8 read as Latin-1")
        << QByteArray("[S]\nK=\xD8 Dia\n") << "S" << "K" << QString::fromUtf8("\xC3\x98 Dia");
    // Keys are matched without case, so "k=2" repeats K and the first value, 1, is read.
    QTest::newRow("first of repeated keys counts")
        << QByteArray("[S]\nK=1\nk=2\n") << "S" << "K" << "1";
    // "[s]" reopens S after T, so C is found in S.
    QTest::newRow("repeated section continues the first")
        << QByteArray("[S]\nA=1\n[T]\nB=2\n[s]\nC=3\n") << "S" << "C" << "3";
    QTest::newRow("missing section gives the default")
        << QByteArray("[S]\nK=1\n") << "T" << "K" << "<default>";
    QTest::newRow("missing key gives the default")
        << QByteArray("[S]\nK=1\n") << "S" << "L" << "<default>";
    QTest::newRow("present empty key reads empty, not the default")
        << QByteArray("[S]\nK=\n") << "S" << "K" << "";
    QTest::newRow("key before any section ignored")
        << QByteArray("K=1\n[S]\n") << "S" << "K" << "<default>";
    QTest::newRow("line without equals ignored")
        << QByteArray("[S]\nK\n") << "S" << "K" << "<default>";
    QTest::newRow("blanks inside the brackets dropped")
        << QByteArray("  [  S  ]  \nK=1\n") << "S" << "K" << "1";
    QTest::newRow("last line without a line break")
        << QByteArray("[S]\nK=v") << "S" << "K" << "v";
    QTest::newRow("binary junk lines around the entries")
        << junk_bytes() << "S" << "K" << "v";
}

void TestIniFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile doc = document(bytes);
    // ValueExists must be true exactly when a value was read, so a present empty key exists while
    // a missing one does not.
    QCOMPARE(doc.ReadString(section, key, QStringLiteral("<default>")), expected);
    QCOMPARE(doc.ValueExists(section, key), expected != QLatin1String("<default>"));
}

void TestIniFile::integers_data()
{
    QTest::addColumn<QString>("text");
    // Every row that cannot be read as an int gives the default -5.
    QTest::addColumn<int>("expected");  // default -5
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("plus sign") << "+3" << 3;
    QTest::newRow("hexadecimal after 0x") << "0x1F" << 31;
    QTest::newRow("hexadecimal after 0X") << "0X10" << 16;
    QTest::newRow("largest int") << "2147483647" << 2147483647;
    // 2147483648 does not fit an int, so the literal is built as long long and narrowed to the
    // smallest int.
    QTest::newRow("smallest int") << "-2147483648" << int(-2147483648LL);
    QTest::newRow("beyond the int range gives the default") << "99999999999" << -5;
    QTest::newRow("word gives the default") << "True" << -5;
    QTest::newRow("decimal point gives the default") << "1.5" << -5;
    QTest::newRow("inner blank gives the default") << "1 2" << -5;
    QTest::newRow("trailing letters give the default") << "12abc" << -5;
    QTest::newRow("sign alone gives the default") << "-" << -5;
    QTest::newRow("0x alone gives the default") << "0x" << -5;
    QTest::newRow("empty gives the default") << "" << -5;
}

void TestIniFile::integers()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The text becomes the whole value of N in a one-section document.
    const IniFile doc = document("[S]\nN=" + text.toUtf8() + "\n");
    QCOMPARE(doc.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), -5), expected);
}

void TestIniFile::booleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    // Any int other than zero is true, and zero is false, in decimal or hex. Text that is not an
    // int, such as "True", gives the default.
    QTest::newRow("1 is true") << "1" << false << true;
    QTest::newRow("2 is true") << "2" << false << true;
    QTest::newRow("-1 is true") << "-1" << false << true;
    QTest::newRow("0 is false") << "0" << true << false;
    QTest::newRow("0x0 is false") << "0x0" << true << false;
    QTest::newRow("True gives the default false") << "True" << false << false;
    QTest::newRow("True gives the default true") << "True" << true << true;
    QTest::newRow("empty gives the default") << "" << true << true;
}

void TestIniFile::booleans()
{
    QFETCH(QString, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    const IniFile doc = document("[S]\nB=" + text.toUtf8() + "\n");
    QCOMPARE(doc.ReadBool(QStringLiteral("S"), QStringLiteral("B"), def), expected);
}

void TestIniFile::write_updates_in_place()
{
    // S matches "[qurlex]" without case, so the section and key keep the file's spelling and only
    // the value line is rewritten, as "lastformat=B". The new key goes after the section's last
    // key, before its trailing comment and blank line. true is written as 1.
    IniFile doc = document("; settings\n[qurlex]\nlastformat = A\nOther=x;y\n; trailing note\n\n[Else]\nK=1\n");
    doc.WriteString(QStringLiteral("QurLex"), QStringLiteral("LastFormat"), QStringLiteral("B"));
    doc.WriteBool(QStringLiteral("QurLex"), QStringLiteral("MorvikSource"), true);
    QVERIFY(doc.modified());
    QCOMPARE(doc.to_bytes(), QByteArray("; settings\n[qurlex]\nlastformat=B\nOther=x;y\nMorvikSource=1\n"
                                        "; trailing note\n\n[Else]\nK=1\n"));
    QCOMPARE(doc.ReadSections(), QStringList({QStringLiteral("qurlex"), QStringLiteral("Else")}));
}

void TestIniFile::write_new_document()
{
    // New sections are appended with a blank line between them. "a" finds section A, so "second"
    // replaces the first value of k.
    IniFile doc = document(QByteArray());
    doc.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v; w, 'x'"));
    doc.WriteInteger(QStringLiteral("B"), QStringLiteral("n"), -12);
    doc.WriteString(QStringLiteral("a"), QStringLiteral("K"), QStringLiteral("second"));
    QCOMPARE(doc.to_bytes(), QByteArray("[A]\nk=second\n\n[B]\nn=-12\n"));
    const IniFile again = document(doc.to_bytes());
    QCOMPARE(again.ReadInteger(QStringLiteral("b"), QStringLiteral("N"), 0), -12);
}

void TestIniFile::write_keeps_value_on_one_line()
{
    IniFile doc = document(QByteArray());
    // CR LF, lone LF and lone CR each become one blank, which keeps "[Config]" inside the value
    // instead of starting a section: "SELECT * FROM T [Config] X".
    doc.WriteString(QStringLiteral("S"), QStringLiteral("SQL"), QStringLiteral("SELECT *\r\nFROM T\n[Config]\rX"));
    doc.WriteString(QStringLiteral("S"), QStringLiteral("Next"), QStringLiteral("1"));
    const IniFile again = document(doc.to_bytes());
    QCOMPARE(again.ReadString(QStringLiteral("S"), QStringLiteral("SQL"), QString()),
             QStringLiteral("SELECT * FROM T [Config] X"));
    QVERIFY(!again.SectionExists(QStringLiteral("Config")));
    QCOMPARE(again.ReadString(QStringLiteral("S"), QStringLiteral("Next"), QString()), QStringLiteral("1"));
}

void TestIniFile::write_keeps_crlf()
{
    // A document written with CR LF gets CR LF on its added lines too.
    IniFile doc = document("[S]\r\nK=1\r\n");
    doc.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("2"));
    QCOMPARE(doc.to_bytes(), QByteArray("[S]\r\nK=1\r\nL=2\r\n"));
}

void TestIniFile::sections_listed_and_erased()
{
    // The repeated "[a]" continues A. ReadSection lists keys in file order and drops the repeat X
    // of x, giving x, Y, w.
    IniFile doc = document("[A]\nx=1\nY=2\nX=3\n[B]\nz=1\n[a]\nw=4\n");
    QCOMPARE(doc.ReadSections(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(doc.ReadSection(QStringLiteral("a")),
             QStringList({QStringLiteral("x"), QStringLiteral("Y"), QStringLiteral("w")}));
    QVERIFY(doc.ReadSection(QStringLiteral("none")).isEmpty());
    // Reading never marks the document modified. EraseSection removes both parts of A and leaves
    // only B.
    QVERIFY(!doc.modified());
    doc.EraseSection(QStringLiteral("a"));
    QVERIFY(doc.modified());
    QVERIFY(!doc.SectionExists(QStringLiteral("A")));
    QCOMPARE(doc.ReadString(QStringLiteral("B"), QStringLiteral("z"), QString()), QStringLiteral("1"));
    QCOMPARE(doc.to_bytes(), QByteArray("[B]\nz=1\n"));
}

void TestIniFile::missing_file_reads_empty_and_is_not_created()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("none.ini"));
    {
        // A missing file is not a load error. Dropping the document unchanged writes nothing, so
        // no file appears.
        IniFile doc(name);
        QVERIFY(!doc.file_found());
        QVERIFY(doc.load_error().isEmpty());
        QCOMPARE(doc.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    }
    QVERIFY(!QFile::exists(name));
}

void TestIniFile::destructor_writes_changes_once()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("x.ini"));
    {
        // Changed and destroyed, the document writes itself out.
        IniFile doc(name);
        doc.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    }
    QCOMPARE(file_bytes(name), QByteArray("[S]\nK=v\n"));
    // A layout written by hand that is only read is not rewritten when the document is destroyed.
    write_bytes(name, "[S]\nK = v\n");
    {
        IniFile doc(name);  // read only: the hand-made layout is not rewritten
        QCOMPARE(doc.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    }
    QCOMPARE(file_bytes(name), QByteArray("[S]\nK = v\n"));
}

void TestIniFile::destructor_skips_write_during_exception()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("x.ini"));
    // The document is destroyed while the exception unwinds. Its pending change is not written, so
    // the file is never made.
    try {
        IniFile doc(name);
        doc.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("half"));
        throw std::runtime_error("failed part-way");
    } catch (const std::runtime_error&) {
    }
    QVERIFY(!QFile::exists(name));
}

void TestIniFile::unreadable_files_read_empty()
{
    QTemporaryDir dir;
    {
        // A folder counts as found but cannot be read as a file, so it gives a load error and no
        // sections.
        IniFile folder(dir.path());
        QVERIFY(folder.file_found());
        QVERIFY(!folder.load_error().isEmpty());
        QVERIFY(folder.ReadSections().isEmpty());
    }
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[S]\nK=v\n");
        // resize pads with zero bytes to one past the settings-file limit. The whole file is
        // rejected, even its valid first lines.
        QVERIFY(f.resize(input_size_limit(InputKind::SettingsFile) + 1));
    }
    IniFile huge(big);
    QVERIFY(!huge.load_error().isEmpty());
    QVERIFY(!huge.SectionExists(QStringLiteral("S")));
}

// A document read from memory (the fuzzer's, an export being built) never touches the disk when
// it is changed and dropped.
void TestIniFile::a_document_from_bytes_writes_no_file()
{
    QTemporaryDir dir;
    const QString old_dir = QDir::currentPath();
    // Running in the temporary folder means any file written from the empty path would show up in
    // the listing checked at the end.
    QVERIFY(QDir::setCurrent(dir.path()));
    {
        IniFile doc{QString()};
        doc.load_bytes("[S]\nK=v\n");
        doc.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("w"));
        QVERIFY(doc.modified());
        // A document with no file name refuses UpdateFile with a DataError.
        QVERIFY_THROWS_EXCEPTION(DataError, doc.UpdateFile());
    }
    QDir::setCurrent(old_dir);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestIniFile::update_file_failure_throws_and_keeps_old_file()
{
    IniFile nowhere(QStringLiteral("/nonexistent-folder-for-tests/x.ini"));
    nowhere.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // A folder that does not exist cannot take the file, so the save throws.
    QVERIFY_THROWS_EXCEPTION(DataError, nowhere.UpdateFile());

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("x.ini"));
    write_bytes(name, "[S]\nK=old\n");
    // The file stays writable but the folder takes no new files, so a throw here shows that the
    // save needs to create a file in the folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);  // no new files here
    {
        IniFile doc(name);
        doc.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
        // Root is not stopped by the permission, so the check is skipped when the folder is still
        // writable.
        const bool writable_anyway = QFileInfo(dir.path()).isWritable();  // running as root
        if (!writable_anyway)
            QVERIFY_THROWS_EXCEPTION(DataError, doc.UpdateFile());
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFileInfo(dir.path()).isWritable())
        QCOMPARE(file_bytes(name), QByteArray("[S]\nK=old\n"));
}

void TestIniFile::random_junk_never_crashes()
{
    // A fixed seed makes every run use the same junk.
    QRandomGenerator random(20240611);
    const char alphabet[] = "[]=;\r\n \t\x00\xff\xfeKkSs01x";
    for (int round = 0; round < 300; ++round) {
        // Each round is 0 to 4095 bytes. About one byte in three is fully random and the rest come
        // from INI syntax, so brackets, equals signs and line breaks are dense.
        QByteArray bytes(int(random.bounded(4096)), '\0');
        for (char& c : bytes)
            c = random.bounded(3) == 0 ? char(random.bounded(256)) : alphabet[random.bounded(int(sizeof alphabet) - 1)];
        IniFile doc = document(bytes);
        for (const QString& section : doc.ReadSections())
            for (const QString& key : doc.ReadSection(section))
                doc.ReadInteger(section, key, 0);
        // The Latin-1 value may hold line breaks and brackets, which writing must keep on one
        // line.
        doc.WriteString(QStringLiteral("S"), QStringLiteral("K"), QString::fromLatin1(bytes.left(40)));
        const QByteArray once = doc.to_bytes();
        const QByteArray twice = document(once).to_bytes();
        // Writing, reading back and writing again must give the same bytes, so every document the
        // writer produces reads back to itself.
        QCOMPARE(twice, once);
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
