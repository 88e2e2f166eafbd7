#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace sorvane {

/// Bytes that a reader takes piece by piece where it needs them: a file, so that its bytes
/// and what is made of them are not held at the same time, or bytes already in memory.
/// Several threads may read at once, each its own range.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual qint64 size() const = 0;
    /// Copies length bytes from offset into out; offset + length must not pass size().
    /// Throws sorvane::Error when they cannot be read as they were when the source was made.
    virtual void read(qint64 offset, char *out, qint64 length) const = 0;

    /// Up to length bytes from offset, fewer at the end.
    QByteArray bytesAt(qint64 offset, qint64 length) const;
    /// All bytes, for a reader that needs them at once.
    virtual QByteArray readAll() const { return bytesAt(0, size()); }
};

} // namespace sorvane
