#include "dataset/EditHistory.h"

namespace sorvane {

void EditHistory::clear()
{
    m_changes.clear();
    m_position = 0;
    m_characters = 0;
    m_forgotten = false;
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
    while (m_changes.size() > m_position) {
        m_characters -= charactersOf(m_changes.back());
        m_changes.pop_back();
    }
    m_characters += charactersOf(change);
    m_changes.push_back(std::move(change));
    ++m_position;
    while (m_changes.size() > kMaxChanges ||
           (m_characters > kMaxCharacters && m_changes.size() > 1)) {
        m_characters -= charactersOf(m_changes.front());
        m_changes.pop_front();
        --m_position;
        m_forgotten = true;
    }
}

} // namespace sorvane
