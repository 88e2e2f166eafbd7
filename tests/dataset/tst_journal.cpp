/*
 * Tests of the journal of posted changes. While a dictionary file is open in a ClientDataSet, each
 * posted change, undo and redo is written to a journal beside the file, or in the state directory
 * when the folder cannot be written, and writing the dictionary back removes the journal.
 * dropWithoutWriting ends a dataset as a kill would. The next open of the same file then replays
 * the journal, builds the selected index on the result and restores the undo history. Other tests
 * cover a torn last entry, a file changed by another program, journals that cannot be used and a
 * full disk. init gives every test a fresh state directory, and cleanup removes it.
 */
#include "DictionaryFixture.h"
#include "common/DictionaryFiles.h"
#include "common/FileSizeLimit.h"
#include "dataset/DataFile.h"
#include "dataset/Journal.h"
#include "dataset/RecoveryCopy.h"
#include "system/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;
using sorvane::forms::FormRegistry;

namespace {

// The starting dictionary: four Deu=Rus pairs in file order.
const WordPairs kWords = {"Haus=дом", "Baum=дерево", "Apfel=яблоко", "Katze=кошка"};

// Both the dataset that writes the journal and the one that replays it get the same Unique indD.
void useIndexes(ClientDataSet &set)
{
    set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
}

/// Changes made on an open dictionary, one letter per change: e edits the current record's
/// Rus, i inserts before it, a appends, d deletes it, u undoes, r redoes, n moves to the next
/// record, f to the first.
void make(ClientDataSet &set, const QString &changes)
{
    // n counts every letter, moves included, so each word carries its letter's position. In
    // "nenind" the edit of Baum writes neu2, and the insertion before Apfel writes Wort4=neu4.
    int n = 0;
    for (const QChar change : changes) {
        const QString word = QStringLiteral("neu%1").arg(++n);
        switch (change.toLatin1()) {
        case 'e':
            set.setValue(1, word);
            set.post();
            break;
        case 'i':
        case 'a':
            // i inserts before the current record, a adds at the end; both then post the new
            // record.
            change == u'i' ? set.insert() : set.append();
            set.setValue(0, QStringLiteral("Wort%1").arg(n));
            set.setValue(1, word);
            set.post();
            break;
        case 'd':
            set.deleteRecord();
            break;
        case 'u':
            set.undo();
            break;
        case 'r':
            set.redo();
            break;
        case 'n':
            set.next();
            break;
        case 'f':
            set.first();
            break;
        }
    }
}

/// The dictionary's records in the file order, as the write-back would write them.
WordPairs writtenPairs(const ClientDataSet &set)
{
    // The content is serialized in the binary form and read back, which gives the file order
    // whatever index is selected.
    return wordPairsOf(
        FormRegistry::readPacket(BlockOutput::collect(set.content(FormRegistry::binary()))));
}

/// Ends a dataset as a kill would: the journal stays, nothing is written back.
void dropWithoutWriting(ClientDataSet &set)
{
    // With no file name, close has nowhere to write the dictionary back, so the journal remains.
    set.setFileName(QString());
    set.close();
}

} // namespace

class JournalTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void replayRestoresThePostedChanges_data();
    void replayRestoresThePostedChanges();
    void unchangedDictionaryHasNoJournal();
    void writeBackRemovesTheJournal();
    void tornLastEntryIsLeftOut();
    void changedFileGetsARecoveredCopy();
    void unreadableJournalIsKeptAside_data();
    void unreadableJournalIsKeptAside();
    void closedFolderPutsTheJournalInTheStateDirectory();
    void fullDiskIsToldOnceAndEditingGoesOn();

private:
    // Each test's state directory, owned here: created in init, deleted in cleanup.
    QTemporaryDir *m_state = nullptr;
};

void JournalTest::init()
{
    m_state = new QTemporaryDir;
    // The XDG variable and ProgramFiles both point at the temporary directory, so a journal kept
    // in the state directory lands under m_state, as closedFolderPutsTheJournalInTheStateDirectory
    // checks.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    ProgramFiles::setDirectory(m_state->path());
}

void JournalTest::cleanup()
{
    // Both settings are undone before the directory is deleted, so no later test uses a removed
    // path.
    qunsetenv("XDG_STATE_HOME");
    ProgramFiles::setDirectory(QString());
    delete m_state;
    m_state = nullptr;
}

// Each change string runs on a .db file and an .xml file. changed says whether the net result
// differs from the file: an undone edit and an undone deletion both return to it.
void JournalTest::replayRestoresThePostedChanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<bool>("changed");
    for (const char *name : {"words.db", "words.xml"}) {
        QTest::addRow("%s: an edit", name) << name << "e" << true;
        QTest::addRow("%s: edits of two records", name) << name << "ene" << true;
        QTest::addRow("%s: an insertion in the middle", name) << name << "nni" << true;
        QTest::addRow("%s: an appended record", name) << name << "a" << true;
        QTest::addRow("%s: a deletion", name) << name << "nd" << true;
        QTest::addRow("%s: an undone edit", name) << name << "eu" << false;
        QTest::addRow("%s: an undone and redone insertion", name) << name << "iur" << true;
        QTest::addRow("%s: a deletion undone", name) << name << "ndu" << false;
        QTest::addRow("%s: a mixture", name) << name << "enindufaue" << true;
    }
}

// A run that ended without writing the dictionary back: the next open holds every posted
// change, in the file order, with the history to undo them.
void JournalTest::replayRestoresThePostedChanges()
{
    QFETCH(QString, name);
    QFETCH(QString, changes);
    QFETCH(bool, changed);
    DictionaryFolder folder;
    const QString path = folder.write(name, kWords);
    const QByteArray original = readFile(path);

    ClientDataSet before("Table1");
    useIndexes(before);
    before.setFileName(path);
    before.open();
    make(before, changes);
    // The content and undo state just before the simulated kill, compared after the replay.
    const WordPairs posted = writtenPairs(before);
    const bool couldUndo = before.canUndo();
    dropWithoutWriting(before);
    QVERIFY(!Journal::find(path).isEmpty());
    // The dictionary file itself is untouched; only the journal holds the changes.
    QCOMPARE(readFile(path), original);

    ClientDataSet after("Table1");
    useIndexes(after);
    after.setIndexName("indD");
    after.setFileName(path);
    QSignalSpy restored(&after, &ClientDataSet::journalRestored);
    after.open();
    QCOMPARE(writtenPairs(after), posted);
    QCOMPARE(restored.count(), 1);
    // One entry is counted per e, i, a, d, u or r, and moves write nothing; "enindufaue" gives 7.
    QCOMPARE(restored.first().first().toInt(), changes.count(QRegularExpression("[eiadur]")));
    QCOMPARE(after.canUndo(), couldUndo);
    QCOMPARE(after.changedSinceOpen(), changed);
    // The order was built on the replayed table.
    ClientDataSet same("Same");
    useIndexes(same);
    same.setIndexName("indD");
    same.openData(dictionary(posted));
    QCOMPARE(deuColumn(after), deuColumn(same));
    // A change after the replay goes to the same journal; the write-back takes all of them.
    after.first();
    make(after, "e");
    const WordPairs all = writtenPairs(after);
    after.close();
    // Closing writes back and removes the journal; the file then holds the replayed changes and
    // the new one.
    QCOMPARE(Journal::find(path), QString());
    QCOMPARE(wordPairsOf(readDictionaryFile(path)), all);
}

void JournalTest::unchangedDictionaryHasNoJournal()
{
    DictionaryFolder folder;
    const QString path = folder.write("words.db", kWords);
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    set.next();
    QCOMPARE(Journal::find(path), QString());
    set.close();
    // Only moving, without posting, leaves the folder holding nothing but the dictionary, hidden
    // files included.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"words.db"});
}

void JournalTest::writeBackRemovesTheJournal()
{
    DictionaryFolder folder;
    const QString path = folder.write("words.db", kWords);
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    make(set, "e");
    QVERIFY(QFile::exists(Journal::besidePath(path)));
    set.save();
    QVERIFY(!QFile::exists(Journal::besidePath(path)));
    QCOMPARE(wordPairsOf(readDictionaryFile(path)).first().second, QString("neu1"));
    // After a save the changes start a new journal on the version written.
    make(set, "e");
    dropWithoutWriting(set);
    ClientDataSet again("Table1");
    again.setFileName(path);
    again.open();
    // Both edits wrote neu1 to the first record, because make restarts its count; changedSinceOpen
    // shows that the second edit came from the journal.
    QCOMPARE(again.textAt(0, 1), QString("neu1"));
    QVERIFY(again.changedSinceOpen());
}

void JournalTest::tornLastEntryIsLeftOut()
{
    DictionaryFolder folder;
    const QString path = folder.write("words.db", kWords);
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    make(set, "e");
    // first is the state after the one intact entry; "nne" adds a second entry, which is then
    // torn.
    const WordPairs first = writtenPairs(set);
    make(set, "nne");
    dropWithoutWriting(set);
    const QString journal = Journal::besidePath(path);
    const QByteArray bytes = readFile(journal);
    // A kill in the middle of the last append.
    writeFile(journal, bytes.left(bytes.size() - 5));
    ClientDataSet after("Table1");
    after.setFileName(path);
    after.open();
    // The replay stops before the torn entry, giving the state after the first edit.
    QCOMPARE(writtenPairs(after), first);
    // The torn end is cut off before the next change is appended.
    make(after, "a");
    const WordPairs two = writtenPairs(after);
    dropWithoutWriting(after);
    ClientDataSet third("Table1");
    third.setFileName(path);
    third.open();
    // A third open sees the intact entry and the one appended after the cut, so the torn bytes did
    // not spoil it.
    QCOMPARE(writtenPairs(third), two);
}

// Another program wrote the file after the run stopped: the file stays as it wrote it, and
// the journal's changes go to a copy of it.
void JournalTest::changedFileGetsARecoveredCopy()
{
    DictionaryFolder folder;
    const QString path = folder.write("words.xml", kWords);
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    // The journal holds three entries, e, i and d, giving Baum=neu2, an inserted Wort4=neu4 and
    // the deletion of Apfel.
    make(set, "nenind");
    dropWithoutWriting(set);
    const WordPairs theirs = {"Haus=дом", "Baum=дерево", "Apfel=яблоко", "Katze=кошка",
                              "Hund=собака"};
    // The new contents add Hund, so the file no longer matches the one the journal was made for.
    writeDictionaryFile(path, theirs);
    const QByteArray theirBytes = readFile(path);

    ClientDataSet after("Table1");
    after.setFileName(path);
    QSignalSpy recovered(&after, &ClientDataSet::journalRecovered);
    after.open();
    QCOMPARE(writtenPairs(after), theirs);
    QVERIFY(!after.changedSinceOpen());
    QCOMPARE(recovered.count(), 1);
    // 3 is the number of entries of "nenind": e, i and d.
    QCOMPARE(recovered.first().at(0).toInt(), 3);
    const QString copy = recovered.first().at(1).toString();
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY2(QFileInfo(copy).fileName().startsWith("words.recovered-") && copy.endsWith(".xml"),
             qPrintable(copy));
    // The copy is their file with the three journalled changes applied to it.
    QCOMPARE(wordPairsOf(readDictionaryFile(copy)),
             WordPairs({"Haus=дом", "Baum=neu2", "Wort4=neu4", "Katze=кошка", "Hund=собака"}));
    after.close();
    // Closing must not write the recovered changes over their file, and the journal is gone
    // afterwards.
    QCOMPARE(readFile(path), theirBytes);
    QCOMPARE(Journal::find(path), QString());
}

// Each row plants a journal the open cannot use. The empty row and the "unfit" row are markers
// that the test replaces with a real journal made for that case; the others are written as given.
void JournalTest::unreadableJournalIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a journal") << QByteArray("hello, world\n") << "it is no journal of Sorvane";
    QByteArray badHeader("SorvJrn1");
    badHeader += QByteArray::fromHex("04000000deadbeef") + "abcd";
    QTest::newRow("damaged header") << badHeader << "its header is damaged";
    QTest::newRow("another dictionary's") << QByteArray() << "belongs to the dictionary";
    QTest::newRow("changes that do not fit the file")
        << QByteArray("unfit") << "The journal does not fit the dictionary";
}

void JournalTest::unreadableJournalIsKeptAside()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, reason);
    DictionaryFolder folder;
    const QString path = folder.write("words.db", kWords);
    if (journal == "unfit") {
        // A journal of this very version whose change names a record the file lacks.
        JournalEntry edit;
        edit.id = 99;
        edit.before = edit.after = {QString("Zug"), QString("поезд")};
        // Starting the journal with the file's own version leaves only the change to the missing
        // record to make it unusable.
        Journal::start(path, DataFile::versionOf(path))->append(edit);
    } else if (journal.isEmpty()) {
        // The journal of another dictionary, under this one's name.
        const QString other = folder.write("other.db", kWords);
        ClientDataSet set("Table1");
        set.setFileName(other);
        set.open();
        make(set, "e");
        dropWithoutWriting(set);
        QVERIFY(QFile::rename(Journal::besidePath(other), Journal::besidePath(path)));
    } else {
        writeFile(Journal::besidePath(path), journal);
    }
    ClientDataSet set("Table1");
    set.setFileName(path);
    QSignalSpy kept(&set, &ClientDataSet::journalKeptAside);
    set.open();
    // The open goes on with the file as written. The journal is renamed with a .damaged- suffix,
    // the signal gives the new name and the reason, and no journal remains.
    QCOMPARE(writtenPairs(set), kWords);
    QCOMPARE(kept.count(), 1);
    const QString aside = kept.first().at(0).toString();
    QVERIFY2(aside.startsWith(Journal::besidePath(path) + ".damaged-"), qPrintable(aside));
    QVERIFY(QFile::exists(aside));
    QVERIFY2(kept.first().at(1).toString().contains(reason),
             qPrintable(kept.first().at(1).toString()));
    QCOMPARE(Journal::find(path), QString());
}

void JournalTest::closedFolderPutsTheJournalInTheStateDirectory()
{
    DictionaryFolder folder;
    const QString path = folder.write("words.db", kWords);
    const QString directory = QFileInfo(path).absolutePath();
    // With only read and execute for the owner, no journal can be created beside the file.
    const auto closed = QFile::ReadOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(directory, closed));
    // The guard gives write permission back so QTemporaryDir can delete the folder, even when a
    // check fails first.
    const auto reopen =
        qScopeGuard([&] { QFile::setPermissions(directory, closed | QFile::WriteOwner); });
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    make(set, "e");
    QVERIFY(!QFile::exists(Journal::besidePath(path)));
    QVERIFY(QFile::exists(Journal::statePath(path)));
    // The state path is the state directory, then Sorvane, then the file name and a part that
    // depends on the folder.
    QVERIFY(Journal::statePath(path).startsWith(m_state->path() + "/Sorvane/words.db-"));
    // Two dictionaries of one name in two folders never share a journal.
    QVERIFY(Journal::statePath(path) != Journal::statePath(m_state->filePath("words.db")));
    dropWithoutWriting(set);
    ClientDataSet after("Table1");
    after.setFileName(path);
    after.open();
    QCOMPARE(after.textAt(0, 1), QString("neu1"));
}

// While limit is alive, writes beyond the size it was given fail. The eight changes outgrow the
// journal, yet journalFailed must fire only once and every post must still succeed.
void JournalTest::fullDiskIsToldOnceAndEditingGoesOn()
{
    DictionaryFolder folder;
    const QString path = folder.write("words.db", kWords);
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    QSignalSpy failed(&set, &ClientDataSet::journalFailed);
    {
        FileSizeLimit limit(300);
        make(set, "eneneaaa");
    }
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.first().first().toString().contains("File too large"),
             qPrintable(failed.first().first().toString()));
    const WordPairs all = writtenPairs(set);
    // Closing still writes the whole dictionary back and removes what is left of the journal.
    set.close();
    QCOMPARE(wordPairsOf(readDictionaryFile(path)), all);
    QCOMPARE(Journal::find(path), QString());
}

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
