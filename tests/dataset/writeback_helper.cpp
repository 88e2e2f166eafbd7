// Opens a dictionary, adds one record and writes it back, saying "writing" on its output
// just before the write-back starts, so that a test can kill it in the middle of it.
//   writeback_helper <dictionary> <directory for recovery copies>

#include "dataset/ClientDataSet.h"
#include "system/ProgramFiles.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: writeback_helper <dictionary> <recovery directory>\n");
        return 2;
    }
    sorvane::ProgramFiles::setDirectory(QString::fromLocal8Bit(argv[2]));
    try {
        sorvane::ClientDataSet set(QStringLiteral("Table1"));
        set.setFileName(QString::fromLocal8Bit(argv[1]));
        set.open();
        set.append();
        set.setValue(0, QStringLiteral("Neu"));
        set.setValue(1, QStringLiteral("новое"));
        set.post();
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        set.close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
