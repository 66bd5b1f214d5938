// One running program (the main window and the format window, as a user has them open), driven
// line by line from standard input, for the tests of two programs on one data folder. Commands:
//   type <control> <text>   replaces the text of the format window's edit by typing it (keys)
//   preview <nc file>       names the NC file in the main window and clicks Preview
//   quit                    closes the main window (which saves the program settings file)
// Each command is answered "done" on standard output. Message boxes are written to standard
// error and answered as Escape answers them; a preview writes "PREVIEW" instead of waiting.

#include "app/StartUp.h"
#include "formatwindow/FormatWindow.h"
#include "windows/MainWindow.h"
#include "windows/MessageBox.h"
#include "windows/ReportOutput.h"

#include <QLabel>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace qurlex;

namespace {

void say(FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
    std::fflush(stream);
}

void type_into(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void run_command(ProgramWindows& windows, const QString& line)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("type")) {
        auto* edit = windows.settings_form->findChild<QLineEdit*>(rest.section(QLatin1Char(' '), 0, 0));
        if (edit)
            type_into(edit, rest.section(QLatin1Char(' '), 1));
        else
            say(stderr, QStringLiteral("NO CONTROL: ") + rest);
    } else if (verb == QLatin1String("preview")) {
        windows.main_form->FilenameEdit->setText(rest);
        windows.main_form->PreviewButtonClick();
    } else if (verb == QLatin1String("quit")) {
        windows.main_form->close();
        QCoreApplication::quit();
    }
    say(stdout, QStringLiteral("done"));
}

}  // namespace

int main(int argc, char** argv)
{
    QurlexApplication app(argc, argv);
    MessageBox::shown_hook = [](MessageBox& box) {
        say(stderr, QStringLiteral("MESSAGE: ") + box.TitleLabel->text() + QStringLiteral(" | ") + box.BodyLabel->text());
        box.reject();
    };
    set_pages_shower([](const report::PreparedReport&, const QString& name, QWidget*) {
        say(stderr, QStringLiteral("PREVIEW: ") + name);
    });
    ProgramWindows windows;
    if (!create_program(windows))
        return 1;
    windows.main_form->show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            run_command(windows, line);
        }
    });
    say(stdout, QStringLiteral("ready"));
    return app.exec();
}
