#pragma once

#include "dataset/filter/LikePattern.h"
#include "dataset/filter/TextMatcher.h"
#include "dataset/filter/Value.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace sorvane::filter {

/// The outcome of a condition for one record: a comparison with a null value is Unknown,
/// and only True keeps the record.
enum class Truth : std::uint8_t { False, True, Unknown };

enum class NodeKind {
    Field,
    Constant,
    Arithmetic,
    Function,
    Compare,
    TextMatch, // a text field "=" or "<>" a text literal, the common filter
    Like,
    IsNull,
    In,
    And,
    Or,
    Not,
};

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
enum class ArithmeticOp { Add, Subtract, Multiply, Divide };

enum class Function {
    Upper,
    Lower,
    Substring,
    Trim,
    TrimLeft,
    TrimRight,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Date,
    Time,
    GetDate,
    Sum,
    Avg,
    Min,
    Max,
    Count,
    CountAll,
};

/// Whether a function gives a text (UPPER, LOWER, TRIM and its kin, SUBSTRING).
inline bool isTextFunction(Function function)
{
    switch (function) {
    case Function::Upper:
    case Function::Lower:
    case Function::Trim:
    case Function::TrimLeft:
    case Function::TrimRight:
    case Function::Substring:
        return true;
    default:
        return false;
    }
}

/// Where a constant came from: a text literal or a number may still take the type of a
/// field it is compared with; NULL, True and False may not.
enum class ConstantOrigin { Keyword, Text, Number };

struct ExprNode;

/// One step of a sum or product of numbers evaluated as a program: a number field's value,
/// a literal or another number is pushed, an operator joins the last two.
struct NumberStep {
    enum class Kind : std::uint8_t { Field, Constant, Operand, Operator };
    Kind kind = Kind::Operand;
    ArithmeticOp op = ArithmeticOp::Add; // Operator
    const ExprNode *node = nullptr;      // Field, Constant, Operand
};

/// One node of a validated filter's expression tree. Sums, products and AND / OR chains
/// are n-ary, so the depth of the tree grows only with nesting, which the parser bounds.
struct ExprNode {
    NodeKind kind = NodeKind::Constant;
    ValueType type = ValueType::Null;
    /// Holds an aggregate function's value.
    bool aggregate = false;
    /// Depends on the record.
    bool recordVarying = false;

    int field = -1; // Field, TextMatch, Like on a field

    QVariant constant;   // Constant
    Value constantValue; // the constant as evaluation reads it, made once it is final
    ConstantOrigin origin = ConstantOrigin::Keyword;
    QString written;        // a number's characters as written
    bool badNumber = false; // a number whose characters are no number

    CompareOp compare = CompareOp::Equal;
    std::vector<ArithmeticOp> arithmetic;   // arithmetic[i] joins children[i] and [i + 1]
    std::vector<ValueType> arithmeticTypes; // the type of the result of arithmetic[i]
    /// Arithmetic whose operands are all numbers, as steps in postfix order, made once the
    /// tree is final; empty for other arithmetic and for one nested too deep.
    std::vector<NumberStep> numberProgram;
    Function function = Function::Upper;
    bool negated = false; // IS NOT NULL

    std::vector<std::unique_ptr<ExprNode>> children;
    std::unique_ptr<TextMatcher> matcher; // TextMatch
    std::unique_ptr<LikePattern> pattern; // Like with a literal pattern
    /// A rough cost of evaluating the node, so that AND and OR test their cheap parts first;
    /// made once the tree is final.
    int cost = 0;
    /// In of a text whose list holds only text literals and NULL: the literals' texts, made
    /// once the tree is final, and whether a NULL stands among them.
    bool textLiteralList = false;
    std::vector<QStringView> listTexts;
    bool listHasNull = false;

    bool isNullConstant() const { return kind == NodeKind::Constant && type == ValueType::Null; }
};

using NodePtr = std::unique_ptr<ExprNode>;

} // namespace sorvane::filter
