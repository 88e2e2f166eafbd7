#include "dataset/RecordStore.h"

#include "system/Error.h"

#include <algorithm>

namespace sorvane {

RecordStore::RecordStore(TableData table) : m_table(std::move(table))
{
    m_fileOrder.reserve(m_table.liveCount());
    for (RecordId id = 0; id < m_table.idCount(); ++id) {
        if (!m_table.isDeleted(id))
            m_fileOrder.push_back(id);
    }
}

void RecordStore::selectOrder(const std::optional<IndexDefinition> &definition,
                              const QString &dataSetName)
{
    const auto sameName = [&](const std::unique_ptr<Index> &index) {
        return !index->definition().name.isEmpty() &&
               index->definition().name.compare(definition->name, Qt::CaseInsensitive) == 0;
    };
    Index *selected = nullptr;
    if (definition) {
        const auto built = definition->name.isEmpty()
                               ? m_indexes.end()
                               : std::find_if(m_indexes.begin(), m_indexes.end(), sameName);
        if (built != m_indexes.end()) {
            selected = built->get();
        } else {
            auto index = std::make_unique<Index>(*definition);
            index->build(m_table, m_fileOrder, dataSetName);
            selected = index.get();
            m_indexes.push_back(std::move(index));
        }
    }
    // A field-list index is not kept up to date once another order is selected.
    m_indexes.erase(std::remove_if(m_indexes.begin(), m_indexes.end(),
                                   [selected](const std::unique_ptr<Index> &index) {
                                       return index->definition().name.isEmpty() &&
                                              index.get() != selected;
                                   }),
                    m_indexes.end());
    m_order = selected;
}

void RecordStore::checkUniqueKeys(RecordId id, const QVector<QVariant> &values) const
{
    const RecordKey key{&m_table, id, &values};
    for (const auto &index : m_indexes) {
        if (index->conflict(key))
            throw Error(index->violationText(key));
    }
}

void RecordStore::storeValues(RecordId id, const QVector<QVariant> &values)
{
    for (int field = 0; field < m_table.fieldCount(); ++field) {
        if (m_table.value(id, field) == values[field])
            continue;
        // The caller converted every value to its field's type, so none is refused here.
        (void)m_table.setValue(id, field, values[field]);
        if (!values[field].isNull())
            m_table.widenToHold(field, id);
    }
}

std::size_t RecordStore::fileOrderPosition(RecordId id) const
{
    // The file order starts as the ids in order, and each insertion or removal before a
    // record moves it by one place, so a record stands near its id: the search goes outward
    // from there and finds it after a few steps, where a scan from the front would read half
    // of a million ids on average.
    const std::size_t size = m_fileOrder.size();
    if (size == 0)
        return 0;
    const std::size_t guess = std::min<std::size_t>(id, size - 1);
    for (std::size_t step = 0; step <= size; ++step) {
        const bool after = guess + step < size;
        const bool before = step > 0 && step <= guess;
        if (after && m_fileOrder[guess + step] == id)
            return guess + step;
        if (before && m_fileOrder[guess - step] == id)
            return guess - step;
        if (!after && !before)
            break;
    }
    return size;
}

QVector<QVariant> RecordStore::valuesOf(RecordId id) const
{
    QVector<QVariant> values(m_table.fieldCount());
    for (int field = 0; field < m_table.fieldCount(); ++field)
        values[field] = m_table.value(id, field);
    return values;
}

std::size_t RecordStore::placeInIndexes(RecordId id)
{
    std::size_t selected = Change::kNowhere;
    for (const auto &index : m_indexes) {
        const std::size_t at = index->insert(m_table, id);
        if (index.get() == m_order)
            selected = at;
    }
    return selected;
}

Change RecordStore::insert(const QVector<QVariant> &values, RecordId before)
{
    checkUniqueKeys(m_table.idCount(), values);
    const RecordId id = m_table.appendRecord();
    storeValues(id, values);
    Change change{Change::Kind::Insert, id};
    change.to = placeInIndexes(id);
    change.filePosition = before == kNoRecord ? m_fileOrder.size() : fileOrderPosition(before);
    m_fileOrder.insert(m_fileOrder.begin() + std::ptrdiff_t(change.filePosition), id);
    if (!m_order)
        change.to = change.filePosition;
    change.after = values;
    return change;
}

Change RecordStore::restore(RecordId id, std::size_t filePosition)
{
    checkUniqueKeys(id, valuesOf(id));
    m_table.restore(id);
    Change change{Change::Kind::Insert, id};
    change.to = placeInIndexes(id);
    change.filePosition = std::min(filePosition, m_fileOrder.size());
    m_fileOrder.insert(m_fileOrder.begin() + std::ptrdiff_t(change.filePosition), id);
    if (!m_order)
        change.to = change.filePosition;
    return change;
}

Change RecordStore::update(RecordId id, const QVector<QVariant> &values)
{
    Change change = replace(id, values);
    if (!m_order)
        change.from = change.to = fileOrderPosition(id);
    return change;
}

Change RecordStore::replace(RecordId id, const QVector<QVariant> &values)
{
    checkUniqueKeys(id, values);
    Change change{Change::Kind::Update, id};
    change.before = valuesOf(id);
    change.after = values;
    // Each index takes the record out while it holds the values it was placed by.
    for (const auto &index : m_indexes) {
        const std::size_t at = index->remove(m_table, id);
        if (index.get() == m_order)
            change.from = at;
    }
    try {
        storeValues(id, values);
    } catch (...) {
        // A text that does not fit the arena any more: the record keeps its place.
        for (const auto &index : m_indexes)
            index->insert(m_table, id);
        throw;
    }
    change.to = placeInIndexes(id);
    return change;
}

Change RecordStore::remove(RecordId id)
{
    Change change{Change::Kind::Remove, id};
    for (const auto &index : m_indexes) {
        const std::size_t at = index->remove(m_table, id);
        if (index.get() == m_order)
            change.from = at;
    }
    change.filePosition = fileOrderPosition(id);
    m_fileOrder.erase(m_fileOrder.begin() + std::ptrdiff_t(change.filePosition));
    if (!m_order)
        change.from = change.filePosition;
    m_table.remove(id);
    return change;
}

} // namespace sorvane
