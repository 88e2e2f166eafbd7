#include "dataset/filter/MatchingRecords.h"

#include "dataset/ParallelWork.h"
#include "dataset/filter/FilterCondition.h"

#include <algorithm>

namespace sorvane::filter {

MatchingRecords::MatchingRecords(const FilterCondition &condition, const TableData &table)
    : m_words((std::size_t(table.idCount()) + 63) / 64)
{
    // A condition holds no state that evaluation changes, so its parts may run at once; each
    // writes whole words of its own.
    ParallelWork::overRange(
        table.idCount(),
        [&](std::size_t from, std::size_t to) {
            evaluate(condition, table, RecordId(from), RecordId(to));
        },
        64);
}

void MatchingRecords::evaluate(const FilterCondition &condition, const TableData &table,
                               RecordId from, RecordId to)
{
    // A part starts at a multiple of 64, so it fills whole words.
    for (RecordId first = from; first < to; first += 64) {
        std::uint64_t word = 0;
        const RecordId end = std::min(to, first + 64);
        for (RecordId id = first; id < end; ++id) {
            if (condition.matches(table, id))
                word |= std::uint64_t(1) << (id - first);
        }
        m_words[first / 64] = word;
    }
}

} // namespace sorvane::filter
