#include "dataset/Index.h"

#include "dataset/DataSetError.h"
#include "dataset/DictionaryCollation.h"
#include "dataset/ParallelWork.h"
#include "dataset/PrefixSort.h"
#include "system/Error.h"

#include <QStringList>
#include <algorithm>

namespace sorvane {

Index::Index(IndexDefinition definition) : m_definition(std::move(definition)) {}

void Index::build(const TableData &table, const std::vector<RecordId> &records,
                  const QString &dataSetName)
{
    release();
    std::vector<int> fields;
    std::vector<bool> textField;
    for (const QString &name : m_definition.fields.split(QLatin1Char(';'))) {
        const QString trimmed = name.trimmed();
        const int field = table.findField(trimmed);
        if (field < 0)
            throw DataSetError(dataSetName, QStringLiteral("Field '%1' not found").arg(trimmed));
        fields.push_back(field);
        textField.push_back(table.fields()[field].type == FieldType::String);
    }
    m_fields = std::move(fields);
    m_textField = std::move(textField);

    // Sorting (prefix, id) pairs reads each text once, in id order, which is the order of
    // the arenas; the texts are read again only where the first eight letters tie.
    std::vector<PrefixEntry> entries(records.size());
    ParallelWork::overRange(records.size(), [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            entries[i] = {prefix(table, records[i]), records[i]};
    });
    PrefixSort::sort(entries);
    std::optional<std::size_t> twin = orderTies(table, entries);
    if (m_definition.unique && m_definition.caseInsensitive) {
        // A case-insensitive key may differ in a letter whose folding the prefix does not
        // share, so neighbours with different prefixes are compared too.
        for (std::size_t i = 1; i < entries.size() && !twin; ++i) {
            if (sameKey({&table, entries[i - 1].id}, {&table, entries[i].id}))
                twin = i;
        }
    }
    if (twin)
        throw buildViolation(table, entries[*twin].id);
    m_ids.resize(entries.size());
    std::transform(entries.begin(), entries.end(), m_ids.begin(),
                   [](const PrefixEntry &e) { return e.id; });
}

std::optional<std::size_t> Index::orderTies(const TableData &table,
                                            std::vector<PrefixEntry> &entries) const
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t begin = 0; begin < entries.size();) {
        std::size_t end = begin + 1;
        while (end < entries.size() && entries[end].prefix == entries[begin].prefix)
            ++end;
        if (end - begin > 1)
            runs.emplace_back(begin, end);
        begin = end;
    }
    // Identical keys have identical prefixes, so a case-sensitive unique key is checked
    // within the runs, while their texts are at hand.
    const bool checkRuns = m_definition.unique && !m_definition.caseInsensitive;
    // The runs are short, so each costs a few reads of the texts; those texts lie all over
    // the arenas, so the texts of a run some runs ahead are fetched while this one is
    // compared. Each part of the runs notes its first twin; the first of all is reported, as
    // one part would have found it.
    const unsigned parts = ParallelWork::parts(runs.size());
    std::vector<std::optional<std::size_t>> twins(parts);
    ParallelWork::run(parts, [&](unsigned part) {
        constexpr std::size_t kAhead = 8;
        const std::size_t to = runs.size() * (part + 1) / parts;
        for (std::size_t r = runs.size() * part / parts; r < to; ++r) {
            if (r + kAhead < to) {
                for (std::size_t i = runs[r + kAhead].first; i < runs[r + kAhead].second; ++i) {
                    for (std::size_t f = 0; f < m_fields.size(); ++f) {
                        if (m_textField[f])
                            __builtin_prefetch(table.text(entries[i].id, m_fields[f]).data());
                    }
                }
            }
            const auto begin = entries.begin() + std::ptrdiff_t(runs[r].first);
            const auto end = entries.begin() + std::ptrdiff_t(runs[r].second);
            std::sort(begin, end, [&](const PrefixEntry &a, const PrefixEntry &b) {
                return compare({&table, a.id}, {&table, b.id}) < 0;
            });
            for (auto it = begin + 1; checkRuns && !twins[part] && it != end; ++it) {
                if (sameKey({&table, (it - 1)->id}, {&table, it->id}))
                    twins[part] = std::size_t(it - entries.begin());
            }
        }
    });
    for (const std::optional<std::size_t> &twin : twins) {
        if (twin)
            return twin;
    }
    return std::nullopt;
}

Error Index::buildViolation(const TableData &table, RecordId id) const
{
    return Error(QStringLiteral("Key violation: index '%1' cannot be built, two records have %2")
                     .arg(m_definition.name, keyDescription({&table, id})));
}

void Index::release()
{
    m_ids = {};
}

int Index::compareValues(const RecordKey &a, const RecordKey &b) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const int field = m_fields[i];
        const bool nullA = a.isNull(field), nullB = b.isNull(field);
        if (nullA || nullB) {
            if (nullA != nullB)
                return nullA ? -1 : 1;
            continue;
        }
        int r = 0;
        if (m_textField[i]) {
            r = DictionaryCollation::compare(a.text(field), b.text(field));
        } else {
            const QPartialOrdering o = QVariant::compare(a.value(field), b.value(field));
            r = o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
        }
        if (r != 0)
            return r;
    }
    return 0;
}

int Index::compare(const RecordKey &a, const RecordKey &b) const
{
    int r = compareValues(a, b);
    if (r == 0)
        return a.id == b.id ? 0 : (a.id < b.id ? -1 : 1);
    return m_definition.descending ? -r : r;
}

std::uint64_t Index::prefix(const TableData &table, RecordId id) const
{
    if (!m_textField.front())
        return 0;
    // A null text reads as an empty one, whose prefix is 0 as well.
    const std::uint64_t p = DictionaryCollation::sortPrefix(table.text(id, m_fields.front()));
    return m_definition.descending ? ~p : p;
}

bool Index::sameKey(const RecordKey &a, const RecordKey &b) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const int field = m_fields[i];
        const bool nullA = a.isNull(field), nullB = b.isNull(field);
        if (nullA || nullB) {
            if (nullA != nullB)
                return false;
            continue;
        }
        if (m_textField[i]) {
            const bool same =
                m_definition.caseInsensitive
                    ? DictionaryCollation::equalIgnoringCase(a.text(field), b.text(field))
                    : a.text(field) == b.text(field);
            if (!same)
                return false;
        } else if (a.value(field) != b.value(field)) {
            return false;
        }
    }
    return true;
}

std::size_t Index::lowerBound(std::vector<RecordId>::const_iterator begin,
                              std::vector<RecordId>::const_iterator end, const RecordKey &key) const
{
    const auto it = std::lower_bound(begin, end, key, [&](RecordId id, const RecordKey &k) {
        return compare({k.table, id}, k) < 0;
    });
    return std::size_t(it - begin);
}

std::optional<RecordId> Index::conflict(const RecordKey &key) const
{
    if (!m_definition.unique)
        return std::nullopt;
    // Records sharing a key stand next to each other, so the two nearest records on each
    // side of the key's place (one of them may be the record itself) are all to look at.
    const std::size_t at = lowerBound(m_ids.begin(), m_ids.end(), key);
    const std::size_t from = at >= 2 ? at - 2 : 0;
    const std::size_t to = std::min(m_ids.size(), at + 2);
    for (std::size_t i = from; i < to; ++i) {
        if (m_ids[i] != key.id && sameKey({key.table, m_ids[i]}, key))
            return m_ids[i];
    }
    return std::nullopt;
}

QString Index::violationText(const RecordKey &key) const
{
    return QStringLiteral("Key violation: another record has %1").arg(keyDescription(key));
}

QString Index::keyDescription(const RecordKey &key) const
{
    QStringList parts;
    for (int field : m_fields) {
        const QString value =
            key.isNull(field) ? QStringLiteral("null")
                              : QLatin1Char('\'') + key.value(field).toString() + QLatin1Char('\'');
        parts << key.table->fields()[field].name + QLatin1Char(' ') + value;
    }
    return parts.join(QStringLiteral(" and "));
}

std::size_t Index::position(const TableData &table, RecordId id) const
{
    const std::size_t at = lowerBound(m_ids.begin(), m_ids.end(), {&table, id});
    Q_ASSERT(at < m_ids.size() && m_ids[at] == id);
    return at;
}

void Index::moveEntry(std::vector<RecordId> &ids, std::size_t from, std::size_t to, RecordId id)
{
    if (from == to && from != Change::kNowhere) {
        ids[from] = id;
        return;
    }
    // A move of one place touches only the entries between the two positions.
    if (from != Change::kNowhere && to != Change::kNowhere) {
        const auto a = ids.begin() + std::ptrdiff_t(from);
        const auto b = ids.begin() + std::ptrdiff_t(to);
        if (from < to)
            std::rotate(a, a + 1, b + 1);
        else
            std::rotate(b, a, a + 1);
        ids[to] = id;
        return;
    }
    if (from != Change::kNowhere)
        ids.erase(ids.begin() + std::ptrdiff_t(from));
    if (to != Change::kNowhere)
        ids.insert(ids.begin() + std::ptrdiff_t(to), id);
}

std::size_t Index::placeAmong(const std::vector<RecordId> &sorted, std::size_t self,
                              const TableData &table, RecordId id) const
{
    // Without its own entry the sequence is sorted: the part before that entry is searched
    // first, and the part after it only when the record belongs behind all of the first.
    const RecordKey key{&table, id};
    const auto own = sorted.begin() + std::ptrdiff_t(std::min(self, sorted.size()));
    const std::size_t before = lowerBound(sorted.begin(), own, key);
    if (before < std::size_t(own - sorted.begin()) || own == sorted.end())
        return before;
    return before + lowerBound(own + 1, sorted.end(), key);
}

} // namespace sorvane
