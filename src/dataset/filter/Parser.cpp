/*
 * Reads a filter text into an expression tree by recursive descent: each parse function handles
 * one grammar level and calls the next tighter one for its operands, while the NodeBuilder makes
 * and types every node. The lexer gives one token of lookahead in m_token; each function starts
 * with its first token current and returns with the token after its part current. m_depth counts
 * the "(" open at once so nesting stays within kMaxDepth. parseFilter starts the reading and runs
 * the builder's final checks only after every token has been read.
 */
#include "dataset/filter/Parser.h"

#include "system/Error.h"

#include <optional>

namespace sorvane::filter {

namespace {

// A name a call may use, compared without regard to case with the word before a "(".
struct FunctionName {
    const char *name;
    Function function;
};

// The names functionNamed searches, in order. COUNT(*) has no entry of its own: parseCall turns
// COUNT followed by "*" into CountAll.
const FunctionName kFunctions[] = {
    {"UPPER", Function::Upper},
    {"LOWER", Function::Lower},
    {"SUBSTRING", Function::Substring},
    {"TRIM", Function::Trim},
    {"TRIMLEFT", Function::TrimLeft},
    {"TRIMRIGHT", Function::TrimRight},
    {"YEAR", Function::Year},
    {"MONTH", Function::Month},
    {"DAY", Function::Day},
    {"HOUR", Function::Hour},
    {"MINUTE", Function::Minute},
    {"SECOND", Function::Second},
    {"DATE", Function::Date},
    {"TIME", Function::Time},
    {"GETDATE", Function::GetDate},
    {"SUM", Function::Sum},
    {"AVG", Function::Avg},
    {"MIN", Function::Min},
    {"MAX", Function::Max},
    {"COUNT", Function::Count},
};

// Linear search where the first equal name wins; nullopt leaves the word to parsePrimary, which
// reads it as a keyword or field name.
std::optional<Function> functionNamed(const QString &name)
{
    for (const FunctionName &f : kFunctions) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.function;
    }
    return std::nullopt;
}

// Only the six equality and ordering tokens map; LIKE, IS NULL, IN and all others give nullopt, so
// parseComparison tries them next.
std::optional<CompareOp> compareOp(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Equal:
        return CompareOp::Equal;
    case TokenKind::NotEqual:
        return CompareOp::NotEqual;
    case TokenKind::Less:
        return CompareOp::Less;
    case TokenKind::Greater:
        return CompareOp::Greater;
    case TokenKind::LessEqual:
        return CompareOp::LessEqual;
    case TokenKind::GreaterEqual:
        return CompareOp::GreaterEqual;
    default:
        return std::nullopt;
    }
}

} // namespace

Parser::Parser(const QString &text, const TableData &table, const FilterOptions &options,
               const QString &dataSetName)
    : m_lexer(text, options.decimalSeparator), m_builder(table, options, dataSetName)
{
}

void Parser::advance()
{
    m_token = m_lexer.next();
}

// Every level of nesting opens with a "(": of parentheses, an IN list or a call. The one
// that goes past the limit is named in the message.
void Parser::openParenthesis()
{
    // The check comes before the increment, so with kMaxDepth 200 the 201st open "(" throws while
    // m_token is still that "(", which the message then names.
    if (m_depth >= kMaxDepth)
        expected("Expression");
    ++m_depth;
    advance();
}

void Parser::closeParenthesis()
{
    --m_depth;
    advance();
}

void Parser::expected(const char *what) const
{
    // At End there is no written text to quote, so the message reads, for example, "')' expected
    // but nothing found".
    const QString found = m_token.kind == TokenKind::End
                              ? QStringLiteral("nothing")
                              : QStringLiteral("'%1'").arg(m_token.written);
    throw Error(QStringLiteral("%1 expected but %2 found").arg(QLatin1String(what), found));
}

// filter = expression end
NodePtr Parser::parseFilter()
{
    advance();
    NodePtr root = parseExpression();
    // Anything left after a full expression, such as the second "=" of "a = b = c", ends up here.
    if (m_token.kind != TokenKind::End) {
        // The rest is still read token by token: a fault in it is reported first.
        while (m_token.kind != TokenKind::End)
            advance();
        throw Error(QStringLiteral("Filter expression incorrectly terminated"));
    }
    // The builder judges the whole tree (aggregate root, a root that is no condition, NULL misuse)
    // only once the text has been read without a syntax fault.
    m_builder.finish(*root);
    return root;
}

// expression = conjunction { "OR" conjunction }
NodePtr Parser::parseExpression()
{
    NodePtr node = parseConjunction();
    // The Or node is made only at the first OR, so a lone conjunction comes back unchanged and "a
    // OR b OR c" becomes one Or node with three children rather than nested pairs.
    bool chained = false;
    while (m_token.isWord("OR")) {
        advance();
        NodePtr right = parseConjunction();
        if (!chained) {
            node = m_builder.startChain(NodeKind::Or, std::move(node));
            chained = true;
        }
        m_builder.extendLogic(*node, std::move(right));
    }
    return node;
}

// conjunction = negation { "AND" negation }
NodePtr Parser::parseConjunction()
{
    NodePtr node = parseNegation();
    // Same scheme as OR: one And node holds every operand of the run.
    bool chained = false;
    while (m_token.isWord("AND")) {
        advance();
        NodePtr right = parseNegation();
        if (!chained) {
            node = m_builder.startChain(NodeKind::And, std::move(node));
            chained = true;
        }
        m_builder.extendLogic(*node, std::move(right));
    }
    return node;
}

// negation = "NOT" comparison | comparison
NodePtr Parser::parseNegation()
{
    // Only one NOT is read here, and its operand is a comparison, so NOT binds tighter than AND.
    if (!m_token.isWord("NOT"))
        return parseComparison();
    advance();
    return m_builder.negation(parseComparison());
}

// comparison = sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=" | "LIKE") sum
//                  | "IS NULL" | "IS NOT NULL" | "IN" "(" expression { "," expression } ")" ]
NodePtr Parser::parseComparison()
{
    NodePtr left = parseSum();
    // Equality and ordering operators are tried first; no chaining follows, so a second operator
    // is left unread for a caller to report.
    if (const auto op = compareOp(m_token.kind)) {
        advance();
        return m_builder.comparison(std::move(left), *op, parseSum());
    }
    switch (m_token.kind) {
    case TokenKind::Like:
        advance();
        return m_builder.like(std::move(left), parseSum());
    case TokenKind::IsNull:
    case TokenKind::IsNotNull: {
        // IS NULL and IS NOT NULL each come as one token, so a single advance consumes either.
        const bool negated = m_token.kind == TokenKind::IsNotNull;
        advance();
        return m_builder.isNull(std::move(left), negated);
    }
    case TokenKind::In:
        advance();
        return parseInList(std::move(left));
    default:
        return left;
    }
}

// in-list = "(" expression { "," expression } ")"
NodePtr Parser::parseInList(NodePtr operand)
{
    if (m_token.kind != TokenKind::LeftParen)
        expected("'('");
    openParenthesis();
    // An empty list is refused before any In node is made.
    if (m_token.kind == TokenKind::RightParen)
        throw Error(QStringLiteral("IN predicate list may not be empty"));
    NodePtr in = m_builder.startIn(std::move(operand));
    for (;;) {
        // Each element is a whole expression; extendIn gives it the operand's field type where it
        // converts.
        m_builder.extendIn(*in, parseExpression());
        if (m_token.kind == TokenKind::RightParen)
            break;
        if (m_token.kind != TokenKind::Comma)
            expected("')' or ','");
        advance();
        // After a comma, End is reported as a missing ")" rather than a missing expression.
        if (m_token.kind == TokenKind::End)
            expected("')'");
    }
    closeParenthesis();
    return in;
}

// sum = product { ("+" | "-") product }
NodePtr Parser::parseSum()
{
    NodePtr node = parseProduct();
    bool chained = false;
    // One chain holds a run of "+" and "-" left to right: "a - b + c" gives one Arithmetic node
    // with children a, b, c and ops Subtract, Add.
    while (m_token.kind == TokenKind::Plus || m_token.kind == TokenKind::Minus) {
        const ArithmeticOp op =
            m_token.kind == TokenKind::Plus ? ArithmeticOp::Add : ArithmeticOp::Subtract;
        advance();
        NodePtr right = parseProduct();
        if (!chained) {
            node = m_builder.startChain(NodeKind::Arithmetic, std::move(node));
            chained = true;
        }
        m_builder.extendArithmetic(*node, op, std::move(right));
    }
    return node;
}

// product = primary { ("*" | "/") primary }
NodePtr Parser::parseProduct()
{
    NodePtr node = parsePrimary();
    bool chained = false;
    // Each operand of a sum comes from here, so "1 + 2 * 3" gives a sum chain whose second child
    // is the product chain of 2 and 3.
    while (m_token.kind == TokenKind::Star || m_token.kind == TokenKind::Slash) {
        const ArithmeticOp op =
            m_token.kind == TokenKind::Star ? ArithmeticOp::Multiply : ArithmeticOp::Divide;
        advance();
        NodePtr right = parsePrimary();
        if (!chained) {
            node = m_builder.startChain(NodeKind::Arithmetic, std::move(node));
            chained = true;
        }
        m_builder.extendArithmetic(*node, op, std::move(right));
    }
    return node;
}

// primary = call | "NULL" | "True" | "False" | word | bracketed-name | literal | number
//         | "(" expression ")"
NodePtr Parser::parsePrimary()
{
    NodePtr node;
    switch (m_token.kind) {
    case TokenKind::Word:
        // Only a listed name makes a call; any other word goes on as a keyword or field even when
        // callFollows is set.
        if (m_token.callFollows) {
            if (const auto function = functionNamed(m_token.value))
                return parseCall(*function);
        }
        // Keywords are tested before field lookup, so a field named NULL, True or False is
        // reachable only as a bracketed name.
        if (m_token.isWord("NULL"))
            node = m_builder.null();
        else if (m_token.isWord("TRUE"))
            node = m_builder.boolean(true);
        else if (m_token.isWord("FALSE"))
            node = m_builder.boolean(false);
        else
            node = m_builder.field(m_token);
        break;
    case TokenKind::BracketedName:
        node = m_builder.field(m_token);
        break;
    case TokenKind::Text:
        node = m_builder.text(m_token);
        break;
    case TokenKind::Number:
        node = m_builder.number(m_token);
        break;
    case TokenKind::LeftParen:
        // This branch returns directly because closeParenthesis already consumed the ")"; the
        // shared advance below would skip a token.
        openParenthesis();
        node = parseExpression();
        if (m_token.kind != TokenKind::RightParen)
            expected("')'");
        closeParenthesis();
        return node;
    default:
        expected("Expression");
    }
    // Each other branch used exactly one token, which is passed over here.
    advance();
    return node;
}

// call = name "(" [ expression { "," expression } ] ")" | "COUNT" "(" "*" ")"
NodePtr Parser::parseCall(Function function)
{
    advance(); // the name
    // The token after the name is consumed as the call's "(" and counted toward kMaxDepth.
    openParenthesis();
    std::vector<NodePtr> arguments;
    // Only COUNT accepts "*"; any other "*" right after "(" reaches parsePrimary and fails as
    // "Expression expected".
    if (function == Function::Count && m_token.kind == TokenKind::Star) {
        advance();
        if (m_token.kind != TokenKind::RightParen)
            expected("')'");
        function = Function::CountAll;
    } else if (m_token.kind != TokenKind::RightParen) {
        for (;;) {
            arguments.push_back(parseExpression());
            if (m_token.kind == TokenKind::RightParen)
                break;
            if (m_token.kind != TokenKind::Comma)
                expected("')' or ','");
            advance();
        }
    }
    closeParenthesis();
    return m_builder.function(function, std::move(arguments));
}

} // namespace sorvane::filter
