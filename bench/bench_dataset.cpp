// The dictionary dataset against SQLite's in-memory database on the same generated
// dictionaries: opening, writing back, building orders, locating, posting, and memory.
#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "common/SqliteDictionary.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataFile.h"
#include "dataset/forms/FormRegistry.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

// One size of the bench: the record count, and how many timed runs each median is taken over.
struct Sizes {
    int records;
    int runs;
};

// Builds one generated dictionary three ways: UTF-8 byte arrays for SQLite, and a binary and an
// XML packet on disk. It then times the dataset against SQLite step by step. The later steps
// depend on state left by earlier ones, such as which index is selected and which SQLite indexes
// exist, so the order of the blocks matters.
void benchSize(const Sizes &size, const QString &folder, BenchTable &table)
{
    const int n = size.records;
    const DictionaryGenerator generator{std::uint32_t(n)};
    std::vector<QByteArray> deu, rus;
    deu.reserve(std::size_t(n));
    rus.reserve(std::size_t(n));
    // The words are turned into UTF-8 here, outside any timing, so the SQLite insert measures only
    // the inserting.
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
        deu.push_back(generator.deu(i).toUtf8());
        rus.push_back(generator.rus(i).toUtf8());
    }
    const QString binaryPath = folder + QStringLiteral("/dict.db");
    const QString xmlPath = folder + QStringLiteral("/dict.xml");
    {
        const TableData data = generator.table();
        DataFile::write(binaryPath, forms::FormRegistry::binary().write(data));
        DataFile::write(xmlPath, forms::FormRegistry::xml().write(data));
    }

    // This single SQLite insert time is the counterpart for both open rows below: one transaction
    // of the prepared byte arrays into a table with no index.
    const double sqliteInsert = medianMs(size.runs, [&] {
        SqliteDictionary db;
        db.insert(deu, rus);
    });
    struct OpenRow {
        const char *label;
        QString path;
        double target;
    };
    for (const OpenRow &row : {OpenRow{"open a binary packet", binaryPath, 0.5},
                               OpenRow{"open an XML packet", xmlPath, 0.5}}) {
        ClientDataSet set(QStringLiteral("Table1"));
        set.setFileName(row.path);
        const double ours = medianMs(
            size.runs, [&] { set.open(); }, [&] { set.close(); });
        // This leaves the set closed once its timed opens are done, whatever state the last run
        // left it in.
        set.close();
        table.add(QLatin1String(row.label), n, ours, sqliteInsert, row.target,
                  QStringLiteral("ours: read the file, parse it, fill the table; SQLite: insert "
                                 "the same rows from memory in one transaction, no index"));
    }

    SqliteDictionary db;
    db.insert(deu, rus);
    ClientDataSet set(QStringLiteral("Table1"));
    // The orders are declared before any open: indD is unique on Deu, and indR is not unique on
    // Rus.
    set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
    set.addIndex(QStringLiteral("indR"), QStringLiteral("Rus"));
    // Write-back: a changed table closed; the counterpart reads every row out to a file.
    {
        const QString outPath = folder + QStringLiteral("/sqlite.txt");
        const double sqlite =
            medianMs(size.runs, [&] { db.queryToFile("SELECT Deu, Rus FROM dict", outPath); });
        struct WriteRow {
            const char *label;
            QString from;
            QString to;
            double target;
        };
        for (const WriteRow &row :
             {WriteRow{"write-back, binary", binaryPath, folder + QStringLiteral("/written.db"),
                       0.8},
              WriteRow{"write-back, XML", xmlPath, folder + QStringLiteral("/written.xml"), 1.5}}) {
            // The table is written back to the file it was read from, as the program does:
            // a file that another program changed meanwhile would be copied aside first.
            const auto openChanged = [&] {
                // QFile::copy does not overwrite an existing file, so the old copy is removed
                // first. Each run then starts from the unchanged source packet.
                QFile::remove(row.to);
                QFile::copy(row.from, row.to);
                set.setFileName(row.to);
                set.open();
                // Changing the second field of the current record and posting it gives the timed
                // close a change to write back.
                set.setValue(1, QStringLiteral("изменено"));
                set.post();
            };
            const double ours = medianMs(
                size.runs, [&] { set.close(); }, openChanged);
            table.add(
                QLatin1String(row.label), n, ours, sqlite, row.target,
                QStringLiteral("ours: close a changed table, streaming the packet to a new file, "
                               "synced (file and directory) and renamed over the old; SQLite: "
                               "select all rows and write them as text (a tab and a line end "
                               "per row) to a file, flushed and synced (the file)"));
        }
    }

    // The write-back runs end with a close, so the set is reopened on the binary packet for the
    // steps that follow.
    set.setFileName(binaryPath);
    set.open();
    // Dropping the index before each run makes every CREATE build it anew. The same time is also
    // the counterpart for the sort-key row.
    const double createIndex = medianMs(
        size.runs, [&] { db.exec("CREATE UNIQUE INDEX idxDeu ON dict(Deu)"); },
        [&] { db.exec("DROP INDEX IF EXISTS idxDeu"); });
    {
        // Closing, clearing the index name and reopening between runs makes each selection of indD
        // build the order from nothing.
        const double ours = medianMs(
            size.runs, [&] { set.setIndexName(QStringLiteral("indD")); },
            [&] {
                set.close();
                set.setIndexName(QString());
                set.open();
            });
        table.add(QStringLiteral("select indD (build)"), n, ours, createIndex, 0.7,
                  QStringLiteral("ours: build the unique index on Deu; SQLite: CREATE UNIQUE "
                                 "INDEX on Deu"));
    }
    {
        // The same order from locale sort keys, measured to choose the collation.
        QCollator collator(QLocale(QLocale::German, QLocale::Germany));
        const TableData &data = set.data();
        const double keys = medianMs(size.runs, [&] {
            std::vector<QCollatorSortKey> sortKeys;
            sortKeys.reserve(std::size_t(n));
            // The sort keys are stored by record id and later indexed by id. This relies on the
            // freshly opened table having exactly n ids, 0 to n-1.
            for (RecordId id = 0; id < data.idCount(); ++id)
                sortKeys.push_back(collator.sortKey(data.text(id, 0).toString()));
            std::vector<RecordId> ids{std::vector<RecordId>(std::size_t(n))};
            for (RecordId id = 0; id < RecordId(n); ++id)
                ids[id] = id;
            std::sort(ids.begin(), ids.end(),
                      [&](RecordId a, RecordId b) { return sortKeys[a].compare(sortKeys[b]) < 0; });
        });
        table.add(
            QStringLiteral("  (indD from QCollator sort keys, rejected)"), n, keys, createIndex,
            BenchTable::kNoTarget,
            QStringLiteral("ours: sort by locale sort keys; SQLite: CREATE UNIQUE INDEX on Deu"));
    }
    {
        const double sqlite = medianMs(
            size.runs, [&] { db.exec("CREATE INDEX idxDeuRus ON dict(Deu, Rus)"); },
            [&] { db.exec("DROP INDEX IF EXISTS idxDeuRus"); });
        // The composite index is dropped after the timing, so no later SQLite query can use it.
        db.exec("DROP INDEX IF EXISTS idxDeuRus");
        const double ours = medianMs(
            size.runs, [&] { set.setIndexFieldNames(QStringLiteral("Deu;Rus")); },
            [&] { set.setIndexName(QStringLiteral("indD")); });
        table.add(QStringLiteral("select field list \"Deu;Rus\""), n, ours, sqlite, 0.5,
                  QStringLiteral("ours: sort the view by Deu, then Rus; SQLite: CREATE INDEX on "
                                 "(Deu, Rus)"));
    }
    // IF NOT EXISTS is used because whether idxDeu survived the earlier timing depends on the
    // order of its last steps. The locate counterpart needs it for its ORDER BY Deu.
    db.exec("CREATE UNIQUE INDEX IF NOT EXISTS idxDeu ON dict(Deu)");
    set.setIndexName(QStringLiteral("indD"));
    {
        // This step is short, so it gets three times as many runs to steady the median.
        const int runs = size.runs * 3;
        const double sqlite = medianMs(runs, [&] {
            db.queryInteger("SELECT rowid FROM dict WHERE Rus GLOB 'щ*' ORDER BY Deu LIMIT 1");
        });
        const double ours = medianMs(runs, [&] {
            // A hit would mean some record does have the prefix, and the row would then not
            // measure a full search. The process aborts instead of reporting that.
            if (set.locate(QStringLiteral("Rus"), QStringLiteral("щ"), true, false))
                std::abort();
        });
        table.add(QStringLiteral("locate an absent Rus prefix in Deu order"), n, ours, sqlite, 0.1,
                  QStringLiteral("ours: locate a Rus prefix no record has, in indD order; SQLite: "
                                 "the first rowid in Deu order whose Rus matches the prefix"));
    }
    {
        // Selecting indR and then indD builds both orders before the posts, so each post keeps two
        // orders up to date.
        set.setIndexName(QStringLiteral("indR"));
        set.setIndexName(QStringLiteral("indD"));
        // idxRus is added so that the SQLite UPDATE, like the post, maintains two indexes.
        db.exec("CREATE INDEX idxRus ON dict(Rus)");
        const int runs = size.runs * 5;
        // The round number makes each new Deu distinct, for example Mittelwort1, then Mittelwort2.
        // The unique indD therefore never sees a duplicate.
        int round = 0;
        const double ours = medianMs(
            runs,
            [&] {
                set.setValue(0, QStringLiteral("Mittelwort%1").arg(round));
                set.post();
                if (set.recNo() <= 0)
                    std::abort();
            },
            [&] {
                ++round;
                // With n = 100000 every run edits record 50000, so the move through the order
                // always starts from the same place.
                set.setRecNo(n / 2);
            });
        // Resetting the round gives SQLite the same sequence of values that the dataset posted.
        round = 0;
        sqlite3_stmt *update = nullptr;
        sqlite3_prepare_v2(db.handle(), "UPDATE dict SET Deu = ? WHERE rowid = ?", -1, &update,
                           nullptr);
        QByteArray value;
        const double sqlite = medianMs(
            runs,
            [&] {
                // SQLITE_STATIC does not copy the bytes. `value` must stay unchanged until the
                // step, and it changes only between runs, after the reset.
                sqlite3_bind_text(update, 1, value.constData(), int(value.size()), SQLITE_STATIC);
                sqlite3_bind_int64(update, 2, n / 2);
                sqlite3_step(update);
                sqlite3_reset(update);
                // Counting the rows below the new Deu gives the record's position in Deu order,
                // the counterpart of recNo.
                if (db.queryInteger("SELECT count(*) FROM dict WHERE Deu < ?", value) < 0)
                    std::abort();
            },
            [&] { value = QStringLiteral("Mittelwort%1").arg(++round).toUtf8(); });
        sqlite3_finalize(update);
        table.add(QStringLiteral("post one record, find its new recNo"), n, ours, sqlite, 0.5,
                  QStringLiteral("ours: post a new Deu, keeping indD and indR, and find its "
                                 "position; SQLite: UPDATE with both indexes, then count the rows "
                                 "before it"));
    }
    set.close();
}

// Measures peak memory for three cases: the table with both orders built from memory, the same
// table opened from a binary file, and opening alone from XML against binary.
void benchMemory(int n, const QString &folder, BenchTable &table)
{
    const DictionaryGenerator generator{std::uint32_t(n)};
    const QString path = folder + QStringLiteral("/memory.db");
    // The file is written inside peakMemoryMb and its result is dropped. This keeps the generated
    // table out of this process, so later children do not inherit it.
    peakMemoryMb(
        [&] { DataFile::write(path, forms::FormRegistry::binary().write(generator.table())); });
    const double ours = peakMemoryMb([&] {
        ClientDataSet set(QStringLiteral("Table1"));
        set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
        set.addIndex(QStringLiteral("indR"), QStringLiteral("Rus"));
        // openData fills the set straight from memory, so no file bytes are held during the build.
        // The file-based run below shows what holding them costs.
        set.openData(generator.table());
        set.setIndexName(QStringLiteral("indR"));
        set.setIndexName(QStringLiteral("indD"));
    });
    const double sqlite = peakMemoryMb([&] {
        SqliteDictionary db;
        db.insert(generator);
        db.exec("CREATE UNIQUE INDEX idxDeu ON dict(Deu)");
        db.exec("CREATE INDEX idxRus ON dict(Rus)");
    });
    table.addMemory(QStringLiteral("memory: records with indD and indR (peak)"), n, ours, sqlite,
                    1.0,
                    QStringLiteral("ours: the table with both orders built; SQLite: the same rows "
                                   "in memory with an index on Deu and one on Rus"));
    // The same reached through the file, whose bytes are held while the packet is read.
    const double fromFile = peakMemoryMb([&] {
        ClientDataSet set(QStringLiteral("Table1"));
        set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
        set.addIndex(QStringLiteral("indR"), QStringLiteral("Rus"));
        set.setFileName(path);
        set.open();
        set.setIndexName(QStringLiteral("indR"));
        set.setIndexName(QStringLiteral("indD"));
    });
    table.addMemory(QStringLiteral("  (the same, opened from a binary file)"), n, fromFile, sqlite,
                    1.0);
    // Opening alone: the XML form, read from the file piece by piece, against the binary one,
    // whose bytes are held while its table is built.
    const QString xmlPath = folder + QStringLiteral("/memory.xml");
    peakMemoryMb(
        [&] { DataFile::write(xmlPath, forms::FormRegistry::xml().write(generator.table())); });
    const auto openPeak = [&](const QString &file) {
        return peakMemoryMb([&] {
            ClientDataSet set(QStringLiteral("Table1"));
            set.setFileName(file);
            set.open();
        });
    };
    // Here the counterpart is the binary open of the same records, not SQLite.
    table.addMemory(QStringLiteral("memory: open an XML packet (peak)"), n, openPeak(xmlPath),
                    openPeak(path), 1.1,
                    QStringLiteral("ours: open the XML file; against: open the binary file of "
                                   "the same records"));
}

} // namespace

// Measures peak memory at both sizes first, then the timings at both sizes, then prints one table
// of all the rows. Everything is written to a temporary folder that is removed when the program
// ends.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchTable table;
    QTemporaryDir folder;
    // Memory first, while this process is still small: the children inherit nothing big.
    for (int n : {benchRecords(100000), benchRecords(1000000)})
        benchMemory(n, folder.path(), table);
    // The larger size gets fewer runs: 5 runs at the smaller size, 3 at the larger.
    for (const Sizes &size : {Sizes{benchRecords(100000), 5}, Sizes{benchRecords(1000000), 3}})
        benchSize(size, folder.path(), table);
    table.print();
    return 0;
}
