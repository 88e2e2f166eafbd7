#pragma once

#include "dataset/TableData.h"

#include <cstddef>
#include <limits>

namespace sorvane {

/// What one insert, update or remove of a RecordStore did: the record, and where it stood
/// before and stands after in the store's selected order (the file order when no index is
/// selected).
struct Change {
    enum class Kind { Insert, Update, Remove };
    /// The position of a record that is not in the order: before an insertion, after a removal.
    static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();

    Kind kind = Kind::Update;
    RecordId id = 0;
    std::size_t from = kNowhere;
    std::size_t to = kNowhere;
};

} // namespace sorvane
