/*
 * Qt tests for how a ClientDataSet orders its records: the dictionary comparison of single texts
 * and its sort prefix, the prefix sort of packed entries, the building of named and field-list
 * indexes, and keeping those orders current through posts, insertions and deletions. Most tests
 * build a table through the fixture helpers, choose an order with setIndexName or
 * setIndexFieldNames, read the visible order back with deuColumn or column, and compare it with an
 * order computed separately through DictionaryCollation::compare. Unique indexes are checked
 * twice. When an index is built, a duplicate refuses it and keeps the previous order; when a
 * record is posted, a duplicate leaves the record in its edit state. An index name chosen while
 * the dataset is closed is only stored, and is applied or refused by the next openData.
 */
#include "DictionaryFixture.h"
#include "dataset/DictionaryCollation.h"
#include "dataset/PrefixSort.h"

#include <QRandomGenerator>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Enough records for an index build and a filter to be split among threads, where the
// machine has more than one processor.
constexpr int kLarge = 50000;

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows for the slot of the same
// name without the suffix, and QTest runs that slot once per row.
class IndexTest : public QObject {
    Q_OBJECT
private slots:
    void dictionaryOrder_data();
    void dictionaryOrder();
    void buildAgreesWithFullComparison();
    void prefixSortOrdersByPrefixThenId_data();
    void prefixSortOrdersByPrefixThenId();
    void largeBuildAgreesWithFullComparison_data();
    void largeBuildAgreesWithFullComparison();
    void largeUniqueBuildFindsTheDuplicate_data();
    void largeUniqueBuildFindsTheDuplicate();
    void uniqueBuildNamesTheFirstDuplicate();
    void buildsWhenSelected();
    void indexesAreKeptUpToDate();
    void manyChangesKeepEveryIndexSorted();
    void uniqueViolationKeepsEditing_data();
    void uniqueViolationKeepsEditing();
    void caseVariantsAreDifferentKeys();
    void caseInsensitiveUniqueIndex();
    void duplicatesInDataRefuseTheIndex();
    void missingFieldKeepsOrder();
    void storedOrderAppliedAtOpen();
    void fieldListOrder();
    void descendingIndex();
    void orderAndSearchOnANumberField();
    void selectingTheCurrentIndexChangesNothing();
    void currentRecordStaysCurrentOnOrderChange();
    void unknownIndexName();
};

// Each row is a pair whose first text must sort strictly before its second. The rows cover case,
// umlauts, the expansion of ß, Cyrillic ё and й, a combining stress mark, the order of scripts,
// blanks, and texts that first differ at the ninth letter or later.
void IndexTest::dictionaryOrder_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("letters first") << "Apfel"
                                   << "baum";
    QTest::newRow("lower before upper") << "laufen"
                                        << "Laufen";
    QTest::newRow("plain before umlaut") << "Apfel"
                                         << "Äpfel";
    QTest::newRow("umlaut filed under its letter") << "Äpfel"
                                                   << "Arzt";
    QTest::newRow("ss before sharp s") << "Strasse"
                                       << "Straße";
    QTest::newRow("sharp s as ss") << "Straße"
                                   << "Strassen";
    QTest::newRow("shorter first") << "Haus"
                                   << "Hausboot";
    QTest::newRow("yo filed under ye") << "ёлка"
                                       << "ель";
    QTest::newRow("short i is a letter") << "избушка"
                                         << "йод";
    QTest::newRow("ya last") << "эхо"
                             << "яблоко";
    QTest::newRow("stress mark after plain") << "замок"
                                             << "за\u0301мок";
    QTest::newRow("latin before cyrillic") << "zebra"
                                           << "абрикос";
    QTest::newRow("blank before letters") << "ab cd"
                                          << "abc";
    QTest::newRow("long common prefix") << "Donaudampfschiff"
                                        << "Donaudampfschifffahrt";
    QTest::newRow("ninth letter decides") << "abcdefgha"
                                          << "abcdefghb";
}

void IndexTest::dictionaryOrder()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // Both directions are checked, and a text against itself, so the pair must be ordered
    // consistently, not just give a negative result one way.
    QVERIFY(DictionaryCollation::compare(before, after) < 0);
    QVERIFY(DictionaryCollation::compare(after, before) > 0);
    QCOMPARE(DictionaryCollation::compare(before, before), 0);
    // The prefix never contradicts the full comparison.
    QVERIFY(DictionaryCollation::sortPrefix(before) <= DictionaryCollation::sortPrefix(after));
}

// The full comparison alone gives the expected order. Neighbours are then checked, because
// std::sort over an order that is not total would give a result that could still match the index
// by chance.
void IndexTest::buildAgreesWithFullComparison()
{
    // Every text of up to three characters over letters that fold, expand, mark or fall
    // outside the prefix's exact range: the build, which sorts by prefix first, must give
    // the order of the full comparison, and that order must be total.
    const QString alphabet = QString::fromUtf8("aAäÄsßeёЁжй€æ \u0301");
    // An alphabet of n characters gives n + n² + n³ words; three characters, for example, would
    // give 3 + 9 + 27 = 39.
    QStringList words;
    for (QChar a : alphabet) {
        words << QString(a);
        for (QChar b : alphabet) {
            words << QString(a) + b;
            for (QChar c : alphabet)
                words << QString(a) + b + c;
        }
    }
    // These extras are long runs that tie over any fixed-length prefix, eight s against four ß,
    // which expand alike but must still compare unequal, and the empty text.
    words << "aaaaaaaab"
          << "aaaaaaaaa"
          << "ssssssss"
          << "ßßßß"
          << "";
    // A single string field is filled in the order the words were generated, so the file order is
    // not the sorted order.
    TableData table({{"Deu", FieldType::String, 10}});
    for (const QString &w : words)
        table.setText(table.appendRecord(), 0, w);
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.openData(std::move(table));
    set.setIndexName("indD"); // unique: no two of the texts may compare equal

    // The expected order is built without the index, using only the full comparison.
    QStringList expected = words;
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return DictionaryCollation::compare(a, b) < 0;
    });
    QCOMPARE(deuColumn(set), expected);
    // A strict < between every pair of neighbours proves that no two generated texts compare
    // equal, which the Unique index also needs. The prefix check proves that the prefix never
    // orders two texts against the full comparison.
    for (int i = 1; i < expected.size(); ++i) {
        QVERIFY2(DictionaryCollation::compare(expected[i - 1], expected[i]) < 0,
                 qPrintable(expected[i - 1] + " / " + expected[i]));
        QVERIFY(DictionaryCollation::sortPrefix(expected[i - 1]) <=
                DictionaryCollation::sortPrefix(expected[i]));
    }
}

// Rows vary the number of entries, including 0 and 1, and mask the random prefixes so that only
// the bits set in varying change. A mask of zero makes every prefix equal, so the order must come
// from the ids alone.
void IndexTest::prefixSortOrdersByPrefixThenId_data()
{
    QTest::addColumn<int>("count");
    // The prefix bytes that vary; the others are the same in every entry.
    QTest::addColumn<quint64>("varying");
    // All bits set: every bit of the prefix may vary.
    QTest::newRow("empty") << 0 << ~quint64(0);
    QTest::newRow("one") << 1 << ~quint64(0);
    QTest::newRow("small") << 48 << ~quint64(0);
    QTest::newRow("just too many to compare") << 49 << quint64(0xFF00FF);
    QTest::newRow("any prefix") << kLarge << ~quint64(0);
    QTest::newRow("a few prefixes") << kLarge << quint64(0x0300000000000100);
    QTest::newRow("only the last byte varies") << kLarge << quint64(0xFF);
    QTest::newRow("all prefixes equal") << kLarge << quint64(0);
}

// Each entry gets a random prefix, masked, with a fixed top byte ORed in, and a distinct id from 0
// to count-1. The ids are distinct, so prefix-then-id is a total order, and std::sort under it
// gives the one correct result that PrefixSort::sort must match.
void IndexTest::prefixSortOrdersByPrefixThenId()
{
    QFETCH(int, count);
    QFETCH(quint64, varying);
    // Seeding with count makes each row reproducible.
    QRandomGenerator random(count);
    auto entries = std::vector<PrefixEntry>(std::size_t(count));
    for (int i = 0; i < count; ++i)
        entries[std::size_t(i)] = {(random.generate64() & varying) | 0x4100000000000000,
                                   RecordId(i)};
    // The shuffle uses the same generator, so entries are out of id order. Without it, entries
    // with equal prefixes would already be in id order, and a sort that ignored ids would still
    // pass.
    std::shuffle(entries.begin(), entries.end(), random);
    std::vector<PrefixEntry> expected = entries;
    std::sort(expected.begin(), expected.end(), [](const PrefixEntry &a, const PrefixEntry &b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.id < b.id;
    });
    PrefixSort::sort(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Copied out: the packed entry's prefix is not aligned for a reference to bind to.
        QCOMPARE(quint64(entries[i].prefix), quint64(expected[i].prefix));
        QCOMPARE(entries[i].id, expected[i].id);
    }
}

// One field ascending, the same descending, and a two-field key where Deu breaks Rus ties.
void IndexTest::largeBuildAgreesWithFullComparison_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<bool>("descending");
    QTest::newRow("Deu") << "Deu" << false;
    QTest::newRow("Deu descending") << "Deu" << true;
    QTest::newRow("Rus;Deu") << "Rus;Deu" << false;
}

// Opens a large generated table and inserts three records at scattered positions. It then computes
// the expected order of the field-2 numbers by hand and compares it with the order the index
// builds.
void IndexTest::largeBuildAgreesWithFullComparison()
{
    QFETCH(QString, fields);
    QFETCH(bool, descending);
    ClientDataSet set("Table1");
    set.addIndex("ind", fields,
                 descending ? ClientDataSet::Descending : ClientDataSet::NoIndexOptions);
    set.openData(tangledDictionary(kLarge, 7));
    // Records inserted amid the file order: the build gets the records out of id order.
    for (const int row : {kLarge / 2, 10, kLarge - 3}) {
        set.setRecNo(row);
        set.insert();
        // Field 2 gets a number taken from the record count; the expected order below reads field
        // 2 as the record's id. Rus is not set here.
        set.setValue(0, QString("ba"));
        set.setValue(2, QString::number(set.recordCount() - 1));
        set.post();
    }
    // The key values of one row, with its field-2 number as the tie-breaker.
    struct Record {
        QStringList key;
        int id;
    };
    std::vector<Record> records;
    const QStringList deu = column(set, 0), rus = column(set, 1), nr = column(set, 2);
    // The rows are read before any index is selected, so this is still the file order with the
    // insertions in it.
    for (int row = 0; row < nr.size(); ++row) {
        const QStringList key =
            fields == "Deu" ? QStringList{deu[row]} : QStringList{rus[row], deu[row]};
        records.push_back({key, nr[row].toInt()});
    }
    // Null (shown empty: the table has no empty texts) first, then dictionary order; ties by id.
    const auto valueOrder = [](const QStringList &a, const QStringList &b) {
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].isEmpty() != b[i].isEmpty())
                return a[i].isEmpty() ? -1 : 1;
            if (const int r = DictionaryCollation::compare(a[i], b[i]))
                return r;
        }
        return 0;
    };
    // Descending reverses only the value comparison; ties stay in ascending id order under both
    // directions.
    std::sort(records.begin(), records.end(), [&](const Record &a, const Record &b) {
        const int r = valueOrder(a.key, b.key);
        return r != 0 ? (descending ? r > 0 : r < 0) : a.id < b.id;
    });
    QStringList expected;
    for (const Record &record : records)
        expected << QString::number(record.id);

    // The index is selected only now, so the build runs over the edited table, records out of id
    // order included.
    set.setIndexName("ind");
    QCOMPARE(column(set, 2), expected);
}

// An empty error means the two texts must count as different keys and the build must succeed.
// Otherwise it is the exact message, which quotes the text of the second record, so case-ignored
// twins are reported as 'ZWILLING'. The accented í stays a distinct key even when case is ignored.
void IndexTest::largeUniqueBuildFindsTheDuplicate_data()
{
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("error");
    const QString violation("Key violation: index 'indD' cannot be built, two records have Deu ");
    QTest::newRow("same text") << false << "Zwilling" << violation + "'Zwilling'";
    QTest::newRow("case counts") << false << "ZWILLING" << QString();
    QTest::newRow("case ignored") << true << "ZWILLING" << violation + "'ZWILLING'";
    QTest::newRow("umlaut counts") << true << "Zwílling" << QString();
}

void IndexTest::largeUniqueBuildFindsTheDuplicate()
{
    QFETCH(bool, caseInsensitive);
    QFETCH(QString, twin);
    QFETCH(QString, error);
    // Two records far apart in the file, and in different parts of a split build.
    TableData table = generatedDictionary(kLarge);
    table.setText(5, 0, QString("Zwilling"));
    table.setText(kLarge - 5, 0, twin);
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu",
                 caseInsensitive ? ClientDataSet::Unique | ClientDataSet::CaseInsensitive
                                 : ClientDataSet::Unique);
    set.openData(std::move(table));
    // After a refused build no index is selected, because none was selected before.
    QCOMPARE(errorOf([&] { set.setIndexName("indD"); }), error);
    QCOMPARE(set.indexName(), error.isEmpty() ? QString("indD") : QString());
}

void IndexTest::uniqueBuildNamesTheFirstDuplicate()
{
    // Pairs of words that agree in their first eight letters, enough pairs for their order to
    // be settled in parts at once; two of the pairs are twins, one near each end.
    const int records = 80000;
    TableData table(FieldDefs{{"Deu", FieldType::String, 20}});
    for (int i = 0; i < records; ++i) {
        // i / 2 numbers the pair. Pairs 5 and records/2 - 5 give both members the suffix b, so i =
        // 10 and i = 11 both become x0000005b. Every other pair gives its even member ...b and its
        // odd member ...a.
        const bool twin = i / 2 == 5 || i / 2 == records / 2 - 5;
        table.setText(table.appendRecord(), 0,
                      QString("x%1").arg(i / 2, 7, 10, QChar('0')) + (i % 2 && !twin ? "a" : "b"));
    }
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.openData(std::move(table));
    // Both x0000005b and x0039995b are duplicated; the message must name x0000005b, which sorts
    // first and lies earlier in the file.
    QCOMPARE(errorOf([&] { set.setIndexName("indD"); }),
             QString("Key violation: index 'indD' cannot be built, two records have Deu "
                     "'x0000005b'"));
}

// Selecting each index in turn reorders the same six records; an empty name brings back the file
// order, in which Zug, the first record written, comes first.
void IndexTest::buildsWhenSelected()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.addIndex("indR", "Rus");
    set.openData(dictionary({"Zug=поезд", "Ärger=досада", "Apfel=яблоко", "Bär=медведь",
                             "Baum=дерево", "ändern=изменять"}));
    set.setIndexName("indD");
    // ändern comes before Apfel because ä is filed as a and n < p; Ärger comes after Apfel because
    // r > p.
    QCOMPARE(deuColumn(set), QStringList({"ändern", "Apfel", "Ärger", "Bär", "Baum", "Zug"}));
    set.setIndexName("indR");
    // The Rus values in order: дерево, досада, изменять, медведь, поезд, яблоко.
    QCOMPARE(deuColumn(set), QStringList({"Baum", "Ärger", "ändern", "Bär", "Zug", "Apfel"}));
    QCOMPARE(set.indexName(), QString("indR"));
    set.setIndexName(QString()); // back to the file order
    QCOMPARE(deuColumn(set).first(), QString("Zug"));
}

// Both indexes are built before any edit, so every later change must be carried into both without
// a rebuild.
void IndexTest::indexesAreKeptUpToDate()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.addIndex("indR", "Rus");
    set.openData(dictionary({"Haus=дом", "Baum=дерево", "Apfel=яблоко", "Zug=поезд"}));
    set.setIndexName("indR");
    set.setIndexName("indD"); // both built now
    QVERIFY(set.locate("Deu", "Apfel", false, false));
    set.setValue(0, QString("Wagen"));
    set.setValue(1, QString("вагон"));
    set.post();
    QCOMPARE(deuColumn(set), QStringList({"Baum", "Haus", "Wagen", "Zug"}));
    // recNo counts from 1 and follows the edited record: Wagen lands third among Baum, Haus,
    // Wagen, Zug.
    QCOMPARE(set.recNo(), 3);
    set.append();
    set.setValue(0, QString("Ast"));
    set.setValue(1, QString("ветка"));
    set.post();
    // Ast sorts before Baum, so the appended record becomes the first under indD.
    QCOMPARE(set.recNo(), 1);
    QVERIFY(set.locate("Deu", "Haus", false, false));
    set.deleteRecord();
    QCOMPARE(deuColumn(set), QStringList({"Ast", "Baum", "Wagen", "Zug"}));
    set.setIndexName("indR"); // not rebuilt, yet up to date
    QCOMPARE(deuColumn(set), QStringList({"Wagen", "Ast", "Baum", "Zug"}));
    QCOMPARE(set.text(0), QString("Wagen")); // the current record stays current
}

void IndexTest::manyChangesKeepEveryIndexSorted()
{
    // Random posts, insertions and deletions in one order; afterwards every built order,
    // maintained one record at a time, must still be sorted and hold every record.
    QStringList words;
    // 7919 has no factor in common with 1000, and i stays below 1000, so all 150 Deu numbers are
    // distinct, as the Unique indD needs. Rus has only 13 values, so there are many ties.
    for (int i = 0; i < 150; ++i)
        words << QStringLiteral("w%1=r%2").arg(i * 7919 % 1000).arg(i % 13);
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.addIndex("indR", "Rus");
    set.openData(dictionary(words));
    // Selecting each named index builds it. The last choice is the field list, so the edits run
    // under Rus;Deu while indR and indD must also stay current, as checked at the end.
    set.setIndexName("indR");
    set.setIndexFieldNames("Rus;Deu");
    set.setIndexName("indD");
    set.setIndexFieldNames("Rus;Deu"); // the field list is the order being edited

    quint32 seed = 12345;
    // A linear congruential generator with a fixed seed, so a failure can be repeated; the low 8
    // bits of the state are dropped before the modulo.
    const auto random = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(bound));
    };
    const QStringList syllables = {"ab", "Äb", "eß", "ё", "st", "la", "La", "u"};
    int records = words.size();
    // Each step picks a random current record. One time in four it deletes that record, one in
    // four it inserts before it, and otherwise it edits it. The new values then go to whichever
    // record is current.
    for (int step = 0; step < 1500; ++step) {
        // Deletions can bring the count to zero, and then there is no record to pick.
        if (set.recordCount() > 0)
            set.setRecNo(1 + random(set.recordCount()));
        const QString deu = syllables[random(8)] + syllables[random(8)] + syllables[random(8)];
        switch (random(4)) {
        case 0:
            set.deleteRecord();
            --records;
            break;
        case 1:
            set.insert();
            ++records;
            break;
        default:
            break;
        }
        set.setValue(0, deu);
        set.setValue(1, syllables[random(8)]);
        // A duplicate Deu makes the post fail on indD. Cancelling drops an insertion, so the count
        // is taken back; a failed edit leaves the count as it was.
        if (!errorOf([&] { set.post(); }).isEmpty()) {
            if (set.state() == ClientDataSet::State::Insert)
                --records;
            set.cancel();
        }
    }
    QCOMPARE(set.recordCount(), records);
    // Checks neighbouring rows of the visible order on one field. strictly forbids equal texts and
    // is used for indD, whose Unique option allows none.
    const auto sorted = [&](int field, bool strictly) {
        for (int row = 1; row < set.recordCount(); ++row) {
            const int r =
                DictionaryCollation::compare(set.textAt(row - 1, field), set.textAt(row, field));
            if (r > 0 || (strictly && r == 0))
                return false;
        }
        return true;
    };
    // Under Rus;Deu only Rus needs to be non-decreasing; equal Rus values are allowed.
    QVERIFY(sorted(1, false));
    set.setIndexName("indD");
    QVERIFY(sorted(0, true));
    QCOMPARE(set.recordCount(), records);
    set.setIndexName("indR");
    QVERIFY(sorted(1, false));
    QCOMPARE(set.recordCount(), records);
    // The file order must also still hold every record.
    set.setIndexName(QString());
    QCOMPARE(set.recordCount(), records);
}

void IndexTest::uniqueViolationKeepsEditing_data()
{
    QTest::addColumn<bool>("insert");
    QTest::newRow("edit") << false;
    QTest::newRow("insert") << true;
}

// A failed post must leave the record in its edit or insert state with the typed value, fire no
// afterPost and count as no change since open, so the value can be corrected and posted again.
void IndexTest::uniqueViolationKeepsEditing()
{
    QFETCH(bool, insert);
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.openData(dictionary({"Haus=дом", "Baum=дерево"}));
    set.setIndexName("indD");
    int posts = 0;
    connect(&set, &ClientDataSet::afterPost, this, [&] { ++posts; });
    if (insert)
        set.append();
    else
        set.first(); // Baum
    set.setValue(0, QString("Haus"));
    QCOMPARE(errorOf([&] { set.post(); }), QString("Key violation: another record has Deu 'Haus'"));
    QCOMPARE(set.state(), insert ? ClientDataSet::State::Insert : ClientDataSet::State::Edit);
    QCOMPARE(set.text(0), QString("Haus"));
    QVERIFY(set.modified());
    QCOMPARE(posts, 0);
    // Nothing was posted, so the dataset still counts as unchanged since open.
    QVERIFY(!set.changedSinceOpen());
    // Moving away or changing the order tries the post again and fails the same way,
    // changing nothing.
    QVERIFY(!errorOf([&] { set.next(); }).isEmpty());
    QVERIFY(!errorOf([&] { set.setIndexFieldNames("Deu;Rus"); }).isEmpty());
    QCOMPARE(set.indexName(), QString("indD"));
    QVERIFY(set.modified());
    set.setValue(0, QString("Hof"));
    set.post();
    // As an edit, Baum became Hof and two records remain; as an insertion, Hof is added to the
    // two.
    QCOMPARE(deuColumn(set),
             insert ? QStringList({"Baum", "Haus", "Hof"}) : QStringList({"Haus", "Hof"}));
}

// Without CaseInsensitive, laufen, Laufen and LAUFEN are three keys, lower case first as in
// dictionaryOrder.
void IndexTest::caseVariantsAreDifferentKeys()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.openData(dictionary({"Laufen=Лауфен", "laufen=бегать"}));
    set.setIndexName("indD");
    QCOMPARE(deuColumn(set), QStringList({"laufen", "Laufen"}));
    set.append();
    set.setValue(0, QString("LAUFEN"));
    set.post();
    QCOMPARE(set.recordCount(), 3);
}

// With CaseInsensitive, HAUS collides with Haus, and the message quotes the value being posted.
void IndexTest::caseInsensitiveUniqueIndex()
{
    ClientDataSet set("Table1");
    set.addIndex("indCI", "Deu", ClientDataSet::Unique | ClientDataSet::CaseInsensitive);
    set.openData(dictionary({"Haus=дом", "Baum=дерево"}));
    set.setIndexName("indCI");
    set.append();
    set.setValue(0, QString("HAUS"));
    QCOMPARE(errorOf([&] { set.post(); }), QString("Key violation: another record has Deu 'HAUS'"));
}

void IndexTest::duplicatesInDataRefuseTheIndex()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.addIndex("indR", "Rus");
    set.openData(dictionary({"Haus=дом", "Baum=дерево", "Haus=здание"}));
    set.setIndexName("indR");
    QCOMPARE(errorOf([&] { set.setIndexName("indD"); }),
             QString("Key violation: index 'indD' cannot be built, two records have Deu 'Haus'"));
    // Nothing is lost: the previous order stays, with every record.
    QCOMPARE(set.indexName(), QString("indR"));
    QCOMPARE(deuColumn(set), QStringList({"Baum", "Haus", "Haus"}));
    // Opened with indD selected, the file is refused as a whole.
    set.close();
    // While the dataset is closed the name is only stored, so the build happens inside openData,
    // and its failure leaves the dataset closed.
    set.setIndexName("indD");
    QVERIFY(errorOf([&] {
                set.openData(dictionary({"Haus=дом", "Haus=здание"}));
            }).startsWith("Key violation"));
    QVERIFY(!set.active());
}

// A missing field fails both a named index and a field list, and neither failure replaces the Rus
// order already in use.
void IndexTest::missingFieldKeepsOrder()
{
    ClientDataSet set("Table1");
    set.addIndex("indX", "Xyz");
    set.openData(dictionary({"Haus=дом", "Baum=дерево"}));
    set.setIndexFieldNames("Rus");
    QCOMPARE(errorOf([&] { set.setIndexName("indX"); }), QString("Table1: Field 'Xyz' not found"));
    QCOMPARE(errorOf([&] { set.setIndexFieldNames("Deu;Xyz"); }),
             QString("Table1: Field 'Xyz' not found"));
    QCOMPARE(set.indexFieldNames(), QString("Rus"));
    QCOMPARE(deuColumn(set), QStringList({"Baum", "Haus"}));
}

void IndexTest::storedOrderAppliedAtOpen()
{
    ClientDataSet set("Table1");
    set.addIndex("indR", "Rus");
    set.setIndexName("indR"); // closed: only stored
    QCOMPARE(set.indexName(), QString("indR"));
    set.openData(dictionary({"Haus=дом", "Baum=дерево"}));
    QCOMPARE(deuColumn(set), QStringList({"Baum", "Haus"}));
    // Opening puts the first record of the chosen order, Baum, current.
    QCOMPARE(set.recNo(), 1);
    set.close();
    set.setIndexFieldNames("Deu;Rus");
    // Choosing a field list clears the stored index name.
    QCOMPARE(set.indexName(), QString());
    set.openData(dictionary({"Zug=поезд", "Baum=дерево"}));
    QCOMPARE(deuColumn(set), QStringList({"Baum", "Zug"}));
    set.close();
    // The name of an index defined nowhere fails the open, which leaves it closed.
    set.setIndexName("nowhere");
    QCOMPARE(errorOf([&] { set.openData(dictionary({"Zug=поезд"})); }),
             QString("Table1: Index 'nowhere' not found"));
    QVERIFY(!set.active());
}

// The three Bank records tie on Deu and are ordered by Rus: банк, then Банк (lower case first),
// then скамейка.
void IndexTest::fieldListOrder()
{
    ClientDataSet set("Table1");
    set.openData(dictionary({"Bank=скамейка", "Bank=банк", "Bank=Банк", "Apfel=яблоко"}));
    set.setIndexFieldNames("Deu;Rus");
    QCOMPARE(set.indexFieldNames(), QString("Deu;Rus"));
    QStringList rows;
    for (int row = 0; row < set.recordCount(); ++row)
        rows << set.textAt(row, 0) + '=' + set.textAt(row, 1);
    QCOMPARE(rows, QStringList({"Apfel=яблоко", "Bank=банк", "Bank=Банк", "Bank=скамейка"}));
    // Kept up to date while it is the order.
    set.first();
    set.setValue(1, QString("апорт"));
    set.setValue(0, QString("Bank"));
    set.post();
    QCOMPARE(set.recNo(), 1);
    QCOMPARE(set.textAt(1, 1), QString("банк"));
}

// Descending reverses the dictionary order, and an appended record is placed by that order, not at
// the end.
void IndexTest::descendingIndex()
{
    ClientDataSet set("Table1");
    set.addIndex("down", "Deu", ClientDataSet::Descending);
    set.openData(dictionary({"Baum=дерево", "Zug=поезд", "Apfel=яблоко", "Ärger=досада"}));
    set.setIndexName("down");
    QCOMPARE(deuColumn(set), QStringList({"Zug", "Baum", "Ärger", "Apfel"}));
    set.append();
    set.setValue(0, QString("Katze"));
    set.post();
    QCOMPARE(deuColumn(set), QStringList({"Zug", "Katze", "Baum", "Ärger", "Apfel"}));
}

// The values 10, 2, null and 33 must sort null first and then by number, 2, 10, 33, not as text.
// The locate for "3" is expected to land on w3, whose value is 33.
void IndexTest::orderAndSearchOnANumberField()
{
    TableData table({{"Deu", FieldType::String, 20}, {"Seite", FieldType::Integer, 0}});
    const QList<QVariant> pages = {10, 2, QVariant(), 33};
    for (int i = 0; i < pages.size(); ++i) {
        const RecordId id = table.appendRecord();
        table.setText(id, 0, QStringLiteral("w%1").arg(i));
        QVERIFY(table.setValue(id, 1, pages[i]));
    }
    ClientDataSet set("Table1");
    set.openData(std::move(table));
    set.setIndexFieldNames("Seite");
    QCOMPARE(deuColumn(set), QStringList({"w2", "w1", "w0", "w3"})); // null first, by number
    QVERIFY(set.locate("Seite", "3", true, false));
    QCOMPARE(set.text(0), QString("w3"));
    set.first();
    set.setValue(1, 50);
    set.post();
    // w2 was null and first; with 50 it moves to the last of the four places.
    QCOMPARE(set.recNo(), 4);
}

// Choosing the named index already in use emits no signal and keeps the current record. Choosing
// it again after a field list, even one on the same field, re-applies the order and emits layout
// and current signals for each change; the current record stays at row 2, the third.
void IndexTest::selectingTheCurrentIndexChangesNothing()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.openData(dictionary({"Haus=дом", "Baum=дерево", "Zug=поезд"}));
    set.setIndexName("indD");
    set.last();
    SignalLog log(set);
    set.setIndexName("indD");
    QVERIFY(log.take().isEmpty());
    QCOMPARE(set.recNo(), 3);
    // A field list in its place, then the named index again: the order is re-applied.
    set.setIndexFieldNames("Deu");
    set.setIndexName("indD");
    QCOMPARE(log.take(), QStringList({"about to layout", "layout", "current 2", "about to layout",
                                      "layout", "current 2"}));
}

// Zug is third in the file order and also third under indR (дерево, дом, поезд, яблоко). Checking
// the text shows that the same record stayed current, not only the same position.
void IndexTest::currentRecordStaysCurrentOnOrderChange()
{
    ClientDataSet set("Table1");
    set.addIndex("indR", "Rus");
    set.openData(dictionary({"Haus=дом", "Baum=дерево", "Zug=поезд", "Apfel=яблоко"}));
    set.setRecNo(3);
    set.setIndexName("indR");
    QCOMPARE(set.text(0), QString("Zug"));
    QCOMPARE(set.recNo(), 3);
}

// Index names collide regardless of case, so INDD duplicates indD. An unknown name on an open
// dataset fails and leaves no index selected.
void IndexTest::unknownIndexName()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu");
    QCOMPARE(errorOf([&] { set.addIndex("INDD", "Rus"); }),
             QString("Table1: Duplicate index name 'INDD'"));
    set.openData(dictionary({"Haus=дом"}));
    QCOMPARE(errorOf([&] { set.setIndexName("indQ"); }), QString("Table1: Index 'indQ' not found"));
    QCOMPARE(set.indexName(), QString());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(IndexTest)
#include "tst_index.moc"
