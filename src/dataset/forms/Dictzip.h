#pragma once

#include <QByteArray>

namespace sorvane::forms {

/// gzip files as the dictionary servers read them. A dictzip file is a gzip file whose
/// header carries a random-access table in an extra field (subfield "RA": version 1, the
/// uncompressed chunk length, the chunk count and each chunk's compressed size, all 16-bit
/// little-endian); every chunk ends in a full flush, so a reader can inflate any chunk on
/// its own. Ordinary gzip readers ignore the table.
class Dictzip {
public:
    /// The uncompressed length of every chunk but the last: small enough that a chunk's
    /// compressed size, even of data that does not compress, fits into 16 bits.
    static constexpr int kChunkLength = 58315;

    /// The data as a dictzip file; throws sorvane::Error for data too large for the table.
    static QByteArray compress(const QByteArray &data);
    /// A gzip (or dictzip) file inflated whole; throws sorvane::Error for damaged data.
    static QByteArray inflate(const QByteArray &compressed);
};

} // namespace sorvane::forms
