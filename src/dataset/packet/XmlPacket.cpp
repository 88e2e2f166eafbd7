/*
 * Entry points of the XML data packet. looksLikeXml checks whether bytes open like an XML
 * document, and both read overloads hand their input to XmlPacketReader. write builds the packet
 * with QXmlStreamWriter: a DATAPACKET holding METADATA with FIELDS and an empty PARAMS, then
 * ROWDATA with one ROW per live record, whose non-null fields become attributes named after the
 * fields. It checks the field names before writing and each value before writing it, and it throws
 * Error instead of returning part of a document.
 */
#include "dataset/packet/XmlPacket.h"

#include "dataset/packet/DamagedPacketError.h"
#include "dataset/packet/ValueText.h"
#include "dataset/packet/XmlCharacters.h"
#include "dataset/packet/XmlPacketReader.h"
#include "system/MemoryBytes.h"

#include <QXmlStreamWriter>

namespace sorvane::packet {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// name := (letter | "_") { letter | digit | "_" | "-" | "." }
bool isXmlName(const QString &name)
{
    // Example: _a.b-1 passes, while 2nd and a:b are refused, since a first digit and the colon are
    // not allowed.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

} // namespace

bool XmlPacket::looksLikeXml(QByteArrayView bytes)
{
    // A UTF-8 mark is skipped before the blanks. After a UTF-16 mark, the '<' must come first with
    // no blanks: "<\0" in little-endian order, "\0<" in big-endian.
    if (bytes.startsWith(kUtf8Bom))
        bytes = bytes.sliced(kUtf8Bom.size());
    else if (bytes.startsWith("\xFF\xFE"))
        return bytes.sliced(2).startsWith(QByteArrayView("<\0", 2));
    else if (bytes.startsWith("\xFE\xFF"))
        return bytes.sliced(2).startsWith(QByteArrayView("\0<", 2));
    // Leading spaces, tabs, CRs and LFs are skipped: "  <x" passes, while an empty or all-blank
    // input does not.
    qsizetype i = 0;
    while (i < bytes.size() && isBlank(bytes[i]))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

TableData XmlPacket::read(const QByteArray &bytes)
{
    return XmlPacketReader::read(MemoryBytes(bytes));
}

TableData XmlPacket::read(const ByteSource &source)
{
    return XmlPacketReader::read(source);
}

QByteArray XmlPacket::write(const TableData &table)
{
    const FieldDefs &fields = table.fields();
    // Every name is checked before anything is written.
    for (const FieldDef &field : fields) {
        if (!isXmlName(field.name))
            throw Error(
                QStringLiteral("The XML form cannot hold the field name \"%1\"").arg(field.name));
    }
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef &field : fields) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), field.name);
        xml.writeAttribute(QStringLiteral("fieldtype"),
                           ValueText::typeName(field.type, field.integerBytes));
        // Other types ignore a width, but one that was given is kept.
        if (field.type == FieldType::String || field.width != 0)
            xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(field.width));
    }
    // Closes FIELDS.
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    // Closes METADATA.
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    // Live records are counted from 1, so an error names a record by its place in the file and not
    // by its id.
    int record = 0;
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (table.isDeleted(id))
            continue;
        ++record;
        xml.writeEmptyElement(QStringLiteral("ROW"));
        for (int f = 0; f < fields.size(); ++f) {
            // A null field writes no attribute at all.
            if (table.isNull(id, f))
                continue;
            const QString text = ValueText::fieldText(table, id, f);
            // The writer would put such a character into the file as it is, and no XML
            // reader takes it back: the table is refused before any byte is written, and
            // the binary form, which keeps every text, remains for it.
            const qsizetype unfit = XmlCharacters::firstUnfit(text);
            if (unfit >= 0)
                throw Error(QStringLiteral("The XML form cannot hold record %1: its field \"%2\" "
                                           "holds the character %3, which XML cannot carry")
                                .arg(record)
                                .arg(fields[f].name, XmlCharacters::codeAt(text, unfit)));
            xml.writeAttribute(fields[f].name, text);
        }
    }
    // Ending the document closes ROWDATA and DATAPACKET, which are still open.
    xml.writeEndDocument();
    return out;
}

} // namespace sorvane::packet
