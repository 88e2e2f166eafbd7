// The cost of the journal of posted changes: a post with and without it at 1M records, and
// the replay of 10,000 journalled changes when a 1M-record dictionary is opened.

#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Journal.h"
#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

// benchRecords gives the full count unless SORVANE_BENCH_SMALL is set; then it gives a hundredth,
// at least 1,000. So this is 1,000,000 or 10,000, and kJournalled is 10,000 or 1,000.
const int kRecords = benchRecords(1000000);
const int kJournalled = benchRecords(10000);

void openDictionary(ClientDataSet &set)
{
    // Every set in this bench gets the same unique index on Deu, made current, so all three
    // measurements work on the same ordered view.
    set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
    set.setIndexName(QStringLiteral("indD"));
}

// An edit posted by the move to the next record, and the queued sync of the journal that
// follows it before the next event.
double postMs(ClientDataSet &set)
{
    // The second lambda runs before each timed run, so round is already 1 on the first run. Each
    // edit therefore writes a value that differs from the previous run's.
    int round = 0;
    return medianMs(
        101,
        [&] {
            set.setValue(1, QStringLiteral("слово%1").arg(round));
            set.next();
            // Pumping events inside the timed part puts the queued journal sync into the measured
            // cost.
            QCoreApplication::processEvents();
        },
        [&] {
            ++round;
            // Before each run, outside the timing, the cursor returns to the middle record. Each
            // edit then hits the same record, and next() always has a record after it.
            set.setRecNo(kRecords / 2);
        });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("words.db"));
    const TableData table = DictionaryGenerator{std::uint32_t(kRecords)}.table();
    AtomicFile::write(path, forms::FormRegistry::binary().write(table));

    double withoutJournal = 0;
    {
        ClientDataSet set(QStringLiteral("Table1"));
        openDictionary(set);
        set.openData(table); // no file: nothing is journalled
        withoutJournal = postMs(set);
    }
    double withJournal = 0;
    {
        ClientDataSet set(QStringLiteral("Table1"));
        openDictionary(set);
        set.setFileName(path);
        // Unlike the set above, this one opens from the file, which is what lets its posts be
        // journalled.
        set.open();
        withJournal = postMs(set);
        set.setFileName(QString());
        set.close();
        // Journal::find(path) names the journal of this file. Removing it makes the next block
        // journal its changes from the written file alone.
        QFile::remove(Journal::find(path));
    }

    // 10,000 changes as a person makes them: mostly edits, some insertions and deletions,
    // a few undos; then the program is killed.
    {
        ClientDataSet set(QStringLiteral("Table1"));
        openDictionary(set);
        set.setFileName(path);
        set.open();
        // A fixed seed gives the same sequence of 10,000 changes every time the bench runs.
        QRandomGenerator random(20261213);
        for (int i = 0; i < kJournalled; ++i) {
            // bounded(n) returns 0 to n-1, so this picks a record number from 1 to recordCount.
            // recordCount is read again each time because insertions and deletions change it.
            set.setRecNo(int(random.bounded(quint32(set.recordCount()))) + 1);
            // Out of 20, choices 0–14 edit (75%), 15–16 insert (10%), 17–18 delete (10%) and 19
            // undoes (5%).
            const int choice = int(random.bounded(20u));
            if (choice < 15) {
                set.setValue(1, QStringLiteral("правка%1").arg(i));
                set.post();
            } else if (choice < 17) {
                set.insert();
                set.setValue(0, QStringLiteral("Neu%1").arg(i));
                set.setValue(1, QStringLiteral("новое%1").arg(i));
                set.post();
            } else if (choice < 19) {
                set.deleteRecord();
            } else {
                set.undo();
            }
        }
        // Any sync still queued runs here, before the set closes.
        QCoreApplication::processEvents();
        set.setFileName(QString());
        set.close();
    }
    const QString journal = Journal::find(path);
    const QString kept = journal + QStringLiteral(".kept");
    // The journal is kept aside so each timed open can start from the same 10,000 changes.
    QFile::copy(journal, kept);
    const auto openMs = [&](bool withJournalFile) {
        // Before each of the three opens, outside the timing, the journal is removed. For the
        // replay case it is then restored from the kept copy, because an open may consume or
        // change it.
        return medianMs(
            3,
            [&] {
                ClientDataSet set(QStringLiteral("Table1"));
                openDictionary(set);
                set.setFileName(path);
                set.open();
                set.setFileName(QString());
                set.close();
            },
            [&] {
                QFile::remove(journal);
                if (withJournalFile)
                    QFile::copy(kept, journal);
            });
    };
    // The plain open runs first; its prepare removes the journal, so there is nothing to replay.
    const double plainOpen = openMs(false);
    const double replayOpen = openMs(true);

    const QByteArray heading =
        QStringLiteral("operation (%1 records, median)").arg(kRecords).toUtf8();
    std::printf("%-58s %10s %10s\n", heading.constData(), "ms", "budget");
    std::printf("%-58s %10.3f %10s\n", "edit posted with a move to the next record, no journal",
                withoutJournal, "");
    std::printf("%-58s %10.3f %10s\n", "the same, journalled and synced", withJournal, "");
    // The difference of the two medians is held to a 2 ms budget.
    std::printf("%-58s %10.3f %10s\n", "  cost of the journal per post",
                withJournal - withoutJournal, "2");
    std::printf("%-58s %10.1f %10s\n", "open, no journal", plainOpen, "");
    const QByteArray replayRow =
        QStringLiteral("open replaying %1 journalled changes").arg(kJournalled).toUtf8();
    std::printf("%-58s %10.1f %10s\n", replayRow.constData(), replayOpen, "");
    // The replay's extra time over a plain open is held to a 1000 ms budget.
    std::printf("%-58s %10.1f %10s\n", "  cost of the replay", replayOpen - plainOpen, "1000");
    return 0;
}
