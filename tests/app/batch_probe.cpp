// The program exactly as it starts from the command line, for the command-line job tests, with
// the two things a person would do answered here: every message box is written to stderr and
// answered as the Escape key answers it (OK for a refusal), and a preview writes its pages'
// texts to stderr instead of waiting to be closed. Printing goes to the real default printer.

#include "app/StartUp.h"
#include "report/PreparedReport.h"
#include "windows/MainWindow.h"
#include "windows/MessageBox.h"
#include "windows/ReportOutput.h"

#include <QLabel>
#include <cstdio>

using namespace qurlex;

namespace {

void say(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    QurlexApplication app(argc, argv);
    MessageBox::shown_hook = [](MessageBox& box) {
        say(QStringLiteral("MESSAGE: ") + box.TitleLabel->text() + QStringLiteral(" | ") + box.BodyLabel->text());
        box.reject();
    };
    set_pages_shower([](const report::PreparedReport& pages, const QString& name, QWidget*) {
        say(QStringLiteral("PREVIEW: ") + name);
        say(QStringLiteral("MAIN WINDOW VISIBLE: %1").arg(the_main_window && the_main_window->isVisible() ? 1 : 0));
        for (const report::PreparedPage& page : pages.pages())
            for (const report::PreparedItem& item : page.items)
                if (item.kind == report::PreparedItem::Kind::Memo)
                    say(QStringLiteral("TEXT: ") + item.text);
    });
    const int code = run_program(app);
    say(QStringLiteral("END: %1").arg(code));
    return code;
}
