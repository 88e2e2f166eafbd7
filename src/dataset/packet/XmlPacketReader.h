#pragma once

#include "dataset/TableData.h"

#include <QByteArrayView>

namespace sorvane::packet {

/// Reads the XML data packet (see XmlPacket) with expat as it parses: no document tree is
/// built, and each value goes from the document's UTF-8 straight into its field's arena.
///
/// The encoding: a byte-order mark decides; else a declared encoding is honoured; without
/// one, valid UTF-8 is UTF-8 and anything else Windows-1251. A document type declaration
/// is refused, so no entity of any kind is ever expanded.
class XmlPacketReader {
public:
    /// Throws DamagedPacketError for anything but a whole, well-formed packet.
    static TableData read(QByteArrayView bytes);
};

} // namespace sorvane::packet
