#include "dataset/ClientDataSet.h"
#include "dataset/Journal.h"
#include "dataset/TableData.h"
#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"
#include "system/BlockOutput.h"
#include "system/Error.h"
#include "system/ProgramFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

using namespace sorvane;
using sorvane::forms::FormRegistry;

namespace {

constexpr RecordId kRecords = 60000;
constexpr int kRounds = 15;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray oldDictionary(const forms::FileForm &form)
{
    TableData table({{QStringLiteral("Deu"), FieldType::String, 20},
                     {QStringLiteral("Rus"), FieldType::String, 20}});
    for (RecordId i = 0; i < kRecords; ++i) {
        const RecordId id = table.appendRecord();
        table.setText(id, 0, QStringLiteral("Wort%1").arg(i));
        table.setText(id, 1, QStringLiteral("слово%1").arg(i));
    }
    return form.write(table);
}

enum class Found { Old, New, Damaged };

// What the opens of a round left for the next: a journal the open kept, a recovered copy that
// a stale journal (a kill between the rename and its removal) was replayed into.
void forgetEarlierRounds(const QString &folder, const QString &path)
{
    QFile::remove(Journal::besidePath(path));
    QFile::remove(Journal::statePath(path));
    for (const QString &copy : QDir(folder).entryList({QStringLiteral("words.recovered-*")}))
        QFile::remove(QDir(folder).filePath(copy));
}

// What a table holds: the old one, the new one (one record more, "Neu" last; or with the
// change at the start, the first record's Rus "neu") or neither.
Found contentOf(const TableData &table)
{
    const bool startChanged = table.liveCount() > 0 && table.text(0, 1) == u"neu";
    if (table.liveCount() == kRecords && !startChanged && table.text(0, 1) == u"слово0")
        return Found::Old;
    if (table.liveCount() == kRecords + 1 && table.text(kRecords, 0) == u"Neu" && !startChanged)
        return Found::New;
    if (table.liveCount() == kRecords && startChanged &&
        table.text(kRecords - 1, 1) == QStringLiteral("слово%1").arg(kRecords - 1))
        return Found::New;
    return Found::Damaged;
}

Found contentOf(const QByteArray &bytes)
{
    try {
        return contentOf(FormRegistry::readPacket(bytes));
    } catch (const Error &) {
    }
    return Found::Damaged;
}

/// One helper process that writes the dictionary back.
class Writer {
public:
    explicit Writer(const QString &dictionary, const QString &recovery, bool atStart = false,
                    bool waitForGo = false)
    {
        QStringList arguments{dictionary, recovery};
        if (atStart)
            arguments << QStringLiteral("start");
        if (waitForGo)
            arguments << QStringLiteral("wait");
        m_process.start(QStringLiteral(WRITEBACK_HELPER), arguments);
        if (!m_process.waitForStarted())
            qFatal("the helper did not start");
    }
    /// Waits until the helper starts its write-back.
    bool waitUntilWriting()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return false;
        }
        return m_process.readLine() == "writing\n";
    }
    /// True when the kill found the helper still running.
    bool kill()
    {
        const bool running = m_process.state() == QProcess::Running &&
                             ::kill(pid_t(m_process.processId()), SIGKILL) == 0;
        m_process.waitForFinished();
        return running && m_process.exitStatus() == QProcess::CrashExit;
    }
    bool finish()
    {
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    QByteArray errors() { return m_process.readAllStandardError(); }
    /// Lets a helper started to wait write back now.
    void go()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten();
    }

private:
    QProcess m_process;
};

/// The folders of a kill test in a temporary directory: the dictionary's own, the recovery
/// copies', and the state directory a journal may go to, set for the test's lifetime.
struct KillFolders {
    explicit KillFolders(const QString &name)
        : folder(dir.filePath("dict")), recovery(dir.filePath("recovery")),
          path(QDir(folder).filePath(name))
    {
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
    }
    ~KillFolders() { qunsetenv("XDG_STATE_HOME"); }
    KillFolders(const KillFolders &) = delete;
    KillFolders &operator=(const KillFolders &) = delete;

    bool made() const { return QDir().mkpath(folder) && QDir().mkpath(recovery); }

    QTemporaryDir dir;
    const QString folder;
    const QString recovery;
    const QString path;
};

} // namespace

class WriteBackKillTest : public QObject {
    Q_OBJECT
private slots:
    void interruptionLeavesOldNewOrCopy_data();
    void interruptionLeavesOldNewOrCopy();
    void twoWriteBacksAtOnceKeepAConflictCopy_data();
    void twoWriteBacksAtOnceKeepAConflictCopy();
};

void WriteBackKillTest::interruptionLeavesOldNewOrCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("atStart");
    QTest::newRow("binary, new file renamed") << "words.db" << false << false;
    QTest::newRow("xml, new file renamed") << "words.xml" << false << false;
    QTest::newRow("binary, rewritten in place") << "words.db" << true << false;
    QTest::newRow("xml, rewritten in place") << "words.xml" << true << false;
    // New blocks over old ones near the start of the file could still parse as a table.
    QTest::newRow("binary, rewritten in place, change at the start") << "words.db" << true << true;
    QTest::newRow("xml, rewritten in place, change at the start") << "words.xml" << true << true;
}

void WriteBackKillTest::interruptionLeavesOldNewOrCopy()
{
    QFETCH(QString, name);
    QFETCH(bool, inPlace);
    QFETCH(bool, atStart);
    const KillFolders folders(name);
    QVERIFY(folders.made());
    const QString &folder = folders.folder;
    const QString &recovery = folders.recovery;
    const QString &path = folders.path;
    const QByteArray old = oldDictionary(FormRegistry::writeBackForm(name));
    putFile(path, old);
    // A directory without write permission takes no new file, whoever runs the test.
    const auto closedFolder = QFile::ReadOwner | QFile::ExeOwner;
    if (inPlace)
        QVERIFY(QFile::setPermissions(folder, closedFolder));
    const auto reopen =
        qScopeGuard([&] { QFile::setPermissions(folder, closedFolder | QFile::WriteOwner); });

    // A whole write-back first: how long it takes bounds the moments to kill it at.
    QElapsedTimer timer;
    {
        Writer writer(path, recovery, atStart);
        QVERIFY(writer.waitUntilWriting());
        timer.start();
        QVERIFY2(writer.finish(), writer.errors().constData());
    }
    const qint64 writeNs = std::max<qint64>(timer.nsecsElapsed(), 1000000);
    QCOMPARE(contentOf(readFile(path)), Found::New);

    QRandomGenerator random(20261211);
    int interrupted = 0;
    int outcomes[3] = {};
    int completed[2] = {};
    int refused = 0;
    // The first write-back may take longer than the later ones (a loaded machine, cold
    // caches): a kill that came too late shortens the span the next one is drawn from, and a
    // run whose kills all came too late goes on for more rounds.
    quint64 span = quint64(writeNs / 1000);
    int round = 0;
    for (; round < kRounds || (interrupted == 0 && round < 4 * kRounds); ++round) {
        putFile(path, old);
        forgetEarlierRounds(folder, path);
        QDir(recovery).removeRecursively();
        QVERIFY(QDir().mkpath(recovery));
        Writer writer(path, recovery, atStart);
        QVERIFY(writer.waitUntilWriting());
        // In place, the file itself is rewritten in the second half of the write, after the
        // copy that guards it: the kills go there.
        QThread::usleep(inPlace ? span / 2 + random.bounded(span / 2) : random.bounded(span));
        const bool landed = writer.kill();
        interrupted += landed;
        if (!landed)
            span = std::max<quint64>(span / 2, 200);

        const Found found = contentOf(readFile(path));
        ++outcomes[int(found)];
        // The next open reads the old or the new table: a half rewritten file is completed
        // from its copy, or refused with the copy named; never read as it is.
        ProgramFiles::setDirectory(recovery);
        const auto restore = qScopeGuard([] { ProgramFiles::setDirectory(QString()); });
        ClientDataSet set(QStringLiteral("Table1"));
        set.setFileName(path);
        try {
            set.open();
            const Found opened = contentOf(FormRegistry::readPacket(
                BlockOutput::collect(set.content(FormRegistry::writeBackForm(name)))));
            // The change was posted before the write-back began: an old file gets it back
            // from the journal.
            QVERIFY2(opened == Found::New,
                     qPrintable(QStringLiteral("round %1: the file was %2, the open read %3")
                                    .arg(round)
                                    .arg(int(found))
                                    .arg(int(opened))));
            ++completed[found == Found::Damaged];
        } catch (const Error &e) {
            QVERIFY2(found == Found::Damaged, qPrintable(e.message()));
            const QStringList copies = QDir(recovery).entryList(QDir::Files);
            QVERIFY2(!copies.isEmpty(),
                     qPrintable(QStringLiteral("round %1: nothing left").arg(round)));
            const QString copy = QDir(recovery).filePath(copies.first());
            QCOMPARE(contentOf(readFile(copy)), Found::New);
            QVERIFY2(e.message().contains(QStringLiteral("\"%1\"").arg(copy)),
                     qPrintable(e.message()));
            ++refused;
        }
        set.setFileName(QString());
        set.close();
    }
    qInfo("%d of %d kills landed while the helper was writing; the file was old %d times, new "
          "%d times, half rewritten %d times; the open read it as it was %d times, completed "
          "the rewrite %d times, refused it naming the copy %d times",
          interrupted, round, outcomes[0], outcomes[1], outcomes[2], completed[0], completed[1],
          refused);
    QVERIFY(interrupted > 0);

    // The next write-back that succeeds removes the temporary files the killed ones left.
    putFile(path, old);
    forgetEarlierRounds(folder, path);
    {
        Writer writer(path, recovery, atStart);
        QVERIFY(writer.waitUntilWriting());
        QVERIFY2(writer.finish(), writer.errors().constData());
    }
    QCOMPARE(contentOf(readFile(path)), Found::New);
    QCOMPARE(AtomicFile::leftovers(path), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    // Partial copies that killed rewrites left are gone too.
    QVERIFY2(QDir(recovery).entryList(QDir::Files | QDir::Hidden).isEmpty(),
             qPrintable(QDir(recovery).entryList(QDir::Files | QDir::Hidden).join(", ")));
}

void WriteBackKillTest::twoWriteBacksAtOnceKeepAConflictCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("binary") << "words.db";
    QTest::newRow("xml") << "words.xml";
}

// Two windows on one dictionary closed at the same moment end as they do one after the other:
// the file of one, and the other's version kept as a conflict copy; never a failure.
void WriteBackKillTest::twoWriteBacksAtOnceKeepAConflictCopy()
{
    QFETCH(QString, name);
    const KillFolders folders(name);
    QVERIFY(folders.made());
    const QString &folder = folders.folder;
    const QString &recovery = folders.recovery;
    const QString &path = folders.path;
    const QByteArray old = oldDictionary(FormRegistry::writeBackForm(name));
    for (int round = 0; round < 5; ++round) {
        putFile(path, old);
        for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (entry != name)
                QFile::remove(QDir(folder).filePath(entry));
        }
        Writer first(path, recovery, false, true);
        Writer second(path, recovery, false, true);
        QVERIFY(first.waitUntilWriting() && second.waitUntilWriting());
        first.go();
        second.go();
        QVERIFY2(first.finish(), first.errors().constData());
        QVERIFY2(second.finish(), second.errors().constData());
        QCOMPARE(contentOf(readFile(path)), Found::New);
        const QStringList copies =
            QDir(folder).entryList({QStringLiteral("words.conflict-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(contentOf(readFile(QDir(folder).filePath(copies.first()))), Found::New);
        QCOMPARE(QDir(recovery).entryList(QDir::Files), QStringList());
    }
}

QTEST_GUILESS_MAIN(WriteBackKillTest)
#include "tst_writeback_kill.moc"
