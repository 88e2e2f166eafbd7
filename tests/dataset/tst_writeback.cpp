/*
 * Tests how a ClientDataSet opened from a dictionary file writes its changes back on close. Each
 * test builds a file in a temporary directory, opens a set on it, changes records or leaves them
 * alone, closes, and then inspects the bytes, time stamps and sibling files on disk. Failures are
 * forced with a process file-size limit, folder permissions, flock locks, removed folders, links
 * and hand-made rewrite markers. Each failure case checks the error text, checks that the set
 * stays active with its changes, and checks that a later close still succeeds. Recovery copies go
 * to a folder set through ProgramFiles::setDirectory, which cleanup resets after every test.
 */
#include "DictionaryFixture.h"
#include "common/FileSizeLimit.h"
#include "dataset/DataFile.h"
#include "dataset/RecoveryCopy.h"
#include "dataset/forms/FormRegistry.h"
#include "dataset/forms/ValueText.h"
#include "system/AtomicFile.h"
#include "system/ProgramFiles.h"
#include "system/RewriteMarker.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::test;
using sorvane::forms::FormRegistry;

namespace {

// Three pairs for dictionary(): the part before '=' becomes field 0, which deuOfFile reads, and
// the part after becomes field 1, which changeFirstRecord edits. Their order is the file order
// that the tests compare against.
const QStringList kWords = {"Haus=дом", "Baum=дерево", "Apfel=яблоко"};

// qFatal stops the whole run if the fixture cannot be opened or is written short, since no later
// check would mean anything without it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

// A file that cannot be opened reads as an empty array, so a missing file fails the comparison
// that uses it rather than failing here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses the whole packet and returns field 0 of every record id from 0 to idCount() - 1, in id
// order, which is the order the records have in the file.
QStringList deuOfFile(const QString &path)
{
    const TableData table = FormRegistry::readPacket(readFile(path));
    QStringList column;
    for (RecordId id = 0; id < table.idCount(); ++id)
        column << table.text(id, 0).toString();
    return column;
}

/// A dictionary file in a temporary directory, dated an hour back so that a rewrite shows.
struct DictionaryFile {
    // The file is written in the given form, binary by default. The name also decides the form
    // close writes back, so a test that wants no conversion passes the matching form.
    explicit DictionaryFile(const QString &name = QStringLiteral("words.db"),
                            const forms::FileForm &form = FormRegistry::binary())
        : path(dir.filePath(name))
    {
        writeFile(path, form.write(dictionary(kWords)));
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        // Setting the modification time an hour back makes a rewrite during the test change
        // lastModified even when it happens within the same second.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                         QFileDevice::FileModificationTime);
        // Both the stamp and the content are taken after the time change, so they are the baseline
        // that untouchedFileIsNotRewritten compares against.
        stamp = QFileInfo(path).lastModified();
        content = readFile(path);
    }
    // dir is declared before path because members are initialised in declaration order, and path's
    // initialiser calls dir.filePath. Removing the directory also removes the file when the
    // fixture goes.
    QTemporaryDir dir;
    QString path;
    QDateTime stamp;
    QByteArray content;
};

// Posts a new field 1 in the first record. Tests then read text(0, 1) back from the file to see
// that the change was written.
void changeFirstRecord(ClientDataSet &set)
{
    set.first();
    set.setValue(1, QString("здание"));
    set.post();
}

// ownerIsKept skips itself unless the effective uid is 0, since only then can chown give the file
// away.
bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// A folder's permissions for the time of a test; restored afterwards, so that it can be
// removed.
class FolderPermissions {
public:
    // The old permissions are read before the new ones are set, so the destructor can give write
    // access back and QTemporaryDir can then remove the folder's contents.
    FolderPermissions(const QString &folder, QFile::Permissions permissions)
        : m_folder(folder), m_old(QFile::permissions(folder))
    {
        QFile::setPermissions(folder, permissions);
    }
    ~FolderPermissions() { QFile::setPermissions(m_folder, m_old); }

private:
    QString m_folder;
    QFile::Permissions m_old;
};

} // namespace

class WriteBackTest : public QObject {
    Q_OBJECT
private slots:
    // Clearing the recovery folder after each test keeps a later test from using the path of a
    // QTemporaryDir that is already removed.
    void cleanup() { ProgramFiles::setDirectory(QString()); }
    void formFollowsFileName_data();
    void formFollowsFileName();
    void untouchedFileIsNotRewritten_data();
    void untouchedFileIsNotRewritten();
    void hiddenRecordsAreWritten();
    void insertionsKeepTheirPlaceInTheFile();
    void deletionIsWritten();
    void recoveryCopyHoldsWhatTheFileWould_data();
    void recoveryCopyHoldsWhatTheFileWould();
    void fileIsNotHeldOpen();
    void damagedFileIsRefusedAndLeftAlone();
    void failedWriteKeepsOldFileAndTable();
    void failureHalfWayLeavesTheOldFile_data();
    void failureHalfWayLeavesTheOldFile();
    void vanishedDirectory();
    void directoryIsAFile();
    void lockedFile();
    void readOnlyTarget();
    void readOnlyDirectoryRewritesInPlace();
    void rewriteInPlaceWithoutRoomForACopyIsRefused();
    void halfRewrittenFileIsCompletedFromItsCopy_data();
    void halfRewrittenFileIsCompletedFromItsCopy();
    void halfRewrittenFileWithoutItsCopyIsRefused();
    void damagedFileNamesTheNewestRecoveryCopy();
    void leftoverTemporariesAreRemoved();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void hugeFileIsRefused();
    void changeByAnotherProgramIsKept_data();
    void changeByAnotherProgramIsKept();
    void conflictIsKeptOnceAcrossRetries();
    void unstorableTextIsRefused_data();
    void unstorableTextIsRefused();
    void integerKeepsItsSize_data();
    void integerKeepsItsSize();
    void permissionsAndLinksAreKept();
    void ownerIsKept();
};

// Each row gives a file name, the form the file is first written in, and the form close must
// write. A .xml suffix in either case yields xml; .db, .dbf and no suffix all yield binary,
// whatever form the file had before.
void WriteBackTest::formFollowsFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("xml") << "words.xml" << QStringLiteral("binary") << QStringLiteral("xml");
    QTest::newRow("upper-case XML")
        << "WORDS.XML" << QStringLiteral("binary") << QStringLiteral("xml");
    QTest::newRow("db") << "words.db" << QStringLiteral("xml") << QStringLiteral("binary");
    QTest::newRow("dbf") << "words.dbf" << QStringLiteral("xml") << QStringLiteral("binary");
    QTest::newRow("no extension") << "words" << QStringLiteral("xml") << QStringLiteral("binary");
}

// Open must read either form. Close must write the form that the name selects, and the edited
// field 1 shows the change survived the conversion.
void WriteBackTest::formFollowsFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, after);
    DictionaryFile file(name, FormRegistry::byName(before));
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    QCOMPARE(set.recordCount(), 3);
    changeFirstRecord(set);
    set.close();
    const QByteArray written = readFile(file.path);
    QCOMPARE(FormRegistry::packetForm(written).name, after);
    QCOMPARE(FormRegistry::readPacket(written).text(0, 1), QStringView(u"здание"));
}

// Each row is a sequence of actions after which close must leave the file's bytes and time
// untouched. They cover a cancelled edit, an edit never posted, a sort with a filter and cursor
// moves, and an insertion abandoned by moving away.
void WriteBackTest::untouchedFileIsNotRewritten_data()
{
    QTest::addColumn<std::function<void(ClientDataSet &)>>("actions");
    using Actions = std::function<void(ClientDataSet &)>;
    QTest::newRow("nothing") << Actions([](auto &) {});
    QTest::newRow("cancelled edit") << Actions([](auto &s) {
        s.setValue(0, QString("Hütte"));
        s.cancel();
    });
    QTest::newRow("edit left unposted")
        << Actions([](auto &s) { s.setValue(0, QString("Hütte")); });
    QTest::newRow("order, filter, moves") << Actions([](auto &s) {
        s.setIndexFieldNames("Rus");
        s.setFilter("Deu = 'B*'");
        s.setFiltered(true);
        s.last();
        s.locate("Deu", "Baum", true, false);
    });
    QTest::newRow("dropped insertion") << Actions([](auto &s) {
        s.insert();
        s.first();
    });
}

// Checking both the time and the bytes also fails a close that rewrites the file with identical
// content.
void WriteBackTest::untouchedFileIsNotRewritten()
{
    QFETCH(std::function<void(ClientDataSet &)>, actions);
    DictionaryFile file;
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    actions(set);
    set.close();
    QCOMPARE(QFileInfo(file.path).lastModified(), file.stamp);
    QCOMPARE(readFile(file.path), file.content);
}

// The filter leaves only Haus visible (recordCount 1), yet after that record changes the file must
// still hold all three records in their original order.
void WriteBackTest::hiddenRecordsAreWritten()
{
    DictionaryFile file;
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.setFilter("Deu = 'H*'");
    set.setFiltered(true);
    set.open();
    QCOMPARE(set.recordCount(), 1);
    changeFirstRecord(set);
    set.close();
    QCOMPARE(deuOfFile(file.path), QStringList({"Haus", "Baum", "Apfel"}));
}

// Record numbers start at 1: setRecNo(2) stands on Baum, and insert puts the new record before it,
// so the file must read Haus, Tür, Baum, Apfel.
void WriteBackTest::insertionsKeepTheirPlaceInTheFile()
{
    DictionaryFile file;
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    set.setRecNo(2);
    set.insert();
    set.setValue(0, QString("Tür"));
    set.post();
    set.close();
    QCOMPARE(deuOfFile(file.path), QStringList({"Haus", "Tür", "Baum", "Apfel"}));
}

// Record number 2 is Baum, so deleting it must leave Haus and Apfel in the file.
void WriteBackTest::deletionIsWritten()
{
    DictionaryFile file;
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    set.setRecNo(2);
    set.deleteRecord();
    set.close();
    QCOMPARE(deuOfFile(file.path), QStringList({"Haus", "Apfel"}));
}

// Builds two names times four changes, eight rows, named like "words.db, append".
void WriteBackTest::recoveryCopyHoldsWhatTheFileWould_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    for (const char *name : {"words.db", "words.xml"}) {
        for (const char *change : {"insert in the middle", "append", "delete", "edit"})
            QTest::addRow("%s, %s", name, change) << name << change;
    }
}

// A recovery copy stands in for the file: it must hold the same bytes, the records in the
// file order too.
void WriteBackTest::recoveryCopyHoldsWhatTheFileWould()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    // writeBackForm(name) gives the form close will write. Starting the file in that form keeps
    // the copy and the written file comparable byte for byte.
    DictionaryFile file(name, FormRegistry::writeBackForm(name));
    QTemporaryDir recovery;
    ProgramFiles::setDirectory(recovery.path());
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.setIndexName(QString());
    set.open();
    set.setRecNo(2);
    if (change == "delete") {
        set.deleteRecord();
    } else if (change == "edit") {
        set.setValue(1, QString("древо"));
        set.post();
    } else {
        change == "append" ? set.append() : set.insert();
        set.setValue(0, QString("Tür"));
        set.setValue(1, QString("дверь"));
        set.post();
    }
    // The copy is saved from the set's store while the set is still open, and is compared with the
    // file only after close. Both must therefore serialise the same content the same way, records
    // in file order included.
    const QString copy = RecoveryCopy::save(set.fileName(), set.store());
    QVERIFY(!copy.isEmpty());
    set.close();
    QCOMPARE(readFile(copy), readFile(file.path));
}

void WriteBackTest::fileIsNotHeldOpen()
{
    DictionaryFile file;
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    // Every descriptor link in /proc/self/fd is compared with the file's canonical path after
    // open. The set must have read the file and released it rather than keep a descriptor.
    const QString canonical = QFileInfo(file.path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System))
        QVERIFY2(fd.symLinkTarget() != canonical, "the data file is still open");
}

void WriteBackTest::damagedFileIsRefusedAndLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("other.dbf");
    // The explicit length of 25 covers the escaped first byte plus the 24 characters that follow
    // it.
    const QByteArray garbage("\x03not a data packet at all", 25);
    writeFile(path, garbage);
    ClientDataSet set("Table1");
    set.setFileName(path);
    // errorOf yields the message of the error a call raises, empty when there is none, as every
    // check here uses it. The open must fail, leave the set inactive and leave the bytes as they
    // were.
    QVERIFY(!errorOf([&] { set.open(); }).isEmpty());
    QVERIFY(!set.active());
    QCOMPARE(readFile(path), garbage);
}

void WriteBackTest::failedWriteKeepsOldFileAndTable()
{
    DictionaryFile file;
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    // 200 appended records make the new packet larger than the old file, so a limit of the old
    // file's size still holds the old content but stops the new one.
    for (int i = 0; i < 200; ++i) {
        set.append();
        set.setValue(0, QStringLiteral("Wort%1").arg(i));
        set.post();
    }
    {
        // The limit only lasts for this scope. While it holds, writing the new packet fails with
        // the EFBIG text, and the path appears in the message.
        FileSizeLimit limit(rlim_t(file.content.size()));
        QCOMPARE(errorOf([&] { set.close(); }),
                 QStringLiteral("Cannot create file \"%1\". File too large").arg(file.path));
    }
    // After the failure the old bytes stand, and the set is still open with its 3 + 200 = 203
    // records.
    QCOMPARE(readFile(file.path), file.content);
    QVERIFY(set.active());
    QCOMPARE(set.recordCount(), 203);
    // No temporary file is left; the journal of the changes stays while they are not written.
    QCOMPARE(QDir(file.dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"words.db", "words.db.journal"}));
    set.close(); // the limit is gone: now it is written
    QCOMPARE(deuOfFile(file.path).size(), 203);
    // The successful write also removes the journal, leaving only the data file.
    QCOMPARE(QDir(file.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"words.db"});
}

void WriteBackTest::failureHalfWayLeavesTheOldFile_data()
{
    // unfitLast puts a character the XML form rejects into the last record, so the failure comes
    // from the form rather than the disk. inPlace makes the folder read-only, so no temporary file
    // can be created and the write must rewrite the file in place.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unfitLast");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("message");
    const QString full = QStringLiteral("Cannot create file \"%1\". File too large");
    const QString unfit =
        QStringLiteral("The XML form cannot hold record 100000: its field \"Rus\" holds the "
                       "character U+0001, which XML cannot carry");
    QTest::newRow("disk full, binary") << "words.db" << false << false << full;
    QTest::newRow("disk full, xml") << "words.xml" << false << false << full;
    QTest::newRow("character XML cannot carry") << "words.xml" << true << false << unfit;
    QTest::newRow("character XML cannot carry, in place") << "words.xml" << true << true << unfit;
}

// The packet goes to the disk in blocks: a write that fails after some of them reached the
// temporary file, or the copy guarding an in-place rewrite, leaves the old file whole, no
// temporary file and no copy, and keeps no copy of a version another program wrote meanwhile.
void WriteBackTest::failureHalfWayLeavesTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(bool, unfitLast);
    QFETCH(bool, inPlace);
    QFETCH(QString, message);
    DictionaryFile file(name, FormRegistry::writeBackForm(name));
    QTemporaryDir recovery;
    ProgramFiles::setDirectory(recovery.path());
    // 100000 records span several blocks. This is what lets the limit below, or the bad last
    // record, stop the write after earlier blocks have already gone out.
    TableData table = generatedDictionary(100000);
    if (unfitLast)
        table.setText(table.idCount() - 1, 1, QStringLiteral("с\x01"));
    FileVersion opened = DataFile::versionOf(file.path);
    // One nanosecond off makes the file on disk differ from the caller's version, as after a
    // change by another program. The check at the end requires a failed write to leave this
    // version as it was.
    opened.modifiedNs -= 1; // as if another program had written the file since
    const FileVersion before = opened;
    std::optional<FolderPermissions> readOnly;
    if (inPlace)
        readOnly.emplace(file.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    {
        std::optional<FileSizeLimit> full;
        if (!unfitLast)
            full.emplace(rlim_t(3 * BlockOutput::kBlockSize / 2));
        QCOMPARE(errorOf([&] {
                     DataFile::write(
                         file.path,
                         [&](const BlockOutput::Sink &sink) {
                             FormRegistry::writeBackForm(name).write(table, sink);
                         },
                         &opened);
                 }),
                 QString(message).replace(QStringLiteral("%1"), file.path));
    }
    readOnly.reset();
    // The old bytes must be intact. Only the file itself may remain, with no temporary file and no
    // conflict copy, and the recovery folder must be empty.
    QCOMPARE(readFile(file.path), file.content);
    QCOMPARE(QDir(file.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    QCOMPARE(QDir(recovery.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(opened == before);
}

void WriteBackTest::vanishedDirectory()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("dict");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/words.db";
    writeFile(path, FormRegistry::binary().write(dictionary(kWords)));
    ClientDataSet set("Table1");
    set.setFileName(path);
    set.open();
    changeFirstRecord(set);
    // The folder disappears after the change is posted. Close then fails with ENOENT, but the set
    // stays active and still counts as changed, so recreating the folder lets the next close
    // write.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(errorOf([&] { set.close(); }),
             QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(path));
    QVERIFY(set.active());
    QVERIFY(set.changedSinceOpen());
    QVERIFY(QDir().mkdir(folder));
    set.close();
    QCOMPARE(FormRegistry::readPacket(readFile(path)).text(0, 1), QStringView(u"здание"));
}

void WriteBackTest::directoryIsAFile()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plain"), "x");
    const QString path = dir.filePath("plain/words.db");
    ClientDataSet set("Table1");
    set.setFileName(path);
    // A regular file stands where a folder of the path should be, so open fails with ENOTDIR.
    QCOMPARE(errorOf([&] { set.open(); }),
             QStringLiteral("Cannot open file \"%1\". Not a directory").arg(path));
    // openData loads the table without reading any file, while the file name stays set. Close
    // still targets the broken path until the name changes.
    set.openData(dictionary(kWords));
    changeFirstRecord(set);
    QCOMPARE(errorOf([&] { set.close(); }),
             QStringLiteral("Cannot create file \"%1\". Not a directory").arg(path));
    QVERIFY(set.active());
    set.setFileName(dir.filePath("words.db")); // taken at the next close
    set.close();
    QCOMPARE(deuOfFile(dir.filePath("words.db")).size(), 3);
}

void WriteBackTest::lockedFile()
{
    DictionaryFile file;
    // flock locks belong to an open file description, so this separate QFile blocks the set's own
    // attempts even within one process.
    QFile other(file.path); // another program holding the file locked for writing
    QVERIFY(other.open(QIODevice::ReadWrite));
    QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    // The expected text is the platform's own message for EWOULDBLOCK in the local encoding, as
    // the data set reports it.
    const QString busy = QString::fromLocal8Bit(std::strerror(EWOULDBLOCK));
    QCOMPARE(errorOf([&] { set.open(); }),
             QStringLiteral("Cannot open file \"%1\". %2").arg(file.path, busy));
    QVERIFY(!set.active());
    ::flock(other.handle(), LOCK_UN);
    set.open();
    changeFirstRecord(set);
    // Locking succeeds again after open, which shows the set holds no lock of its own between open
    // and close.
    QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    QCOMPARE(errorOf([&] { set.close(); }),
             QStringLiteral("Cannot create file \"%1\". %2").arg(file.path, busy));
    QVERIFY(set.active());
    // A close refused by the lock must leave the file's bytes exactly as they were.
    QCOMPARE(readFile(file.path), file.content);
    ::flock(other.handle(), LOCK_UN);
    set.close();
    QCOMPARE(FormRegistry::readPacket(readFile(file.path)).text(0, 1), QStringView(u"здание"));
}

void WriteBackTest::readOnlyTarget()
{
    DictionaryFile file;
    // The folder stays writable and only the file is owner-read-only. Close must still refuse with
    // EACCES and keep the old bytes.
    QFile::setPermissions(file.path, QFile::ReadOwner);
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    changeFirstRecord(set);
    QCOMPARE(errorOf([&] { set.close(); }),
             QStringLiteral("Cannot create file \"%1\". Permission denied").arg(file.path));
    QVERIFY(set.active());
    QCOMPARE(readFile(file.path), file.content);
}

void WriteBackTest::readOnlyDirectoryRewritesInPlace()
{
    DictionaryFile file;
    QTemporaryDir recovery;
    ProgramFiles::setDirectory(recovery.path());
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    changeFirstRecord(set);
    // Making the folder read-only after the change leaves no way to create a temporary file beside
    // the target. Close must then rewrite the file itself, guarded by a copy in the recovery
    // folder.
    const FolderPermissions readOnly(file.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    set.close();
    QCOMPARE(FormRegistry::readPacket(readFile(file.path)).text(0, 1), QStringView(u"здание"));
    // The copy that guarded the rewrite is gone once the file is whole.
    QCOMPARE(QDir(recovery.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void WriteBackTest::rewriteInPlaceWithoutRoomForACopyIsRefused()
{
    DictionaryFile file;
    QTemporaryDir recovery;
    ProgramFiles::setDirectory(recovery.path());
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    // 200 appended records make the new content exceed the size limit set below, so the guarding
    // copy cannot be written either.
    for (int i = 0; i < 200; ++i) {
        set.append();
        set.setValue(0, QStringLiteral("Wort%1").arg(i));
        set.post();
    }
    const FolderPermissions readOnly(file.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    {
        // No copy of the new content fits anywhere: the file is not touched.
        FileSizeLimit limit(rlim_t(file.content.size()));
        // The refusal reports the folder's EACCES, and neither the file nor the recovery folder
        // gains anything.
        QCOMPARE(errorOf([&] { set.close(); }),
                 QStringLiteral("Cannot create file \"%1\". Permission denied").arg(file.path));
    }
    QCOMPARE(readFile(file.path), file.content);
    QCOMPARE(QDir(recovery.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(set.active());
    // Once the limit's scope has ended, the same close writes all 203 records in place.
    set.close();
    QCOMPARE(deuOfFile(file.path).size(), 203);
}

void WriteBackTest::halfRewrittenFileIsCompletedFromItsCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("where");
    // Builds two forms times three positions of the change, six rows.
    for (const char *name : {"words.db", "words.xml"}) {
        QTest::addRow("%s, change at the start", name) << name << 0.0;
        QTest::addRow("%s, change in the middle", name) << name << 0.5;
        QTest::addRow("%s, change at the end", name) << name << 1.0;
    }
}

// A rewrite in place cut at any block leaves new bytes over old ones, which may parse. The
// marker it wrote first makes the next open complete it from the copy: every cut opens as
// the new table.
void WriteBackTest::halfRewrittenFileIsCompletedFromItsCopy()
{
    QFETCH(QString, name);
    QFETCH(double, where);
    const forms::FileForm &form = FormRegistry::writeBackForm(name);
    const int records = 100000;
    TableData table = generatedDictionary(records);
    const QByteArray old = form.write(table);
    // where picks the changed record: 0.0 gives 0, 0.5 gives 50000, and 1.0 gives 100000, which is
    // clamped to the last id, 99999.
    const RecordId changed = RecordId(std::min(records - 1, int(records * where)));
    // The longer text makes the new packet larger than the old one, so a splice taken from the old
    // file comes out short and needs the zero padding below.
    table.setText(changed, 1, QStringLiteral("ein längeres neues Wort"));
    const QByteArray now = form.write(table);
    QTemporaryDir dir;
    QTemporaryDir recovery;
    ProgramFiles::setDirectory(recovery.path());
    const QString path = dir.filePath(name);
    // The cut moves in steps of 1 MiB, from 0 (untouched old content) to the last whole MiB before
    // the end of the new content.
    for (qsizetype cut = 0; cut < now.size(); cut += qsizetype(1) << 20) {
        // The new size was reserved first: an old file that was shorter ends in zeros.
        QByteArray spliced = now.left(cut) + old.mid(cut);
        // When cut is within the old content, the splice has the old size and is short by exactly
        // the growth, so zeros fill it to the new size.
        if (spliced.size() < now.size())
            spliced.append(QByteArray(now.size() - spliced.size(), '\0'));
        writeFile(path, spliced);
        // The copy lives in the recovery folder under the words stem with the file's own suffix.
        // Every round rewrites both the file and the copy.
        const QString copy =
            recovery.filePath(QStringLiteral("words.recovered-1.") + QFileInfo(name).suffix());
        writeFile(copy, now);
        // The marker names the file, its copy and the new size. Open must finish the rewrite from
        // the copy, then remove both the copy and the marker, which the empty folder check shows.
        QVERIFY(RewriteMarker::write(path, copy, now.size()));
        ClientDataSet set("Table1");
        set.setFileName(path);
        set.open();
        QCOMPARE(set.data().liveCount(), RecordId(records));
        QCOMPARE(readFile(path), now);
        QCOMPARE(QDir(recovery.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

void WriteBackTest::halfRewrittenFileWithoutItsCopyIsRefused()
{
    DictionaryFile file;
    QTemporaryDir recovery;
    ProgramFiles::setDirectory(recovery.path());
    const QString copy = recovery.filePath("words.recovered-1.db");
    // The copy holds only 10 bytes while the marker claims the full size, so there is no whole
    // copy to complete the file from.
    writeFile(copy, file.content.left(10));
    QVERIFY(RewriteMarker::write(file.path, copy, file.content.size()));
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    QCOMPARE(errorOf([&] { set.open(); }),
             QStringLiteral("Cannot open file \"%1\". The file was left half rewritten, and no "
                            "whole copy of its new content is left")
                 .arg(file.path));
    QVERIFY(!set.active());
    // Open refuses, and the half-rewritten file is left untouched rather than patched from the
    // short copy.
    QCOMPARE(readFile(file.path), file.content);
}

void WriteBackTest::damagedFileNamesTheNewestRecoveryCopy()
{
    DictionaryFile file;
    QTemporaryDir recovery;
    ProgramFiles::setDirectory(recovery.path());
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    // The file is cut in half after the name is set, so the open below meets a checksum mismatch.
    writeFile(file.path, file.content.left(file.content.size() / 2));
    const QString damaged =
        QStringLiteral("The data packet is damaged: its checksum does not match");
    QCOMPARE(errorOf([&] { set.open(); }), damaged);
    // Of the two copies for words, the error must name the second one written, whose name also
    // sorts later. The copy for other is ignored even though its name sorts last of all.
    for (const char *name :
         {"words.recovered-20261210-100000.db", "words.recovered-20261211-090000.db",
          "other.recovered-20261212-100000.db"})
        writeFile(recovery.filePath(name), file.content);
    QCOMPARE(errorOf([&] { set.open(); }),
             damaged + QStringLiteral(". The newest recovery copy of this dictionary is \"%1\"")
                           .arg(recovery.filePath("words.recovered-20261211-090000.db")));
}

void WriteBackTest::leftoverTemporariesAreRemoved()
{
    DictionaryFile file;
    // Leftover temporaries are dot-prefixed siblings named after the target file. The one for
    // other.db belongs to another file and must be kept.
    const QString abandoned = file.dir.filePath(".words.db.Ab12Cd");
    const QString running = file.dir.filePath(".words.db.Xy34Zw");
    const QString unrelated = file.dir.filePath(".other.db.Ab12Cd");
    for (const QString &path : {abandoned, running, unrelated})
        writeFile(path, QByteArray(1000, 'x'));
    // Another write-back still holds its temporary file: it is left alone.
    QFile other(running);
    QVERIFY(other.open(QIODevice::ReadOnly));
    // flock needs no write access, so a read-only open can hold the lock that marks a write-back
    // still in progress.
    QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    // leftovers reports only the temporary of this file that no one holds locked.
    QCOMPARE(AtomicFile::leftovers(file.path), QStringList{abandoned});

    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    changeFirstRecord(set);
    set.close();
    QVERIFY(!QFile::exists(abandoned));
    QVERIFY(QFile::exists(running));
    QVERIFY(QFile::exists(unrelated));
}

void WriteBackTest::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    // Each row gives the link target of words.db and the error text open must report for it.
    QTest::newRow("FIFO") << "fifo"
                          << "Not a regular file";
    QTest::newRow("link to a device") << "/dev/zero"
                                      << "Not a regular file";
    QTest::newRow("directory") << "folder"
                               << "Is a directory";
}

void WriteBackTest::onlyRegularFilesAreRead()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600) == 0);
    QVERIFY(QDir().mkdir(dir.filePath("folder")));
    const QString path = dir.filePath("words.db");
    // words.db is made a symlink to the target. Without the check, a FIFO would block the read and
    // /dev/zero would never end.
    QVERIFY(QFile::link(target.startsWith('/') ? target : dir.filePath(target), path));
    ClientDataSet set("Table1");
    set.setFileName(path);
    QCOMPARE(errorOf([&] { set.open(); }),
             QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    QVERIFY(!set.active());
}

void WriteBackTest::hugeFileIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.db");
    QFile huge(path);
    // Sparse: it takes no room on the disk.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(DataFile::maximumSize + 1));
    huge.close();
    ClientDataSet set("Table1");
    set.setFileName(path);
    QCOMPARE(errorOf([&] { set.open(); }),
             QStringLiteral("Cannot open file \"%1\". File too large").arg(path));
}

void WriteBackTest::changeByAnotherProgramIsKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("binary") << "words.db";
    QTest::newRow("xml") << "words.xml";
}

void WriteBackTest::changeByAnotherProgramIsKept()
{
    QFETCH(QString, name);
    DictionaryFile file(name, FormRegistry::writeBackForm(name));
    ClientDataSet set("Table1");
    QStringList kept;
    // conflictKept carries the path of each conflict copy kept, which the test collects.
    connect(&set, &ClientDataSet::conflictKept, this, [&kept](const QString &c) { kept << c; });
    set.setFileName(file.path);
    set.open();
    // Another program replaces the file meanwhile.
    const QByteArray theirs = FormRegistry::writeBackForm(name).write(dictionary({"Tür=дверь"}));
    // The replacement happens after open, so the file's version no longer matches the one the set
    // read.
    QVERIFY(AtomicFile::write(file.path, theirs));
    changeFirstRecord(set);
    set.close();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QFileInfo(kept.first()).absolutePath(), file.dir.path());
    const QString stem = QFileInfo(name).completeBaseName();
    const QString suffix = QFileInfo(name).suffix();
    // The conflict copy sits beside the file, named after the stem with ".conflict-" and ending in
    // the file's own suffix, and holds the other program's bytes. The file itself gets the set's
    // three records.
    QVERIFY2(QFileInfo(kept.first()).fileName().startsWith(stem + ".conflict-") &&
                 kept.first().endsWith("." + suffix),
             qPrintable(kept.first()));
    QCOMPARE(readFile(kept.first()), theirs);
    QCOMPARE(deuOfFile(file.path), QStringList({"Haus", "Baum", "Apfel"}));

    // Written once, the file is ours again: the next write keeps no copy.
    set.open();
    changeFirstRecord(set);
    set.close();
    QCOMPARE(kept.size(), 1);
}

void WriteBackTest::conflictIsKeptOnceAcrossRetries()
{
    DictionaryFile file;
    ClientDataSet set("Table1");
    QStringList kept;
    connect(&set, &ClientDataSet::conflictKept, this, [&kept](const QString &c) { kept << c; });
    set.setFileName(file.path);
    set.open();
    // The file is replaced after open to create a conflict, and is then locked so that the first
    // close fails.
    QVERIFY(AtomicFile::write(file.path, FormRegistry::binary().write(dictionary({"Tür=дверь"}))));
    changeFirstRecord(set);
    QFile other(file.path);
    QVERIFY(other.open(QIODevice::ReadWrite));
    QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    QVERIFY(!errorOf([&] { set.close(); }).isEmpty());
    ::flock(other.handle(), LOCK_UN);
    set.close();
    // The retried close must neither signal nor keep a second copy of the same conflict: one
    // signal, and one words.conflict-* file.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QDir(file.dir.path()).entryList({"words.conflict-*"}, QDir::Files).size(), 1);
}

void WriteBackTest::unstorableTextIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString refused =
        QStringLiteral("Field 'Rus' cannot hold the character %1: the dictionary file cannot "
                       "store it");
    // Refused rows expect a message naming the U+ code point. Tab, line breaks and a valid
    // surrogate pair expect an empty message, which means accepted.
    QTest::newRow("control character") << QStringLiteral("до\x01м") << refused.arg("U+0001");
    QTest::newRow("NUL") << QString(QChar(0)) << refused.arg("U+0000");
    QTest::newRow("U+FFFE") << QStringLiteral("\uFFFE") << refused.arg("U+FFFE");
    QTest::newRow("U+FFFF") << QStringLiteral("дом\uFFFF") << refused.arg("U+FFFF");
    QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) << refused.arg("U+D83D");
    QTest::newRow("tab and line breaks") << QStringLiteral("a\tb\nc\rd") << QString();
    QTest::newRow("pair beyond the basic plane") << QStringLiteral("\U0001F600") << QString();
}

void WriteBackTest::unstorableTextIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    DictionaryFile file(QStringLiteral("words.xml"), FormRegistry::xml());
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    set.first();
    // The value goes into field 1 of the first record of an XML file.
    QCOMPARE(errorOf([&] { set.setValue(1, text); }), message);
    if (!message.isEmpty()) {
        // A refused value leaves the set in Browse, with no edit pending for close to write.
        QCOMPARE(set.state(), ClientDataSet::State::Browse);
        return;
    }
    set.post();
    set.close();
    // Accepted text must survive writing to the file and parsing it again unchanged.
    QCOMPARE(FormRegistry::readPacket(readFile(file.path)).text(0, 1), QStringView(text));
}

void WriteBackTest::integerKeepsItsSize_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("accepted");
    // Values sit at and just past the ends of the 16- and 32-bit ranges: 32767 is accepted and
    // 32768 refused, and -2147483649 is one below the lowest 32-bit value.
    QTest::newRow("i2 highest") << "i2" << qint64(32767) << true;
    QTest::newRow("i2 beyond") << "i2" << qint64(32768) << false;
    QTest::newRow("i2 lowest") << "i2" << qint64(-32768) << true;
    QTest::newRow("i4 beyond") << "i4" << qint64(-2147483649LL) << false;
    QTest::newRow("i4 highest") << "i4" << qint64(2147483647) << true;
    QTest::newRow("i8") << "i8" << (qint64(1) << 62) << true;
}

void WriteBackTest::integerKeepsItsSize()
{
    QFETCH(QString, type);
    QFETCH(qint64, value);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    for (const QString &name : {QStringLiteral("n.xml"), QStringLiteral("n.db")}) {
        const QString path = dir.filePath(name);
        // A minimal packet with one field Nr of the row's type and one row holding 1, converted
        // below to each file form.
        const QByteArray xml = QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                              "<FIELD attrname=\"Nr\" fieldtype=\"%1\"/>"
                                              "</FIELDS></METADATA><ROWDATA><ROW Nr=\"1\"/>"
                                              "</ROWDATA></DATAPACKET>")
                                   .arg(type)
                                   .toUtf8();
        writeFile(path, FormRegistry::writeBackForm(name).write(FormRegistry::readPacket(xml)));
        ClientDataSet set("Table1");
        set.setFileName(path);
        set.open();
        // post and close run either way. After a refusal the record must still hold 1 in the file.
        QCOMPARE(errorOf([&] { set.setValue(0, QString::number(value)); }).isEmpty(), accepted);
        set.post();
        set.close();
        const TableData back = FormRegistry::readPacket(readFile(path));
        // The field's type and integer width must name the same type string after the write, so an
        // i2 stays two bytes wide.
        QCOMPARE(forms::ValueText::typeName(back.fields()[0].type, back.fields()[0].integerBytes),
                 type);
        QCOMPARE(back.value(0, 0).toLongLong(), accepted ? value : 1);
    }
}

void WriteBackTest::permissionsAndLinksAreKept()
{
    DictionaryFile file;
    QVERIFY(
        QFile::setPermissions(file.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = file.dir.filePath("link.db");
    // The set is opened through the link. Close must write through it to the target, leaving the
    // link a link and keeping the target's mode.
    QVERIFY(QFile::link(file.path, link));
    ClientDataSet set("Table1");
    set.setFileName(link);
    set.open();
    changeFirstRecord(set);
    set.close();
    QVERIFY(QFileInfo(link).isSymLink());
    // Owner, group and others; the "user" bits only repeat the owner's for the test's user.
    QCOMPARE(QFile::permissions(file.path) & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(FormRegistry::readPacket(readFile(file.path)).text(0, 1), QStringView(u"здание"));
}

void WriteBackTest::ownerIsKept()
{
    if (!runsAsRoot())
        QSKIP("only root can give a file to another user");
    DictionaryFile file;
    // The file is handed to another uid and gid. Replacing the file must keep both on the new
    // file.
    QCOMPARE(::chown(QFile::encodeName(file.path).constData(), 65534, 65534), 0);
    ClientDataSet set("Table1");
    set.setFileName(file.path);
    set.open();
    changeFirstRecord(set);
    set.close();
    QCOMPARE(QFileInfo(file.path).ownerId(), 65534u);
    QCOMPARE(QFileInfo(file.path).groupId(), 65534u);
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(WriteBackTest)
#include "tst_writeback.moc"
