#include "dataset/filter/EvaluationScratch.h"

#include <algorithm>

namespace sorvane::filter {

namespace {

// Words of a dictionary are short: one block holds the texts of many records' conditions.
constexpr qsizetype kBlockUnits = 4096;

} // namespace

char16_t *EvaluationScratch::take(qsizetype units)
{
    while (m_block < m_blocks.size() && m_blocks[m_block].size - m_used < units) {
        ++m_block;
        m_used = 0;
    }
    if (m_block == m_blocks.size()) {
        const qsizetype size = std::max(units, kBlockUnits);
        m_blocks.push_back({std::make_unique<char16_t[]>(std::size_t(size)), size});
        m_used = 0;
    }
    char16_t *room = m_blocks[m_block].chars.get() + m_used;
    m_used += units;
    return room;
}

QStringView EvaluationScratch::copy(QStringView text)
{
    char16_t *room = take(text.size());
    std::copy(text.utf16(), text.utf16() + text.size(), room);
    return QStringView(room, text.size());
}

} // namespace sorvane::filter
