#include "DataSetFixture.h"
#include "system/Error.h"
#include "widgets/Application.h"
#include "widgets/DataSource.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

using sorvane::ClientDataSet;
using sorvane::DataSource;
using Operation = std::function<void(ClientDataSet &, DataSource &)>;
// Lets std::function operations be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Operation)

class TestDataSource : public QObject {
    Q_OBJECT

    /// The model shows exactly what the dataset's view holds.
    static void verifyMirrors(const ClientDataSet &table, const DataSource &source)
    {
        // A closed dataset must leave the model with no rows and no columns, not with stale ones.
        if (!table.active()) {
            QCOMPARE(source.rowCount(), 0);
            QCOMPARE(source.columnCount(), 0);
            return;
        }
        // Header i is field i's name. Both the display and edit roles give textAt, so an editor
        // starts from the same text that is shown.
        QCOMPARE(source.columnCount(), table.fieldCount());
        for (int field = 0; field < table.fieldCount(); ++field)
            QCOMPARE(source.headerData(field, Qt::Horizontal).toString(),
                     table.fieldDef(field).name);
        QCOMPARE(source.rowCount(), table.recordCount());
        // Model row r is compared with the dataset's row r counted from zero, while recNo counts
        // from one (model row 2 is recNo 3 below).
        for (int row = 0; row < table.recordCount(); ++row)
            for (int field = 0; field < table.fieldCount(); ++field) {
                const QModelIndex cell = source.index(row, field);
                QCOMPARE(cell.data(Qt::DisplayRole).toString(), table.textAt(row, field));
                QCOMPARE(cell.data(Qt::EditRole).toString(), table.textAt(row, field));
            }
    }

private slots:
    void columnsAreTheFieldsInFileOrder()
    {
        ClientDataSet table(QStringLiteral("Table1"));
        DataSource source;
        source.setDataSet(&table);
        QAbstractItemModelTester tester(&source,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Bound but not yet opened: no columns yet.
        QCOMPARE(source.columnCount(), 0);
        table.openData(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QCOMPARE(source.columnCount(), 2);
        QCOMPARE(source.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Deu"));
        QCOMPARE(source.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Rus"));
        // Four sample words. Haus is first and яблоко is in the Rus column of the last row, in
        // file order because no index is set.
        QCOMPARE(source.rowCount(), 4);
        QCOMPARE(source.index(0, 0).data().toString(), QStringLiteral("Haus"));
        QCOMPARE(source.index(3, 1).data().toString(), QStringLiteral("яблоко"));
        QVERIFY(source.flags(source.index(0, 0)).testFlag(Qt::ItemIsEditable));
    }

    // resets says whether modelReset is expected at all. Only closing the dataset may reset; every
    // other change must use finer row signals.
    void followsTheDataSet_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("resets");
        QTest::addColumn<int>("rows");

        // An unposted edit changes no row count; the edit buffer is shown in place.
        QTest::newRow("edit the current record") << Operation([](ClientDataSet &t, DataSource &) {
            t.setValue(1, QStringLiteral("здание"));
        }) << false << 4;
        QTest::newRow("edit and post") << Operation([](ClientDataSet &t, DataSource &) {
            t.setValue(1, QStringLiteral("здание"));
            t.post();
        }) << false << 4;
        QTest::newRow("edit and cancel") << Operation([](ClientDataSet &t, DataSource &) {
            t.setValue(1, QStringLiteral("здание"));
            t.cancel();
        }) << false << 4;
        // Writing through the model to model row 2 moves the dataset to recNo 3 and leaves it in
        // Edit until the lambda posts.
        QTest::newRow("setData on another row") << Operation([](ClientDataSet &t, DataSource &s) {
            QVERIFY(s.setData(s.index(2, 1), QStringLiteral("кот")));
            QCOMPARE(t.recNo(), 3);
            QCOMPARE(t.state(), ClientDataSet::State::Edit);
            t.post();
        }) << false << 4;
        // An insert adds its empty row at once, before any post, so the count is 5.
        QTest::newRow("insert") << Operation([](ClientDataSet &t, DataSource &) {
            t.setRecNo(2);
            t.insert();
        }) << false << 5;
        QTest::newRow("insert, fill and post") << Operation([](ClientDataSet &t, DataSource &) {
            t.insert();
            t.setValue(0, QStringLiteral("Tür"));
            t.post();
        }) << false << 5;
        QTest::newRow("append") << Operation([](ClientDataSet &t, DataSource &) { t.append(); })
                                << false << 5;
        QTest::newRow("insert and cancel") << Operation([](ClientDataSet &t, DataSource &) {
            t.setRecNo(3);
            t.insert();
            t.cancel();
        }) << false << 4;
        QTest::newRow("delete") << Operation([](ClientDataSet &t, DataSource &) {
            t.setRecNo(2);
            t.deleteRecord();
        }) << false << 3;
        QTest::newRow("delete the last record") << Operation([](ClientDataSet &t, DataSource &) {
            t.last();
            t.deleteRecord();
        }) << false << 3;
        // Sorting by Deu reorders the rows; the columns must stay and no reset is allowed.
        QTest::newRow("order change keeps the columns") << Operation([](ClientDataSet &t,
                                                                        DataSource &) {
            t.setIndexFieldNames(QStringLiteral("Deu"));
            QCOMPARE(sorvane::test::deuColumn(t), QStringList({"Apfel", "Baum", "Haus", "Katze"}));
        }) << false << 4;
        // With a unique index on Deu, renaming Apfel to Zitrone moves that record from the first
        // row to the last.
        QTest::newRow("unique index, then a post that moves the record")
            << Operation([](ClientDataSet &t, DataSource &) {
                   t.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
                   t.setIndexName(QStringLiteral("indD"));
                   t.first();
                   t.setValue(0, QStringLiteral("Zitrone"));
                   t.post();
                   QCOMPARE(sorvane::test::deuColumn(t),
                            QStringList({"Baum", "Haus", "Katze", "Zitrone"}));
               })
            << false << 4;
        // The filter hides Katze, leaving Apfel, Baum, Haus. The same record moves down as
        // Zitrone, up as Aal, and out of the view as Kiwi. The inserted Tür then enters, ending
        // with three rows.
        QTest::newRow("filtered posts that move, leave and enter")
            << Operation([](ClientDataSet &t, DataSource &) {
                   t.setFilter(QStringLiteral("Deu <> 'K*'"));
                   t.setFiltered(true);
                   t.setIndexFieldNames(QStringLiteral("Deu"));
                   t.first(); // Apfel, Baum, Haus
                   t.setValue(0, QStringLiteral("Zitrone"));
                   t.post(); // down
                   t.setValue(0, QStringLiteral("Aal"));
                   t.post(); // up
                   t.setValue(0, QStringLiteral("Kiwi"));
                   t.post(); // out of the view
                   t.insert();
                   t.setValue(0, QStringLiteral("Tür"));
                   t.post();
                   QCOMPARE(sorvane::test::deuColumn(t), QStringList({"Baum", "Haus", "Tür"}));
               })
            << false << 3;
        // Three undos take back the insertion, the deletion and the move, restoring the four
        // words. The two redos reapply the move and the deletion, so three rows remain.
        QTest::newRow("undo and redo of a move, a deletion and an insertion")
            << Operation([](ClientDataSet &t, DataSource &) {
                   t.setIndexFieldNames(QStringLiteral("Deu"));
                   t.first();
                   t.setValue(0, QStringLiteral("Zitrone"));
                   t.post();
                   t.deleteRecord();
                   t.append();
                   t.setValue(0, QStringLiteral("Birne"));
                   t.post();
                   for (int step = 0; step < 3; ++step)
                       t.undo();
                   QCOMPARE(sorvane::test::deuColumn(t),
                            QStringList({"Apfel", "Baum", "Haus", "Katze"}));
                   t.redo();
                   t.redo();
               })
            << false << 3;
        // Filtering down to Haus leaves one row, without a reset and with the columns kept.
        QTest::newRow("filter change keeps the columns")
            << Operation([](ClientDataSet &t, DataSource &) {
                   t.setFilter(QStringLiteral("Deu = 'Haus'"));
                   t.setFiltered(true);
               })
            << false << 1;
        // Closing is the one expected reset, and it ends with zero rows.
        QTest::newRow("close") << Operation([](ClientDataSet &t, DataSource &) { t.close(); })
                               << true << 0;
        QTest::newRow("close and reopen") << Operation([](ClientDataSet &t, DataSource &) {
            t.close();
            t.openData(sorvane::test::dictionary({{"Tag", "день"}}));
        }) << true << 1;
    }
    void followsTheDataSet()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, resets);
        QFETCH(int, rows);
        ClientDataSet table(QStringLiteral("Table1"));
        DataSource source;
        source.setDataSet(&table);
        QAbstractItemModelTester tester(&source,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Opened after the tester is attached, so the opening signals are checked as well.
        table.openData(sorvane::test::dictionary(sorvane::test::sampleWords()));
        // The spies are made after opening, so they count only what the operation emits.
        QSignalSpy resetSpy(&source, &QAbstractItemModel::modelReset);
        QSignalSpy columnsSpy(&source, &QAbstractItemModel::columnsRemoved);

        operation(table, source);
        // A failed QVERIFY inside the lambda returns only from the lambda, so the failure is
        // checked here before the model is inspected.
        if (QTest::currentTestFailed())
            return;

        verifyMirrors(table, source);
        QCOMPARE(source.rowCount(), rows);
        QCOMPARE(resetSpy.count() > 0, resets);
        QCOMPARE(columnsSpy.count(), 0);
    }

    void oneRecordEditSignalsOnlyThatRow()
    {
        ClientDataSet table(QStringLiteral("Table1"));
        DataSource source;
        source.setDataSet(&table);
        table.openData(sorvane::test::dictionary(sorvane::test::sampleWords()));
        // recNo 3 is model row 2; every dataChanged must name only that row, both as top left and
        // bottom right.
        table.setRecNo(3);
        QSignalSpy changed(&source, &QAbstractItemModel::dataChanged);
        table.setValue(0, QStringLiteral("Kater"));
        QVERIFY(changed.count() >= 1);
        for (const QList<QVariant> &args : changed) {
            QCOMPARE(args.at(0).toModelIndex().row(), 2);
            QCOMPARE(args.at(1).toModelIndex().row(), 2);
        }
        // The edit buffer is what the model shows before the post.
        QCOMPARE(source.index(2, 0).data().toString(), QStringLiteral("Kater"));
    }

    void writingAnUnchangedValueDoesNotStartEditing()
    {
        ClientDataSet table(QStringLiteral("Table1"));
        DataSource source;
        source.setDataSet(&table);
        table.openData(sorvane::test::dictionary(sorvane::test::sampleWords()));
        // Writing the value the cell already holds moves to recNo 2 but must not enter Edit.
        QVERIFY(source.setData(source.index(1, 0), QStringLiteral("Baum")));
        QCOMPARE(table.recNo(), 2);
        QCOMPARE(table.state(), ClientDataSet::State::Browse);
    }

    void failedPostWhileMovingKeepsTheRecordInEditing()
    {
        ClientDataSet table(QStringLiteral("Table1"));
        DataSource source;
        source.setDataSet(&table);
        QAbstractItemModelTester tester(&source,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The unique index is set before opening. Renaming Apfel to Baum then makes a duplicate
        // that cannot be posted.
        table.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
        table.setIndexName(QStringLiteral("indD"));
        table.openData(sorvane::test::dictionary(sorvane::test::sampleWords()));
        table.first();
        table.setValue(0, QStringLiteral("Baum"));
        bool refused = false;
        try {
            // Moving to another row through the model posts the pending edit first. The duplicate
            // makes that post throw sorvane::Error out of setData.
            source.setData(source.index(3, 1), QStringLiteral("x"));
        } catch (const sorvane::Error &) {
            refused = true;
        }
        QVERIFY(refused);
        // After the refused post the record stays in Edit at recNo 1, and the model still matches
        // the dataset.
        QCOMPARE(table.state(), ClientDataSet::State::Edit);
        QCOMPARE(table.recNo(), 1);
        verifyMirrors(table, source);
    }

    void losingTheDataSetEmptiesTheModel()
    {
        auto table = std::make_unique<ClientDataSet>(QStringLiteral("Table1"));
        DataSource source;
        source.setDataSet(table.get());
        QAbstractItemModelTester tester(&source,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        table->openData(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QSignalSpy rebound(&source, &DataSource::dataSetChanged);
        // Destroying the dataset must clear the model's pointer, empty it, and emit dataSetChanged
        // exactly once.
        table.reset();
        QCOMPARE(source.dataSet(), nullptr);
        QCOMPARE(source.rowCount(), 0);
        QCOMPARE(source.columnCount(), 0);
        QCOMPARE(rebound.count(), 1);
    }
};

int main(int argc, char **argv)
{
    // The application object is built here rather than by a QTEST main macro; qExec then runs the
    // slots in declaration order.
    sorvane::Application app(argc, argv);
    TestDataSource test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datasource.moc"
