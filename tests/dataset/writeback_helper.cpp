// Opens a dictionary, changes it and writes it back, saying "writing" on its output just
// before the write-back starts, so that a test can kill it in the middle of it. The change
// is a record added at the end, or with "start" the first record's Rus set to "neu". With
// "wait" it writes back only once a line comes on its input, so that two can start together.
//   writeback_helper <dictionary> <directory for recovery copies> [start] [wait]

#include "dataset/ClientDataSet.h"
#include "system/ProgramFiles.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList flags = app.arguments().mid(3);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: writeback_helper <dictionary> <recovery directory> [start] [wait]\n");
        return 2;
    }
    sorvane::ProgramFiles::setDirectory(QString::fromLocal8Bit(argv[2]));
    try {
        sorvane::ClientDataSet set(QStringLiteral("Table1"));
        set.setFileName(QString::fromLocal8Bit(argv[1]));
        set.open();
        if (flags.contains(QStringLiteral("start"))) {
            set.first();
            set.setValue(1, QStringLiteral("neu"));
        } else {
            set.append();
            set.setValue(0, QStringLiteral("Neu"));
            set.setValue(1, QStringLiteral("новое"));
        }
        set.post();
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        if (flags.contains(QStringLiteral("wait"))) {
            char line[8];
            if (!std::fgets(line, sizeof line, stdin))
                return 1;
        }
        set.close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
