#include "dataset/forms/packet/XmlPacketReader.h"

#include "dataset/ParallelWork.h"
#include "dataset/forms/Utf8Text.h"
#include "dataset/forms/ValueText.h"
#include "dataset/forms/packet/DamagedPacketError.h"
#include "dataset/forms/packet/PacketRows.h"
#include "dataset/forms/packet/PlainRows.h"
#include "system/MemoryBytes.h"
#include "system/Windows1251.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <expat.h>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvane::forms::packet {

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

/// One expat parser over a document, or over a slice of its rows. expat calls back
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
    // reads: it starts inside ROWDATA with the fields the head defines. Its lines count from
    // the one where start is.
    PacketParser(const ByteSource &document, Encoding encoding, qint64 piece, qint64 start,
                 const PacketRows &sameFields)
        : m_parser(create(encoding)), m_document(document), m_piece(piece),
          m_checkUtf8(encoding == Encoding::Utf8), m_start(start), m_fed(start),
          m_continuation(true), m_rows(sameFields.sameFields())
    {
        setUp(encoding);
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
        } while (m_fed < end && !(untilFields && knowsFields()));
    }

    void finish() { feed(m_document.size(), true); }
    bool knowsFields() const { return m_place >= Place::AfterFields; }
    // How far the document has been parsed.
    qint64 fed() const { return m_fed; }
    PacketRows &rows() { return m_rows; }

    // Whether all that was fed ends between two rows: where the next slice may start.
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
        m_rows = PacketRows(m_fields, m_fieldNames);
        m_foldedNames.clear();
    }

    // row := <ROW { fieldname="value" } />
    // expat refuses an attribute given twice, and names are told apart by exact spelling, so
    // no field is set twice.
    void row(const char **attributes)
    {
        const RecordId id = m_rows.append();
        if (id == 0)
            m_rowsStart = m_streamShift + qint64(XML_GetCurrentByteIndex(m_parser.get()));
        else if (id == kSampleRows && !m_continuation)
            reserveFromSample();
        for (int a = 0; attributes[2 * a]; ++a) {
            const char *name = attributes[2 * a];
            const int f = m_rows.fieldOf(name, a);
            if (f < 0)
                fail(QStringLiteral("a row holds the undeclared field \"%1\"")
                         .arg(QString::fromUtf8(name)));
            const char *value = attributes[2 * a + 1];
            const QByteArrayView utf8(value, qsizetype(std::strlen(value)));
            if (!m_rows.store(id, f, utf8))
                fail(QStringLiteral("field \"%1\" holds a bad value \"%2\"")
                         .arg(m_rows.fields()[f].name, QString::fromUtf8(utf8)));
        }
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
        // Never more than the document's bytes can hold: a row takes at least "<ROW/>".
        const double rows = std::min(double(kSampleRows) * scale, left / 6);
        const double units = std::min(double(m_rows.mostUnits()) * scale, left);
        m_rows.reserve(RecordId(rows), std::size_t(units));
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
    qint64 m_streamShift = 0; // document offset minus expat's offset
    qint64 m_eventEnd = 0;
    std::exception_ptr m_failure;
    Place m_place = Place::Prolog;
    int m_paramsDepth = 0;
    FieldDefs m_fields;
    QVector<QByteArray> m_fieldNames; // as UTF-8, the attribute names of a row
    QSet<QString> m_foldedNames;
    PacketRows m_rows;
    qint64 m_rowsStart = 0;
};

// Whether a row starts at i: "<ROW" and a blank, "/" or ">".
bool startsRow(const QByteArray &bytes, qsizetype i)
{
    const qsizetype next = i + 4;
    return next < bytes.size() &&
           (isBlank(bytes[next]) || bytes[next] == '/' || bytes[next] == '>');
}

// The start of the first row at or after offset from; -1 when there is none. It may lie in a
// value or a comment: the readers of the slices find that out.
qint64 nextRowStart(const ByteSource &source, qint64 from, qint64 piece)
{
    // The pieces reach four bytes further, so that a "<ROW" and the byte after it are whole
    // in one of them.
    for (qint64 at = from; at < source.size(); at += piece) {
        const QByteArray bytes = source.bytesAt(at, piece + 4);
        for (qsizetype i = bytes.indexOf("<ROW"); i >= 0 && i < piece;
             i = bytes.indexOf("<ROW", i + 1)) {
            if (startsRow(bytes, i))
                return at + i;
        }
    }
    return -1;
}

// The start of the last row at or after offset from, looked for from the document's end;
// -1 when there is none.
qint64 lastRowStart(const ByteSource &source, qint64 from, qint64 piece)
{
    for (qint64 end = source.size(); end > from;) {
        const qint64 at = std::max(from, end - piece);
        const QByteArray bytes = source.bytesAt(at, end - at + 4);
        for (qsizetype i = bytes.lastIndexOf("<ROW", end - at - 1); i >= 0;
             i = i > 0 ? bytes.lastIndexOf("<ROW", i - 1) : -1) {
            if (startsRow(bytes, i))
                return at + i;
        }
        end = at;
    }
    return -1;
}

// A slice of the rows, and what reading it came to.
struct Slice {
    qint64 start;
    qint64 end; // for the last slice, the document's end
    PacketRows rows;
    std::exception_ptr failure;
    bool endsBetweenRows = true;
    bool read = false;
};

// The slices of the rows from offset from on, each starting at a row, the next one at least
// pieces.slice bytes further on; the last one holds the last row and the end of the document.
std::vector<Slice> slicesFrom(const ByteSource &source, qint64 from, const Pieces &pieces)
{
    std::vector<Slice> slices;
    const qint64 last = lastRowStart(source, from, pieces.size);
    if (last < 0)
        return slices;
    for (qint64 at = nextRowStart(source, from, pieces.size); at >= 0 && at < last;
         at = nextRowStart(source, at + pieces.slice, pieces.size)) {
        if (!slices.empty())
            slices.back().end = at;
        slices.push_back({at, last, {}, {}, true, false});
    }
    slices.push_back({last, source.size(), {}, {}, true, false});
    return slices;
}

// Reads a slice: the quick reader takes it when it is plain, expat otherwise and always the
// last slice, which ends the document. False when the slice failed or did not end between two
// rows, so that no later one can be used.
bool readSlice(const ByteSource &source, Encoding encoding, const Pieces &pieces,
               const PacketRows &sameFields, bool last, Slice &slice)
{
    try {
        if (!last && encoding == Encoding::Utf8 && sameFields.namesArePlain()) {
            QByteArray bytes = source.bytesAt(slice.start, slice.end - slice.start);
            if (std::optional<PacketRows> rows = PlainRows::read(bytes, sameFields)) {
                slice.rows = std::move(*rows);
                return true;
            }
        }
        PacketParser parser(source, encoding, pieces.size, slice.start, sameFields);
        if (last) {
            parser.finish();
        } else {
            parser.feed(slice.end, false);
            slice.endsBetweenRows = parser.betweenRows();
        }
        slice.rows = std::move(parser.rows());
    } catch (...) {
        slice.failure = std::current_exception();
        return false;
    }
    return slice.endsBetweenRows;
}

// The slices' rows appended to the head's in document order as soon as they are read, each
// freed once appended: beside the table only about a slice per part is held.
class RowsInOrder {
public:
    RowsInOrder(PacketRows &rows, std::vector<Slice> &slices) : m_rows(rows), m_slices(slices) {}

    // The part that read slice i appends it and the read ones after it, if every one before
    // is appended and none of them failed.
    void read(std::size_t i)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_slices[i].read = true;
        for (; m_next < m_slices.size() && m_slices[m_next].read; ++m_next) {
            Slice &slice = m_slices[m_next];
            if (slice.failure || !slice.endsBetweenRows)
                return;
            if (m_next == 0)
                reserveFrom(slice);
            m_rows.append(std::move(slice.rows));
        }
    }

private:
    // The first slice tells how many rows and characters the rest holds: the table makes
    // room for them once, as the head's reader does from its first rows, instead of copying
    // its arenas as they grow. Room not used is never touched; it costs address space only.
    void reserveFrom(const Slice &first)
    {
        const double left = double(m_slices.back().end - first.start);
        const double scale = left / double(first.end - first.start) * 1.25;
        // Never more than the rows' bytes can hold: a row takes at least "<ROW/>".
        const double rows = std::min(double(first.rows.count()) * scale, left / 6);
        const double units = std::min(double(first.rows.mostUnits()) * scale, left);
        m_rows.reserve(m_rows.count() + RecordId(rows), m_rows.mostUnits() + std::size_t(units));
    }

    PacketRows &m_rows;
    std::vector<Slice> &m_slices;
    std::mutex m_mutex;
    std::size_t m_next = 0; // the first slice not appended
};

// A slice's failure, its line counted from the document's start.
[[noreturn]] void rethrowAfterLines(const std::exception_ptr &failure, int lines)
{
    try {
        std::rethrow_exception(failure);
    } catch (PacketFault &fault) {
        fault.line += lines;
        throw;
    } catch (NotUtf8 &bad) {
        bad.line += lines;
        throw;
    }
}

TableData readWhole(const ByteSource &source, Encoding encoding, const Pieces &pieces)
{
    PacketParser parser(source, encoding, pieces.size);
    parser.finish();
    return parser.rows().takeTable();
}

// A document read by one parser, or a large one in slices over the cores: the head, with
// the fields, by one parser up to the first row after them, then the rows slice by slice.
// The slices are used only when each one before ends exactly between two rows; otherwise (a
// "<ROW" in a value, say) one parser reads the whole document again.
TableData readRows(const ByteSource &source, Encoding encoding, const Pieces &pieces)
{
    if (encoding == Encoding::FromDocument || source.size() < pieces.leastToSplit)
        return readWhole(source, encoding, pieces);
    PacketParser head(source, encoding, pieces.size);
    head.feed(source.size(), false, true);
    std::vector<Slice> slices;
    if (head.knowsFields())
        slices = slicesFrom(source, head.fed(), pieces);
    if (!slices.empty())
        head.feed(slices.front().start, false);
    if (slices.empty() || !head.betweenRows()) {
        head.finish();
        return head.rows().takeTable();
    }
    // The parts read with a copy of the head's fields: the head's rows grow as they append.
    const PacketRows sameFields = head.rows().sameFields();
    RowsInOrder inOrder(head.rows(), slices);
    ParallelWork::inTurn(slices.size(), [&](std::size_t i) {
        const bool usable =
            readSlice(source, encoding, pieces, sameFields, i + 1 == slices.size(), slices[i]);
        inOrder.read(i);
        return usable;
    });
    for (const Slice &slice : slices) {
        if (slice.failure)
            rethrowAfterLines(slice.failure, lineBreaks(source, 0, slice.start, pieces.size));
        if (!slice.endsBetweenRows) {
            slices.clear();
            return readWhole(source, encoding, pieces);
        }
    }
    return head.rows().takeTable();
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

} // namespace sorvane::forms::packet
