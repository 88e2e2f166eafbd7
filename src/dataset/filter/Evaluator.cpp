#include "dataset/filter/Evaluator.h"

#include "dataset/filter/CaseFold.h"
#include "dataset/filter/LetterCase.h"
#include "dataset/filter/TypeRules.h"
#include "dataset/filter/ValueConversion.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace sorvane::filter {

namespace {

constexpr double kMsecsPerDay = 86400000.0;
// Dates move by at most this many days (about 27 000 years); beyond it the result is null.
constexpr double kMaxDays = 1e7;

Truth truthOf(bool value)
{
    return value ? Truth::True : Truth::False;
}

int sign(qint64 difference)
{
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

int orderOf(double a, double b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Both values are non-null and of types that TypeRules::comparable accepts.
int compareSameType(const Value &a, ValueType type, const Value &b)
{
    switch (type) {
    case ValueType::Text:
        return CaseFold::compare(a.text, b.text);
    case ValueType::Number:
    case ValueType::Boolean:
        return orderOf(a.number, b.number);
    case ValueType::Time:
        return sign(b.moment->toTime().msecsTo(a.moment->toTime()));
    case ValueType::Date:
    case ValueType::DateTime:
        return sign(
            ValueConversion::toDateTime(*b.moment).msecsTo(ValueConversion::toDateTime(*a.moment)));
    case ValueType::Null:
        break;
    }
    return 0;
}

bool holds(CompareOp op, int order)
{
    switch (op) {
    case CompareOp::Equal:
        return order == 0;
    case CompareOp::NotEqual:
        return order != 0;
    case CompareOp::Less:
        return order < 0;
    case CompareOp::Greater:
        return order > 0;
    case CompareOp::LessEqual:
        return order <= 0;
    case CompareOp::GreaterEqual:
        return order >= 0;
    }
    return false;
}

// One step of a sum or product on numbers, in place; false for a division by zero, whose
// result is null.
bool numberStep(double &x, ArithmeticOp op, double y)
{
    switch (op) {
    case ArithmeticOp::Add:
        x += y;
        return true;
    case ArithmeticOp::Subtract:
        x -= y;
        return true;
    case ArithmeticOp::Multiply:
        x *= y;
        return true;
    case ArithmeticOp::Divide:
        if (y == 0)
            return false;
        x /= y;
        return true;
    }
    return false;
}

// A date moves by whole days (the fraction dropped), a date-time and a time by the
// fraction too; a time wraps around midnight.
Value moveBy(const QVariant &moment, ValueType type, double days, EvaluationScratch &scratch)
{
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays)
        return {};
    switch (type) {
    case ValueType::Date:
        return Value::ofStored(scratch.keep(moment.toDate().addDays(qint64(std::trunc(days)))),
                               type);
    case ValueType::DateTime:
        return Value::ofStored(
            scratch.keep(moment.toDateTime().addMSecs(std::llround(days * kMsecsPerDay))), type);
    case ValueType::Time: {
        const int msecs = int(std::fmod(std::llround(days * kMsecsPerDay), qint64(kMsecsPerDay)));
        return Value::ofStored(scratch.keep(moment.toTime().addMSecs(msecs)), type);
    }
    default:
        return {};
    }
}

QStringView join(QStringView left, QStringView right, EvaluationScratch &scratch)
{
    char16_t *out = scratch.take(left.size() + right.size());
    std::copy(left.utf16(), left.utf16() + left.size(), out);
    std::copy(right.utf16(), right.utf16() + right.size(), out + left.size());
    return QStringView(out, left.size() + right.size());
}

// Every combination but two numbers, which the caller does in place.
Value applyArithmetic(const Value &left, ValueType leftType, ArithmeticOp op, const Value &right,
                      ValueType rightType, ValueType result, EvaluationScratch &scratch)
{
    if (result == ValueType::Text)
        return Value::ofText(join(left.text, right.text, scratch));
    if (result == ValueType::Number) { // two moments subtracted: days between them
        if (leftType == ValueType::Time)
            return Value::ofNumber(right.moment->toTime().msecsTo(left.moment->toTime()) /
                                   kMsecsPerDay);
        return Value::ofNumber(ValueConversion::toDateTime(*right.moment)
                                   .msecsTo(ValueConversion::toDateTime(*left.moment)) /
                               kMsecsPerDay);
    }
    if (TypeRules::isDateOrTime(leftType))
        return moveBy(*left.moment, leftType,
                      op == ArithmeticOp::Subtract ? -right.number : right.number, scratch);
    return moveBy(*right.moment, rightType, left.number, scratch);
}

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Trimming narrows the view: the characters stay where they are.
QStringView trim(QStringView text, Function side, std::optional<QStringView> characters)
{
    const auto trims = [&](QChar c) { return characters ? characters->contains(c) : isBlank(c); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    if (side != Function::TrimRight) {
        while (begin < end && trims(text[begin]))
            ++begin;
    }
    if (side != Function::TrimLeft) {
        while (end > begin && trims(text[end - 1]))
            --end;
    }
    return text.mid(begin, end - begin);
}

// SUBSTRING counts from 1; a start before 1 is 1, a missing or too long length the rest.
QStringView substring(QStringView text, double start, double length)
{
    if (std::isnan(start) || std::isnan(length))
        return {};
    const double size = double(text.size());
    const double from = std::clamp(std::trunc(start) - 1, 0.0, size);
    const double count = std::clamp(std::trunc(length), 0.0, size - from);
    return text.mid(qsizetype(from), qsizetype(count));
}

// UPPER and LOWER write their result to the scratch, unit for unit where they can.
QStringView changeCase(QStringView text, Function function, EvaluationScratch &scratch)
{
    const bool upper = function == Function::Upper;
    char16_t *out = scratch.take(upper ? 2 * text.size() : text.size());
    const qsizetype length = upper ? LetterCase::upper(text, out) : LetterCase::lower(text, out);
    if (length >= 0)
        return QStringView(out, length);
    return scratch.copy(upper ? text.toString().toUpper() : text.toString().toLower());
}

// A number, or a text read as one in the text's own form; false for anything else. (A
// flag and a double apart: a std::optional<double> returned through memory costs a stall
// per record.)
bool numberOf(const Value &value, QChar decimalSeparator, double &out)
{
    if (value.type == ValueType::Number) {
        out = value.number;
        return true;
    }
    if (value.type != ValueType::Text)
        return false;
    const std::optional<double> number = ValueConversion::toNumber(value.text, decimalSeparator);
    out = number.value_or(0);
    return number.has_value();
}

Value datePart(Function function, const Value &value, ValueType type)
{
    QDate date;
    QTime time;
    const QVariant variant = value.toVariant();
    if (type == ValueType::Time) {
        time = variant.toTime();
    } else {
        const QDateTime moment = ValueConversion::toDateTime(variant);
        if (moment.isValid()) {
            date = moment.date();
            time = moment.time();
        } else {
            time = ValueConversion::toTime(variant);
        }
    }
    const auto ofDate = [&](int part) { return date.isValid() ? Value::ofNumber(part) : Value(); };
    const auto ofTime = [&](int part) { return time.isValid() ? Value::ofNumber(part) : Value(); };
    switch (function) {
    case Function::Year:
        return ofDate(date.year());
    case Function::Month:
        return ofDate(date.month());
    case Function::Day:
        return ofDate(date.day());
    case Function::Hour:
        return ofTime(time.hour());
    case Function::Minute:
        return ofTime(time.minute());
    case Function::Second:
        return ofTime(time.second());
    default:
        return {};
    }
}

// A program of numbers keeps at most this many on its stack; a deeper nesting of
// parentheses is evaluated node by node.
constexpr std::size_t kMostStackedNumbers = 32;

bool isNumberArithmetic(const ExprNode &node)
{
    return node.kind == NodeKind::Arithmetic &&
           std::all_of(node.children.begin(), node.children.end(),
                       [](const NodePtr &c) { return c->type == ValueType::Number; });
}

// Appends the steps of a number to a program: an arithmetic of numbers unfolds into its
// parts and operators, in the order the operators are applied. depth counts the numbers on
// the stack, most the largest count.
void appendNumberSteps(const ExprNode &node, std::vector<NumberStep> &steps, std::size_t &depth,
                       std::size_t &most)
{
    if (!isNumberArithmetic(node)) {
        const NumberStep::Kind kind = node.kind == NodeKind::Field      ? NumberStep::Kind::Field
                                      : node.kind == NodeKind::Constant ? NumberStep::Kind::Constant
                                                                        : NumberStep::Kind::Operand;
        steps.push_back({kind, ArithmeticOp::Add, &node});
        most = std::max(most, ++depth);
        return;
    }
    appendNumberSteps(*node.children[0], steps, depth, most);
    for (std::size_t i = 0; i < node.arithmetic.size(); ++i) {
        appendNumberSteps(*node.children[i + 1], steps, depth, most);
        steps.push_back({NumberStep::Kind::Operator, node.arithmetic[i], nullptr});
        --depth;
    }
}

// A rough cost of testing a node, its children's costs made: a search inside a text or a
// function costs more than a comparison of what is stored.
int costOf(const ExprNode &node)
{
    int cost = 1;
    if (node.kind == NodeKind::Function ||
        (node.kind == NodeKind::Like && (!node.pattern || node.pattern->searches())))
        cost += 4;
    for (const NodePtr &child : node.children)
        cost += child->cost;
    return cost;
}

} // namespace

void Evaluator::prepare(ExprNode &node)
{
    if (node.kind == NodeKind::Constant)
        node.constantValue = Value::ofStored(node.constant, node.type);
    for (const NodePtr &child : node.children)
        prepare(*child);
    node.cost = costOf(node);
    if (isNumberArithmetic(node)) {
        std::size_t depth = 0;
        std::size_t most = 0;
        appendNumberSteps(node, node.numberProgram, depth, most);
        if (most > kMostStackedNumbers)
            node.numberProgram.clear();
    }
    // Nothing a condition does has an effect, and three-valued AND and OR give the same
    // truth in any order: the parts are tested cheapest first, so that a costly one is
    // often not reached.
    if (node.kind == NodeKind::And || node.kind == NodeKind::Or) {
        std::stable_sort(node.children.begin(), node.children.end(),
                         [](const NodePtr &a, const NodePtr &b) { return a->cost < b->cost; });
    }
    if (node.kind == NodeKind::In && node.children.front()->type == ValueType::Text) {
        const auto isLiteral = [](const NodePtr &element) {
            return element->kind == NodeKind::Constant &&
                   (element->type == ValueType::Text || element->type == ValueType::Null);
        };
        node.textLiteralList =
            std::all_of(node.children.begin() + 1, node.children.end(), isLiteral);
        for (std::size_t i = 1; node.textLiteralList && i < node.children.size(); ++i) {
            const Value &element = node.children[i]->constantValue;
            if (element.isNull())
                node.listHasNull = true;
            else
                node.listTexts.push_back(element.text);
        }
    }
}

// A literal's value is made once, not per record; every other value is made right where
// the caller keeps it, without a copy.
inline Value Evaluator::operand(const ExprNode &node, const TableData &table, RecordId id,
                                EvaluationScratch &scratch) const
{
    if (node.kind == NodeKind::Constant)
        return node.constantValue;
    return value(node, table, id, scratch);
}

// Values of types that do not compare are compared by their text forms, case counting.
int Evaluator::compareValues(const Value &a, ValueType aType, const Value &b, ValueType bType,
                             EvaluationScratch &scratch) const
{
    if (aType == bType || TypeRules::comparable(aType, bType))
        return compareSameType(a, aType, b);
    return CaseFold::compare(textOf(a, scratch), textOf(b, scratch));
}

// Two texts are equal in the dictionary order only when they are the same characters.
bool Evaluator::equalValues(const Value &a, ValueType aType, const Value &b, ValueType bType,
                            EvaluationScratch &scratch) const
{
    if (aType == ValueType::Text && bType == ValueType::Text)
        return a.text == b.text;
    if (aType != bType && !TypeRules::comparable(aType, bType))
        return textOf(a, scratch) == textOf(b, scratch);
    return compareSameType(a, aType, b) == 0;
}

// Only values of other types than text need a text of their own: they are rare in a filter.
QStringView Evaluator::textOf(const Value &value, EvaluationScratch &scratch) const
{
    if (value.type == ValueType::Text)
        return value.text;
    return scratch.copy(ValueConversion::textOf(value.toVariant(), m_decimalSeparator));
}

Truth Evaluator::truth(const ExprNode &node, const TableData &table, RecordId id,
                       EvaluationScratch &scratch) const
{
    switch (node.kind) {
    case NodeKind::TextMatch:
        if (table.isNull(id, node.field))
            return Truth::Unknown;
        return truthOf(node.matcher->matches(table.text(id, node.field)));
    case NodeKind::Compare:
        return compare(node, table, id, scratch);
    case NodeKind::Like:
        return like(node, table, id, scratch);
    case NodeKind::IsNull:
        return truthOf(value(*node.children.front(), table, id, scratch).isNull() != node.negated);
    case NodeKind::In:
        return in(node, table, id, scratch);
    case NodeKind::And:
    case NodeKind::Or: {
        // Three-valued: False decides AND, True decides OR, otherwise Unknown wins.
        const Truth decisive = node.kind == NodeKind::And ? Truth::False : Truth::True;
        Truth result = node.kind == NodeKind::And ? Truth::True : Truth::False;
        for (const NodePtr &child : node.children) {
            const Truth t = truth(*child, table, id, scratch);
            if (t == decisive)
                return decisive;
            if (t == Truth::Unknown)
                result = Truth::Unknown;
        }
        return result;
    }
    case NodeKind::Not: {
        const Truth t = truth(*node.children.front(), table, id, scratch);
        return t == Truth::Unknown ? t : truthOf(t == Truth::False);
    }
    default: // validation lets only conditions stand where a truth is read
        return Truth::Unknown;
    }
}

Value Evaluator::value(const ExprNode &node, const TableData &table, RecordId id,
                       EvaluationScratch &scratch) const
{
    switch (node.kind) {
    case NodeKind::Field:
        // A date or time points at the table's own value, which outlives the evaluation.
        if (node.type != ValueType::Text)
            return Value::ofStored(table.storedValue(id, node.field), node.type);
        if (table.isNull(id, node.field))
            return {};
        return Value::ofText(table.text(id, node.field));
    case NodeKind::Constant:
        return node.constantValue;
    case NodeKind::Arithmetic:
        if (!node.numberProgram.empty()) {
            double result = 0;
            return number(node, table, id, scratch, result) ? Value::ofNumber(result) : Value();
        }
        return arithmetic(node, table, id, scratch);
    case NodeKind::Function:
        if (isTextFunction(node.function)) {
            QStringView result;
            return text(node, table, id, scratch, result) ? Value::ofText(result) : Value();
        }
        return function(node, table, id, scratch);
    default: {
        const Truth t = truth(node, table, id, scratch);
        return t == Truth::Unknown ? Value() : Value::ofBoolean(t == Truth::True);
    }
    }
}

Truth Evaluator::compare(const ExprNode &node, const TableData &table, RecordId id,
                         EvaluationScratch &scratch) const
{
    const ExprNode &left = *node.children[0];
    const ExprNode &right = *node.children[1];
    const bool equality = node.compare == CompareOp::Equal || node.compare == CompareOp::NotEqual;
    if (left.type == ValueType::Number && right.type == ValueType::Number) {
        double a = 0;
        double b = 0;
        if (!number(left, table, id, scratch, a) || !number(right, table, id, scratch, b))
            return Truth::Unknown;
        return truthOf(holds(node.compare, orderOf(a, b)));
    }
    if (left.type == ValueType::Text && right.type == ValueType::Text) {
        QStringView a;
        QStringView b;
        if (!text(left, table, id, scratch, a) || !text(right, table, id, scratch, b))
            return Truth::Unknown;
        // Two texts are equal only when they are the same characters.
        if (equality)
            return truthOf((a == b) == (node.compare == CompareOp::Equal));
        return truthOf(holds(node.compare, CaseFold::compare(a, b)));
    }
    const Value a = operand(left, table, id, scratch);
    if (a.isNull())
        return Truth::Unknown;
    const Value b = operand(right, table, id, scratch);
    if (b.isNull())
        return Truth::Unknown;
    const ValueType aType = left.type;
    const ValueType bType = right.type;
    if (equality)
        return truthOf(equalValues(a, aType, b, bType, scratch) ==
                       (node.compare == CompareOp::Equal));
    return truthOf(holds(node.compare, compareValues(a, aType, b, bType, scratch)));
}

Truth Evaluator::like(const ExprNode &node, const TableData &table, RecordId id,
                      EvaluationScratch &scratch) const
{
    QStringView subject;
    if (node.field >= 0) {
        if (table.isNull(id, node.field))
            return Truth::Unknown;
        subject = table.text(id, node.field);
    } else if (!text(*node.children[0], table, id, scratch, subject)) {
        return Truth::Unknown;
    }
    if (node.pattern)
        return truthOf(node.pattern->matches(subject));
    QStringView pattern;
    if (!text(*node.children[1], table, id, scratch, pattern))
        return Truth::Unknown;
    return truthOf(LikePattern::matches(pattern, subject));
}

Truth Evaluator::in(const ExprNode &node, const TableData &table, RecordId id,
                    EvaluationScratch &scratch) const
{
    if (node.textLiteralList) {
        QStringView subject;
        if (!text(*node.children.front(), table, id, scratch, subject))
            return Truth::Unknown;
        // Texts are equal only when they are the same characters: no type rule to look up.
        for (const QStringView literal : node.listTexts) {
            if (subject == literal)
                return Truth::True;
        }
        return node.listHasNull ? Truth::Unknown : Truth::False;
    }
    const Value v = operand(*node.children.front(), table, id, scratch);
    if (v.isNull())
        return Truth::Unknown;
    const ValueType type = node.children.front()->type;
    bool unknown = false;
    for (std::size_t i = 1; i < node.children.size(); ++i) {
        const ExprNode &child = *node.children[i];
        const Value e = operand(child, table, id, scratch);
        if (e.isNull())
            unknown = true;
        else if (equalValues(v, type, e, child.type, scratch))
            return Truth::True;
    }
    return unknown ? Truth::Unknown : Truth::False;
}

Value Evaluator::arithmetic(const ExprNode &node, const TableData &table, RecordId id,
                            EvaluationScratch &scratch) const
{
    Value result = value(*node.children[0], table, id, scratch);
    ValueType type = node.children[0]->type;
    for (std::size_t i = 0; i < node.arithmetic.size() && !result.isNull(); ++i) {
        const ExprNode &operand = *node.children[i + 1];
        const Value right = this->operand(operand, table, id, scratch);
        if (right.isNull())
            return {};
        const ArithmeticOp op = node.arithmetic[i];
        const ValueType next = node.arithmeticTypes[i];
        if (type == ValueType::Number && operand.type == ValueType::Number) {
            if (!numberStep(result.number, op, right.number))
                return {};
            result.integer.reset(); // a computed number is written as a number, not as digits
        } else {
            result = applyArithmetic(result, type, op, right, operand.type, next, scratch);
        }
        type = next;
    }
    return result;
}

Value Evaluator::function(const ExprNode &node, const TableData &table, RecordId id,
                          EvaluationScratch &scratch) const
{
    const bool hasArgument = !node.children.empty();
    const Value first = hasArgument ? operand(*node.children.front(), table, id, scratch) : Value();
    if (hasArgument && first.isNull() && node.function != Function::GetDate)
        return {};
    switch (node.function) {
    case Function::Year:
    case Function::Month:
    case Function::Day:
    case Function::Hour:
    case Function::Minute:
    case Function::Second:
        return datePart(node.function, first, node.children.front()->type);
    case Function::Date: {
        const QDate date = ValueConversion::toDate(first.toVariant());
        return date.isValid() ? Value::ofStored(scratch.keep(date), ValueType::Date) : Value();
    }
    case Function::Time: {
        const QTime time = ValueConversion::toTime(first.toVariant());
        return time.isValid() ? Value::ofStored(scratch.keep(time), ValueType::Time) : Value();
    }
    case Function::GetDate:
        return Value::ofStored(scratch.keep(QDateTime::currentDateTime()), ValueType::DateTime);
    default: // aggregates never reach evaluation: a filter refuses them; value() makes texts
        return {};
    }
}

bool Evaluator::number(const ExprNode &node, const TableData &table, RecordId id,
                       EvaluationScratch &scratch, double &out) const
{
    if (node.kind == NodeKind::Constant) {
        out = node.constantValue.number;
        return !node.constantValue.isNull();
    }
    if (node.kind == NodeKind::Field) {
        const Value stored = Value::ofStored(table.storedValue(id, node.field), node.type);
        out = stored.number;
        return !stored.isNull();
    }
    if (node.kind == NodeKind::Arithmetic && !node.numberProgram.empty())
        return runNumberProgram(node.numberProgram, table, id, scratch, out);
    const Value result = operand(node, table, id, scratch);
    out = result.number;
    return !result.isNull();
}

// The steps run in a loop on a few numbers of its own: no call and no Value per operand.
bool Evaluator::runNumberProgram(const std::vector<NumberStep> &program, const TableData &table,
                                 RecordId id, EvaluationScratch &scratch, double &out) const
{
    std::array<double, kMostStackedNumbers> stack;
    std::size_t top = 0;
    for (const NumberStep &step : program) {
        switch (step.kind) {
        case NumberStep::Kind::Operator:
            --top;
            if (!numberStep(stack[top - 1], step.op, stack[top]))
                return false;
            break;
        case NumberStep::Kind::Field: {
            const Value stored =
                Value::ofStored(table.storedValue(id, step.node->field), ValueType::Number);
            if (stored.isNull())
                return false;
            stack[top++] = stored.number;
            break;
        }
        case NumberStep::Kind::Constant:
            if (step.node->constantValue.isNull())
                return false;
            stack[top++] = step.node->constantValue.number;
            break;
        case NumberStep::Kind::Operand:
            if (!number(*step.node, table, id, scratch, stack[top]))
                return false;
            ++top;
            break;
        }
    }
    out = stack[0];
    return true;
}

bool Evaluator::text(const ExprNode &node, const TableData &table, RecordId id,
                     EvaluationScratch &scratch, QStringView &out) const
{
    if (node.kind == NodeKind::Field && node.type == ValueType::Text) {
        if (table.isNull(id, node.field))
            return false;
        out = table.text(id, node.field);
        return true;
    }
    if (node.kind == NodeKind::Constant && node.type == ValueType::Text) {
        out = node.constantValue.text;
        return !node.constantValue.isNull();
    }
    if (node.kind == NodeKind::Function && isTextFunction(node.function))
        return textFunction(node, table, id, scratch, out);
    const Value result = operand(node, table, id, scratch);
    if (result.isNull())
        return false;
    out = textOf(result, scratch);
    return true;
}

bool Evaluator::textFunction(const ExprNode &node, const TableData &table, RecordId id,
                             EvaluationScratch &scratch, QStringView &out) const
{
    QStringView first;
    if (!text(*node.children.front(), table, id, scratch, first))
        return false;
    switch (node.function) {
    case Function::Upper:
    case Function::Lower:
        out = changeCase(first, node.function, scratch);
        return true;
    case Function::Trim:
    case Function::TrimLeft:
    case Function::TrimRight: {
        if (node.children.size() < 2) {
            out = trim(first, node.function, std::nullopt);
            return true;
        }
        QStringView characters;
        if (!text(*node.children[1], table, id, scratch, characters))
            return false;
        out = trim(first, node.function, characters);
        return true;
    }
    default: { // SUBSTRING: from 1 to the end when the numbers are left out
        double start = 1;
        double length = double(first.size());
        const auto numberAt = [&](std::size_t index, double &number) {
            return index >= node.children.size() ||
                   numberOf(operand(*node.children[index], table, id, scratch), m_decimalSeparator,
                            number);
        };
        if (!numberAt(1, start) || !numberAt(2, length))
            return false;
        out = substring(first, start, length);
        return true;
    }
    }
}

} // namespace sorvane::filter
