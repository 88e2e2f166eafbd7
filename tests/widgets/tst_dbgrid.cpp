/*
 * Exercises DBGrid in a shown window. The tests build a GridWindow whose grid shows a
 * ClientDataSet named Table1 through a DataSource, and drive it with simulated clicks and with
 * keys sent to the focused widget. They then compare the data set's record number, state and
 * values with the grid's current index and the vertical header's marker. BoxAnswer answers a
 * message box before the action that opens it and keeps the box's texts for checking. Painting is
 * checked by grabbing a header or the viewport into an image and counting pixels of an exact
 * colour with countPixels, and CountingSource logs the rows the grid reads so a test can show that
 * a million records cost only the visible rows.
 */
#include "DataSetFixture.h"
#include "common/ModalAnswer.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include "widgets/GridCellDelegate.h"
#include "widgets/GridHeader.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using sorvane::ClientDataSet;
using sorvane::DataSource;
using sorvane::DBGrid;
using sorvane::GridHeader;
using State = ClientDataSet::State;

namespace {

/// A data source that remembers which rows the grid read.
class CountingSource : public DataSource {
public:
    using DataSource::DataSource;
    // Notes the row before handing the call to DataSource, so a test can tell which rows painting
    // asked for; a row read for several columns or roles is stored once, and the set is mutable
    // because data() is const.
    QVariant data(const QModelIndex &index, int role) const override
    {
        rowsRead.insert(index.row());
        return DataSource::data(index, role);
    }
    // Holds zero-based model rows; the test clears it between repaints so that each repaint is
    // measured on its own.
    mutable QSet<int> rowsRead;
};

/// A window with the grid over Table1 and a line edit to take the focus elsewhere.
struct GridWindow {
    // The source is bound to the table and the grid to the source before the data is opened, so
    // the table opens with the grid already attached. With no source given, the member ownSource
    // serves; a given source is not owned here and must outlive the window, which is why
    // aMillionRecordsReadOnlyTheVisibleRows creates its source before the window.
    explicit GridWindow(sorvane::TableData data, DataSource *source = nullptr)
        : table(QStringLiteral("Table1")), source(source ? source : &ownSource)
    {
        // The layout makes the window the parent of the grid and the line edit once they are
        // added, so the window deletes both.
        auto *layout = new QVBoxLayout(&window);
        grid = new DBGrid;
        other = new QLineEdit;
        layout->addWidget(grid);
        layout->addWidget(other);
        this->source->setDataSet(&table);
        grid->setDataSource(this->source);
        table.openData(std::move(data));
        window.resize(420, 320);
        window.show();
        grid->setFocus();
        window.activateWindow();
    }
    // Returns false if the window did not become active in time; tests QVERIFY it before any
    // input, since the key helpers send to whichever widget has the focus.
    bool ready() { return QTest::qWaitForWindowActive(&window); }

    // Field is a model column; visualRect follows the header's display order, so after a section
    // is moved the point lands where that field is now shown.
    QPoint cellCenter(int row, int field) const
    {
        return grid->visualRect(source->index(row, field)).center();
    }
    void clickCell(int row, int field)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(row, field));
    }
    /// Keys go where the focus is: the grid, or its editor once typing opened it.
    static void type(const char *text)
    {
        // The focus widget is looked up again for every character: the first printable key opens
        // the cell editor and the rest of the text goes into it, as with "Zelt" in
        // typingEditsAndLeavingTheRowPosts.
        for (; *text; ++text)
            QTest::keyClick(QApplication::focusWidget(), *text);
    }
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Members are destroyed in reverse order, so the window with its grid goes before the sources
    // and the table they show.
    ClientDataSet table;
    DataSource ownSource;
    // Points at ownSource or at the caller's source; its index() gives the model index of a row
    // and field for visualRect and edit().
    DataSource *source;
    QWidget window;
    DBGrid *grid = nullptr;
    QLineEdit *other = nullptr;
};

/// Answers the next modal box with the button of that text; records the box's texts.
struct BoxAnswer {
    // These stay empty until a message box is answered; a test polls caption to learn that a box
    // has appeared.
    QString text, caption;
    QStringList buttons;
    explicit BoxAnswer(const QString &press)
    {
        // The callback holds this, so a BoxAnswer must live until its box has shown; tests declare
        // it just before the key or click that raises the box.
        sorvane::test::answerNextModal([this, press](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            // A modal that is not a QMessageBox is closed unrecorded, leaving text and caption
            // empty.
            if (!box) {
                modal->close();
                return;
            }
            text = box->text();
            caption = box->windowTitle();
            QAbstractButton *chosen = nullptr;
            // Every button's text is recorded in the box's order; if two buttons carry the pressed
            // text, the last one is clicked.
            for (QAbstractButton *button : box->buttons()) {
                buttons << button->text();
                if (button->text() == press)
                    chosen = button;
            }
            // With no button of that text the box is rejected rather than left waiting.
            if (chosen)
                chosen->click();
            else
                box->reject();
        });
    }
};

// Counts pixels exactly equal to color inside area, edges included, since QRect's right() and
// bottom() are its last column and row; a 10 by 2 area checks 20 pixels. Antialiased shades of the
// colour do not count.
int countPixels(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                ++count;
    return count;
}

} // namespace

class TestDBGrid : public QObject {
    Q_OBJECT

private slots:
    // The grid's error boxes take this title as their caption, as
    // aKeyViolationKeepsTheRecordInEditing checks.
    void initTestCase() { sorvane::Application::setTitle(QStringLiteral("Sorvane")); }

    // Record numbers start at 1 and grid rows at 0, so record 300 is row 299; the check on the
    // viewport shows that the grid scrolled the new current cell into view.
    void currentRowFollowsTheDataSet()
    {
        GridWindow w(sorvane::test::generatedDictionary(500));
        QVERIFY(w.ready());
        QCOMPARE(w.grid->currentIndex().row(), 0);
        w.table.setRecNo(300);
        QCOMPARE(w.grid->currentIndex().row(), 299);
        const QRect cell = w.grid->visualRect(w.grid->currentIndex());
        QVERIFY(w.grid->viewport()->rect().contains(cell));
        w.table.first();
        QCOMPARE(w.grid->currentIndex().row(), 0);
    }

    // The sample table has two fields, Deu (0) and Rus (1). Clicking row 2, field 1 makes record 3
    // current with selected column 1; Up goes to record 2, and Tab from field 1, the last column,
    // moves to record 3 and back to column 0.
    void dataSetFollowsTheGrid()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        w.clickCell(2, 1);
        QCOMPARE(w.table.recNo(), 3);
        QCOMPARE(w.grid->selectedIndex(), 1);
        GridWindow::key(Qt::Key_Up);
        QCOMPARE(w.table.recNo(), 2);
        GridWindow::key(Qt::Key_Tab); // off the last column onto the next record
        QCOMPARE(w.table.recNo(), 3);
        QCOMPARE(w.grid->selectedIndex(), 0);
    }

    // Typing on record 1 opens the editor and puts the table in Edit with the Editing marker on
    // section 0; Down posts once, stores Zelt and moves to record 2, where the marker returns to
    // Current on section 1.
    void typingEditsAndLeavingTheRowPosts()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        QSignalSpy posted(&w.table, &ClientDataSet::afterPost);
        auto *indicator = static_cast<GridHeader *>(w.grid->verticalHeader());
        QCOMPARE(indicator->marker(), GridHeader::Marker::Current);
        GridWindow::type("Zelt");
        QCOMPARE(w.table.state(), State::Edit);
        QCOMPARE(indicator->marker(), GridHeader::Marker::Editing);
        QCOMPARE(indicator->markerSection(), 0);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        GridWindow::key(Qt::Key_Down);
        QCOMPARE(posted.count(), 1);
        QCOMPARE(w.table.state(), State::Browse);
        QCOMPARE(w.table.textAt(0, 0), QStringLiteral("Zelt"));
        QCOMPARE(w.table.recNo(), 2);
        QCOMPARE(indicator->marker(), GridHeader::Marker::Current);
        QCOMPARE(indicator->markerSection(), 1);
    }

    // Opening the editor with F2 alone leaves the table in Browse. After edit() with no value
    // changed, Down cancels rather than posts: the table is back in Browse on record 2 and
    // afterPost never fired.
    void anUnchangedEditIsCancelled()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        QSignalSpy posted(&w.table, &ClientDataSet::afterPost);
        GridWindow::key(Qt::Key_F2); // the editor opens, nothing is typed
        QCOMPARE(w.table.state(), State::Browse);
        w.table.edit();
        GridWindow::key(Qt::Key_Down);
        QCOMPARE(w.table.state(), State::Browse);
        QCOMPARE(w.table.recNo(), 2);
        QCOMPARE(posted.count(), 0);
    }

    // The first Escape drops only the editor's text and gives the focus back to the grid while the
    // record stays in Edit; the second cancels the record. Haus is record 1's stored Deu value.
    void escapeRevertsTheCellThenCancelsTheRecord()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        GridWindow::type("Zelt");
        GridWindow::key(Qt::Key_Escape); // closes the editor without writing
        QCOMPARE(w.table.textAt(0, 0), QStringLiteral("Haus"));
        QCOMPARE(w.table.state(), State::Edit);
        QVERIFY(w.grid->hasFocus());
        GridWindow::key(Qt::Key_Escape);
        QCOMPARE(w.table.state(), State::Browse);
        QCOMPARE(w.table.textAt(0, 0), QStringLiteral("Haus"));
    }

    // The sample has 4 records, so Down on the last appends record 5 at row 4 in Insert. A second
    // Down on that empty record adds nothing, and Up leaves it, dropping it and going back to 4
    // records in Browse.
    void downOnTheLastRecordAppends()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        w.table.last();
        GridWindow::key(Qt::Key_Down);
        QCOMPARE(w.table.state(), State::Insert);
        QCOMPARE(w.table.recordCount(), 5);
        QCOMPARE(w.table.recNo(), 5);
        QCOMPARE(w.grid->currentIndex().row(), 4);
        GridWindow::key(Qt::Key_Down); // an empty new record is not followed by another
        QCOMPARE(w.table.recordCount(), 5);
        auto *indicator = static_cast<GridHeader *>(w.grid->verticalHeader());
        QCOMPARE(indicator->marker(), GridHeader::Marker::Inserting);
        GridWindow::key(Qt::Key_Up); // leaving the empty new record drops it
        QCOMPARE(w.table.recordCount(), 4);
        QCOMPARE(w.table.state(), State::Browse);
    }

    // Insert on record 2 puts the new record at number 2 (row 1); Baum, which was record 2, moves
    // down and is read at zero-based position 2 by textAt.
    void insertKeyInsertsBeforeTheCurrentRecord()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        w.table.setRecNo(2);
        GridWindow::key(Qt::Key_Insert);
        QCOMPARE(w.table.state(), State::Insert);
        QCOMPARE(w.table.recordCount(), 5);
        QCOMPARE(w.table.recNo(), 2);
        QCOMPARE(w.table.textAt(2, 0), QStringLiteral("Baum"));
        QCOMPARE(w.grid->currentIndex().row(), 1);
    }

    // Tab stores Zelt and opens the Rus cell's editor; the stored value is polled because it may
    // arrive after the key returns. Escape in that unchanged editor cancels the whole record, so
    // record 1's Deu reverts to Haus.
    void escapeInAnUntouchedEditorCancelsTheRecord()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        GridWindow::type("Zelt");
        GridWindow::key(Qt::Key_Tab); // writes Zelt, opens the Rus cell's editor
        QTRY_COMPARE(w.table.textAt(0, 0), QStringLiteral("Zelt"));
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        GridWindow::key(Qt::Key_Escape);
        QCOMPARE(w.table.state(), State::Browse);
        QCOMPARE(w.table.textAt(0, 0), QStringLiteral("Haus"));
    }

    // Record 2, Baum, is the target. OK deletes it; Cancel keeps it, and while typing, Cancel
    // leaves the editor's "Zelt und" stored in its place.
    void ctrlDeleteAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("typing"); // Ctrl+Del in an open cell editor
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("OK") << "OK" << false << QStringList({"Haus", "Katze", "Apfel"});
        QTest::newRow("Cancel") << "Cancel" << false
                                << QStringList({"Haus", "Baum", "Katze", "Apfel"});
        QTest::newRow("OK while typing") << "OK" << true << QStringList({"Haus", "Katze", "Apfel"});
        // Nothing typed is lost by a refused deletion: the box takes the focus, and the
        // editor's text goes into the record.
        QTest::newRow("Cancel while typing")
            << "Cancel" << true << QStringList({"Haus", "Zelt und", "Katze", "Apfel"});
    }
    void ctrlDeleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, typing);
        QFETCH(QStringList, remaining);
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        w.table.setRecNo(2);
        if (typing) {
            GridWindow::type("Zelt und");
            QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        }
        // Made before the key, since the box is shown and answered inside the key press; its texts
        // can then be checked at once.
        BoxAnswer box(answer);
        GridWindow::key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.text, QStringLiteral("Delete record?"));
        QCOMPARE(box.caption, QStringLiteral("Confirm"));
        QCOMPARE(box.buttons, QStringList({"OK", "Cancel"}));
        QCOMPARE(sorvane::test::deuColumn(w.table), remaining);
    }

    // With a unique index on Deu the records read Apfel, Baum, Haus, Katze. Typing Baum over Apfel
    // and clicking record 3 tries to post a duplicate: the error box takes the application title
    // as caption, nothing is posted, and the grid stays on record 1 in Edit with the typed value.
    void aKeyViolationKeepsTheRecordInEditing()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        w.table.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
        w.table.setIndexName(QStringLiteral("indD"));
        w.table.first(); // Apfel, Baum, Haus, Katze
        QSignalSpy posted(&w.table, &ClientDataSet::afterPost);
        GridWindow::type("Baum");
        BoxAnswer box(QStringLiteral("OK"));
        w.clickCell(2, 1);
        // The box comes after the click is handled, so the test waits until it has been answered.
        QTRY_VERIFY(!box.caption.isEmpty());
        QCOMPARE(box.caption, QStringLiteral("Sorvane"));
        QCOMPARE(posted.count(), 0);
        QCOMPARE(w.table.state(), State::Edit);
        QCOMPARE(w.table.recNo(), 1);
        QCOMPARE(w.table.textAt(0, 0), QStringLiteral("Baum"));
        QCOMPARE(w.grid->currentIndex().row(), 0);
        auto *indicator = static_cast<GridHeader *>(w.grid->verticalHeader());
        QCOMPARE(indicator->markerSection(), 0);
        QCOMPARE(indicator->marker(), GridHeader::Marker::Editing);
    }

    void anUnchangedNewRecordIsDroppedWhenTheFocusLeaves_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::newRow("unchanged: dropped") << false;
        QTest::newRow("filled: kept") << true;
    }
    // After Insert, moving the focus to the line edit drops the new record when it is unchanged
    // (Browse, 4 records), and keeps it in Insert (5 records) once field 0 has a value.
    void anUnchangedNewRecordIsDroppedWhenTheFocusLeaves()
    {
        QFETCH(bool, fill);
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        GridWindow::key(Qt::Key_Insert);
        if (fill)
            w.table.setValue(0, QStringLiteral("Tür"));
        w.other->setFocus();
        QTRY_VERIFY(w.other->hasFocus());
        QCOMPARE(w.table.state(), fill ? State::Insert : State::Browse);
        QCOMPARE(w.table.recordCount(), fill ? 5 : 4);
    }

    // The confirmation box takes the focus from the grid, yet unlike the line edit in the previous
    // test it does not drop the unchanged new record: after Cancel the record is still there in
    // Insert.
    void aDialogOverTheGridDoesNotDropTheNewRecord()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        GridWindow::key(Qt::Key_Insert);
        BoxAnswer box(QStringLiteral("Cancel"));
        GridWindow::key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.text, QStringLiteral("Delete record?"));
        QCOMPARE(w.table.state(), State::Insert);
        QCOMPARE(w.table.recordCount(), 5);
    }

    // Only a press and release on a data cell counts as a cell click; the signal carries the
    // display column, 1 for the row's second cell.
    void cellClick_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("expected");
        QTest::newRow("data cell") << "cell" << 1;
        QTest::newRow("title row") << "title" << 0;
        QTest::newRow("indicator column") << "indicator" << 0;
        QTest::newRow("keyboard move") << "keys" << 0;
        QTest::newRow("release inside the editor") << "editor" << 0;
        QTest::newRow("after resizing a column") << "resize" << 0;
    }
    void cellClick()
    {
        QFETCH(QString, gesture);
        QFETCH(int, expected);
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        QSignalSpy clicked(w.grid, &DBGrid::cellClicked);
        QHeaderView *titles = w.grid->horizontalHeader();
        if (gesture == "cell") {
            w.clickCell(1, 1);
        } else if (gesture == "title") {
            // A click in the title of column 1, 10 pixels inside its left edge.
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionPosition(1) + 10, titles->height() / 2));
        } else if (gesture == "indicator") {
            QHeaderView *indicator = w.grid->verticalHeader();
            // A click in the indicator section of row 2, 3 pixels below its top.
            QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                              QPoint(indicator->width() / 2, indicator->sectionPosition(2) + 3));
        } else if (gesture == "keys") {
            GridWindow::key(Qt::Key_Right);
            GridWindow::key(Qt::Key_Down);
            QCOMPARE(w.table.recNo(), 2);
        } else if (gesture == "editor") {
            // edit() opens the editor on record 1's Deu cell; the click then goes to that editor,
            // not to the grid's viewport.
            w.grid->edit(w.source->index(0, 0));
            auto *editor = qobject_cast<QLineEdit *>(w.grid->indexWidget(w.source->index(0, 0)));
            QVERIFY(editor);
            QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        } else if (gesture == "resize") {
            const int before = w.grid->columnWidth(0);
            // The press is on the last pixel of section 0, the header's resize edge. The mouse
            // drags right, then moves over a data cell 40 pixels right of the edge and is released
            // there, and that release must not count as a click on the cell.
            const QPoint edge(titles->sectionPosition(0) + titles->sectionSize(0) - 1,
                              titles->height() / 2);
            const QPoint overCell = edge + QPoint(40, titles->height() + 10);
            QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
            QTest::mouseMove(titles->viewport(), edge + QPoint(20, 0));
            QTest::mouseMove(titles->viewport(), overCell);
            QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, overCell);
            QVERIFY(w.grid->columnWidth(0) > before); // the drag really resized
        }
        QCOMPARE(clicked.count(), expected);
        if (expected)
            QCOMPARE(clicked.first().first().toInt(), 1);
    }

    // After the move the order is Rus, Deu, so model field 0 is shown second: the signal and
    // selectedIndex both give the display position 1, not the field number 0.
    void cellClickTellsTheDisplayColumn()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        w.grid->horizontalHeader()->moveSection(1, 0); // Rus, Deu
        QSignalSpy clicked(w.grid, &DBGrid::cellClicked);
        w.clickCell(1, 0); // Deu, now shown second
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toInt(), 1);
        QCOMPARE(w.grid->selectedIndex(), 1);
    }

    // columnField maps a display position to a field. The Rus title is dragged in five steps onto
    // the left part of Deu's, swapping the two; a position past the last column gives -1.
    void draggingAColumnChangesTheDisplayOrder()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        QCOMPARE(w.grid->columnCount(), 2);
        QCOMPARE(w.grid->columnField(0), 0);
        QCOMPARE(w.grid->columnField(1), 1);
        QHeaderView *titles = w.grid->horizontalHeader();
        const int y = titles->height() / 2;
        const QPoint from(titles->sectionPosition(1) + titles->sectionSize(1) / 2, y);
        const QPoint to(titles->sectionPosition(0) + 5, y);
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(titles->viewport(), from + (to - from) * step / 5);
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(w.grid->columnField(0), 1);
        QCOMPARE(w.grid->columnField(1), 0);
        QCOMPARE(w.grid->columnField(2), -1);
    }

    // The grid's columnWidth takes a display position and the header's sectionSize a model column,
    // and here both name Rus. After the index order changes and a filter is applied, Rus is still
    // first and still 123 pixels wide.
    void columnOrderAndWidthsSurviveANewOrderAndFilter()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        w.grid->horizontalHeader()->moveSection(1, 0);
        w.grid->setColumnWidth(0, 123); // display index 0: Rus
        w.table.setIndexFieldNames(QStringLiteral("Rus"));
        w.table.setFilter(QStringLiteral("Deu = 'Haus'"));
        w.table.setFiltered(true);
        QCOMPARE(w.grid->columnField(0), 1);
        QCOMPARE(w.grid->columnWidth(0), 123);
        QCOMPARE(w.grid->horizontalHeader()->sectionSize(1), 123);
    }

    // Colours are compared exactly. The title font makes the header at least 19 pixels high; in
    // Deu's title the pixel near the right edge at y 2 shows the fixed colour, and the title text
    // gives red pixels. A new fixed colour repaints with no green left. In the indicator column,
    // row 1's section takes the fixed colour, and red appears in row 0's section, where the
    // current record is, but not in row 1's.
    void fixedColorAndTitleFontPaintTheHeader()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        const QColor green(0, 128, 0), red(255, 0, 0), blue(0, 0, 255);
        QFont title(QStringLiteral("Sans"));
        title.setPixelSize(19);
        title.setBold(true);
        w.grid->setFixedColor(green);
        w.grid->setTitleFont(title);
        w.grid->setTitleFontColor(red);
        QHeaderView *titles = w.grid->horizontalHeader();
        QVERIFY(titles->height() >= 19);
        const QRect deu(titles->sectionViewportPosition(0), 0, titles->sectionSize(0),
                        titles->height());
        QImage image = titles->grab().toImage();
        QCOMPARE(image.pixelColor(deu.right() - 5, 2), green);
        QVERIFY(countPixels(image, deu, red) > 10);

        w.grid->setFixedColor(blue);
        image = titles->grab().toImage();
        QCOMPARE(image.pixelColor(deu.right() - 5, 2), blue);
        QCOMPARE(countPixels(image, deu, green), 0);

        QHeaderView *indicator = w.grid->verticalHeader();
        const QImage marks = indicator->grab().toImage();
        const int h = indicator->sectionSize(0);
        QCOMPARE(marks.pixelColor(1, indicator->sectionViewportPosition(1) + 1), blue);
        QVERIFY(countPixels(marks,
                            QRect(0, indicator->sectionViewportPosition(0), indicator->width(), h),
                            red) > 0);
        QCOMPARE(countPixels(marks,
                             QRect(0, indicator->sectionViewportPosition(1), indicator->width(), h),
                             red),
                 0);
    }

    // Cell (2, 0) is not current, so its background shows the plain colour: the pixel 3 from its
    // right edge on its middle line is yellow, and its text gives magenta pixels.
    void colorAndFontColorPaintTheCells()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        const QColor yellow(255, 255, 0), magenta(255, 0, 255);
        w.grid->setColor(yellow);
        w.grid->setFontColor(magenta);
        const QRect cell = w.grid->visualRect(w.source->index(2, 0)); // not the current cell
        const QImage image = w.grid->viewport()->grab().toImage();
        QCOMPARE(image.pixelColor(cell.right() - 3, cell.center().y()), yellow);
        QVERIFY(countPixels(image, cell, magenta) > 0);
    }

    // A 30-pixel font makes rows at least 30 pixels high, and the first and fourth rows come out
    // the same height.
    void fontSetsTheRowHeight()
    {
        GridWindow w(sorvane::test::dictionary(sorvane::test::sampleWords()));
        QVERIFY(w.ready());
        QFont big = w.grid->font();
        big.setPixelSize(30);
        w.grid->setFont(big);
        QVERIFY(w.grid->rowHeight(0) >= 30);
        QCOMPARE(w.grid->rowHeight(0), w.grid->rowHeight(3));
    }

    // A value of millions of characters is drawn from its first ones: its whole length is
    // never laid out at a paint.
    void aLongValueIsDrawnFromItsFirstCharacters_data()
    {
        // fill holds shownCharacters - 1 characters. A value of exactly shownCharacters is drawn
        // whole and a longer one is cut to that length. When the cut would fall between the two
        // halves of a surrogate pair, the pair is left out, giving fill alone, one unit shorter.
        constexpr int shown = int(sorvane::GridCellDelegate::shownCharacters);
        const QString fill(shown - 1, QLatin1Char('x'));
        const QString pair = QStringLiteral("\U0001F600");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("short") << "дом"
                               << "дом";
        QTest::newRow("as long as is drawn") << fill + "y" << fill + "y";
        QTest::newRow("one beyond") << fill + "yz" << fill + "y";
        QTest::newRow("millions") << fill + QString(4000000, QLatin1Char('z')) << fill + "z";
        QTest::newRow("a pair of surrogates is not split") << fill + pair << fill;
    }
    void aLongValueIsDrawnFromItsFirstCharacters()
    {
        QFETCH(QString, value);
        QFETCH(QString, drawn);
        // A local subclass lifts the protected initStyleOption into public, so the text the
        // delegate would draw can be read without painting.
        struct Delegate : sorvane::GridCellDelegate {
            using GridCellDelegate::initStyleOption;
        } delegate;
        GridWindow w(
            sorvane::test::dictionary({{QStringLiteral("Haus"), value}}, int(value.size())));
        QStyleOptionViewItem option;
        // The delegate is not installed on the grid; it reads the Rus value of record 1 through
        // the source.
        delegate.initStyleOption(&option, w.source->index(0, 1));
        QCOMPARE(option.text, drawn);
    }

    void aMillionRecordsReadOnlyTheVisibleRows()
    {
        constexpr int kRecords = 1000000;
        auto counting = std::make_unique<CountingSource>();
        GridWindow w(sorvane::test::generatedDictionary(kRecords), counting.get());
        QVERIFY(w.ready());
        // Rows that fit in the viewport, plus 2 for partly shown rows at the top and bottom; a
        // 300-pixel viewport with 20-pixel rows gives 17.
        const int visible = w.grid->viewport()->height() / w.grid->rowHeight(0) + 2;
        // repaint paints at once, so the data() calls are made before the checks.
        w.grid->viewport()->repaint();
        QVERIFY(!counting->rowsRead.isEmpty());
        QVERIFY(counting->rowsRead.size() <= visible);
        QVERIFY(*std::max_element(counting->rowsRead.begin(), counting->rowsRead.end()) < visible);

        counting->rowsRead.clear();
        // After last() the grid shows the end of the table, and every row read lies within visible
        // rows of the last one.
        w.table.last();
        w.grid->viewport()->repaint();
        QVERIFY(!counting->rowsRead.isEmpty());
        QVERIFY(counting->rowsRead.size() <= visible);
        QVERIFY(*std::min_element(counting->rowsRead.begin(), counting->rowsRead.end()) >=
                kRecords - visible);

        counting->rowsRead.clear();
        // Rows read for the move and for the repaint together must stay within twice visible;
        // afterwards the record number matches the grid's row and is no longer the last record.
        GridWindow::key(Qt::Key_PageUp);
        w.grid->viewport()->repaint();
        QVERIFY(counting->rowsRead.size() <= visible * 2);
        QCOMPARE(w.table.recNo() - 1, w.grid->currentIndex().row());
        QVERIFY(w.table.recNo() < kRecords);
    }
};

int main(int argc, char **argv)
{
    // The program's own Application class is used, and initTestCase sets its title.
    sorvane::Application app(argc, argv);
    TestDBGrid test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbgrid.moc"
