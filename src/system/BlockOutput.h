#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstring>
#include <functional>
#include <memory>

namespace sorvane {

/// Gathers what a writer produces into blocks and hands each full block to a sink, so that a
/// large file goes to the disk without all of its bytes being held at once. A writer asks for
/// room, writes there through a plain pointer and keeps what it wrote.
class BlockOutput {
public:
    /// Takes one block; it may throw, which ends the writing.
    using Sink = std::function<void(QByteArrayView block)>;

    static constexpr qsizetype kBlockSize = qsizetype(1) << 20;

    explicit BlockOutput(Sink sink);

    /// At least size free bytes at the returned position; keep() says how many were used.
    char *room(qsizetype size)
    {
        if (m_end - m_position < size)
            makeRoom(size);
        return m_position;
    }
    /// Keeps what was written into the room up to end.
    void keep(char *end) { m_position = end; }

    void append(QByteArrayView bytes)
    {
        char *out = room(bytes.size());
        std::memcpy(out, bytes.data(), std::size_t(bytes.size()));
        keep(out + bytes.size());
    }
    void append(char c)
    {
        char *out = room(1);
        *out = c;
        keep(out + 1);
    }

    /// Hands what was written so far to the sink. Nothing is handed on without it: a writer
    /// that fails half-way leaves the rest unwritten.
    void flush();

    /// What a writer produces, collected whole.
    static QByteArray collect(const std::function<void(const Sink &)> &write);

private:
    void makeRoom(qsizetype size);

    Sink m_sink;
    std::unique_ptr<char[]> m_block;
    char *m_position = nullptr;
    char *m_end = nullptr;
};

} // namespace sorvane
