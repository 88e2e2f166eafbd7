#pragma once

#include <QStringView>
#include <memory>
#include <vector>

namespace sorvane::filter {

/// Room for the texts that evaluating a condition for one record makes (UPPER, LOWER, a
/// join): its blocks are kept from record to record, so once they have grown to what a
/// record needs, a record costs no allocation. A text handed out stays where it is until
/// clear(), so views of earlier texts stay valid while later ones are made.
class TextScratch {
public:
    /// Forgets every text handed out; the blocks stay for the next record.
    void clear()
    {
        m_block = 0;
        m_used = 0;
    }
    /// Room for units characters, valid until clear().
    char16_t *take(qsizetype units);
    /// A copy of a text, valid until clear().
    QStringView copy(QStringView text);

private:
    struct Block {
        std::unique_ptr<char16_t[]> chars;
        qsizetype size;
    };
    std::vector<Block> m_blocks;
    std::size_t m_block = 0;
    qsizetype m_used = 0;
};

} // namespace sorvane::filter
