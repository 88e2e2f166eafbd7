// Any bytes given to the XML packet reader end in a table or one sorvane::Error, and the
// same table, or an error too, whether the document is read in large pieces by one parser or
// in small pieces and small slices of rows over the cores, most slices by the quick reader.
// (expat may name a fault of the markup otherwise when it gets the bytes in other pieces, so
// the texts are not compared.)

#include "dataset/forms/FormRegistry.h"
#include "dataset/forms/packet/XmlPacket.h"
#include "dataset/forms/packet/XmlPacketReader.h"
#include "system/Error.h"
#include "system/MemoryBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The table as a binary packet, which holds all of it, or nothing for an error.
QByteArray outcomeOf(const sorvane::MemoryBytes &source,
                     const sorvane::forms::packet::XmlPacketReader::Pieces &pieces)
{
    try {
        return sorvane::forms::FormRegistry::binary().write(
            sorvane::forms::packet::XmlPacketReader::read(source, pieces));
    } catch (const sorvane::Error &) {
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const sorvane::TableData table = sorvane::forms::packet::XmlPacket::read(bytes);
        // A table that was read is written in both forms and read back.
        sorvane::forms::FormRegistry::readPacket(
            sorvane::forms::FormRegistry::binary().write(table));
        sorvane::forms::FormRegistry::readPacket(sorvane::forms::FormRegistry::xml().write(table));
    } catch (const sorvane::Error &) {
    }
    // The first byte chooses the piece size, the second the slice size; every document is
    // split where it can be.
    const sorvane::MemoryBytes source(bytes);
    const qint64 piece = size > 0 ? 1 + data[0] % 32 : 1;
    const qint64 slice = size > 1 ? 1 + data[1] % 64 : 1;
    if (outcomeOf(source, {}) != outcomeOf(source, {piece, 0, slice}))
        std::abort();
    return 0;
}
