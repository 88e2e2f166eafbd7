#pragma once

#include "dataset/Journal.h"

#include <QHash>
#include <QMultiHash>

namespace sorvane {

class EditHistory;
class RecordStore;

/// Makes journalled changes again, through the store and the history as their posts, undos
/// and redos made them, so that the orders, the file order and the history come out as they
/// were.
///
/// On the version of the file the journal was started on, a change names its record by id
/// and must fit exactly: a record that is not there, or an insertion that gets another id,
/// throws, as the key violations of the store do. On another version (the file changed
/// since), a change finds its record by the values it held, and one that finds none is
/// passed over.
class JournalReplay {
public:
    JournalReplay(RecordStore &store, EditHistory &history, bool sameVersion);

    /// Applies one entry; false when it was passed over (a Written entry always is).
    bool apply(const JournalEntry &entry);

private:
    /// The store's record for a journal's, or RecordStore::kNoRecord.
    RecordId recordOf(RecordId journalId, const QVector<QVariant> &values);
    static QString keyOf(const QVector<QVariant> &values);

    RecordStore &m_store;
    EditHistory &m_history;
    bool m_sameVersion;
    // Another version: journal ids bound to the store's records, and the records not bound
    // yet by their values, built when first needed.
    QHash<RecordId, RecordId> m_bound;
    QMultiHash<QString, RecordId> m_byValues;
    bool m_indexed = false;
};

} // namespace sorvane
