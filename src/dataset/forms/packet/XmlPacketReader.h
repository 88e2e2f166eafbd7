#pragma once

#include "dataset/TableData.h"

namespace sorvane {
class ByteSource;
}

namespace sorvane::forms::packet {

/// Reads the XML data packet (see XmlPacket) as it parses: the document is read from its
/// source piece by piece, no tree of the whole document is built, and each value goes from
/// the document's UTF-8 straight into its field's arena. expat reads the head of a large
/// document; its rows are read in slices over the cores (ParallelWork), each slice written
/// the plain way the writer writes by a quick reader (PlainRows) and any other by expat, so
/// expat alone judges what is damaged and names it.
///
/// The encoding: a byte-order mark decides; else a declared encoding is honoured; without
/// one, valid UTF-8 is UTF-8 and anything else Windows-1251. A document type declaration
/// is refused, so no entity of any kind is ever expanded. Only a document in an encoding
/// expat does not read itself (other than UTF-8, UTF-16 and Windows-1251) is read whole and
/// transcoded first.
class XmlPacketReader {
public:
    /// How the document is read: the bytes each parser takes at a time, the least document
    /// that is read in slices, and the least bytes of rows in a slice. The table read never
    /// depends on them; the fuzz target makes them small to try every path on small
    /// documents.
    struct Pieces {
        qint64 size = qint64(1) << 16;
        qint64 leastToSplit = qint64(1) << 20;
        qint64 slice = qint64(1) << 17;
    };

    /// Throws DamagedPacketError for anything but a whole, well-formed packet, and the
    /// source's error when it cannot be read.
    static TableData read(const ByteSource &source);
    static TableData read(const ByteSource &source, const Pieces &pieces);
};

} // namespace sorvane::forms::packet
