/*
 * Tests the filter compiler on small in-memory tables. Fixtures build a TableData with string,
 * integer and date fields, compileFilter turns a filter text into a condition, and kept() lists
 * the ids whose matches() holds, so each data row pairs a text with the ids it must keep or the
 * message it must raise. Other slots check the Lexer's token stream through a kind-to-name table,
 * the case forms and folding against QString and QChar for every first-plane unit, LikePattern
 * against a slow recursive matcher, the FilterOptions switches and the Parser's nesting limit.
 * Every helper builds a fresh table, so no row sees state left by another.
 */
#include "dataset/DataSetError.h"
#include "dataset/TableData.h"
#include "dataset/filter/CaseFold.h"
#include "dataset/filter/FilterCondition.h"
#include "dataset/filter/Lexer.h"
#include "dataset/filter/LikePattern.h"
#include "dataset/filter/Parser.h"

#include <QDate>
#include <QTest>
#include <optional>

using namespace sorvane;
using namespace sorvane::filter;

using Ids = QList<RecordId>;

namespace {

// Field indexes for dictionary() and storedTexts(); each must equal the position of its field in
// the list given to the TableData constructor, so Deu is 0 and Tag 3, and storedTexts() relies on
// Deu, Rus and Nr keeping positions 0 to 2.
enum Column { Deu, Rus, Nr, Tag };

// A null pointer in either member leaves that field unset, which the filter reads as NULL.
struct Pair {
    const char16_t *deu;
    const char16_t *rus;
};

// Deu / Rus pairs with a number and a date; record 8 has no Deu, record 10 no Rus.
const Pair kPairs[] = {
    {u"Dorf", u"деревня"}, {u"Haus", u"дом"},     {u"haus", u"домик"}, {u"Baum", u"дерево"},
    {u"Äpfel", u"яблоки"}, {u"Straße", u"улица"}, {u"l'eau", u"вода"}, {u"*", u"звёздочка"},
    {nullptr, u"пусто"},   {u"Abend", u"вечер"},  {u"Zug", nullptr},   {u"arm", u"бедный"},
};
// Twelve records. The expected ids in keepsRecords_data are positions in kPairs, since
// dictionary() appends one record per pair in order, and allBut() walks the ids below this bound.
constexpr RecordId kRecords = RecordId(std::size(kPairs));

// Record i gets Nr = i + 1 and a Tag ten days later than the record before it, so record 1 has Nr
// 2 and a Tag ten days past record 0's; the date rows of keepsRecords_data depend on this spacing.
TableData dictionary()
{
    TableData table({{QStringLiteral("Deu"), FieldType::String, 50},
                     {QStringLiteral("Rus"), FieldType::String, 50},
                     {QStringLiteral("Nr"), FieldType::Integer, 0},
                     {QStringLiteral("Tag"), FieldType::Date, 0}});
    for (RecordId i = 0; i < kRecords; ++i) {
        const RecordId id = table.appendRecord();
        // Only present texts are set, so record 8 keeps a NULL Deu and record 10 a NULL Rus.
        if (kPairs[i].deu)
            table.setText(id, Deu, QString::fromUtf16(kPairs[i].deu));
        if (kPairs[i].rus)
            table.setText(id, Rus, QString::fromUtf16(kPairs[i].rus));
        // Every numeric and date expectation assumes both values are stored, so a failed setValue
        // ends the run with qFatal instead of letting rows fail for another reason.
        if (!table.setValue(id, Nr, qint64(i + 1)) ||
            !table.setValue(id, Tag, QDate(2024, 1, 15).addDays(i * 10)))
            qFatal("fixture");
    }
    return table;
}

// Compiles the text once and lists, in ascending order, each id below idCount() whose condition
// matches. A null condition, which compileFilter gives for an empty text, keeps every record. A
// refused text throws Error out of this function.
Ids kept(const TableData &table, const QString &text, const FilterOptions &options = {})
{
    // The table name passed here is the prefix seen in messages such as "Table1: Field 'Xyz' not
    // found".
    const auto condition = compileFilter(text, table, options, QStringLiteral("Table1"));
    Ids ids;
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (!condition || condition->matches(table, id))
            ids.append(id);
    }
    return ids;
}

// Builds a fresh dictionary for each call, so no row can see what another row did to the table.
Ids kept(const QString &text, const FilterOptions &options = {})
{
    return kept(dictionary(), text, options);
}

// Texts that a filter reads in place where a copy would have hidden a fault: blanks
// around a word, letters whose case form is longer than they are, characters of LIKE's
// patterns inside the values, an empty text beside a null one, and an integer whose text
// form is not the shortest form of a number.
TableData storedTexts()
{
    // An empty optional leaves Nr unset, giving row 3 a NULL Nr.
    struct Row {
        const char16_t *deu;
        const char16_t *rus;
        std::optional<qint64> nr;
    };
    // Ids 0 to 7 follow this order. Row 4 has a NULL Deu and row 3 an empty but present Rus. Rows
    // 6 and 7 differ only in the case of Deu and share the Rus 'H%s', so one LIKE row can show
    // whether a pattern counts case.
    const Row rows[] = {
        {u"  Haus ", u"дом", 1000000},
        {u"Straße", u"УЛИЦА", -3},
        {u"100%", u"a_b", 0},
        {u"back\\slash", u"", std::nullopt},
        {nullptr, u"x", 7},
        {u"\u0130stanbul", u"\U0001F600смайлик", 42},
        {u"Haus", u"H%s", 5},
        {u"haus", u"H%s", 6},
    };
    TableData table({{QStringLiteral("Deu"), FieldType::String, 50},
                     {QStringLiteral("Rus"), FieldType::String, 50},
                     {QStringLiteral("Nr"), FieldType::Integer, 0}});
    for (const Row &row : rows) {
        const RecordId id = table.appendRecord();
        if (row.deu)
            table.setText(id, Deu, QString::fromUtf16(row.deu));
        // Rus is set on every row, even when empty, so no row has a NULL Rus and "Rus = ''" keeps
        // only row 3.
        table.setText(id, Rus, QString::fromUtf16(row.rus));
        if (row.nr && !table.setValue(id, Nr, *row.nr))
            qFatal("fixture");
    }
    return table;
}

// LIKE as its rules read, by trying every split at each "%": the slow matcher that the
// filter's own must agree with.
bool likeByRules(QStringView pattern, QStringView value)
{
    // An empty pattern matches only an empty value; the recursion ends here or at the empty-value
    // check below.
    if (pattern.isEmpty())
        return value.isEmpty();
    // A leading "%" tries every suffix of the value, the empty one included, since skip runs up to
    // value.size(): "%b" against "ab" fails at skip 0 and matches at skip 1.
    if (pattern.front() == u'%') {
        for (qsizetype skip = 0; skip <= value.size(); ++skip) {
            if (likeByRules(pattern.mid(1), value.mid(skip)))
                return true;
        }
        return false;
    }
    // "_" needs exactly one character of any kind. Any other pattern character must equal the
    // value's character exactly, so case always counts here, and the case-ignoring check lowers
    // the value instead.
    if (value.isEmpty() || (pattern.front() != u'_' && pattern.front() != value.front()))
        return false;
    return likeByRules(pattern.mid(1), value.mid(1));
}

// Every text of the given length and shorter over an alphabet.
QStringList allTexts(const QString &alphabet, int length)
{
    // Both lists start with the empty text, so length zero is included. Each round extends only
    // the texts of the round before by every alphabet character: 4 characters to length 5 give 1 +
    // 4 + 16 + 64 + 256 + 1024 = 1365 texts.
    QStringList texts{QString()};
    QStringList last{QString()};
    for (int n = 1; n <= length; ++n) {
        QStringList next;
        for (const QString &text : last) {
            for (const QChar c : alphabet)
                next.append(text + c);
        }
        texts += next;
        last = next;
    }
    return texts;
}

// Lists dictionary ids 0 to 11 in ascending order without the excluded ones, so allBut({}) means
// every record and allBut({8}) every record that has a Deu.
Ids allBut(Ids excluded)
{
    Ids ids;
    for (RecordId id = 0; id < kRecords; ++id) {
        if (!excluded.contains(id))
            ids.append(id);
    }
    return ids;
}

// Compiles against a fresh dictionary and returns the message of the Error thrown, or "(accepted)"
// when compilation succeeds. The compiled condition is discarded, and only Error is caught.
QString rejection(const QString &text, const FilterOptions &options = {})
{
    const TableData table = dictionary();
    try {
        compileFilter(text, table, options, QStringLiteral("Table1"));
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("(accepted)");
}

// The names must match the spellings in tokens_data's expected strings: BracketedName prints as
// "Name" and each operator as its own characters. "?" is reached only for a value outside the
// listed kinds.
const char *kindName(TokenKind kind)
{
    switch (kind) {
    case TokenKind::End:
        return "End";
    case TokenKind::Word:
        return "Word";
    case TokenKind::BracketedName:
        return "Name";
    case TokenKind::Text:
        return "Text";
    case TokenKind::Number:
        return "Number";
    case TokenKind::IsNull:
        return "IsNull";
    case TokenKind::IsNotNull:
        return "IsNotNull";
    case TokenKind::Like:
        return "Like";
    case TokenKind::In:
        return "In";
    case TokenKind::Equal:
        return "=";
    case TokenKind::NotEqual:
        return "<>";
    case TokenKind::Less:
        return "<";
    case TokenKind::Greater:
        return ">";
    case TokenKind::LessEqual:
        return "<=";
    case TokenKind::GreaterEqual:
        return ">=";
    case TokenKind::Plus:
        return "+";
    case TokenKind::Minus:
        return "-";
    case TokenKind::Star:
        return "*";
    case TokenKind::Slash:
        return "/";
    case TokenKind::LeftParen:
        return "(";
    case TokenKind::RightParen:
        return ")";
    case TokenKind::Comma:
        return ",";
    }
    return "?";
}

// The tokens of a text as "Kind:value" separated by blanks, for the token table.
QString tokens(const QString &text, QChar decimalSeparator)
{
    // The separator goes straight to the lexer, which is how the decimal comma row reads "2,5" as
    // one number.
    Lexer lexer(text, decimalSeparator);
    QStringList parts;
    for (;;) {
        const Token token = lexer.next();
        QString part = QLatin1String(kindName(token.kind));
        // A value is printed for every kind except Like and In, and never when it is empty, so
        // those keyword tokens show only their kind.
        if (!token.value.isEmpty() && token.kind != TokenKind::Like && token.kind != TokenKind::In)
            part += u':' + token.value;
        parts.append(part);
        // End is appended before returning, so every expected string ends in "End"; the loop has
        // no other exit.
        if (token.kind == TokenKind::End)
            return parts.join(u' ');
    }
}

} // namespace

// Qt Test runs each private slot as a test and fills its rows first from the _data slot of the
// same name.
class TestFilter : public QObject {
    Q_OBJECT

private slots:
    void keepsRecords_data();
    void keepsRecords();
    void readsStoredTextsInPlace_data();
    void readsStoredTextsInPlace();
    void caseFormsAreQtsForEveryCharacter();
    void foldingIsQtsForEveryCharacter();
    void likeAgreesWithItsRules();
    void likeIgnoringCaseFindsEveryFormOfARun_data();
    void likeIgnoringCaseFindsEveryFormOfARun();
    void rejects_data();
    void rejects();
    void tokens_data();
    void tokens();
    void emptyTextIsNoCondition();
    void optionsSwitchCaseAndPartialOff();
    void decimalComma();
    void onlyFirst255CharactersOfLiteralCount();
    void nestingIsBoundedAtItsParenthesis_data();
    void nestingIsBoundedAtItsParenthesis();
    void longChainsAreFlat();
};

// Rows run against dictionary(); each pairs a filter text with the ids it must keep, in ascending
// order.
void TestFilter::keepsRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Ids>("expected");

    // The help texts and the letter tabs.
    QTest::newRow("equal ignores case") << "Deu='dorf'" << Ids{0};
    // Keywords and field names match in any case, and a field compared with a literal folds case
    // by default, so 'HAUS' keeps records 1 and 2.
    QTest::newRow("lower-case keywords, names") << "deu = 'HAUS' or rus = 'вода'" << Ids{1, 2, 6};
    // Record 10 has a NULL Rus and a comparison with NULL is never true, so only that record is
    // dropped.
    QTest::newRow("not equal") << "Rus<>'город'" << allBut({10});
    // A trailing "*" in a literal compared with a field turns equality into a prefix test: 'b*'
    // keeps only Baum.
    QTest::newRow("begins with") << "Deu='b*'" << Ids{3};
    QTest::newRow("letter tab A") << "Deu = 'A*'" << Ids{9, 11};
    // <> with a prefix keeps what does not begin with it, and still drops the NULL record 8 along
    // with Haus and haus.
    QTest::newRow("does not begin") << "Deu <> 'h*'" << allBut({1, 2, 8});
    QTest::newRow("literal on the left") << "'DORF' = Deu" << Ids{0};
    QTest::newRow("umlaut folds") << "Deu = 'ä*'" << Ids{4};
    QTest::newRow("umlaut whole") << "Deu = 'ÄPFEL'" << Ids{4};
    // Folding maps one unit to one unit, so ß never equals SS.
    QTest::newRow("sharp s is no ss") << "Deu = 'STRASSE'" << Ids{};
    QTest::newRow("sharp s") << "Deu = 'STRAßE'" << Ids{5};
    QTest::newRow("Cyrillic equal") << "Rus = 'ДОМ'" << Ids{1};
    QTest::newRow("Cyrillic begins") << "Rus = 'Дом*'" << Ids{1, 2};
    QTest::newRow("yo folds") << "Rus = 'ЗВЁЗДОЧКА'" << Ids{7};
    // A literal that is only "*" stands for the star itself, not for an empty prefix, so it keeps
    // record 7, whose Deu is "*".
    QTest::newRow("lone star is the star") << "Deu = '*'" << Ids{7};
    // With an ordering the star stays a character of the literal. Folded 'äpfel' sorts after
    // 'zug*' because ä comes after z, while 'zug' sorts before 'zug*', so only record 4 is kept.
    QTest::newRow("ordering keeps the star") << "Deu >= 'Zug*'" << Ids{4};
    // The number is compared as text with a text field, and no Deu reads "5".
    QTest::newRow("number is text of text field") << "Deu = 5" << Ids{};
    // No Deu is empty and NULL never equals '', so nothing is kept.
    QTest::newRow("empty literal counts exactly") << "Deu = ''" << Ids{};

    // The quote rule.
    QTest::newRow("apostrophe") << "Deu = 'l'eau'" << Ids{6};
    // The quote after "l" is followed by a plain word, so it does not close the literal;
    // tokens_data shows which followers do.
    QTest::newRow("doubled quote") << "Deu = 'l''eau'" << Ids{6};
    // Here the quote before " or" closes the literal because a keyword follows it.
    QTest::newRow("apostrophe before or") << "Deu = 'l'eau' or Rus = 'дом'" << Ids{1, 6};
    QTest::newRow("two comparisons") << "Deu = 'a' or Rus = 'b'" << Ids{};
    QTest::newRow("quote before and") << "Deu='Dorf' AND Rus='деревня'" << Ids{0};

    // NULL.
    QTest::newRow("is null") << "Deu IS NULL" << Ids{8};
    // IS NOT NULL keeps every record with a Deu and drops only record 8.
    QTest::newRow("is not null") << "Deu is not null" << allBut({8});
    // = NULL and <> NULL test for NULL as IS NULL and IS NOT NULL do, also with NULL on the left.
    QTest::newRow("= NULL") << "Deu = NULL" << Ids{8};
    QTest::newRow("NULL <>") << "NULL <> Rus" << allBut({10});
    // NOT of a comparison with NULL is still not true, so record 8 is dropped along with Dorf.
    QTest::newRow("null never compares") << "NOT Deu = 'Dorf'" << allBut({0, 8});

    // Logic and grouping.
    QTest::newRow("and") << "Deu = 'h*' AND Rus = 'дом'" << Ids{1};
    QTest::newRow("or chain") << "Deu='Dorf' OR Deu='Baum' OR Deu='Zug'" << Ids{0, 3, 10};
    // AND binds before OR: this reads as Dorf OR (h* AND домик), giving records 0 and 2.
    QTest::newRow("and binds tighter")
        << "Deu = 'Dorf' OR Deu = 'h*' AND Rus = 'домик'" << Ids{0, 2};
    QTest::newRow("parentheses") << "(Deu = 'Dorf' OR Deu = 'h*') AND Rus = 'д*'" << Ids{0, 1, 2};
    QTest::newRow("not") << "NOT (Deu = 'h*' OR Deu IS NULL)" << allBut({1, 2, 8});
    QTest::newRow("bracketed name") << "[deu] = 'Dorf'" << Ids{0};
    // Tabs, CR and LF count as blanks, and a comment before a token is skipped.
    QTest::newRow("blanks and comment") << "/* Dorf */\tDeu\r\n=\n'Dorf'" << Ids{0};
    QTest::newRow("comment before each token") << "Deu /* a */ = /* b */ 'Dorf'" << Ids{0};

    // IN and LIKE count case outside field-with-literal.
    QTest::newRow("in counts case") << "Deu IN ('Dorf', 'haus', 'baum')" << Ids{0, 2};
    // LIKE between a field and a literal ignores case by default, so 'H%' keeps Haus and haus.
    QTest::newRow("like percent") << "Deu LIKE 'H%'" << Ids{1, 2};
    QTest::newRow("like underscore") << "Deu LIKE '_au_'" << Ids{1, 2, 3};
    // A trailing "*" on a LIKE literal also makes a prefix test: деревня and дерево both begin
    // with ДЕ.
    QTest::newRow("like trailing star") << "Rus LIKE 'ДЕ*'" << Ids{0, 3};
    // The left side is a function result, not a field, so case counts, and no upper-case value
    // begins with "h".
    QTest::newRow("like on function counts case") << "UPPER(Deu) LIKE 'h%'" << Ids{};
    // A trailing "*" matches the pattern before it against the value's first characters, as many
    // as that pattern is long: '%a' matches "Ha", "ha" and "Ba" but not "Ab" or "ar".
    QTest::newRow("like star limits the compared beginning") << "Deu LIKE '%a*'" << Ids{1, 2, 3};
    // '%u' must match "Zu", the first two characters of Zug; in Haus the u is third, outside the
    // compared beginning.
    QTest::newRow("like star: pattern fits the beginning only") << "Deu LIKE '%u*'" << Ids{10};
    // 'Zug_' needs four characters and Zug has three, so the beginning cannot match.
    QTest::newRow("like star: value shorter than the pattern") << "Deu LIKE 'Zug_*'" << Ids{};

    // Functions, numbers, dates, arithmetic.
    QTest::newRow("upper") << "UPPER(Deu) = 'HAUS'" << Ids{1, 2};
    // A function result compared with a literal counts case, and the lower-case results never
    // equal 'Haus'.
    QTest::newRow("function result counts case") << "LOWER(Deu) = 'Haus'" << Ids{};
    // SUBSTRING counts from 1: characters 2 to 4 of Haus and haus are "aus".
    QTest::newRow("substring") << "SUBSTRING(Deu, 2, 3) = 'aus'" << Ids{1, 2};
    // A condition without fields has one result for every record, here true.
    QTest::newRow("trim constant holds everywhere") << "TRIM('  x ') = 'x'" << allBut({});
    QTest::newRow("joined texts") << "Deu + Rus = 'Dorfдеревня'" << Ids{0};
    QTest::newRow("integer field") << "Nr = 2" << Ids{1};
    // A text literal is read as the field's type, so '2' compares as the integer 2.
    QTest::newRow("literal takes field type") << "Nr = '2'" << Ids{1};
    // After a name "-" is an operator, so this is Nr minus 1, true only for record 0 with Nr 1.
    QTest::newRow("minus after a name") << "Nr-1 = 0" << Ids{0};
    QTest::newRow("negative number") << "Nr > -1 AND Nr < 3" << Ids{0, 1};
    // Nr * 2 + 1 = 7 holds for Nr 3, which is record 2.
    QTest::newRow("arithmetic") << "Nr * 2 + 1 = 7" << Ids{2};
    // Division by zero yields NULL, so the comparison holds nowhere.
    QTest::newRow("division by zero is null") << "Nr / 0 = 1" << Ids{};
    QTest::newRow("number in") << "Nr IN (1, 12)" << Ids{0, 11};
    QTest::newRow("date literal") << "Tag = '2024-01-25'" << Ids{1};
    // A date literal may also be written day first with dots.
    QTest::newRow("regional date literal") << "Tag = '25.01.2024'" << Ids{1};
    // Records 2, 3 and 4 lie 20, 30 and 40 days after record 0, the ones that fall in the second
    // month.
    QTest::newRow("date part") << "MONTH(Tag) = 2" << Ids{2, 3, 4};
    // Adding a number to a date moves it by that many days: record 1's Tag plus 10 reaches record
    // 2's.
    QTest::newRow("date moves by days") << "Tag + 10 = DATE('2024-02-04')" << Ids{1};
    // Subtracting two dates gives days: record 2 lies 20 days after the base day.
    QTest::newRow("dates subtract to days") << "Tag - DATE('2024-01-15') = 20" << Ids{2};
    QTest::newRow("getdate") << "GETDATE() > Tag" << allBut({});
    // Tag is read as the field here, and no record has a NULL Tag, so only Dorf is kept.
    QTest::newRow("function name as field") << "Deu = 'Dorf' OR Tag IS NULL" << Ids{0};
    // The results of two conditions compare with each other. For records 0 and 1 they agree, and
    // Nr < 3 excludes the rest.
    QTest::newRow("comparing two conditions")
        << "(Deu = 'Dorf') = (Rus = 'деревня') AND Nr < 3" << Ids{0, 1};

    // Operands of types that do not compare are compared by their text forms, case
    // counting: numbers in their shortest form, True / False, dates in ISO form.
    QTest::newRow("text with a number field") << "UPPER('1') = Nr" << Ids{0};
    // Types that do not compare fall back to text: 'abc' equals the text of no number, so = keeps
    // nothing and <> keeps every record.
    QTest::newRow("literal not of the field's type") << "Nr = 'abc'" << Ids{};
    QTest::newRow("literal not of the field's type, unequal") << "Nr <> 'abc'" << allBut({});
    // Both sides are literals, so '5' = 5 has one result on every record.
    QTest::newRow("literal with a number") << "'5' = 5" << allBut({});
    QTest::newRow("other literal with a number") << "'abc' = 5" << Ids{};
    // "3-1" lexes as one number run, compared by its characters rather than computed, so it equals
    // no Nr and the <> row keeps Dorf.
    QTest::newRow("number run is its characters") << "Nr = 3-1" << Ids{};
    QTest::newRow("number run with a text field") << "Rus <> 3-1 AND Deu = 'Dorf'" << Ids{0};
    QTest::newRow("text field with True") << "Deu = True" << Ids{};
    // True compares by its text form with the text field; only the NULL Deu of record 8 fails <>.
    QTest::newRow("text field unequal to True") << "Deu <> True" << allBut({8});
    QTest::newRow("true in text form") << "LOWER(True) = 'true'" << allBut({});
    // The date compares as its ISO text. "*" sorts before the digit that text starts with, and
    // record 8 is NULL, so those two drop out.
    QTest::newRow("text field ordered with a date") << "Deu > DATE('2024-01-01')" << allBut({7, 8});
    QTest::newRow("date field with a text") << "Tag = 'Haus'" << Ids{};
    // TRIM(Deu) < Tag holds only for "*"; the second half adds record 1.
    QTest::newRow("date in text form") << "TRIM(Deu) < Tag OR Tag = '2024-01-25'" << Ids{1, 7};
    QTest::newRow("text field with a number expression") << "Deu = Nr + 1" << Ids{};
    // UPPER of a number works on its text form, and "12" is record 11's Nr.
    QTest::newRow("text function of a number") << "UPPER(Nr) = '12'" << Ids{11};
    // Nr * 0.5 is 1.5 only for Nr 3, and its shortest text form equals the trimmed literal.
    QTest::newRow("number in text form") << "Nr * 0.5 = TRIM('1.5')" << Ids{2};
    // Nr is compared with each list element; only the literal '2' can hold, for record 1.
    QTest::newRow("number with an IN list of text fields") << "Nr IN (Deu, Rus, '2')" << Ids{1};
    QTest::newRow("text in a list of numbers") << "'3' IN (Nr, 7)" << Ids{2};
    // LIKE on a number uses its digits: Nr 1, 10, 11 and 12 begin with 1.
    QTest::newRow("like on a number field") << "Nr LIKE '1%'" << Ids{0, 9, 10, 11};
    // A start that reads as no number makes SUBSTRING NULL, while a start written as number text
    // still counts.
    QTest::newRow("substring start that is no number")
        << "SUBSTRING(Deu, 'x') IS NULL" << allBut({});
    QTest::newRow("substring start read from a text")
        << "SUBSTRING(Deu, '2', 3) = 'aus'" << Ids{1, 2};
    // YEAR of a number is NULL rather than an error.
    QTest::newRow("date part of a number") << "YEAR(Nr) IS NULL" << allBut({});
}

void TestFilter::keepsRecords()
{
    QFETCH(QString, text);
    QFETCH(Ids, expected);
    // Catching Error makes a refused text fail this row with its message, so the slot carries on
    // to the next row.
    try {
        QCOMPARE(kept(text), expected);
    } catch (const Error &error) {
        QFAIL(qPrintable(QStringLiteral("refused: ") + error.message()));
    }
}

// Rows run against storedTexts(), whose ids 0 to 7 follow its rows.
void TestFilter::readsStoredTextsInPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Ids>("expected");

    // Functions narrow or rewrite the stored text.
    QTest::newRow("trim") << "TRIM(Deu) = 'Haus'" << Ids{0, 6};
    // TRIM and the literal can swap sides with the same result. Row 7's haus stays out because a
    // function result compared with a literal counts case.
    QTest::newRow("literal left of trim") << "'Haus' = TRIM(Deu)" << Ids{0, 6};
    QTest::newRow("trim left") << "TRIMLEFT(Deu) = 'Haus '" << Ids{0};
    QTest::newRow("trim right") << "TRIMRIGHT(Deu) = '  Haus'" << Ids{0};
    // The second argument lists the characters to strip from both ends: "  Haus " and "Haus" both
    // become "au", while "haus" keeps its h.
    QTest::newRow("trim chosen characters") << "TRIM(Deu, ' Hs') = 'au'" << Ids{0, 6};
    // From character 3 of "  Haus " to the end is "Haus ".
    QTest::newRow("substring to the end") << "SUBSTRING(Deu, 3) = 'Haus '" << Ids{0};
    QTest::newRow("substring of Cyrillic") << "SUBSTRING(Rus, 2, 2) = 'ЛИ'" << Ids{1};
    // UPPER turns ß into SS, so the result is longer than the stored Straße.
    QTest::newRow("upper longer than the text") << "UPPER(Deu) = 'STRASSE'" << Ids{1};
    QTest::newRow("lower longer than the text")
        << QString::fromUtf16(u"LOWER(Deu) = 'i\u0307stanbul'") << Ids{5};
    // The emoji's two units pass through UPPER unchanged, while the Cyrillic after them is raised.
    QTest::newRow("upper past the first plane") << "UPPER(Rus) = '\U0001F600СМАЙЛИК'" << Ids{5};
    QTest::newRow("lower of Cyrillic") << "LOWER(Rus) = 'улица'" << Ids{1};
    QTest::newRow("joined") << "Deu + Rus = '100%a_b'" << Ids{2};
    // A function of a NULL field is NULL, and only row 4 has no Deu.
    QTest::newRow("function of null") << "UPPER(Deu) IS NULL" << Ids{4};
    QTest::newRow("null function result never compares")
        << "TRIM(Deu) <> 'x'" << Ids{0, 1, 2, 3, 5, 6, 7};
    // UPPER of "back\slash" begins with BA, and row 3's empty Rus does not begin with x.
    QTest::newRow("upper, like, and, not") << "UPPER(Deu) LIKE 'BA%' AND NOT Rus = 'x*'" << Ids{3};

    // Equality is of the same characters, ordering of the folded ones first.
    QTest::newRow("in is exact") << "Deu IN ('Straße', 'STRASSE', 'HAUS')" << Ids{1};
    // IN compares exact characters, as the row above shows with Straße. With NULL in the list, a
    // value that matches no element gives NULL rather than false, so the NOT row keeps nothing.
    QTest::newRow("in with null") << "Deu IN ('Haus', NULL)" << Ids{6};
    QTest::newRow("not in with null is never true") << "NOT Deu IN ('Haus', NULL)" << Ids{};
    // With no NULL in the list, NOT IN keeps each present Deu other than the two listed and drops
    // row 4's NULL.
    QTest::newRow("not in") << "NOT Deu IN ('Haus', 'haus')" << Ids{0, 1, 2, 3, 5};
    // Row 4's Rus "x" matches the literal even though its own Deu is NULL.
    QTest::newRow("in with a field") << "Rus IN (Deu, 'x')" << Ids{4};
    QTest::newRow("ordered both ways") << "Deu >= 'Straße' AND Deu <= 'Straße'" << Ids{1};
    // A field compared with a literal folds case, so the capital literal keeps Straße.
    QTest::newRow("field with literal folds") << "Deu = 'STRAßE'" << Ids{1};
    // An empty Rus is a present value and equals ''.
    QTest::newRow("empty text is no null") << "Rus = ''" << Ids{3};

    // LIKE: "%" and "_" in the values are characters; "\\" is no escape.
    QTest::newRow("like percent in the value") << "Deu LIKE '100%'" << Ids{2};
    // The filter text here is '%\%': the backslash is an ordinary character, and only row 3
    // contains one.
    QTest::newRow("like backslash") << "Deu LIKE '%\\%'" << Ids{3};
    // In the pattern "_" matches any character, including the stored "_" of row 2.
    QTest::newRow("like underscore") << "Rus LIKE 'a_b'" << Ids{2};
    // "%" alone matches every present value, the empty one included.
    QTest::newRow("like percent alone keeps the empty text")
        << "Rus LIKE '%'" << Ids{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("like empty pattern") << "Rus LIKE ''" << Ids{3};
    // Every present Deu matches '%', and NOT of LIKE on row 4's NULL is still not true.
    QTest::newRow("like never holds for null") << "NOT Deu LIKE '%'" << Ids{};
    // Runs between percents are found in order, and the last must end the value, so row 0's
    // trailing blank keeps it out.
    QTest::newRow("like runs between percents") << "Deu LIKE '%a%u%s'" << Ids{6, 7};
    QTest::newRow("like sharp s is no ss") << "Deu LIKE '%SS%'" << Ids{};
    // ß matches itself and "_" takes the final e.
    QTest::newRow("like folds sharp s") << "Deu LIKE '%ß_'" << Ids{1};
    QTest::newRow("like folds Cyrillic") << "Rus LIKE '%СМАЙЛ%'" << Ids{5};
    QTest::newRow("like underscore then percent") << "Deu LIKE '_a%'" << Ids{3, 6, 7};
    // With the trailing star, 'h%u' is matched against the first three characters: "Hau" and "hau"
    // match, row 0's "  H" does not.
    QTest::newRow("like star limits the beginning") << "Deu LIKE 'h%u*'" << Ids{6, 7};
    // A pattern taken from a field counts case: "Haus" matches 'H%s' but "haus" does not.
    QTest::newRow("like pattern from a field counts case") << "Deu LIKE Rus" << Ids{6};

    // Numbers: an integer field's text form is its digits, a result's the shortest form.
    QTest::newRow("integer in text form") << "UPPER(Nr) = '1000000'" << Ids{0};
    // A computed result uses its shortest text form, so one million becomes "1e+06" while the
    // stored integer stays "1000000".
    QTest::newRow("computed number in text form") << "LOWER(Nr * 1) = '1e+06'" << Ids{0};
    QTest::newRow("arithmetic") << "Nr * 1 = 1000000" << Ids{0};
    // Negative literals read as numbers: -3 and 0 fall between -4 and 1.
    QTest::newRow("negative range") << "Nr > -4 AND Nr < 1" << Ids{1, 2};
    // NULL in a numeric list still lets 7 and 42 match.
    QTest::newRow("null in a list of numbers") << "Nr IN (7, 42, NULL)" << Ids{4, 5};
}

void TestFilter::readsStoredTextsInPlace()
{
    QFETCH(QString, text);
    QFETCH(Ids, expected);
    try {
        // Each row gets a fresh storedTexts() table.
        QCOMPARE(kept(storedTexts(), text), expected);
    } catch (const Error &error) {
        QFAIL(qPrintable(QStringLiteral("refused: ") + error.message()));
    }
}

// UPPER and LOWER give what QString gives, for every unit of the first plane alone and for
// texts whose case forms are longer than they are.
void TestFilter::caseFormsAreQtsForEveryCharacter()
{
    // Each record holds a text beside its QString upper and lower forms; the filter's UPPER and
    // LOWER must reproduce both.
    TableData table({{QStringLiteral("A"), FieldType::String, 0},
                     {QStringLiteral("U"), FieldType::String, 0},
                     {QStringLiteral("L"), FieldType::String, 0}});
    // Two mixed texts whose characters change length in case forms come first as ids 0 and 1, then
    // every first-plane unit on its own, lone surrogates included, so unit c is id c + 2.
    QStringList texts = {QString::fromUtf16(u"Straße \u0130 \U0001F600 ǰ ﬀ ᾳ"),
                         QString::fromUtf16(u"ЁЖИК ёжик Ѐ ѐ Ÿ ÿ µ")};
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        texts.append(QString(QChar(char16_t(c))));
    for (const QString &text : texts) {
        const RecordId id = table.appendRecord();
        table.setText(id, 0, text);
        table.setText(id, 1, text.toUpper());
        table.setText(id, 2, text.toLower());
    }
    const auto condition = compileFilter(QStringLiteral("UPPER(A) = U AND LOWER(A) = L"), table, {},
                                         QStringLiteral("T"));
    // Collects each id whose forms disagree, so one failure names every differing text.
    QStringList differing;
    for (RecordId id = 0; id < table.idCount(); ++id) {
        if (!condition->matches(table, id))
            differing.append(QString::number(id));
    }
    QCOMPARE(differing, QStringList());
}

void TestFilter::foldingIsQtsForEveryCharacter()
{
    QStringList differing;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const char32_t folded = QChar::toCaseFolded(c);
        // Where QChar's fold leaves the first plane, the expected result is the unit unchanged,
        // because CaseFold::fold returns a single unit.
        const char16_t expected = folded <= 0xFFFF ? char16_t(folded) : char16_t(c);
        // Differing units are listed in hex.
        if (CaseFold::fold(char16_t(c)) != expected)
            differing.append(QString::number(c, 16));
    }
    QCOMPARE(differing, QStringList());
}

// Every pattern of up to five characters over two letters, "%" and "_", against every value
// of up to five letters: the matcher that never backs up keeps what the rules keep, with
// case counting and with case ignored.
void TestFilter::likeAgreesWithItsRules()
{
    // 1365 patterns over a, b, % and _, against 1 + 3 + 9 + 27 + 81 + 243 = 364 values over a, b
    // and B.
    const QStringList patterns = allTexts(QStringLiteral("ab%_"), 5);
    const QStringList values = allTexts(QStringLiteral("abB"), 5);
    QStringList differing;
    for (const QString &pattern : patterns) {
        // One matcher counts case and the other ignores it; the static matches is held to the
        // case-counting rules as well.
        const LikePattern exact(pattern, false, false);
        const LikePattern folding(pattern, true, false);
        for (const QString &value : values) {
            const bool expected = likeByRules(pattern, value);
            // Lowering the value gives the case-ignoring answer because the patterns hold only
            // lower-case letters and the values' only capital is B.
            const bool expectedFolded = likeByRules(pattern, value.toLower());
            if (exact.matches(value) != expected ||
                LikePattern::matches(pattern, value) != expected ||
                folding.matches(value) != expectedFolded)
                differing.append(pattern + u' ' + value);
        }
    }
    QCOMPARE(differing, QStringList());
}

// A run inside the value is looked for from the units that fold to its first letter: not
// only the capital, also the rarer units that fold to the same letter.
void TestFilter::likeIgnoringCaseFindsEveryFormOfARun_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("capital") << "%kel%"
                             << "Ein Kelvin" << true;
    // U+212A, the Kelvin sign, folds to k, so the run must be found starting there.
    QTest::newRow("Kelvin sign") << "%kel%" << QString::fromUtf16(u"Ein \u212Aelvin") << true;
    // U+017F, the long s, folds to s.
    QTest::newRow("long s") << "%ss%" << QString::fromUtf16(u"Ma\u017Fs") << true;
    // Final sigma folds to σ.
    QTest::newRow("final sigma") << "%σο%" << QString::fromUtf16(u"aςο") << true;
    // ϑ folds to θ, and the capital Ε to ε.
    QTest::newRow("theta symbol") << "%θε%" << QString::fromUtf16(u"\u03D1Ε") << true;
    QTest::newRow("Cyrillic capitals") << "%дом%"
                                       << "ДОМИК" << true;
    // In AAB the try from the first A fails on the second A; the run must still be found from the
    // second position.
    QTest::newRow("capital after a false start") << "%ab%"
                                                 << "AAB" << true;
    // A run beginning with "_" may start at any character.
    QTest::newRow("underscore first") << "%_el%"
                                      << "Kelvin" << true;
    // C folds to c, not k.
    QTest::newRow("another letter") << "%kel%"
                                    << "Ein Celvin" << false;
    // "vi" is found at positions 3 and 4 of Kelvin, but the tail "in" then needs two more
    // characters and only "n" remains.
    QTest::newRow("run beyond the tail's room") << "%vi%in"
                                                << "Kelvin" << false;
}

void TestFilter::likeIgnoringCaseFindsEveryFormOfARun()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(bool, expected);
    // The second constructor argument switches case folding on, as in likeAgreesWithItsRules.
    QCOMPARE(LikePattern(pattern, true, false).matches(value), expected);
}

void TestFilter::rejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // Each character of this string, placed alone between two operands, must be refused by name;
    // "%1" takes the offending character.
    const QString invalid = QStringLiteral("Invalid filter expression character: '%1'");
    for (const char c : QByteArray("\"!#$%&.:;?@\\]^`{|}~")) {
        QTest::addRow("character %c", c) << QStringLiteral("Nr = 1 %1 1").arg(c) << invalid.arg(c);
    }
    // A stray character after a complete comparison is reported as an invalid character, not as a
    // wrongly terminated expression.
    QTest::newRow("after a complete comparison") << "Deu = 'Dorf' !" << invalid.arg('!');
    QTest::newRow("code 255") << "я = 'x'" << invalid.arg(QStringLiteral("я"));
    QTest::newRow("code 128") << "Ђ = 'x'" << invalid.arg(QStringLiteral("Ђ"));
    QTest::newRow("code 127") << "Deu = \x7f" << invalid.arg(QChar(127));
    // A "*" inside a comment is refused as a character.
    QTest::newRow("star in comment") << "/* a*b */ Deu = 'x'" << invalid.arg('*');
    // An unclosed comment is reported by its opening "/".
    QTest::newRow("unclosed comment") << "Deu = /* 'x'" << invalid.arg('/');
    QTest::newRow("unterminated literal") << "Deu = 'Dorf"
                                          << "Unterminated string constant";
    QTest::newRow("unterminated name") << "[Deu = 'x'"
                                       << "Unterminated field name";
    QTest::newRow("is literal") << "Deu IS 'x'"
                                << "Invalid use of keyword";
    QTest::newRow("is not literal") << "Deu IS NOT 'x'"
                                    << "Invalid use of keyword";
    QTest::newRow("is at end") << "Deu IS"
                               << "Invalid use of keyword";
    // A comment between IS and NULL does not count as the blank that joins them.
    QTest::newRow("comment is no blank after is") << "Deu IS /* c */ NULL"
                                                  << "Invalid use of keyword";
    QTest::newRow("ends with operator") << "Deu ="
                                        << "Expression expected but nothing found";
    QTest::newRow("ends with and") << "Deu = 'x' and"
                                   << "Expression expected but nothing found";
    QTest::newRow("parenthesis too early") << "Deu = )"
                                           << "Expression expected but ')' found";
    QTest::newRow("operator too early") << "= 'x'"
                                        << "Expression expected but '=' found";
    QTest::newRow("like at operand") << "Deu = LIKE"
                                     << "Expression expected but 'LIKE' found";
    QTest::newRow("unclosed parenthesis") << "(Deu = 'x'"
                                          << "')' expected but nothing found";
    QTest::newRow("parenthesis closed by name") << "(Deu = 'x' Rus"
                                                << "')' expected but 'Rus' found";
    QTest::newRow("in list trailing comma") << "Deu IN ('a',"
                                            << "')' expected but nothing found";
    // The found token is shown with its quotes, hence the doubled quotes around a.
    QTest::newRow("in without parenthesis") << "Deu IN 'a'"
                                            << "'(' expected but ''a'' found";
    // An IN list needs at least one element.
    QTest::newRow("empty in list") << "Deu IN ()"
                                   << "IN predicate list may not be empty";
    QTest::newRow("in list element") << "Deu IN ('a' 'b')"
                                     << "')' or ',' expected but ''b'' found";
    QTest::newRow("in list at end") << "Deu IN ('a'"
                                    << "')' or ',' expected but nothing found";
    QTest::newRow("arguments at end") << "UPPER(Deu"
                                      << "')' or ',' expected but nothing found";
    // Unknown fields are named after the table name given to compileFilter.
    QTest::newRow("unknown field") << "Xyz = 'a'"
                                   << "Table1: Field 'Xyz' not found";
    QTest::newRow("unknown bracketed") << "[Big Field] = 1"
                                       << "Table1: Field 'Big Field' not found";
    // A keyword where an operand is expected is read as a field name.
    QTest::newRow("and where an operand is") << "Deu = and"
                                             << "Table1: Field 'and' not found";
    QTest::newRow("word after code 129-254") << "ю = 'x'"
                                             << "Table1: Field 'ю' not found";
    const QString mismatch = QStringLiteral("Type mismatch in expression");
    // Arithmetic needs operands of matching types.
    QTest::newRow("text field plus number") << "Deu + 1 = 'a'" << mismatch;
    QTest::newRow("number plus text") << "Nr + 'a' = 1" << mismatch;
    QTest::newRow("date times a number") << "Tag * 2 = Tag" << mismatch;
    QTest::newRow("number run in a sum") << "Nr + 3-1 = 1" << mismatch;
    QTest::newRow("number run leads a sum") << "3-1 + Deu = 'a'" << mismatch;
    // A function called without its argument is also reported as a type mismatch.
    QTest::newRow("no argument") << "UPPER() = 'A'" << mismatch;
    QTest::newRow("no argument in a list") << "Deu IN (LOWER())" << mismatch;
    const QString mixing =
        QStringLiteral("Operation cannot mix aggregate value with record-varying value");
    // An aggregate may not be combined with values that vary from record to record, whether in a
    // comparison or an IN list.
    QTest::newRow("mixing aggregate") << "COUNT(*) > Nr" << mixing;
    QTest::newRow("aggregate compared with a text field") << "COUNT(*) = Deu" << mixing;
    QTest::newRow("aggregate in a list with fields") << "Deu IN (COUNT(*), Rus)" << mixing;
    QTest::newRow("aggregate in a field's list") << "Nr IN (1, MAX(Nr))" << mixing;
    // A further word after a complete expression ends it wrongly.
    QTest::newRow("further word") << "Deu = 'x' Rus"
                                  << "Filter expression incorrectly terminated";

    // The rest after a complete expression is still read token by token.
    QTest::newRow("rest: invalid character") << "Deu = Rus Rus !" << invalid.arg('!');
    QTest::newRow("rest: unclosed comment") << "Deu = Rus Rus /* x" << invalid.arg('/');
    QTest::newRow("rest: unterminated literal") << "Deu = Rus Rus 'abc"
                                                << "Unterminated string constant";
    QTest::newRow("rest: unterminated name") << "Deu = Rus Rus [abc"
                                             << "Unterminated field name";
    QTest::newRow("rest: is without null") << "Deu = Rus Rus IS 'x'"
                                           << "Invalid use of keyword";
    QTest::newRow("rest: unknown field is no fault of reading")
        << "Deu = Rus Xyz"
        << "Filter expression incorrectly terminated";

    // LIKE, IN and IS … NULL are words: "-" after them starts no number.
    QTest::newRow("minus after like") << "Deu LIKE -3"
                                      << "Expression expected but '-' found";
    QTest::newRow("minus after in") << "Nr IN -1"
                                    << "'(' expected but '-' found";

    // A character beyond Windows-1251 and UTF-16's first plane is named whole.
    QTest::newRow("emoji as field") << "\U0001F600 = 'x'"
                                    << "Table1: Field '\U0001F600' not found";
    QTest::newRow("emoji word") << "Deu = \U0001F600x"
                                << "Table1: Field '\U0001F600x' not found";
    QTest::newRow("emoji after in") << "Deu IN \U0001F600"
                                    << "'(' expected but '\U0001F600' found";
    // Comparisons do not chain; after the first one the rest is a termination fault.
    QTest::newRow("second comparison") << "Deu = Rus = Deu"
                                       << "Filter expression incorrectly terminated";
    // Aggregates parse but are refused in a filter.
    QTest::newRow("count all") << "COUNT(*) > 1"
                               << "Aggregate expressions not allowed in filters";
    QTest::newRow("sum") << "SUM(Nr) > 1"
                         << "Aggregate expressions not allowed in filters";
    // An expression that is not a condition is refused, on its own or as an operand of AND.
    QTest::newRow("bare field") << "Deu"
                                << "Incorrectly formed filter expression";
    QTest::newRow("bare literal") << "'abc'"
                                  << "Incorrectly formed filter expression";
    QTest::newRow("bare sum") << "Nr + 1"
                              << "Incorrectly formed filter expression";
    QTest::newRow("field in and") << "Deu AND Rus = 'x'"
                                  << "Incorrectly formed filter expression";
    // Blanks alone are an error, unlike the empty text, which gives no condition.
    QTest::newRow("blanks only") << "   "
                                 << "Expression expected but nothing found";
    // NULL is accepted only as an operand of = and <>.
    QTest::newRow("like null") << "Deu LIKE NULL"
                               << "NULL only allowed with '=' and '<>'";
    QTest::newRow("ordering with null") << "Deu < NULL"
                                        << "NULL only allowed with '=' and '<>'";

    // After the whole text, the checks run in their order.
    QTest::newRow("terminated before aggregate") << "COUNT(*) > 1 Deu"
                                                 << "Filter expression incorrectly terminated";
    QTest::newRow("aggregate before formed") << "COUNT(*)"
                                             << "Aggregate expressions not allowed in filters";
    QTest::newRow("aggregate before null") << "COUNT(*) LIKE NULL"
                                           << "Aggregate expressions not allowed in filters";
    QTest::newRow("formed before null") << "Deu LIKE NULL AND Rus"
                                        << "Incorrectly formed filter expression";
    // The field lookup fails while parsing reaches it, before the later invalid character is read.
    QTest::newRow("first fault from the left") << "Xyz = 'a' !"
                                               << "Table1: Field 'Xyz' not found";
}

void TestFilter::rejects()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Every row goes through rejection(), so an accepted text fails with "(accepted)".
    QCOMPARE(rejection(text), message);
}

void TestFilter::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimalSeparator");
    QTest::addColumn<QString>("expected");

    // All rows but one use the dot as decimal separator.
    const QChar dot = u'.';
    QTest::newRow("operators") << "= <> < > <= >= + * / ( ) ," << dot
                               << "= <> < > <= >= + * / ( ) , End";
    // Keywords are recognised in any case. IS NULL and IS NOT NULL each form one token; other
    // keywords such as AND stay Word.
    QTest::newRow("keywords") << "LIKE in Is null x iS NoT nUlL" << dot
                              << "Like In IsNull Word:x IsNotNull End";
    // Any blanks, tabs and line breaks included, may join IS, NOT and NULL.
    QTest::newRow("is with blanks") << "IS\t\r\nNOT  NULL" << dot << "IsNotNull End";
    // After its first character a word may contain digits, underscores, dots and square brackets.
    QTest::newRow("word characters") << "a_1.b[2]c" << dot << "Word:a_1.b[2]c End";
    // A character beyond ASCII may start a word but not continue one: Äpfel goes on with ASCII
    // letters, while дом splits into three words.
    QTest::newRow("letters beyond ASCII start words only")
        << "Äpfel дом" << dot << "Word:Äpfel Word:д Word:о Word:м End";
    // A bracketed name keeps its blanks and quotes and loses its brackets.
    QTest::newRow("bracketed name") << "[a b ']" << dot << "Name:a b ' End";
    // After an operand "-" is an operator; where an operand is expected it starts a signed number,
    // exponent included.
    QTest::newRow("minus after operand") << "Nr-1" << dot << "Word:Nr - Number:1 End";
    QTest::newRow("minus where operand expected") << "(-1.5e-3)" << dot << "( Number:-1.5e-3 ) End";
    // A number run takes in a following "+" and exponent, so 1+2E+5 is one token.
    QTest::newRow("number run") << "1+2E+5" << dot << "Number:1+2E+5 End";
    // With a comma separator, "1," followed by a blank is a number and a comma, while "2,5" is one
    // number.
    QTest::newRow("decimal comma") << "(1, 2,5)" << QChar(u',') << "( Number:1 , Number:2,5 ) End";
    // Only one comment is skipped before a token; the second comes out as slash, star, word, star,
    // slash.
    QTest::newRow("only one comment") << "/* c */ /* d */ x" << dot << "/ * Word:d * / Word:x End";
    // A quote closes a literal only before the followers in the rows below; a plain word or "("
    // keeps it open, and the literal then runs to the last quote.
    QTest::newRow("apostrophe before plain word")
        << "x = 'a' Rus = 'b'" << dot << "Word:x = Text:a' Rus = 'b End";
    QTest::newRow("keyword closes")
        << "x = 'a' AND y = 'b'" << dot << "Word:x = Text:a Word:AND Word:y = Text:b End";
    // With no later quote, the quote before a plain word closes the literal after all.
    QTest::newRow("no later quote closes") << "x = 'it's" << dot << "Word:x = Text:it Word:s End";
    QTest::newRow("plain word after parenthesis")
        << "x = 'a' (b) 'c'" << dot << "Word:x = Text:a' (b) 'c End";
    QTest::newRow("close parenthesis then keyword")
        << "(x = 'a') or (y = 'b')" << dot << "( Word:x = Text:a ) Word:or ( Word:y = Text:b ) End";
    // A word with a dot, a digit, a quoted section, GROUP BY, FOR UPDATE or a comment opener after
    // the quote each close the literal.
    QTest::newRow("dot in word closes")
        << "x = 'a' b.c 'd'" << dot << "Word:x = Text:a Word:b.c Text:d End";
    QTest::newRow("digit closes") << "x = 'a' 1 'd'" << dot
                                  << "Word:x = Text:a Number:1 Text:d End";
    QTest::newRow("quoted section closes")
        << "x IN ('a', 'b')" << dot << "Word:x In ( Text:a , Text:b ) End";
    QTest::newRow("group by closes")
        << "x = 'a' group by 'b'" << dot << "Word:x = Text:a Word:group Word:by Text:b End";
    // GROUP without BY is a plain word, so the literal runs on.
    QTest::newRow("group alone is plain")
        << "x = 'a' group 'b'" << dot << "Word:x = Text:a' group 'b End";
    QTest::newRow("for update closes")
        << "x = 'a' FOR UPDATE 'b'" << dot << "Word:x = Text:a Word:FOR Word:UPDATE Text:b End";
    QTest::newRow("comment opener closes")
        << "x = 'a' //b 'c'" << dot << "Word:x = Text:a / / Word:b Text:c End";
    // After LIKE, IN, IS NULL, IS NOT NULL and a word such as AND, "-" is its own token and the
    // digits follow as a number.
    QTest::newRow("minus after like") << "x LIKE -3" << dot << "Word:x Like - Number:3 End";
    QTest::newRow("minus after in") << "x IN -1" << dot << "Word:x In - Number:1 End";
    QTest::newRow("minus after is null") << "x IS NULL -1" << dot << "Word:x IsNull - Number:1 End";
    QTest::newRow("minus after is not null")
        << "x IS NOT NULL -1" << dot << "Word:x IsNotNull - Number:1 End";
    QTest::newRow("minus after and") << "x AND -1" << dot << "Word:x Word:AND - Number:1 End";
    // A surrogate pair counts as one character of a word.
    QTest::newRow("emoji is one character")
        << "\U0001F600x \U0001F600" << dot << "Word:\U0001F600x Word:\U0001F600 End";
}

void TestFilter::tokens()
{
    QFETCH(QString, text);
    QFETCH(QChar, decimalSeparator);
    QFETCH(QString, expected);
    // The leading :: selects the free function rather than this slot.
    QCOMPARE(::tokens(text, decimalSeparator), expected);
}

void TestFilter::emptyTextIsNoCondition()
{
    const TableData table = dictionary();
    // An empty text compiles to no condition rather than an error, and kept() then keeps every
    // record.
    QVERIFY(!compileFilter(QString(), table, {}, QStringLiteral("Table1")));
}

void TestFilter::optionsSwitchCaseAndPartialOff()
{
    FilterOptions exact;
    // With case counting, 'h*' keeps only haus, and no lower-case Rus begins with Д.
    exact.caseInsensitive = false;
    QCOMPARE(kept(QStringLiteral("Deu = 'h*'"), exact), Ids{2});
    QCOMPARE(kept(QStringLiteral("Rus LIKE 'Д%'"), exact), Ids{});
    FilterOptions whole;
    // Without partial compare the star is an ordinary character, so 'h*' matches nothing, while
    // case is still ignored for HAUS.
    whole.partialCompare = false;
    QCOMPARE(kept(QStringLiteral("Deu = 'h*'"), whole), Ids{});
    QCOMPARE(kept(QStringLiteral("Deu = 'HAUS'"), whole), (Ids{1, 2}));
}

void TestFilter::decimalComma()
{
    FilterOptions comma;
    // With a comma separator "1, 3" is a list of two numbers and 11,0 is eleven, keeping Nr 1, 3
    // and 11.
    comma.decimalSeparator = u',';
    QCOMPARE(kept(QStringLiteral("Nr IN (1, 3) OR Nr = 11,0"), comma), (Ids{0, 2, 10}));
    // The dot is then not part of any number and is refused.
    QCOMPARE(rejection(QStringLiteral("Nr = 1.5"), comma),
             QStringLiteral("Invalid filter expression character: '.'"));
}

void TestFilter::onlyFirst255CharactersOfLiteralCount()
{
    TableData table({{QStringLiteral("Deu"), FieldType::String, 0}});
    const RecordId id = table.appendRecord();
    // The stored value is 255 x's and the literal 255 capital X's plus a tail; only the first 255
    // characters count and case is folded, so the record matches.
    table.setText(id, 0, QString(255, u'x'));
    const QString literal = QString(255, u'X') + QStringLiteral("tail");
    const auto condition =
        compileFilter(QStringLiteral("Deu = '%1'").arg(literal), table, {}, QStringLiteral("T"));
    QVERIFY(condition->matches(table, id));
}

void TestFilter::nestingIsBoundedAtItsParenthesis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // Builds depth copies of the opening, then the inner text, then depth closing parentheses.
    const auto nested = [](const char *opening, int depth, const char *inner) {
        return QString::fromLatin1(opening).repeated(depth) + QLatin1String(inner) +
               QString(depth, u')');
    };
    // The rows probe Parser::kMaxDepth exactly and one past it.
    const int limit = Parser::kMaxDepth;
    // Past the limit the parser reports the parenthesis it stopped at.
    const QString pastLimit = QStringLiteral("Expression expected but '(' found");
    QTest::newRow("parentheses at the limit")
        << nested("(", limit, "Deu = 'Dorf'") << QStringLiteral("(accepted)");
    QTest::newRow("one parenthesis past the limit")
        << nested("(", limit + 1, "Deu = 'Dorf'") << pastLimit;
    QTest::newRow("calls at the limit")
        << "Deu = " + nested("UPPER(", limit, "'Dorf'") << QStringLiteral("(accepted)");
    QTest::newRow("one call past the limit")
        << "Deu = " + nested("UPPER(", limit + 1, "'Dorf'") << pastLimit;
    // Each IN list's parenthesis counts toward the same limit.
    QTest::newRow("IN lists past the limit") << nested("Deu IN (", limit + 1, "Deu") << pastLimit;
    // Texts far beyond the limit that never close still get the depth message rather than a
    // missing ')', so the limit is met before the text runs out.
    QTest::newRow("endless calls") << QStringLiteral("UPPER(").repeated(100000) << pastLimit;
    QTest::newRow("endless parentheses") << QString(100000, u'(') << pastLimit;
}

void TestFilter::nestingIsBoundedAtItsParenthesis()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(rejection(text), message);
}

void TestFilter::longChainsAreFlat()
{
    // A sum of 100000 terms has no parentheses, so the depth limit does not apply; 100000 times Nr
    // plus 1 never equals 2, so no record is kept.
    const QString chain = QStringLiteral("Nr + ").repeated(100000) + QStringLiteral("1 = 2");
    QCOMPARE(kept(chain), Ids{});
    // Redundant parentheses around a condition are accepted.
    QCOMPARE(kept(QStringLiteral("(((Deu = 'Dorf')))")), Ids{0});
}

// QTEST_GUILESS_MAIN supplies a main without a GUI application; the moc include is needed because
// a Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
