#include "tools/ViewerCommands.h"

#include "dataset/ClientDataSet.h"
#include "dataset/forms/FormRegistry.h"
#include "tools/ToolFiles.h"

#include <QFileInfo>
#include <QUrl>

namespace sorvane::tools {

namespace {

// The records of the view, in its order.
TableData viewRecords(const ClientDataSet &dataSet)
{
    std::vector<RecordId> ids;
    ids.reserve(std::size_t(dataSet.recordCount()));
    for (int row = 0; row < dataSet.recordCount(); ++row)
        ids.push_back(dataSet.recordIdAt(row));
    return dataSet.data().copyInOrder(ids);
}

// Writes the view of IN in a viewer's form at OUT and names the files written, the
// compressed dictionary with its random-access table.
void exportForViewer(const CommandContext &context, const forms::FileForm &form,
                     const QStringList &caches)
{
    const QString &in = context.arguments[0];
    const QString &out = context.arguments[1];
    const auto dataSet = openDictionary(in, context.filter);
    forms::ViewerOptions options;
    options.name = context.name.isEmpty() ? QFileInfo(in).completeBaseName() : context.name;
    options.url = QUrl::fromLocalFile(QFileInfo(in).absoluteFilePath()).toString();
    options.reverse = context.reverse;
    options.plain = context.plain;
    const ToolFiles::Replaced replaced{
        {options.plain ? QStringLiteral(".dict.dz") : QStringLiteral(".dict")}, caches};
    const QStringList written = ToolFiles::writeForm(
        form, out, form.write(viewRecords(*dataSet), options), context.force, replaced);
    QByteArray report;
    for (const QString &path : written) {
        report += path.toUtf8();
        if (path.endsWith(QLatin1String(".dz")))
            report += "\t(dictzip: compressed with random access)";
        report += '\n';
    }
    ToolFiles::writeStdout(report);
}

} // namespace

void exportStarDict(const CommandContext &context)
{
    // sdcv keeps the offsets of an index's pages beside it, and trusts them while they are
    // not older than the index: a new index in the same second would be read through them.
    exportForViewer(context, forms::FormRegistry::byName(u"stardict"),
                    {QStringLiteral(".idx.oft"), QStringLiteral(".syn.oft")});
}

void exportDictd(const CommandContext &context)
{
    exportForViewer(context, forms::FormRegistry::byName(u"dictd"), {});
}

void importStarDict(const CommandContext &context)
{
    ToolFiles::writePacket(
        context.arguments[1],
        ToolFiles::readForm(forms::FormRegistry::byName(u"stardict"), context.arguments[0]),
        context.force);
}

} // namespace sorvane::tools
