#pragma once
// The format window on a throw-away settings database, driven as a user drives it: the format
// MILL (and whatever a test adds before open()), the data module, a main window's format list
// and a message recorder; helpers that type into the window's edits and read the database back.

#include "formatwindow/FormatWindow.h"
#include "store/FormatList.h"
#include "store/FormatViews.h"
#include "store/QurLexTypes.h"
#include "store/SettingsTables.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace qurlex::test {

class MainView : public MainWindowView {
public:
    Dropdown& format_combo() override { return combo; }
    QString nc_file_name() const override { return QString(); }
    StringDropdown combo;
};

// A settings database holding the format MILL (and whatever a test adds before open()), the
// data module, a main window's format list and a message recorder. open() creates the window.
struct Fixture {
    Fixture()
    {
        reset_program_state();
        user_data_path = data.path();
        settings_tables = &module;
        main_view = &main;
        module.open_settings_tables();
        add_format(QStringLiteral("MILL"));
    }
    ~Fixture()
    {
        form.reset();
        settings_tables = nullptr;
        main_view = nullptr;
        reset_program_state();
    }
    void add_format(const QString& name)
    {
        exec(QStringLiteral("INSERT INTO FormatSettings (FormatName, DefaultPicturePath) VALUES (?, '/pics/')"),
             {name});
        main.combo.add_item(name);
        if (main.combo.item_index() < 0)
            main.combo.set_item_index(0);
    }
    void add_tool(const QString& name, int slot, const QString& begin = QString(), bool include_start = false,
                  const QString& dsn = QString(), const QString& sql = QString())
    {
        exec(QStringLiteral("INSERT INTO ToolSettings (FormatName, Description, ReportField, SeqOrder, "
                            "BeginText, IncludeBeginText, DataLinkDSN, DataLinkSQL) VALUES ('MILL', ?, ?, ?, ?, ?, ?, ?)"),
             {name, make_field(name), slot, begin, include_start ? 1 : 0, dsn, sql});
    }
    FormatWindow& open()
    {
        form = std::make_unique<FormatWindow>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("window not exposed");
        return *form;
    }
    void exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(module.SettingsConnection());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("fixture SQL failed: %s", qPrintable(sql));
    }
    // One column of the rows of a table for MILL in a slot, in ID order.
    QStringList column(const QString& table, const QString& col, int slot)
    {
        QSqlQuery q(module.SettingsConnection());
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE FormatName = 'MILL' AND SeqOrder = ? ORDER BY ID")
                      .arg(col, table));
        q.addBindValue(slot);
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QString main_row(const QString& col)
    {
        QSqlQuery q(module.SettingsConnection());
        q.exec(QStringLiteral("SELECT %1 FROM FormatSettings WHERE FormatName = 'MILL'").arg(col));
        q.next();
        return q.value(0).toString();
    }
    // Every row of the four tables, to see that nothing was written.
    QStringList dump()
    {
        QStringList out;
        for (const char* t : {"FormatSettings", "ToolSettings", "SingleSettings", "ListSettings"}) {
            QSqlQuery q(module.SettingsConnection());
            q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(t));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                out << QLatin1String(t) + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    TempDataFolder data;
    SettingsTables module{nullptr, data.path()};
    MainView main;
    RecordingMessenger messages;
    std::unique_ptr<FormatWindow> form;
};

// Records the preview calls the window makes.
class RecordingPreview : public EditorPreview {
public:
    explicit RecordingPreview(QStringList& calls) : calls_(calls) {}
    void do_editor(int tab) override { calls_ << QStringLiteral("do_editor %1").arg(tab); }
    void highlight_editor_tools_section() override { calls_ << QStringLiteral("tools"); }
    void highlight_editor_single() override { calls_ << QStringLiteral("single"); }
    void highlight_editor_list() override { calls_ << QStringLiteral("list"); }

private:
    QStringList& calls_;
};

template <typename T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Brings the tab holding the widget to the front, as a user would before using it.
inline void show_tab_of(QWidget* widget)
{
    for (QWidget* page = widget; page; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0) {
            tabs->setCurrentIndex(tabs->indexOf(page));
            return;
        }
    }
}

inline void type_into(QWidget* widget, const QString& keys)
{
    show_tab_of(widget);
    widget->setFocus();
    QTest::keyClicks(widget, keys);
}

inline void select_all_and_delete(QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
}

}  // namespace qurlex::test
