#include "dataset/filter/FilterCondition.h"

#include "dataset/filter/Evaluator.h"
#include "dataset/filter/Parser.h"

#include <algorithm>

namespace sorvane::filter {

namespace {

/// A filter text read into its expression tree.
class CompiledFilter : public FilterCondition {
public:
    CompiledFilter(NodePtr root, QChar decimalSeparator)
        : m_root(std::move(root)), m_evaluator(decimalSeparator)
    {
        Evaluator::prepare(*m_root);
    }

    bool matches(const TableData &table, RecordId id) const override
    {
        // Kept from call to call, so that a record tested on its own costs no allocation.
        thread_local EvaluationScratch scratch;
        scratch.clear();
        return m_evaluator.truth(*m_root, table, id, scratch) == Truth::True;
    }

    void markMatching(const TableData &table, RecordId from, RecordId to,
                      std::uint64_t *words) const override
    {
        // One scratch for the whole range: a record's texts are not needed after its answer,
        // and the room they took serves the next record.
        EvaluationScratch scratch;
        for (RecordId first = from; first < to; first += 64) {
            std::uint64_t word = 0;
            const RecordId end = std::min(to, first + 64);
            for (RecordId id = first; id < end; ++id) {
                scratch.clear();
                if (m_evaluator.truth(*m_root, table, id, scratch) == Truth::True)
                    word |= std::uint64_t(1) << (id - first);
            }
            words[first / 64] = word;
        }
    }

private:
    NodePtr m_root;
    Evaluator m_evaluator;
};

} // namespace

std::unique_ptr<FilterCondition> compileFilter(const QString &text, const TableData &table,
                                               const FilterOptions &options,
                                               const QString &dataSetName)
{
    if (text.isEmpty())
        return nullptr;
    Parser parser(text, table, options, dataSetName);
    return std::make_unique<CompiledFilter>(parser.parseFilter(), options.decimalSeparator);
}

} // namespace sorvane::filter
