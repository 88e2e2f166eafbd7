#pragma once

#include "dataset/TableData.h"

#include <cstdint>
#include <vector>

namespace sorvane {

/// A record with the 64-bit collation prefix of its key.
/// Packed to 12 bytes: at a million records the sort's working copies are the peak of the
/// dataset's memory while an index is built.
#pragma pack(push, 4)
struct PrefixEntry {
    std::uint64_t prefix;
    RecordId id;
};
#pragma pack(pop)
static_assert(sizeof(PrefixEntry) == 12);

/// Sorts records by prefix, then by id: a radix sort on the prefix's bytes, most significant
/// first, that hands parts too small to split further to a comparison sort. A large table's
/// parts are sorted at the same time.
class PrefixSort {
public:
    static void sort(std::vector<PrefixEntry> &entries);
};

} // namespace sorvane
