#pragma once

#include "dataset/Change.h"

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
    /// Moves past the change after it was undone or redone.
    void undone() { --m_position; }
    void redone() { ++m_position; }
    /// Every change since the table was opened is undone: the data is as it was loaded.
    bool atStart() const { return m_position == 0 && !m_forgotten; }

private:
    static std::size_t charactersOf(const Change &change);

    std::deque<Change> m_changes;
    std::size_t m_position = 0;
    std::size_t m_characters = 0;
    bool m_forgotten = false;
};

} // namespace sorvane
