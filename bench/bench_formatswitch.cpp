// Switching the current format with many formats in the settings database: the main window's
// format list changes and the format window loads the new format (the three slot lists with
// their clean-up, every tab, the preview colouring) in a real window (offscreen).
//
//   bench_formatswitch [formats] [switches]   (default 1,000 formats, 41 switches)
//
// Every format holds 16 tool, 16 single and 16 list items. Prints the median and the slowest
// switch with PASS or FAIL against the bar of 100 ms median; exits with 1 when it is missed.

#include "formatwindow/FormRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qurlex;

namespace {

constexpr double kBarMs = 100;

QString format_name(int i)
{
    return QStringLiteral("FORMAT %1").arg(i, 4, 10, QLatin1Char('0'));
}

// The formats and their items in one transaction (one fsync instead of 49,000).
void add_formats(test::FormRig& rig, int formats)
{
    QSqlDatabase db = rig.module.SettingsConnection();
    db.transaction();
    QSqlQuery format(db);
    format.prepare(QStringLiteral("INSERT INTO FormatSettings (FormatName, StartofTool, EndofTool) VALUES (?, 'T', 'M6')"));
    QSqlQuery item(db);
    for (int f = 1; f < formats; ++f) {
        const QString name = format_name(f);
        format.addBindValue(name);
        format.exec();
        rig.main.combo.add_item(name);
        for (const char* table : {"ToolSettings", "SingleSettings", "ListSettings"}) {
            item.prepare(QStringLiteral("INSERT INTO %1 (FormatName, Description, ReportField, SeqOrder, BeginText) "
                                        "VALUES (?, ?, ?, ?, 'T')")
                             .arg(QLatin1String(table)));
            for (int slot = 1; slot <= 16; ++slot) {
                const QString item_name = QStringLiteral("ITEM %1").arg(slot);
                item.addBindValue(name);
                item.addBindValue(item_name);
                item.addBindValue(make_field(item_name));
                item.addBindValue(slot);
                item.exec();
            }
        }
    }
    db.commit();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;  // the rig's settings live in a temporary data folder
    qputenv("HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int formats = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1000;
    const int switches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 41;

    test::FormRig rig(QByteArray("O1000\r\nT1 M6\r\nG0 X0\r\n(NOTE)\r\nM30\r\n"));
    add_formats(rig, formats);
    FormatWindow& form = rig.open();
    std::vector<double> times;
    for (int k = 0; k < switches; ++k) {
        const int index = (k * 379) % formats;  // spread over the list, never the same twice in a row
        QElapsedTimer timer;
        timer.start();
        rig.main.combo.set_item_index(index);
        form.fill_everything();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double m = median(times);
    const double worst = *std::max_element(times.begin(), times.end());
    const int rows = rig.count_all(QStringLiteral("ToolSettings")) + rig.count_all(QStringLiteral("SingleSettings"))
                     + rig.count_all(QStringLiteral("ListSettings"));
    const bool pass = m < kBarMs;
    std::printf("%d formats, %d item rows, %d switches: median %.2f ms, max %.2f ms, bar %.0f ms  %s\n", formats,
                rows, switches, m, worst, kBarMs, pass ? "PASS" : "FAIL");
    std::printf("last format shown: %s, tool slot 16 \"%s\"\n", qPrintable(get_current_format_name()),
                qPrintable(form.ToolsFieldDropdown->itemText(15)));
    return pass ? 0 : 1;
}
