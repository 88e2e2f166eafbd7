#include "dataset/ClientDataSet.h"
#include "dataset/TableData.h"
#include "dataset/forms/packet/DataPacket.h"
#include "system/AtomicFile.h"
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
using namespace sorvane::packet;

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

QByteArray oldDictionary(PacketForm form)
{
    TableData table({{QStringLiteral("Deu"), FieldType::String, 20},
                     {QStringLiteral("Rus"), FieldType::String, 20}});
    for (RecordId i = 0; i < kRecords; ++i) {
        const RecordId id = table.appendRecord();
        table.setText(id, 0, QStringLiteral("Wort%1").arg(i));
        table.setText(id, 1, QStringLiteral("слово%1").arg(i));
    }
    return writePacket(table, form);
}

enum class Found { Old, New, Damaged };

// What a file holds: the old table, the new one (one record more, "Neu" last) or neither.
Found contentOf(const QByteArray &bytes)
{
    try {
        const TableData table = readPacket(bytes);
        if (table.liveCount() == kRecords)
            return Found::Old;
        if (table.liveCount() == kRecords + 1 && table.text(kRecords, 0) == u"Neu")
            return Found::New;
    } catch (const Error &) {
    }
    return Found::Damaged;
}

/// One helper process that writes the dictionary back.
class Writer {
public:
    explicit Writer(const QString &dictionary, const QString &recovery)
    {
        m_process.start(QStringLiteral(WRITEBACK_HELPER), {dictionary, recovery});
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

private:
    QProcess m_process;
};

} // namespace

class WriteBackKillTest : public QObject {
    Q_OBJECT
private slots:
    void interruptionLeavesOldNewOrCopy_data();
    void interruptionLeavesOldNewOrCopy();
};

void WriteBackKillTest::interruptionLeavesOldNewOrCopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("binary, new file renamed") << "words.db" << false;
    QTest::newRow("xml, new file renamed") << "words.xml" << false;
    QTest::newRow("binary, rewritten in place") << "words.db" << true;
    QTest::newRow("xml, rewritten in place") << "words.xml" << true;
}

void WriteBackKillTest::interruptionLeavesOldNewOrCopy()
{
    QFETCH(QString, name);
    QFETCH(bool, inPlace);
    QTemporaryDir dir;
    const QString folder = dir.filePath("dict");
    const QString recovery = dir.filePath("recovery");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(recovery));
    const QString path = QDir(folder).filePath(name);
    const QByteArray old = oldDictionary(formForFileName(name));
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
        Writer writer(path, recovery);
        QVERIFY(writer.waitUntilWriting());
        timer.start();
        QVERIFY2(writer.finish(), writer.errors().constData());
    }
    const qint64 writeNs = std::max<qint64>(timer.nsecsElapsed(), 1000000);
    QCOMPARE(contentOf(readFile(path)), Found::New);

    QRandomGenerator random(20261211);
    int interrupted = 0;
    int outcomes[3] = {};
    for (int round = 0; round < kRounds; ++round) {
        putFile(path, old);
        QDir(recovery).removeRecursively();
        QVERIFY(QDir().mkpath(recovery));
        Writer writer(path, recovery);
        QVERIFY(writer.waitUntilWriting());
        QThread::usleep(random.bounded(quint64(writeNs / 1000)));
        interrupted += writer.kill();

        const Found found = contentOf(readFile(path));
        ++outcomes[int(found)];
        if (found != Found::Damaged)
            continue;
        // The file is neither: the new content must be whole in a copy, which opening the
        // damaged file names.
        const QStringList copies = QDir(recovery).entryList(QDir::Files);
        QVERIFY2(!copies.isEmpty(),
                 qPrintable(QStringLiteral("round %1: nothing left").arg(round)));
        const QString copy = QDir(recovery).filePath(copies.first());
        QCOMPARE(contentOf(readFile(copy)), Found::New);
        ProgramFiles::setDirectory(recovery);
        const auto restore = qScopeGuard([] { ProgramFiles::setDirectory(QString()); });
        ClientDataSet set(QStringLiteral("Table1"));
        set.setFileName(path);
        try {
            set.open();
            QFAIL("the damaged file was read");
        } catch (const Error &e) {
            QVERIFY2(e.message().endsWith(QStringLiteral("\"%1\"").arg(copy)),
                     qPrintable(e.message()));
        }
    }
    qInfo("%d of %d kills landed while the helper was writing; the file was old %d times, new "
          "%d times, neither (a copy held the work) %d times",
          interrupted, kRounds, outcomes[0], outcomes[1], outcomes[2]);
    QVERIFY(interrupted > 0);

    // The next write-back that succeeds removes the temporary files the killed ones left.
    putFile(path, old);
    {
        Writer writer(path, recovery);
        QVERIFY(writer.waitUntilWriting());
        QVERIFY2(writer.finish(), writer.errors().constData());
    }
    QCOMPARE(contentOf(readFile(path)), Found::New);
    QCOMPARE(AtomicFile::leftovers(path), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

QTEST_GUILESS_MAIN(WriteBackKillTest)
#include "tst_writeback_kill.moc"
