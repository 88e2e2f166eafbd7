/*
 * Keeps the posted changes in a deque with a cursor, m_position, that counts the changes now
 * applied. record() drops the redo tail, appends the new change, then trims the oldest entries to
 * the count and character limits. step() replays one entry through the RecordStore and moves the
 * cursor. m_filePosition marks the cursor value that matches the file, and shifts down as old
 * entries are trimmed.
 */
#include "dataset/EditHistory.h"

namespace sorvane {

void EditHistory::clear()
{
    m_changes.clear();
    m_position = 0;
    m_characters = 0;
    m_filePosition = 0;
}

// Needs canUndo() or canRedo() for the direction asked. The cursor moves only after the store call
// returns, so a key violation thrown by the store leaves the history unchanged.
Change EditHistory::step(RecordStore &store, bool undo, const RecordStore::Announce &announce)
{
    const Change &change = undo ? toUndo() : toRedo();
    using Kind = Change::Kind;
    // An insertion is undone by removing the record, a removal by restoring it.
    const Kind kind = !undo || change.kind == Kind::Update
                          ? change.kind
                          : (change.kind == Kind::Insert ? Kind::Remove : Kind::Insert);
    Change made = kind == Kind::Update
                      ? store.update(change.id, undo ? change.before : change.after, announce)
                  : kind == Kind::Remove ? store.remove(change.id, announce)
                                         : store.restore(change.id, change.filePosition, announce);
    undo ? --m_position : ++m_position;
    return made;
}

std::size_t EditHistory::charactersOf(const Change &change)
{
    std::size_t characters = 0;
    for (const QVector<QVariant> *values : {&change.before, &change.after}) {
        for (const QVariant &value : *values) {
            if (value.typeId() == QMetaType::QString)
                characters += std::size_t(static_cast<const QString *>(value.constData())->size());
        }
    }
    return characters;
}

void EditHistory::record(Change change)
{
    // The changes that could have been redone go; with them the way back to the file when
    // it lay among them.
    if (m_filePosition > m_position && m_filePosition != kUnknown)
        m_filePosition = kUnknown;
    while (m_changes.size() > m_position) {
        m_characters -= charactersOf(m_changes.back());
        m_changes.pop_back();
    }
    m_characters += charactersOf(change);
    m_changes.push_back(std::move(change));
    ++m_position;
    // The size() > 1 test keeps the newest change even when it alone passes kMaxCharacters.
    // Example: with the file at position 3, trimming two changes leaves it at 1; trimming at 0
    // makes it kUnknown, since the state the file holds is no longer reachable.
    while (m_changes.size() > kMaxChanges ||
           (m_characters > kMaxCharacters && m_changes.size() > 1)) {
        m_characters -= charactersOf(m_changes.front());
        m_changes.pop_front();
        --m_position;
        m_filePosition =
            m_filePosition == 0 || m_filePosition == kUnknown ? kUnknown : m_filePosition - 1;
    }
}

} // namespace sorvane
