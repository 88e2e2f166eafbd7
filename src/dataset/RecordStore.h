#pragma once

#include "dataset/Change.h"
#include "dataset/Index.h"
#include "dataset/TableData.h"

#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sorvane {

namespace filter {
class FilterCondition;
}

/// The records of one open table and every order over them: the file order (new records
/// stand where they were inserted), the indexes built so far, one of which may be the
/// selected order, and the view: the selected order restricted to the filter. It is the only
/// code that changes them: an insert, update or remove checks the unique keys once, keeps
/// every order and the view sorted and returns the Change it made.
///
/// Whoever shows the view hears of each change before it is made: the operations take a
/// callback that gets the Change once its positions are known and the record holds its new
/// values, while every order and the view still stand as before. A change that fails throws
/// before that call and leaves everything as it was.
class RecordStore {
public:
    /// No record is before another: a new record goes to the end of the file order.
    static constexpr RecordId kNoRecord = 0xFFFFFFFEu;
    /// Hears of a change of the view before the view makes it.
    using Announce = std::function<void(const Change &)>;
    /// Hears that the view is about to be arranged anew (a new order or filter).
    using Relayout = std::function<void()>;

    RecordStore() = default;
    /// Takes a loaded table; its live records in id order are the file order.
    explicit RecordStore(TableData table);
    ~RecordStore();
    RecordStore(RecordStore &&) noexcept;
    RecordStore &operator=(RecordStore &&) noexcept;

    const TableData &table() const { return m_table; }
    const std::vector<RecordId> &fileOrder() const { return m_fileOrder; }

    /// Makes the index of a definition the selected order, building it unless an index of
    /// that name is built already; none selects the file order. A field-list index (one
    /// without a name) lasts only while it is selected. A failure (a field the table lacks,
    /// a unique key held twice) throws and leaves the order as it was; `relayout` is called
    /// once the new order is ready, before the view changes.
    void selectOrder(const std::optional<IndexDefinition> &definition, const QString &dataSetName,
                     const Relayout &relayout = {});
    /// The selected index; none for the file order.
    const Index *order() const { return m_order; }
    /// The records in the selected order.
    const std::vector<RecordId> &orderedIds() const
    {
        return m_order ? m_order->ids() : m_fileOrder;
    }

    /// Restricts the view to the records a condition keeps (none: every record). The
    /// condition is evaluated over the table before `relayout` is called.
    void setFilter(std::shared_ptr<const filter::FilterCondition> condition,
                   const Relayout &relayout = {});
    /// The records of the selected order that pass the filter: that order itself when no
    /// filter is set.
    const std::vector<RecordId> &view() const { return m_condition ? m_filtered : orderedIds(); }
    /// Where a stored record stands in the view; Change::kNowhere when the filter drops it.
    std::size_t viewPosition(RecordId id) const;

    /// Stores a new record with one value per field (null where the QVariant is null)
    /// before `before` in the file order (at its end for kNoRecord). A unique key that
    /// another record holds throws the key-violation error and changes nothing.
    Change insert(const QVector<QVariant> &values, RecordId before = kNoRecord,
                  const Announce &announce = {});
    /// Replaces the values of a stored record; its unique keys are checked as by insert().
    Change update(RecordId id, const QVector<QVariant> &values, const Announce &announce = {});
    /// As update(), without the record's positions in the view when that is the file order
    /// (from and to stay kNowhere): for changes that no view follows, the replay of a journal
    /// before the orders are built, where finding a position in the file order would cost a
    /// search.
    Change replace(RecordId id, const QVector<QVariant> &values);
    /// Removes a stored record; its values are kept, so that restore() can bring it back.
    Change remove(RecordId id, const Announce &announce = {});
    /// Brings a removed record back at a place of the file order; its unique keys are checked
    /// as by insert().
    Change restore(RecordId id, std::size_t filePosition, const Announce &announce = {});

private:
    /// Where a record stands in each index, in the file order and in the view, or where it
    /// is to stand; kNowhere where it is not.
    struct Places {
        std::vector<std::size_t> indexes;
        std::size_t file = Change::kNowhere;
        std::size_t view = Change::kNowhere;
    };

    void checkUniqueKeys(RecordId id, const QVector<QVariant> &values) const;
    QVector<QVariant> valuesOf(RecordId id) const;
    bool passes(RecordId id) const;
    /// Nowhere in every sequence.
    Places nowhere() const;
    /// Where a live record stands by the values it holds. The file position is looked for
    /// only when `withFile` or the view needs it, the view's only when `withView`.
    Places placesNow(RecordId id, bool withFile, bool withView) const;
    /// As the public one, with the record's file position known (needed for the file order).
    std::size_t viewPosition(RecordId id, std::size_t filePosition) const;
    /// Where a record belongs by the values it holds now, each position counting its
    /// sequence without the record's entry at `now`.
    Places placesFor(RecordId id, const Places &now, std::size_t filePosition) const;
    /// Tells `announce`, then moves the record's entries from one set of places to another.
    void move(Change &change, const Places &from, const Places &to, const Announce &announce);
    Change changeValues(RecordId id, const QVector<QVariant> &values, bool placeInFileOrder,
                        const Announce &announce);
    /// Writes the values; a text longer than its field's width widens the field.
    void storeValues(RecordId id, const QVector<QVariant> &values);
    std::size_t fileOrderPosition(RecordId id) const;
    /// The view taken anew from the selected order and a condition, which the store keeps.
    void rebuildView(std::shared_ptr<const filter::FilterCondition> condition,
                     const Relayout &relayout);

    TableData m_table;
    std::vector<RecordId> m_fileOrder;
    /// Where records inserted or restored since the load were placed in the file order: they
    /// stand far from their ids.
    std::unordered_map<RecordId, std::size_t> m_placedAt;
    std::vector<std::unique_ptr<Index>> m_indexes;
    Index *m_order = nullptr;
    std::shared_ptr<const filter::FilterCondition> m_condition;
    /// With a filter: the records of the selected order that pass it.
    std::vector<RecordId> m_filtered;
    /// With a filter over the file order: the file position of each entry of m_filtered,
    /// so that a record's place in the view is found by a binary search.
    std::vector<std::size_t> m_filteredFilePositions;
};

} // namespace sorvane
