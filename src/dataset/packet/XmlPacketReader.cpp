#include "dataset/packet/XmlPacketReader.h"

#include "dataset/packet/DamagedPacketError.h"
#include "dataset/packet/Utf8Text.h"
#include "dataset/packet/ValueText.h"
#include "system/Windows1251.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <exception>
#include <expat.h>

namespace sorvane::packet {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool hasByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

int lineAt(QByteArrayView bytes, qsizetype offset)
{
    return int(bytes.first(offset).count('\n')) + 1;
}

// The encoding named by the XML declaration, empty when there is no declaration or it
// names none.
// declaration := "<?xml" … "encoding" blanks "=" blanks quote name quote … "?>"
QByteArray declaredEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArrayView declaration = bytes.first(end);
    qsizetype i = declaration.indexOf("encoding");
    if (i < 0)
        return {};
    i += 8;
    while (i < declaration.size() && isBlank(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return {};
    ++i;
    while (i < declaration.size() && isBlank(declaration[i]))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return {};
    const char quote = declaration[i++];
    const qsizetype close = declaration.indexOf(quote, i);
    if (close < 0)
        return {};
    return declaration.sliced(i, close - i).toByteArray();
}

bool isUtf8Name(const QByteArray &encoding)
{
    return encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
}

bool isUtf16Name(const QByteArray &encoding)
{
    return encoding.compare("UTF-16", Qt::CaseInsensitive) == 0;
}

// A document in an encoding expat does not read itself, as UTF-8.
QByteArray transcodedToUtf8(QByteArrayView bytes, const QByteArray &encoding)
{
    if (encoding.compare("windows-1251", Qt::CaseInsensitive) == 0)
        return Windows1251::decode(bytes.toByteArray()).toUtf8();
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid())
        throw DamagedPacketError(
            QStringLiteral("the encoding \"%1\" is not known").arg(QString::fromLatin1(encoding)));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw DamagedPacketError(
            QStringLiteral("its text is not valid %1").arg(QString::fromLatin1(encoding)));
    return text.toUtf8();
}

// Where the grammar stands: what may start or end next.
enum class Place {
    Prolog,
    DataPacket,
    Metadata,
    Fields,
    Field,
    AfterFields,
    Params,
    AfterParams,
    AfterMetadata,
    RowData,
    Row,
    AfterRowData,
    End
};

// After this many rows the reader knows how large the values are and reserves the
// table's room for the rest of the document at once.
constexpr RecordId kSampleRows = 4096;

/// One expat parser over one document. expat calls back element by element; each handler
/// below serves one rule of the packet's grammar. Nothing may be thrown through expat's C
/// code, so a handler's exception is kept, the parser stopped, and the exception thrown again
/// once expat has returned.
class PacketParser {
public:
    // encoding: what expat takes the bytes for; nullptr lets it follow a byte-order mark.
    explicit PacketParser(const char *encoding) : m_parser(XML_ParserCreate(encoding))
    {
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &PacketParser::onStart, &PacketParser::onEnd);
        XML_SetCharacterDataHandler(m_parser, &PacketParser::onText);
        XML_SetStartDoctypeDeclHandler(m_parser, &PacketParser::onDoctype);
        XML_SetEntityDeclHandler(m_parser, &PacketParser::onEntity);
    }
    ~PacketParser() { XML_ParserFree(m_parser); }
    PacketParser(const PacketParser &) = delete;
    PacketParser &operator=(const PacketParser &) = delete;

    /// The table, or throws for a damaged packet. With invalidUtf8 given, bytes that are not
    /// valid UTF-8 end the parse with *invalidUtf8 set to their offset and no table, so the
    /// caller can read them in another encoding.
    TableData parse(QByteArrayView bytes, qsizetype *invalidUtf8 = nullptr)
    {
        m_size = bytes.size();
        // Fed in pieces: expat copies what it is given into a buffer of its own.
        constexpr qsizetype kPiece = 1 << 16;
        qsizetype at = 0;
        do {
            const qsizetype n = std::min(kPiece, bytes.size() - at);
            const bool last = at + n == bytes.size();
            if (XML_Parse(m_parser, bytes.data() + at, int(n), last) != XML_STATUS_OK) {
                if (m_failure)
                    std::rethrow_exception(m_failure);
                if (invalidUtf8 && isBadText(XML_GetErrorCode(m_parser))) {
                    // Only when the bad bytes are where expat stopped: an earlier fault
                    // of the markup is the one to report.
                    *invalidUtf8 = Utf8Text::firstInvalid(bytes);
                    if (*invalidUtf8 >= 0 &&
                        lineAt(bytes, *invalidUtf8) == int(XML_GetCurrentLineNumber(m_parser)))
                        return {};
                    *invalidUtf8 = -1;
                }
                failWithParserError();
            }
            at += n;
        } while (at < bytes.size());
        return std::move(m_table);
    }

private:
    static bool isBadText(XML_Error code)
    {
        return code == XML_ERROR_INVALID_TOKEN || code == XML_ERROR_PARTIAL_CHAR;
    }

    template <typename Handler> void guarded(Handler handler)
    {
        // expat may still report the end of an element after being stopped.
        if (m_failure)
            return;
        try {
            handler();
        } catch (...) {
            m_failure = std::current_exception();
            XML_StopParser(m_parser, XML_FALSE);
        }
    }

    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->guarded([&] { parser->startElement(name, attributes); });
    }

    static void XMLCALL onEnd(void *self, const XML_Char *)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->guarded([&] { parser->endElement(); });
    }

    static void XMLCALL onText(void *self, const XML_Char *text, int length)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->guarded([&] { parser->characters(text, length); });
    }

    static void XMLCALL onDoctype(void *self, const XML_Char *, const XML_Char *, const XML_Char *,
                                  int)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->guarded(
            [&] { parser->fail(QStringLiteral("a document type declaration is not allowed")); });
    }

    static void XMLCALL onEntity(void *self, const XML_Char *, int, const XML_Char *, int,
                                 const XML_Char *, const XML_Char *, const XML_Char *,
                                 const XML_Char *)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->guarded(
            [&] { parser->fail(QStringLiteral("a document type declaration is not allowed")); });
    }

    void startElement(const char *name, const char **attributes)
    {
        switch (m_place) {
        // document := prolog DATAPACKET end
        case Place::Prolog:
            if (std::strcmp(name, "DATAPACKET") != 0)
                fail(QStringLiteral("it does not start with DATAPACKET"));
            m_place = Place::DataPacket;
            return;
        // datapacket := <DATAPACKET> metadata rowdata </DATAPACKET>
        case Place::DataPacket:
            m_place = expected(name, "METADATA", Place::Metadata);
            return;
        case Place::AfterMetadata:
            m_place = expected(name, "ROWDATA", Place::RowData);
            return;
        case Place::AfterRowData:
            unknownElement("DATAPACKET", name);
        // metadata := <METADATA> fields [ <PARAMS …/> ] </METADATA>
        case Place::Metadata:
            m_place = expected(name, "FIELDS", Place::Fields);
            return;
        case Place::AfterFields:
            if (std::strcmp(name, "PARAMS") != 0)
                unknownElement("METADATA", name);
            m_place = Place::Params;
            m_paramsDepth = 1;
            return;
        case Place::Params:
            ++m_paramsDepth;
            return;
        case Place::AfterParams:
            unknownElement("METADATA", name);
        // fields := <FIELDS> field { field } </FIELDS>
        case Place::Fields:
            if (std::strcmp(name, "FIELD") != 0)
                unknownElement("FIELDS", name);
            field(attributes);
            m_place = Place::Field;
            return;
        case Place::Field:
            unknownElement("FIELD", name);
        // rowdata := <ROWDATA> { row } </ROWDATA>
        case Place::RowData:
            if (std::strcmp(name, "ROW") != 0)
                unknownElement("ROWDATA", name);
            row(attributes);
            m_place = Place::Row;
            return;
        case Place::Row:
            unknownElement("ROW", name);
        case Place::End:
            break;
        }
        fail(QStringLiteral("there is content after DATAPACKET"));
    }

    void endElement()
    {
        switch (m_place) {
        case Place::DataPacket:
            fail(QStringLiteral("METADATA is missing"));
        case Place::Metadata:
            fail(QStringLiteral("FIELDS is missing"));
        case Place::AfterMetadata:
            fail(QStringLiteral("ROWDATA is missing"));
        case Place::Field:
            m_place = Place::Fields;
            return;
        case Place::Fields:
            endFields();
            m_place = Place::AfterFields;
            return;
        case Place::Params:
            if (--m_paramsDepth == 0)
                m_place = Place::AfterParams;
            return;
        case Place::AfterFields:
        case Place::AfterParams:
            m_place = Place::AfterMetadata;
            return;
        case Place::Row:
            m_place = Place::RowData;
            return;
        case Place::RowData:
            m_place = Place::AfterRowData;
            return;
        case Place::AfterRowData:
            m_place = Place::End;
            return;
        case Place::Prolog:
        case Place::End:
            break;
        }
        fail(QStringLiteral("there is content after DATAPACKET"));
    }

    // Blanks between elements are layout; PARAMS may hold anything.
    void characters(const char *text, int length)
    {
        if (m_place == Place::Params)
            return;
        if (!std::all_of(text, text + length, isBlank))
            fail(QStringLiteral("there is text outside of the rows"));
    }

    // field := <FIELD attrname="name" fieldtype="type" [WIDTH="n"] />
    void field(const char **attributes)
    {
        const char *name = attributeValue(attributes, "attrname");
        const char *type = attributeValue(attributes, "fieldtype");
        const char *width = attributeValue(attributes, "WIDTH");
        FieldDef def;
        def.name = QString::fromUtf8(name ? name : "");
        if (def.name.isEmpty())
            fail(QStringLiteral("a field has no name"));
        // Names are told apart without regard to case, through a hash: a packet of many
        // fields costs no more than their number.
        const QString folded = def.name.toCaseFolded();
        if (m_foldedNames.contains(folded))
            fail(QStringLiteral("field \"%1\" is defined twice").arg(def.name));
        m_foldedNames.insert(folded);
        const QString typeName = QString::fromUtf8(type ? type : "");
        if (!ValueText::parseTypeName(typeName, def.type))
            fail(QStringLiteral("field \"%1\" has an unknown type \"%2\"").arg(def.name, typeName));
        if (width) {
            bool ok = false;
            def.width = QByteArrayView(width).toInt(&ok);
            if (!ok || def.width < 0)
                fail(QStringLiteral("field \"%1\" has a bad width").arg(def.name));
        }
        m_fields.append(def);
        m_fieldNames.append(QByteArray(name));
    }

    void endFields()
    {
        if (m_fields.isEmpty())
            fail(QStringLiteral("it defines no fields"));
        m_table = TableData(m_fields);
        m_foldedNames.clear();
        for (int f = 0; f < m_fieldNames.size(); ++f)
            m_fieldByName.insert(m_fieldNames[f], f);
        m_sampleUnits.assign(std::size_t(m_fields.size()), 0);
    }

    // row := <ROW { fieldname="value" } />
    void row(const char **attributes)
    {
        const RecordId id = m_table.appendRecord();
        if (id == 0)
            m_rowsStart = XML_GetCurrentByteIndex(m_parser);
        else if (id == kSampleRows)
            reserveFromSample();
        for (int a = 0; attributes[2 * a]; ++a) {
            const int f = fieldOf(attributes[2 * a], a);
            store(id, f, attributes[2 * a + 1]);
        }
    }

    // Attributes come in the fields' order unless some are null; the hash finds the rest.
    // expat refuses an attribute given twice, and names are told apart by exact spelling, so
    // no field is set twice.
    int fieldOf(const char *name, int position)
    {
        if (position < m_fieldNames.size() &&
            std::strcmp(m_fieldNames[position].constData(), name) == 0)
            return position;
        const auto found =
            m_fieldByName.constFind(QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
        if (found == m_fieldByName.cend())
            fail(QStringLiteral("a row holds the undeclared field \"%1\"")
                     .arg(QString::fromUtf8(name)));
        return *found;
    }

    void store(RecordId id, int f, const char *value)
    {
        const QByteArrayView utf8(value, qsizetype(std::strlen(value)));
        if (m_fields[f].type == FieldType::String) {
            // No more UTF-16 units than UTF-8 bytes; expat hands over valid UTF-8 only.
            m_table.writeText(id, f, std::size_t(utf8.size()), [&](char16_t *out) {
                return std::size_t(std::max<qsizetype>(0, Utf8Text::decode(utf8, out)));
            });
            if (id < kSampleRows)
                m_sampleUnits[std::size_t(f)] += std::size_t(m_table.text(id, f).size());
            return;
        }
        const QString text = QString::fromUtf8(utf8);
        const QVariant parsed = ValueText::parse(text, m_fields[f].type);
        if (parsed.isNull() || !m_table.setValue(id, f, parsed))
            fail(QStringLiteral("field \"%1\" holds a bad value \"%2\"")
                     .arg(m_fields[f].name, text));
    }

    // The first rows tell how many rows and characters the rest of the document holds; the
    // table makes room for them once instead of growing step by step, which would hold old
    // and new copies of every arena at once.
    void reserveFromSample()
    {
        const double sampleBytes = double(XML_GetCurrentByteIndex(m_parser) - m_rowsStart);
        const double left = double(m_size - m_rowsStart);
        if (sampleBytes <= 0 || left <= 0)
            return;
        const double scale = left / sampleBytes * 1.05;
        const std::size_t mostUnits = *std::max_element(m_sampleUnits.begin(), m_sampleUnits.end());
        // Never more than the document's bytes can hold: a row takes at least "<ROW/>".
        const double rows = std::min(double(kSampleRows) * scale, left / 6);
        const double units = std::min(double(mostUnits) * scale, left);
        m_table.reserve(RecordId(rows), std::size_t(units));
    }

    Place expected(const char *name, const char *wanted, Place next)
    {
        if (std::strcmp(name, wanted) != 0)
            fail(QStringLiteral("%1 is missing").arg(QLatin1String(wanted)));
        return next;
    }

    [[noreturn]] void unknownElement(const char *parent, const char *name)
    {
        fail(QStringLiteral("%1 holds an unknown element %2")
                 .arg(QLatin1String(parent), QString::fromUtf8(name)));
    }

    static const char *attributeValue(const char **attributes, const char *name)
    {
        for (; *attributes; attributes += 2) {
            if (std::strcmp(attributes[0], name) == 0)
                return attributes[1];
        }
        return nullptr;
    }

    [[noreturn]] void failWithParserError()
    {
        const XML_Error code = XML_GetErrorCode(m_parser);
        switch (code) {
        case XML_ERROR_NO_ELEMENTS:
        case XML_ERROR_UNCLOSED_TOKEN:
        case XML_ERROR_PARTIAL_CHAR:
        case XML_ERROR_UNCLOSED_CDATA_SECTION:
            fail(QStringLiteral("the file ends too early"));
        default:
            fail(QString::fromUtf8(XML_ErrorString(code)));
        }
    }

    [[noreturn]] void fail(const QString &what)
    {
        throw DamagedPacketError(
            QStringLiteral("line %1: %2").arg(XML_GetCurrentLineNumber(m_parser)).arg(what));
    }

    XML_Parser m_parser;
    std::exception_ptr m_failure;
    Place m_place = Place::Prolog;
    int m_paramsDepth = 0;
    FieldDefs m_fields;
    QVector<QByteArray> m_fieldNames; // as UTF-8, the attribute names of a row
    QSet<QString> m_foldedNames;
    QHash<QByteArray, int> m_fieldByName;
    TableData m_table;
    qsizetype m_size = 0;
    XML_Index m_rowsStart = 0;
    std::vector<std::size_t> m_sampleUnits; // per field, the units of the first rows
};

} // namespace

TableData XmlPacketReader::read(QByteArrayView bytes)
{
    if (hasByteOrderMark(bytes))
        return PacketParser(nullptr).parse(bytes);
    const QByteArray encoding = declaredEncoding(bytes);
    if (isUtf16Name(encoding))
        return PacketParser(nullptr).parse(bytes);
    if (!encoding.isEmpty() && !isUtf8Name(encoding))
        return PacketParser("UTF-8").parse(transcodedToUtf8(bytes, encoding));
    qsizetype invalidAt = -1;
    TableData table = PacketParser("UTF-8").parse(bytes, &invalidAt);
    if (invalidAt < 0)
        return table;
    if (!encoding.isEmpty())
        throw DamagedPacketError(
            QStringLiteral("line %1: its text is not valid UTF-8").arg(lineAt(bytes, invalidAt)));
    // Without a declaration, text that is not UTF-8 is the Russian code page.
    return PacketParser("UTF-8").parse(transcodedToUtf8(bytes, "windows-1251"));
}

} // namespace sorvane::packet
