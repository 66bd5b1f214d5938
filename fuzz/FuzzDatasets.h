#pragma once
// The three result tables a fuzzed template is prepared with: a few records each, fields a
// template of the program names.

#include "report/FakeDataSource.h"

#include <QStringList>
#include <memory>

namespace {

std::unique_ptr<FakeDataSource> dataset(const char* name, const QStringList& fields, int records)
{
    auto data = std::make_unique<FakeDataSource>(QString::fromLatin1(name), fields);
    for (int r = 0; r < records; ++r) {
        QStringList values;
        for (const QString& field : fields)
            values << field + QString::number(r + 1);
        data->add(values);
    }
    return data;
}

struct Datasets {
    std::unique_ptr<FakeDataSource> single = dataset("Single Table", {"Program_Number", "Program_Name", "NC_File"}, 1);
    std::unique_ptr<FakeDataSource> tool = dataset("Tool Table", {"Tool", "Description", "Picture", "Speed"}, 3);
    std::unique_ptr<FakeDataSource> list = dataset("List Table", {"Comment", "Offset"}, 2);
};

}  // namespace
