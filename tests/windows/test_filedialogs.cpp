// File dialogs: the dialog filters and what each dialog is asked to show, the opener getting
// one name as one argument, and the help addresses.

#include "support/TestSupport.h"
#include "windows/FileDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace qurlex;

namespace {

const QString data_folder = QStringLiteral("/home/shop/Documents/Qurlex/");

// Stands in for the file dialogs: records each request and answers with `answer`.
class DialogRecorder {
public:
    // Installs itself as the file dialog runner and puts the previous runner back on destruction,
    // so recorders can nest and each test leaves the global runner as it found it.
    DialogRecorder()
    {
        previous_ = set_file_dialog_runner([this](const FileDialogRequest& request) {
            requests.append(request);
            return answer;
        });
    }
    ~DialogRecorder() { set_file_dialog_runner(previous_); }
    QVector<FileDialogRequest> requests;
    QString answer;

private:
    FileDialogRunner previous_;
};

// Stands in for the system's opener.
class OpenerRecorder {
public:
    // `opens` sets what the opener reports back, so tests can play a system that has no program
    // for the file.
    explicit OpenerRecorder(bool opens = true)
    {
        previous_ = set_url_opener([this, opens](const QUrl& url) {
            urls.append(url);
            return opens;
        });
    }
    ~OpenerRecorder() { set_url_opener(previous_); }
    QVector<QUrl> urls;

private:
    UrlOpener previous_;
};

}  // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void open_dialog_data();
    void open_dialog();
    void save_dialog_filter_data();
    void save_dialog_filter();
    void save_dialog_splits_file_name_data();
    void save_dialog_splits_file_name();
    void select_folder_ends_with_slash_data();
    void select_folder_ends_with_slash();
    void cancel_gives_empty_name();
    void run_file_passes_one_name_data();
    void run_file_passes_one_name();
    void relative_name_opens_from_current_folder();
    void web_address_opens_as_address();
    void empty_name_opens_nothing();
    void manual_without_a_viewer_is_named_in_a_message();
    void web_help_address_data();
    void web_help_address();
    void show_help_file_opens_help_page();
};

void TestFileDialogs::open_dialog_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("default_extension");
    QTest::addColumn<QString>("qt_filter");
    QTest::addColumn<QString>("qt_suffix");

    // The filter is pipe-separated pairs of label and pattern; for Qt it becomes ";;"-separated
    // labels with "*.*" turned into "*", and a default extension of "*" turns into no suffix.
    QTest::newRow("no description or extension offers all files")
        << "" << "" << "All Files (*.*)|*.*" << "*" << "All Files (*)" << "";
    QTest::newRow("report template")
        << "fr3" << "fr3" << "fr3 Files (*.fr3)|*.fr3|All Files (*.*)|*.*" << "fr3"
        << "fr3 Files (*.fr3);;All Files (*)" << "fr3";
    // ".dsn" comes out as "dsn" in both the filter and the suffix, exactly like the undotted "fr3"
    // row.
    QTest::newRow("extension loses its dot")
        << "dsn" << ".dsn" << "dsn Files (*.dsn)|*.dsn|All Files (*.*)|*.*" << "dsn"
        << "dsn Files (*.dsn);;All Files (*)" << "dsn";
    // A description without an extension still gets its own entry, but with the all-files pattern.
    QTest::newRow("description without extension")
        << "ini" << "" << "ini Files (*.*)|*.*|All Files (*.*)|*.*" << "*"
        << "ini Files (*);;All Files (*)" << "";
}

void TestFileDialogs::open_dialog()
{
    QFETCH(QString, description);
    QFETCH(QString, extension);
    const DialogFilter filter = open_dialog_filter(description, extension);
    QTEST(filter.filter, "filter");
    QTEST(filter.default_extension, "default_extension");

    DialogRecorder dialogs;
    dialogs.answer = QStringLiteral("/nc/part 1.nc");
    // The runner's answer comes back unchanged, and the open dialog gets no title.
    QCOMPARE(OpenFileDialog(description, extension, QStringLiteral("/nc/")), dialogs.answer);
    QCOMPARE(dialogs.requests.size(), 1);
    const FileDialogRequest& request = dialogs.requests[0];
    QCOMPARE(request.mode, FileDialogRequest::Mode::Open);
    QCOMPARE(request.title, QString());
    QCOMPARE(request.folder, QStringLiteral("/nc/"));
    QTEST(request.filter, "qt_filter");
    QTEST(request.default_suffix, "qt_suffix");
}

void TestFileDialogs::save_dialog_filter_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("default_extension");

    QTest::newRow("both empty: all files, no default extension")
        << "" << "" << "All Files (*.*)|*.*" << "";
    // A "*" description leaves only the all-files entry, yet keeps "nc" as the default extension;
    // a "*" extension gives all files and "*" as the default.
    QTest::newRow("star description: all files whatever the extension")
        << "*" << "nc" << "All Files (*.*)|*.*" << "nc";
    QTest::newRow("star extension: all files") << "ini" << "*" << "All Files (*.*)|*.*" << "*";
    QTest::newRow("exchange file")
        << "ini" << "ini" << "ini Files (*.ini)|*.ini|All Files (*.*)|*.*" << "ini";
    // A leading dot is stripped, giving the same result as the plain "ini" row.
    QTest::newRow("dotted extension") << "ini" << ".ini"
                                      << "ini Files (*.ini)|*.ini|All Files (*.*)|*.*" << "ini";
}

void TestFileDialogs::save_dialog_filter()
{
    QFETCH(QString, description);
    QFETCH(QString, extension);
    const DialogFilter filter = qurlex::save_dialog_filter(description, extension);
    QTEST(filter.filter, "filter");
    QTEST(filter.default_extension, "default_extension");
}

void TestFileDialogs::save_dialog_splits_file_name_data()
{
    QTest::addColumn<QString>("file_name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("proposed");

    // The given name is split into a folder, which keeps its trailing slash, and a proposed name;
    // a folder alone proposes nothing, and a bare name has no folder.
    QTest::newRow("no file name") << "" << "" << "";
    QTest::newRow("folder and name") << "/nc/test part.nc" << "/nc/" << "test part.nc";
    QTest::newRow("folder only proposes no name") << "/nc/" << "/nc/" << "";
    QTest::newRow("bare name is proposed") << "test.nc" << "" << "test.nc";
}

void TestFileDialogs::save_dialog_splits_file_name()
{
    QFETCH(QString, file_name);
    DialogRecorder dialogs;
    dialogs.answer = QStringLiteral("/nc/saved.nc");
    // The "*" description leaves only "All Files (*)" in the Qt filter, while "nc" remains the
    // default suffix.
    QCOMPARE(SaveFileDialog(QStringLiteral("*"), QStringLiteral("nc"), file_name), dialogs.answer);
    QCOMPARE(dialogs.requests.size(), 1);
    const FileDialogRequest& request = dialogs.requests[0];
    QCOMPARE(request.mode, FileDialogRequest::Mode::Save);
    QCOMPARE(request.title, QStringLiteral("Save File"));
    QCOMPARE(request.filter, QStringLiteral("All Files (*)"));
    QCOMPARE(request.default_suffix, QStringLiteral("nc"));
    QTEST(request.folder, "folder");
    QTEST(request.proposed_name, "proposed");
}

void TestFileDialogs::select_folder_ends_with_slash_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // A slash is appended only when the chosen folder does not already end with one.
    QTest::newRow("slash added") << "/pictures" << "/pictures/";
    QTest::newRow("slash kept single") << "/pictures/" << "/pictures/";
}

void TestFileDialogs::select_folder_ends_with_slash()
{
    QFETCH(QString, chosen);
    DialogRecorder dialogs;
    dialogs.answer = chosen;
    QTEST(SelectFolder(data_folder), "expected");
    QCOMPARE(dialogs.requests.value(0).mode, FileDialogRequest::Mode::Folder);
    QCOMPARE(dialogs.requests.value(0).title, QStringLiteral("Select Folder"));
    QCOMPARE(dialogs.requests.value(0).folder, data_folder);
}

void TestFileDialogs::cancel_gives_empty_name()
{
    DialogRecorder dialogs;  // answers "" as a cancelled dialog does
    QCOMPARE(OpenFileDialog(QString(), QString(), data_folder), QString());
    QCOMPARE(SaveFileDialog(QStringLiteral("ini"), QStringLiteral("ini"), data_folder), QString());
    QCOMPARE(SelectFolder(data_folder), QString());
    // Each dialog is still requested once, even though every one of them is cancelled.
    QCOMPARE(dialogs.requests.size(), 3);
}

void TestFileDialogs::run_file_passes_one_name_data()
{
    QTest::addColumn<QString>("name");
    // Each name carries characters that a shell or URL parser would treat specially; the opener
    // must get one local-file URL whose toLocalFile gives the name back unchanged.
    QTest::newRow("blanks") << "/home/shop/Documents/Qurlex/Qurlex manual.pdf";
    QTest::newRow("hash and percent") << "/tmp/part #2 100%.pdf";
    QTest::newRow("shell characters") << "/tmp/a; rm -rf x $(id) `id` & b.pdf";
    QTest::newRow("quotes") << "/tmp/it's \"quoted\".pdf";
}

void TestFileDialogs::run_file_passes_one_name()
{
    QFETCH(QString, name);
    OpenerRecorder opener;
    RunFile(name);
    QCOMPARE(opener.urls.size(), 1);
    QVERIFY(opener.urls[0].isLocalFile());
    QCOMPARE(opener.urls[0].toLocalFile(), name);
}

void TestFileDialogs::relative_name_opens_from_current_folder()
{
    OpenerRecorder opener;
    RunFile(QStringLiteral("Qurlex.pdf"));
    // A relative name is resolved against the current working folder, not the data folder.
    QCOMPARE(opener.urls.value(0).toLocalFile(), QDir::current().absoluteFilePath("Qurlex.pdf"));
}

void TestFileDialogs::web_address_opens_as_address()
{
    OpenerRecorder opener;
    // An address opens as a web URL with scheme, host and path kept; the blank in the path comes
    // back unchanged from path().
    ExecuteFile(QStringLiteral("https://www.example.com/help/a b.htm"), QStringLiteral("-x"),
                QStringLiteral("/tmp"), 0);
    QCOMPARE(opener.urls.size(), 1);
    QCOMPARE(opener.urls[0].scheme(), QStringLiteral("https"));
    QCOMPARE(opener.urls[0].host(), QStringLiteral("www.example.com"));
    QCOMPARE(opener.urls[0].path(), QStringLiteral("/help/a b.htm"));
}

// No program to show a PDF (the opener refuses): the user learns which file the manual is.
void TestFileDialogs::manual_without_a_viewer_is_named_in_a_message()
{
    // The messenger is created before the refusing opener so it records the message produced
    // inside the inner block.
    test::RecordingMessenger messages;
    const QString manual = QStringLiteral("/home/shop/Documents/Qurlex/Qurlex.pdf");
    {
        // This opener is destroyed at the closing brace, so the accepting opener created below is
        // not nested inside it.
        OpenerRecorder opener(false);
        RunFile(manual);
        QCOMPARE(opener.urls.size(), 1);
    }
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Cannot Open Help")});
    // The detail ends with CR LF followed by the full path of the manual.
    QVERIFY(messages.messages[0].detail.endsWith(QStringLiteral("\r\n") + manual));
    OpenerRecorder opener;
    RunFile(manual);
    // With an accepting opener the count stays at 1: a successful open adds no message.
    QCOMPARE(messages.messages.size(), 1);  // opened: nothing to say
}

void TestFileDialogs::empty_name_opens_nothing()
{
    OpenerRecorder opener;
    // An empty name never reaches the opener.
    RunFile(QString());
    QVERIFY(opener.urls.isEmpty());
}

void TestFileDialogs::web_help_address_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("address");
    // Rows are built against the base address, so they do not depend on its actual value.
    const QString base = help_base_address();
    QTest::newRow("address with http kept") << "https://help.example/x.htm" << "https://help.example/x.htm";
    // Any lower-case "http" in the topic, even mid-sentence, keeps the topic as the whole address;
    // the check is case-sensitive, so "HTTP.htm" is placed under the base.
    QTest::newRow("http anywhere keeps the topic") << "see http notes" << "see http notes";
    QTest::newRow("plain topic under the base") << "a/b.htm" << base + "a/b.htm";
    QTest::newRow("upper-case HTTP is a plain topic") << "HTTP.htm" << base + "HTTP.htm";
    // Back-slashes are kept as written, with no conversion to forward slashes.
    QTest::newRow("back-slashes kept") << "Qurlex\\help\\index.htm" << base + "Qurlex\\help\\index.htm";
}

void TestFileDialogs::web_help_address()
{
    QVERIFY(help_base_address().endsWith(QLatin1Char('/')));
    QFETCH(QString, topic);
    QFETCH(QString, address);
    QCOMPARE(qurlex::web_help_address(topic), address);
    OpenerRecorder opener;
    ShowWebHelp(topic);
    QCOMPARE(opener.urls.size(), 1);
    // ShowWebHelp passes the opener the same URL that opener_url makes from the expected address.
    QCOMPARE(opener.urls[0], opener_url(address));
}

void TestFileDialogs::show_help_file_opens_help_page()
{
    OpenerRecorder opener;
    show_help_file();
    QCOMPARE(opener.urls.size(), 1);
    // The help page is a topic under the web base address and opens as a web URL, not a local
    // file.
    QCOMPARE(opener.urls[0], opener_url(help_base_address() + "Qurlex\\help\\index.htm"));
    QVERIFY(!opener.urls[0].isLocalFile());
}

QTEST_MAIN(TestFileDialogs)
#include "test_filedialogs.moc"
