// Opening a dictionary in the XML form against SQLite taking in the same rows, and the peak
// memory of that open against opening the binary form of the same records.
#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "common/SqliteDictionary.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataFile.h"
#include "dataset/forms/FormRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

struct Files {
    QString binary;
    QString xml;
};

Files writeFiles(const DictionaryGenerator &generator, const QString &folder)
{
    const QString stem = folder + QStringLiteral("/dict%1").arg(generator.count());
    const Files files{stem + QStringLiteral(".db"), stem + QStringLiteral(".xml")};
    // In a child, so the table's memory is not held by this process and inherited by the
    // children that measure peaks.
    peakMemoryMb([&] {
        const TableData table = generator.table();
        DataFile::write(files.binary, forms::FormRegistry::binary().write(table));
        DataFile::write(files.xml, forms::FormRegistry::xml().write(table));
    });
    return files;
}

void openFile(const QString &path)
{
    ClientDataSet set(QStringLiteral("Table1"));
    set.setFileName(path);
    set.open();
}

void benchMemory(const DictionaryGenerator &generator, const Files &files, BenchTable &table)
{
    table.addMemory(QStringLiteral("memory: open an XML packet (peak)"), int(generator.count()),
                    peakMemoryMb([&] { openFile(files.xml); }),
                    peakMemoryMb([&] { openFile(files.binary); }), 1.1,
                    QStringLiteral("ours: open the XML file; against: open the binary file of "
                                   "the same records"));
}

void benchTime(const DictionaryGenerator &generator, const Files &files, int runs,
               BenchTable &table)
{
    std::vector<QByteArray> deu, rus;
    deu.reserve(generator.count());
    rus.reserve(generator.count());
    for (std::uint32_t i = 0; i < generator.count(); ++i) {
        deu.push_back(generator.deu(i).toUtf8());
        rus.push_back(generator.rus(i).toUtf8());
    }
    const double sqlite = medianMs(runs, [&] {
        SqliteDictionary db;
        db.insert(deu, rus);
    });
    const double ours = medianMs(runs, [&] { openFile(files.xml); });
    table.add(QStringLiteral("open an XML packet, all parts"), int(generator.count()), ours, sqlite,
              0.5,
              QStringLiteral("ours: read the XML file, parse it, fill the table (SORVANE_PARTS "
                             "sets the parts); SQLite: insert the same rows from memory in one "
                             "transaction, no index"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchTable table;
    QTemporaryDir folder;
    struct Size {
        int records;
        int runs;
    };
    for (const Size size : {Size{benchRecords(100000), 5}, Size{benchRecords(1000000), 3}}) {
        const DictionaryGenerator generator{std::uint32_t(size.records)};
        const Files files = writeFiles(generator, folder.path());
        // Memory first, while this process is still small: the children inherit nothing big.
        benchMemory(generator, files, table);
        benchTime(generator, files, size.runs, table);
    }
    table.print();
    return 0;
}
