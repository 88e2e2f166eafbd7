/*
 * Checks that RecordStore keeps its file order, every built index and its filtered view in step
 * with updates, inserts, removals, restores and undo/redo. It also checks that each returned
 * Change names the record, the place it left (from) and the place it took (to). The small cases
 * run on the five-word kWords dictionary, where every expected place can be worked out by hand.
 * Two randomized runs with a fixed seed compare the store, after every step, with a reference
 * rebuilt from scratch. Key violations must leave every order and the table as they were, and long
 * texts must widen their field.
 */
#include "DictionaryFixture.h"
#include "dataset/DictionaryCollation.h"
#include "dataset/EditHistory.h"
#include "dataset/RecordStore.h"
#include "dataset/filter/FilterCondition.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace sorvane;
using namespace sorvane::test;

using Operation = std::function<Change(RecordStore &)>;
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Change)

namespace {

// Ids 0 … 4 in the file order; in German order Apfel(2), Baum(1), Haus(0), Katze(4), Zug(3).
const QStringList kWords = {"Haus=дом", "Baum=дерево", "Apfel=яблоко", "Zug=поезд", "Katze=кошка"};

// German index built with the flag set; the key-violation tests show it refuses two records with
// the same Deu. kRussian omits the flag.
const IndexDefinition kGerman{"indD", "Deu", true};
const IndexDefinition kRussian{"indR", "Rus"};

// Builds the two field values, Deu then Rus, in the form that update and insert take.
QVector<QVariant> values(const QString &deu, const QString &rus)
{
    return {deu, rus};
}

/// The field's texts in the store's selected order.
QStringList column(const RecordStore &store, int field)
{
    QStringList texts;
    for (RecordId id : store.orderedIds())
        texts << store.table().text(id, field).toString();
    return texts;
}

/// Every live record once, in dictionary order of the field.
bool sortedAndWhole(const RecordStore &store, int field)
{
    // The count against liveCount catches a missing or extra id by number only. The pairwise
    // compare then needs only neighbours, because sorted order follows from each adjacent pair
    // being in order.
    const std::vector<RecordId> &ids = store.orderedIds();
    if (ids.size() != store.table().liveCount())
        return false;
    for (std::size_t i = 1; i < ids.size(); ++i) {
        // Uses the same collation as the indexes, so two texts that compare equal (0) may sit in
        // either order.
        if (DictionaryCollation::compare(store.table().text(ids[i - 1], field),
                                         store.table().text(ids[i], field)) > 0)
            return false;
    }
    return true;
}

} // namespace

class RecordStoreTest : public QObject {
    Q_OBJECT
private slots:
    void changesTellWhereTheRecordWent_data();
    void changesTellWhereTheRecordWent();
    void everyBuiltIndexFollows();
    void keyViolationChangesNothing_data();
    void keyViolationChangesNothing();
    void longTextWidensItsField();
    void selectingAnOrder();
    void placeAmongAViewThatStillHoldsTheRecord();
    void filePositionsFollowTheFileOrder();
    void viewFollowsEveryChange_data();
    void viewFollowsEveryChange();
};

void RecordStoreTest::changesTellWhereTheRecordWent_data()
{
    QTest::addColumn<bool>("german"); // else the file order
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Change>("expected");
    QTest::addColumn<QStringList>("order"); // Deu in the selected order afterwards

    using K = Change::Kind;
    // kNowhere marks the side a record does not have: from for an insert, to for a removal.
    constexpr std::size_t none = Change::kNowhere;
    // Apfel (id 2) sits at German place 0. As Wal it sorts after Baum, Haus and Katze and before
    // Zug, so it lands at place 3.
    QTest::newRow("update moves down")
        << true << Operation([](RecordStore &s) { return s.update(2, values("Wal", "кит")); })
        << Change{K::Update, 2, 0, 3} << QStringList{"Baum", "Haus", "Katze", "Wal", "Zug"};
    // Zug (id 3) moves from the last place, 4, to place 0, because Aal sorts before Apfel.
    QTest::newRow("update moves up")
        << true << Operation([](RecordStore &s) { return s.update(3, values("Aal", "угорь")); })
        << Change{K::Update, 3, 4, 0} << QStringList{"Aal", "Apfel", "Baum", "Haus", "Katze"};
    // Same Deu with a new Rus: the German place 2 is unchanged, and the Change still reports it as
    // both from and to.
    QTest::newRow("update keeps the place")
        << true << Operation([](RecordStore &s) { return s.update(0, values("Haus", "здание")); })
        << Change{K::Update, 0, 2, 2} << QStringList{"Apfel", "Baum", "Haus", "Katze", "Zug"};
    // With no index selected, the order is the file order, which an update never reorders. Id 2
    // stays at place 2 although its text now sorts last.
    QTest::newRow("update in the file order")
        << false << Operation([](RecordStore &s) { return s.update(2, values("Wal", "кит")); })
        << Change{K::Update, 2, 2, 2} << QStringList{"Haus", "Baum", "Wal", "Zug", "Katze"};
    // The second argument names the record to insert before, but with an index selected the sort
    // decides. Ente goes to place 2, between Baum and Haus, not before Katze (id 4). The new
    // record takes the next id, 5.
    QTest::newRow("insert into an index")
        << true << Operation([](RecordStore &s) { return s.insert(values("Ente", "утка"), 4); })
        << Change{K::Insert, 5, none, 2}
        << QStringList{"Apfel", "Baum", "Ente", "Haus", "Katze", "Zug"};
    // In the file order, Ente goes just before Apfel (id 2), at place 2.
    QTest::newRow("insert before a record of the file order")
        << false << Operation([](RecordStore &s) { return s.insert(values("Ente", "утка"), 2); })
        << Change{K::Insert, 5, none, 2}
        << QStringList{"Haus", "Baum", "Ente", "Apfel", "Zug", "Katze"};
    // With no record to insert before, the new record is appended at place 5.
    QTest::newRow("insert at the end of the file order")
        << false << Operation([](RecordStore &s) { return s.insert(values("Ente", "утка")); })
        << Change{K::Insert, 5, none, 5}
        << QStringList{"Haus", "Baum", "Apfel", "Zug", "Katze", "Ente"};
    // Two null values: the null Deu reads as an empty text and sorts first, at place 0, and the
    // German key index accepts it.
    QTest::newRow("insert of nulls")
        << true << Operation([](RecordStore &s) { return s.insert(QVector<QVariant>(2)); })
        << Change{K::Insert, 5, none, 0}
        << QStringList{"", "Apfel", "Baum", "Haus", "Katze", "Zug"};
    // Haus (id 0) leaves German place 2, so to is kNowhere.
    QTest::newRow("remove from an index")
        << true << Operation([](RecordStore &s) { return s.remove(0); })
        << Change{K::Remove, 0, 2, none} << QStringList{"Apfel", "Baum", "Katze", "Zug"};
    // Zug (id 3) leaves file place 3.
    QTest::newRow("remove from the file order")
        << false << Operation([](RecordStore &s) { return s.remove(3); })
        << Change{K::Remove, 3, 3, none} << QStringList{"Haus", "Baum", "Apfel", "Katze"};
}

void RecordStoreTest::changesTellWhereTheRecordWent()
{
    QFETCH(bool, german);
    QFETCH(Operation, operation);
    QFETCH(Change, expected);
    QFETCH(QStringList, order);
    // Each row gets a fresh store, which starts in the file order.
    RecordStore store(dictionary(kWords));
    if (german)
        store.selectOrder(kGerman, "Table1");
    const Change change = operation(store);
    QCOMPARE(int(change.kind), int(expected.kind));
    QCOMPARE(change.id, expected.id);
    QCOMPARE(change.from, expected.from);
    QCOMPARE(change.to, expected.to);
    QCOMPARE(column(store, 0), order);
    // Where the record still has a place, the announced place must hold its id.
    if (change.to != Change::kNowhere)
        QCOMPARE(store.orderedIds()[change.to], change.id);
}

void RecordStoreTest::everyBuiltIndexFollows()
{
    // Selecting Russian first builds that index. Selecting German afterwards leaves it built, so
    // the edits below must keep the Russian index up to date even though it is not selected.
    RecordStore store(dictionary(kWords));
    store.selectOrder(kRussian, "Table1");
    store.selectOrder(kGerman, "Table1"); // the Russian index stays built
    store.update(2, values("Wal", "кит"));
    store.insert(values("Ente", "утка"));
    store.remove(1);
    // After the edits, Wal has replaced Apfel, Ente has been added as id 5 and Baum (id 1) has
    // been removed.
    QVERIFY(sortedAndWhole(store, 0));
    store.selectOrder(kRussian, "Table1");
    QVERIFY(sortedAndWhole(store, 1));
    // Russian order without Baum's дерево: дом, кит for Wal, кошка, поезд, then утка for Ente.
    QCOMPARE(column(store, 1), QStringList({"дом", "кит", "кошка", "поезд", "утка"}));
    // Back to the file order: Haus, Wal (id 2), Zug, Katze, then Ente appended at the end.
    store.selectOrder(std::nullopt, "Table1");
    QCOMPARE(column(store, 0), QStringList({"Haus", "Wal", "Zug", "Katze", "Ente"}));
}

void RecordStoreTest::keyViolationChangesNothing_data()
{
    // Each row gives Deu a text another record already holds: Haus belongs to id 0 and Zug to id
    // 3.
    QTest::addColumn<Operation>("operation");
    QTest::newRow("update") << Operation(
        [](RecordStore &s) { return s.update(2, values("Haus", "кит")); });
    QTest::newRow("insert") << Operation(
        [](RecordStore &s) { return s.insert(values("Zug", "кит")); });
}

void RecordStoreTest::keyViolationChangesNothing()
{
    QFETCH(Operation, operation);
    RecordStore store(dictionary(kWords));
    // Both indexes are built, so a failed change must also leave the unselected Russian index
    // untouched.
    store.selectOrder(kRussian, "Table1");
    store.selectOrder(kGerman, "Table1");
    const std::vector<RecordId> german = store.orderedIds();
    // errorOf runs the call and returns the message of what it throws.
    QVERIFY(errorOf([&] { operation(store); }).startsWith("Key violation: another record has Deu"));
    QCOMPARE(store.orderedIds(), german);
    // The failed insert must not use up an id, so the count is still five.
    QCOMPARE(store.table().idCount(), RecordId(5));
    // Record 2's Rus is still яблоко, so the update was not half applied.
    QCOMPARE(store.table().text(2, 1).toString(), QString("яблоко"));
    QCOMPARE(store.fileOrder(), std::vector<RecordId>({0, 1, 2, 3, 4}));
    store.selectOrder(kRussian, "Table1");
    QVERIFY(sortedAndWhole(store, 1));
}

void RecordStoreTest::longTextWidensItsField()
{
    // Deu has width 5 and Rus width 0, which the test treats as no width set.
    TableData table({{"Deu", FieldType::String, 5}, {"Rus", FieldType::String, 0}});
    table.setText(table.appendRecord(), 0, u"Haus");
    RecordStore store(std::move(table));
    // Hausboot has 8 characters, so Deu grows from 5 to 8. The 12-character Rus stays at width 0.
    store.update(0, values("Hausboot", "плавучий дом"));
    QCOMPARE(store.table().fields()[0].width, 8);
    QCOMPARE(store.table().text(0, 0).toString(), QString("Hausboot"));
    QCOMPARE(store.table().fields()[1].width, 0); // no width set: none is set now
    // Dampfschiff, 11 characters, widens Deu again, this time through insert.
    store.insert(values("Dampfschiff", QString()));
    QCOMPARE(store.table().fields()[0].width, 11);
    store.update(0, values("Boot", QString())); // a shorter text never narrows
    QCOMPARE(store.table().fields()[0].width, 11);
}

void RecordStoreTest::selectingAnOrder()
{
    // A sixth record repeats Deu Haus, so the German key index cannot be built.
    RecordStore store(dictionary(kWords + QStringList{"Haus=здание"}));
    QCOMPARE(errorOf([&] { store.selectOrder(kGerman, "Table1"); }),
             QString("Key violation: index 'indD' cannot be built, two records have Deu 'Haus'"));
    // When building fails, no order is selected: order() stays null, meaning the file order.
    QCOMPARE(store.order(), nullptr);
    // A compound definition that names a field which does not exist fails, and no index is
    // selected.
    QCOMPARE(errorOf([&] {
                 store.selectOrder(IndexDefinition{{}, "Deu;Xyz"}, "Table1");
             }),
             QString("Table1: Field 'Xyz' not found"));
    QCOMPARE(store.order(), nullptr);
    // Deu;Rus sorts the two Haus records by Rus, so after Apfel and Baum they take places 2 and 3,
    // as дом then здание.
    store.selectOrder(IndexDefinition{{}, "Deu;Rus"}, "Table1");
    QCOMPARE(column(store, 1).mid(2, 2), QStringList({"дом", "здание"}));
    // A named index is built once: selected again, it is the same one.
    store.selectOrder(kRussian, "Table1");
    const Index *russian = store.order();
    store.selectOrder(std::nullopt, "Table1");
    // INDR differs from indR only in case, yet it still finds the index built under that name and
    // returns the same pointer.
    store.selectOrder(IndexDefinition{"INDR", "Rus"}, "Table1");
    QCOMPARE(store.order(), russian);
}

void RecordStoreTest::placeAmongAViewThatStillHoldsTheRecord()
{
    // A filtered view in German order: Apfel(2), Haus(0), Zug(3); Apfel becomes Wal.
    RecordStore store(dictionary(kWords));
    store.selectOrder(kGerman, "Table1");
    const std::vector<RecordId> view = {2, 0, 3};
    store.update(2, values("Wal", "кит"));
    // placeAmong takes the view, the record's current place in it, the table and the id, and
    // returns where the record belongs now. Leaving out its own slot, Wal falls between Haus and
    // Zug, at place 1.
    QCOMPARE(store.order()->placeAmong(view, 0, store.table(), 2), std::size_t(1));
    store.update(2, values("Aal", "угорь"));
    // Aal sorts before Haus, so it belongs at place 0.
    QCOMPARE(store.order()->placeAmong(view, 0, store.table(), 2), std::size_t(0));
    const std::vector<RecordId> last = {0, 3, 2};
    // Here the record sits at the end of the view, yet Aal still belongs first.
    QCOMPARE(store.order()->placeAmong(last, 2, store.table(), 2), std::size_t(0));
    store.update(2, values("Zwerg", "гном"));
    // Zwerg sorts after Zug, so in both views it is last, at place 2.
    QCOMPARE(store.order()->placeAmong(last, 2, store.table(), 2), std::size_t(2));
    QCOMPARE(store.order()->placeAmong(view, 0, store.table(), 2), std::size_t(2));
}

// Insertions before records anywhere, removals and restores: every Change names the place in
// the file order that a plain search of a reference order finds, wherever the records drifted
// from their ids.
void RecordStoreTest::filePositionsFollowTheFileOrder()
{
    RecordStore store(generatedDictionary(200));
    // reference is a plain copy of the file order, kept in step by hand and searched linearly for
    // places.
    std::vector<RecordId> reference = store.fileOrder();
    // Removed ids paired with the place they left; they are restored last in, first out.
    std::vector<std::pair<RecordId, std::size_t>> removed;
    // A fixed seed makes every run take the same steps.
    QRandomGenerator random(20261213);
    const auto placeOf = [&](RecordId id) {
        return std::size_t(std::find(reference.begin(), reference.end(), id) - reference.begin());
    };
    for (int step = 0; step < 2000; ++step) {
        const int choice = int(random.bounded(3u));
        // An empty order can only grow, so it forces an insertion. Otherwise a quarter of the
        // insertions append.
        if (choice == 0 || reference.empty()) {
            const bool atEnd = reference.empty() || random.bounded(4u) == 0;
            const RecordId before = atEnd ? RecordStore::kNoRecord
                                          : reference[random.bounded(quint32(reference.size()))];
            // Appending expects the current size. Otherwise the new record takes the place of the
            // record it goes before.
            const std::size_t expected = atEnd ? reference.size() : placeOf(before);
            const Change change = store.insert(
                values(QStringLiteral("neu%1").arg(step), QStringLiteral("н")), before);
            QCOMPARE(change.filePosition, expected);
            reference.insert(reference.begin() + std::ptrdiff_t(expected), change.id);
        } else if (choice == 1) {
            // The reference cannot be empty here, because an empty one always takes the insert
            // branch.
            const RecordId id = reference[random.bounded(quint32(reference.size()))];
            const std::size_t expected = placeOf(id);
            QCOMPARE(store.remove(id).filePosition, expected);
            reference.erase(reference.begin() + std::ptrdiff_t(expected));
            removed.emplace_back(id, expected);
        } else if (!removed.empty()) {
            const auto [id, place] = removed.back();
            removed.pop_back();
            // Later removals may have shrunk the order below the old place, so the place is
            // clamped to the size. For example, an id that left place 150 when only 140 records
            // remain is restored at place 140.
            const std::size_t at = std::min(place, reference.size());
            QCOMPARE(store.restore(id, at).filePosition, at);
            reference.insert(reference.begin() + std::ptrdiff_t(at), id);
        }
        // The step number is the failure message, so the step where the orders diverged can be
        // found.
        QVERIFY2(store.fileOrder() == reference, qPrintable(QString::number(step)));
    }
}

void RecordStoreTest::viewFollowsEveryChange_data()
{
    QTest::addColumn<QString>("fields"); // of the selected order; empty for the file order
    QTest::addColumn<QString>("filter"); // empty for none
    // Every order is crossed with every filter, giving 4 × 3 = 12 rows.
    const QStringList orders = {"", "Deu", "Rus", "Deu;Rus"};
    // The filters test a Deu prefix, a Rus substring or a number, so updates move records into and
    // out of the view.
    const QStringList filters = {"", "Deu = 'B*'", "Rus LIKE '%а%' OR Nr > 150"};
    for (const QString &fields : orders) {
        for (const QString &filter : filters) {
            QTest::addRow("order '%s', filter '%s'", qPrintable(fields), qPrintable(filter))
                << fields << filter;
        }
    }
}

// Posts that move records far, into and out of the filter, insertions before records
// anywhere, deletions, undos and redos: after each, the view is what a plain walk of a
// freshly sorted order through the filter gives, and the positions the change announced
// turn the view before it into the view after it.
void RecordStoreTest::viewFollowsEveryChange()
{
    QFETCH(QString, fields);
    QFETCH(QString, filter);
    RecordStore store(tangledDictionary(300, 7));
    const std::optional<IndexDefinition> definition =
        fields.isEmpty() ? std::nullopt : std::optional(IndexDefinition{{}, fields});
    store.selectOrder(definition, "Table1");
    std::shared_ptr<const filter::FilterCondition> condition;
    if (!filter.isEmpty())
        condition = filter::compileFilter(filter, store.table(), {}, "Table1");
    store.setFilter(condition);
    // The reference view is the file order re-sorted by a freshly built index of the same
    // definition, then walked through the filter. It is rebuilt from scratch on every call, not
    // kept up to date.
    const auto reference = [&] {
        std::vector<RecordId> order = store.fileOrder();
        if (definition) {
            Index fresh(*definition);
            fresh.build(store.table(), order, "Table1");
            order = fresh.ids();
        }
        std::vector<RecordId> view;
        std::copy_if(order.begin(), order.end(), std::back_inserter(view), [&](RecordId id) {
            return !condition || condition->matches(store.table(), id);
        });
        return view;
    };
    QVERIFY(store.view() == reference());

    EditHistory history;
    QRandomGenerator random(20261213);
    // The starts mix case, an umlaut, Cyrillic and the empty string, so new texts land across the
    // whole sorted range. Each start is followed by the step number.
    const QStringList starts = {"B", "Ba", "Z", "a", "Ü", "Б", ""};
    const auto word = [&](int step) {
        return starts[int(random.bounded(quint32(starts.size())))] + QString::number(step);
    };
    for (int step = 0; step < 400; ++step) {
        const std::vector<RecordId> before = store.view();
        const std::vector<RecordId> &files = store.fileOrder();
        // A random record from the file order; it may lie outside the filtered view.
        const RecordId some = files[random.bounded(quint32(files.size()))];
        bool announced = false;
        // The store must call this before it changes its view, while the view still equals what a
        // follower holds.
        const RecordStore::Announce announce = [&](const Change &) {
            announced = true;
            QVERIFY(store.view() == before); // still as the follower holds it
        };
        Change change;
        switch (random.bounded(6u)) {
        case 0:
        case 1:
            // The third value is the step number.
            change = store.update(some, {word(step), word(step + 1), step}, announce);
            history.record(change);
            break;
        case 2:
            change = store.insert({word(step), word(step), step}, some, announce);
            history.record(change);
            break;
        case 3:
            change = store.remove(some, announce);
            history.record(change);
            break;
        // Cases 4 and 5 step the history. They undo when only undo is possible, or on a coin flip
        // when both undo and redo are.
        default:
            if (!history.canUndo() && !history.canRedo())
                continue;
            const bool undo = history.canUndo() && (!history.canRedo() || random.bounded(2u));
            change = history.step(store, undo, announce);
        }
        // Every change, including undo and redo, must have been announced.
        QVERIFY(announced);
        const std::vector<RecordId> after = reference();
        QVERIFY2(store.view() == after, qPrintable(QString::number(step)));
        std::vector<RecordId> followed = before;
        // Applying the announced from and to to the old view must give the new view. For a record
        // that enters or leaves the filter, one side is kNowhere.
        Index::moveEntry(followed, change.from, change.to, change.id);
        QVERIFY2(followed == after, qPrintable(QString::number(step)));
        // to is a position in the view, as viewPosition confirms.
        if (change.to != Change::kNowhere)
            QCOMPARE(store.viewPosition(change.id), change.to);
    }
}

QTEST_GUILESS_MAIN(RecordStoreTest)
#include "tst_recordstore.moc"
