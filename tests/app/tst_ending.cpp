#include "SorvaneFixture.h"
#include "dataset/Journal.h"
#include "widgets/DBGrid.h"
#include "widgets/EndRequests.h"

#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <csignal>

using namespace sorvane;
using namespace sorvane::test;

namespace {

const Pairs kWords = {"Apfel=яблоко", "Baum=дерево", "Haus=дом"};

/// The window over a dictionary, started as the program starts, the grid holding the focus.
struct EndingWindow {
    EndingWindow()
    {
        path = fixture.writeDictionary(QStringLiteral("words.db"), kWords);
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        window = fixture.start();
        window->activateWindow();
        window->DBGrid1->setFocus();
    }
    /// Typed into the current cell: the grid opens its editor on the first key, and the word
    /// is still in it, not posted.
    void type(const QString &latin) const
    {
        for (QChar c : latin)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    Pairs inFile() const { return wordPairsOf(readDictionaryFile(path)); }

    SorvaneFixture fixture;
    QString path;
    std::unique_ptr<TSorvane> window;
};

} // namespace

class EndingTest : public QObject {
    Q_OBJECT
private slots:
    void aWordStillInItsCellIsWrittenAtTheEnd_data();
    void aWordStillInItsCellIsWrittenAtTheEnd();
    void aRefusedPostKeepsTheWindowOpen();
    void anEmptyNewRecordIsDropped();
    void theOpenCommandPostsTheRecordFirst();
    void theSessionManagersSaveWritesAndKeepsTheWindow();
    void endSignalsCloseTheProgramInOrder_data();
    void endSignalsCloseTheProgramInOrder();
};

void EndingTest::aWordStillInItsCellIsWrittenAtTheEnd_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("close button") << "Button6";
    QTest::newRow("close box") << "close";
    QTest::newRow("SIGTERM") << "TERM";
    QTest::newRow("SIGHUP") << "HUP";
}

// Typing into a cell and ending the program at once loses nothing: the record is posted as a
// move to another row would post it.
void EndingTest::aWordStillInItsCellIsWrittenAtTheEnd()
{
    QFETCH(QString, end);
    EndingWindow w;
    EndRequests requests;
    connect(&requests, &EndRequests::requested, w.window.get(), &QWidget::close);
    QTRY_VERIFY(w.window->DBGrid1->hasFocus());
    QTest::keyClick(w.window->DBGrid1, Qt::Key_Right);
    w.type("Obst");
    QCOMPARE(w.window->Table1->state(), ClientDataSet::State::Edit);
    if (end == "Button6")
        QTest::mouseClick(w.window->Button6, Qt::LeftButton);
    else if (end == "close")
        w.window->close();
    else
        ::raise(end == "TERM" ? SIGTERM : SIGHUP);
    QTRY_VERIFY(!w.window->isVisible());
    QCOMPARE(w.inFile(), Pairs({"Apfel=Obst", "Baum=дерево", "Haus=дом"}));
    QVERIFY(w.fixture.readSettings().contains(QStringLiteral("WT=") + w.path));
}

void EndingTest::aRefusedPostKeepsTheWindowOpen()
{
    EndingWindow w;
    QTRY_VERIFY(w.window->DBGrid1->hasFocus());
    w.type("Baum");
    auto shown = captureMessages(1);
    QTest::mouseClick(w.window->Button6, Qt::LeftButton);
    QTRY_COMPARE(shown->size(), 1);
    QVERIFY2(shown->first().contains(QStringLiteral("Key violation")), qPrintable(shown->first()));
    QVERIFY(w.window->isVisible());
    QCOMPARE(w.window->Table1->state(), ClientDataSet::State::Edit);
    QCOMPARE(w.window->Table1->text(0), QStringLiteral("Baum"));
    QCOMPARE(w.inFile(), kWords);
    // Mended, the next close writes it.
    w.window->Table1->setValue(0, QStringLiteral("Birne"));
    w.window->close();
    QVERIFY(!w.window->isVisible());
    QCOMPARE(w.inFile(), Pairs({"Birne=яблоко", "Baum=дерево", "Haus=дом"}));
}

void EndingTest::anEmptyNewRecordIsDropped()
{
    EndingWindow w;
    QTRY_VERIFY(w.window->DBGrid1->hasFocus());
    const QByteArray before = readFile(w.path);
    QTest::keyClick(w.window->DBGrid1, Qt::Key_Insert);
    QCOMPARE(w.window->Table1->state(), ClientDataSet::State::Insert);
    w.window->close();
    QVERIFY(!w.window->isVisible());
    QCOMPARE(readFile(w.path), before);
}

void EndingTest::theOpenCommandPostsTheRecordFirst()
{
    EndingWindow w;
    QTRY_VERIFY(w.window->DBGrid1->hasFocus());
    QTest::keyClick(w.window->DBGrid1, Qt::Key_Right);
    w.type("Obst");
    answerNextModal([](QWidget *dialog) { qobject_cast<QFileDialog *>(dialog)->reject(); });
    QTest::mouseClick(w.window->Button1, Qt::LeftButton);
    QTRY_COMPARE(w.window->Table1->state(), ClientDataSet::State::Browse);
    QCOMPARE(w.inFile(), Pairs({"Apfel=Obst", "Baum=дерево", "Haus=дом"}));
    QCOMPARE(w.window->Table1->textAt(0, 1), QStringLiteral("Obst"));
}

void EndingTest::theSessionManagersSaveWritesAndKeepsTheWindow()
{
    EndingWindow w;
    QTRY_VERIFY(w.window->DBGrid1->hasFocus());
    QTest::keyClick(w.window->DBGrid1, Qt::Key_Right);
    w.type("Obst");
    w.window->saveForSession();
    QCOMPARE(w.inFile(), Pairs({"Apfel=Obst", "Baum=дерево", "Haus=дом"}));
    QVERIFY(w.fixture.readSettings().contains(QStringLiteral("WT=") + w.path));
    QCOMPARE(Journal::find(w.path), QString());
    QVERIFY(w.window->isVisible());
    // The logout was cancelled: the work goes on, and an undo after the save is written too.
    QVERIFY(w.window->Table1->canUndo());
    w.window->Table1->undo();
    w.window->close();
    QCOMPARE(w.inFile(), kWords);
}

void EndingTest::endSignalsCloseTheProgramInOrder_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The program itself, sent a signal as a logout or a shutdown sends it: it ends as its close
// button ends it, with the settings written.
void EndingTest::endSignalsCloseTheProgramInOrder()
{
    QFETCH(int, signalNumber);
    SorvaneFixture fixture;
    // A copy of the program in a folder of its own keeps its settings there.
    const QString program = fixture.path(QStringLiteral("sorvane"));
    QVERIFY(QFile::copy(QStringLiteral(SORVANE_PROGRAM), program));
    const QString path = fixture.writeDictionary(QStringLiteral("words.xml"), kWords);
    const QString settings = fixture.path(QStringLiteral("CFG.ini"));
    TextFile::write(settings, QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
    // A journal left by a run that was killed: the program replays it and writes it back.
    {
        ClientDataSet set(QStringLiteral("Table1"));
        set.setFileName(path);
        set.open();
        set.last();
        set.setValue(1, QStringLiteral("здание"));
        set.post();
        set.setFileName(QString());
        set.close();
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, {});
    QVERIFY(process.waitForStarted());
    // The window is up once the journal's message is shown.
    QTest::qWait(3000);
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QFile(settings).open(QIODevice::ReadOnly));
    QVERIFY(TextFile::decode(readFile(settings)).contains(QStringLiteral("CountStart=1")));
    QCOMPARE(wordPairsOf(readDictionaryFile(path)),
             Pairs({"Apfel=яблоко", "Baum=дерево", "Haus=здание"}));
    QCOMPARE(Journal::find(path), QString());
}

QTEST_MAIN(EndingTest)
#include "tst_ending.moc"
