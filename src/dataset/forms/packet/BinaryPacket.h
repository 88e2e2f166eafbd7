#pragma once

#include "dataset/TableData.h"
#include "system/BlockOutput.h"

#include <QByteArray>
#include <QByteArrayView>

namespace sorvane {
class ByteSource;
}

namespace sorvane::forms::packet {

/// The binary data packet, little-endian throughout:
///
///   magic       8 bytes "SRVDICT\0"
///   version     u32, 2 (1 is still read: no lone surrogates, no types 7 and 8)
///   fieldCount  u32, at least 1
///   per field   name (u32 byte length + UTF-8, not empty, unique without regard to case),
///               type (u8: 0 text, 1 integer, 2 float, 3 boolean, 4 date, 5 time,
///               6 date-time, 7 integer declared with 4 bytes, 8 integer declared with
///               2 bytes), width (u32, at most 2^31 − 1)
///   recordCount u32
///   per record, per field: u8 flag (0 null, 1 value), then for a value
///               text: u32 byte length + UTF-8 in which a lone surrogate is kept as the
///               three bytes of its code point (Utf8Text::Surrogates::Kept), so any
///               UTF-16 text comes back as it was; integer (all three): i64;
///               float: IEEE double;
///               boolean: u8 0 or 1; date: i64 Julian day; time: u32 msecs since
///               midnight; date-time: i64 msecs since 1970-01-01T00:00Z
///   crc         u32 CRC-32 (the zlib polynomial) of every byte before it
///
/// Every count and length is checked against the bytes that are left before anything is
/// reserved, so no input can make the reader allocate more than the file justifies.
class BinaryPacket {
public:
    static bool hasMagic(QByteArrayView bytes);
    /// Throws DamagedPacketError for anything but a whole, intact packet.
    static TableData read(QByteArrayView bytes);
    /// As read(bytes), from all of the source's bytes: the checksum covers every one.
    static TableData read(const ByteSource &source);
    static QByteArray write(const TableData &table);
    /// Writes the packet in blocks to sink, the checksum computed on the way.
    static void write(const TableData &table, const BlockOutput::Sink &sink);
};

} // namespace sorvane::forms::packet
