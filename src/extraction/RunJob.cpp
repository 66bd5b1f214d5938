/*
 * Carries out a run's checks and its extraction. check_if_ready looks only at the main window: an
 * NC file name must be typed and a format chosen. print_sheet checks the file on disk unless the
 * format window's text is the source, empties the result tables, opens the NC source and runs
 * set_all_data while a scope guard holds the source open. Each refusal is a kind-0 LocalMessage
 * and returns false.
 */
#include "extraction/RunJob.h"

#include "extraction/Passes.h"
#include "extraction/ScanText.h"
#include "store/FormatViews.h"
#include "store/Guard.h"
#include "store/Messenger.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"

#include <QFileInfo>

namespace qurlex {

namespace {

// Throws DataError before any check when main_view is not set yet, so a run started too early
// fails loudly instead of reading a null window.
MainWindowView& main_window()
{
    if (!main_view)
        throw DataError(QStringLiteral("The main window does not exist yet"));
    return *main_view;
}

bool refuse(const QString& text, const QString& detail = QString())
{
    LocalMessage(text, detail, 0);
    return false;
}

void empty_result_tables()
{
    if (!settings_tables)
        throw DataError(QStringLiteral("The settings database is not connected"));
    settings_tables->SingleItemsTable.empty_dataset();
    for (ResultDataset* table : {&settings_tables->ToolTable, &settings_tables->ListTable})
        if (table->is_open())
            table->empty_dataset();
}

// Closes the run's source when it goes out of scope, also when a pass throws.
struct RunTextCloser {
    ~RunTextCloser() { close_run_text(); }
};

}  // namespace

bool check_if_ready()
{
    MainWindowView& window = main_window();
    if (window.nc_file_name().isEmpty())
        return refuse(QStringLiteral("Need Filename"));
    if (window.format_combo().item_index() < 0)
        return refuse(QStringLiteral("Need to choose format"));
    return true;
}

bool print_sheet(const QString& file_name)
{
    if (!editor_is_source) {
        if (file_name.isEmpty())
            return refuse(QStringLiteral("No Filename"));
        if (!QFileInfo(file_name).isFile())
            return refuse(QStringLiteral("Filename Not Found"), QStringLiteral("Parameter: \r\n") + file_name);
    }
    empty_result_tables();
    // Only a zero result means the source opened. On any other result the closer is never built,
    // so nothing is closed, the passes are skipped and the function still returns true.
    if (open_run_source(file_name) == 0) {
        RunTextCloser closer;
        set_all_data();
    }
    return true;
}

}  // namespace qurlex
