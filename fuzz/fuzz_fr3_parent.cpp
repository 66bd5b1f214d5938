// Fuzzes inherited templates: a template naming a parent template, the parent merged under it.
// The input is the child, a line "----", and the parent; without that line the whole input is the
// parent of a child that only names it. The parent is written to a file of a folder in memory
// (/dev/shm where there is one), since the merge reads parents through the file check. Either
// the child reads, and then writes out and reads back stably, or the error says why.
//
//   fuzz_fr3_parent corpus data/folder tests/fixtures/fuzz/parent-seeds -dict=fuzz/fr3.dict

#include "FontLeaks.h"
#include "report/Fr3Reader.h"
#include "report/Fr3Writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace qurlex::report;

namespace {

QTemporaryDir* folder = nullptr;

const QByteArray kSeparator = "\n----\n";
const QByteArray kChildOnly = "<?xml version=\"1.0\"?><inherited ParentReport=\"parent.fr3\"/>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    folder = new QTemporaryDir(base + QStringLiteral("/fuzz_fr3_parent-XXXXXX"));
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(kSeparator);
    const QByteArray child = cut < 0 ? kChildOnly : input.left(cut);
    const QByteArray parent = cut < 0 ? input : input.mid(cut + kSeparator.size());
    QFile file(folder->filePath(QStringLiteral("parent.fr3")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(parent) != parent.size())
        std::abort();
    file.close();

    const Fr3ReadResult read = read_fr3_bytes(child, folder->path());
    if (!read.ok) {
        if (read.error.isEmpty())
            std::abort();  // a refused template always says why
        return 0;
    }
    const QByteArray written = write_fr3_bytes(read.report);
    const Fr3ReadResult again = read_fr3_bytes(written);
    if (!again.ok || write_fr3_bytes(again.report) != written)
        std::abort();
    return 0;
}
