/*
 * Checks, byte for byte, the report that Button9 writes, together with its handling of empty
 * views, failures and the busy cursor. It also covers the colour and font dialogs of N5 to N8 and
 * the keyboard layout chosen by a grid click. Helpers build the expected report lines, read the
 * report file from its fixed path and encode Russian text as windows-1251 for comparison. The
 * fixture's recording shell lists each file the window asks an editor to open, while
 * answerNextModal and captureNextMessage answer the dialogs that the commands show.
 */
#include "SorvaneFixture.h"

#include "widgets/ColorDialog.h"
#include "widgets/DBGrid.h"
#include "widgets/FontDialog.h"
#include "widgets/KeyboardLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Eight spaces follow every value in a report line, the last value included.
const QByteArray kSpaces = "        ";

std::unique_ptr<TSorvane> startWith(SorvaneFixture &fixture, const Pairs &pairs)
{
    const QString path = fixture.writeDictionary(QStringLiteral("words.db"), pairs);
    fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
    return fixture.start();
}

// Returns a marker instead of failing when no report file exists, so a comparison shows that case
// plainly.
QByteArray reportBytes()
{
    QFile file(ProgramFiles::reportPath());
    if (!file.open(QIODevice::ReadOnly))
        return "<no report>";
    return file.readAll();
}

// Russian values are expected in the report as windows-1251 bytes, so the expected lines are built
// with that codec.
QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Builds one expected row. For example, {"Deu","Rus"} gives Deu, eight spaces, Rus, eight spaces,
// then CRLF.
QByteArray line(const QList<QByteArray> &values)
{
    QByteArray bytes;
    for (const QByteArray &v : values)
        bytes += v + kSpaces;
    return bytes + "\r\n";
}

} // namespace

// The text report, the grid's colours and fonts, and the input language.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void report_data()
    {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("filter"); // typed into Edit1 before, when not empty
        QTest::addColumn<bool>("rusFirst");
        QTest::addColumn<QByteArray>("expected");
        // The header row holds the field names in display order.
        const QByteArray header = line({"Deu", "Rus"});
        const Pairs two = {{QStringLiteral("Haus"), QStringLiteral("дом")},
                           {QStringLiteral("Baum"), QStringLiteral("дерево")}};
        // Rows come out sorted by Deu, so Baum precedes Haus even though Haus was written first.
        QTest::newRow("two records in Deu;Rus order")
            << two << QString() << false
            << header + line({"Baum", cp1251(QStringLiteral("дерево"))}) +
                   line({"Haus", cp1251(QStringLiteral("дом"))});
        // An empty view writes zero bytes, not even the header.
        QTest::newRow("an empty view: zero bytes")
            << two << QStringLiteral("Deu='Zug'") << false << QByteArray("");
        // Deu='haus' keeps Haus, so the filter compares without regard to case.
        QTest::newRow("a filtered view") << two << QStringLiteral("Deu='haus'") << false
                                         << header + line({"Haus", cp1251(QStringLiteral("дом"))});
        // Moving Rus in front of Deu swaps the order in the header and in every value row.
        QTest::newRow("columns in display order")
            << Pairs{{QStringLiteral("Haus"), QStringLiteral("дом")}} << QString() << true
            << line({"Rus", "Deu"}) + line({cp1251(QStringLiteral("дом")), "Haus"});
        // Inner runs of spaces, spaces at the ends and an empty value are written as they are,
        // each still followed by eight spaces.
        QTest::newRow("an empty value and values with spaces")
            << Pairs{{QStringLiteral("gute  Nacht"), QString()},
                     {QStringLiteral("a        b"), QStringLiteral(" x ")}}
            << QString() << false
            << header + line({"a        b", " x "}) + line({"gute  Nacht", ""});
    }
    void report()
    {
        QFETCH(Pairs, pairs);
        QFETCH(QString, filter);
        QFETCH(bool, rusFirst);
        QFETCH(QByteArray, expected);
        SorvaneFixture fixture;
        auto window = startWith(fixture, pairs);
        if (!filter.isEmpty()) {
            window->Edit1->setText(filter);
            window->Button2->click();
        }
        if (rusFirst)
            window->DBGrid1->horizontalHeader()->moveSection(1, 0);
        window->Button9->click();
        QCOMPARE(reportBytes(), expected);
        // The report path is handed to the shell's editor exactly once.
        QCOMPARE(fixture.shell.edited, QStringList{ProgramFiles::reportPath()});
        QCOMPARE(window->Table1->indexFieldNames(), QStringLiteral("Deu;Rus"));
        // After the report, the current record is the last one; for example, recNo is 2 of 2. An
        // empty view skips this check.
        if (window->Table1->recordCount() > 0)
            QCOMPARE(window->Table1->recNo(), window->Table1->recordCount());
        // Twice: the same bytes.
        window->Button9->click();
        QCOMPARE(reportBytes(), expected);
    }

    void umlautsAreKeptInUtf8()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, {{QStringLiteral("Straße"), QStringLiteral("улица")}});
        window->Button9->click();
        const QByteArray bytes = reportBytes();
        // The three-byte prefix is checked first, then the rest is decoded as UTF-8 and compared
        // with the expected text, ß included.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(bytes.mid(3)),
                 QStringLiteral("Deu        Rus        \r\nStraße        улица        \r\n"));
    }

    void reportWithNoDictionaryOpen()
    {
        // With no dictionary, the report shows the error under the caption Ошибка, writes no file,
        // asks no editor to open anything and leaves the index fields as Deu;Rus.
        SorvaneFixture fixture;
        auto window = fixture.start();
        auto caption = std::make_shared<QString>();
        auto shown = captureNextMessage(caption);
        window->Button9->click();
        QTRY_COMPARE(*shown, QStringLiteral("Ошибка!!!"));
        QCOMPARE(*caption, QStringLiteral("Ошибка"));
        QVERIFY(!QFile::exists(ProgramFiles::reportPath()));
        QVERIFY(fixture.shell.edited.isEmpty());
        QCOMPARE(window->Table1->indexFieldNames(), QStringLiteral("Deu;Rus"));
    }

    // The busy cursor covers the whole command, until the editor has been asked to open the
    // file, also for an empty view; the failure message shows with the normal cursor.
    void busyCursorUntilTheEditorIsAsked_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("records") << QString();
        QTest::newRow("empty view") << "Deu = 'Zug'";
    }
    void busyCursorUntilTheEditorIsAsked()
    {
        QFETCH(QString, filter);
        // Records the override cursor shape at each edit call, counting no override as the arrow.
        struct CursorAtEdit : RecordingShell {
            void edit(const QString &filePath) override
            {
                const QCursor *cursor = QGuiApplication::overrideCursor();
                shapes << (cursor ? cursor->shape() : Qt::ArrowCursor);
                RecordingShell::edit(filePath);
            }
            QList<Qt::CursorShape> shapes;
        };
        SorvaneFixture fixture;
        auto window = startWith(fixture, {{QStringLiteral("Haus"), QStringLiteral("дом")}});
        if (!filter.isEmpty()) {
            window->Edit1->setText(filter);
            window->Button2->click();
        }
        CursorAtEdit shell;
        // The local shell is installed only around the click. The fixture's shell is put back
        // before the local one goes out of scope.
        Shell::setInstance(&shell);
        window->Button9->click();
        Shell::setInstance(&fixture.shell);
        QCOMPARE(shell.edited, QStringList{ProgramFiles::reportPath()});
        // A single call made under the wait cursor shows the cursor lasted until the editor was
        // asked, and no override remains afterwards.
        QCOMPARE(shell.shapes, QList<Qt::CursorShape>{Qt::WaitCursor});
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void failureMessageWithoutTheBusyCursor()
    {
        SorvaneFixture fixture;
        auto window = fixture.start(); // no dictionary: the report fails
        // Starts as true, so the check fails if the message box is never shown.
        auto busyOverMessage = std::make_shared<bool>(true);
        answerNextModal([busyOverMessage](QWidget *modal) {
            *busyOverMessage = QGuiApplication::overrideCursor() != nullptr;
            modal->close();
        });
        window->Button9->click();
        QVERIFY(!*busyOverMessage);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void aReadOnlyReportFileIsNotReplaced()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, {{QStringLiteral("Haus"), QStringLiteral("дом")}});
        // An existing report with known content is made readable by its owner only, so writing the
        // new report fails.
        TextFile::write(ProgramFiles::reportPath(), QStringLiteral("alt"));
        QVERIFY(QFile::setPermissions(ProgramFiles::reportPath(), QFileDevice::ReadOwner));
        auto shown = captureNextMessage();
        window->Button9->click();
        QTRY_COMPARE(*shown, QStringLiteral("Ошибка!!!"));
        // The old content survives, and no editor is asked to open it.
        QCOMPARE(reportBytes(), QByteArray("alt"));
        QVERIFY(fixture.shell.edited.isEmpty());
    }

    // N5 and N7 open colour dialogs, each starting from its own stored value, which is black until
    // something is confirmed.
    void colourDialogsStartBlackAndRememberTheirOwnValue()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QColor proposed;
        answerNextModal([&proposed](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            QVERIFY(dialog);
            proposed = dialog->currentColor();
            dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
            dialog->accept();
        });
        window->N5->trigger();
        QCOMPARE(proposed, QColor(Qt::black));
        // colorValue holds red in the low byte: red 0x11, green 0x22 and blue 0x33 give 0x332211.
        QCOMPARE(window->DBGrid1->colorValue(), 0x332211);
        // The other colour dialog still proposes black; a cancel changes nothing.
        answerNextModal([&proposed](QWidget *modal) {
            auto *dialog = qobject_cast<QColorDialog *>(modal);
            QVERIFY(dialog);
            proposed = dialog->currentColor();
            dialog->setCurrentColor(Qt::red);
            dialog->reject();
        });
        window->N7->trigger();
        QCOMPARE(proposed, QColor(Qt::black));
        // The rejected dialog leaves fixedColorValue at zero.
        QCOMPARE(window->DBGrid1->fixedColorValue(), 0);
        // The same dialog again proposes what was confirmed in it.
        answerNextModal([&proposed](QWidget *modal) {
            proposed = qobject_cast<QColorDialog *>(modal)->currentColor();
            modal->close();
        });
        window->N5->trigger();
        QCOMPARE(proposed, QColor(0x11, 0x22, 0x33));
    }

    void titleFontDialogStartsFromItsOwnFont()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QString family;
        answerNextModal([&family](QWidget *modal) {
            auto *dialog = qobject_cast<FontDialog *>(modal);
            QVERIFY(dialog);
            family = dialog->value().font.family();
            dialog->accept();
        });
        // N8 opens the title font dialog, which proposes the titles' own font: MS Sans Serif, 11
        // pixels, not bold. Accepting it unchanged keeps that font.
        window->N8->trigger();
        QCOMPARE(family, QStringLiteral("MS Sans Serif"));
        QCOMPARE(window->DBGrid1->titleGridFont().font.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(window->DBGrid1->titleGridFont().font.pixelSize(), 11);
        QVERIFY(!window->DBGrid1->titleGridFont().font.bold());
    }

    // A style chosen for the data font shows in the data cells; the titles keep their own.
    void aDataFontStyleStaysOutOfTheTitles_data()
    {
        // Names a combo box or check box inside the font dialog. A combo box gets the Italic
        // entry; otherwise the check box is ticked.
        QTest::addColumn<QString>("choice"); // the part of the font dialog that is set
        QTest::newRow("italic") << "style";
        QTest::newRow("underline") << "underline";
        QTest::newRow("strike-out") << "strikeout";
    }
    void aDataFontStyleStaysOutOfTheTitles()
    {
        QFETCH(QString, choice);
        SorvaneFixture fixture;
        auto window = startWith(fixture, {{QStringLiteral("Haus"), QStringLiteral("дом")}});
        answerNextModal([choice](QWidget *modal) {
            auto *dialog = qobject_cast<FontDialog *>(modal);
            QVERIFY(dialog);
            if (auto *style = dialog->findChild<QComboBox *>(choice))
                style->setCurrentText(QStringLiteral("Italic"));
            else
                dialog->findChild<QCheckBox *>(choice)->setChecked(true);
            dialog->accept();
        });
        window->N6->trigger();
        const QFont cells = window->DBGrid1->font();
        // Each row sets only one of italic, underline or strike-out, so any one of them passing is
        // enough.
        QVERIFY(cells.italic() || cells.underline() || cells.strikeOut());
        const QFont titles = window->DBGrid1->horizontalHeader()->font();
        QVERIFY(!titles.italic());
        QVERIFY(!titles.underline());
        QVERIFY(!titles.strikeOut());
        // The titles stay bold Bookman Old Style at 19 pixels.
        QVERIFY(titles.bold());
        QCOMPARE(titles.family(), QStringLiteral("Bookman Old Style"));
        QCOMPARE(titles.pixelSize(), 19);
    }

    void cellClicksChooseTheLayoutByColumnPosition()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, {{QStringLiteral("Haus"), QStringLiteral("дом")}});
        KeyboardLayout &layout = window->keyboardLayout();
        // The layout starts as English. Clicking the Rus cell switches it to Russian, and clicking
        // the Deu cell switches it back.
        QCOMPARE(layout.active(), KeyboardLayout::English);
        DBGrid &grid = *window->DBGrid1;
        // Takes a logical column. visualRect follows moved sections, so the click lands on that
        // column wherever it now stands.
        auto clickColumn = [&grid](int logical) {
            const QRect cell = grid.visualRect(grid.model()->index(0, logical));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        };
        clickColumn(1);
        QCOMPARE(layout.active(), KeyboardLayout::Russian);
        clickColumn(0);
        QCOMPARE(layout.active(), KeyboardLayout::English);
        // Rus dragged in front of Deu: Deu is now the second column.
        grid.horizontalHeader()->moveSection(1, 0);
        clickColumn(0);
        // Clicking Deu, now in the second position, gives Russian, so the layout follows the
        // column's position rather than its field.
        QCOMPARE(layout.active(), KeyboardLayout::Russian);
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
