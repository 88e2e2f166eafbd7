#pragma once

#include "dataset/TableData.h"
#include "system/BlockOutput.h"

#include <QByteArray>
#include <QString>

namespace sorvane {
class ByteSource;
}

namespace sorvane::packet {

/// The two forms of a data packet on disk, each an entry of the registry of file forms.
enum class PacketForm { Binary, Xml };

/// The form written for a file name: XML when its extension is ".xml" in any case, binary
/// for every other name.
PacketForm formForFileName(const QString &fileName);

/// Reads a packet of either form, told by its content. A damaged or unknown packet throws
/// sorvane::Error with a clear text; nothing is half-read.
TableData readPacket(const QByteArray &bytes);
/// As readPacket(bytes), from a source that a form's reader takes piece by piece where it
/// can (the XML form), so that the bytes and the table are not held at once.
TableData readPacket(const ByteSource &source);

/// The form of the bytes, or throws as readPacket() does for an unknown packet.
PacketForm detectForm(const QByteArray &bytes);

/// Writes the live (not deleted) records in id order.
QByteArray writePacket(const TableData &table, PacketForm form);
/// The same in blocks to a sink, so that a large table is written without a copy of it all.
void writePacket(const TableData &table, PacketForm form, const BlockOutput::Sink &sink);

} // namespace sorvane::packet
