#include "JournalSteps.h"
#include "common/DictionaryFiles.h"
#include "dataset/Journal.h"
#include "dataset/forms/FormRegistry.h"
#include "system/BlockOutput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

using namespace sorvane;
using namespace sorvane::test;
using sorvane::forms::FormRegistry;

namespace {

constexpr int kRecords = 20000;
constexpr int kSteps = 3000;
constexpr int kRounds = 12;

void openDictionary(ClientDataSet &set)
{
    set.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
    set.setIndexName(QStringLiteral("indD"));
}

QByteArray written(const ClientDataSet &set)
{
    return BlockOutput::collect(set.content(FormRegistry::binary()));
}

/// The run the helper makes, made again in memory: what the table holds after n changes.
class Model {
public:
    Model(const TableData &table, quint32 seed) : m_random(seed)
    {
        openDictionary(m_set);
        m_set.openData(table);
    }
    QByteArray after(int steps)
    {
        while (m_made < steps)
            journalStep(m_set, m_random, ++m_made);
        return written(m_set);
    }

private:
    ClientDataSet m_set{QStringLiteral("Model")};
    QRandomGenerator m_random;
    int m_made = 0;
};

/// One helper process making changes; it reports each posted one.
class Editor {
public:
    Editor(const QString &dictionary, quint32 seed, const QString &stateHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(JOURNAL_HELPER),
                        {dictionary, QString::number(seed), QString::number(kSteps)});
        if (!m_process.waitForStarted())
            qFatal("the helper did not start");
    }
    bool waitUntilOpen()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return false;
        }
        return m_process.readLine() == "open\n";
    }
    /// Waits until the helper reported at least that many changes.
    bool waitUntilPosted(int changes)
    {
        while (posted() < changes) {
            if (!m_process.waitForReadyRead(60000))
                return false;
        }
        return true;
    }
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished();
    }
    /// The changes the helper said were posted.
    int posted()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            m_posted = line.toInt();
        }
        return m_posted;
    }

private:
    QProcess m_process;
    int m_posted = 0;
};

} // namespace

class JournalKillTest : public QObject {
    Q_OBJECT
private slots:
    void reopenHoldsThePostedChanges_data();
    void reopenHoldsThePostedChanges();
};

void JournalKillTest::reopenHoldsThePostedChanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("closedFolder");
    QTest::newRow("binary, journal beside") << "words.db" << false;
    QTest::newRow("xml, journal beside") << "words.xml" << false;
    QTest::newRow("binary, journal in the state directory") << "words.db" << true;
    QTest::newRow("xml, journal in the state directory") << "words.xml" << true;
}

// A kill at any moment, also in the middle of a journal append, loses no change whose post
// returned: the next open holds exactly the changes the helper reported, or one more (the
// kill came after the post returned and before the report).
void JournalKillTest::reopenHoldsThePostedChanges()
{
    QFETCH(QString, name);
    QFETCH(bool, closedFolder);
    QTemporaryDir dir;
    const QString folder = dir.filePath("dict");
    const QString stateHome = dir.filePath("state");
    QVERIFY(QDir().mkpath(folder));
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome));
    const auto unset = qScopeGuard([] { qunsetenv("XDG_STATE_HOME"); });
    const QString path = QDir(folder).filePath(name);
    const TableData original = generatedDictionary(kRecords);
    writeDictionaryFile(path, original, FormRegistry::writeBackForm(name));
    const QByteArray originalBytes = readFile(path);
    // A directory without write permission takes no journal, whoever runs the test.
    const auto closed = QFile::ReadOwner | QFile::ExeOwner;
    const auto reopen =
        qScopeGuard([&] { QFile::setPermissions(folder, closed | QFile::WriteOwner); });

    QRandomGenerator random(20261213);
    int exact = 0;
    int midway = 0;
    for (int round = 0; round < kRounds; ++round) {
        writeFile(path, originalBytes);
        QFile::remove(Journal::besidePath(path));
        QFile::remove(Journal::statePath(path));
        if (closedFolder)
            QVERIFY(QFile::setPermissions(folder, closed));
        const quint32 seed = 100 + quint32(round);
        Editor editor(path, seed, stateHome);
        QVERIFY(editor.waitUntilOpen());
        // The kill lands somewhere after the chosen change: in a post, an append, a report.
        QVERIFY(editor.waitUntilPosted(int(random.bounded(quint32(kSteps)))));
        QThread::usleep(random.bounded(200u));
        editor.kill();
        const int posted = editor.posted();
        midway += posted > 0 && posted < kSteps;
        if (closedFolder)
            QVERIFY(!QFile::exists(Journal::besidePath(path)));

        ClientDataSet reopened(QStringLiteral("Table1"));
        openDictionary(reopened);
        reopened.setFileName(path);
        reopened.open();
        const QByteArray found = written(reopened);
        Model model(original, seed);
        const QByteArray expected = model.after(posted);
        if (found == expected) {
            ++exact;
        } else {
            QVERIFY2(posted < kSteps && found == model.after(posted + 1),
                     qPrintable(QStringLiteral("round %1: the reopened table holds neither the "
                                               "%2 posted changes nor one more")
                                    .arg(round)
                                    .arg(posted)));
        }
        // The file itself is untouched until the write-back, which then holds them all.
        QCOMPARE(readFile(path), originalBytes);
        QFile::setPermissions(folder, closed | QFile::WriteOwner);
        reopened.close();
        QCOMPARE(Journal::find(path), QString());
        ClientDataSet check(QStringLiteral("Table1"));
        check.setFileName(path);
        check.open();
        QCOMPARE(written(check), found);
    }
    qInfo("%d of %d kills landed in the middle of the run; %d reopens held exactly the reported "
          "changes, the rest one more",
          midway, kRounds, exact);
    QVERIFY(midway > 0);
}

QTEST_GUILESS_MAIN(JournalKillTest)
#include "tst_journal_kill.moc"
