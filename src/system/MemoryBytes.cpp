/*
 * MemoryBytes reads copy straight out of the held array.
 */
#include "system/MemoryBytes.h"

#include <cstring>

namespace sorvane {

void MemoryBytes::read(qint64 offset, char *out, qint64 length) const
{
    // The range is checked only in debug builds.
    Q_ASSERT(offset >= 0 && length >= 0 && offset + length <= size());
    std::memcpy(out, m_bytes.constData() + offset, std::size_t(length));
}

} // namespace sorvane
