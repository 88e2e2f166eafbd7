/*
 * Reads and writes the binary packet. Its layout is an eight-byte magic, a little-endian version,
 * the field definitions, a record count, the records as a null flag plus a value per field, and a
 * trailing CRC-32 over all preceding bytes. Reading checks the magic, the size, the version and
 * the checksum first. It then parses the fields with ByteCursor and makes a first pass over a copy
 * of the cursor to validate the record layout and measure the text. A second pass decodes the
 * records into a table reserved from that measurement. Writing streams through BlockOutput,
 * folding each block into the CRC before it reaches the sink, and sends the checksum last. The
 * version decides, through Layout, which type codes are accepted and whether lone surrogates are
 * kept.
 */
#include "dataset/forms/packet/BinaryPacket.h"

#include "dataset/forms/Utf8Text.h"
#include "dataset/forms/packet/DamagedPacketError.h"
#include "system/ByteSource.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <QtEndian>
#include <climits>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace sorvane::forms::packet {

namespace {

// All eight bytes, including the final zero, are compared by hasMagic.
constexpr char kMagic[8] = {'S', 'R', 'V', 'D', 'I', 'C', 'T', '\0'};
// Version 1 held strict UTF-8 and one integer type; version 2 keeps lone surrogates and the
// integer sizes. Both are read; version 2 is written.
constexpr quint32 kFirstVersion = 1;
// Only this version is written; read accepts versions from kFirstVersion to this one.
constexpr quint32 kVersion = 2;
// Type codes after those of FieldType: integers declared with fewer bytes.
constexpr quint8 kInteger4Code = 7;
constexpr quint8 kInteger2Code = 8;
// The checksum trailer is four little-endian bytes that the CRC does not cover.
constexpr qsizetype kCrcSize = 4;
// 24 × 60 × 60 × 1000 milliseconds; a stored time must be below this value.
constexpr qint64 kMsecsPerDay = 86400000;

quint32 crcOf(QByteArrayView bytes)
{
    // crc32_z takes a size_t length, so a body larger than 4 GiB is still summed in one call.
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.data()), bytes.size()));
}

// The bytes each value of a type takes after its null flag; 0 for text (length + bytes).
qsizetype fixedSize(FieldType type)
{
    // Integers always take 8 bytes, whatever their declared size. Dates are Julian days in 8
    // bytes, times are milliseconds of the day in 4 bytes, and date-times are milliseconds since
    // the epoch in 8 bytes.
    switch (type) {
    case FieldType::String:
        return 0;
    case FieldType::Boolean:
        return 1;
    case FieldType::Time:
        return 4;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::DateTime:
        return 8;
    }
    // Reached only for a FieldType value outside the enumerators.
    return 0;
}

/// Reads the packet body front to back; every read is checked against the end first.
class ByteCursor {
public:
    explicit ByteCursor(QByteArrayView bytes) : m_p(bytes.data()), m_end(m_p + bytes.size()) {}

    qsizetype left() const { return m_end - m_p; }

    template <typename T> T read()
    {
        // The bounds check runs before the bytes are touched, so a truncated packet throws instead
        // of being read past its end.
        need(qsizetype(sizeof(T)));
        const T value = qFromLittleEndian<T>(m_p);
        m_p += sizeof(T);
        return value;
    }

    QByteArrayView take(qsizetype size)
    {
        need(size);
        const QByteArrayView view(m_p, size);
        m_p += size;
        return view;
    }

    void skip(qsizetype size)
    {
        need(size);
        m_p += size;
    }

private:
    void need(qsizetype size) const
    {
        // A negative size is refused as well as one larger than the bytes left.
        if (size < 0 || size > left())
            throw DamagedPacketError(QStringLiteral("a length reaches beyond the end of the file"));
    }

    // m_p advances with each read while m_end stays fixed. Copying a cursor therefore gives an
    // independent reader from the same position.
    const char *m_p;
    const char *m_end;
};

/// What a packet's version decides about reading it.
struct Layout {
    // The highest type code this version accepts.
    quint8 lastTypeCode;
    Utf8Text::Surrogates surrogates;

    // Version 1 stops at the DateTime code and refuses surrogates. Any other version that reaches
    // this point also accepts the two short-integer codes and keeps lone surrogates.
    static Layout of(quint32 version)
    {
        if (version == kFirstVersion)
            return {quint8(FieldType::DateTime), Utf8Text::Surrogates::Refused};
        return {kInteger2Code, Utf8Text::Surrogates::Kept};
    }
};

void setTypeFromCode(FieldDef &field, quint8 code, const Layout &layout)
{
    // A version 1 packet that uses code 7 or 8 is therefore reported as damaged.
    if (code > layout.lastTypeCode)
        throw DamagedPacketError(QStringLiteral("field type %1 is not known").arg(code));
    if (code == kInteger4Code || code == kInteger2Code) {
        field.type = FieldType::Integer;
        field.integerBytes = code == kInteger4Code ? 4 : 2;
    } else {
        // Codes up to the DateTime code are cast directly to FieldType.
        field.type = FieldType(code);
    }
}

quint8 typeCode(const FieldDef &field)
{
    // An integer of any other size, such as 8, uses the plain Integer code.
    if (field.type == FieldType::Integer && field.integerBytes == 4)
        return kInteger4Code;
    if (field.type == FieldType::Integer && field.integerBytes == 2)
        return kInteger2Code;
    return quint8(field.type);
}

FieldDefs readFields(ByteCursor &in, const Layout &layout)
{
    const quint32 count = in.read<quint32>();
    // A table needs at least one field. This also keeps the per-field division in read from
    // dividing by zero.
    if (count == 0)
        throw DamagedPacketError(QStringLiteral("it defines no fields"));
    // A field takes at least 10 bytes (length, one name byte, type, width).
    if (count > quint64(in.left()) / 10)
        throw DamagedPacketError(QStringLiteral("a length reaches beyond the end of the file"));
    FieldDefs fields;
    fields.reserve(qsizetype(count));
    // Names are compared without regard to case, through a hash so that thousands of
    // fields cost no more than their reading.
    QSet<QString> names;
    names.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        const quint32 nameLength = in.read<quint32>();
        // take checks nameLength against the bytes left before the name is read.
        const QByteArrayView nameBytes = in.take(qsizetype(nameLength));
        if (nameBytes.isEmpty())
            throw DamagedPacketError(QStringLiteral("a field has no name"));
        // The name is checked before fromUtf8 so that damaged bytes are reported rather than
        // replaced.
        if (!Utf8Text::isValid(nameBytes))
            throw DamagedPacketError(QStringLiteral("a field name is not valid UTF-8"));
        FieldDef field;
        field.name = QString::fromUtf8(nameBytes);
        setTypeFromCode(field, in.read<quint8>(), layout);
        const quint32 width = in.read<quint32>();
        // Widths are stored unsigned but held as int, so anything above INT_MAX is refused.
        if (width > quint32(INT_MAX))
            throw DamagedPacketError(
                QStringLiteral("field \"%1\" has an impossible width").arg(field.name));
        field.width = int(width);
        // Case folding makes "Name" and "NAME" a duplicate.
        const QString folded = field.name.toCaseFolded();
        if (names.contains(folded))
            throw DamagedPacketError(
                QStringLiteral("field \"%1\" is defined twice").arg(field.name));
        names.insert(folded);
        fields.append(field);
    }
    return fields;
}

/// What the first pass over the records learns: how much to reserve before the second.
struct RecordsShape {
    // The total UTF-16 units of each string field across all records; longestText is the largest
    // single text, which sizes the decoding buffer.
    std::vector<std::size_t> utf16PerField;
    std::size_t longestText = 0;
};

// The cursor is taken by value, so this pass leaves the caller's cursor at the first record for
// readRecords.
RecordsShape measureRecords(ByteCursor in, const FieldDefs &fields, quint32 count)
{
    RecordsShape shape;
    shape.utf16PerField.assign(std::size_t(fields.size()), 0);
    for (quint32 r = 0; r < count; ++r) {
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const quint8 flag = in.read<quint8>();
            // Only 0 (null) and 1 (present) are valid flags. Since this pass checks every flag,
            // readRecords needs only to test for 0.
            if (flag > 1)
                throw DamagedPacketError(
                    QStringLiteral("record %1 has a bad null flag").arg(r + 1));
            if (flag == 0)
                continue;
            const FieldType type = fields[f].type;
            if (type != FieldType::String) {
                in.skip(fixedSize(type));
                continue;
            }
            const QByteArrayView text = in.take(qsizetype(in.read<quint32>()));
            // For invalid bytes this is an upper bound, which is enough for reserving.
            const std::size_t units = Utf8Text::utf16Length(text);
            shape.utf16PerField[std::size_t(f)] += units;
            shape.longestText = std::max(shape.longestText, units);
        }
    }
    // Trailing bytes are caught here in the first pass, before anything is decoded.
    if (in.left() != 0)
        throw DamagedPacketError(QStringLiteral("there are bytes after the last record"));
    return shape;
}

QVariant readValue(ByteCursor &in, FieldType type, quint32 record)
{
    const auto outOfRange = [record] {
        return DamagedPacketError(
            QStringLiteral("record %1 holds a value out of range").arg(record + 1));
    };
    switch (type) {
    case FieldType::String:
        // Strings are read by readRecords, so this path ends in the throw below.
        break;
    case FieldType::Integer:
        return QVariant::fromValue(in.read<qint64>());
    case FieldType::Float: {
        // The bits are copied into a double unchanged, so any pattern, NaN included, is accepted.
        const quint64 bits = in.read<quint64>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case FieldType::Boolean: {
        const quint8 b = in.read<quint8>();
        if (b > 1)
            throw outOfRange();
        return b == 1;
    }
    case FieldType::Date: {
        // A Julian day outside QDate's range gives an invalid date, which is treated as damage.
        const QDate date = QDate::fromJulianDay(in.read<qint64>());
        if (!date.isValid())
            throw outOfRange();
        return date;
    }
    case FieldType::Time: {
        const quint32 msecs = in.read<quint32>();
        // 86399999 is 23:59:59.999; 86400000 and above are refused.
        if (msecs >= kMsecsPerDay)
            throw outOfRange();
        return QTime::fromMSecsSinceStartOfDay(int(msecs));
    }
    case FieldType::DateTime: {
        const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(in.read<qint64>(), Qt::UTC);
        if (!dateTime.isValid())
            throw outOfRange();
        return dateTime;
    }
    }
    throw outOfRange();
}

void readRecords(ByteCursor &in, TableData &table, quint32 count, const RecordsShape &shape,
                 const Layout &layout)
{
    const FieldDefs &fields = table.fields();
    // The table is reserved by the largest per-field text total, matching how toTable reserves by
    // its larger column.
    std::size_t mostChars = 0;
    for (std::size_t chars : shape.utf16PerField)
        mostChars = std::max(mostChars, chars);
    table.reserve(count, mostChars);
    // The buffer holds the longest text plus one, so it always has storage. decode cannot overrun
    // it because utf16Length bounds what decode writes.
    std::vector<char16_t> scratch(shape.longestText + 1);
    for (quint32 r = 0; r < count; ++r) {
        const RecordId id = table.appendRecord();
        for (int f = 0; f < fields.size(); ++f) {
            if (in.read<quint8>() == 0)
                continue;
            const FieldType type = fields[f].type;
            if (type == FieldType::String) {
                const QByteArrayView bytes = in.take(qsizetype(in.read<quint32>()));
                // Version 1 text must be strict UTF-8, while version 2 may carry lone surrogates
                // encoded as three-byte sequences.
                const qsizetype units = Utf8Text::decode(bytes, scratch.data(), layout.surrogates);
                if (units < 0)
                    throw DamagedPacketError(
                        QStringLiteral("record %1 holds text that is not valid UTF-8").arg(r + 1));
                table.setText(id, f, QStringView(scratch.data(), units));
            } else if (!table.setValue(id, f, readValue(in, type, r))) {
                throw DamagedPacketError(QStringLiteral("record %1 holds a bad value").arg(r + 1));
            }
        }
    }
}

template <typename T> void appendLittleEndian(BlockOutput &out, T value)
{
    // Space is requested first, the value is written in place, and the kept length ends just after
    // it.
    char *p = out.room(qsizetype(sizeof(T)));
    qToLittleEndian(value, p);
    out.keep(p + sizeof(T));
}

// A text's length and its UTF-8, converted straight from the field's characters.
void appendText(BlockOutput &out, QStringView text, char flag = 0)
{
    // The space requested covers an optional flag, the 4-byte length and the worst case of three
    // UTF-8 bytes per UTF-16 unit.
    char *p = out.room(1 + 4 + 3 * text.size());
    // A flag of 0 means no flag byte at all, which is how field names are written.
    const qsizetype flagSize = flag ? 1 : 0;
    if (flag)
        *p = flag;
    char *bytes = p + flagSize + 4;
    char *end = Utf8Text::encode(text, bytes, Utf8Text::Surrogates::Kept);
    // The length is filled in after encoding, since only then is it known. For example, "ä"
    // encodes to 2 bytes, so 2 is written.
    qToLittleEndian(quint32(end - bytes), p + flagSize);
    out.keep(end);
}

// Writes one non-null value after its flag; false, writing nothing, when the value cannot
// be held (an invalid date), which the caller writes as null.
bool appendValue(BlockOutput &out, const TableData &table, RecordId id, int field)
{
    const FieldType type = table.fields()[field].type;
    if (type == FieldType::String) {
        // Strings go directly from the table's text without a QVariant and always have a flag of
        // 1.
        appendText(out, table.text(id, field), char(1));
        return true;
    }
    const QVariant value = table.value(id, field);
    switch (type) {
    // Handled above; listed only to complete the switch.
    case FieldType::String:
        break;
    case FieldType::Integer:
        out.append(char(1));
        appendLittleEndian<qint64>(out, value.toLongLong());
        return true;
    case FieldType::Float: {
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        out.append(char(1));
        appendLittleEndian<quint64>(out, bits);
        return true;
    }
    case FieldType::Boolean:
        out.append(char(1));
        out.append(char(value.toBool() ? 1 : 0));
        return true;
    case FieldType::Date: {
        const QDate date = value.toDate();
        // An invalid date returns before the flag is written, so the caller can still write a null
        // flag in its place.
        if (!date.isValid())
            return false;
        out.append(char(1));
        appendLittleEndian<qint64>(out, date.toJulianDay());
        return true;
    }
    case FieldType::Time: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return false;
        out.append(char(1));
        appendLittleEndian<quint32>(out, quint32(time.msecsSinceStartOfDay()));
        return true;
    }
    case FieldType::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            return false;
        out.append(char(1));
        // Milliseconds since the epoch, which read converts back as UTC.
        appendLittleEndian<qint64>(out, dateTime.toMSecsSinceEpoch());
        return true;
    }
    }
    return false;
}

} // namespace

bool BinaryPacket::hasMagic(QByteArrayView bytes)
{
    // Input shorter than the magic is never a match.
    return bytes.size() >= qsizetype(sizeof kMagic) &&
           std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

TableData BinaryPacket::read(const ByteSource &source)
{
    return read(source.readAll());
}

TableData BinaryPacket::read(QByteArrayView bytes)
{
    // An input without the magic is reported as an unknown packet with a plain Error, not as a
    // damaged one.
    if (!hasMagic(bytes))
        throw Error(DamagedPacketError::unknownPacketText());
    // The magic (8 bytes), the version (4) and the checksum (4) make at least 16 bytes before the
    // version can be read.
    if (bytes.size() < qsizetype(sizeof kMagic) + 4 + kCrcSize)
        throw DamagedPacketError(QStringLiteral("the file ends too early"));
    const quint32 version = qFromLittleEndian<quint32>(bytes.data() + sizeof kMagic);
    if (version < kFirstVersion || version > kVersion)
        throw DamagedPacketError(
            QStringLiteral("version %1 of the binary form is not known").arg(version));
    // The checksum covers everything before the trailer, the magic and version included.
    const QByteArrayView body = bytes.first(bytes.size() - kCrcSize);
    if (crcOf(body) != qFromLittleEndian<quint32>(bytes.data() + body.size()))
        throw DamagedPacketError(QStringLiteral("its checksum does not match"));

    const Layout layout = Layout::of(version);
    // Field parsing starts after the magic and the version.
    ByteCursor in(body.sliced(sizeof kMagic + 4));
    TableData table(readFields(in, layout));
    const quint32 count = in.read<quint32>();
    // Each record holds at least one null flag per field.
    if (count > quint64(in.left()) / quint64(table.fieldCount()))
        throw DamagedPacketError(QStringLiteral("a length reaches beyond the end of the file"));
    // The first pass works on a copy of the cursor, so in still points to the first record for the
    // second pass.
    const RecordsShape shape = measureRecords(in, table.fields(), count);
    readRecords(in, table, count, shape, layout);
    return table;
}

QByteArray BinaryPacket::write(const TableData &table)
{
    return BlockOutput::collect([&table](const BlockOutput::Sink &sink) { write(table, sink); });
}

void BinaryPacket::write(const TableData &table, const BlockOutput::Sink &sink)
{
    // The checksum follows the blocks on their way to the sink.
    quint32 crc = quint32(crc32_z(0, nullptr, 0));
    // Each block is folded into the CRC before it is passed to the sink, so the checksum covers
    // exactly the bytes sent.
    BlockOutput out([&](QByteArrayView block) {
        crc = quint32(
            crc32_z(crc, reinterpret_cast<const Bytef *>(block.data()), std::size_t(block.size())));
        sink(block);
    });
    out.append(QByteArrayView(kMagic, sizeof kMagic));
    appendLittleEndian<quint32>(out, kVersion);
    appendLittleEndian<quint32>(out, quint32(table.fieldCount()));
    for (const FieldDef &field : table.fields()) {
        // Field names are written without a flag byte.
        appendText(out, field.name);
        out.append(char(typeCode(field)));
        // A negative width is written as 0.
        appendLittleEndian<quint32>(out, quint32(std::max(field.width, 0)));
    }
    // The count includes only live records, matching the deleted records skipped below.
    appendLittleEndian<quint32>(out, table.liveCount());
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (table.isDeleted(id))
            continue;
        for (int f = 0; f < table.fieldCount(); ++f) {
            // A null value, or one that appendValue cannot hold, is written as a 0 flag with no
            // value bytes.
            if (table.isNull(id, f) || !appendValue(out, table, id, f))
                out.append(char(0));
        }
    }
    // The flush sends the last block through the CRC before the trailer is built. The trailer goes
    // directly to the sink, so it is not folded into its own checksum.
    out.flush();
    char trailer[kCrcSize];
    qToLittleEndian(crc, trailer);
    sink(QByteArrayView(trailer, kCrcSize));
}

} // namespace sorvane::forms::packet
