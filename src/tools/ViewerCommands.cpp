#include "tools/ViewerCommands.h"

#include "dataset/ClientDataSet.h"
#include "dataset/forms/FormRegistry.h"
#include "morphology/HunspellDictionaries.h"
#include "system/Error.h"
#include "tools/OpenDictionary.h"
#include "tools/OutputFile.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"
#include "tools/ToolFiles.h"
#include "tools/UsageError.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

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

// --forms-only-for de|ru: the language whose headwords get their inflected forms, or null.
QString formsOnlyFor(const CommandContext &context)
{
    const QString language = context.options.value(QStringLiteral("forms-only-for"));
    if (!language.isNull() && language != u"de" && language != u"ru")
        throw UsageError(
            QStringLiteral("--forms-only-for takes de or ru, not \"%1\"").arg(language));
    return language;
}

// The inflected forms of the headwords, from the hunspell dictionary of their language: German
// headwords, Russian ones with --reverse. None with --no-forms or when --forms-only-for names the
// other language. A dictionary that is not installed is a warning: the folding aliases are
// written all the same.
std::function<QStringList(const QString &)> inflectedForms(const CommandContext &context,
                                                           bool reverse)
{
    using morphology::HunspellDictionaries;
    const QString only = formsOnlyFor(context);
    if (context.options.isSet(QStringLiteral("no-forms")) ||
        (!only.isNull() && only != (reverse ? u"ru" : u"de")))
        return {};
    QString why;
    std::shared_ptr<morphology::Morphology> language = HunspellDictionaries::open(
        reverse ? HunspellDictionaries::Language::Russian : HunspellDictionaries::Language::German,
        &why);
    if (!language) {
        StandardStreams::writeError(
            QStringLiteral("sorvane-dict: warning: no inflected forms: %1; only the folded "
                           "headwords are written as aliases\n")
                .arg(why)
                .toUtf8());
        return {};
    }
    return [language](const QString &headword) { return language->forms(headword); };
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
    options.inflectedForms = inflectedForms(context, options.reverse);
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
// the old one, and so is an optional file that this export did not write; the caches are what
// viewers derive from the files replaced.
void exportForViewer(const CommandContext &context, const forms::FileForm &form,
                     const QStringList &optional, const QStringList &caches)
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
    const forms::FormFiles files = form.writeFiles(viewRecords(*dataSet), options);

    const QString base = form.basePath(out);
    for (const QString &cache : caches)
        OutputFile::refuseInput(base + cache, {in});
    std::vector<OutputFile> outputs;
    for (const forms::FormFile &file : files)
        outputs.emplace_back(base + file.suffix, QStringList{in}, context.force());
    std::vector<OutputFile> leftovers;
    leftovers.emplace_back(
        base + (options.plain ? QStringLiteral(".dict.dz") : QStringLiteral(".dict")),
        QStringList{in}, context.force());
    for (const QString &suffix : optional) {
        if (std::none_of(files.begin(), files.end(),
                         [&suffix](const forms::FormFile &file) { return file.suffix == suffix; }))
            leftovers.emplace_back(base + suffix, QStringList{in}, context.force());
    }
    for (std::size_t i = files.size(); i-- > 0;)
        outputs[i].write(files[i].bytes, context.progress);
    for (const OutputFile &leftover : leftovers)
        removeFile(leftover.path());
    for (const QString &cache : caches)
        removeFile(base + cache);

    context.progress.clear();
    QByteArray report;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        report += outputs[i].path().toUtf8();
        if (outputs[i].path().endsWith(QLatin1String(".dz")))
            report += "\t(dictzip: compressed with random access)";
        if (!files[i].note.isEmpty())
            report += '\t' + files[i].note.toUtf8();
        report += '\n';
    }
    StandardStreams::writeOutput(report);
}

} // namespace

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
            QCommandLineOption(QStringLiteral("no-forms"),
                               QStringLiteral("No inflected forms as aliases, only the folded "
                                              "headwords (stress marks out, ё as е, lower case).")),
            QCommandLineOption(QStringLiteral("forms-only-for"),
                               QStringLiteral("Inflected forms only for the headwords of this "
                                              "language."),
                               QStringLiteral("de|ru")),
            CommonOptions::filter(),
            CommonOptions::force()};
}

void exportStarDict(const CommandContext &context)
{
    // sdcv keeps the offsets of an index's pages beside it, and trusts them while they are
    // not older than the index: a new index in the same second would be read through them.
    exportForViewer(context, forms::FormRegistry::starDict(), {QStringLiteral(".syn")},
                    {QStringLiteral(".idx.oft"), QStringLiteral(".syn.oft")});
}

void exportDictd(const CommandContext &context)
{
    exportForViewer(context, forms::FormRegistry::dictd(), {}, {});
}

void importStarDict(const CommandContext &context)
{
    const QString &in = context.arguments[0];
    const forms::FileForm &stardict = forms::FormRegistry::starDict();
    const QString base = stardict.basePath(in);
    const OutputFile out(context.arguments[1], QStringList{in} + stardict.filesAt(base),
                         context.force());
    context.progress.reading(in);
    const TableData table = ToolFiles::readForm(stardict, in);
    out.writePacket(table, context.progress);
}

} // namespace sorvane::tools
