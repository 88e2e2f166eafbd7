/*
 * Drives the main window through its letter tabs, filter box, check box, sort and search buttons,
 * then checks the dataset's filter text, record count, current record and grid scroll position.
 * Each test builds its own fixture, writes a dictionary and a settings file naming it under WT,
 * and starts a window. The helpers read one column of the current view and click tabs by their
 * on-screen rectangle, so the tab control sees a real mouse press. Filter state lives in two
 * places that the tests check together: the dataset's filter text and filtered flag, and the tick
 * of CheckBox1.
 */
#include "SorvaneFixture.h"

#include "system/FontRules.h"
#include "widgets/DBGrid.h"
#include "widgets/TabControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Nine pairs chosen so that entries share letters. Four start with H and differ in case and
// length, two start with A or a, and two Russian words begin with дер, which the search cases use.
const Pairs kWords = {{QStringLiteral("Haus"), QStringLiteral("здание")},
                      {QStringLiteral("Baum"), QStringLiteral("дерево")},
                      {QStringLiteral("haushoch"), QStringLiteral("огромный")},
                      {QStringLiteral("Dorf"), QStringLiteral("деревня")},
                      {QStringLiteral("Stadt"), QStringLiteral("город")},
                      {QStringLiteral("Apfel"), QStringLiteral("яблоко")},
                      {QStringLiteral("aber"), QStringLiteral("но")},
                      {QStringLiteral("Hausaufgabe"), QStringLiteral("домашнее задание")},
                      {QStringLiteral("haus"), QStringLiteral("дом")}};

// Walks rows 0 to recordCount()-1 of the current view. With filtering on, it returns only the
// records that pass the filter, in the active index order.
QStringList column(const TSorvane &window, int field)
{
    QStringList words;
    for (int row = 0; row < window.Table1->recordCount(); ++row)
        words << window.Table1->textAt(row, field);
    return words;
}

// The settings text uses CRLF line ends and a [TABLE] section whose WT key holds the dictionary
// path, so the started window opens that file.
std::unique_ptr<TSorvane> startWith(SorvaneFixture &fixture, const Pairs &pairs)
{
    const QString path = fixture.writeDictionary(QStringLiteral("words.db"), pairs);
    fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
    return fixture.start();
}

// Clicks the centre of the tab's rectangle rather than setting the index. A click on the tab that
// is already selected therefore produces no change, which theSameTabTwiceDoesNotApplyItAgain
// relies on.
void clickTab(TSorvane &window, int index)
{
    QTest::mouseClick(window.TabControl1, Qt::LeftButton, {},
                      window.TabControl1->tabRect(index).center());
}

} // namespace

// Filtering by letter tabs and typed expressions, sorting and searching, in the window.
class TestFiltering : public QObject {
    Q_OBJECT

private slots:
    // On start, the filter text already holds the first tab's expression but is not in force, so
    // all nine records show.
    void startsWithFilteringOffOnTheLetterA()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        QVERIFY(!window->Table1->filtered());
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu = 'A*'"));
        QCOMPARE(window->Table1->recordCount(), kWords.size());
    }

    // Index 7 is the H tab. With the box ticked and filtering off, the tab only stores its
    // expression. The first click clears the box and leaves the four H words in index order; the
    // second click shows all nine again.
    void aLetterTabWhileAllAreShownChangesNothingUntilTheBoxIsCleared()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        clickTab(*window, 7); // "H"
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu = 'H*'"));
        QCOMPARE(window->Table1->recordCount(), kWords.size());
        window->CheckBox1->click();
        QVERIFY(!window->CheckBox1->isChecked());
        QCOMPARE(column(*window, 0),
                 QStringList({QStringLiteral("haus"), QStringLiteral("Haus"),
                              QStringLiteral("Hausaufgabe"), QStringLiteral("haushoch")}));
        window->CheckBox1->click();
        QCOMPARE(window->Table1->recordCount(), kWords.size());
    }

    // After a typed filter replaces A*, clicking the A tab again is not a change, so the typed
    // expression stays. Moving to B and back re-applies A*, which matches both Apfel and aber, so
    // the match ignores case.
    void theSameTabTwiceDoesNotApplyItAgain()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        window->CheckBox1->click(); // filtering on: "A*"
        QCOMPARE(window->Table1->recordCount(), 2);
        window->Edit1->setText(QStringLiteral("Rus='здание'"));
        window->Button2->click();
        // Only Haus translates as здание, so one record remains.
        QCOMPARE(window->Table1->recordCount(), 1);
        clickTab(*window, 0); // "A" is still the selected tab: no change event
        QCOMPARE(window->Table1->filter(), QStringLiteral("Rus='здание'"));
        clickTab(*window, 1);
        clickTab(*window, 0);
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu = 'A*'"));
        QCOMPARE(window->Table1->recordCount(), 2);
    }

    void theFilterButtonLeavesTheCheckBoxAlone()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        // Rus<>'город' drops only Stadt, leaving eight of the nine records.
        window->Edit1->setText(QStringLiteral("Rus<>'город'"));
        window->Button2->click();
        QVERIFY(window->Table1->filtered());
        QVERIFY(window->CheckBox1->isChecked()); // still ticked while filtering is on
        QCOMPARE(window->Table1->recordCount(), kWords.size() - 1);
        // One click clears the box and keeps filtering on; a second shows all records.
        window->CheckBox1->click();
        QVERIFY(window->Table1->filtered());
        window->CheckBox1->click();
        QVERIFY(!window->Table1->filtered());
        QCOMPARE(window->Table1->recordCount(), kWords.size());
    }

    void theFilterBoxEmptiesOnFocus_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("mouse") << true;
        QTest::newRow("Tab key") << false;
    }
    // Both ways of entering the box, a mouse click or Tab from Button2, must empty the old
    // expression. Focus is first put on Button2 so that the box really gains focus afterwards.
    void theFilterBoxEmptiesOnFocus()
    {
        QFETCH(bool, byMouse);
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        // Focus changes only reach widgets of an active window, so the test waits for activation
        // before moving focus.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->Edit1->setText(QStringLiteral("Deu='Dorf'"));
        window->Button2->setFocus();
        QCOMPARE(window->Edit1->text(), QStringLiteral("Deu='Dorf'"));
        if (byMouse)
            QTest::mouseClick(window->Edit1, Qt::LeftButton);
        else
            QTest::keyClick(window->Button2, Qt::Key_Tab);
        QVERIFY(window->Edit1->hasFocus());
        QCOMPARE(window->Edit1->text(), QString());
    }

    // A context menu request on the box opens PopupMenu1. When the menu closes, focus returns to
    // the box, and that return must not empty it the way a fresh focus does.
    void theHelpMenuKeepsTheTypedExpression()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->Edit1->setFocus(Qt::MouseFocusReason);
        window->Edit1->setText(QStringLiteral("Deu='Dorf'"));
        emit window->Edit1->customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY(window->PopupMenu1->isVisible());
        window->PopupMenu1->close();
        QTRY_VERIFY(window->Edit1->hasFocus());
        QCOMPARE(window->Edit1->text(), QStringLiteral("Deu='Dorf'"));
    }

    void aMalformedExpressionWithNoDictionaryMakesTheNextOpenFail()
    {
        // No settings file is written, so the window starts with no dictionary open and Button2
        // can only store the expression.
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(QStringLiteral("words.db"), kWords);
        auto window = fixture.start();
        window->Edit1->setText(QStringLiteral("Deu ="));
        window->Button2->click(); // only stored: nothing is open
        QVERIFY(window->Table1->filtered());
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu ="));
        window->Table1->setFileName(path);
        window->Table1->close();
        QString rejection;
        // The malformed expression is rejected only when the file is opened; the error comes out
        // of open() as a std::exception, and the dataset stays closed.
        try {
            window->Table1->open();
        } catch (const std::exception &e) {
            rejection = QString::fromUtf8(e.what());
        }
        QCOMPARE(rejection, QStringLiteral("Expression expected but nothing found"));
        QVERIFY(!window->Table1->active());
        // Recovery: the box cleared and ticked again switches filtering off.
        window->CheckBox1->click();
        window->CheckBox1->click();
        QVERIFY(window->CheckBox1->isChecked());
        QVERIFY(!window->Table1->filtered());
        // With the filter off, the stored expression no longer matters, so the same file opens
        // with all nine records.
        window->Table1->open();
        QCOMPARE(window->Table1->recordCount(), kWords.size());
    }

    void aRecordInEditingIsPostedBeforeAFilterChange()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        window->CheckBox1->click(); // filtering on: "A*", two records
        // Collects the filter text at every afterPost, so the list shows both how many posts
        // happened and under which filter each one ran.
        QStringList filterAtPost;
        connect(window->Table1, &ClientDataSet::afterPost, this,
                [&] { filterAtPost << window->Table1->filter(); });
        // append() starts a new record that is still unposted when the Z tab is clicked. The tab
        // change must post it before it sets the new filter.
        window->Table1->append();
        window->Table1->setValue(0, QStringLiteral("Zug"));
        window->Table1->setValue(1, QStringLiteral("поезд"));
        clickTab(*window, 25); // "Z"
        // Posted while "A*" was still in force, and counted in that view; then filtered.
        QCOMPARE(filterAtPost, QStringList{QStringLiteral("Deu = 'A*'")});
        QCOMPARE(SorvaneFixture::panelText(*window, 0),
                 QStringLiteral("Количество записей равно 2"));
        // Back in Browse state shows that the post finished before Z* was applied, so Zug is the
        // only record in the new view.
        QCOMPARE(window->Table1->state(), ClientDataSet::State::Browse);
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu = 'Z*'"));
        QCOMPARE(column(*window, 0), QStringList{QStringLiteral("Zug")});
    }

    void aChangeWhileFilteringIsOffIsOnlyStored()
    {
        // With filtering off, a tab click stores Z* only. Since nothing is applied, the edit begun
        // on the current record is left open.
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        window->Table1->edit();
        window->Table1->setValue(1, QStringLiteral("дом"));
        clickTab(*window, 25);
        // Nothing applied, so nothing posted: the record is still in editing.
        QCOMPARE(window->Table1->state(), ClientDataSet::State::Edit);
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu = 'Z*'"));
    }

    // Button3 sorts through the indR index, turns filtering off and clears the box. Button5
    // switches back to indD.
    void russianSortSwitchesFilteringOffAndShowsTheFirstRecordOnTop()
    {
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        window->CheckBox1->click(); // "A*" on
        window->Button3->click();
        QVERIFY(!window->Table1->filtered());
        QVERIFY(!window->CheckBox1->isChecked());
        QCOMPARE(window->Table1->indexName(), QStringLiteral("indR"));
        // Among the nine translations, город comes first in Russian order.
        QCOMPARE(column(*window, 1).first(), QStringLiteral("город"));
        // The current record is the one that was first in the previous order, on top.
        QCOMPARE(window->Table1->text(0), QStringLiteral("aber"));
        // "Немецкий" keeps a filter and the current record.
        window->CheckBox1->click();
        window->CheckBox1->click();
        // Row 2 of the view is chosen so that the record kept by Button5 is not simply the first
        // one.
        window->Table1->setRecNo(2);
        const QString current = window->Table1->text(0);
        window->Button5->click();
        QCOMPARE(window->Table1->indexName(), QStringLiteral("indD"));
        QCOMPARE(window->Table1->text(0), current);
    }

    // Button 7 searches Deu with the text in Edit2; button 8 searches Rus with the text in Edit3.
    // A match is a case-sensitive prefix, and the first match in the current order wins. In
    // Russian order haus (дом) precedes Hausaufgabe (домашнее задание), but haus fails on case, so
    // Hausaufgabe is found. For дер, Baum precedes Dorf in German order, so Baum is found even
    // though деревня also matches. An empty found means the record must not move.
    void search_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("russianOrder");
        QTest::addColumn<QString>("found"); // Deu of the current record afterwards
        QTest::newRow("Hau in German order") << 7 << "Hau" << false << "Haus";
        QTest::newRow("Hau in Russian order: the first in that order")
            << 7 << "Hau" << true << "Hausaufgabe";
        QTest::newRow("case counts") << 7 << "hau" << false << "haus";
        // "haus" comes before "Haus" in German order.
        QTest::newRow("Haus does not find haus") << 7 << "Haus" << false << "Haus";
        QTest::newRow("nothing found: unchanged") << 7 << "Xylophon" << false << "";
        QTest::newRow("empty box: unchanged") << 7 << "" << false << "";
        QTest::newRow("star is ordinary") << 7 << "H*" << false << "";
        QTest::newRow("Russian word") << 8 << "дер" << false << "Baum";
    }
    void search()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QFETCH(bool, russianOrder);
        QFETCH(QString, found);
        SorvaneFixture fixture;
        auto window = startWith(fixture, kWords);
        if (russianOrder)
            window->Button3->click();
        // The search starts from the first record, whose Deu is kept so that an unchanged position
        // can be recognised afterwards.
        window->Table1->first();
        const QString firstDeu = window->Table1->text(0);
        (button == 7 ? window->Edit2 : window->Edit3)->setText(text);
        (button == 7 ? window->Button7 : window->Button8)->click();
        QCOMPARE(window->Table1->text(0), found.isEmpty() ? firstDeu : found);
    }

    // Rows of a grid that cannot show the whole view: after "Русский" the current record
    // stands in the top row, after a search in the middle row, except near either end.
    void gridPositions_data()
    {
        QTest::addColumn<int>("action"); // 3: Button3, 7: Button7
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("expectedRow"); // -1: middle, -2: as low as the end allows
        QTest::newRow("Russian sort: top row") << 3 << QString() << 0;
        QTest::newRow("search: middle row") << 7 << QStringLiteral("Wort100") << -1;
        QTest::newRow("search near the start: higher") << 7 << QStringLiteral("Wort002") << 1;
        QTest::newRow("search near the end: lower") << 7 << QStringLiteral("Wort199") << -2;
    }
    void gridPositions()
    {
        QFETCH(int, action);
        QFETCH(QString, search);
        QFETCH(int, expectedRow);
        // The German words Wort001 to Wort200 sort by number. Their Russian words use i*7 mod 200;
        // as 7 and 200 share no factor, each of 000 to 199 is used once, so Russian order differs
        // from German order. For example, i=29 gives слово003.
        Pairs many;
        for (int i = 1; i <= 200; ++i)
            many << qMakePair(QStringLiteral("Wort%1").arg(i, 3, 10, QLatin1Char('0')),
                              QStringLiteral("слово%1").arg(i * 7 % 200, 3, 10, QLatin1Char('0')));
        SorvaneFixture fixture;
        auto window = startWith(fixture, many);
        DBGrid &grid = *window->DBGrid1;
        // The checks need a grid that scrolls: more than three rows, so that a middle row exists,
        // and far fewer than 200.
        const int rows = grid.visibleRowCapacity();
        QVERIFY(rows > 3 && rows < 100);
        if (action == 3) {
            window->Table1->setRecNo(150); // the switch-off step goes back to the first
            window->Button3->click();
        } else {
            window->Edit2->setText(search);
            window->Button7->click();
            QCOMPARE(window->Table1->text(0), search);
        }
        // Lets pending scroll and layout events run before positions are read.
        QCoreApplication::processEvents();
        // recNo is 1-based. Subtracting the index of the record in the top row gives the current
        // record's row on screen. With 11 rows the middle is row 5. Wort002 has index 1, and the
        // grid cannot scroll above the start, so it stays in row 1.
        const int current = window->Table1->recNo() - 1;
        const int row = current - grid.rowAt(0);
        if (expectedRow == -1)
            QCOMPARE(row, (rows - 1) / 2);
        else if (expectedRow == -2) {
            // Scrolled to the end: the last record stands in the bottom row.
            QCOMPARE(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
            QVERIFY(row > (rows - 1) / 2);
        } else
            QCOMPARE(row, expectedRow);
    }

    // After a search near the end, the report and a font change, the top row stands whole
    // at the top and the current record is fully in view.
    void wholeRowsWithTheCurrentRecordInView_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("search near the end") << "search Wort198";
        QTest::newRow("search of the last word") << "search Wort200";
        QTest::newRow("report") << "report";
        QTest::newRow("larger data font, current in the bottom row") << "font 24";
        QTest::newRow("larger data font near the end") << "font 36 Wort199";
        QTest::newRow("smaller data font near the end") << "font 6 Wort199";
    }
    void wholeRowsWithTheCurrentRecordInView()
    {
        QFETCH(QString, action);
        Pairs many;
        // Sequential pairs keep Wort198 and Wort200 at the very end of the view.
        for (int i = 1; i <= 200; ++i)
            many << qMakePair(QStringLiteral("Wort%1").arg(i, 3, 10, QLatin1Char('0')),
                              QStringLiteral("слово%1").arg(i, 3, 10, QLatin1Char('0')));
        SorvaneFixture fixture;
        auto window = startWith(fixture, many);
        DBGrid &grid = *window->DBGrid1;
        // The action is either search plus a word, report, or font plus a point size and an
        // optional word to search for first.
        const QStringList words = action.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("search")) {
            window->Edit2->setText(words[1]);
            window->Button7->click();
            QCOMPARE(window->Table1->text(0), words[1]);
        } else if (words[0] == QLatin1String("report")) {
            window->Button9->click();
            QCOMPARE(window->Table1->recNo(), 200);
        } else {
            if (words.size() > 2) {
                window->Edit2->setText(words[2]);
                window->Button7->click();
            } else {
                // The window starts on record 1 at the top, so recNo equal to the row capacity
                // puts the current record in the lowest fully visible row before the font change.
                window->Table1->setRecNo(grid.visibleRowCapacity()); // the bottom row
            }
            // Answers the data font dialog opened by N6: it sets the size combo box to the point
            // size and accepts.
            answerNextModal([points = words[1]](QWidget *modal) {
                modal->findChild<QComboBox *>(QStringLiteral("size"))->setCurrentText(points);
                static_cast<QDialog *>(modal)->accept();
            });
            window->N6->trigger();
            QCOMPARE(grid.font().pixelSize(), FontRules::pixelsFromPoints(words[1].toInt()));
        }
        QCoreApplication::processEvents();
        const int current = window->Table1->recNo() - 1;
        // The top row must start exactly at the viewport's top, so no partly hidden row sits above
        // it. The current row must start at or below zero and end within the viewport height.
        QCOMPARE(grid.rowViewportPosition(grid.rowAt(0)), 0);
        QVERIFY(grid.rowViewportPosition(current) >= 0);
        QVERIFY(grid.rowViewportPosition(current) + grid.rowHeight(current) <=
                grid.viewport()->height());
    }

    void searchWithNoDictionaryOpen()
    {
        SorvaneFixture fixture;
        // No settings are written, so nothing is open, and the search reports the dataset's closed
        // error as a message.
        auto window = fixture.start();
        auto shown = captureNextMessage();
        window->Button7->click();
        QTRY_COMPARE(*shown,
                     QStringLiteral("Table1: Cannot perform this operation on a closed dataset."));
    }
};

QTEST_MAIN(TestFiltering)
#include "tst_filtering.moc"
