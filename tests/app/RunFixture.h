#pragma once
// A small job for the run tests: a data folder holding a settings database with the format MILL
// (tool items TOOL and SPEED, single item PROGRAM, list item COMMENTS), the NC program part.nc
// and the template setup.fr3 that prints all of them; and the program's windows on it, with the
// preview and the printer replaced by recorders of the prepared pages.

#include "formatwindow/FormatWindow.h"
#include "report/PreparedReport.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"
#include "windows/MainWindow.h"
#include "windows/ReportOutput.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <memory>

namespace qurlex::test {

inline const QByteArray kPartProgram =
    "%\r\nO1001 (BRACKET)\r\n(T1 FLAT END MILL)\r\nT1 M6\r\nS8000 M3\r\nG1 X10.\r\nM5\r\n"
    "T2 M6\r\nS2200 M3\r\nG81 Z-12.\r\nM5\r\nM30\r\n%\r\n";

inline const QByteArray kSetupTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.9.3\">\n"
    "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
    "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
    "<TfrxReportTitle Name=\"ReportTitle1\" Left=\"0\" Top=\"0\" Width=\"718\" Height=\"44\">"
    "<TfrxMemoView Name=\"Program\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"20\" "
    "Text=\"PROGRAM [Single Table.&#34;PROGRAM&#34;]\"/>"
    "<TfrxMemoView Name=\"File\" Left=\"0\" Top=\"22\" Width=\"400\" Height=\"20\" "
    "Text=\"FILE [Single Table.&#34;NCFileName&#34;]\"/></TfrxReportTitle>\n"
    "<TfrxMasterData Name=\"Tools\" Left=\"0\" Top=\"60\" Width=\"718\" Height=\"20\" DataSetName=\"Tool Table\">"
    "<TfrxMemoView Name=\"Tool\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"20\" "
    "Text=\"T[Tool Table.&#34;TOOL&#34;] S[Tool Table.&#34;SPEED&#34;]\"/></TfrxMasterData>\n"
    "<TfrxReportSummary Name=\"Summary\" Left=\"0\" Top=\"100\" Width=\"718\" Height=\"20\" Stretched=\"True\">"
    "<TfrxMemoView Name=\"Comments\" Left=\"0\" Top=\"0\" Width=\"600\" Height=\"20\" StretchMode=\"smActualHeight\" "
    "Text=\"NOTES [List Table.&#34;COMMENTS&#34;]\"/></TfrxReportSummary>\n"
    "</TfrxReportPage>\n</TfrxReport>\n";

// The format MILL and its four items, as SQL statements for a database made from schema.sql.
inline QString run_format_sql(const QString& report_file = QStringLiteral("setup.fr3"),
                              const QString& test_file = QString())
{
    QString sql = QStringLiteral(
        "INSERT INTO FormatSettings (FormatName, StartofTool, EndofTool, ReportFile, TestFile) "
        "VALUES ('MILL', 'M6', 'M5', '%1', '%2');\n")
                      .arg(report_file, test_file);
    sql += QStringLiteral(
        "INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText, EndText) "
        "VALUES ('MILL', 'TOOL', 'TOOL', 1, 'T', ' M6');\n"
        "INSERT INTO ToolSettings (FormatName, ReportField, Description, SeqOrder, BeginText, EndText) "
        "VALUES ('MILL', 'SPEED', 'SPEED', 2, 'S', ' M3');\n"
        "INSERT INTO SingleSettings (FormatName, ReportField, Description, SeqOrder, BeginText, EndText) "
        "VALUES ('MILL', 'PROGRAM', 'PROGRAM', 1, 'O', ' (');\n"
        "INSERT INTO ListSettings (FormatName, ReportField, Description, SeqOrder, BeginText, EndText) "
        "VALUES ('MILL', 'COMMENTS', 'COMMENTS', 1, '(', ')');\n");
    return sql;
}

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Puts the settings database, part.nc and setup.fr3 into folder (ending with "/").
inline bool make_run_data(const QString& folder, const QString& format_sql = run_format_sql())
{
    return run_sql_script(folder + QStringLiteral("qurlex.sqlite"), schema_sql() + QLatin1Char('\n') + format_sql)
        && write_file(folder + QStringLiteral("part.nc"), kPartProgram)
        && write_file(folder + QStringLiteral("setup.fr3"), kSetupTemplate);
}

// Every memo text of the prepared pages, in page and drawing order.
inline QStringList memo_texts(const report::PreparedReport& pages)
{
    QStringList texts;
    for (const report::PreparedPage& page : pages.pages())
        for (const report::PreparedItem& item : page.items)
            if (item.kind == report::PreparedItem::Kind::Memo)
                texts << item.text;
    return texts;
}

// What reached the preview or the printer.
struct Output {
    QString how;  // "preview" or "print"
    QString document_name;
    QStringList texts;
};

// The main window and the format window on a data folder made by make_run_data, as start-up
// creates them; messages recorded, preview and printer replaced.
class RunFixture {
public:
    explicit RunFixture(const QString& format_sql = run_format_sql())
    {
        reset_program_state();
        user_data_path = data.path();
        make_run_data(data.path(), format_sql);
        module = std::make_unique<SettingsTables>(nullptr, data.path());
        settings_tables = module.get();
        previous_shower = set_pages_shower([this](const report::PreparedReport& pages, const QString& name, QWidget*) {
            outputs.append({QStringLiteral("preview"), name, memo_texts(pages)});
            editor_source_seen << editor_is_source;
        });
        previous_printer = set_pages_printer([this](const report::PreparedReport& pages, const QString& name,
                                                    QString& error) {
            outputs.append({QStringLiteral("print"), name, memo_texts(pages)});
            error = printer_error;
            return printer_error.isEmpty();
        });
        main = std::make_unique<MainWindow>();
        editor = new FormatWindow(main.get());
    }
    ~RunFixture()
    {
        main.reset();  // the format window with it
        set_pages_shower(previous_shower);
        set_pages_printer(previous_printer);
        settings_tables = nullptr;
        module.reset();
        reset_program_state();
    }
    ResultDataset& single() { return module->SingleItemsTable; }
    ResultDataset& tools() { return module->ToolTable; }

    TempDataFolder data;
    RecordingMessenger messages;
    std::unique_ptr<SettingsTables> module;
    std::unique_ptr<MainWindow> main;
    FormatWindow* editor = nullptr;
    QVector<Output> outputs;
    QVector<bool> editor_source_seen;  // editor_is_source at each preview
    QString printer_error;             // what the fake printer answers; empty: printed

private:
    PagesShower previous_shower;
    PagesPrinter previous_printer;
};

}  // namespace qurlex::test
