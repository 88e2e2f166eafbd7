// The aliases the viewers' forms write: which words, pointing at which article, in the .syn
// file and in the dictd index, with the inflected forms given by the test.

#include "DictionaryFixture.h"

#include "dataset/forms/DictdDictionary.h"
#include "dataset/forms/StarDictDictionary.h"
#include "dataset/forms/ViewerAliases.h"

#include <QTest>
#include <QtEndian>

using namespace sorvane;
using namespace sorvane::forms;
using sorvane::test::dictionary;

namespace {

// The forms of a few headwords, as the morphology would give them.
QStringList formsOf(const QString &headword)
{
    // Fixed forms for each headword; a headword not listed gets an empty list from value().
    static const QHash<QString, QStringList> forms = {
        {QStringLiteral("Haus"), {QStringLiteral("Häuser"), QStringLiteral("Hauses")}},
        {QStringLiteral("Bank"), {QStringLiteral("Banken")}},
        // A form of two headwords, and a form that is a headword itself.
        {QStringLiteral("сталь"), {QStringLiteral("стали"), QStringLiteral("сталью")}},
        {QStringLiteral("стать"), {QStringLiteral("стали"), QStringLiteral("стало")}},
        {QStringLiteral("дом"), {QStringLiteral("дома"), QStringLiteral("домов")}},
        {QStringLiteral("ёж"), {QStringLiteral("ежа"), QStringLiteral("ёжика")}},
        {QStringLiteral("вода"), {QStringLiteral("воды")}},
    };
    return forms.value(headword);
}

// Non-reverse direction with German headwords; Ärger tests case folding.
const test::WordPairs kGerman = {"Haus=дом", "Bank=банк", "Ärger=досада"};
// The reverse direction makes the Russian words the headwords. вода carries a combining acute
// accent, ёж has a ё, Москва has a capital, and дома is both a headword and a form of дом.
const test::WordPairs kRussian = {"Stahl=сталь",   "werden=стать", "Haus=дом",
                                  "zu Hause=дома", "Igel=ёж",      "Wasser=вода\u0301",
                                  "Moskau=Москва"};

// "alias>headword" for each entry of a .syn, in file order.
QStringList synEntries(const FormFiles &files)
{
    // Only the .idx and .syn files are read; any other suffix is skipped.
    QByteArray idx, syn;
    for (const FormFile &file : files) {
        if (file.suffix == u".idx")
            idx = file.bytes;
        if (file.suffix == u".syn")
            syn = file.bytes;
    }
    QStringList headwords;
    // Each .idx entry is the UTF-8 word, a zero byte and eight bytes of offset and size, so the
    // next entry starts 9 bytes past the zero. The position in this list is the entry number that
    // .syn refers to.
    for (qsizetype at = 0; at < idx.size();) {
        const qsizetype zero = idx.indexOf('\0', at);
        headwords.append(QString::fromUtf8(idx.sliced(at, zero - at)));
        at = zero + 9;
    }
    QStringList entries;
    for (qsizetype at = 0; at < syn.size();) {
        const qsizetype zero = syn.indexOf('\0', at);
        // Each .syn entry is the alias, a zero byte and a 4-byte big-endian entry number into
        // .idx, hence the step of 5. A number past the list shows as ?.
        const quint32 place = qFromBigEndian<quint32>(syn.constData() + zero + 1);
        entries.append(QString::fromUtf8(syn.sliced(at, zero - at)) + u'>' +
                       headwords.value(qsizetype(place), QStringLiteral("?")));
        at = zero + 5;
    }
    return entries;
}

// "key>headword" for each index line that is not its entry's own headword, in file order.
QStringList dictdAliasLines(const FormFiles &files)
{
    QByteArray index, dict;
    for (const FormFile &file : files) {
        if (file.suffix == u".index")
            index = file.bytes;
        if (file.suffix == u".dict")
            dict = file.bytes;
    }
    QStringList lines;
    // Index lines hold key, offset and length separated by tabs. Lines of any other shape, and the
    // 00database entries, are skipped.
    for (const QByteArray &line : index.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3 || parts[0].startsWith("00database"))
            continue;
        // Offset and length are written as base-64 digits in this alphabet, most significant
        // first: "Bc" is 1 × 64 + 28 = 92.
        const auto number = [](const QByteArray &digits) {
            static const QByteArray alphabet =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            qint64 n = 0;
            for (const char c : digits)
                n = n * 64 + alphabet.indexOf(c);
            return n;
        };
        const QByteArray entry = dict.mid(number(parts[1]), number(parts[2]));
        // The first line of the entry in .dict is its headword.
        const QString headword = QString::fromUtf8(entry.left(entry.indexOf('\n')));
        // A key equal to the headword's own sort key is the headword's line; any other key is an
        // alias.
        if (DictdDictionary::sortKey(headword) != parts[0])
            lines.append(QString::fromUtf8(parts[0]) + u'>' + headword);
    }
    return lines;
}

} // namespace

class ViewerAliasesTest : public QObject {
    Q_OBJECT

private slots:
    void aliases_data();
    void aliases();
    void formsAreAskedForWithoutStress();
};

void ViewerAliasesTest::aliases_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("withForms");
    QTest::addColumn<QStringList>("syn");
    QTest::addColumn<QStringList>("dictd");
    // The .syn is sorted as the .idx; "haus" and "bank" would be taken for the headwords.
    QTest::newRow("German") << false << true
                            << QStringList{"Banken>Bank", "Hauses>Haus", "Häuser>Haus",
                                           "ärger>Ärger"}
                            << QStringList{"banken>Bank", "hauses>Haus", "häuser>Haus"};
    // Without forms, only folding aliases remain: ärger in .syn, and no dictd alias line for
    // Ärger.
    QTest::newRow("German, folding only")
        << false << false << QStringList{"ärger>Ärger"} << QStringList();
    // "стали" points at both headwords; "дома" is a headword: no .syn entry, an index line.
    QTest::newRow("Russian") << true << true
                             << QStringList{"вода>вода\u0301", "воды>вода\u0301", "домов>дом",
                                            "еж>ёж",           "ежа>ёж",          "ежика>ёж",
                                            "москва>Москва",   "стали>сталь",     "стали>стать",
                                            "стало>стать",     "сталью>сталь",    "ёжика>ёж"}
                             << QStringList{"воды>вода\u0301", "дома>дом",    "домов>дом",
                                            "еж>ёж",           "ежа>ёж",      "ежика>ёж",
                                            "стали>сталь",     "стали>стать", "стало>стать",
                                            "сталью>сталь",    "ёжика>ёж"};
    // Folding alone removes the stress from вода, turns ё into е and lowercases Москва; only еж
    // needs a dictd line.
    QTest::newRow("Russian, folding only")
        << true << false << QStringList{"вода>вода\u0301", "еж>ёж", "москва>Москва"}
        << QStringList{"еж>ёж"};
}

void ViewerAliasesTest::aliases()
{
    QFETCH(bool, reverse);
    QFETCH(bool, withForms);
    QFETCH(QStringList, syn);
    QFETCH(QStringList, dictd);
    ViewerOptions options;
    options.name = QStringLiteral("test");
    options.reverse = reverse;
    options.plain = true;
    // Without forms, the writers produce only the folding aliases.
    if (withForms)
        options.inflectedForms = formsOf;
    const TableData table = dictionary(reverse ? kRussian : kGerman);

    // synwordcount in the .ifo and a .syn file both appear only when there is at least one alias.
    const FormFiles stardict = StarDictDictionary::write(table, options);
    QCOMPARE(synEntries(stardict), syn);
    // The first file written is read as the .ifo.
    const QByteArray ifo = stardict.front().bytes;
    QCOMPARE(ifo.contains("synwordcount=" + QByteArray::number(syn.size()) + '\n'), !syn.isEmpty());
    QCOMPARE(std::any_of(stardict.begin(), stardict.end(),
                         [](const FormFile &file) { return file.suffix == u".syn"; }),
             !syn.isEmpty());

    // The same table is also written through the dictd writer.
    QStringList lines = dictdAliasLines(DictdDictionary::write(table, options));
    QCOMPARE(lines, dictd);
}

void ViewerAliasesTest::formsAreAskedForWithoutStress()
{
    QStringList asked;
    ViewerOptions options;
    options.reverse = true;
    // Records each headword the writer asks forms for, and offers none.
    options.inflectedForms = [&asked](const QString &headword) {
        asked.append(headword);
        return QStringList();
    };
    const std::vector<Article> articles =
        ViewerArticles::build(dictionary({"Schloss=за\u0301мок", "Wasser=вода\u0300"}), true);
    ViewerAliases::build(articles, options);
    // Forms are asked for with the stress marks removed.
    QCOMPARE(asked, (QStringList{"замок", "вода"}));
}

QTEST_GUILESS_MAIN(ViewerAliasesTest)
#include "tst_viewer_aliases.moc"
