#include "tools/ViewerCommands.h"

#include "dataset/ClientDataSet.h"
#include "dataset/forms/FormRegistry.h"
#include "system/Error.h"
#include "tools/Commands.h"
#include "tools/OutputFile.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"
#include "tools/ToolFiles.h"
#include "tools/UsageError.h"

#include <QFile>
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

forms::ViewerOptions viewerOptions(const CommandContext &context)
{
    const QString &in = context.arguments[0];
    forms::ViewerOptions options;
    options.name = context.options.value(QStringLiteral("name"));
    if (options.name.isEmpty())
        options.name = StandardStreams::isStandardStream(in) ? QStringLiteral("dictionary")
                                                             : QFileInfo(in).completeBaseName();
    if (!StandardStreams::isStandardStream(in))
        options.url = QUrl::fromLocalFile(QFileInfo(in).absoluteFilePath()).toString();
    options.reverse = context.options.isSet(QStringLiteral("reverse"));
    options.plain = context.options.isSet(QStringLiteral("plain"));
    return options;
}

void removeFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw Error(QStringLiteral("Cannot remove file \"%1\". %2").arg(path, file.errorString()));
}

// Writes the view of IN in a viewer's form at OUT, the named file last so that a viewer never
// finds it before the files it names, and names the files written, the compressed dictionary
// with its random-access table. The dictionary of the other kind (a .dict beside a new
// .dict.dz) is removed, with --force as a file written would be replaced, so no viewer takes
// the old one; the caches are what viewers derive from the files replaced.
void exportForViewer(const CommandContext &context, const forms::FileForm &form,
                     const QStringList &caches)
{
    const QString &in = context.arguments[0];
    const QString &out = context.arguments[1];
    if (StandardStreams::isStandardStream(out))
        throw UsageError(QStringLiteral("A dictionary for a viewer is several files; give "
                                        "their name, not -"));
    const forms::ViewerOptions options = viewerOptions(context);
    const auto dataSet =
        openDictionary(in, context.options.value(QStringLiteral("filter")), context.progress);
    context.progress.writing(out);
    const forms::FormFiles files = form.write(viewRecords(*dataSet), options);

    const QString base = form.basePath(out);
    for (const QString &cache : caches)
        OutputFile::refuseInput(base + cache, {in});
    std::vector<OutputFile> outputs;
    for (const forms::FormFile &file : files)
        outputs.emplace_back(base + file.suffix, QStringList{in}, context.force());
    const OutputFile otherKind(
        base + (options.plain ? QStringLiteral(".dict.dz") : QStringLiteral(".dict")), {in},
        context.force());
    for (std::size_t i = files.size(); i-- > 0;)
        outputs[i].write(files[i].bytes, context.progress);
    removeFile(otherKind.path());
    for (const QString &cache : caches)
        removeFile(base + cache);

    context.progress.clear();
    QByteArray report;
    for (const OutputFile &output : outputs) {
        report += output.path().toUtf8();
        if (output.path().endsWith(QLatin1String(".dz")))
            report += "\t(dictzip: compressed with random access)";
        report += '\n';
    }
    StandardStreams::writeOutput(report);
}

} // namespace

QStringList viewerFiles(QStringView formName, const QString &base)
{
    const QStringList suffixes =
        formName == u"stardict"
            ? QStringList{QStringLiteral(".ifo"),     QStringLiteral(".idx"),
                          QStringLiteral(".idx.gz"),  QStringLiteral(".dict"),
                          QStringLiteral(".dict.dz"), QStringLiteral(".syn"),
                          QStringLiteral(".idx.oft"), QStringLiteral(".syn.oft")}
            : QStringList{QStringLiteral(".index"), QStringLiteral(".dict"),
                          QStringLiteral(".dict.dz")};
    QStringList files;
    for (const QString &suffix : suffixes)
        files.append(base + suffix);
    return files;
}

QList<QCommandLineOption> viewerExportOptions()
{
    return {QCommandLineOption(QStringLiteral("name"),
                               QStringLiteral("The dictionary's name in the viewers; the input's "
                                              "base name otherwise."),
                               QStringLiteral("NAME")),
            QCommandLineOption(QStringLiteral("reverse"),
                               QStringLiteral("Russian headwords with the German words as their "
                                              "articles.")),
            QCommandLineOption(QStringLiteral("plain"),
                               QStringLiteral("An uncompressed .dict instead of .dict.dz.")),
            CommonOptions::filter(), CommonOptions::force()};
}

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
    const QString &in = context.arguments[0];
    const forms::FileForm &stardict = forms::FormRegistry::byName(u"stardict");
    const QString base = stardict.basePath(in);
    const OutputFile out(context.arguments[1], QStringList{in} + viewerFiles(u"stardict", base),
                         context.force());
    context.progress.reading(in);
    const TableData table = ToolFiles::readForm(stardict, in);
    out.writePacket(table, context.progress);
}

} // namespace sorvane::tools
