#include "dataset/forms/packet/XmlPacket.h"

#include "dataset/forms/Utf8Text.h"
#include "dataset/forms/ValueText.h"
#include "dataset/forms/packet/DamagedPacketError.h"
#include "dataset/forms/packet/XmlCharacters.h"
#include "dataset/forms/packet/XmlPacketReader.h"
#include "system/MemoryBytes.h"

#include <array>
#include <vector>

namespace sorvane::forms::packet {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// name := (letter | "_") { letter | digit | "_" | "-" | "." }
bool isXmlName(const QString &name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

// What the writer does with each ASCII unit in an attribute value.
enum class Ascii : char { Plain, Escaped, Unfit };

constexpr std::array<Ascii, 128> asciiRules()
{
    std::array<Ascii, 128> rules{};
    for (int c = 0; c < 0x20; ++c)
        rules[c] = Ascii::Unfit;
    for (char c : {'\t', '\n', '\r', '&', '<', '>', '"'})
        rules[std::size_t(c)] = Ascii::Escaped;
    return rules;
}

constexpr std::array<Ascii, 128> kAscii = asciiRules();

// Tabs and line breaks are written as references so that attribute normalisation keeps them.
const char *escapeOf(char16_t c)
{
    switch (c) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'"':
        return "&quot;";
    case u'\t':
        return "&#9;";
    case u'\n':
        return "&#10;";
    default:
        return "&#13;";
    }
}

/// Writes the packet as UTF-8 straight from the table's texts, with the layout the file has
/// always had: one element per line, indented by one space per level, a ROW per record.
class PacketWriter {
public:
    PacketWriter(const TableData &table, const BlockOutput::Sink &sink)
        : m_table(table), m_out(sink)
    {
    }

    void write()
    {
        m_out.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<DATAPACKET Version=\"2.0\">\n");
        metadata();
        rows();
        m_out.append("</DATAPACKET>\n");
        m_out.flush();
    }

private:
    void metadata()
    {
        const FieldDefs &fields = m_table.fields();
        m_out.append(fields.isEmpty() ? " <METADATA>\n  <FIELDS/>\n" : " <METADATA>\n  <FIELDS>\n");
        for (const FieldDef &field : fields) {
            m_out.append("   <FIELD");
            attribute("attrname", field.name);
            attribute("fieldtype", ValueText::typeName(field.type, field.integerBytes));
            // Other types ignore a width, but one that was given is kept.
            if (field.type == FieldType::String || field.width != 0)
                attribute("WIDTH", QString::number(field.width));
            m_out.append("/>\n");
        }
        if (!fields.isEmpty())
            m_out.append("  </FIELDS>\n");
        m_out.append("  <PARAMS/>\n </METADATA>\n");
    }

    void rows()
    {
        const FieldDefs &fields = m_table.fields();
        std::vector<QByteArray> names; // ' Deu="' for each field
        for (const FieldDef &field : fields)
            names.push_back(' ' + field.name.toUtf8() + "=\"");
        if (m_table.liveCount() == 0) {
            m_out.append(" <ROWDATA/>\n");
            return;
        }
        m_out.append(" <ROWDATA>\n");
        int record = 0;
        for (RecordId id = 0; id < m_table.idCount(); ++id) {
            if (m_table.isDeleted(id))
                continue;
            ++record;
            m_out.append("  <ROW");
            for (int f = 0; f < fields.size(); ++f) {
                if (m_table.isNull(id, f))
                    continue;
                m_out.append(names[std::size_t(f)]);
                const bool isText = fields[f].type == FieldType::String;
                const QString other = isText ? QString() : ValueText::fieldText(m_table, id, f);
                const QStringView text = isText ? m_table.text(id, f) : QStringView(other);
                const qsizetype unfit = value(text);
                // Such a character would make a file no XML reader takes back: the table is
                // refused, and the binary form, which keeps every text, remains for it.
                if (unfit >= 0)
                    throw Error(QStringLiteral("The XML form cannot hold record %1: its field "
                                               "\"%2\" holds the character %3, which XML "
                                               "cannot carry")
                                    .arg(record)
                                    .arg(fields[f].name, XmlCharacters::codeAt(text, unfit)));
                m_out.append('"');
            }
            m_out.append("/>\n");
        }
        m_out.append(" </ROWDATA>\n");
    }

    void attribute(const char *name, const QString &text)
    {
        m_out.append(' ');
        m_out.append(name);
        m_out.append("=\"");
        // Field names, type names and widths hold no character that XML cannot carry.
        value(text);
        m_out.append('"');
    }

    // Writes an attribute value as UTF-8 with & < > " and tabs and line breaks escaped, in
    // one pass that stops at the first character XML cannot carry (those XmlCharacters
    // names): returns its position, or -1 when the whole value was written.
    qsizetype value(QStringView text)
    {
        // The longest form of a unit is "&quot;".
        char *out = m_out.room(6 * text.size());
        const char16_t *const begin = text.utf16();
        const char16_t *const end = begin + text.size();
        for (const char16_t *p = begin; p < end; ++p) {
            const char16_t c = *p;
            if (c < 0x80) {
                switch (kAscii[c]) {
                case Ascii::Plain:
                    *out++ = char(c);
                    continue;
                case Ascii::Escaped:
                    for (const char *e = escapeOf(c); *e; ++e)
                        *out++ = *e;
                    continue;
                case Ascii::Unfit:
                    return p - begin;
                }
            }
            char32_t cp = c;
            if (QChar::isSurrogate(c)) {
                if (!QChar::isHighSurrogate(c) || p + 1 == end || !QChar::isLowSurrogate(p[1]))
                    return p - begin;
                cp = QChar::surrogateToUcs4(c, *++p);
            } else if (c >= 0xFFFE) {
                return p - begin;
            }
            out = Utf8Text::encodeCodePoint(cp, out);
        }
        m_out.keep(out);
        return -1;
    }

    const TableData &m_table;
    BlockOutput m_out;
};

} // namespace

bool XmlPacket::looksLikeXml(QByteArrayView bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        bytes = bytes.sliced(kUtf8Bom.size());
    else if (bytes.startsWith("\xFF\xFE"))
        return bytes.sliced(2).startsWith(QByteArrayView("<\0", 2));
    else if (bytes.startsWith("\xFE\xFF"))
        return bytes.sliced(2).startsWith(QByteArrayView("\0<", 2));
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
    return BlockOutput::collect([&table](const BlockOutput::Sink &sink) { write(table, sink); });
}

void XmlPacket::write(const TableData &table, const BlockOutput::Sink &sink)
{
    for (const FieldDef &field : table.fields()) {
        if (!isXmlName(field.name))
            throw Error(
                QStringLiteral("The XML form cannot hold the field name \"%1\"").arg(field.name));
    }
    PacketWriter(table, sink).write();
}

} // namespace sorvane::forms::packet
