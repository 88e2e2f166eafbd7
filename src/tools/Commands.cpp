/*
 * Defines every sorvane-dict subcommand as one entry of a table that pairs its name, help texts
 * and options with the function that runs it. Each run function takes its positional arguments by
 * index, in the order its entry lists them. It reads its input through ToolFiles, writes through
 * OutputFile or standard output, and reports long steps on the context's Progress. Commands that
 * write a file build their OutputFile from the output path, the inputs and --force before they
 * read anything. Text table commands choose TSV or CSV with textFormOf, while packet commands let
 * FormRegistry tell a packet's form from its bytes.
 */
#include "tools/Commands.h"

#include "dataset/ClientDataSet.h"
#include "dataset/TextReport.h"
#include "dataset/forms/DictdDictionary.h"
#include "dataset/forms/FormRegistry.h"
#include "dataset/forms/ValueText.h"
#include "dataset/forms/text/TextTableWriter.h"
#include "system/ByteSource.h"
#include "system/Error.h"
#include "tools/DictionaryCheck.h"
#include "tools/OpenDictionary.h"
#include "tools/OutputFile.h"
#include "tools/Progress.h"
#include "tools/StandardStreams.h"
#include "tools/ToolFiles.h"
#include "tools/UsageError.h"
#include "tools/ViewerCommands.h"
#include "tools/WordCommands.h"

#include <QFileInfo>
#include <memory>

namespace sorvane::tools {

namespace {

// --- text files ------------------------------------------------------------------------

QCommandLineOption textFormOption()
{
    // The value names the form as tsv or csv, in any case; without it the form comes from the file
    // name's suffix.
    return QCommandLineOption(
        QStringLiteral("form"),
        QStringLiteral("The form of the text file, tsv or csv, where its name does not tell "
                       "it (standard input or output)."),
        QStringLiteral("tsv|csv"));
}

// The text table form --form names, else the one the file name's suffix tells.
const forms::FileForm &textFormOf(const QString &path, const CommandContext &context)
{
    using forms::FileForm;
    using forms::FormRegistry;
    // The registry's text table suffixes, used only to build the messages below.
    const QStringList names = FormRegistry::suffixesOf(FileForm::Kind::TextTable);
    // Lowered so that --form CSV works, while the untouched value is kept for the message; the
    // code reads a null result as --form not given.
    const QString name = context.options.value(QStringLiteral("form")).toLower();
    if (!name.isNull()) {
        // A made-up file name lets the suffix lookup choose the form: --form csv looks up "x.csv".
        const FileForm *form =
            FormRegistry::bySuffix(QStringLiteral("x.") + name, FileForm::Kind::TextTable);
        if (!form)
            throw UsageError(QStringLiteral("--form takes %1, not \"%2\"")
                                 .arg(names.join(QStringLiteral(" or ")),
                                      context.options.value(QStringLiteral("form"))));
        return *form;
    }
    // A standard stream has no suffix to look up, so there --form is required.
    if (StandardStreams::isStandardStream(path))
        throw UsageError(
            QStringLiteral("Standard input or output has no name to tell its form; give --form %1")
                .arg(names.join(QStringLiteral(" or --form "))));
    const FileForm *form = FormRegistry::bySuffix(path, FileForm::Kind::TextTable);
    // With suffixes tsv and csv the message reads: "a.txt" is neither a .tsv nor a .csv file.
    if (!form)
        throw UsageError(QStringLiteral("\"%1\" is neither a .%2 file")
                             .arg(path, names.join(QStringLiteral(" nor a ."))));
    return *form;
}

// --- commands --------------------------------------------------------------------------

// import IN OUT: a TSV or CSV file into a data packet
void importText(const CommandContext &context)
{
    // The form comes from the input's name here, since the output is a packet.
    const QString &in = context.arguments[0];
    const forms::FileForm &form = textFormOf(in, context);
    // The input goes with the output path, so the output is never that same file; --force only
    // lets an existing output be replaced.
    const OutputFile out(context.arguments[1], {in}, context.force());
    context.progress.reading(in);
    // The text is read with empty options, then written as a packet.
    TableData table = form.read(ToolFiles::read(in), {});
    out.writePacket(table, context.progress);
    // The table is moved into the check once written, since nothing else needs it. A dictionary
    // the program cannot open is still kept, with only a warning.
    DictionaryCheck::warnWhenTheProgramCannotOpen(std::move(table), context.progress);
}

// export IN OUT: a data packet into a TSV or CSV file
void exportText(const CommandContext &context)
{
    const QString &in = context.arguments[0];
    // Export picks the form from the output's name, which is the text file.
    const forms::FileForm &form = textFormOf(context.arguments[1], context);
    const OutputFile out(context.arguments[1], {in}, context.force());
    context.progress.reading(in);
    const TableData table = ToolFiles::readPacket(in);
    context.progress.writing(out.path());
    // The whole text is built in memory and written once at the end.
    QByteArray bytes;
    forms::text::TextTableWriter::appendHeader(bytes, table.fields(), *form.dialect);
    // Ids run over deleted records too: these are left out of the text but still advance the
    // progress, so it ends at idCount. With three ids and id 1 deleted, two records are written
    // and progress goes 1/3, 2/3, 3/3.
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (!table.isDeleted(id))
            forms::text::TextTableWriter::appendRecord(bytes, table, id, *form.dialect);
        context.progress.advance(id + 1, table.idCount());
    }
    out.write(bytes, context.progress);
}

// convert IN OUT: a data packet into the form that OUT's name chooses; IN itself only with
// --force, rewritten in its own form
void convert(const CommandContext &context)
{
    const QString &in = context.arguments[0];
    context.progress.reading(in);
    // The bytes are read once and serve both to detect the packet's form and to read it.
    const QByteArray bytes = ToolFiles::readPacketBytes(in);
    const forms::FileForm &form = forms::FormRegistry::packetForm(bytes);
    // Writing over IN is allowed only when OUT's name would choose the form IN already has; the
    // forms are compared as registry entries, by address. An XML packet given a.xml as both IN and
    // OUT may thus be rewritten with --force.
    const OutputFile out(context.arguments[1], {in}, context.force(),
                         &form == &OutputFile::packetFormFor(context.arguments[1])
                             ? OutputFile::SameAsInput::Allowed
                             : OutputFile::SameAsInput::Refused);
    const TableData table = form.read(bytes);
    out.writePacket(table, context.progress);
}

// info IN: the form, one line per field and the number of records
void info(const CommandContext &context)
{
    // The packet is opened as a byte source, from which the form is detected and then the table
    // read.
    const std::unique_ptr<ByteSource> file = ToolFiles::openPacket(context.arguments[0]);
    const forms::FileForm &form = forms::FormRegistry::packetForm(*file);
    const TableData table = form.read(*file);
    // Output: the form's name, then one tab-separated line per field with its name, type name and
    // width, then a records line with the live count.
    QString text = form.name + QLatin1Char('\n');
    for (const FieldDef &field : table.fields())
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(field.name, forms::ValueText::typeName(field.type, field.integerBytes))
                    .arg(field.width);
    text += QStringLiteral("records\t%1\n").arg(table.liveCount());
    StandardStreams::writeOutput(text.toUtf8());
}

// Where every line of the index went, on standard error: a dictionary that loses headwords on
// the way says so.
void reportDictdAccount(const forms::DictdAccount &account)
{
    // Every index line falls in one of four counts, so the total is their sum: 10 records, 2
    // merged, 1 untranslated and 3 of the database make 16 lines.
    const qsizetype lines =
        account.records + account.merged + account.untranslated + account.database;
    StandardStreams::writeError(
        QStringLiteral("sorvane-dict: %1 index lines: %2 records written, %3 merged into a "
                       "headword read before, %4 without a Russian translation, %5 of the "
                       "database itself\n")
            .arg(lines)
            .arg(account.records)
            .arg(account.merged)
            .arg(account.untranslated)
            .arg(account.database)
            .toUtf8());
}

// import-dictd BASE OUT: a dictd dictionary into a Deu / Rus data packet
void importDictd(const CommandContext &context)
{
    // BASE has no suffix; all of the dictd form's files at BASE are passed as the inputs the
    // output must not be.
    const QString &base = context.arguments[0];
    const forms::FileForm &dictd = forms::FormRegistry::dictd();
    const OutputFile out(context.arguments[1], dictd.filesAt(base), context.force());
    context.progress.reading(base);
    // The index is read as the main file, and its sibling files, found from the index's path, are
    // passed with it.
    const QString index = base + QStringLiteral(".index");
    // Filled in by the read and reported only after the packet is written.
    forms::DictdAccount account;
    const TableData table = forms::DictdDictionary::read(
        ToolFiles::read(index), ToolFiles::siblingsOf(dictd, index), account);
    out.writePacket(table, context.progress);
    reportDictdAccount(account);
}

// filter IN EXPR [--count]: the records that pass a filter, as TSV in file order
void filter(const CommandContext &context)
{
    // The second argument is the filter expression, applied as the dictionary opens; it may begin
    // with a dash.
    const auto dataSet =
        openDictionary(context.arguments[0], context.arguments[1], context.progress);
    QByteArray out;
    // --count writes only the number of records that pass, followed by a newline, e.g. "42\n".
    if (context.options.isSet(QStringLiteral("count"))) {
        out = QByteArray::number(dataSet->recordCount()) + '\n';
    } else {
        // Always TSV, since the records go to standard output, which has no name to choose a form.
        const forms::text::TextDialect &tsv = *forms::FormRegistry::tsv().dialect;
        forms::text::TextTableWriter::appendHeader(out, dataSet->data().fields(), tsv);
        // Rows are the data set's, each mapped to its record id in the table.
        for (int row = 0; row < dataSet->recordCount(); ++row)
            forms::text::TextTableWriter::appendRecord(out, dataSet->data(),
                                                       dataSet->recordIdAt(row), tsv);
    }
    // The progress display is cleared before anything goes to standard output.
    context.progress.clear();
    StandardStreams::writeOutput(out);
}

// report IN OUT [--filter EXPR]: the program's text report of the view, columns Deu, Rus
void report(const CommandContext &context)
{
    const QString &in = context.arguments[0];
    // The output is set up before the dictionary opens, with the input as the file it must not
    // replace.
    const OutputFile out(context.arguments[1], {in}, context.force());
    // --filter is optional; its value, empty when not given, is passed on as the filter.
    const auto dataSet =
        openDictionary(in, context.options.value(QStringLiteral("filter")), context.progress);
    context.progress.writing(out.path());
    // The report covers every field of the data set and is built whole in memory before it is
    // written.
    out.write(TextReport::build(*dataSet, TextReport::allFields(*dataSet)), context.progress);
}

// --- help texts ------------------------------------------------------------------------

const QString kPacketIn =
    QStringLiteral("The data packet, XML or binary; - reads it from standard input.");
// Shared help text of every argument that names a packet to write.
const QString kPacketOut =
    QStringLiteral("The data packet to write: XML when its name ends in .xml, binary "
                   "otherwise; - writes XML to standard output.");

} // namespace

// -f or --force, taking no value; CommandContext::force reads it by the name force.
QCommandLineOption CommonOptions::force()
{
    return QCommandLineOption({QStringLiteral("f"), QStringLiteral("force")},
                              QStringLiteral("Replaces an existing output file (never an input)."));
}

// Takes a value, shown as EXPR in the help; report reads it by the name filter.
QCommandLineOption CommonOptions::filter()
{
    return QCommandLineOption(
        QStringLiteral("filter"),
        QStringLiteral("Only the records that pass the filter expression, as in the program's "
                       "filter box."),
        QStringLiteral("EXPR"));
}

// Built once on the first call and kept for the program's life, which matters because CommandLine
// holds a reference to this vector. Each entry's argument list fixes the indexes its run function
// uses. The filter command's last argument must stay named EXPR: CommandLine takes a dash-led
// expression out before option parsing only for a last argument of that name, which is how "-3 <
// Deu" works.
const std::vector<Command> &commands()
{
    static const std::vector<Command> table = {
        {QStringLiteral("import"),
         QStringLiteral("Reads a TSV or CSV file into a data packet."),
         {{QStringLiteral("IN"), QStringLiteral("The text file, .tsv or .csv, with a header line "
                                                "naming the fields; - reads standard input "
                                                "(give --form).")},
          {QStringLiteral("OUT"), kPacketOut}},
         {CommonOptions::force(), textFormOption()},
         importText},
        {QStringLiteral("export"),
         QStringLiteral("Writes a data packet as a TSV or CSV file."),
         {{QStringLiteral("IN"), kPacketIn},
          {QStringLiteral("OUT"), QStringLiteral("The text file, .tsv or .csv, with a header "
                                                 "line naming the fields; - writes to standard "
                                                 "output (give --form).")}},
         {CommonOptions::force(), textFormOption()},
         exportText},
        {QStringLiteral("convert"),
         QStringLiteral("Writes a data packet in the form its new name chooses."),
         {{QStringLiteral("IN"), kPacketIn}, {QStringLiteral("OUT"), kPacketOut}},
         {CommonOptions::force()},
         convert},
        {QStringLiteral("info"),
         QStringLiteral("Shows a packet's form, fields and number of records."),
         {{QStringLiteral("IN"), kPacketIn}},
         {},
         info},
        {QStringLiteral("import-dictd"),
         QStringLiteral("Reads a dictd dictionary into a Deu / Rus data packet."),
         {{QStringLiteral("BASE"), QStringLiteral("The dictionary's files without their "
                                                  "suffix: BASE.index and BASE.dict.dz or "
                                                  "BASE.dict.")},
          {QStringLiteral("OUT"), kPacketOut}},
         {CommonOptions::force()},
         importDictd},
        {QStringLiteral("filter"),
         QStringLiteral("Writes the records that pass a filter, as TSV."),
         {{QStringLiteral("IN"), kPacketIn},
          {QStringLiteral("EXPR"), QStringLiteral("The filter expression, as in the program's "
                                                  "filter box; the records go to standard "
                                                  "output in file order, as TSV.")}},
         {QCommandLineOption(QStringLiteral("count"),
                             QStringLiteral("Writes only the number of records."))},
         filter},
        {QStringLiteral("report"),
         QStringLiteral("Writes the program's text report of a dictionary."),
         {{QStringLiteral("IN"), kPacketIn},
          {QStringLiteral("OUT"), QStringLiteral("The report, ordered by Deu and Rus, in "
                                                 "Windows-1251 or else UTF-8; - writes it to "
                                                 "standard output.")}},
         {CommonOptions::force(), CommonOptions::filter()},
         report},
        {QStringLiteral("export-stardict"),
         QStringLiteral("Writes a dictionary for StarDict viewers (sdcv, GoldenDict, KOReader)."),
         {{QStringLiteral("IN"), kPacketIn},
          {QStringLiteral("OUT.ifo"), QStringLiteral("The dictionary's description; OUT.idx and "
                                                     "OUT.dict.dz (OUT.dict with --plain) are "
                                                     "written beside it.")}},
         viewerExportOptions(),
         exportStarDict},
        {QStringLiteral("export-dictd"),
         QStringLiteral("Writes a dictionary for a dictd server."),
         {{QStringLiteral("IN"), kPacketIn},
          {QStringLiteral("BASE"), QStringLiteral("The dictionary's files without their suffix: "
                                                  "BASE.index and BASE.dict.dz (BASE.dict with "
                                                  "--plain).")}},
         viewerExportOptions(),
         exportDictd},
        {QStringLiteral("import-stardict"),
         QStringLiteral("Reads a StarDict dictionary into a Deu / Rus data packet."),
         {{QStringLiteral("IN.ifo"), QStringLiteral("The dictionary's description; IN.idx (or "
                                                    "IN.idx.gz) and IN.dict.dz or IN.dict "
                                                    "beside it.")},
          {QStringLiteral("OUT"), kPacketOut}},
         {CommonOptions::force()},
         importStarDict},
        {QStringLiteral("lookup"),
         QStringLiteral("Shows the articles a word finds: as written, folded, as an inflected "
                        "form, else the headwords that begin with it."),
         {{QStringLiteral("IN"), kPacketIn},
          {QStringLiteral("WORD"), QStringLiteral("The word, in any case, with or without stress "
                                                  "marks, inflected or not.")}},
         lookupOptions(),
         lookup},
        {QStringLiteral("check"),
         QStringLiteral("Lists the words that the German or Russian hunspell dictionary does "
                        "not know, as TSV."),
         {{QStringLiteral("IN"), kPacketIn}},
         checkOptions(),
         check},
    };
    // The same vector on every call, so pointers to its commands stay valid.
    return table;
}

} // namespace sorvane::tools
