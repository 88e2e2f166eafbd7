#pragma once

#include "dataset/forms/packet/PacketRows.h"

#include <QByteArray>
#include <optional>

namespace sorvane::forms::packet {

/// A quick reader, with pugixml, for a slice of an XML packet's rows written the plain way the
/// packet's writer writes most of them: blanks and "<ROW …/>" elements whose attributes name
/// fields, each once, and whose values are valid UTF-8 without a reference, a "<" or a
/// control character. The caller gives it only slices of UTF-8 documents whose field names
/// are plain (see PacketRows::namesArePlain), so any name it matches is one expat reads alike.
///
/// Whatever it does not take is left to the full reader, which reads the slice again and
/// names the damage, if any: so this reader refuses a slice on any doubt, and whatever it
/// takes the full reader reads to the same rows.
class PlainRows {
public:
    /// The rows of the slice, or nothing when it is not plain. The slice's bytes are used
    /// as room for the parse and left changed.
    static std::optional<PacketRows> read(QByteArray &slice, const PacketRows &sameFields);
};

} // namespace sorvane::forms::packet
