#pragma once

#include "dataset/TableData.h"

#include <QVariant>
#include <QVector>
#include <cstddef>
#include <limits>

namespace sorvane {

/// What one insert, update, remove or restore of a RecordStore did: the record, where it
/// stood before and stands after in the store's view (its selected order, the file order when
/// no index is selected, restricted to its filter), its place in the file order, and for an update
/// the values it held and holds. A restore brings a removed record back and is told as an
/// insertion.
struct Change {
    enum class Kind { Insert, Update, Remove };
    /// The position of a record that is not in the view: before an insertion, after a removal,
    /// and wherever the filter drops it.
    static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();

    Change() = default;
    Change(Kind kind, RecordId id, std::size_t from = kNowhere, std::size_t to = kNowhere)
        : kind(kind), id(id), from(from), to(to)
    {
    }

    Kind kind = Kind::Update;
    RecordId id = 0;
    std::size_t from = kNowhere;
    std::size_t to = kNowhere;
    /// Where an inserted or removed record stands (stood) in the file order.
    std::size_t filePosition = kNowhere;
    QVector<QVariant> before;
    QVector<QVariant> after;
};

} // namespace sorvane
