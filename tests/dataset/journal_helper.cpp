// Opens a dictionary and makes a seeded run of posted changes on it, saying "<n>" on its
// output after the n-th change returned, so that a test can kill it at any moment and know
// which changes were posted. It never closes the dictionary: only the journal keeps them.
//   journal_helper <dictionary> <seed> <steps>

#include "JournalSteps.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: journal_helper <dictionary> <seed> <steps>\n");
        return 2;
    }
    try {
        sorvane::ClientDataSet set(QStringLiteral("Table1"));
        set.setFileName(QString::fromLocal8Bit(argv[1]));
        set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), sorvane::ClientDataSet::Unique);
        set.setIndexName(QStringLiteral("indD"));
        set.open();
        QRandomGenerator random(quint32(std::atoi(argv[2])));
        const int steps = std::atoi(argv[3]);
        std::printf("open\n");
        std::fflush(stdout);
        for (int step = 1; step <= steps; ++step) {
            sorvane::test::journalStep(set, random, step);
            std::printf("%d\n", step);
            std::fflush(stdout);
        }
        // Killed here at the latest: the dictionary is never written back.
        for (;;)
            ::pause();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
