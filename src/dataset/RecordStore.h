#pragma once

#include "dataset/Change.h"
#include "dataset/Index.h"
#include "dataset/TableData.h"

#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

/// The records of one open table and every order over them: the file order (new records
/// stand where they were inserted) and the indexes built so far, one of which may be the
/// selected order. It is the only code that changes them: an insert, update or remove checks
/// the unique keys once, keeps every order sorted and returns the Change it made.
class RecordStore {
public:
    /// No record is before another: a new record goes to the end of the file order.
    static constexpr RecordId kNoRecord = 0xFFFFFFFEu;

    RecordStore() = default;
    /// Takes a loaded table; its live records in id order are the file order.
    explicit RecordStore(TableData table);

    const TableData &table() const { return m_table; }
    const std::vector<RecordId> &fileOrder() const { return m_fileOrder; }

    /// Makes the index of a definition the selected order, building it unless an index of
    /// that name is built already; none selects the file order. A field-list index (one
    /// without a name) lasts only while it is selected. A failure (a field the table lacks,
    /// a unique key held twice) throws and leaves the order as it was.
    void selectOrder(const std::optional<IndexDefinition> &definition, const QString &dataSetName);
    /// The selected index; none for the file order.
    const Index *order() const { return m_order; }
    /// The records in the selected order.
    const std::vector<RecordId> &orderedIds() const
    {
        return m_order ? m_order->ids() : m_fileOrder;
    }

    /// Stores a new record with one value per field (null where the QVariant is null)
    /// before `before` in the file order (at its end for kNoRecord). A unique key that
    /// another record holds throws the key-violation error and changes nothing.
    Change insert(const QVector<QVariant> &values, RecordId before = kNoRecord);
    /// Replaces the values of a stored record; its unique keys are checked as by insert().
    Change update(RecordId id, const QVector<QVariant> &values);
    /// As update(), without the record's positions in the selected order (from and to stay
    /// kNowhere): for changes that no view follows, the replay of a journal before the
    /// orders are built, where finding a position in the file order would cost a search.
    Change replace(RecordId id, const QVector<QVariant> &values);
    /// Removes a stored record; its values are kept, so that restore() can bring it back.
    Change remove(RecordId id);
    /// Brings a removed record back at a place of the file order; its unique keys are checked
    /// as by insert().
    Change restore(RecordId id, std::size_t filePosition);

private:
    void checkUniqueKeys(RecordId id, const QVector<QVariant> &values) const;
    QVector<QVariant> valuesOf(RecordId id) const;
    /// Puts a stored record into every index; returns its position in the selected one.
    std::size_t placeInIndexes(RecordId id);
    /// Writes the values; a text longer than its field's width widens the field.
    void storeValues(RecordId id, const QVector<QVariant> &values);
    std::size_t fileOrderPosition(RecordId id) const;

    TableData m_table;
    std::vector<RecordId> m_fileOrder;
    std::vector<std::unique_ptr<Index>> m_indexes;
    Index *m_order = nullptr;
};

} // namespace sorvane
