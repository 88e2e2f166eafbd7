#include "tools/Commands.h"

#include "dataset/ClientDataSet.h"
#include "dataset/TextReport.h"
#include "dataset/forms/FormRegistry.h"
#include "dataset/packet/DataPacket.h"
#include "dataset/packet/ValueText.h"
#include "dataset/text/TsvText.h"
#include "system/Error.h"
#include "system/TextFile.h"
#include "tools/ToolFiles.h"
#include "tools/ViewerCommands.h"

#include <QFileInfo>
#include <memory>

namespace sorvane::tools {

namespace {

// The text table form a path names, or a clear error.
const forms::FileForm &textFormOf(const QString &path)
{
    using forms::FormRegistry;
    const forms::FileForm *form = FormRegistry::bySuffix(path, forms::FileForm::Kind::TextTable);
    if (!form)
        throw Error(QStringLiteral("\"%1\" is neither a .%2 file")
                        .arg(path, FormRegistry::suffixesOf(forms::FileForm::Kind::TextTable)
                                       .join(QStringLiteral(" nor a ."))));
    return *form;
}

// import IN OUT: a TSV or CSV file into a data packet
void importText(const CommandContext &context)
{
    const QString &in = context.arguments[0];
    ToolFiles::writePacket(context.arguments[1], ToolFiles::readForm(textFormOf(in), in),
                           context.force);
}

// export IN OUT: a data packet into a TSV or CSV file
void exportText(const CommandContext &context)
{
    const QString &out = context.arguments[1];
    const forms::FileForm &form = textFormOf(out);
    ToolFiles::writeForm(form, out, form.write(ToolFiles::readPacket(context.arguments[0]), {}),
                         context.force);
}

// convert IN OUT: a data packet into the form that OUT's name chooses
void convert(const CommandContext &context)
{
    ToolFiles::writePacket(context.arguments[1], ToolFiles::readPacket(context.arguments[0]),
                           context.force);
}

// info IN: the form, one line per field and the number of records
void info(const CommandContext &context)
{
    const QByteArray bytes = ToolFiles::readPacketBytes(context.arguments[0]);
    const forms::FileForm &form = forms::FormRegistry::packetForm(bytes);
    const TableData table = form.read(bytes, {});
    QString text = form.name + QLatin1Char('\n');
    for (const FieldDef &field : table.fields())
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(field.name, packet::ValueText::typeName(field.type))
                    .arg(field.width);
    text += QStringLiteral("records\t%1\n").arg(table.liveCount());
    ToolFiles::writeStdout(text.toUtf8());
}

// import-dictd BASE OUT: a dictd dictionary into a Deu / Rus data packet
void importDictd(const CommandContext &context)
{
    const forms::FileForm &dictd = forms::FormRegistry::byName(u"dictd");
    ToolFiles::writePacket(
        context.arguments[1],
        ToolFiles::readForm(dictd, context.arguments[0] + QStringLiteral(".index")), context.force);
}

} // namespace

std::unique_ptr<ClientDataSet> openDictionary(const QString &path, const QString &expression)
{
    auto dataSet = std::make_unique<ClientDataSet>(QStringLiteral("Table1"));
    dataSet->setFiltered(false);
    dataSet->setFileName(path);
    dataSet->open();
    if (!expression.isNull()) {
        dataSet->setFilter(expression);
        dataSet->setFiltered(true);
    }
    return dataSet;
}

namespace {

// filter IN EXPR [--count]: the records that pass a filter, as TSV in file order
void filter(const CommandContext &context)
{
    const auto dataSet = openDictionary(context.arguments[0], context.arguments[1]);
    QByteArray out;
    if (context.count) {
        out = QByteArray::number(dataSet->recordCount()) + '\n';
    } else {
        text::TsvText::appendHeader(out, dataSet->data().fields());
        for (int row = 0; row < dataSet->recordCount(); ++row)
            text::TsvText::appendRecord(out, dataSet->data(), dataSet->recordIdAt(row));
    }
    ToolFiles::writeStdout(out);
}

// report IN OUT [--filter EXPR]: the program's text report of the view, columns Deu, Rus
void report(const CommandContext &context)
{
    const auto dataSet = openDictionary(context.arguments[0], context.filter);
    const QString text = TextReport::build(*dataSet, TextReport::allFields(*dataSet));
    ToolFiles::write(context.arguments[1], TextFile::encode(text), context.force);
}

} // namespace

const std::vector<Command> &commands()
{
    static const std::vector<Command> table = {
        {"import", "IN.tsv|IN.csv OUT", 2, importText},
        {"export", "IN OUT.tsv|OUT.csv", 2, exportText},
        {"convert", "IN OUT", 2, convert},
        {"info", "IN", 1, info},
        {"import-dictd", "BASE OUT", 2, importDictd},
        {"filter", "IN EXPR [--count]", 2, filter},
        {"report", "IN OUT [--filter EXPR]", 2, report},
        {"export-stardict", "IN OUT.ifo [--name NAME] [--reverse] [--filter EXPR] [--plain]", 2,
         exportStarDict},
        {"export-dictd", "IN BASE [--name NAME] [--reverse] [--filter EXPR] [--plain]", 2,
         exportDictd},
        {"import-stardict", "IN.ifo OUT", 2, importStarDict},
    };
    return table;
}

} // namespace sorvane::tools
