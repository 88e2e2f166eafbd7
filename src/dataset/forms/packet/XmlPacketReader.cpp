#include "dataset/forms/packet/XmlPacketReader.h"

#include "dataset/forms/packet/DamagedPacketError.h"
#include "dataset/forms/packet/Utf8Text.h"
#include "dataset/forms/packet/ValueText.h"
#include "system/MemoryBytes.h"
#include "system/Windows1251.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <expat.h>
#include <future>
#include <memory>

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

using Pieces = XmlPacketReader::Pieces;

// Where an XML declaration, if any, is found.
constexpr qint64 kDeclarationBytes = 1 << 16;

// Counts lines as expat does: "\r\n", "\r" and "\n" each end one.
class LineCount {
public:
    void add(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            if (c == '\r' || (c == '\n' && !m_afterReturn))
                ++m_breaks;
            m_afterReturn = c == '\r';
        }
    }
    int breaks() const { return m_breaks; }

private:
    int m_breaks = 0;
    bool m_afterReturn = false;
};

// The line breaks in the source's bytes from..to, read piece by piece.
int lineBreaks(const ByteSource &source, qint64 from, qint64 to, qint64 piece)
{
    LineCount lines;
    for (qint64 at = from; at < to; at += piece)
        lines.add(source.bytesAt(at, std::min(piece, to - at)));
    return lines.breaks();
}

// The line, counted from start, of the first byte from start on that is not valid UTF-8;
// 0 when there is none.
int lineOfInvalidUtf8(const ByteSource &source, qint64 start, qint64 pieceSize)
{
    LineCount lines;
    QByteArray carried; // a character that the end of the last piece cut off
    for (qint64 at = start; at < source.size();) {
        const QByteArray read = source.bytesAt(at, pieceSize);
        at += read.size();
        const QByteArray piece = carried + read;
        const qsizetype bad = Utf8Text::firstInvalid(piece);
        const bool cut = bad >= 0 && at < source.size() && piece.size() - bad < 4;
        const qsizetype whole = bad >= 0 ? bad : piece.size();
        lines.add(piece.first(whole));
        if (bad >= 0 && !cut)
            return lines.breaks() + 1;
        carried = piece.sliced(whole);
    }
    return 0;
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

bool isWindows1251Name(const QByteArray &encoding)
{
    return encoding.compare("windows-1251", Qt::CaseInsensitive) == 0;
}

// expat reads a single-byte code page from the table of what each byte stands for.
int XMLCALL windows1251Table(void *, const XML_Char *, XML_Encoding *info)
{
    static const std::array<int, 256> table = [] {
        QByteArray bytes(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            bytes[b] = char(b);
        const QString text = Windows1251::decode(bytes);
        std::array<int, 256> characters{};
        for (int b = 0; b < 256; ++b)
            characters[std::size_t(b)] = text[b].unicode();
        return characters;
    }();
    std::copy(table.begin(), table.end(), info->map);
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// A document in an encoding that expat does not read itself, as UTF-8.
QByteArray transcodedToUtf8(QByteArrayView bytes, const QByteArray &encoding)
{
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
// The rows of one block of a continuation's table.
constexpr RecordId kTailBlockRows = 1 << 16;

// How a parser takes the document's bytes.
enum class Encoding {
    Utf8,        // UTF-8, whatever the declaration says; other bytes throw NotUtf8
    Windows1251, // the Russian code page, whatever the declaration says
    FromDocument // as a byte-order mark or the declaration tells: UTF-16 or UTF-8
};

// Damage at a line of the parser's part of the document: the reader adds the lines before
// that part and makes a DamagedPacketError of it.
struct PacketFault {
    int line;
    QString what;
};

// Text that is not valid UTF-8 where expat stopped, at this line of the parser's part: the
// reader decides whether that is damage or a document in another encoding.
struct NotUtf8 {
    int line;
};

/// One expat parser over a document, or over the rows of its second half. expat calls back
/// element by element; each handler below serves one rule of the packet's grammar. Nothing
/// may be thrown through expat's C code, so a handler's exception is kept, the parser
/// stopped, and the exception thrown again once expat has returned.
class PacketParser {
public:
    // A parser of the whole document.
    PacketParser(const ByteSource &document, Encoding encoding, qint64 piece)
        : m_parser(create(encoding)), m_document(document), m_piece(piece),
          m_checkUtf8(encoding == Encoding::Utf8)
    {
        setUp(encoding);
    }

    // A parser of the rows from offset start on, of a document whose head another parser
    // reads: it starts inside ROWDATA with the fields the head defines, and stops early
    // once abandoned is set. Its lines count from the one where start is.
    PacketParser(const ByteSource &document, Encoding encoding, qint64 piece, qint64 start,
                 const FieldDefs &fields, const std::atomic<bool> &abandoned)
        : m_parser(create(encoding)), m_document(document), m_piece(piece),
          m_checkUtf8(encoding == Encoding::Utf8), m_start(start), m_fed(start),
          m_continuation(true), m_abandoned(&abandoned)
    {
        setUp(encoding);
        m_fields = fields;
        for (const FieldDef &def : fields)
            m_fieldNames.append(def.name.toUtf8());
        endFields();
        // The elements around the rows are those of the head's document.
        static constexpr char kOpening[] = "<DATAPACKET><ROWDATA>";
        m_streamShift = start - qint64(sizeof kOpening - 1);
        parsed(XML_Parse(m_parser.get(), kOpening, int(sizeof kOpening - 1), false));
    }

    PacketParser(const PacketParser &) = delete;
    PacketParser &operator=(const PacketParser &) = delete;

    // Parses the document up to offset end, and ends it there when last. Throws
    // PacketFault, NotUtf8, or the source's error. With untilFields it stops early once the
    // fields are known.
    void feed(qint64 end, bool last, bool untilFields = false)
    {
        do {
            const qint64 n = std::min(nextPiece(), end - m_fed);
            const bool lastPiece = last && m_fed + n == end;
            // Read straight into expat's buffer, which holds what is left of the last piece.
            void *buffer = XML_GetBuffer(m_parser.get(), int(n));
            if (!buffer && n > 0)
                throw std::bad_alloc();
            if (n > 0)
                m_document.read(m_fed, static_cast<char *>(buffer), n);
            m_fed += n;
            parsed(n > 0 ? XML_ParseBuffer(m_parser.get(), int(n), lastPiece)
                         : XML_Parse(m_parser.get(), nullptr, 0, lastPiece));
        } while (m_fed < end && !(untilFields && knowsFields()) &&
                 !(m_abandoned && m_abandoned->load(std::memory_order_relaxed)));
    }

    void finish() { feed(m_document.size(), true); }
    bool knowsFields() const { return m_place >= Place::AfterFields; }
    const FieldDefs &fields() const { return m_fields; }
    TableData takeTable() { return std::move(m_table); }
    // The rows a continuation read, in blocks: the head appends them one block at a time and
    // frees each, so the copy of the tail does not hold all of it twice.
    std::vector<TableData> takeBlocks()
    {
        m_tailBlocks.push_back(std::move(m_table));
        return std::move(m_tailBlocks);
    }

    // Whether all that was fed ends between two rows: where a second parser may take over.
    // expat reports the blanks before the next row as text, so they count as reported.
    bool betweenRows() const { return m_place == Place::RowData && m_eventEnd == m_fed; }

private:
    // expat scans a token that the bytes fed so far leave open from its start again with
    // every piece; giving it at least as many new bytes as it holds back doubles what each
    // scan covers, so a long value costs time linear in its length.
    qint64 nextPiece() const
    {
        const XML_Index parsedTo = XML_GetCurrentByteIndex(m_parser.get());
        if (parsedTo < 0)
            return m_piece;
        return std::max(m_piece, m_fed - (m_streamShift + qint64(parsedTo)));
    }

    static XML_Parser create(Encoding encoding)
    {
        switch (encoding) {
        case Encoding::Utf8:
            return XML_ParserCreate("UTF-8");
        case Encoding::Windows1251:
            return XML_ParserCreate("windows-1251");
        case Encoding::FromDocument:
            break;
        }
        return XML_ParserCreate(nullptr);
    }

    void setUp(Encoding encoding)
    {
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &PacketParser::onStart, &PacketParser::onEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &PacketParser::onText);
        XML_SetStartDoctypeDeclHandler(m_parser.get(), &PacketParser::onDoctype);
        XML_SetEntityDeclHandler(m_parser.get(), &PacketParser::onEntity);
        // expat asks for the table of the code page it does not know itself; a document that
        // declares another one of those is transcoded before it is parsed.
        if (encoding == Encoding::Windows1251)
            XML_SetUnknownEncodingHandler(m_parser.get(), windows1251Table, nullptr);
    }

    void parsed(XML_Status status)
    {
        if (status == XML_STATUS_OK)
            return;
        if (m_failure)
            std::rethrow_exception(m_failure);
        // Only when the bad bytes are where expat stopped: an earlier fault of the markup is
        // the one to report.
        if (m_checkUtf8 && isBadText(XML_GetErrorCode(m_parser.get())) &&
            lineOfInvalidUtf8(m_document, m_start, m_piece) == currentLine())
            throw NotUtf8{currentLine()};
        failWithParserError();
    }

    int currentLine() const { return int(XML_GetCurrentLineNumber(m_parser.get())); }

    // The document offset just past the event being reported.
    void noteEvent()
    {
        const qint64 end = m_streamShift + qint64(XML_GetCurrentByteIndex(m_parser.get())) +
                           XML_GetCurrentByteCount(m_parser.get());
        m_eventEnd = std::max(m_eventEnd, end);
    }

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
            XML_StopParser(m_parser.get(), XML_FALSE);
        }
    }

    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->noteEvent();
        parser->guarded([&] { parser->startElement(name, attributes); });
    }

    static void XMLCALL onEnd(void *self, const XML_Char *)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->noteEvent();
        parser->guarded([&] { parser->endElement(); });
    }

    static void XMLCALL onText(void *self, const XML_Char *text, int length)
    {
        auto *parser = static_cast<PacketParser *>(self);
        parser->noteEvent();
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
            m_place = m_continuation ? Place::AfterMetadata : Place::DataPacket;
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
        if (!ValueText::parseTypeName(typeName, def))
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
        if (m_continuation && m_table.idCount() == kTailBlockRows)
            startBlock();
        const RecordId id = m_table.appendRecord();
        if (id == 0)
            m_rowsStart = m_streamShift + qint64(XML_GetCurrentByteIndex(m_parser.get()));
        else if (id == kSampleRows && !m_continuation)
            reserveFromSample();
        for (int a = 0; attributes[2 * a]; ++a) {
            const int f = fieldOf(attributes[2 * a], a);
            store(id, f, attributes[2 * a + 1]);
        }
    }

    // A continuation's next block, with room for as many characters as the first rows of the
    // last one promise, so that its arenas are not copied as they grow.
    void startBlock()
    {
        m_tailBlocks.push_back(std::move(m_table));
        m_table = TableData(m_fields);
        const std::size_t mostUnits = *std::max_element(m_sampleUnits.begin(), m_sampleUnits.end());
        m_table.reserve(kTailBlockRows, mostUnits * (kTailBlockRows / kSampleRows) * 5 / 4);
        std::fill(m_sampleUnits.begin(), m_sampleUnits.end(), 0);
    }

    // Field names are short: comparing them in place costs less than a call.
    static bool sameName(const QByteArray &known, const char *name)
    {
        const char *k = known.constData();
        while (*k && *k == *name) {
            ++k;
            ++name;
        }
        return *k == *name;
    }

    // Attributes come in the fields' order unless some are null; the hash finds the rest.
    // expat refuses an attribute given twice, and names are told apart by exact spelling, so
    // no field is set twice.
    int fieldOf(const char *name, int position)
    {
        if (position < m_fieldNames.size() && sameName(m_fieldNames[position], name))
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
            // No more UTF-16 units than UTF-8 bytes. expat hands over valid UTF-8 only, so
            // decoding cannot fail here.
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
        const double sampleBytes =
            double(m_streamShift + qint64(XML_GetCurrentByteIndex(m_parser.get())) - m_rowsStart);
        // To the document's end, also for the head of a split document: the rows of the tail
        // are appended to its table.
        const double left = double(m_document.size() - m_rowsStart);
        if (sampleBytes <= 0 || left <= 0)
            return;
        // Room not used is never touched, so it costs address space only; too little would
        // copy the arenas when they grow.
        const double scale = left / sampleBytes * 1.25;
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
        const XML_Error code = XML_GetErrorCode(m_parser.get());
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

    [[noreturn]] void fail(const QString &what) { throw PacketFault{currentLine(), what}; }

    struct ParserFree {
        void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
    };
    std::unique_ptr<XML_ParserStruct, ParserFree> m_parser;
    const ByteSource &m_document;
    qint64 m_piece; // the bytes read at a time
    bool m_checkUtf8;
    qint64 m_start = 0; // where this parser's part of the document begins
    qint64 m_fed = 0;   // how far the document has been given to expat
    bool m_continuation = false;
    const std::atomic<bool> *m_abandoned = nullptr;
    qint64 m_streamShift = 0; // document offset minus expat's offset
    qint64 m_eventEnd = 0;
    std::exception_ptr m_failure;
    Place m_place = Place::Prolog;
    int m_paramsDepth = 0;
    FieldDefs m_fields;
    QVector<QByteArray> m_fieldNames; // as UTF-8, the attribute names of a row
    QSet<QString> m_foldedNames;
    QHash<QByteArray, int> m_fieldByName;
    TableData m_table;
    std::vector<TableData> m_tailBlocks;
    qint64 m_rowsStart = 0;
    std::vector<std::size_t> m_sampleUnits; // per field, the units of the first rows
};

// The half-way point of a large document where a second parser may take over: the start of
// a row after the middle; -1 when it is not worth a second thread.
qint64 splitPoint(const ByteSource &source, const Pieces &pieces)
{
    if (source.size() < pieces.leastForTwoParsers)
        return -1;
    // The pieces overlap, so that a "<ROW" and the byte after it are whole in one of them.
    for (qint64 at = source.size() / 2; at < source.size(); at += pieces.size) {
        const QByteArray piece = source.bytesAt(at, pieces.size + 4);
        for (qsizetype i = piece.indexOf("<ROW"); i >= 0; i = piece.indexOf("<ROW", i + 1)) {
            const qsizetype next = i + 4;
            if (next < piece.size() &&
                (isBlank(piece[next]) || piece[next] == '/' || piece[next] == '>'))
                return at + i;
        }
    }
    return -1;
}

// A document read by one parser, or a large one by two at once: the head up to a row after
// the middle, the tail from there on, each into its own table. The tail's rows are used only
// when the head ends exactly between two rows there; otherwise (a comment, say) the head
// reads on alone.
TableData readRows(const ByteSource &source, Encoding encoding, const Pieces &pieces)
{
    PacketParser head(source, encoding, pieces.size);
    const qint64 split = encoding == Encoding::FromDocument ? -1 : splitPoint(source, pieces);
    if (split >= 0)
        head.feed(split, false, true);
    if (split < 0 || !head.knowsFields()) {
        head.finish();
        return head.takeTable();
    }
    std::atomic<bool> abandoned{false};
    // The future waits for the tail in its destructor, also when the head throws; the tail
    // stops early then.
    std::future<std::vector<TableData>> tail =
        std::async(std::launch::async, [&source, encoding, piece = pieces.size, split, &abandoned,
                                        fields = head.fields()] {
            PacketParser parser(source, encoding, piece, split, fields, abandoned);
            parser.finish();
            return parser.takeBlocks();
        });
    struct Abandon {
        std::atomic<bool> &flag;
        ~Abandon() { flag = true; }
    } abandonOnExit{abandoned};
    head.feed(split, false);
    if (!head.betweenRows()) {
        abandoned = true;
        tail.wait();
        head.finish();
        return head.takeTable();
    }
    std::vector<TableData> blocks;
    try {
        blocks = tail.get();
    } catch (PacketFault &fault) {
        fault.line += lineBreaks(source, 0, split, pieces.size);
        throw;
    } catch (NotUtf8 &bad) {
        bad.line += lineBreaks(source, 0, split, pieces.size);
        throw;
    }
    TableData table = head.takeTable();
    for (TableData &block : blocks) {
        table.appendRecords(block);
        block = TableData();
    }
    return table;
}

TableData readDocument(const ByteSource &source, const Pieces &pieces)
{
    const QByteArray start = source.bytesAt(0, kDeclarationBytes);
    const QByteArray encoding = declaredEncoding(start);
    if (hasByteOrderMark(start) || isUtf16Name(encoding))
        return readRows(source, Encoding::FromDocument, pieces);
    if (isWindows1251Name(encoding))
        return readRows(source, Encoding::Windows1251, pieces);
    if (!encoding.isEmpty() && !isUtf8Name(encoding))
        return readRows(MemoryBytes(transcodedToUtf8(source.readAll(), encoding)), Encoding::Utf8,
                        pieces);
    try {
        return readRows(source, Encoding::Utf8, pieces);
    } catch (const NotUtf8 &bad) {
        if (!encoding.isEmpty())
            throw PacketFault{bad.line, QStringLiteral("its text is not valid UTF-8")};
    }
    // Without a declaration, text that is not UTF-8 is the Russian code page.
    return readRows(source, Encoding::Windows1251, pieces);
}

} // namespace

TableData XmlPacketReader::read(const ByteSource &source)
{
    return read(source, Pieces());
}

TableData XmlPacketReader::read(const ByteSource &source, const Pieces &pieces)
{
    Q_ASSERT(pieces.size > 0);
    try {
        return readDocument(source, pieces);
    } catch (const PacketFault &fault) {
        throw DamagedPacketError(QStringLiteral("line %1: %2").arg(fault.line).arg(fault.what));
    }
}

} // namespace sorvane::packet
