/*
 * Tests the dictionary dataset on in-memory and file-backed tables. It covers opening and its
 * failures, cursor moves, editing, insertion, deletion, locate, the signals a view model follows,
 * and undo and redo. Most tests open kWords in file order, so rows 1 to 5 are Haus, Baum, Apfel,
 * Zug and Katze; German order shows them as Apfel, Baum, Haus, Katze, Zug. FollowingModel mirrors
 * the Deu column from signals alone and counts every signal at which its copy differs from the
 * dataset. Errors are compared as whole messages caught by errorOf.
 */
#include "DictionaryFixture.h"

#include "dataset/forms/FormRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;
using sorvane::forms::FormRegistry;
using namespace sorvane::test;

namespace {

// Messages begin with the dataset's name, so every set under test is named "Table1".
const QString kClosed = QStringLiteral("Table1: Cannot perform this operation on a closed dataset");
const QString kMissing = QStringLiteral("Table1: Missing data provider or data packet");

// Each entry is "Deu=Rus" and becomes one record, in this order.
const QStringList kWords = {"Haus=дом", "Baum=дерево", "Apfel=яблоко", "Zug=поезд", "Katze=кошка"};

void openWords(ClientDataSet &set, const QStringList &words = kWords)
{
    set.openData(dictionary(words));
}

/// The Deu column as a model that follows only the dataset's signals holds it; at every
/// signal it must be what the view shows: before a change the view as it was, after it the
/// new one.
class FollowingModel : public QObject {
public:
    explicit FollowingModel(ClientDataSet &set) : m_set(set)
    {
        rebuild();
        // A mismatch is counted rather than failed on the spot, so a test can run a whole sequence
        // and then check the count once.
        const auto check = [this] {
            if (m_rows != deuColumn(m_set))
                ++m_mismatches;
        };
        // Resets and layout changes have no row detail, so the copy is rebuilt from the dataset.
        connect(&set, &ClientDataSet::viewReset, this, &FollowingModel::rebuild);
        connect(&set, &ClientDataSet::layoutChanged, this, &FollowingModel::rebuild);
        // At an about-to signal the dataset must still show the old view, which the copy holds.
        for (auto signal : {&ClientDataSet::aboutToReset, &ClientDataSet::layoutAboutToChange})
            connect(&set, signal, this, check);
        connect(&set, &ClientDataSet::rowAboutToBeInserted, this, check);
        connect(&set, &ClientDataSet::rowAboutToBeRemoved, this, check);
        connect(&set, &ClientDataSet::rowAboutToBeMoved, this, check);
        // QStringList::move takes the same from and to as the dataset's moved signal.
        connect(&set, &ClientDataSet::rowMoved, this, [=](int from, int to) {
            m_rows.move(from, to);
            check();
        });
        connect(&set, &ClientDataSet::rowInserted, this, [=](int row) {
            m_rows.insert(row, m_set.textAt(row, 0));
            check();
        });
        connect(&set, &ClientDataSet::rowRemoved, this, [=](int row) {
            m_rows.removeAt(row);
            check();
        });
        connect(&set, &ClientDataSet::rowChanged, this, [=](int row) {
            m_rows[row] = m_set.textAt(row, 0);
            check();
        });
    }

    const QStringList &rows() const { return m_rows; }
    int mismatches() const { return m_mismatches; }

private:
    // A closed dataset shows no rows.
    void rebuild() { m_rows = m_set.active() ? deuColumn(m_set) : QStringList(); }

    ClientDataSet &m_set;
    QStringList m_rows;
    int m_mismatches = 0;
};

} // namespace

class ClientDataSetTest : public QObject {
    Q_OBJECT
private slots:
    void closedDataSetRefusesOperations_data();
    void closedDataSetRefusesOperations();
    void openFailures_data();
    void openFailures();
    void openShowsFileOrderOnFirstRecord();
    void closeOfClosedDoesNothing();
    void cursorMoves();
    void setRecNoClamps();
    void fieldsByName();
    void editAndPost();
    void cancelRestoresValues();
    void valueOfWrongTypeChangesNothing();
    void insertBeforeCurrentInFileOrder();
    void appendAtEnd();
    void unchangedInsertIsDropped();
    void deleteRecord();
    void deleteCancelsInsertion();
    void checkBrowseModeBeforeMoves_data();
    void checkBrowseModeBeforeMoves();
    void refreshFails_data();
    void refreshFails();
    void locate_data();
    void locate();
    void locateInFilteredOrderedView();
    void signalsOfEditing_data();
    void signalsOfEditing();
    void signalsKeepAModelInStep();
    void aModelFollowsEveryChange_data();
    void aModelFollowsEveryChange();
    void undoAndRedo_data();
    void undoAndRedo();
    void undoAndRedoRespectTheUniqueIndex_data();
    void undoAndRedoRespectTheUniqueIndex();
    void aNewPostClearsRedo();
    void undoingEverythingLeavesTheFileAlone();
};

void ClientDataSetTest::closedDataSetRefusesOperations_data()
{
    QTest::addColumn<std::function<void(ClientDataSet &)>>("operation");
    QTest::newRow("first") << std::function<void(ClientDataSet &)>([](auto &s) { s.first(); });
    QTest::newRow("next") << std::function<void(ClientDataSet &)>([](auto &s) { s.next(); });
    QTest::newRow("recordCount") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.recordCount(); });
    QTest::newRow("recNo") << std::function<void(ClientDataSet &)>([](auto &s) { s.recNo(); });
    QTest::newRow("locate") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.locate("Deu", "Haus", true, false); });
    QTest::newRow("value") << std::function<void(ClientDataSet &)>([](auto &s) { s.value(0); });
    QTest::newRow("edit") << std::function<void(ClientDataSet &)>([](auto &s) { s.edit(); });
    QTest::newRow("insert") << std::function<void(ClientDataSet &)>([](auto &s) { s.insert(); });
    QTest::newRow("delete") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.deleteRecord(); });
    QTest::newRow("refresh") << std::function<void(ClientDataSet &)>([](auto &s) { s.refresh(); });
    QTest::newRow("fieldIndex") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.fieldIndex("Deu"); });
}

void ClientDataSetTest::closedDataSetRefusesOperations()
{
    QFETCH(std::function<void(ClientDataSet &)>, operation);
    ClientDataSet set("Table1");
    // A dataset that was never opened refuses the operation.
    QCOMPARE(errorOf([&] { operation(set); }), kClosed);
    // The same once it was open and is closed again.
    openWords(set);
    set.close();
    QCOMPARE(errorOf([&] { operation(set); }), kClosed);
}

void ClientDataSetTest::openFailures_data()
{
    QTest::addColumn<QString>("name"); // relative to a temporary directory; "" = no name
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("message"); // %1 = the full path

    // A missing name, a missing file and a file of zero bytes all give the missing-packet message.
    // A directory gives an open error that names the path.
    QTest::newRow("no file name") << QString() << QByteArray() << false << kMissing;
    QTest::newRow("missing file") << "none.db" << QByteArray() << false << kMissing;
    QTest::newRow("zero bytes") << "empty.db" << QByteArray() << true << kMissing;
    QTest::newRow("directory") << "folder" << QByteArray() << false
                               << "Cannot open file \"%1\". Is a directory";
}

void ClientDataSetTest::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // An empty name yields a null path, so the dataset is given no file name at all.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The directory case puts a folder where the file would be.
    if (name == "folder")
        QVERIFY(QDir(dir.path()).mkdir(name));
    ClientDataSet set("Table1");
    set.setFileName(path);
    QCOMPARE(errorOf([&] { set.open(); }), message.contains("%1") ? message.arg(path) : message);
    QVERIFY(!set.active());
    // A failed open keeps the file name that was set.
    QCOMPARE(set.fileName(), path);
}

void ClientDataSetTest::openShowsFileOrderOnFirstRecord()
{
    ClientDataSet set("Table1");
    SignalLog log(set);
    openWords(set);
    QVERIFY(set.active());
    QCOMPARE(set.state(), ClientDataSet::State::Browse);
    QCOMPARE(deuColumn(set), QStringList({"Haus", "Baum", "Apfel", "Zug", "Katze"}));
    QCOMPARE(set.recNo(), 1);
    QVERIFY(set.bof());
    // Opening emits the reset pair, then current row 0, then the Browse state.
    QCOMPARE(log.take(), QStringList({"about to reset", "reset", "current 0", "state Browse"}));
    set.close();
    // Closing resets the view and reports no current row.
    QCOMPARE(log.take(), QStringList({"about to reset", "reset", "current -1", "state Inactive"}));
}

void ClientDataSetTest::closeOfClosedDoesNothing()
{
    ClientDataSet set("Table1");
    SignalLog log(set);
    set.close();
    QVERIFY(log.take().isEmpty());
    QVERIFY(!set.active());
}

void ClientDataSetTest::cursorMoves()
{
    ClientDataSet set("Table1");
    openWords(set);
    // prior on the first record stays there with bof set.
    set.prior();
    QVERIFY(set.bof());
    QCOMPARE(set.recNo(), 1);
    set.next();
    QVERIFY(!set.bof() && !set.eof());
    QCOMPARE(set.text(0), QString("Baum"));
    set.last();
    QVERIFY(set.eof());
    QCOMPARE(set.recNo(), 5);
    set.next(); // stays on the last record
    QCOMPARE(set.recNo(), 5);
    QVERIFY(set.eof());
    set.first();
    QVERIFY(set.bof());
    QCOMPARE(set.text(1), QString("дом"));

    ClientDataSet empty("Table1");
    empty.openData(dictionary({}));
    // An empty dataset is at bof and eof at once, with recNo 0 and null values; setRecNo cannot
    // move it.
    QVERIFY(empty.bof() && empty.eof());
    QCOMPARE(empty.recNo(), 0);
    QCOMPARE(empty.recordCount(), 0);
    QVERIFY(empty.value(0).isNull());
    empty.setRecNo(1);
    QCOMPARE(empty.recNo(), 0);
}

void ClientDataSetTest::setRecNoClamps()
{
    ClientDataSet set("Table1");
    openWords(set);
    set.setRecNo(3);
    QCOMPARE(set.text(0), QString("Apfel"));
    // Out-of-range record numbers are clamped: 99 goes to 5 and 0 to 1.
    set.setRecNo(99);
    QCOMPARE(set.recNo(), 5);
    set.setRecNo(0);
    QCOMPARE(set.recNo(), 1);
}

void ClientDataSetTest::fieldsByName()
{
    ClientDataSet set("Table1");
    openWords(set);
    QCOMPARE(set.fieldCount(), 2);
    // findField ignores case and returns -1 for an unknown name, while fieldIndex throws for it.
    QCOMPARE(set.findField("rus"), 1);
    QCOMPARE(set.findField("Xyz"), -1);
    QCOMPARE(errorOf([&] { set.fieldIndex("Xyz"); }), QString("Table1: Field 'Xyz' not found"));
    QCOMPARE(set.fieldDef(0).name, QString("Deu"));
}

void ClientDataSetTest::editAndPost()
{
    ClientDataSet set("Table1");
    openWords(set);
    set.setRecNo(2);
    // setValue in browse mode starts an edit on its own.
    set.setValue(1, QString("древо"));
    QCOMPARE(set.state(), ClientDataSet::State::Edit);
    QVERIFY(set.modified());
    // While editing, textAt shows the buffer and data() keeps the table's value until the post.
    QCOMPARE(set.textAt(1, 1), QString("древо"));            // the buffer is shown
    QCOMPARE(set.data().text(1, 1), QStringView(u"дерево")); // the table is not yet changed
    QVERIFY(!set.changedSinceOpen());
    set.post();
    QCOMPARE(set.state(), ClientDataSet::State::Browse);
    QVERIFY(!set.modified());
    QVERIFY(set.changedSinceOpen());
    QCOMPARE(set.data().text(1, 1), QStringView(u"древо"));
    QCOMPARE(set.recNo(), 2);
}

void ClientDataSetTest::cancelRestoresValues()
{
    ClientDataSet set("Table1");
    openWords(set);
    // The edit is started implicitly by setValue, and cancel undoes it.
    set.setValue(0, QString("Hütte"));
    set.cancel();
    QCOMPARE(set.state(), ClientDataSet::State::Browse);
    QCOMPARE(set.text(0), QString("Haus"));
    QVERIFY(!set.changedSinceOpen());
}

void ClientDataSetTest::valueOfWrongTypeChangesNothing()
{
    // An integer field gives setValue a text it can refuse.
    TableData table({{"Deu", FieldType::String, 20}, {"Seite", FieldType::Integer, 0}});
    const RecordId id = table.appendRecord();
    table.setText(id, 0, u"Haus");
    QVERIFY(table.setValue(id, 1, 7));
    ClientDataSet set("Table1");
    set.openData(std::move(table));
    // A refused value starts no edit and leaves the old value.
    QCOMPARE(errorOf([&] { set.setValue(1, QString("sieben")); }),
             QString("'sieben' is not a valid value for field 'Seite'"));
    QCOMPARE(set.state(), ClientDataSet::State::Browse);
    QCOMPARE(set.value(1).toLongLong(), 7);
    set.setValue(1, QString("12"));
    QCOMPARE(set.value(1).toLongLong(), 12);
    set.setValue(1, QString()); // an emptied cell clears the field
    QVERIFY(set.value(1).isNull());
}

void ClientDataSetTest::insertBeforeCurrentInFileOrder()
{
    ClientDataSet set("Table1");
    openWords(set);
    set.setRecNo(3);
    // The new record takes row 3 and the view counts 6 before anything is posted.
    set.insert();
    QCOMPARE(set.state(), ClientDataSet::State::Insert);
    QCOMPARE(set.recordCount(), 6);
    QCOMPARE(set.recNo(), 3);
    QVERIFY(set.value(0).isNull());
    set.setValue(0, QString("Tür"));
    set.setValue(1, QString("дверь"));
    set.post();
    // With no index the posted record stays where it was inserted in file order, before Apfel.
    QCOMPARE(deuColumn(set), QStringList({"Haus", "Baum", "Tür", "Apfel", "Zug", "Katze"}));
    QCOMPARE(set.recNo(), 3);
    // liveCount shows exactly one record added to the table.
    QCOMPARE(set.data().liveCount(), 6u);
}

void ClientDataSetTest::appendAtEnd()
{
    ClientDataSet set("Table1");
    openWords(set);
    // append puts the new record after the last one, at row 6.
    set.append();
    QCOMPARE(set.recNo(), 6);
    set.setValue(0, QString("Öl"));
    set.post();
    QCOMPARE(deuColumn(set).last(), QString("Öl"));
    QCOMPARE(set.recNo(), 6);

    ClientDataSet empty("Table1");
    empty.openData(dictionary({}));
    empty.insert(); // an empty view takes the new record at its end
    QCOMPARE(empty.recNo(), 1);
    empty.setValue(0, QString("Eis"));
    empty.post();
    QCOMPARE(deuColumn(empty), QStringList({"Eis"}));
}

void ClientDataSetTest::unchangedInsertIsDropped()
{
    ClientDataSet set("Table1");
    openWords(set);
    set.setRecNo(2);
    set.insert();
    set.next(); // leaves the untouched new record
    QCOMPARE(set.state(), ClientDataSet::State::Browse);
    QCOMPARE(set.recordCount(), 5);
    QCOMPARE(deuColumn(set), QStringList({"Haus", "Baum", "Apfel", "Zug", "Katze"}));
    // Dropping an untouched insertion leaves the dataset unchanged since open.
    QVERIFY(!set.changedSinceOpen());
}

void ClientDataSetTest::deleteRecord()
{
    ClientDataSet set("Table1");
    openWords(set);
    set.last();
    // Deleting the last row makes the new last record current.
    set.deleteRecord();
    QCOMPARE(set.recordCount(), 4);
    QCOMPARE(set.text(0), QString("Zug")); // the record before the deleted last one
    QVERIFY(set.changedSinceOpen());
    set.first();
    set.setValue(0, QString("Heim"));
    set.deleteRecord(); // deleting discards the edit
    QCOMPARE(set.state(), ClientDataSet::State::Browse);
    QCOMPARE(deuColumn(set), QStringList({"Baum", "Apfel", "Zug"}));
    while (set.recordCount() > 0)
        set.deleteRecord();
    // An emptied dataset refuses a further deletion with its own message.
    QCOMPARE(errorOf([&] { set.deleteRecord(); }),
             QString("Table1: Cannot perform this operation on an empty dataset"));
}

void ClientDataSetTest::deleteCancelsInsertion()
{
    ClientDataSet set("Table1");
    openWords(set);
    set.insert();
    set.setValue(0, QString("Neu"));
    // Deleting during an insertion drops the unposted record, so nothing counts as changed.
    set.deleteRecord();
    QCOMPARE(set.recordCount(), 5);
    QVERIFY(!set.changedSinceOpen());
}

void ClientDataSetTest::checkBrowseModeBeforeMoves_data()
{
    QTest::addColumn<std::function<void(ClientDataSet &)>>("operation");
    QTest::newRow("first") << std::function<void(ClientDataSet &)>([](auto &s) { s.first(); });
    QTest::newRow("prior") << std::function<void(ClientDataSet &)>([](auto &s) { s.prior(); });
    QTest::newRow("next") << std::function<void(ClientDataSet &)>([](auto &s) { s.next(); });
    QTest::newRow("last") << std::function<void(ClientDataSet &)>([](auto &s) { s.last(); });
    QTest::newRow("setRecNo") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.setRecNo(1); });
    QTest::newRow("index name") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.setIndexName("indR"); });
    QTest::newRow("field list") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.setIndexFieldNames("Deu;Rus"); });
    QTest::newRow("locate") << std::function<void(ClientDataSet &)>(
        [](auto &s) { s.locate("Deu", "Zug", true, false); });
    QTest::newRow("insert") << std::function<void(ClientDataSet &)>([](auto &s) { s.insert(); });
    QTest::newRow("filter switch")
        << std::function<void(ClientDataSet &)>([](auto &s) { s.setFiltered(true); });
}

void ClientDataSetTest::checkBrowseModeBeforeMoves()
{
    QFETCH(std::function<void(ClientDataSet &)>, operation);
    ClientDataSet set("Table1");
    set.addIndex("indR", "Rus");
    openWords(set);
    // afterPost counts posts, so the test can tell a post from a cancel.
    int posts = 0;
    connect(&set, &ClientDataSet::afterPost, this, [&] { ++posts; });

    // A changed record is posted first.
    set.setRecNo(2);
    set.setValue(1, QString("берёза"));
    // Each operation in the table must first post the change to Baum.
    operation(set);
    QCOMPARE(posts, 1);
    QVERIFY(set.changedSinceOpen());
    QCOMPARE(set.data().text(1, 1), QStringView(u"берёза"));
    set.checkBrowseMode(); // an insert started by the operation is left unchanged
    QCOMPARE(set.state(), ClientDataSet::State::Browse);

    // An unchanged edit is cancelled, an unchanged new record dropped.
    set.edit();
    operation(set);
    set.checkBrowseMode();
    // An untouched appended record is dropped by the operation, so the table keeps its 5 records
    // and no post happens.
    set.append();
    operation(set);
    set.checkBrowseMode();
    QCOMPARE(posts, 1);
    QCOMPARE(set.data().liveCount(), 5u);
}

void ClientDataSetTest::refreshFails_data()
{
    QTest::addColumn<bool>("changeFirst");
    QTest::addColumn<QString>("message");
    // Refresh fails either way, with a different message once changes are logged.
    QTest::newRow("nothing logged") << false << kMissing;
    QTest::newRow("changes logged")
        << true << QString("Table1: Must apply updates before refreshing data");
}

void ClientDataSetTest::refreshFails()
{
    QFETCH(bool, changeFirst);
    QFETCH(QString, message);
    ClientDataSet set("Table1");
    openWords(set);
    set.setRecNo(4);
    if (changeFirst) {
        // The unposted edit is posted by refresh before it fails.
        set.setValue(1, QString("состав"));
    }
    QCOMPARE(errorOf([&] { set.refresh(); }), message);
    // A changed record was posted first; the data and the position stay.
    QCOMPARE(set.state(), ClientDataSet::State::Browse);
    QCOMPARE(set.recNo(), 4);
    QCOMPARE(set.text(1), changeFirst ? QString("состав") : QString("поезд"));
}

void ClientDataSetTest::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<int>("recNo"); // 0: not found, the position stays at 2

    QTest::newRow("prefix") << "Deu"
                            << "Hau" << true << false << 1;
    QTest::newRow("case counts") << "Deu"
                                 << "haus" << true << false << 0;
    QTest::newRow("case ignored") << "Deu"
                                  << "haus" << true << true << 1;
    QTest::newRow("first match in view order") << "Deu"
                                               << "Ha" << true << false << 1;
    QTest::newRow("whole value") << "Deu"
                                 << "Hau" << false << false << 0;
    QTest::newRow("whole value found") << "Rus"
                                       << "дом" << false << false << 1;
    // "H*" finds nothing, since no value begins with H followed by a star.
    QTest::newRow("star is ordinary") << "Deu"
                                      << "H*" << true << false << 0;
    QTest::newRow("star value") << "Deu"
                                << "*" << true << false << 6;
    // With an empty text only the lone "*" at row 6 matches, not "*x" at row 8.
    QTest::newRow("empty text finds only a lone star") << "Deu" << QString() << true << false << 6;
    QTest::newRow("longer than every value") << "Deu"
                                             << "Hausboot" << true << false << 0;
    // The search starts from row 2 and still reports row 2 because дерево matches there.
    QTest::newRow("cyrillic") << "Rus"
                              << "де" << true << false << 2;
    QTest::newRow("field name in other case") << "rus"
                                              << "ко" << true << false << 5;
}

void ClientDataSetTest::locate()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, partial);
    QFETCH(bool, caseInsensitive);
    QFETCH(int, recNo);
    ClientDataSet set("Table1");
    // The extra words stand at rows 6 to 8: "*", Hafen and "*x". Hafen makes "Ha" match twice,
    // Haus at row 1 and Hafen at row 7.
    openWords(set, kWords + QStringList{"*=звезда", "Hafen=гавань", "*x=звёздочка"});
    set.setRecNo(2);
    QCOMPARE(set.locate(field, text, partial, caseInsensitive), recNo != 0);
    QCOMPARE(set.recNo(), recNo != 0 ? recNo : 2);
}

void ClientDataSetTest::locateInFilteredOrderedView()
{
    ClientDataSet set("Table1");
    set.addIndex("indR", "Rus");
    openWords(set, {"Haus=дом", "Hafen=гавань", "Hase=заяц", "Baum=дерево"});
    set.setIndexName("indR");
    // Ordered by Rus the rows are гавань, дерево, дом, заяц.
    QCOMPARE(deuColumn(set), QStringList({"Hafen", "Baum", "Haus", "Hase"}));
    // In Rus order the German search stops at the match that comes first in that order.
    QVERIFY(set.locate("Deu", "Ha", true, false));
    QCOMPARE(set.text(0), QString("Hafen"));
    // "Hau" matches only Haus, at row 3 in Rus order.
    QVERIFY(set.locate("Deu", "Hau", true, false));
    QCOMPARE(set.recNo(), 3);
    // A failed search leaves the cursor at row 3.
    QVERIFY(!set.locate("Deu", "Hund", true, false));
    QCOMPARE(set.recNo(), 3);
    QCOMPARE(errorOf([&] { set.locate("Xyz", "a", true, false); }),
             QString("Table1: Field 'Xyz' not found"));
}

void ClientDataSetTest::signalsOfEditing_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<std::function<void(ClientDataSet &)>>("actions");
    QTest::addColumn<QStringList>("expected");

    using Actions = std::function<void(ClientDataSet &)>;
    // Rows in the log are zero-based. A change is signalled once when setValue fills the buffer
    // and again when the post stores it.
    QTest::newRow("edit in place") << QString() << Actions([](auto &s) {
        s.setRecNo(2);
        s.setValue(1, QString("ель"));
        s.post();
    }) << QStringList{"current 1", "state Edit",   "changed 1",
                      "changed 1", "state Browse", "afterPost"};
    // Under indD, Apfel is row 0, and Zwerg sorts after Zug at row 4.
    QTest::newRow("post moves the record") << "indD" << Actions([](auto &s) {
        s.first(); // Apfel
        s.setValue(0, QString("Zwerg"));
        s.post();
    }) << QStringList{"state Edit", "changed 0", "changed 0",    "about to move 0 4",
                      "moved 0 4",  "current 4", "state Browse", "afterPost"};
    // The new record appears at row 1 before Baum. After the post Ziege sorts between Katze and
    // Zug, which is row 4 of the six.
    QTest::newRow("insert and post into order") << "indD" << Actions([](auto &s) {
        s.setRecNo(2); // Baum
        s.insert();
        s.setValue(0, QString("Ziege"));
        s.post();
    }) << QStringList{"current 1",    "about to insert 1", "inserted 1",   "current 1",
                      "state Insert", "changed 1",         "changed 1",    "about to move 1 4",
                      "moved 1 4",    "current 4",         "state Browse", "afterPost"};
    // The appended row 5 is removed again, and row 4 becomes current.
    QTest::newRow("cancelled insert") << QString() << Actions([](auto &s) {
        s.append();
        s.cancel();
    }) << QStringList{"about to insert 5", "inserted 5", "current 5", "state Insert",
                      "about to remove 5", "removed 5",  "current 4", "state Browse"};
    // Row 2 (Apfel) goes, and row 2 stays current, now holding Zug.
    QTest::newRow("delete") << QString() << Actions([](auto &s) {
        s.setRecNo(3);
        s.deleteRecord();
    }) << QStringList{"current 2", "about to remove 2", "removed 2", "current 2"};
    // Apfel moves from row 2 in file order to row 0 under indD, and the cursor follows it.
    QTest::newRow("order change") << QString() << Actions([](auto &s) {
        s.setRecNo(3); // Apfel
        s.setIndexName("indD");
    }) << QStringList{"current 2", "about to layout", "layout", "current 0"};
}

void ClientDataSetTest::signalsOfEditing()
{
    QFETCH(QString, index);
    QFETCH(std::function<void(ClientDataSet &)>, actions);
    QFETCH(QStringList, expected);
    ClientDataSet set("Table1");
    // indD is defined for every row, but only rows that name it select it; an empty name keeps
    // file order.
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.setIndexName(index);
    openWords(set);
    SignalLog log(set);
    actions(set);
    QCOMPARE(log.take(), expected);
}

void ClientDataSetTest::signalsKeepAModelInStep()
{
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    // The filter text is set before opening but only takes effect when filtering is switched on.
    set.setFilter("Deu <> 'Zaun'");
    set.openData(dictionary(kWords));
    const FollowingModel model(set);

    set.setIndexName("indD");
    set.setFiltered(true);
    set.setRecNo(2);
    set.setValue(0, QString("Wolf")); // moves to the end
    set.post();
    set.insert();
    set.setValue(0, QString("Adler")); // moves to the top
    set.post();
    // The post above leaves Adler current, so Adler becomes Zaun and leaves the filtered view.
    set.setValue(0, QString("Zaun")); // leaves the filtered view
    set.post();
    set.append();
    set.cancel();
    set.last();
    // last selects Zug, which is deleted.
    set.deleteRecord();
    QCOMPARE(model.mismatches(), 0);
    QCOMPARE(model.rows(), QStringList({"Apfel", "Haus", "Katze", "Wolf"}));
    set.close();
    // Closing resets the view, and the model's rebuild then finds it inactive.
    QVERIFY(model.rows().isEmpty());
}

void ClientDataSetTest::aModelFollowsEveryChange_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("filter"); // empty: none
    // Three filters, each with four orderings, give twelve rows.
    const QStringList filters = {"", "Deu = 'B*'", "Rus LIKE '%а%' OR Nr > 150"};
    for (const QString &filter : filters) {
        const QByteArray shown = filter.isEmpty() ? "no filter" : filter.toUtf8();
        QTest::addRow("no order, %s", shown.constData()) << ""
                                                         << "" << filter;
        QTest::addRow("indD, %s", shown.constData()) << "indD"
                                                     << "" << filter;
        QTest::addRow("indR, %s", shown.constData()) << "indR"
                                                     << "" << filter;
        QTest::addRow("Deu;Rus, %s", shown.constData()) << ""
                                                        << "Deu;Rus" << filter;
    }
}

// Posts that move records far or out of the filter, insertions before the current record and
// at the end, cancelled ones, deletions, undos and redos, at random: a model that follows
// the signals holds the view at every signal, and the view ends as a dataset opened afresh
// on the same records shows them.
void ClientDataSetTest::aModelFollowsEveryChange()
{
    QFETCH(QString, index);
    QFETCH(QString, fields);
    QFETCH(QString, filter);
    // The same configuration is applied to the fresh dataset at the end, so the two views are
    // comparable.
    const auto configure = [&](ClientDataSet &set) {
        set.addIndex("indD", "Deu");
        set.addIndex("indR", "Rus");
        // A field list, when given, replaces the index name.
        fields.isEmpty() ? set.setIndexName(index) : set.setIndexFieldNames(fields);
        set.setFilter(filter);
        set.setFiltered(!filter.isEmpty());
    };
    ClientDataSet set("Table1");
    configure(set);
    set.openData(tangledDictionary(200, 11));
    const FollowingModel model(set);
    // A fixed seed makes the run repeatable, so a failing step number points at the same step
    // every time.
    QRandomGenerator random(20261213);
    // The starts mix capitals, lower case, an umlaut and Cyrillic, so renamed records move across
    // the order. "B" and "Bz" land inside the "B*" filter.
    const QStringList starts = {"B", "Bz", "a", "Z", "Ü", "Б"};
    const auto word = [&](int step) {
        return starts[int(random.bounded(quint32(starts.size())))] + QString::number(step);
    };
    for (int step = 0; step < 300; ++step) {
        if (set.recordCount() > 0)
            set.setRecNo(1 + int(random.bounded(quint32(set.recordCount()))));
        // Cases 4 and 5 both undo, so undo is twice as likely as redo.
        switch (random.bounded(7u)) {
        case 0:
            set.setValue(0, word(step));
            set.post();
            break;
        case 1: // posted by the move to the next record
            set.setValue(0, word(step));
            set.setValue(1, word(step));
            set.next();
            break;
        case 2:
            random.bounded(2u) ? set.insert() : set.append();
            set.setValue(0, word(step));
            // Three times in four the new record is posted, else it is cancelled.
            random.bounded(4u) ? set.post() : set.cancel();
            break;
        case 3:
            if (set.recordCount() > 0)
                set.deleteRecord();
            break;
        case 4:
        case 5:
            set.undo();
            break;
        default:
            set.redo();
        }
        // The step number is the failure message, to find the first step that broke step.
        QVERIFY2(model.mismatches() == 0, qPrintable(QString::number(step)));
    }
    QCOMPARE(model.rows(), deuColumn(set));
    if (index.isEmpty() && fields.isEmpty())
        return; // a table opened afresh stands in id order, not in this file order
    ClientDataSet fresh("Table2");
    configure(fresh);
    // The fresh dataset gets a copy of the final table.
    fresh.openData(TableData(set.data()));
    QCOMPARE(deuColumn(set), deuColumn(fresh));
}

namespace {

/// The view as "Deu=Rus" lines.
QStringList viewLines(const ClientDataSet &set)
{
    QStringList lines;
    // Rows are read through textAt, so a record in editing shows its buffer.
    for (int row = 0; row < set.recordCount(); ++row)
        lines << set.textAt(row, 0) + '=' + set.textAt(row, 1);
    return lines;
}

/// Every live record of the table as "Deu=Rus", sorted.
QStringList allRecords(const ClientDataSet &set)
{
    QStringList lines;
    // Deleted ids are skipped, and sorting makes the list independent of file order and ids.
    for (RecordId id = 0; id < set.data().idCount(); ++id) {
        if (!set.data().isDeleted(id))
            lines << set.data().text(id, 0).toString() + '=' + set.data().text(id, 1).toString();
    }
    lines.sort();
    return lines;
}

} // namespace

void ClientDataSetTest::undoAndRedo_data()
{
    QTest::addColumn<QString>("order"); // index name, field list with ';', or none
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("change");
    // 4 orders, 2 filters and 4 changes give 32 rows. The filter hides words starting with K, so
    // the rename to Kiefer leaves the filtered view.
    for (const char *order : {"", "indD", "indR", "Deu;Rus"}) {
        for (const char *filter : {"", "Deu <> 'K*'"}) {
            for (const char *change : {"edit", "insert", "delete", "edit out of the filter"}) {
                QTest::addRow("%s, %s, %s", order[0] ? order : "no order",
                              filter[0] ? "filtered" : "all", change)
                    << order << filter << change;
            }
        }
    }
}

void ClientDataSetTest::undoAndRedo()
{
    QFETCH(QString, order);
    QFETCH(QString, filter);
    QFETCH(QString, change);
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    set.addIndex("indR", "Rus");
    openWords(set);
    // An empty order passes an empty index name, which means file order.
    order.contains(';') ? set.setIndexFieldNames(order) : set.setIndexName(order);
    if (!filter.isEmpty()) {
        set.setFilter(filter);
        set.setFiltered(true);
    }
    int posts = 0;
    connect(&set, &ClientDataSet::afterPost, this, [&] { ++posts; });
    // A model that follows only the signals stays in step through undo and redo.
    QStringList model = viewLines(set);
    connect(&set, &ClientDataSet::rowInserted, this,
            [&](int row) { model.insert(row, viewLines(set).at(row)); });
    connect(&set, &ClientDataSet::rowRemoved, this, [&](int row) { model.removeAt(row); });
    connect(&set, &ClientDataSet::rowMoved, this, [&](int from, int to) { model.move(from, to); });
    connect(&set, &ClientDataSet::rowChanged, this,
            [&](int row) { model[row] = viewLines(set).at(row); });

    const QStringList viewBefore = viewLines(set), dataBefore = allRecords(set);
    // Every change is made to Baum, found by its whole value.
    QVERIFY(set.locate("Deu", "Baum", false, false));
    if (change == "edit" || change == "edit out of the filter") {
        set.setValue(0, change == "edit" ? QString("Ast") : QString("Kiefer"));
        set.setValue(1, QString("ветка"));
        set.post();
    } else if (change == "insert") {
        set.insert();
        set.setValue(0, QString("Ente"));
        set.setValue(1, QString("утка"));
        set.post();
    } else {
        set.deleteRecord();
    }
    const QStringList viewAfter = viewLines(set), dataAfter = allRecords(set);
    QVERIFY(dataAfter != dataBefore);
    QVERIFY(set.canUndo());
    QVERIFY(!set.canRedo());
    // Only the undo and the redo are counted from here. Each posts once, hence 2 at the end.
    posts = 0;

    set.undo();
    QCOMPARE(allRecords(set), dataBefore);
    QCOMPARE(viewLines(set), viewBefore);
    QCOMPARE(model, viewBefore);
    // Undoing the insertion removes Ente, so the current record is not checked in that case.
    if (change != "insert")
        QCOMPARE(set.text(0), QString("Baum")); // the record given back is current
    // Undoing the only change brings the dataset back to unchanged since open.
    QVERIFY(!set.changedSinceOpen());
    QVERIFY(!set.canUndo());
    QVERIFY(set.canRedo());

    set.redo();
    QCOMPARE(allRecords(set), dataAfter);
    QCOMPARE(viewLines(set), viewAfter);
    QCOMPARE(model, viewAfter);
    if (change == "edit" || change == "insert")
        QCOMPARE(set.text(1), change == "edit" ? QString("ветка") : QString("утка"));
    QVERIFY(set.changedSinceOpen());
    QCOMPARE(posts, 2);
}

void ClientDataSetTest::undoAndRedoRespectTheUniqueIndex_data()
{
    QTest::addColumn<bool>("undo"); // the violation comes from an undo, else from a redo
    QTest::newRow("undo") << true;
    QTest::newRow("redo") << false;
}

void ClientDataSetTest::undoAndRedoRespectTheUniqueIndex()
{
    QFETCH(bool, undo);
    // Without the unique index built, two records may hold one key; once it is built, going
    // back or forth to such a state is refused.
    ClientDataSet set("Table1");
    set.addIndex("indD", "Deu", ClientDataSet::Unique);
    // Before indD is selected, the undo case may hold Haus twice. After the post the records are
    // Haus and Hof in both cases; the redo case gets there by undoing its rename.
    openWords(set,
              undo ? QStringList{"Haus=дом", "Haus=здание"} : QStringList{"Haus=дом", "Hof=двор"});
    set.last();
    set.setValue(0, undo ? QString("Hof") : QString("Haus"));
    set.post();
    if (!undo)
        set.undo();
    // Selecting indD builds the unique index over Haus and Hof.
    set.setIndexName("indD");
    const QStringList view = viewLines(set);
    // Undoing back to two Haus records, or redoing the rename to Haus, would break the key. A
    // refused replay leaves the view and history as they were.
    QVERIFY(errorOf([&] { undo ? set.undo() : set.redo(); }).startsWith("Key violation"));
    QCOMPARE(viewLines(set), view);
    QVERIFY(undo ? set.canUndo() : set.canRedo());
}

void ClientDataSetTest::aNewPostClearsRedo()
{
    ClientDataSet set("Table1");
    openWords(set);
    set.setValue(0, QString("Heim"));
    set.post();
    set.undo();
    QVERIFY(set.canRedo());
    set.setRecNo(2);
    set.setValue(0, QString("Birke"));
    // The new post drops the change to Heim that could have been redone.
    set.post();
    QVERIFY(!set.canRedo());
    set.undo();
    set.redo();
    // Undo then redo restores Birke; Heim stays gone.
    QCOMPARE(deuColumn(set), QStringList({"Haus", "Birke", "Apfel", "Zug", "Katze"}));
    // Closing forgets the history.
    set.close();
    // Reopening the same words starts with an empty history.
    openWords(set);
    QVERIFY(!set.canUndo());
    QVERIFY(!set.canRedo());
}

void ClientDataSetTest::undoingEverythingLeavesTheFileAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("words.db");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(FormRegistry::binary().write(dictionary(kWords)));
    }
    // The stamp is set an hour back so that any rewrite would show in the modification time.
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    set.setValue(0, QString("Heim"));
    set.post();
    set.last();
    set.deleteRecord();
    set.append();
    set.setValue(0, QString("Öl"));
    set.post();
    // The three undos take back the append, the deletion and the edit, in that order.
    set.undo();
    set.undo();
    set.undo();
    QVERIFY(!set.changedSinceOpen());
    set.close();
    // Closing with nothing changed since open leaves the file and its time as they were.
    QCOMPARE(QFileInfo(path).lastModified(), stamp);
}

QTEST_GUILESS_MAIN(ClientDataSetTest)
#include "tst_clientdataset.moc"
