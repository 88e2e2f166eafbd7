#pragma once

#include <QStringView>
#include <QVariant>
#include <deque>
#include <memory>
#include <vector>

namespace sorvane::filter {

/// Room for the values that evaluating a condition for one record makes: texts (UPPER,
/// LOWER, a join) and dates and times. Its blocks are kept from record to record, so once
/// they have grown to what a record needs, a record costs no allocation. A value handed out
/// stays where it is until clear(), so views of earlier values stay valid while later ones
/// are made.
class EvaluationScratch {
public:
    /// Forgets every text handed out; the blocks stay for the next record.
    void clear()
    {
        m_block = 0;
        m_used = 0;
        m_moments.clear();
    }
    /// Room for units characters, valid until clear().
    char16_t *take(qsizetype units);
    /// A copy of a text, valid until clear().
    QStringView copy(QStringView text);
    /// A date, time or date-time kept until clear().
    const QVariant &keep(QVariant moment)
    {
        m_moments.push_back(std::move(moment));
        return m_moments.back();
    }

private:
    struct Block {
        std::unique_ptr<char16_t[]> chars;
        qsizetype size;
    };
    std::vector<Block> m_blocks;
    std::size_t m_block = 0;
    qsizetype m_used = 0;
    // A deque keeps its elements where they are as it grows.
    std::deque<QVariant> m_moments;
};

} // namespace sorvane::filter
