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
// The rows of one block of a continuation's table.
constexpr RecordId kTailBlockRows = 1 << 16;

// Text that is not valid UTF-8 where expat stopped, at this offset of the document: the
// reader decides whether that is damage or a document in another encoding.
struct NotUtf8 {
    qsizetype offset;
};

/// One expat parser over a document, or over the rows of its second half. expat calls back
/// element by element; each handler below serves one rule of the packet's grammar. Nothing
/// may be thrown through expat's C code, so a handler's exception is kept, the parser
/// stopped, and the exception thrown again once expat has returned.
class PacketParser {
public:
    // A parser of the whole document. encoding: "UTF-8", or nullptr to follow a byte-order
    // mark. Bytes that are not UTF-8 throw NotUtf8 when they were taken for UTF-8.
    PacketParser(QByteArrayView document, const char *encoding)
        : m_parser(XML_ParserCreate(encoding)), m_document(document),
          m_checkUtf8(encoding != nullptr)
    {
        setUp();
    }

    // A parser of the rows from offset start on, of a UTF-8 document whose head another
    // parser reads: it starts inside ROWDATA with the fields the head defines.
    PacketParser(QByteArrayView document, qsizetype start, const FieldDefs &fields)
        : m_parser(XML_ParserCreate("UTF-8")), m_document(document), m_checkUtf8(true),
          m_start(start), m_fed(start), m_lineOffset(int(document.first(start).count('\n'))),
          m_continuation(true)
    {
        setUp();
        m_fields = fields;
        for (const FieldDef &def : fields)
            m_fieldNames.append(def.name.toUtf8());
        endFields();
        // The elements around the rows are those of the head's document.
        static constexpr char kOpening[] = "<DATAPACKET><ROWDATA>";
        m_streamShift = start - qsizetype(sizeof kOpening - 1);
        parsePiece(QByteArrayView(kOpening, sizeof kOpening - 1), false);
    }

    PacketParser(const PacketParser &) = delete;
    PacketParser &operator=(const PacketParser &) = delete;

    // Parses the document up to offset end, and ends it there when last. Throws
    // DamagedPacketError, or NotUtf8. With untilFields it stops early once the fields are
    // known.
    void feed(qsizetype end, bool last, bool untilFields = false)
    {
        // Fed in pieces: expat copies what it is given into a buffer of its own.
        constexpr qsizetype kPiece = 1 << 16;
        do {
            const qsizetype n = std::min(kPiece, end - m_fed);
            const bool lastPiece = last && m_fed + n == end;
            parsePiece(m_document.sliced(m_fed, n), lastPiece);
            m_fed += n;
        } while (m_fed < end && !(untilFields && knowsFields()));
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
    bool betweenRows() const
    {
        return m_place == Place::RowData &&
               std::all_of(m_document.begin() + m_eventEnd, m_document.begin() + m_fed, isBlank);
    }

private:
    void setUp()
    {
        if (!m_parser)
            throw std::bad_alloc();
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &PacketParser::onStart, &PacketParser::onEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &PacketParser::onText);
        XML_SetStartDoctypeDeclHandler(m_parser.get(), &PacketParser::onDoctype);
        XML_SetEntityDeclHandler(m_parser.get(), &PacketParser::onEntity);
    }

    void parsePiece(QByteArrayView piece, bool last)
    {
        if (XML_Parse(m_parser.get(), piece.data(), int(piece.size()), last) == XML_STATUS_OK)
            return;
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_checkUtf8 && isBadText(XML_GetErrorCode(m_parser.get()))) {
            // Only when the bad bytes are where expat stopped: an earlier fault of the
            // markup is the one to report.
            const qsizetype bad = Utf8Text::firstInvalid(m_document.sliced(m_start));
            if (bad >= 0 && lineAt(m_document, m_start + bad) == currentLine())
                throw NotUtf8{m_start + bad};
        }
        failWithParserError();
    }

    int currentLine() const { return int(XML_GetCurrentLineNumber(m_parser.get())) + m_lineOffset; }

    // The document offset just past the event being reported.
    void noteEvent()
    {
        const qsizetype end = m_streamShift + qsizetype(XML_GetCurrentByteIndex(m_parser.get())) +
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
        if (m_continuation && m_table.idCount() == kTailBlockRows) {
            m_tailBlocks.push_back(std::move(m_table));
            m_table = TableData(m_fields);
        }
        const RecordId id = m_table.appendRecord();
        if (id == 0)
            m_rowsStart = m_streamShift + qsizetype(XML_GetCurrentByteIndex(m_parser.get()));
        else if (id == kSampleRows && !m_continuation)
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
        const double sampleBytes = double(
            m_streamShift + qsizetype(XML_GetCurrentByteIndex(m_parser.get())) - m_rowsStart);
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

    [[noreturn]] void fail(const QString &what)
    {
        throw DamagedPacketError(QStringLiteral("line %1: %2").arg(currentLine()).arg(what));
    }

    struct ParserFree {
        void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
    };
    std::unique_ptr<XML_ParserStruct, ParserFree> m_parser;
    QByteArrayView m_document;
    bool m_checkUtf8;
    qsizetype m_start = 0; // where this parser's part of the document begins
    qsizetype m_fed = 0;   // how far the document has been given to expat
    int m_lineOffset = 0;  // lines before m_start
    bool m_continuation = false;
    qsizetype m_streamShift = 0; // document offset minus expat's offset
    qsizetype m_eventEnd = 0;
    std::exception_ptr m_failure;
    Place m_place = Place::Prolog;
    int m_paramsDepth = 0;
    FieldDefs m_fields;
    QVector<QByteArray> m_fieldNames; // as UTF-8, the attribute names of a row
    QSet<QString> m_foldedNames;
    QHash<QByteArray, int> m_fieldByName;
    TableData m_table;
    std::vector<TableData> m_tailBlocks;
    qsizetype m_rowsStart = 0;
    std::vector<std::size_t> m_sampleUnits; // per field, the units of the first rows
};

// The half-way point of a large document where a second parser may take over: the start of
// a row after the middle; -1 when it is not worth a second thread.
qsizetype splitPoint(QByteArrayView bytes)
{
    constexpr qsizetype kLeastSplit = 1 << 20;
    if (bytes.size() < kLeastSplit)
        return -1;
    for (qsizetype at = bytes.indexOf("<ROW", bytes.size() / 2); at >= 0;
         at = bytes.indexOf("<ROW", at + 1)) {
        const qsizetype next = at + 4;
        if (next < bytes.size() &&
            (isBlank(bytes[next]) || bytes[next] == '/' || bytes[next] == '>'))
            return at;
    }
    return -1;
}

// A document taken for UTF-8. A large one is read by two parsers at once: the head up to a
// row after the middle, the tail from there on, each into its own table. The tail's rows are
// used only when the head ends exactly between two rows there; otherwise (a comment, say)
// the head reads on alone.
TableData readUtf8(QByteArrayView bytes)
{
    PacketParser head(bytes, "UTF-8");
    const qsizetype split = splitPoint(bytes);
    if (split >= 0)
        head.feed(split, false, true);
    if (split < 0 || !head.knowsFields()) {
        head.finish();
        return head.takeTable();
    }
    // The future waits for the tail in its destructor, also when the head throws.
    std::future<std::vector<TableData>> tail =
        std::async(std::launch::async, [bytes, split, fields = head.fields()] {
            PacketParser parser(bytes, split, fields);
            parser.finish();
            return parser.takeBlocks();
        });
    head.feed(split, false);
    if (!head.betweenRows()) {
        tail.wait();
        head.finish();
        return head.takeTable();
    }
    TableData table = head.takeTable();
    for (TableData &block : tail.get()) {
        table.appendRecords(block);
        block = TableData();
    }
    return table;
}

} // namespace

TableData XmlPacketReader::read(QByteArrayView bytes)
{
    const QByteArray encoding = declaredEncoding(bytes);
    if (hasByteOrderMark(bytes) || isUtf16Name(encoding)) {
        PacketParser parser(bytes, nullptr);
        parser.finish();
        return parser.takeTable();
    }
    if (!encoding.isEmpty() && !isUtf8Name(encoding))
        return readUtf8(transcodedToUtf8(bytes, encoding));
    try {
        return readUtf8(bytes);
    } catch (const NotUtf8 &bad) {
        if (!encoding.isEmpty())
            throw DamagedPacketError(QStringLiteral("line %1: its text is not valid UTF-8")
                                         .arg(lineAt(bytes, bad.offset)));
    }
    // Without a declaration, text that is not UTF-8 is the Russian code page.
    return readUtf8(transcodedToUtf8(bytes, "windows-1251"));
}

} // namespace sorvane::packet
