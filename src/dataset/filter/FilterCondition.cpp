#include "dataset/filter/FilterCondition.h"

#include "dataset/filter/Evaluator.h"
#include "dataset/filter/Parser.h"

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
        // One scratch per thread: the parts of a large table are evaluated at once, and a
        // record's texts are not needed after its answer.
        thread_local EvaluationScratch scratch;
        scratch.clear();
        return m_evaluator.truth(*m_root, table, id, scratch) == Truth::True;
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
