#pragma once

#include "dataset/Change.h"
#include "dataset/RecordStore.h"

#include <cstddef>
#include <deque>

namespace sorvane {

/// The posted changes of an open table, for undo and redo: a change recorded after an undo
/// drops the changes that could have been redone. Its memory is bounded: it keeps the last
/// kMaxChanges changes, and fewer when the texts they hold pass kMaxCharacters; the oldest
/// changes are forgotten first.
class EditHistory {
public:
    static constexpr std::size_t kMaxChanges = 10000;
    static constexpr std::size_t kMaxCharacters = 4 * 1024 * 1024;

    void clear();
    void record(Change change);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_changes.size(); }
    /// The change an undo takes back, and one a redo makes again; valid while possible.
    const Change &toUndo() const { return m_changes[m_position - 1]; }
    const Change &toRedo() const { return m_changes[m_position]; }
    /// Takes back the change toUndo() (undo) or makes toRedo() again in the store and moves
    /// past it; returns what the store did, which it announces as its other changes. A
    /// unique key that another record holds now throws the key violation and changes nothing.
    Change step(RecordStore &store, bool undo, const RecordStore::Announce &announce = {});
    /// The data is as its file holds it: every change since the open, or since the last
    /// write of the file, is undone (or redone back to it).
    bool matchesFile() const { return m_position == m_filePosition; }
    /// The file was written with the data as it is now.
    void markWritten() { m_filePosition = m_position; }

private:
    static std::size_t charactersOf(const Change &change);

    std::deque<Change> m_changes;
    std::size_t m_position = 0;
    std::size_t m_characters = 0;
    // The position at which the data is as the file holds it; kUnknown once that change
    // was forgotten or dropped.
    static constexpr std::size_t kUnknown = std::size_t(-1);
    std::size_t m_filePosition = 0;
};

} // namespace sorvane
