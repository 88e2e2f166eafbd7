/*
 * Opens a dictionary into a dataset, either from a named file or from a data packet read whole off
 * standard input, then filters it when asked, reporting each stage as a progress step.
 */
#include "tools/OpenDictionary.h"

#include "dataset/ClientDataSet.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"
#include "tools/ToolFiles.h"

namespace sorvane::tools {

std::unique_ptr<ClientDataSet> openDictionary(const QString &path, const QString &expression,
                                              Progress &progress)
{
    auto dataSet = std::make_unique<ClientDataSet>(ToolFiles::dataSetName());
    dataSet->setFiltered(false);
    progress.reading(path);
    if (StandardStreams::isStandardStream(path)) {
        dataSet->openData(ToolFiles::readPacket(path));
    } else {
        dataSet->setFileName(path);
        dataSet->open();
    }
    // A null expression means no --filter was given; an empty but non-null one still takes this
    // branch.
    if (!expression.isNull()) {
        progress.step(QStringLiteral("Filtering"));
        dataSet->setFilter(expression);
        dataSet->setFiltered(true);
    }
    return dataSet;
}

} // namespace sorvane::tools
