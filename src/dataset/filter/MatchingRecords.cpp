#include "dataset/filter/MatchingRecords.h"

#include "dataset/ParallelWork.h"
#include "dataset/filter/FilterCondition.h"

namespace sorvane::filter {

MatchingRecords::MatchingRecords(const FilterCondition &condition, const TableData &table)
    : m_words((std::size_t(table.idCount()) + 63) / 64)
{
    // A condition holds no state that evaluation changes, so its parts may run at once; each
    // starts at a multiple of 64 and so writes whole words of its own.
    ParallelWork::overRange(
        table.idCount(),
        [&](std::size_t from, std::size_t to) {
            condition.markMatching(table, RecordId(from), RecordId(to), m_words.data());
        },
        64);
}

} // namespace sorvane::filter
