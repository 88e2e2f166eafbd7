#pragma once

#include "dataset/TableData.h"

#include <cstdint>
#include <vector>

namespace sorvane::filter {

class FilterCondition;

/// The records of a table that a filter condition keeps, one bit per record id. The
/// condition is evaluated in id order, which reads each text arena from front to back
/// instead of jumping about it as a walk in an index's order does; a large table is split
/// into parts that are evaluated at the same time.
class MatchingRecords {
public:
    MatchingRecords(const FilterCondition &condition, const TableData &table);

    bool contains(RecordId id) const { return (m_words[id / 64] >> (id % 64)) & 1u; }

private:
    std::vector<std::uint64_t> m_words;
};

} // namespace sorvane::filter
