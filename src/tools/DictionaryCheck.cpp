/*
 * Checks an imported table by opening it as the main window does, with a unique index indD on Deu
 * and an index indR on Rus. It returns the dataset's error message rather than failing the import.
 */
#include "tools/DictionaryCheck.h"

#include "dataset/ClientDataSet.h"
#include "system/Error.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"
#include "tools/ToolFiles.h"

namespace sorvane::tools {

QString DictionaryCheck::whyTheProgramCannotOpen(TableData table)
{
    // The dataset, its name and its indexes as the program's main window sets them up.
    ClientDataSet dataSet(ToolFiles::dataSetName());
    dataSet.setFiltered(false);
    dataSet.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
    dataSet.addIndex(QStringLiteral("indR"), QStringLiteral("Rus"));
    // Opening the data and selecting each index are the steps an Error may come from; the first
    // message is returned and the later steps are skipped.
    try {
        dataSet.openData(std::move(table));
        dataSet.setIndexName(QStringLiteral("indD"));
        dataSet.setIndexName(QStringLiteral("indR"));
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

void DictionaryCheck::warnWhenTheProgramCannotOpen(TableData table, Progress &progress)
{
    progress.step(QStringLiteral("Checking the dictionary"));
    const QString reason = whyTheProgramCannotOpen(std::move(table));
    // The progress display is cleared before the warning goes to standard error.
    progress.clear();
    if (!reason.isEmpty())
        StandardStreams::writeError(
            QStringLiteral("sorvane-dict: warning: Sorvane cannot open the result: %1\n")
                .arg(reason)
                .toUtf8());
}

} // namespace sorvane::tools
