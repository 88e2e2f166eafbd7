/*
 * Checks how a ClientDataSet keeps its filter text and its on/off switch, and when it validates
 * them. A closed set only stores both. Opening with the switch on, or switching on, compiles the
 * text. A new text on an open filtered set is compiled before it is kept. Rejections are compared
 * with the message compileFilter itself throws, through rejectionOf, and signal logs show which
 * changes rebuild the view (the layout pair) and which only move to the first record. The last
 * test checks a large filtered view, in several orders and after edits, against plainWalk, which
 * evaluates the same text record by record.
 */
#include "DictionaryFixture.h"
#include "dataset/filter/FilterCondition.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Under the default options (case-insensitive, partial compare) the filter Deu = 'A*' keeps three
// of these five, in this order: Apfel, ader and Arzt.
const QStringList kWords = {"Haus=дом", "Apfel=яблоко", "Baum=дерево", "ader=жила", "Arzt=врач"};
// A text the filter language rejects; initTestCase confirms the rejection before any test stores
// it.
const QString kMalformed = QStringLiteral("Deu = ");

// The message the filter language gives for a text, as the dataset must pass it on.
QString rejectionOf(const QString &text)
{
    // Compiled with default options against an empty dictionary under the name Table1, the table
    // name every data set here uses, so the text matches the message the data set passes on.
    return errorOf(
        [&] { filter::compileFilter(text, dictionary({}), filter::FilterOptions{}, "Table1"); });
}

// The records (their Nr) that a plain walk keeps: every record of the unfiltered view in its
// order, kept when the condition holds for it, the condition compiled anew for a table of
// those rows alone.
QStringList plainWalk(ClientDataSet &set)
{
    // The columns are read with filtering off, so they hold every record in the view's current
    // order; switching back on at the end rebuilds the caller's filtered view.
    set.setFiltered(false);
    const QStringList deu = column(set, 0), rus = column(set, 1), nr = column(set, 2);
    // A fresh table with the set's three field definitions, so the text compiles against the same
    // fields.
    TableData rows(FieldDefs{set.fieldDef(0), set.fieldDef(1), set.fieldDef(2)});
    for (int row = 0; row < nr.size(); ++row) {
        // Ids appended to this fresh table are taken to run 0, 1, 2, and so on, so RecordId(row)
        // below names the record of that row.
        const RecordId id = rows.appendRecord();
        // The table holds no empty texts: an empty one stands for null.
        if (!deu[row].isEmpty())
            rows.setText(id, 0, deu[row]);
        if (!rus[row].isEmpty())
            rows.setText(id, 1, rus[row]);
        rows.setText(id, 2, nr[row]);
    }
    // Compiled against the copy rather than the set's own data, so the check does not reuse the
    // set's compiled condition.
    const auto condition =
        filter::compileFilter(set.filter(), rows, filter::FilterOptions{}, "Table1");
    QStringList kept;
    for (int row = 0; row < nr.size(); ++row) {
        // Each record is tested alone, in view order, which is the result the set's own evaluation
        // must reproduce however it splits the work.
        if (condition->matches(rows, RecordId(row)))
            kept << nr[row];
    }
    set.setFiltered(true);
    return kept;
}

} // namespace

class FilterStateTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void closedDataSetOnlyStores();
    void openWhileOnAppliesStoredText();
    void openWithMalformedTextFails();
    void textWhileSwitchIsOffIsOnlyStored();
    void switchingOnValidates();
    void rejectedTextIsNotStored();
    void unchangedTextValidatesNothing();
    void switchMovesToFirstRecordInEveryCase_data();
    void switchMovesToFirstRecordInEveryCase();
    void emptyTextRemovesRestriction();
    void letterFilterIgnoresCase();
    void postedRecordLeavesView();
    void insertedRecordOutsideFilterLeavesView();
    void filteredViewKeepsOrder();
    void optionsReapplyOpenFilter();
    void largeViewFollowsAPlainWalk_data();
    void largeViewFollowsAPlainWalk();
};

void FilterStateTest::initTestCase()
{
    // If kMalformed ever compiled, rejectionOf would give an empty message, and the tests that
    // compare messages could pass without any error being raised.
    QVERIFY(!rejectionOf(kMalformed).isEmpty());
}

void FilterStateTest::closedDataSetOnlyStores()
{
    // A closed set neither compiles nor rejects: the malformed text and the switch are kept
    // exactly as given. The defaults checked first are the options the other tests rely on.
    ClientDataSet set("Table1");
    QVERIFY(!set.filtered());
    QVERIFY(set.filterCaseInsensitive());
    QVERIFY(set.filterPartialCompare());
    set.setFilter(kMalformed);
    set.setFiltered(true);
    QCOMPARE(set.filter(), kMalformed);
    QVERIFY(set.filtered());
}

void FilterStateTest::openWhileOnAppliesStoredText()
{
    ClientDataSet set("Table1");
    set.setFilter("Deu = 'A*'");
    set.setFiltered(true);
    // Opening with the switch already on applies the stored text at once and puts the cursor on
    // the first of the 3 kept records.
    set.openData(dictionary(kWords));
    QCOMPARE(deuColumn(set), QStringList({"Apfel", "ader", "Arzt"}));
    QCOMPARE(set.recNo(), 1);
    QCOMPARE(set.recordCount(), 3);
}

void FilterStateTest::openWithMalformedTextFails()
{
    ClientDataSet set("Table1");
    set.setFilter(kMalformed);
    set.setFiltered(true);
    // A malformed stored text makes opening fail with the compiler's own message and leaves the
    // set closed.
    QCOMPARE(errorOf([&] { set.openData(dictionary(kWords)); }), rejectionOf(kMalformed));
    QVERIFY(!set.active());
    // Switching off (closed: stored) lets the same dictionary open.
    set.setFiltered(false);
    set.openData(dictionary(kWords));
    QCOMPARE(set.recordCount(), 5);
}

void FilterStateTest::textWhileSwitchIsOffIsOnlyStored()
{
    ClientDataSet set("Table1");
    set.openData(dictionary(kWords));
    // The log starts after opening, so it records only what setFilter emits: with the switch off,
    // the malformed text is stored uncompiled and nothing is emitted.
    SignalLog log(set);
    set.setFilter(kMalformed);
    QCOMPARE(set.filter(), kMalformed);
    QCOMPARE(set.recordCount(), 5);
    QVERIFY(log.take().isEmpty());
}

void FilterStateTest::switchingOnValidates()
{
    ClientDataSet set("Table1");
    set.openData(dictionary(kWords));
    set.setFilter(kMalformed);
    set.setRecNo(3);
    // Switching on compiles the stored text first; when it is rejected, the switch stays off and
    // all 5 records stay in view.
    QCOMPARE(errorOf([&] { set.setFiltered(true); }), rejectionOf(kMalformed));
    QVERIFY(!set.filtered());
    QCOMPARE(set.recordCount(), 5);
    set.setFilter("Deu = 'H*'");
    set.setFiltered(true);
    QCOMPARE(deuColumn(set), QStringList({"Haus"}));
}

void FilterStateTest::rejectedTextIsNotStored()
{
    ClientDataSet set("Table1");
    set.openData(dictionary(kWords));
    set.setFilter("Deu = 'A*'");
    set.setFiltered(true);
    set.setRecNo(2);
    SignalLog log(set);
    // On an open filtered set the new text is compiled before it replaces the old one, so a
    // rejection keeps Deu = 'A*', its 3-record view and recNo 2.
    QCOMPARE(errorOf([&] { set.setFilter(kMalformed); }), rejectionOf(kMalformed));
    QCOMPARE(set.filter(), QString("Deu = 'A*'"));
    QVERIFY(set.filtered());
    // The grid is not refreshed: the view and the position stay.
    QVERIFY(log.take().isEmpty());
    QCOMPARE(set.recordCount(), 3);
    QCOMPARE(set.recNo(), 2);
    // A text that parses but names no field of the table is rejected as well, with the table name
    // in front of the message.
    QCOMPARE(errorOf([&] { set.setFilter("Xyz = 'a'"); }),
             QString("Table1: Field 'Xyz' not found"));
}

void FilterStateTest::unchangedTextValidatesNothing()
{
    ClientDataSet set("Table1");
    set.openData(dictionary(kWords));
    set.setFilter("Deu = 'A*'");
    set.setFiltered(true);
    // Moving to the last record makes the 'current 0' entry visible: an equal text still returns
    // to the first record but emits no layout pair, because the view is not rebuilt.
    set.last();
    SignalLog log(set);
    set.setFilter("Deu = 'A*'");
    QCOMPARE(log.take(), QStringList({"current 0"}));
    // A text that differs in case only is a new text.
    set.setFilter("deu = 'a*'");
    QCOMPARE(log.take(), QStringList({"about to layout", "layout", "current 0"}));
}

void FilterStateTest::switchMovesToFirstRecordInEveryCase_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<QStringList>("expected");
    // Only a switch that changes state rebuilds the view (the layout pair), yet every call emits
    // 'current 0'.
    QTest::newRow("on to on") << true << true << QStringList{"current 0"};
    QTest::newRow("off to off") << false << false << QStringList{"current 0"};
    QTest::newRow("off to on") << false << true
                               << QStringList{"about to layout", "layout", "current 0"};
    QTest::newRow("on to off") << true << false
                               << QStringList{"about to layout", "layout", "current 0"};
}

void FilterStateTest::switchMovesToFirstRecordInEveryCase()
{
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(QStringList, expected);
    ClientDataSet set("Table1");
    set.setFilter("Deu = 'A*'");
    set.setFiltered(before);
    set.openData(dictionary(kWords));
    set.last();
    SignalLog log(set);
    // After last(), the call returns to the first record in every row: recNo becomes 1 and bof()
    // holds, with 3 records when filtering ends on and 5 when it ends off.
    set.setFiltered(after);
    QCOMPARE(log.take(), expected);
    QCOMPARE(set.recNo(), 1);
    QVERIFY(set.bof());
    QCOMPARE(set.recordCount(), after ? 3 : 5);
}

void FilterStateTest::emptyTextRemovesRestriction()
{
    ClientDataSet set("Table1");
    set.setFilter("Deu = 'A*'");
    set.setFiltered(true);
    set.openData(dictionary(kWords));
    // An empty text leaves the switch on but restricts nothing, so all 5 records show.
    set.setFilter(QString());
    QVERIFY(set.filtered());
    QCOMPARE(set.recordCount(), 5);
}

void FilterStateTest::letterFilterIgnoresCase()
{
    ClientDataSet set("Table1");
    set.openData(dictionary(kWords + QStringList{"Ähre=колос", "Äpfel=яблоки"}));
    // The switch goes on while the text is still empty, so each setFilter below compiles and
    // applies at once.
    set.setFiltered(true);
    set.setFilter("Deu = 'a*'");
    QCOMPARE(deuColumn(set), QStringList({"Apfel", "ader", "Arzt"}));
    // Case folding covers umlauts, yet 'ä*' keeps only the words starting with Ä and none starting
    // with A.
    set.setFilter("Deu = 'ä*'");
    QCOMPARE(deuColumn(set), QStringList({"Ähre", "Äpfel"}));
}

void FilterStateTest::postedRecordLeavesView()
{
    ClientDataSet set("Table1");
    set.setFilter("Deu = 'A*'");
    set.setFiltered(true);
    set.openData(dictionary(kWords));
    set.setRecNo(2); // ader
    SignalLog log(set);
    // Posting 'Ader' keeps the record in view. Posting 'Vene' removes row 1 (zero-based, the ader
    // row at recNo 2) and makes row 1, now Arzt, current, all before the state returns to Browse.
    set.setValue(0, QString("Ader"));
    set.post(); // still passes: stays
    set.setValue(0, QString("Vene"));
    set.post(); // leaves the view
    QCOMPARE(log.take(),
             QStringList({"state Edit", "changed 1", "changed 1", "state Browse", "afterPost",
                          "state Edit", "changed 1", "changed 1", "about to remove 1", "removed 1",
                          "current 1", "state Browse", "afterPost"}));
    QCOMPARE(deuColumn(set), QStringList({"Apfel", "Arzt"}));
    QCOMPARE(set.text(0), QString("Arzt"));
    // The record left only the view: the table still holds 5 live records, so switching off shows
    // all 5 again.
    QCOMPARE(set.data().liveCount(), 5u);
    set.setFiltered(false);
    QCOMPARE(set.recordCount(), 5);
}

void FilterStateTest::insertedRecordOutsideFilterLeavesView()
{
    ClientDataSet set("Table1");
    set.setFilter("Deu = 'A*'");
    set.setFiltered(true);
    set.openData(dictionary(kWords));
    set.append();
    set.setValue(0, QString("Zebra"));
    // Zebra fails Deu = 'A*', so after posting, the view keeps 3 records and the cursor stays on
    // the last of them at recNo 3; Zebra shows only once filtering is off.
    set.post();
    QCOMPARE(set.recordCount(), 3);
    QCOMPARE(set.recNo(), 3);
    set.setFiltered(false);
    QCOMPARE(deuColumn(set).last(), QString("Zebra"));
}

void FilterStateTest::filteredViewKeepsOrder()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.setFilter("Deu = 'A*'");
    set.setFiltered(true);
    set.openData(dictionary(kWords));
    // Under indD the kept records appear in the order shown, with ader ahead of Apfel.
    set.setIndexName("indD");
    QCOMPARE(deuColumn(set), QStringList({"ader", "Apfel", "Arzt"}));
    set.first();
    set.setValue(0, QString("Axt"));
    // Renaming ader to Axt keeps it in the filter but moves it last in index order, and the cursor
    // follows it to recNo 3.
    set.post();
    QCOMPARE(deuColumn(set), QStringList({"Apfel", "Arzt", "Axt"}));
    QCOMPARE(set.recNo(), 3);
}

void FilterStateTest::optionsReapplyOpenFilter()
{
    ClientDataSet set("Table1");
    set.setFilter("Deu = 'a*'");
    set.setFiltered(true);
    set.openData(dictionary(kWords));
    QCOMPARE(set.recordCount(), 3);
    // Each option change recompiles the open filter: a case-sensitive 'a*' keeps only ader, and
    // restoring both options brings back all 3.
    set.setFilterCaseInsensitive(false);
    QCOMPARE(deuColumn(set), QStringList({"ader"}));
    set.setFilterPartialCompare(false);
    QCOMPARE(set.recordCount(), 0); // no value is "a*" itself
    set.setFilterCaseInsensitive(true);
    set.setFilterPartialCompare(true);
    QCOMPARE(set.recordCount(), 3);
}

void FilterStateTest::largeViewFollowsAPlainWalk_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("filter");
    // Each of three filters runs in four orders (file order, each of the two indexes, and Rus then
    // Deu), which gives twelve rows.
    const QStringList filters = {"Deu = 'ba*'", "Rus IS NULL", "Deu > 'k' and Rus <> 'ра'"};
    for (const QString &text : filters) {
        QTest::addRow("file order, %s", qPrintable(text)) << QString() << QString() << text;
        QTest::addRow("indD, %s", qPrintable(text)) << "indD" << QString() << text;
        QTest::addRow("indR, %s", qPrintable(text)) << "indR" << QString() << text;
        QTest::addRow("Rus;Deu, %s", qPrintable(text)) << QString() << "Rus;Deu" << text;
    }
}

void FilterStateTest::largeViewFollowsAPlainWalk()
{
    QFETCH(QString, index);
    QFETCH(QString, fields);
    QFETCH(QString, filter);
    // Enough records for the condition to be evaluated in parts at once where the machine
    // has more than one processor; the view must be what a walk in its order keeps.
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu");
    set.addIndex("indR", "Rus");
    set.openData(tangledDictionary(50000, 11));
    if (!index.isEmpty())
        set.setIndexName(index);
    if (!fields.isEmpty())
        set.setIndexFieldNames(fields);
    // The view as it stands must be the walk's, and so must the view built anew when the
    // walk switches filtering off and on again.
    const auto followsTheWalk = [&] {
        const QStringList shown = column(set, 2);
        QCOMPARE(shown, plainWalk(set));
        QCOMPARE(column(set, 2), shown);
    };
    set.setFilter(filter);
    set.setFiltered(true);
    // The filter must keep more than 100 records, or the comparison would cover only a small view.
    QVERIFY(set.recordCount() > 100);
    followsTheWalk();
    // A QCOMPARE that fails inside the lambda returns only from the lambda, so the failure has to
    // be checked here to stop the test.
    if (QTest::currentTestFailed())
        return;

    // A record moved by its edit, one deleted, one inserted: the view follows each change
    // on its own.
    set.setRecNo(set.recordCount() / 2);
    set.setValue(0, QString("baßßßßßßßa"));
    set.post();
    set.setRecNo(3);
    set.deleteRecord();
    set.setRecNo(1);
    set.insert();
    set.setValue(0, QString("bäbäbäbäbä"));
    set.setValue(2, QString("new"));
    set.post();
    followsTheWalk();
}

QTEST_GUILESS_MAIN(FilterStateTest)
#include "tst_filterstate.moc"
