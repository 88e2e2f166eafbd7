#include "DictionaryFixture.h"
#include "dataset/EditHistory.h"
#include "dataset/RecordStore.h"

#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The record's word in a generated dictionary, which an update keeps.
QString wordOf(RecordId id)
{
    return QStringLiteral("w%1").arg(id, 7, 10, QLatin1Char('0'));
}

// An update of a record of a generated dictionary whose values before and after hold
// `characters` letters together (at least those of the two unchanged words).
Change updateOf(RecordId id, std::size_t characters)
{
    const QString word = wordOf(id);
    Change change(Change::Kind::Update, id);
    change.before = {word, QString()};
    change.after = {word, QString(qsizetype(characters) - 2 * word.size(), QLatin1Char('b'))};
    return change;
}

} // namespace

class EditHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void keepsTheNewestChangesWithinItsBounds_data();
    void keepsTheNewestChangesWithinItsBounds();
    void aChangeAfterAnUndoDropsTheRedos();
    void closeWritesWhenTheHistoryForgotAChange_data();
    void closeWritesWhenTheHistoryForgotAChange();
};

void EditHistoryTest::keepsTheNewestChangesWithinItsBounds_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<qulonglong>("charactersEach");
    QTest::addColumn<int>("undoable");
    QTest::addColumn<bool>("forgot");
    const int most = int(EditHistory::kMaxChanges);
    const qulonglong text = EditHistory::kMaxCharacters;
    QTest::newRow("a few small changes") << 3 << 20ull << 3 << false;
    QTest::newRow("exactly the most changes") << most << 20ull << most << false;
    QTest::newRow("one change too many") << most + 1 << 20ull << most << true;
    QTest::newRow("texts fill the bound exactly") << 4 << text / 4 << 4 << false;
    QTest::newRow("texts pass the bound") << 5 << text / 4 << 4 << true;
    // The newest change is kept whatever its size, so that it can always be undone.
    QTest::newRow("one change larger than the bound") << 2 << text + 1 << 1 << true;
}

void EditHistoryTest::keepsTheNewestChangesWithinItsBounds()
{
    QFETCH(int, changes);
    QFETCH(qulonglong, charactersEach);
    QFETCH(int, undoable);
    QFETCH(bool, forgot);
    RecordStore store(generatedDictionary(changes));
    EditHistory history;
    for (int i = 0; i < changes; ++i)
        history.record(updateOf(RecordId(i), charactersEach));
    int undone = 0;
    RecordId last = RecordId(changes);
    while (history.canUndo()) {
        // The newest are kept: the undos come back in the reverse order of the records.
        QCOMPARE(history.toUndo().id, last - 1);
        last = history.toUndo().id;
        history.step(store, true);
        ++undone;
    }
    QCOMPARE(undone, undoable);
    // Only a history that kept every change can tell that the data is as loaded again.
    QCOMPARE(history.matchesFile(), !forgot);
}

void EditHistoryTest::aChangeAfterAnUndoDropsTheRedos()
{
    RecordStore store(generatedDictionary(4));
    EditHistory history;
    history.record(updateOf(1, 20));
    history.record(updateOf(2, 20));
    history.step(store, true);
    QVERIFY(history.canRedo());
    history.record(updateOf(3, 20));
    QVERIFY(!history.canRedo());
    QCOMPARE(history.toUndo().id, RecordId(3));
    history.step(store, true);
    QCOMPARE(history.toUndo().id, RecordId(1));
}

void EditHistoryTest::closeWritesWhenTheHistoryForgotAChange_data()
{
    QTest::addColumn<int>("edits");
    QTest::addColumn<bool>("writes");
    QTest::newRow("every edit undone") << 3 << false;
    QTest::newRow("the first edit forgotten") << int(EditHistory::kMaxChanges) + 1 << true;
}

// Undoing all that can be undone leaves the table as loaded only when the history still held
// every change; otherwise the oldest edit stays, and close must write it.
void EditHistoryTest::closeWritesWhenTheHistoryForgotAChange()
{
    QFETCH(int, edits);
    QFETCH(bool, writes);
    ClientDataSet set(QStringLiteral("Table1"));
    set.openData(dictionary({QStringLiteral("Haus=дом")}));
    for (int i = 0; i < edits; ++i) {
        set.edit();
        set.setValue(1, QStringLiteral("дом %1").arg(i));
        set.post();
    }
    while (set.canUndo())
        set.undo();
    QCOMPARE(set.changedSinceOpen(), writes);
    QCOMPARE(set.text(1), writes ? QStringLiteral("дом 0") : QStringLiteral("дом"));
}

QTEST_GUILESS_MAIN(EditHistoryTest)
#include "tst_edithistory.moc"
