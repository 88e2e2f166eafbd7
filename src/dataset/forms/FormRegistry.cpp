/*
 * Builds six file forms once each, as function-local statics, and finds them by name, by file
 * suffix or by content. Each FileForm's reader and writer are lambdas that forward to a form
 * class. Data packets read straight from their ByteSource and write block by block to the main
 * sink. Text tables and viewer dictionaries read all their bytes and hand each finished file to
 * its sink in one block. The order in forms() decides which form bySuffix and byContent return.
 * packetForm and readPacket join content detection to reading.
 */
#include "dataset/forms/FormRegistry.h"

#include "dataset/forms/DictdDictionary.h"
#include "dataset/forms/StarDictDictionary.h"
#include "dataset/forms/packet/BinaryPacket.h"
#include "dataset/forms/packet/DamagedPacketError.h"
#include "dataset/forms/packet/XmlPacket.h"
#include "dataset/forms/text/CsvText.h"
#include "dataset/forms/text/TextTableReader.h"
#include "dataset/forms/text/TextTableWriter.h"
#include "dataset/forms/text/TsvText.h"
#include "system/ByteSource.h"
#include "system/Error.h"
#include "system/MemoryBytes.h"

#include <QFileInfo>

namespace sorvane::forms {

namespace {

// A data packet: one file, read from its source and written block by block.
template <typename Form>
FileForm dataPacket(const QString &name, const QStringList &suffixes,
                    bool (*detect)(QByteArrayView))
{
    // The reader passes the source on unread, so the packet form can take it piece by piece; the
    // siblings are ignored because a packet is one file.
    return {name,
            suffixes,
            FileForm::Kind::DataPacket,
            detect,
            [](const ByteSource &main, const SiblingReader &) { return Form::read(main); },
            [](const TableData &table, const ViewerOptions &, const FileSinks &files) {
                // An empty suffix and note ask FileSinks for the main file; the packet's writer
                // sends all its blocks to that one sink.
                Form::write(table, files(QString(), QString()));
            }};
}

// A viewer's dictionary, read from all of its main file's bytes and the files beside it, and
// written as files made whole; fileSuffixes as in FileForm.
template <typename Form>
FileForm viewerDictionary(const QString &name, std::initializer_list<const char *> fileSuffixes)
{
    // The registry keeps suffixes with a leading dot, so "idx.gz" becomes ".idx.gz", ready for
    // filesAt to append to a base path.
    QStringList withDots;
    for (const char *suffix : fileSuffixes)
        withDots.append(QLatin1Char('.') + QLatin1String(suffix));
    return {name,
            {QLatin1String(Form::kSuffix)},
            FileForm::Kind::ViewerDictionary,
            Form::detect,
            [](const ByteSource &main, const SiblingReader &siblings) {
                // The viewer form parses from one buffer, so the whole main file is loaded here;
                // siblings are loaded through the reader the caller gives.
                return Form::read(main.readAll(), siblings);
            },
            [](const TableData &table, const ViewerOptions &options, const FileSinks &files) {
                // Form::write has built every file before the first sink is asked for, so each
                // file reaches its sink as a single block, in the form's order.
                for (const FormFile &file : Form::write(table, options))
                    files(file.suffix, file.note)(file.bytes);
            },
            nullptr,
            withDots};
}

// The bytes that tell a packet's form.
constexpr qint64 kLeadingBytes = 4096;

// The first line of a text file, without its line end.
QByteArrayView firstLine(QByteArrayView bytes)
{
    // With no line feed the whole prefix counts as the first line; a CR before the LF stays in it,
    // which does not affect the tab and comma tests.
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? bytes : bytes.first(end);
}

bool looksLikeTsv(QByteArrayView bytes)
{
    return firstLine(bytes).contains('\t');
}

bool looksLikeCsv(QByteArrayView bytes)
{
    const QByteArrayView line = firstLine(bytes);
    // Because tsv comes before csv in forms(), a first line with a tab is already claimed as TSV;
    // a line with commas only is CSV.
    return line.contains(',') && !line.contains('\t');
}

// The text table form in one of its dialects, which is all that sets TSV and CSV apart.
FileForm textTable(const QString &name, bool (*detect)(QByteArrayView),
                   const text::TextDialect &dialect)
{
    return {name,
            {name},
            FileForm::Kind::TextTable,
            detect,
            [&dialect](const ByteSource &main, const SiblingReader &) {
                return text::TextTableReader::read(main.readAll(), dialect);
            },
            [&dialect](const TableData &table, const ViewerOptions &, const FileSinks &files) {
                // The writer builds the whole text and sends it to the main sink in one block.
                files(QString(), QString())(text::TextTableWriter::write(table, dialect));
            },
            &dialect};
}

bool isSuffixOf(const QString &suffix, const QString &fileName)
{
    // Only the last path element counts: "/data.xml/words" has no suffix.
    return QFileInfo(fileName).fileName().endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
}

} // namespace

QString FileForm::basePath(const QString &path) const
{
    // Example: "words.XML" for xml matches without regard to case and loses four characters,
    // giving "words"; "words.tsv" is returned unchanged.
    return isSuffixOf(suffixes.first(), path) ? path.chopped(suffixes.first().size() + 1) : path;
}

QStringList FileForm::filesAt(const QString &base) const
{
    QStringList files;
    // Example: base "/d/words" with the StarDict suffixes gives "/d/words.ifo", "/d/words.idx" and
    // so on; a one-file form gives an empty list.
    for (const QString &suffix : fileSuffixes)
        files.append(base + suffix);
    return files;
}

TableData FileForm::read(const ByteSource &main, const SiblingReader &siblings) const
{
    return reader(main, siblings);
}

TableData FileForm::read(const QByteArray &main, const SiblingReader &siblings) const
{
    // MemoryBytes wraps the array, so both overloads go through the same reader.
    return reader(MemoryBytes(main), siblings);
}

FormFiles FileForm::writeFiles(const TableData &table, const ViewerOptions &options) const
{
    FormFiles written;
    // Each requested file gets its own slot in written, and its sink appends blocks to that slot.
    writer(table, options, [&written](const QString &suffix, const QString &note) {
        written.push_back({suffix, QByteArray(), note});
        // The sink keeps an index rather than a reference, because a later file's push_back can
        // reallocate the vector.
        return [&written, file = written.size() - 1](QByteArrayView block) {
            written[file].bytes.append(block);
        };
    });
    return written;
}

void FileForm::write(const TableData &table, const BlockOutput::Sink &sink) const
{
    // Only the main file, asked for with an empty suffix, can go to the one sink. A form that
    // names a suffixed file raises the error when it asks for that file, before any of that file's
    // bytes are written.
    writer(table, {}, [this, &sink](const QString &suffix, const QString &) {
        if (!suffix.isEmpty())
            throw Error(QStringLiteral("The %1 form is written as several files").arg(name));
        return sink;
    });
}

QByteArray FileForm::write(const TableData &table) const
{
    return BlockOutput::collect([&](const BlockOutput::Sink &sink) { write(table, sink); });
}

const FileForm &FormRegistry::binary()
{
    static const FileForm form = dataPacket<packet::BinaryPacket>(
        QStringLiteral("binary"), {QStringLiteral("db"), QStringLiteral("dbf")},
        packet::BinaryPacket::hasMagic);
    return form;
}

const FileForm &FormRegistry::xml()
{
    static const FileForm form = dataPacket<packet::XmlPacket>(
        QStringLiteral("xml"), {QStringLiteral("xml")}, packet::XmlPacket::looksLikeXml);
    return form;
}

const FileForm &FormRegistry::tsv()
{
    static const FileForm form =
        textTable(QStringLiteral("tsv"), looksLikeTsv, text::TsvText::dialect());
    return form;
}

const FileForm &FormRegistry::csv()
{
    static const FileForm form =
        textTable(QStringLiteral("csv"), looksLikeCsv, text::CsvText::dialect());
    return form;
}

const FileForm &FormRegistry::dictd()
{
    static const FileForm form =
        viewerDictionary<DictdDictionary>(QStringLiteral("dictd"), {"index", "dict", "dict.dz"});
    return form;
}

const FileForm &FormRegistry::starDict()
{
    // sdcv keeps the offsets of an index's pages beside it (.oft).
    static const FileForm form = viewerDictionary<StarDictDictionary>(
        QStringLiteral("stardict"),
        {"ifo", "idx", "idx.gz", "dict", "dict.dz", "syn", "idx.oft", "syn.oft"});
    return form;
}

const std::vector<const FileForm *> &FormRegistry::forms()
{
    // The order is detection order: binary and XML first, so no looser text test claims a packet,
    // and TSV before CSV.
    static const std::vector<const FileForm *> all = {&binary(), &xml(), &starDict(),
                                                      &dictd(),  &tsv(), &csv()};
    return all;
}

const FileForm &FormRegistry::byName(QStringView name)
{
    for (const FileForm *form : forms()) {
        // The name match is exact and case-sensitive; an unknown name throws instead of returning
        // null.
        if (form->name == name)
            return *form;
    }
    throw Error(QStringLiteral("There is no file form \"%1\"").arg(name));
}

const FileForm *FormRegistry::bySuffix(const QString &fileName, FileForm::Kind kind)
{
    // The kind is checked after the first form by suffix has been found, so a name claimed by a
    // form of another kind gives nullptr.
    const FileForm *form = bySuffix(fileName);
    return form && form->kind == kind ? form : nullptr;
}

QStringList FormRegistry::suffixesOf(FileForm::Kind kind)
{
    QStringList suffixes;
    for (const FileForm *form : forms()) {
        // Example: DataPacket gives "db", "dbf", "xml".
        if (form->kind == kind)
            suffixes += form->suffixes;
    }
    return suffixes;
}

const FileForm *FormRegistry::bySuffix(const QString &fileName)
{
    for (const FileForm *form : forms()) {
        for (const QString &suffix : form->suffixes) {
            if (isSuffixOf(suffix, fileName))
                return form;
        }
    }
    return nullptr;
}

const FileForm *FormRegistry::byContent(QByteArrayView bytes)
{
    for (const FileForm *form : forms()) {
        // The first form whose detect accepts the bytes wins, so forms() order settles bytes that
        // several tests would accept.
        if (form->detect(bytes))
            return form;
    }
    return nullptr;
}

const FileForm &FormRegistry::writeBackForm(const QString &fileName)
{
    const FileForm *form = bySuffix(fileName);
    // Example: "words.xml" is written back as XML; "words.tsv" (a text table) and "words" (no
    // suffix) are written as binary packets.
    return form && form->kind == FileForm::Kind::DataPacket ? *form : binary();
}

const FileForm &FormRegistry::packetForm(const ByteSource &source)
{
    // Blanks before an XML packet's "<" may be many.
    qint64 length = kLeadingBytes;
    // The search starts with kLeadingBytes. While everything read is blank and the source has
    // more, the window doubles: 4096, 8192, 16384 and so on. It stops at the first non-blank byte
    // or once the whole source has been read.
    QByteArray leading = source.bytesAt(0, length);
    while (leading.size() < source.size() && leading.trimmed().isEmpty())
        leading = source.bytesAt(0, length *= 2);
    return packetForm(leading);
}

TableData FormRegistry::readPacket(const ByteSource &source)
{
    // The source is sniffed first and then read from its beginning by the chosen form, with no
    // siblings.
    return packetForm(source).read(source);
}

TableData FormRegistry::readPacket(const QByteArray &bytes)
{
    return readPacket(MemoryBytes(bytes));
}

const FileForm &FormRegistry::packetForm(QByteArrayView bytes)
{
    // The packet forms come first, so no other form claims a packet's bytes.
    const FileForm *form = byContent(bytes);
    // A text or dictionary form that recognises the bytes is still an error here, because only
    // data packets are accepted.
    if (!form || form->kind != FileForm::Kind::DataPacket)
        throw Error(packet::DamagedPacketError::unknownPacketText());
    return *form;
}

QStringList FormRegistry::packetNameFilters()
{
    QStringList mainSuffixes;
    QStringList otherSuffixes;
    for (const FileForm *form : forms()) {
        if (form->kind != FileForm::Kind::DataPacket)
            continue;
        // Example: binary's "db" and xml's "xml" come first, then "dbf", giving "*.db", "*.xml",
        // "*.dbf".
        mainSuffixes.append(QStringLiteral("*.") + form->suffixes.first());
        for (qsizetype i = 1; i < form->suffixes.size(); ++i)
            otherSuffixes.append(QStringLiteral("*.") + form->suffixes[i]);
    }
    return mainSuffixes + otherSuffixes;
}

} // namespace sorvane::forms
