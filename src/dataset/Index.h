#pragma once

#include "dataset/Change.h"
#include "dataset/RecordKey.h"
#include "system/Error.h"

#include <QString>
#include <optional>
#include <vector>

namespace sorvane {

struct PrefixEntry;

/// What an index is made of: its name (empty for a field-list order), the field list
/// ("Deu" or "Deu;Rus") and its options.
struct IndexDefinition {
    QString name;
    QString fields;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

/// One order of a table: the live record ids sorted by the definition's fields in
/// dictionary order (ties between identical values broken by id, so every record has
/// exactly one place). Built once, then kept up to date one record at a time.
class Index {
public:
    explicit Index(IndexDefinition definition);

    const IndexDefinition &definition() const { return m_definition; }

    /// Sorts the given records. Throws DataSetError for a field the table lacks and a
    /// key-violation Error when a unique index would hold one key twice; it then stays
    /// unbuilt.
    void build(const TableData &table, const std::vector<RecordId> &records,
               const QString &dataSetName);
    void release();

    const std::vector<RecordId> &ids() const { return m_ids; }
    /// Negative when a comes before b, zero only for the same record.
    int compare(const RecordKey &a, const RecordKey &b) const;
    /// A record other than the key's own that has the same unique key; none for a
    /// non-unique index.
    std::optional<RecordId> conflict(const RecordKey &key) const;
    /// The key-violation error for a key, e.g. "Key violation: another record has Deu 'Haus'".
    QString violationText(const RecordKey &key) const;

    /// Where a record stands in the index, found by the values it was placed by.
    std::size_t position(const TableData &table, RecordId id) const;
    /// Moves a record's entry from one position to another (either may be kNowhere: an
    /// insertion or a removal); `to` counts the entries without the one at `from`.
    void move(std::size_t from, std::size_t to, RecordId id) { moveEntry(m_ids, from, to, id); }
    static void moveEntry(std::vector<RecordId> &ids, std::size_t from, std::size_t to,
                          RecordId id);
    /// The place a stored record takes among the other records of a sequence sorted by this
    /// index, in which it may still stand at `self` by its former values (that entry is not
    /// compared); the position counts the sequence without that entry.
    std::size_t placeAmong(const std::vector<RecordId> &sorted, std::size_t self,
                           const TableData &table, RecordId id) const;

private:
    std::size_t lowerBound(std::vector<RecordId>::const_iterator begin,
                           std::vector<RecordId>::const_iterator end, const RecordKey &key) const;
    int compareValues(const RecordKey &a, const RecordKey &b) const;
    bool sameKey(const RecordKey &a, const RecordKey &b) const;
    /// "Deu 'Haus'", or "Deu 'Haus' and Rus 'дом'" for a field list.
    QString keyDescription(const RecordKey &key) const;
    std::uint64_t prefix(const TableData &table, RecordId id) const;
    /// Orders the runs of equal prefixes of entries sorted by prefix by the full keys. For a
    /// case-sensitive unique index, returns the first position whose record has the key of
    /// the record before it.
    std::optional<std::size_t> orderTies(const TableData &table,
                                         std::vector<PrefixEntry> &entries) const;
    /// The error of a unique index that cannot be built because the record's key is held twice.
    Error buildViolation(const TableData &table, RecordId id) const;

    IndexDefinition m_definition;
    std::vector<int> m_fields;
    std::vector<bool> m_textField;
    std::vector<RecordId> m_ids;
};

} // namespace sorvane
