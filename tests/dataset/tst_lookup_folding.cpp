// The folding of words for lookups: what it takes out, what it keeps.

#include "dataset/LookupFolding.h"

#include <QTest>

using sorvane::LookupFolding;
using Language = sorvane::LookupFolding::Language;

// Registers the enum as a metatype so that QTest::addColumn<Language> and QFETCH can carry it
// through each row's QVariant.
Q_DECLARE_METATYPE(sorvane::LookupFolding::Language)

class LookupFoldingTest : public QObject {
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
};

// Each row pairs a word and its language with the exact key that LookupFolding::fold must return.
// The Russian rows drop stress marks and turn ё into е. The German rows only lower the case, so
// the same marks survive there.
void LookupFoldingTest::fold_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("key");

    // Stress marks anywhere in the word, acute and grave, composed with nothing else.
    QTest::newRow("stress on the last vowel")
        << u"вода\u0301"_qs << Language::Russian << u"вода"_qs;
    QTest::newRow("stress on the first vowel")
        << u"за\u0301мок"_qs << Language::Russian << u"замок"_qs;
    QTest::newRow("stress on the second vowel")
        << u"замо\u0301к"_qs << Language::Russian << u"замок"_qs;
    QTest::newRow("two stress marks")
        << u"вы\u0301сокопа\u0301рный"_qs << Language::Russian << u"высокопарный"_qs;
    QTest::newRow("grave as secondary stress")
        << u"ме\u0300ждунаро\u0301дный"_qs << Language::Russian << u"международный"_qs;
    // Precomposed letters carrying a grave, U+0450 and U+045D, must fold like their decomposed
    // forms, not only a separate combining mark.
    QTest::newRow("precomposed е with grave") << u"\u0450ще"_qs << Language::Russian << u"еще"_qs;
    QTest::newRow("precomposed и with grave") << u"\u045D"_qs << Language::Russian << u"и"_qs;
    QTest::newRow("stress in a phrase")
        << u"до\u0301ма и на рабо\u0301те"_qs << Language::Russian << u"дома и на работе"_qs;
    // ё and Ё as е, composed or written as е with a diaeresis.
    QTest::newRow("ё") << u"ёж"_qs << Language::Russian << u"еж"_qs;
    QTest::newRow("Ё") << u"Ёлка"_qs << Language::Russian << u"елка"_qs;
    QTest::newRow("ё inside") << u"всё"_qs << Language::Russian << u"все"_qs;
    QTest::newRow("decomposed ё") << u"е\u0308ж"_qs << Language::Russian << u"еж"_qs;
    // Both the diaeresis and the combining acute must go here, leaving a plain е.
    QTest::newRow("stressed ё") << u"ё\u0301ж"_qs << Language::Russian << u"еж"_qs;
    // Case, in both alphabets.
    QTest::newRow("Russian capitals") << u"МОСКВА\u0301"_qs << Language::Russian << u"москва"_qs;
    QTest::newRow("German capital") << u"Haus"_qs << Language::German << u"haus"_qs;
    QTest::newRow("German capitals with umlauts") << u"ÄRGER"_qs << Language::German << u"ärger"_qs;
    // Everything else stays a letter of its own.
    QTest::newRow("й is no и") << u"мой"_qs << Language::Russian << u"мой"_qs;
    // и followed by a combining breve must give the same key as the composed й in the row above.
    // So the breve is kept, not stripped along with the stress marks.
    QTest::newRow("decomposed й stays й") << u"мои\u0306"_qs << Language::Russian << u"мой"_qs;
    QTest::newRow("umlaut stays") << u"Bär"_qs << Language::German << u"bär"_qs;
    QTest::newRow("ß stays") << u"Straße"_qs << Language::German << u"straße"_qs;
    // The capital sharp s has no separate key: lowering the case gives ß.
    QTest::newRow("capital ẞ folds to ß") << u"STRAẞE"_qs << Language::German << u"straße"_qs;
    // Under German the combining acute stays in the key, so removing stress marks is limited to
    // Russian.
    QTest::newRow("German keeps marks") << u"Cafe\u0301"_qs << Language::German << u"cafe\u0301"_qs;
    QTest::newRow("German keeps ё") << u"ё"_qs << Language::German << u"ё"_qs;
    // A null word must give an empty key rather than fail.
    QTest::newRow("empty") << QString() << Language::Russian << QString();
}

// QCOMPARE prints both strings when a key differs, so the failing row shows what fold actually
// produced.
void LookupFoldingTest::fold()
{
    QFETCH(QString, word);
    QFETCH(Language, language);
    QFETCH(QString, key);
    QCOMPARE(LookupFolding::fold(word, language), key);
}

QTEST_GUILESS_MAIN(LookupFoldingTest)
#include "tst_lookup_folding.moc"
