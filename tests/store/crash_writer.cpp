// The program's saving and importing without windows, as a stream of writes for the crash
// test to kill: item saves through the format window's save routine (the window faked) and
// imports of exchange files, in a random order, until it is killed.
//
//   crash_writer <data folder> <first generation> <seed>   writes until killed
//   crash_writer <data folder> --init                      writes generation 0 of everything, ends
//
// Each write is announced on stdout before it starts and confirmed with "ok" when it returned
// (see CrashStream.h); "ready" comes once the database is open.

#include "CrashStream.h"

#include "store/FormatFixture.h"

#include "store/ExchangeFile.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "store/SaveFormat.h"
#include "store/SettingsTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <unistd.h>

using namespace qurlex;
using namespace qurlex::crash;

namespace {

class WindowView : public FormatWindowView {
public:
    Dropdown& item_dropdown(ItemKind kind) override { return dropdowns[int(kind) - 1]; }
    ItemControls item_controls(ItemKind kind) const override { return controls[int(kind) - 1]; }
    FormatConfigControls config_controls() const override { return {}; }
    QString test_file() const override { return {}; }
    QString report_file() const override { return {}; }
    void fill_everything() override {}
    void show_window() override {}
    StringDropdown dropdowns[3];
    ItemControls controls[3];
};

// Any message is a failure of the stream: it is printed and the writer ends.
class FailingMessenger : public Messenger {
public:
    int message(const QString& text, const QString& detail, int) override
    {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(text), qPrintable(detail));
        std::_Exit(3);
    }
};

// Unbuffered, so the line is out before the write it announces begins.
void say(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (::write(1, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::_Exit(4);
}

struct Writer {
    test::FakeMainView main;
    WindowView window;
    QString folder;

    explicit Writer(const QString& data_folder) : folder(data_folder)
    {
        main.combo.add_item(kSavesFormat);
        main.combo.add_item(kImportsFormat);
        for (StringDropdown& d : window.dropdowns)
            for (int slot = 1; slot <= kSlotCount; ++slot)
                d.add_item(slot_text(slot, QString()));
        main_view = &main;
        format_view = &window;
    }

    void save(ItemKind kind, int slot, int g)
    {
        say(QStringLiteral("save %1 %2 %3").arg(int(kind)).arg(slot).arg(g));
        main.combo.set_item_index(0);
        window.controls[int(kind) - 1] = saved_controls(kind, slot, g);
        save_item_settings(kind, slot);
        say(QStringLiteral("ok"));
    }

    void import(int g)
    {
        const QString file = folder + QStringLiteral("exchange-%1.ini").arg(g);
        write_exchange_file(file, g);
        say(QStringLiteral("import %1").arg(g));
        main.combo.set_item_index(1);
        if (!import_settings(file))
            std::_Exit(5);
        say(QStringLiteral("ok"));
        QFile::remove(file);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    FailingMessenger messenger;
    set_messenger(&messenger);
    user_data_path = args[1];
    const bool ok = guarded([&] {
        SettingsTables module(nullptr, args[1]);
        settings_tables = &module;
        module.open_settings_tables();
        Writer writer(args[1]);
        say(QStringLiteral("ready"));
        if (args[2] == QLatin1String("--init")) {
            for (ItemKind kind : kKinds)
                for (int slot = 1; slot <= kSlotCount; ++slot)
                    writer.save(kind, slot, 0);
            writer.import(0);
            settings_tables = nullptr;
            return;
        }
        int g = args[2].toInt();
        QRandomGenerator random(args.value(3).toUInt());
        for (;; ++g) {
            if (random.bounded(4) == 0)
                writer.import(g);
            else
                writer.save(kKinds[random.bounded(3)], 1 + int(random.bounded(kSlotCount)), g);
        }
    });
    return ok ? 0 : 1;
}
