// make-screenshots <source-dir> <tool-pictures-dir> <output-dir> [--review]
//
// Pictures of the program's windows for the user manual, taken from the real program: a data
// folder is made in a temporary home folder by scripts/make-data-folder (the sample formats,
// programs and templates, and the tool pictures of <tool-pictures-dir>), the windows are created
// by the program's own start-up, and every window is opened the way a user opens it (the main
// window's and the format window's buttons), filled with the first sample format and its test
// program, grabbed into <output-dir>/<name>.png and closed again.
//
// Any message the program shows on the way, a window that does not open or a picture that cannot
// be written ends the run with exit code 1, so the build fails rather than ships a manual with
// stale or missing pictures. --review also grabs the About box and the message box, which the
// manuals do not show.

#include "app/StartUp.h"
#include "formatwindow/FormatWindow.h"
#include "windows/AppStyle.h"
#include "windows/MainWindow.h"
#include "windows/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace qurlex;

namespace {

// The format and item the pictures show, and what the data-link picture shows typed in.
const QString kFormat = QStringLiteral("Mill - CAM Post Comments");
const QString kTestProgram = QStringLiteral("O1001-BRACKET.nc");
const QString kToolItem = QStringLiteral("Description");
const QString kLinkItem = QStringLiteral("Tool");
const QString kSingleItem = QStringLiteral("Program Name");
const QString kListItem = QStringLiteral("Comments");
const QString kNewFormatName = QStringLiteral("Mill - My Post");
const QString kExampleDsn = QStringLiteral("/home/shop/Documents/Qurlex/tools.dsn");
const QString kExampleSql = QStringLiteral("SELECT HOLDER, STICKOUT, LOCATION FROM TOOLS WHERE TOOLNO = {Tool}");

// A whole run takes about a second; a window that never opens must not hang the build.
constexpr auto kWatchdog = std::chrono::seconds(120);

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

QStringList failures;

// The output folder. It must be new or empty, so it holds nothing but this run's pictures and a
// failed run removes it whole: no picture of a failed run may look current to the build.
QString output_folder;

void discard_pictures()
{
    if (!output_folder.isEmpty())
        QDir(output_folder).removeRecursively();
}

void fail(const QString& text)
{
    failures.append(text);
    err() << "make-screenshots: " << text << Qt::endl;
}

// Lets layouts, timers (the memo's first draw, the preview's fit) and paints run.
void settle(int ms = 80)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Writes window pictures into a folder. A picture's resolution is stored in the PNG (96 dots per
// inch times the device pixel ratio), so the manual shows it at the window's size on screen.
class Grabber {
public:
    explicit Grabber(QString folder) : folder_(std::move(folder)) {}

    void grab(QWidget& window, const QString& name)
    {
        // No control under the mouse: nothing drawn as hovered.
        QCursor::setPos(window.screen()->geometry().bottomRight());
        settle();
        QImage image = window.grab().toImage();
        const int dots_per_metre = qRound(96 / 0.0254 * image.devicePixelRatio());
        image.setDotsPerMeterX(dots_per_metre);
        image.setDotsPerMeterY(dots_per_metre);
        const QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!image.save(path, "PNG"))
            fail(QStringLiteral("cannot write %1").arg(path));
    }

private:
    QString folder_;
};

// Runs `open`, which shows a modal window and returns once it is closed. `with` gets that window
// when it is on screen and must close it. A window that never opens is a failure.
void with_modal(const std::function<void()>& open, const QString& what, const std::function<void(QWidget&)>& with)
{
    QWidget* before = QApplication::activeModalWidget();
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || window == before)
            return;
        poll.stop();
        seen = true;
        with(*window);
    });
    poll.start();
    open();
    poll.stop();
    if (!seen)
        fail(what + QStringLiteral(" did not open"));
}

template <typename T>
T& child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found) {
        err() << "make-screenshots: no " << name << " in " << window.objectName() << Qt::endl;
        discard_pictures();
        std::exit(1);
    }
    return *found;
}

// Every message box the run shows is a fault, except the one a step expects: that one is
// grabbed (with --review) and answered No.
class MessageWatch {
public:
    MessageWatch()
    {
        MessageBox::shown_hook = [this](MessageBox& box) {
            if (expected_.isEmpty())
                fail(QStringLiteral("message shown: %1 %2").arg(box.TitleLabel->text(), box.BodyLabel->text()));
            else if (grabber_)
                grabber_->grab(box, expected_);
            expected_.clear();
            box.reject();
        };
    }
    ~MessageWatch() { MessageBox::shown_hook = nullptr; }
    void expect(const QString& picture, Grabber* grabber)
    {
        expected_ = picture;
        grabber_ = grabber;
    }

private:
    QString expected_;
    Grabber* grabber_ = nullptr;
};

bool copy_tree(const QString& from, const QString& to)
{
    const QDir root(from);
    QDirIterator it(root.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + root.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// A fresh data folder in home/Documents/Qurlex, made by the installation's own script with the
// tool pictures copied from the build.
bool make_data_folder(const QString& source_dir, const QString& pictures_dir, const QString& home)
{
    const QString generated = home + QStringLiteral("/generated");
    if (QDir(pictures_dir).isEmpty() || !copy_tree(pictures_dir, generated + QStringLiteral("/pictures"))) {
        fail(QStringLiteral("cannot copy the tool pictures of %1").arg(pictures_dir));
        return false;
    }
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QURLEX_GENERATED_DIR"), generated);
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("bash"), {source_dir + QStringLiteral("/scripts/make-data-folder"),
                                          home + QStringLiteral("/Documents/Qurlex")});
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        fail(QStringLiteral("scripts/make-data-folder failed"));
        return false;
    }
    return true;
}

void select_slot(SlotComboBox& dropdown, const QString& item)
{
    for (int i = 0; i < dropdown.count(); ++i)
        if (dropdown.itemText(i).endsWith(QStringLiteral("-") + item)) {
            dropdown.setCurrentIndex(i);
            return;
        }
    fail(QStringLiteral("no item %1 in %2").arg(item, dropdown.objectName()));
}

class Session {
public:
    Session(ProgramWindows& windows, Grabber& grabber, bool review)
        : windows_(windows), grabber_(grabber), review_(review) {}

    void run()
    {
        main_window();
        with_modal([this] { main_->EditButtonClick(); }, QStringLiteral("the format window"),
                   [this](QWidget& window) { format_window(window); });
        with_modal([this] { main_->NewButtonClick(); }, QStringLiteral("the New Format dialog"),
                   [this](QWidget& window) { new_format(window); });
        if (review_)
            review_only();
    }

private:
    void main_window()
    {
        main_ = windows_.main_form.get();
        const int format = main_->FormatComboBox->findText(kFormat);
        if (format < 0)
            fail(QStringLiteral("no format %1").arg(kFormat));
        main_->FormatComboBox->setCurrentIndex(format);
        main_->FilenameEdit->setText(kTestProgram);
        main_->show();
        grabber_.grab(*main_, QStringLiteral("main-window"));
    }

    // The four tabs, each with an item chosen so the memo shows its colouring, then the dialogs
    // and windows the format window opens.
    void format_window(QWidget& window)
    {
        auto* form = qobject_cast<FormatWindow*>(&window);
        if (!form) {
            fail(QStringLiteral("the format window is not the modal window"));
            window.close();
            return;
        }
        form->SettingsTabControl->setCurrentIndex(1);
        select_slot(*form->SingleFieldDropdown, kSingleItem);
        grabber_.grab(window, QStringLiteral("format-items"));
        form->SettingsTabControl->setCurrentIndex(2);
        select_slot(*form->ListDropdown, kListItem);
        grabber_.grab(window, QStringLiteral("format-lists"));
        form->SettingsTabControl->setCurrentIndex(3);
        grabber_.grab(window, QStringLiteral("format-config"));
        form->SettingsTabControl->setCurrentIndex(0);
        select_slot(*form->ToolsFieldDropdown, kToolItem);
        grabber_.grab(window, QStringLiteral("format-tools"));

        // The manual's data-link example belongs to the tool item Tool.
        select_slot(*form->ToolsFieldDropdown, kLinkItem);
        with_modal([form] { form->DataLinkToolButton->click(); }, QStringLiteral("the data-link dialog"),
                   [this](QWidget& dialog) { data_link(dialog); });
        with_modal([form] { form->ExportButton->click(); }, QStringLiteral("the Import/Export dialog"),
                   [this](QWidget& dialog) {
                       grabber_.grab(dialog, QStringLiteral("import-export"));
                       child<QPushButton>(dialog, "Button3").click();
                   });
        with_modal([form] { form->PreviewReportButton->click(); }, QStringLiteral("the preview"),
                   [this](QWidget& preview) {
                       grabber_.grab(preview, QStringLiteral("report-preview"));
                       preview.close();
                   });
        with_modal([form] { form->EditReportButton->click(); }, QStringLiteral("the designer"),
                   [this](QWidget& designer) {
                       grabber_.grab(designer, QStringLiteral("report-designer"));
                       designer.close();
                   });
        form->CloseButton->click();
    }

    // The dialog with the manual's example typed in; closed without saving, so the format keeps
    // no link.
    void data_link(QWidget& dialog)
    {
        child<QLineEdit>(dialog, "DSNTextbox").setText(kExampleDsn);
        child<QLineEdit>(dialog, "SQLTextbox").setText(kExampleSql);
        grabber_.grab(dialog, QStringLiteral("data-link"));
        dialog.close();
    }

    void new_format(QWidget& dialog)
    {
        child<QLineEdit>(dialog, "FormatNameEdit").setText(kNewFormatName);
        grabber_.grab(dialog, QStringLiteral("new-format"));
        child<QPushButton>(dialog, "CancelButton").click();
    }

    // Windows the manuals do not show, for a look at them.
    void review_only()
    {
        with_modal([this] { main_->MenuAbout->trigger(); }, QStringLiteral("the About box"), [this](QWidget& about) {
            settle(2500);  // the text has slid in
            grabber_.grab(about, QStringLiteral("about"));
            about.close();
        });
        messages_.expect(QStringLiteral("message-box"), &grabber_);
        main_->DeleteButtonClick();
    }

    ProgramWindows& windows_;
    Grabber& grabber_;
    bool review_;
    MainWindow* main_ = nullptr;
    MessageWatch messages_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && qstrcmp(argv[4], "--review") != 0)) {
        std::fprintf(stderr, "usage: make-screenshots <source-dir> <tool-pictures-dir> <output-dir> [--review]\n");
        return 2;
    }
    output_folder = QString::fromLocal8Bit(argv[3]);
    if (QDir(output_folder).exists() && !QDir(output_folder).isEmpty()) {
        std::fprintf(stderr, "make-screenshots: %s is not empty\n", argv[3]);
        output_folder.clear();
        return 2;
    }
    std::thread([] {
        std::this_thread::sleep_for(kWatchdog);
        std::fprintf(stderr, "make-screenshots: timed out\n");
        discard_pictures();
        std::_Exit(1);
    }).detach();

    // A short, plain home folder name: the pictures show the data folder's path.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/home-XXXXXX"));
    if (!home.isValid())
        return 1;
    // The program finds its data folder in the Documents folder of this home.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QurlexApplication app(argc, argv);
    if (!QDir().mkpath(output_folder)
        || !make_data_folder(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), home.path())) {
        discard_pictures();
        return 1;
    }

    set_plain_message([](const QString& text) { fail(QStringLiteral("start-up refused: ") + text); });
    apply_app_style(app);
    Grabber grabber(output_folder);
    {
        ProgramWindows windows;
        if (create_program(windows))
            Session(windows, grabber, argc == 5).run();
    }
    if (failures.isEmpty())
        return 0;
    discard_pictures();
    return 1;
}
