#pragma once
// A real format window on a throw-away settings database, with the rule previews installed:
// the format MILL with a test NC file, tool sequences from "T" to "M6", a tool item, a single
// item and a list item. Used by the preview tests and the key-release benchmark.

#include "formatwindow/FormatWindow.h"
#include "formatwindow/RulePreview.h"
#include "store/FormatFixture.h"
#include "store/FormatList.h"

#include <QFile>
#include <QTest>
#include <QtWidgets/qtestsupport_widgets.h>
#include <memory>

namespace qurlex::test {

struct FormRig : FormatFixture {
    explicit FormRig(const QByteArray& test_text)
    {
        user_data_path = data.path();
        QFile file(data.file(QStringLiteral("test.nc")));
        if (!file.open(QIODevice::WriteOnly) || file.write(test_text) != test_text.size())
            qFatal("cannot write the test NC file");
        file.close();
        exec(QStringLiteral("INSERT INTO FormatSettings (FormatName, StartofTool, EndofTool, DefaultPicturePath, "
                            "TestFile) VALUES ('MILL', 'T', 'M6', '/pics/', ?)"),
             {file.fileName()});
        main.combo.add_item(QStringLiteral("MILL"));
        main.combo.set_item_index(0);
        add_rule_item(QStringLiteral("ToolSettings"), QStringLiteral("TOOL"), QStringLiteral("T"));
        add_rule_item(QStringLiteral("SingleSettings"), QStringLiteral("PROGRAM"), QStringLiteral("O"));
        add_rule_item(QStringLiteral("ListSettings"), QStringLiteral("COMMENTS"), QStringLiteral("("));
    }
    ~FormRig() { form.reset(); }
    void add_rule_item(const QString& table, const QString& name, const QString& begin)
    {
        exec(QStringLiteral("INSERT INTO %1 (FormatName, Description, ReportField, SeqOrder, BeginText, "
                            "IncludeBeginText) VALUES ('MILL', ?, ?, 1, ?, 0)")
                 .arg(table),
             {name, make_field(name), begin});
    }
    // Creates the window with the previews installed and shows it.
    FormatWindow& open()
    {
        form = std::make_unique<FormatWindow>();
        install_rule_preview(*form);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("window not exposed");
        return *form;
    }

    RecordingMessenger messages;
    std::unique_ptr<FormatWindow> form;
};

}  // namespace qurlex::test
