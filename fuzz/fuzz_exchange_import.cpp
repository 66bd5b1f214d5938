// Fuzzes the import of a settings exchange file into a real settings database, and the showing of
// the imported format that follows it. Any bytes, read as the exchange file, are imported into
// the current format (whose name holds a quote and SQL); then the current format has exactly one
// main row and at most min(Count, 16) rows of each kind under its name, the other format, which
// holds items of every kind, is untouched, and filling the format window's slot lists (with
// their clean-up of rows the window cannot show) deletes none of what the import stored.
//
//   fuzz_exchange_import corpus tests/fixtures/fuzz/exchange-seeds

#include "store/ExchangeFile.h"
#include "store/FormatFixture.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/IniFile.h"
#include "store/IniKeys.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace qurlex;

namespace {

const QString kCurrent = QStringLiteral("Mill 'A'; DROP TABLE ToolSettings; --");
const QString kOther = QStringLiteral("Lathe");
const char* const kTables[] = {"FormatSettings", "ToolSettings", "SingleSettings", "ListSettings"};

class Silent : public Messenger {
public:
    int message(const QString&, const QString&, int) override { return mrOk; }
};

struct World {
    QCoreApplication* app;
    test::TempDataFolder data;
    SettingsTables* module = nullptr;
    test::FakeMainView main;
    Silent silent;

    World(int* argc, char*** argv) : app(new QCoreApplication(*argc, *argv))
    {
        data.exec(QStringLiteral(
            "INSERT INTO FormatSettings (FormatName, StartofTool) VALUES ('Lathe', 'T');\n"
            "INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText) "
            "VALUES ('Lathe', 'Tool', 'Tool', 1, 'T');\n"
            "INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder) "
            "VALUES ('Lathe', 'Name', 'Name', 1);\n"
            "INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder) "
            "VALUES ('Lathe', 'Note', 'Note', 2);\n"));
        data.exec(QStringLiteral("INSERT INTO FormatSettings (FormatName) VALUES ('%1');\n")
                      .arg(QString(kCurrent).replace(QLatin1String("'"), QLatin1String("''"))));
        module = new SettingsTables(nullptr, data.path());
        QSqlQuery(module->SettingsConnection()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        settings_tables = module;
        module->open_settings_tables();
        main.combo.add_item(kOther);
        main.combo.add_item(kCurrent);
        main.combo.set_item_index(1);
        main_view = &main;
        set_messenger(&silent);
    }
};

World* world = nullptr;

// Every row of a format in a table, every column but ID as text, in ID order.
QStringList dump(const char* table, const QString& format)
{
    QSqlQuery q(world->module->SettingsConnection());
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE FormatName = ? ORDER BY ID").arg(QLatin1String(table)));
    q.addBindValue(format);
    if (!q.exec())
        std::abort();
    QStringList rows;
    while (q.next()) {
        QStringList row;
        const QSqlRecord r = q.record();
        for (int i = 1; i < r.count(); ++i)
            row << r.value(i).toString();
        rows << row.join(QChar(0x1f));
    }
    return rows;
}

int expected_rows(const IniFile& doc, QLatin1StringView count_section)
{
    return std::clamp(doc.ReadInteger(count_section, ini::kCount, 0), 0, 16);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    world = new World(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QStringList other_before;
    if (other_before.isEmpty())
        for (const char* table : kTables)
            other_before << dump(table, kOther);

    IniFile doc(QString{});
    doc.load_bytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QStringList current_before;
    for (const char* table : kTables)
        current_before << dump(table, kCurrent).join(QChar(0x1e));

    bool imported = false;
    const bool ran = guarded([&] { imported = import_settings_from(doc); });

    QStringList other_after;
    for (const char* table : kTables)
        other_after << dump(table, kOther);
    if (other_after != other_before)
        std::abort();  // another format was touched
    if (!ran || !imported) {
        QStringList current_after;
        for (const char* table : kTables)
            current_after << dump(table, kCurrent).join(QChar(0x1e));
        if (current_after != current_before)
            std::abort();  // a failed import changed the format
        return 0;
    }
    if (dump("FormatSettings", kCurrent).size() != 1
        || dump("ToolSettings", kCurrent).size() > expected_rows(doc, ini::kToolCount)
        || dump("SingleSettings", kCurrent).size() > expected_rows(doc, ini::kSingleCount)
        || dump("ListSettings", kCurrent).size() > expected_rows(doc, ini::kListCount))
        std::abort();

    // The format window shows the imported format: what the import kept, it keeps.
    QStringList stored;
    for (const char* table : kTables)
        stored << dump(table, kCurrent).join(QChar(0x1e));
    StringDropdown slots_list;
    if (!guarded([&] {
            fill_dropdown(world->module->ToolSettingsTable, slots_list);
            fill_dropdown(world->module->SingleSettingsTable, slots_list);
            fill_dropdown(world->module->ListSettingsTable, slots_list);
        }))
        std::abort();
    QStringList shown;
    for (const char* table : kTables)
        shown << dump(table, kCurrent).join(QChar(0x1e));
    if (shown != stored)
        std::abort();  // the showing deleted an imported item
    return 0;
}
