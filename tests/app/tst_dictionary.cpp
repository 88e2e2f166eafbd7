/*
 * Drives the dictionary window end to end through its open button, its grid and its close, and
 * checks what reaches the screen and the disk. Each test builds a fresh SorvaneFixture, writes
 * dictionary and settings files into its directory, and starts the window from them. Modal dialogs
 * are answered by handlers queued with answerNextModal or captureMessages before the action that
 * raises them, and the shown text is checked afterwards. Tests on closing inspect the dictionary
 * file, recovery copies and conflict copies that the write-back leaves behind.
 */
#include "SorvaneFixture.h"
#include "common/FileSizeLimit.h"

#include "widgets/DBGrid.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <sys/stat.h>

using namespace sorvane;
using namespace sorvane::test;
using sorvane::forms::FormRegistry;

namespace {

// The file order (Haus, Baum, Dorf) differs from German alphabetical order (Baum, Dorf, Haus), so
// a test can tell whether the grid shows the file order or the indexed order.
const Pairs kWords = {{QStringLiteral("Haus"), QStringLiteral("дом")},
                      {QStringLiteral("Baum"), QStringLiteral("дерево")},
                      {QStringLiteral("Dorf"), QStringLiteral("деревня")}};

// Answers the open dialog with a file, or cancels it when the path is empty; then captures
// the text of the message box that follows, if any.
std::shared_ptr<QString> answerOpenDialog(const QString &path)
{
    // The sentinel stays unchanged when no message box follows; some tests only check that it was
    // replaced. The string is shared because the handler fills it later, while the caller's click
    // runs the dialog.
    auto message = std::make_shared<QString>(QStringLiteral("<no box>"));
    // Callers set this up before clicking the open button, so the handler is waiting when the
    // modal file dialog appears.
    answerNextModal([path, message](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Any other modal widget is closed without an answer, and no message box is captured, so
        // the result keeps its sentinel.
        if (!dialog) {
            modal->close();
            return;
        }
        // A rejected dialog still leads to a message box; the cancel test expects the
        // missing-packet message.
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            // Typed into the name box, as a user would; the dialog lets a missing file through.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog *>(dialog)->accept(); // the file dialog's own accept()
        }
        // Only now, with the dialog hidden, can the next modal widget be the message box.
        answerNextModal([message](QWidget *next) {
            auto *box = qobject_cast<QMessageBox *>(next);
            *message = box ? box->text() : QStringLiteral("<not a message box>");
            next->close();
        });
    });
    return message;
}

// The one recovery or conflict copy in the program's directory whose name matches.
TableData onlyCopy(const SorvaneFixture &fixture, const QString &pattern)
{
    // fixture.path with an empty name gives the fixture's directory itself, where the recovery and
    // conflict copies are written.
    const QStringList copies = QDir(fixture.path(QString())).entryList({pattern}, QDir::Files);
    // No match or several matches abort the whole test run rather than failing only the current
    // test.
    if (copies.size() != 1)
        qFatal("%lld copies match %s", qlonglong(copies.size()), qPrintable(pattern));
    QFile copy(fixture.path(copies.first()));
    copy.open(QIODevice::ReadOnly);
    // The packet is read without naming a form, because the copies are either XML or binary.
    return FormRegistry::readPacket(copy.readAll());
}

} // namespace

// The dictionary in the window: opening, the count text, editing and writing it back.
class TestDictionary : public QObject {
    Q_OBJECT

private slots:
    // Cancelling the dialog leaves the table closed and the count panel empty.
    void openCancelledWithoutAFile()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        auto message = answerOpenDialog(QString());
        window->Button1->click();
        QTRY_COMPARE(*message, QStringLiteral("Table1: Missing data provider or data packet."));
        QVERIFY(!window->Table1->active());
        QCOMPARE(SorvaneFixture::panelText(*window, 0), QString());
    }

    // The file type box offers the data packet forms the program reads and writes back.
    void openDialogOffersTheDataFileForms()
    {
        // The file-type combo is found by object name, so the check works only when the file
        // dialog is a Qt widget dialog.
        SorvaneFixture fixture;
        auto window = fixture.start();
        QStringList offered;
        QString selected;
        answerNextModal([&](QWidget *modal) {
            // If the combo cannot be found, offered stays empty and the comparison below fails.
            auto *types = modal->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; types && i < types->count(); ++i)
                offered << types->itemText(i);
            selected = types ? types->currentText() : QString();
            static_cast<QDialog *>(modal)->reject();
            // Rejecting the dialog is followed by the program's message box; this second handler
            // closes it.
            answerNextModal([](QWidget *next) { next->close(); });
        });
        window->Button1->click();
        // The first form in the list is also the one selected, as the next check shows.
        QTRY_COMPARE(offered, QStringList({"*.db", "*.xml", "*.dbf"}));
        QCOMPARE(selected, QStringLiteral("*.db"));
    }

    // The two rows differ only in whether a file exists: a null content writes nothing, while
    // QByteArray("") is non-null and creates a zero-byte file. Both end in the same message.
    void openErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file")
            << "missing.db" << QByteArray() << "Table1: Missing data provider or data packet.";
        QTest::newRow("zero bytes")
            << "empty.db" << QByteArray("") << "Table1: Missing data provider or data packet.";
    }
    void openErrors()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        SorvaneFixture fixture;
        const QString path = fixture.path(file);
        // Only a null content skips writing, which is how the missing-file row leaves no file
        // behind.
        if (!content.isNull())
            QVERIFY(AtomicFile::write(path, content));
        auto window = fixture.start();
        auto shown = answerOpenDialog(path);
        window->Button1->click();
        QTRY_COMPARE(*shown, message);
        QVERIFY(!window->Table1->active());
        // The table takes the chosen name even though the open failed.
        QCOMPARE(window->Table1->fileName(), path);
    }

    // A file that exists but is not a packet gets its own message, not the missing-packet one
    // prefixed by the table name, and the file's bytes are left as they were.
    void openADamagedFileNamesTheProblem()
    {
        SorvaneFixture fixture;
        const QString path = fixture.path(QStringLiteral("words.dbf"));
        QVERIFY(AtomicFile::write(path, QByteArray("dBASE III table, not a dictionary")));
        auto window = fixture.start();
        auto shown = answerOpenDialog(path);
        window->Button1->click();
        QTRY_VERIFY(*shown != QStringLiteral("<no box>"));
        // This excludes only the missing-packet message; the exact wording of the damage message
        // is not pinned.
        QVERIFY(!shown->startsWith(QStringLiteral("Table1:")));
        QVERIFY(!window->Table1->active());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("dBASE III table, not a dictionary"));
    }

    // Unlike a dictionary opened at start, one opened through the dialog keeps its file order and
    // stands on its first record. The panel shows the count of 3, and column 1 is headed Rus.
    void openShowsTheFileOrderAndTheCount()
    {
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.xml"), kWords);
        auto window = fixture.start();
        answerOpenDialog(path);
        window->Button1->click();
        QTRY_VERIFY(window->Table1->active());
        QCOMPARE(
            deuColumn(*window->Table1),
            QStringList({QStringLiteral("Haus"), QStringLiteral("Baum"), QStringLiteral("Dorf")}));
        QCOMPARE(window->Table1->recNo(), 1);
        QCOMPARE(SorvaneFixture::panelText(*window, 0),
                 QStringLiteral("Количество записей равно 3"));
        QCOMPARE(window->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Rus"));
    }

    // The open command brings the columns anew and keeps the widths they had; the first
    // columns of a run that started without a dictionary have the grid's default width.
    void theOpenCommandKeepsTheColumnWidths_data()
    {
        // Without a remembered dictionary, the window starts with no columns at all.
        QTest::addColumn<bool>("remembered");       // a dictionary was opened at start
        QTest::addColumn<QList<int>>("userWidths"); // set by the user before, when not empty
        QTest::newRow("the widths set at start") << true << QList<int>();
        QTest::newRow("widths the user dragged") << true << QList<int>{150, 90};
        QTest::newRow("no columns before: the default widths") << false << QList<int>();
    }
    void theOpenCommandKeepsTheColumnWidths()
    {
        QFETCH(bool, remembered);
        QFETCH(QList<int>, userWidths);
        SorvaneFixture fixture;
        const QString first = fixture.writeDictionary(QStringLiteral("first.db"), kWords);
        const QString other = fixture.writeDictionary(QStringLiteral("other.xml"), kWords);
        if (remembered)
            fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(first));
        auto window = fixture.start();
        DBGrid &grid = *window->DBGrid1;
        for (int column = 0; column < userWidths.size(); ++column)
            grid.horizontalHeader()->resizeSection(grid.columnField(column), userWidths[column]);
        const int defaultWidth = grid.horizontalHeader()->defaultSectionSize();
        // With FormWidth=800, as in the start test, this is 800 / 2 - 35 = 365 for each column.
        const int startWidth = window->width() / 2 - 35;
        const QList<int> before = {grid.columnWidth(0), grid.columnWidth(1)};
        const QList<int> startWidths = {startWidth, startWidth};
        const QList<int> defaultWidths = {defaultWidth, defaultWidth};
        // This is checked only when a dictionary was open at start, since otherwise there are no
        // columns to measure.
        if (remembered)
            QCOMPARE(before, userWidths.isEmpty() ? startWidths : userWidths);
        answerOpenDialog(other);
        window->Button1->click();
        QTRY_VERIFY(window->Table1->active());
        QCOMPARE(window->Table1->fileName(), other);
        const QList<int> after = {grid.columnWidth(0), grid.columnWidth(1)};
        // The widths taken before the open carry over to the new file's columns. Columns that did
        // not exist before get the header's default section size.
        QCOMPARE(after, remembered ? before : defaultWidths);
    }

    // Posting a new record raises the panel count from 3 to 4. Deleting a record lowers
    // recordCount to 3 but leaves the panel at 4, so only post refreshes the text.
    void postUpdatesTheCountDeleteDoesNot()
    {
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.db"), kWords);
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto window = fixture.start();
        ClientDataSet &table = *window->Table1;
        QCOMPARE(SorvaneFixture::panelText(*window, 0),
                 QStringLiteral("Количество записей равно 3"));
        table.append();
        table.setValue(0, QStringLiteral("Zug"));
        table.setValue(1, QStringLiteral("поезд"));
        table.post();
        QCOMPARE(SorvaneFixture::panelText(*window, 0),
                 QStringLiteral("Количество записей равно 4"));
        table.deleteRecord();
        QCOMPARE(table.recordCount(), 3);
        QCOMPARE(SorvaneFixture::panelText(*window, 0),
                 QStringLiteral("Количество записей равно 4"));
    }

    // A dictionary named under WT in [TABLE] opens at start with the indD index, so it shows
    // German order and stands on the first record. FormWidth=800 gives each column 800 / 2 - 35 =
    // 365.
    void startReopensTheRememberedDictionaryInGermanOrder()
    {
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.db"), kWords);
        fixture.writeSettings(
            QStringLiteral("[TABLE]\r\nWT=%1\r\n[MAIN]\r\nFormWidth=800\r\n").arg(path));
        auto window = fixture.start();
        QVERIFY(window->Table1->active());
        QCOMPARE(window->Table1->indexName(), QStringLiteral("indD"));
        QCOMPARE(
            deuColumn(*window->Table1),
            QStringList({QStringLiteral("Baum"), QStringLiteral("Dorf"), QStringLiteral("Haus")}));
        QCOMPARE(window->Table1->recNo(), 1);
        QCOMPARE(window->DBGrid1->columnWidth(0), 365);
        QCOMPARE(window->DBGrid1->columnWidth(1), 365);
    }

    // The message capture is set before start because the failed read reports during start. The
    // window still shows, with the table closed and the count panel empty.
    void aRememberedFileThatCannotBeReadStillShowsTheWindow()
    {
        SorvaneFixture fixture;
        const QString path = fixture.path(QStringLiteral("broken.db"));
        QVERIFY(AtomicFile::write(path, QByteArray("garbage")));
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto shown = captureNextMessage();
        auto window = fixture.start();
        QVERIFY(*shown != QStringLiteral("<no box>"));
        QVERIFY(window->isVisible());
        QVERIFY(!window->Table1->active());
        QCOMPARE(SorvaneFixture::panelText(*window, 0), QString());
    }

    // The extension alone picks the form written back, without regard to case: .xml gives XML,
    // while both .db and .dbf give binary.
    void writeBackAtTheEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("formName");
        QTest::newRow("xml") << "words.xml" << QStringLiteral("xml");
        QTest::newRow("XML in capitals") << "WORDS.XML" << QStringLiteral("xml");
        QTest::newRow("db") << "words.db" << QStringLiteral("binary");
        QTest::newRow("dbf") << "words.dbf" << QStringLiteral("binary");
    }
    // The dictionary is rewritten in the opposite form before the run. A file then coming back in
    // the expected form shows that the name, not the existing content, decided it.
    void writeBackAtTheEnd()
    {
        QFETCH(QString, file);
        QFETCH(QString, formName);
        const forms::FileForm &form = FormRegistry::byName(formName);
        SorvaneFixture fixture;
        // Written in the other form first: the name decides the form written back.
        const QString path = fixture.writeDictionary(file, kWords);
        {
            TableData other = FormRegistry::readPacket([&] {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }());
            const forms::FileForm &otherForm =
                &form == &FormRegistry::xml() ? FormRegistry::binary() : FormRegistry::xml();
            QVERIFY(AtomicFile::write(path, otherForm.write(other)));
        }
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        {
            // The window lives only in this block; the file is read after the window has been
            // closed.
            auto window = fixture.start();
            window->Table1->edit();
            window->Table1->setValue(1, QStringLiteral("здание"));
            window->Table1->post();
            window->close();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(FormRegistry::packetForm(bytes).name, form.name);
        const TableData back = FormRegistry::readPacket(bytes);
        QStringList rus;
        // Every id up to idCount is scanned for the edited text. liveCount then confirms that
        // three records remain.
        for (RecordId id = 0; id < back.idCount(); ++id)
            rus << back.text(id, 1).toString();
        QVERIFY(rus.contains(QStringLiteral("здание")));
        QCOMPARE(back.liveCount(), RecordId(3));
    }

    // The modification time is set an hour back, so any rewrite on close would change it. The
    // times are compared in whole seconds.
    void anUnchangedDictionaryIsNotRewritten()
    {
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.db"), kWords);
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(-3600);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        {
            auto window = fixture.start();
            // Only moving the cursor does not count as a change, so the close writes nothing.
            window->Table1->last();
            window->close();
        }
        QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
    }

    // The dictionary starts empty in a subdirectory, and one record is added. Once the
    // subdirectory is gone, the close reports that the file cannot be created and names a recovery
    // copy in the fixture's directory. The window still closes, and the copy holds the one record.
    void aFailedWriteBackAtTheEndKeepsARecoveryCopy()
    {
        SorvaneFixture fixture;
        const QString dir = fixture.path(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(dir));
        const QString path = QDir(dir).filePath(QStringLiteral("words.xml"));
        writeDictionaryFile(path, {});
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto window = fixture.start();
        window->Table1->append();
        window->Table1->setValue(0, QStringLiteral("Zug"));
        window->Table1->post();
        // The dictionary's directory disappears before the end of the program.
        QVERIFY(QDir(dir).removeRecursively());
        auto shown = captureMessages(2);
        window->close();
        QTRY_COMPARE(shown->size(), 2);
        QVERIFY2(shown->at(0).startsWith(QStringLiteral("Cannot create file \"") + path),
                 qPrintable(shown->at(0)));
        QVERIFY(shown->at(1).contains(fixture.path(QStringLiteral("words.recovered-"))));
        QVERIFY(!window->isVisible());
        const TableData saved = onlyCopy(fixture, QStringLiteral("words.recovered-*.xml"));
        QCOMPARE(saved.liveCount(), RecordId(1));
        QCOMPARE(saved.text(0, 0).toString(), QStringLiteral("Zug"));
        // The settings still name the dictionary's own file.
        QCOMPARE(fixture.readSettings().contains(QStringLiteral("WT=") + path), true);
    }

    // Each field is a string of size 9. The stored text holds U+0001 and an unpaired high
    // surrogate.
    void aTextTheXmlFormCannotHoldGoesToABinaryCopy()
    {
        SorvaneFixture fixture;
        // An .xml name holding a binary packet with a control character and a lone surrogate,
        // as another program may leave it: it opens, and the XML writer cannot hold it.
        const QString path = fixture.path(QStringLiteral("words.xml"));
        TableData table({{QStringLiteral("Deu"), FieldType::String, 9},
                         {QStringLiteral("Rus"), FieldType::String, 9}});
        const QString odd = QStringLiteral("до\x01м") + QChar(0xD800);
        for (const auto &[deu, rus] : Pairs{{QStringLiteral("Haus"), odd},
                                            {QStringLiteral("Baum"), QStringLiteral("дерево")}}) {
            const RecordId id = table.appendRecord();
            table.setText(id, 0, deu);
            table.setText(id, 1, rus);
        }
        QVERIFY(AtomicFile::write(path, FormRegistry::binary().write(table)));
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto window = fixture.start();
        // Editing a record marks the table changed, so the close tries to write the .xml file.
        window->Table1->first(); // Baum, in German order
        window->Table1->setValue(1, QStringLiteral("древо"));
        window->Table1->post();
        auto shown = captureMessages(2);
        window->close();
        QTRY_COMPARE(shown->size(), 2);
        QCOMPARE(shown->at(0),
                 QStringLiteral("The XML form cannot hold record 1: its field \"Rus\" "
                                "holds the character U+0001, which XML cannot "
                                "carry."));
        // Because XML cannot hold the text, the recovery copy is written in the binary form with a
        // .db name.
        QVERIFY2(shown->at(1).contains(QStringLiteral(".db")), qPrintable(shown->at(1)));
        QVERIFY(!window->isVisible());
        const TableData saved = onlyCopy(fixture, QStringLiteral("words.recovered-*.db"));
        // The odd text, surrogate included, survives into the copy unchanged. Baum is the second
        // record in file order, so its edit is at index 1.
        QCOMPARE(saved.text(0, 1).toString(), odd);
        QCOMPARE(saved.text(1, 1).toString(), QStringLiteral("древо"));
    }

    // Two hundred records make the dictionary larger than the 2000-byte limit, while the settings
    // file still fits. The dictionary file is written in the fixture's directory and then moved
    // into the subdirectory that is later removed.
    void whenNothingTakesTheWorkTheWindowStaysOpen()
    {
        SorvaneFixture fixture;
        const QString dir = fixture.path(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(dir));
        const QString path = QDir(dir).filePath(QStringLiteral("words.db"));
        Pairs words;
        for (int i = 0; i < 200; ++i)
            words.append({QStringLiteral("Wort%1").arg(i), QStringLiteral("слово%1").arg(i)});
        QVERIFY(QFile::rename(fixture.writeDictionary(QStringLiteral("words.db"), words), path));
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto window = fixture.start();
        window->Table1->first();
        window->Table1->setValue(1, QStringLiteral("здание"));
        window->Table1->post();
        QVERIFY(QDir(dir).removeRecursively());
        {
            // A disk that takes the small settings file but no dictionary anywhere.
            FileSizeLimit full(2000);
            auto shown = captureMessages(2);
            window->close();
            QTRY_COMPARE(shown->size(), 2);
            // When neither the dictionary nor any copy can be written, the second message reports
            // that the changes were not saved. The window then stays open with the table still
            // active, so the edit is not lost.
            QVERIFY(shown->at(1).startsWith(QStringLiteral("Изменения словаря не удалось "
                                                           "сохранить.")));
            QVERIFY(window->isVisible());
            QVERIFY(window->Table1->active());
            QCOMPARE(window->Table1->fieldCount(), 2);
        }
        // Room again: the next close writes the dictionary and ends.
        QVERIFY(QDir().mkpath(dir));
        // With the directory back and the limit gone, the same pending change is written to the
        // original path and the window closes.
        window->close();
        QVERIFY(!window->isVisible());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(FormRegistry::readPacket(f.readAll()).text(0, 1).toString(),
                 QStringLiteral("здание"));
    }

    // The owner and group may only read the file. The close then reports the exact permission
    // message and leaves the bytes unchanged, and the edit goes to a recovery copy.
    void aReadOnlyDictionaryIsNotWritten()
    {
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.db"), kWords);
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        auto window = fixture.start();
        window->Table1->first();
        window->Table1->setValue(1, QStringLiteral("здание"));
        window->Table1->post();
        auto shown = captureMessages(2);
        window->close();
        QTRY_COMPARE(shown->size(), 2);
        QCOMPARE(shown->at(0),
                 QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Baum, the first record in German order, is the second in the file.
        QCOMPARE(onlyCopy(fixture, QStringLiteral("words.recovered-*.db")).text(1, 1).toString(),
                 QStringLiteral("здание"));
    }

    // A different file is written to the same path after the window has started. On close, the
    // program keeps that other version in a conflict copy beside the file, shows a single message,
    // and still writes its own three records to the path.
    void aChangeByAnotherProgramIsKeptBesideTheFile()
    {
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.db"), kWords);
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto window = fixture.start();
        // Another copy of the program writes the file meanwhile.
        fixture.writeDictionary(QStringLiteral("words.db"),
                                {{QStringLiteral("Tür"), QStringLiteral("дверь")}});
        window->Table1->first();
        window->Table1->setValue(1, QStringLiteral("здание"));
        window->Table1->post();
        auto shown = captureMessages(1);
        window->close();
        QTRY_COMPARE(shown->size(), 1);
        const QString copy = fixture.path(QStringLiteral("words.conflict-20261211-103015.db"));
        QCOMPARE(shown->at(0), QStringLiteral("Файл словаря изменила другая программа. Её версия "
                                              "сохранена в файле ") +
                                   copy + QLatin1Char('.'));
        QVERIFY(!window->isVisible());
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The conflict copy holds the other program's single record, Tür.
        QCOMPARE(FormRegistry::readPacket(kept.readAll()).text(0, 0).toString(),
                 QStringLiteral("Tür"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(FormRegistry::readPacket(f.readAll()).liveCount(), RecordId(3));
    }

    // The grid cell is chosen by its model index (row 0, column 1). Pressing X starts the cell
    // editor, and QTRY waits until keyboard focus has moved into a QLineEdit.
    void aPastedControlCharacterIsRefusedInTheCell()
    {
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.xml"), kWords);
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto window = fixture.start();
        window->DBGrid1->setFocus();
        window->DBGrid1->setCurrentIndex(window->DBGrid1->model()->index(0, 1));
        // Typing opens the cell's editor; then a text with a control character is pasted.
        QTest::keyClick(window->DBGrid1, Qt::Key_X);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        editor->selectAll();
        editor->insert(QStringLiteral("до\x01м")); // what a paste does
        auto shown = captureNextMessage();
        // Return tries to commit the pasted text; the control character is refused with the
        // message below.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(*shown, QStringLiteral("Field 'Rus' cannot hold the character U+0001: the "
                                            "dictionary file cannot store it."));
        // Nothing was taken; the close writes nothing and ends without a word.
        window->Table1->cancel();
        window->close();
        QVERIFY(!window->isVisible());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's first record still holds its original text.
        QCOMPARE(FormRegistry::readPacket(f.readAll()).text(0, 1).toString(),
                 QStringLiteral("дом"));
    }

    // A FIFO opened for reading waits until a writer appears. The message arriving while the test
    // runs shows the path was turned down as not a regular file instead of being opened.
    void aFifoFromTheOpenDialogIsRefusedAtOnce()
    {
        SorvaneFixture fixture;
        const QString fifo = fixture.path(QStringLiteral("pipe.db"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        auto window = fixture.start();
        auto message = answerOpenDialog(fifo);
        window->Button1->click();
        QTRY_COMPARE(*message,
                     QStringLiteral("Cannot open file \"%1\". Not a regular file.").arg(fifo));
        QVERIFY(!window->Table1->active());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with each _data slot
// supplying rows to the slot of the same name. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
