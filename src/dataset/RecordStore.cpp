#include "dataset/RecordStore.h"

#include "dataset/filter/FilterCondition.h"
#include "dataset/filter/MatchingRecords.h"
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

RecordStore::~RecordStore() = default;
RecordStore::RecordStore(RecordStore &&) noexcept = default;
RecordStore &RecordStore::operator=(RecordStore &&) noexcept = default;

void RecordStore::selectOrder(const std::optional<IndexDefinition> &definition,
                              const QString &dataSetName, const Relayout &relayout)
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
    // The order the view shows stays until the view is told.
    const auto dropUnselected = [this, selected] {
        // A field-list index is not kept up to date once another order is selected.
        m_indexes.erase(std::remove_if(m_indexes.begin(), m_indexes.end(),
                                       [selected](const std::unique_ptr<Index> &index) {
                                           return index->definition().name.isEmpty() &&
                                                  index.get() != selected;
                                       }),
                        m_indexes.end());
        m_order = selected;
    };
    if (!m_condition) {
        if (relayout)
            relayout();
        dropUnselected();
        return;
    }
    dropUnselected();
    rebuildView(m_condition, relayout);
}

void RecordStore::setFilter(std::shared_ptr<const filter::FilterCondition> condition,
                            const Relayout &relayout)
{
    if (condition) {
        rebuildView(std::move(condition), relayout);
        return;
    }
    if (relayout)
        relayout();
    m_condition.reset();
    m_filtered = {};
    m_filteredFilePositions = {};
}

void RecordStore::rebuildView(std::shared_ptr<const filter::FilterCondition> condition,
                              const Relayout &relayout)
{
    // The condition is evaluated in id order first: walking the order itself would read
    // the texts from all over their arenas.
    const filter::MatchingRecords matching(*condition, m_table);
    std::vector<RecordId> filtered;
    std::vector<std::size_t> positions;
    const std::vector<RecordId> &records = orderedIds();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!matching.contains(records[i]))
            continue;
        filtered.push_back(records[i]);
        if (!m_order)
            positions.push_back(i);
    }
    if (relayout)
        relayout();
    m_condition = std::move(condition);
    m_filtered = std::move(filtered);
    m_filteredFilePositions = std::move(positions);
}

bool RecordStore::passes(RecordId id) const
{
    return !m_condition || m_condition->matches(m_table, id);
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
    // record moves it by one place, so a record stands near its id, or near the place it was
    // inserted at: the search goes outward from there and finds it after a few steps, where
    // a scan from the front would read half of a million ids on average.
    const std::size_t size = m_fileOrder.size();
    if (size == 0)
        return 0;
    const auto placed = m_placedAt.find(id);
    const std::size_t guess =
        std::min<std::size_t>(placed == m_placedAt.end() ? id : placed->second, size - 1);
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

RecordStore::Places RecordStore::nowhere() const
{
    Places places;
    places.indexes.assign(m_indexes.size(), Change::kNowhere);
    return places;
}

RecordStore::Places RecordStore::placesNow(RecordId id, bool withFile, bool withView) const
{
    Places places;
    for (const auto &index : m_indexes)
        places.indexes.push_back(index->position(m_table, id));
    if (withFile || (withView && !m_order))
        places.file = fileOrderPosition(id);
    if (withView)
        places.view = viewPosition(id, places.file);
    return places;
}

std::size_t RecordStore::viewPosition(RecordId id) const
{
    if (id >= m_table.idCount() || m_table.isDeleted(id))
        return Change::kNowhere;
    const std::size_t at = viewPosition(id, m_order ? Change::kNowhere : fileOrderPosition(id));
    return at < view().size() && view()[at] == id ? at : Change::kNowhere;
}

std::size_t RecordStore::viewPosition(RecordId id, std::size_t filePosition) const
{
    if (!passes(id))
        return Change::kNowhere;
    if (m_order)
        return m_order->placeAmong(view(), view().size(), m_table, id);
    if (!m_condition)
        return filePosition;
    const auto at = std::lower_bound(m_filteredFilePositions.begin(), m_filteredFilePositions.end(),
                                     filePosition);
    return std::size_t(at - m_filteredFilePositions.begin());
}

RecordStore::Places RecordStore::placesFor(RecordId id, const Places &now,
                                           std::size_t filePosition) const
{
    Places places;
    for (std::size_t i = 0; i < m_indexes.size(); ++i)
        places.indexes.push_back(
            m_indexes[i]->placeAmong(m_indexes[i]->ids(), now.indexes[i], m_table, id));
    places.file = filePosition;
    if (m_order && m_condition) {
        // Among the entries of the view alone: the record's place is found from its own
        // values, whatever the filter keeps.
        places.view =
            passes(id) ? m_order->placeAmong(m_filtered, now.view, m_table, id) : Change::kNowhere;
    } else if (m_order) {
        const auto selected =
            std::find_if(m_indexes.begin(), m_indexes.end(),
                         [this](const auto &index) { return index.get() == m_order; });
        places.view = places.indexes[std::size_t(selected - m_indexes.begin())];
    } else {
        // In the file order a record's own entry, if it has one, stands at the same file
        // position, so the entries before that position are the ones before the record.
        places.view = viewPosition(id, filePosition);
    }
    return places;
}

void RecordStore::move(Change &change, const Places &from, const Places &to,
                       const Announce &announce)
{
    change.from = from.view;
    change.to = to.view;
    if (announce)
        announce(change);
    for (std::size_t i = 0; i < m_indexes.size(); ++i)
        m_indexes[i]->move(from.indexes[i], to.indexes[i], change.id);
    if (m_condition && !m_order) {
        // The file positions of the view's entries follow the file order's.
        if (from.view != Change::kNowhere)
            m_filteredFilePositions.erase(m_filteredFilePositions.begin() +
                                          std::ptrdiff_t(from.view));
        if (from.file != to.file) {
            for (std::size_t &position : m_filteredFilePositions) {
                if (from.file != Change::kNowhere && position > from.file)
                    --position;
                if (to.file != Change::kNowhere && position >= to.file)
                    ++position;
            }
        }
        if (to.view != Change::kNowhere)
            m_filteredFilePositions.insert(
                m_filteredFilePositions.begin() + std::ptrdiff_t(to.view), to.file);
    }
    if (from.file != to.file)
        Index::moveEntry(m_fileOrder, from.file, to.file, change.id);
    if (to.file != Change::kNowhere)
        m_placedAt[change.id] = to.file;
    if (m_condition)
        Index::moveEntry(m_filtered, from.view, to.view, change.id);
}

Change RecordStore::insert(const QVector<QVariant> &values, RecordId before,
                           const Announce &announce)
{
    checkUniqueKeys(m_table.idCount(), values);
    const RecordId id = m_table.appendRecord();
    storeValues(id, values);
    Change change{Change::Kind::Insert, id};
    change.filePosition = before == kNoRecord ? m_fileOrder.size() : fileOrderPosition(before);
    change.after = values;
    const Places from = nowhere();
    move(change, from, placesFor(id, from, change.filePosition), announce);
    return change;
}

Change RecordStore::restore(RecordId id, std::size_t filePosition, const Announce &announce)
{
    checkUniqueKeys(id, valuesOf(id));
    m_table.restore(id);
    Change change{Change::Kind::Insert, id};
    change.filePosition = std::min(filePosition, m_fileOrder.size());
    const Places from = nowhere();
    move(change, from, placesFor(id, from, change.filePosition), announce);
    return change;
}

Change RecordStore::update(RecordId id, const QVector<QVariant> &values, const Announce &announce)
{
    return changeValues(id, values, true, announce);
}

Change RecordStore::replace(RecordId id, const QVector<QVariant> &values)
{
    return changeValues(id, values, false, {});
}

Change RecordStore::changeValues(RecordId id, const QVector<QVariant> &values,
                                 bool placeInFileOrder, const Announce &announce)
{
    checkUniqueKeys(id, values);
    Change change{Change::Kind::Update, id};
    change.before = valuesOf(id);
    change.after = values;
    // The file order is the view when neither an index nor a filter is selected; without a
    // view to tell, the record's place in it is not looked for.
    const bool followView = placeInFileOrder || m_order || m_condition;
    const Places from = placesNow(id, false, followView);
    try {
        storeValues(id, values);
    } catch (...) {
        // A text that does not fit the arena any more: the record keeps its values and place.
        storeValues(id, change.before);
        throw;
    }
    move(change, from, placesFor(id, from, from.file), announce);
    return change;
}

Change RecordStore::remove(RecordId id, const Announce &announce)
{
    Change change{Change::Kind::Remove, id};
    const Places from = placesNow(id, true, true);
    change.filePosition = from.file;
    move(change, from, nowhere(), announce);
    m_table.remove(id);
    return change;
}

} // namespace sorvane
