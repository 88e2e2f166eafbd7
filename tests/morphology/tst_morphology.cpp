// Inflected forms written out from affix rules, and what the system's German and Russian
// hunspell dictionaries give for the words of the exports' tests. A missing dictionary fails
// the test (./dev test installs hunspell-de-de and hunspell-ru).

#include "morphology/AffixRules.h"
#include "morphology/HunspellDictionaries.h"
#include "morphology/StemList.h"

#include <QTest>

using namespace sorvane::morphology;
using Language = HunspellDictionaries::Language;

// Registers Language as a metatype, which QTest needs before addColumn<Language> and QFETCH can
// carry it in the data rows of dictionaryForms and stems.
Q_DECLARE_METATYPE(sorvane::morphology::HunspellDictionaries::Language)

namespace {

// A small affix file: strips, conditions, a compound-only form, a forbidden word.
const char16_t kAffix[] = uR"(SET UTF-8
# comment
SFX A Y 4
SFX A   0     en      [^e]
SFX A   0     n       e
SFX A   aus   äuser   aus
SFX A   0     -/c     .
SFX B Y 2
SFX B   а     ами     [^ь]а
SFX B   я     ями     ья
COMPOUNDPERMITFLAG c
FORBIDDENWORD X
)";

// The first line is the count line of a hunspell word list, so stemListMergesHomonyms checks that
// "5" is not read as a word. The sixth entry, Haus/B, must still be read and merged, so the count
// does not cap what is parsed.
const char16_t kWords[] = uR"(5
Haus/A
Straße/A
книга/B
скамья/B
Unwort/AX
Haus/B
)";

} // namespace

// The German and Russian dictionaries are opened once in initTestCase and shared by
// dictionaryForms, stems and spelling. The affix and stem tests use only the embedded texts above.
class MorphologyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void affixRules_data();
    void affixRules();
    void stemListMergesHomonyms();
    void dictionaryForms_data();
    void dictionaryForms();
    void stems_data();
    void stems();
    void spelling();

private:
    // Both are dereferenced without a check later on; that rests on QVERIFY2 in initTestCase
    // failing, which stops QTest from running the other test functions.
    std::unique_ptr<Morphology> m_german;
    std::unique_ptr<Morphology> m_russian;
};

void MorphologyTest::initTestCase()
{
    // Shared by both opens; it is printed as the failure message when an open returns null.
    QString why;
    m_german = HunspellDictionaries::open(Language::German, &why);
    QVERIFY2(m_german, qPrintable(why));
    m_russian = HunspellDictionaries::open(Language::Russian, &why);
    QVERIFY2(m_russian, qPrintable(why));
}

void MorphologyTest::affixRules_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("forms");
    // Flag A on Haus: "0 en [^e]" fits because s is not e, giving Hausen. "0 n e" fails. "aus
    // äuser aus" strips aus, giving Häuser. The compound-only "-/c" form is filtered out in
    // affixRules, so the result is two forms, in rule order.
    QTest::newRow("condition and strip") << "A"
                                         << "Haus" << QStringList{"Hausen", "Häuser"};
    // Straße ends in e, so only "0 n e" fits: [^e] fails and the word does not end in aus.
    QTest::newRow("condition on the last letter") << "A"
                                                  << "Straße" << QStringList{"Straßen"};
    // The ending га has г before а, which satisfies [^ь]а; а is stripped and ами added.
    QTest::newRow("negated class") << "B"
                                   << "книга" << QStringList{"книгами"};
    // The ending ья fails [^ь]а but fits the second rule: я is stripped, ями added.
    QTest::newRow("two-letter condition") << "B"
                                          << "скамья" << QStringList{"скамьями"};
    QTest::newRow("no rule fits") << "B"
                                  << "дом" << QStringList{};
    // The one-letter word meets neither condition of B, so no form with an empty stem comes out.
    QTest::newRow("strip as long as the word") << "B"
                                               << "я" << QStringList{};
    // An undeclared flag yields no suffixes, not an error.
    QTest::newRow("unknown flag") << "Z"
                                  << "Haus" << QStringList{};
}

void MorphologyTest::affixRules()
{
    QFETCH(QString, flag);
    QFETCH(QString, word);
    QFETCH(QStringList, forms);
    const AffixRules rules = AffixRules::parse(QStringView(kAffix));
    QStringList made;
    for (const AffixRules::Suffix &suffix : rules.suffixes(flag)) {
        const QString form = AffixRules::apply(suffix, word);
        // A null form is how apply reports a rule whose strip or condition does not fit the word.
        if (!form.isNull() && !suffix.compoundOnly)
            made.append(form);
    }
    QCOMPARE(made, forms);
    // The compound-only rule applies, but is marked.
    QCOMPARE(rules.suffixes(QStringLiteral("A")).back().compoundOnly, true);
    // AX carries X, the FORBIDDENWORD flag, so a word flagged like Unwort is excluded; AB lacks X.
    QCOMPARE(rules.excludesWord(rules.flagsOf(u"AX")), true);
    QCOMPARE(rules.excludesWord(rules.flagsOf(u"AB")), false);
}

void MorphologyTest::stemListMergesHomonyms()
{
    const StemList list = StemList::parse(QStringView(kWords));
    // Homonyms are merged by joining their flags in file order: Haus/A then Haus/B gives "AB".
    QCOMPARE(list.flags(QStringLiteral("Haus")), QStringLiteral("AB"));
    QCOMPARE(list.flags(QStringLiteral("скамья")), QStringLiteral("B"));
    QVERIFY(!list.contains(QStringLiteral("5")));
    // The list holds only the stems as written, not forms generated from their flags.
    QVERIFY(!list.contains(QStringLiteral("Häuser")));
}

void MorphologyTest::dictionaryForms_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("form");
    // listed true demands the form among forms(word), false demands its absence: a compound part,
    // irregular forms or a word the dictionary lacks.
    QTest::addColumn<bool>("listed");
    QTest::newRow("Haus: plural") << Language::German << "Haus"
                                  << "Häuser" << true;
    QTest::newRow("Haus: dative plural") << Language::German << "Haus"
                                         << "Häusern" << true;
    QTest::newRow("Haus: genitive") << Language::German << "Haus"
                                    << "Hauses" << true;
    QTest::newRow("Haus: no compound part") << Language::German << "Haus"
                                            << "Haus-" << false;
    QTest::newRow("Straße") << Language::German << "Straße"
                            << "Straßen" << true;
    QTest::newRow("gehen: irregular past") << Language::German << "gehen"
                                           << "ging" << false;
    QTest::newRow("книга: instrumental plural") << Language::Russian << "книга"
                                                << "книгами" << true;
    QTest::newRow("книга: accusative") << Language::Russian << "книга"
                                       << "книгу" << true;
    QTest::newRow("дом: genitive plural") << Language::Russian << "дом"
                                          << "домов" << true;
    QTest::newRow("вода") << Language::Russian << "вода"
                          << "воды" << true;
    QTest::newRow("идти: irregular past") << Language::Russian << "идти"
                                          << "шёл" << false;
    QTest::newRow("unknown word") << Language::Russian << "бармаглот"
                                  << "бармаглота" << false;
}

void MorphologyTest::dictionaryForms()
{
    QFETCH(Language, language);
    QFETCH(QString, word);
    QFETCH(QString, form);
    QFETCH(bool, listed);
    const Morphology &morphology = language == Language::German ? *m_german : *m_russian;
    const QStringList forms = morphology.forms(word);
    QVERIFY2(forms.contains(form) == listed, qPrintable(forms.join(u' ')));
    // forms() must never return the word itself, and must not repeat a form: the set of the list
    // has to be as large as the list.
    QVERIFY(!forms.contains(word));
    QCOMPARE(QSet<QString>(forms.begin(), forms.end()).size(), forms.size());
}

void MorphologyTest::stems_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("stem");
    // The reverse of dictionaryForms: an inflected form must lead back to its dictionary entry.
    QTest::newRow("Häuser") << Language::German << "Häuser"
                            << "Haus";
    QTest::newRow("Straßen") << Language::German << "Straßen"
                             << "Straße";
    QTest::newRow("книгами") << Language::Russian << "книгами"
                             << "книга";
    QTest::newRow("домов") << Language::Russian << "домов"
                           << "дом";
}

void MorphologyTest::stems()
{
    QFETCH(Language, language);
    QFETCH(QString, word);
    QFETCH(QString, stem);
    const Morphology &morphology = language == Language::German ? *m_german : *m_russian;
    // stems is called a second time only to print its result when the check fails.
    QVERIFY2(morphology.stems(word).contains(stem), qPrintable(morphology.stems(word).join(u' ')));
}

void MorphologyTest::spelling()
{
    QVERIFY(m_german->isKnown(QStringLiteral("Häuser")));
    QVERIFY(!m_german->isKnown(QStringLiteral("Heuser")));
    // The second argument bounds the number of suggestions; only the bound is checked for German.
    QVERIFY(m_german->suggestions(QStringLiteral("Heuser"), 3).size() <= 3);
    QVERIFY(m_russian->isKnown(QStringLiteral("скамейка")));
    QVERIFY(!m_russian->isKnown(QStringLiteral("скамъя")));
    // The hard sign in place of the soft sign must be corrected to скамья among at most three
    // suggestions.
    QVERIFY(m_russian->suggestions(QStringLiteral("скамъя"), 3).contains(u"скамья"_qs));
}

// Builds main on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(MorphologyTest)
#include "tst_morphology.moc"
