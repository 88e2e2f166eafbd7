/*
 * Buffers a writer's output one block at a time: room() returns space in the current block,
 * makeRoom() sends the filled part to the sink before it grows the block, and collect() joins
 * every block a writer sends into one array.
 */
#include "system/BlockOutput.h"

namespace sorvane {

BlockOutput::BlockOutput(Sink sink)
    : m_sink(std::move(sink)), m_block(new char[std::size_t(kBlockSize)]),
      m_position(m_block.get()), m_end(m_block.get() + kBlockSize)
{
}

void BlockOutput::flush()
{
    const qsizetype used = m_position - m_block.get();
    if (used > 0)
        m_sink(QByteArrayView(m_block.get(), used));
    m_position = m_block.get();
}

void BlockOutput::makeRoom(qsizetype size)
{
    // Flushing first leaves the block empty, so a replaced block loses no bytes that were not yet
    // sent.
    flush();
    // A single value longer than a block gets a block of its own size.
    if (m_end - m_position < size) {
        m_block.reset(new char[std::size_t(size)]);
        m_position = m_block.get();
        m_end = m_position + size;
    }
}

QByteArray BlockOutput::collect(const std::function<void(const Sink &)> &write)
{
    QByteArray bytes;
    write([&bytes](QByteArrayView block) { bytes.append(block); });
    return bytes;
}

} // namespace sorvane
