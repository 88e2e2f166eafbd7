/*
 * Implements bytesAt() on top of each source's size() and read().
 */
#include "system/ByteSource.h"

#include <algorithm>

namespace sorvane {

QByteArray ByteSource::bytesAt(qint64 offset, qint64 length) const
{
    // Clamps to what remains: offset 90, length 20, size 100 reads 10.
    length = std::max<qint64>(0, std::min(length, size() - offset));
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    read(offset, bytes.data(), length);
    return bytes;
}

} // namespace sorvane
