#pragma once

#include "dataset/TableData.h"
#include "dataset/filter/EvaluationScratch.h"
#include "dataset/filter/ExprNode.h"

#include <QChar>

namespace sorvane::filter {

/// Evaluates a validated expression tree for one record, on views of the record's stored
/// texts: the texts that functions make go to a EvaluationScratch, which the caller clears
/// between records. Where the tree's types say an operand is a number or a text, it is
/// read as a double or a view without a Value. Values of types that do not compare with each other
/// (a text with a number, a date or True) are compared by their text forms
/// (ValueConversion::textOf), with case counting; so is what LIKE matches.
class Evaluator {
public:
    /// The decimal separator of the numbers' text forms.
    explicit Evaluator(QChar decimalSeparator) : m_decimalSeparator(decimalSeparator) {}

    /// Makes the values of the tree's constants, once the tree is final.
    static void prepare(ExprNode &node);

    Truth truth(const ExprNode &node, const TableData &table, RecordId id,
                EvaluationScratch &scratch) const;
    Value value(const ExprNode &node, const TableData &table, RecordId id,
                EvaluationScratch &scratch) const;

private:
    int compareValues(const Value &a, ValueType aType, const Value &b, ValueType bType,
                      EvaluationScratch &scratch) const;
    bool equalValues(const Value &a, ValueType aType, const Value &b, ValueType bType,
                     EvaluationScratch &scratch) const;
    /// The text form of a non-null value; a text as it is.
    QStringView textOf(const Value &value, EvaluationScratch &scratch) const;
    /// The value of an expression of the number type as a number; false for null.
    bool number(const ExprNode &node, const TableData &table, RecordId id,
                EvaluationScratch &scratch, double &out) const;
    /// The text form of an expression's value (a text as it is); false for null.
    bool text(const ExprNode &node, const TableData &table, RecordId id, EvaluationScratch &scratch,
              QStringView &out) const;
    bool runNumberProgram(const std::vector<NumberStep> &program, const TableData &table,
                          RecordId id, EvaluationScratch &scratch, double &out) const;
    /// UPPER, LOWER, TRIM and SUBSTRING, which make a text of a text.
    bool textFunction(const ExprNode &node, const TableData &table, RecordId id,
                      EvaluationScratch &scratch, QStringView &out) const;
    Value operand(const ExprNode &node, const TableData &table, RecordId id,
                  EvaluationScratch &scratch) const;
    Truth compare(const ExprNode &node, const TableData &table, RecordId id,
                  EvaluationScratch &scratch) const;
    Truth like(const ExprNode &node, const TableData &table, RecordId id,
               EvaluationScratch &scratch) const;
    Truth in(const ExprNode &node, const TableData &table, RecordId id,
             EvaluationScratch &scratch) const;
    Value arithmetic(const ExprNode &node, const TableData &table, RecordId id,
                     EvaluationScratch &scratch) const;
    Value function(const ExprNode &node, const TableData &table, RecordId id,
                   EvaluationScratch &scratch) const;

    const QChar m_decimalSeparator;
};

} // namespace sorvane::filter
