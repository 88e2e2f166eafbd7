/*
 * Replays journal entries on a RecordStore, recording each resulting Change in the EditHistory so
 * it can be undone as if made by hand. When the journal was written on the same version of the
 * file, its record ids are used as they stand and anything that does not match throws. Otherwise
 * records are found by the values an entry says they held, through a map from keyOf text to id
 * built on first need, and each journal id is bound to the record it found or inserted. apply
 * returns false for an entry it passes over.
 */
#include "dataset/JournalReplay.h"

#include "dataset/EditHistory.h"
#include "dataset/RecordStore.h"
#include "system/Error.h"

namespace sorvane {

namespace {

Error unfit()
{
    return Error(QStringLiteral("The journal does not fit the dictionary"));
}

} // namespace

JournalReplay::JournalReplay(RecordStore &store, EditHistory &history, bool sameVersion)
    : m_store(store), m_history(history), m_sameVersion(sameVersion)
{
}

QString JournalReplay::keyOf(const QVector<QVariant> &values)
{
    QString key;
    for (const QVariant &value : values) {
        // A separator no stored text holds: control characters are refused in values.
        key += value.isNull() ? QStringLiteral("\x1e") : value.toString();
        key += QChar(0x1f);
    }
    return key;
}

RecordId JournalReplay::recordOf(RecordId journalId, const QVector<QVariant> &values)
{
    const TableData &table = m_store.table();
    if (m_sameVersion) {
        if (journalId >= table.idCount() || table.isDeleted(journalId))
            throw unfit();
        return journalId;
    }
    // Ids already bound, by an earlier match or an insertion made during this replay, skip the
    // search by values.
    const auto bound = m_bound.constFind(journalId);
    if (bound != m_bound.cend())
        return *bound;
    if (!m_indexed) {
        m_indexed = true;
        QVector<QVariant> row(table.fieldCount());
        // Built once, from the records as they stand when the first entry needs it.
        for (RecordId id : m_store.fileOrder()) {
            for (int field = 0; field < table.fieldCount(); ++field)
                row[field] = table.value(id, field);
            m_byValues.insert(keyOf(row), id);
        }
    }
    const auto found = m_byValues.find(keyOf(values));
    if (found == m_byValues.end())
        return RecordStore::kNoRecord;
    const RecordId id = *found;
    // A matched record is taken out of the map and bound, so it is not matched again for another
    // journal id.
    m_byValues.erase(found);
    m_bound.insert(journalId, id);
    return id;
}

bool JournalReplay::apply(const JournalEntry &entry)
{
    using Kind = JournalEntry::Kind;
    const int fields = m_store.table().fieldCount();
    // Field counts are checked before any lookup, so a journal from a table of other shape throws
    // rather than replaying part of an entry.
    if ((entry.kind == Kind::Update || entry.kind == Kind::Remove) && entry.before.size() != fields)
        throw unfit();
    if ((entry.kind == Kind::Update || entry.kind == Kind::Insert) && entry.after.size() != fields)
        throw unfit();
    switch (entry.kind) {
    case Kind::Update: {
        const RecordId id = recordOf(entry.id, entry.before);
        if (id == RecordStore::kNoRecord)
            return false;
        m_history.record(m_store.replace(id, entry.after));
        return true;
    }
    case Kind::Remove: {
        const RecordId id = recordOf(entry.id, entry.before);
        if (id == RecordStore::kNoRecord)
            return false;
        m_history.record(m_store.remove(id));
        return true;
    }
    case Kind::Insert: {
        RecordId anchor = RecordStore::kNoRecord;
        // An anchor not found by its values stays kNoRecord, the same as an entry at the end.
        if (entry.anchor != JournalEntry::kAtEnd)
            anchor = recordOf(entry.anchor, entry.before);
        Change change = m_store.insert(entry.after, anchor);
        // Later entries name this record by id, so on the same version the store must hand out the
        // id the journal gave.
        if (m_sameVersion && change.id != entry.id)
            throw unfit();
        m_bound.insert(entry.id, change.id);
        m_history.record(std::move(change));
        return true;
    }
    case Kind::Written:
        return false;
    case Kind::Undo:
    case Kind::Redo: {
        const bool undo = entry.kind == Kind::Undo;
        // On another version a step the history cannot take is passed over, since earlier entries
        // may have been passed over too.
        if (undo ? !m_history.canUndo() : !m_history.canRedo()) {
            if (m_sameVersion)
                throw unfit();
            return false;
        }
        m_history.step(m_store, undo);
        return true;
    }
    }
    // Reached only for a kind outside the switch, which readEntry never yields.
    return false;
}

} // namespace sorvane
