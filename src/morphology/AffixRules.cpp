/*
 * Parses suffix rules and the flag declarations tied to compounding out of affix text, then
 * applies one suffix to a word. parse splits each line into fields and makes two passes: the
 * non-SFX lines first set the flag kind and fill the compound and excluding flag sets, then the
 * SFX lines build suffixes, which need flagsOf and m_compoundFlags to mark compound-only forms.
 * suffixes, excludesWord and apply only read what parse stored.
 */
#include "morphology/AffixRules.h"

#include <QRegularExpression>

namespace sorvane::morphology {

namespace {

// "0" stands for nothing in a strip or an affix.
QString affixText(const QString &field)
{
    // A strip or affix of "0" becomes an empty string, so apply then removes or adds nothing.
    return field == u"0" ? QString() : field;
}

// condition := "." | { element }, element := letter | "." | "[" [ "^" ] { letter } "]"
std::vector<AffixRules::ConditionElement> parseCondition(QStringView text)
{
    std::vector<AffixRules::ConditionElement> elements;
    // A lone "." yields no elements, and apply treats an empty condition as matching every word.
    if (text == u".")
        return elements;
    for (qsizetype i = 0; i < text.size(); ++i) {
        AffixRules::ConditionElement element;
        if (text[i] == u'[') {
            // An unclosed "[" takes the rest of the text as its letters; setting i to close lets
            // the loop's increment step past "]". Example: "[^ae]n" gives a negated element with
            // letters "ae", then an element with letters "n".
            const qsizetype close = text.indexOf(u']', i);
            const qsizetype end = close < 0 ? text.size() : close;
            QStringView inside = text.sliced(i + 1, end - i - 1);
            element.negated = inside.startsWith(u'^');
            element.letters = (element.negated ? inside.sliced(1) : inside).toString();
            i = end;
        } else if (text[i] == u'.') {
            // With no letters, contains is always false, so a negated element matches any
            // character.
            element.negated = true; // every letter but none
        } else {
            element.letters = text[i];
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

bool matches(const AffixRules::ConditionElement &element, QChar c)
{
    // True when the letter is in the set, or, for a negated element, when it is not.
    return element.letters.contains(c) != element.negated;
}

} // namespace

// affix file := { line }, line := keyword { blank field }; comments start with "#"
AffixRules AffixRules::parse(QStringView text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    std::vector<QStringList> lines;
    for (const QStringView line : text.split(u'\n')) {
        const QString trimmed = line.trimmed().toString();
        if (!trimmed.isEmpty() && !trimmed.startsWith(u'#'))
            lines.push_back(trimmed.split(blanks));
    }
    // The flags first, wherever the file declares them: a rule names them before they may be.
    AffixRules rules;
    for (const QStringList &fields : lines) {
        // fields[0] always exists: a non-empty trimmed line splits into at least one field.
        if (fields[0] != u"SFX")
            rules.readLine(fields);
    }
    for (const QStringList &fields : lines) {
        if (fields[0] == u"SFX")
            rules.readSuffix(fields);
    }
    return rules;
}

void AffixRules::readLine(const QStringList &fields)
{
    if (fields.size() < 2)
        return;
    const QString &keyword = fields[0];
    if (keyword == u"FLAG") {
        // Any value other than "long" or "num" falls back to one character per flag.
        m_flagKind = fields[1] == u"long"  ? FlagKind::Long
                     : fields[1] == u"num" ? FlagKind::Number
                                           : FlagKind::Char;
    } else if (keyword == u"ONLYINCOMPOUND" || keyword == u"COMPOUNDFLAG" ||
               keyword == u"COMPOUNDBEGIN" || keyword == u"COMPOUNDMIDDLE" ||
               keyword == u"COMPOUNDEND" || keyword == u"COMPOUNDPERMITFLAG" ||
               keyword == u"NEEDAFFIX" || keyword == u"CIRCUMFIX") {
        m_compoundFlags.insert(fields[1]);
        // ONLYINCOMPOUND flags land in both sets: they mark compound-only suffixes and also
        // exclude the word itself.
        if (keyword == u"ONLYINCOMPOUND")
            m_excludingFlags.insert(fields[1]);
    } else if (keyword == u"FORBIDDENWORD") {
        m_excludingFlags.insert(fields[1]);
    }
}

// suffix header := "SFX" flag cross-product count
// suffix rule := "SFX" flag strip affix [ "/" flags ] condition { morphology }
void AffixRules::readSuffix(const QStringList &fields)
{
    // A header has four fields, so it is skipped here.
    if (fields.size() < 5)
        return; // a header: its count is implied by the rules that follow
    Suffix suffix;
    suffix.strip = affixText(fields[2]);
    const qsizetype slash = fields[3].indexOf(u'/');
    // Example with one-character flags: "en/XY" gives the affix "en" and the flags X and Y.
    suffix.add = affixText(slash < 0 ? fields[3] : fields[3].first(slash));
    if (slash >= 0) {
        for (const QString &flag : flagsOf(QStringView(fields[3]).sliced(slash + 1)))
            suffix.compoundOnly = suffix.compoundOnly || m_compoundFlags.contains(flag);
    }
    suffix.condition = parseCondition(fields[4]);
    // Rules are grouped under their flag and kept in file order.
    m_suffixes[fields[1]].push_back(std::move(suffix));
}

// flags := { flag }, a flag being one character, two with "FLAG long", a number with
// "FLAG num" (numbers separated by commas)
QStringList AffixRules::flagsOf(QStringView flags) const
{
    QStringList list;
    switch (m_flagKind) {
    case FlagKind::Char:
        for (const QChar c : flags)
            list.append(c);
        break;
    case FlagKind::Long:
        // With long flags, a trailing odd character is dropped.
        for (qsizetype i = 0; i + 1 < flags.size(); i += 2)
            list.append(flags.sliced(i, 2).toString());
        break;
    case FlagKind::Number:
        for (const QStringView number : flags.split(u','))
            list.append(number.trimmed().toString());
        break;
    }
    return list;
}

const std::vector<AffixRules::Suffix> &AffixRules::suffixes(const QString &flag) const
{
    // A static empty vector lets a missing flag still be returned by reference.
    static const std::vector<Suffix> none;
    const auto found = m_suffixes.constFind(flag);
    return found == m_suffixes.constEnd() ? none : *found;
}

bool AffixRules::excludesWord(const QStringList &flags) const
{
    for (const QString &flag : flags) {
        if (m_excludingFlags.contains(flag))
            return true;
    }
    return false;
}

QString AffixRules::apply(const Suffix &suffix, QStringView word)
{
    const qsizetype n = qsizetype(suffix.condition.size());
    // The word must be longer than the strip, and the condition is checked against its last n
    // characters before stripping. Example: "Katze" with strip "e", add "en" and condition "e" has
    // a last letter that matches, so the result is "Katz" + "en" = "Katzen".
    if (!word.endsWith(suffix.strip) || word.size() <= suffix.strip.size() || word.size() < n)
        return {};
    for (qsizetype i = 0; i < n; ++i) {
        if (!matches(suffix.condition[std::size_t(i)], word[word.size() - n + i]))
            return {};
    }
    return word.first(word.size() - suffix.strip.size()).toString() + suffix.add;
}

} // namespace sorvane::morphology
