#include "dataset/forms/FormRegistry.h"

#include "dataset/forms/DictdDictionary.h"
#include "dataset/forms/StarDictDictionary.h"
#include "dataset/forms/packet/BinaryPacket.h"
#include "dataset/forms/packet/DamagedPacketError.h"
#include "dataset/forms/packet/XmlPacket.h"
#include "dataset/forms/text/CsvText.h"
#include "dataset/forms/text/TsvText.h"
#include "system/ByteSource.h"
#include "system/Error.h"

#include <QFileInfo>

namespace sorvane::forms {

namespace {

// The forms that live in one file: their reader takes its bytes, their writer gives them.
template <typename Form> TableData readOne(const QByteArray &bytes, const SiblingReader &)
{
    return Form::read(bytes);
}

template <typename Form> TableData readPieces(const ByteSource &source)
{
    return Form::read(source);
}

template <typename Form> void writePieces(const TableData &table, const BlockOutput::Sink &sink)
{
    Form::write(table, sink);
}

template <typename Form> FormFiles writeOne(const TableData &table, const ViewerOptions &)
{
    return {{QString(), Form::write(table)}};
}

// The bytes that tell a packet's form.
constexpr qint64 kLeadingBytes = 4096;

// The first line of a text file, without its line end.
QByteArrayView firstLine(QByteArrayView bytes)
{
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
    return line.contains(',') && !line.contains('\t');
}

bool isSuffixOf(const QString &suffix, const QString &fileName)
{
    // Only the last path element counts: "/data.xml/words" has no suffix.
    return QFileInfo(fileName).fileName().endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
}

} // namespace

QString FileForm::basePath(const QString &path) const
{
    return isSuffixOf(suffixes.first(), path) ? path.chopped(suffixes.first().size() + 1) : path;
}

const std::vector<FileForm> &FormRegistry::forms()
{
    using Kind = FileForm::Kind;
    static const std::vector<FileForm> table = {
        {QStringLiteral("binary"),
         {QStringLiteral("db"), QStringLiteral("dbf")},
         Kind::DataPacket,
         packet::BinaryPacket::hasMagic,
         readOne<packet::BinaryPacket>,
         writeOne<packet::BinaryPacket>,
         nullptr,
         nullptr,
         writePieces<packet::BinaryPacket>},
        {QStringLiteral("xml"),
         {QStringLiteral("xml")},
         Kind::DataPacket,
         packet::XmlPacket::looksLikeXml,
         readOne<packet::XmlPacket>,
         writeOne<packet::XmlPacket>,
         nullptr,
         readPieces<packet::XmlPacket>,
         writePieces<packet::XmlPacket>},
        {QStringLiteral("stardict"),
         {QLatin1String(StarDictDictionary::kSuffix)},
         Kind::ViewerDictionary,
         StarDictDictionary::detect,
         StarDictDictionary::read,
         StarDictDictionary::write},
        {QStringLiteral("dictd"),
         {QLatin1String(DictdDictionary::kSuffix)},
         Kind::ViewerDictionary,
         DictdDictionary::detect,
         DictdDictionary::read,
         DictdDictionary::write},
        {QStringLiteral("tsv"),
         {QStringLiteral("tsv")},
         Kind::TextTable,
         looksLikeTsv,
         readOne<text::TsvText>,
         writeOne<text::TsvText>,
         &text::TsvText::dialect()},
        {QStringLiteral("csv"),
         {QStringLiteral("csv")},
         Kind::TextTable,
         looksLikeCsv,
         readOne<text::CsvText>,
         writeOne<text::CsvText>,
         &text::CsvText::dialect()},
    };
    return table;
}

const FileForm &FormRegistry::byName(QStringView name)
{
    for (const FileForm &form : forms()) {
        if (form.name == name)
            return form;
    }
    throw Error(QStringLiteral("There is no file form \"%1\"").arg(name));
}

const FileForm *FormRegistry::bySuffix(const QString &fileName, FileForm::Kind kind)
{
    const FileForm *form = bySuffix(fileName);
    return form && form->kind == kind ? form : nullptr;
}

QStringList FormRegistry::suffixesOf(FileForm::Kind kind)
{
    QStringList suffixes;
    for (const FileForm &form : forms()) {
        if (form.kind == kind)
            suffixes += form.suffixes;
    }
    return suffixes;
}

const FileForm *FormRegistry::bySuffix(const QString &fileName)
{
    for (const FileForm &form : forms()) {
        for (const QString &suffix : form.suffixes) {
            if (isSuffixOf(suffix, fileName))
                return &form;
        }
    }
    return nullptr;
}

const FileForm *FormRegistry::byContent(QByteArrayView bytes)
{
    for (const FileForm &form : forms()) {
        if (form.detect(bytes))
            return &form;
    }
    return nullptr;
}

const FileForm &FormRegistry::writeBackForm(const QString &fileName)
{
    const FileForm *form = bySuffix(fileName);
    return form && form->kind == FileForm::Kind::DataPacket ? *form : forms().front();
}

const FileForm &FormRegistry::packetForm(const ByteSource &source)
{
    // Blanks before an XML packet's "<" may be many.
    qint64 length = kLeadingBytes;
    QByteArray leading = source.bytesAt(0, length);
    while (leading.size() < source.size() && leading.trimmed().isEmpty())
        leading = source.bytesAt(0, length *= 2);
    return packetForm(leading);
}

const FileForm &FormRegistry::packetForm(QByteArrayView bytes)
{
    // The packet forms come first, so no other form claims a packet's bytes.
    const FileForm *form = byContent(bytes);
    if (!form || form->kind != FileForm::Kind::DataPacket)
        throw Error(packet::DamagedPacketError::unknownPacketText());
    return *form;
}

QStringList FormRegistry::packetNameFilters()
{
    QStringList mainSuffixes;
    QStringList otherSuffixes;
    for (const FileForm &form : forms()) {
        if (form.kind != FileForm::Kind::DataPacket)
            continue;
        mainSuffixes.append(QStringLiteral("*.") + form.suffixes.first());
        for (qsizetype i = 1; i < form.suffixes.size(); ++i)
            otherSuffixes.append(QStringLiteral("*.") + form.suffixes[i]);
    }
    return mainSuffixes + otherSuffixes;
}

} // namespace sorvane::forms
