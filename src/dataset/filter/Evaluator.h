#pragma once

#include "dataset/TableData.h"
#include "dataset/filter/ExprNode.h"

#include <QChar>
#include <QVariant>

namespace sorvane::filter {

/// Evaluates a validated expression tree for one record. Values of types that do not
/// compare with each other (a text with a number, a date or True) are compared by their
/// text forms (ValueConversion::textOf), with case counting; so is what LIKE matches.
class Evaluator {
public:
    /// The decimal separator of the numbers' text forms.
    explicit Evaluator(QChar decimalSeparator) : m_decimalSeparator(decimalSeparator) {}

    Truth truth(const ExprNode &node, const TableData &table, RecordId id) const;
    /// The value of the node; a null QVariant for null (and for an Unknown condition).
    QVariant value(const ExprNode &node, const TableData &table, RecordId id) const;

private:
    int compareValues(const QVariant &a, ValueType aType, const QVariant &b, ValueType bType) const;
    QString textOf(const QVariant &value) const;
    Truth compare(const ExprNode &node, const TableData &table, RecordId id) const;
    Truth like(const ExprNode &node, const TableData &table, RecordId id) const;
    Truth in(const ExprNode &node, const TableData &table, RecordId id) const;
    QVariant arithmetic(const ExprNode &node, const TableData &table, RecordId id) const;
    QVariant function(const ExprNode &node, const TableData &table, RecordId id) const;

    const QChar m_decimalSeparator;
};

} // namespace sorvane::filter
