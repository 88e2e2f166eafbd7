// sorvane-dict: makes, converts and inspects dictionary files from the command line.

#include "tools/CommandLine.h"
#include "tools/Commands.h"
#include "tools/StandardStreams.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    sorvane::tools::StandardStreams::holdClosedStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));
    return sorvane::tools::CommandLine(sorvane::tools::commands()).run(app.arguments());
}
