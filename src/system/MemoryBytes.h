#pragma once

#include "system/ByteSource.h"

namespace sorvane {

/// Bytes already in memory as a source: what a reader of files reads from a test, the
/// standard input or a transcoded document.
class MemoryBytes : public ByteSource {
public:
    explicit MemoryBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 size() const override { return m_bytes.size(); }
    void read(qint64 offset, char *out, qint64 length) const override;
    QByteArray readAll() const override { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace sorvane
