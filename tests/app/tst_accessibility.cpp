/*
 * Tests what assistive technology finds in the main window and the About box, and how far the
 * keyboard reaches. Each test function makes its own SorvaneFixture, which gives a temporary
 * program directory, a fixed clock and a recording shell. It then starts the window, usually on
 * the four-word dictionary through startOnWords, and drives it by keys, mouse clicks or accessible
 * actions. AccessibilityEvents records the accessibility events sent while it is alive, so the
 * tests can count table resets and find where the focus went. After every test function, cleanup
 * checks that no override cursor is left behind.
 */
#include "SorvaneFixture.h"

#include "app/AboutBox.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"
#include "widgets/LinkLabel.h"
#include "widgets/TabControl.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <utility>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Already in Deu order. Two words begin with B, one with H and none with Z, which the letter-tab
// rows rely on. Row 2, column 1 is the Rus word of the third record.
const Pairs kWords = {{QStringLiteral("Apfel"), QStringLiteral("яблоко")},
                      {QStringLiteral("Baum"), QStringLiteral("дерево")},
                      {QStringLiteral("Birne"), QStringLiteral("груша")},
                      {QStringLiteral("Haus"), QStringLiteral("дом")}};

// Stops the whole run with qFatal rather than return null, so callers use the result without
// checking it. The message names the object by its objectName.
QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return iface;
}

QString nameOf(QAccessibleInterface *iface)
{
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

/// The letter tabs' page tab for a letter.
QAccessibleInterface *letterTab(const TSorvane &window, QChar letter)
{
    // Matches tabs by their accessible Name against the one-letter string. Returns nullptr when no
    // tab has that name, and callers check for that with QVERIFY. child(i) is called a second time
    // to return the match; letterTabsArePageTabs checks that it gives the same interface.
    QAccessibleInterface *tabs = accessible(window.TabControl1);
    for (int i = 0; i < tabs->childCount(); ++i) {
        if (nameOf(tabs->child(i)) == QString(letter))
            return tabs->child(i);
    }
    return nullptr;
}

QStringList deuColumn(const TSorvane &window)
{
    // Column 0 of each record Table1 now counts, so it follows whatever the current filter leaves.
    QStringList words;
    for (int row = 0; row < window.Table1->recordCount(); ++row)
        words << window.Table1->textAt(row, 0);
    return words;
}

/// The window on the test dictionary, with every record shown.
std::unique_ptr<TSorvane> startOnWords(SorvaneFixture &fixture)
{
    // The settings name the dictionary under [TABLE] WT with CRLF line ends. They are written
    // before start(), so the window opens this dictionary as it starts.
    const QString dictionary = fixture.writeDictionary(QStringLiteral("words.xml"), kWords);
    fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(dictionary));
    return fixture.start();
}

// Sends the key to whichever widget has the focus now, so a sequence of presses follows the focus
// as it moves.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

/// What assistive technology is told while it listens: every event, in order, with the table
/// model changes' kinds and row ranges. Listening turns the toolkit's accessibility on, as a
/// screen reader's bridge does; the offscreen platform has no bridge to do it.
class AccessibilityEvents {
public:
    // One event as record() copies it. The three int fields stay -1 wherever they do not apply.
    struct Event {
        QAccessible::Event type;
        int change; // a table model change's kind, else -1
        int firstRow;
        int lastRow;
        int child; // the child it is about, -1 for the object itself
    };

    // s_events is set before the handler is installed, because record() writes through it from the
    // first event on. A second live instance would point s_events at its own list, and the first
    // one's destructor would then clear it.
    AccessibilityEvents()
    {
        s_events = &m_events;
        m_previous = QAccessible::installUpdateHandler(record);
        platform()->setActive(true);
    }
    // Undoes the constructor in reverse order: accessibility off, the previous handler back, and
    // only then the list pointer cleared. After that, record() no longer receives events through
    // s_events.
    ~AccessibilityEvents()
    {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(m_previous);
        s_events = nullptr;
    }

    // Hands over the events so far and leaves the list empty, so a test can throw away the events
    // of a setup step.
    QList<Event> take() { return std::exchange(m_events, {}); }

private:
    static QPlatformAccessibility *platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }

    // Every event keeps its type and child. Only TableModelChanged events are cast, since only
    // they carry a change kind and a row range.
    static void record(QAccessibleEvent *event)
    {
        Event seen{event->type(), -1, -1, -1, event->child()};
        if (event->type() == QAccessible::TableModelChanged) {
            const auto *change = static_cast<QAccessibleTableModelChangeEvent *>(event);
            seen.change = change->modelChangeType();
            seen.firstRow = change->firstRow();
            seen.lastRow = change->lastRow();
        }
        s_events->append(seen);
    }

    // Static because the update handler is a plain function with no object to reach the list
    // through.
    static inline QList<Event> *s_events = nullptr;
    // Restored by the destructor, so handlers installed elsewhere keep working after a test.
    QAccessible::UpdateHandler m_previous;
    QList<Event> m_events;
};

/// A dictionary too large for an event or an object per record to pass unnoticed.
Pairs manyWords(int count)
{
    // The Deu word starts with A, B, C in turn (i % 3), then "wort" and i, so each letter gets
    // count / 3 records. For count 30000, i = 0 gives "Awort0" and "слово30000", and i = 4 gives
    // "Bwort4" and "слово29996". The Rus numbers count down from count to 1 as i rises.
    Pairs pairs;
    for (int i = 0; i < count; ++i)
        pairs.append({QStringLiteral("%1wort%2").arg(QChar(u'A' + i % 3)).arg(i),
                      QStringLiteral("слово%1").arg(count - i)});
    return pairs;
}

} // namespace

// What a screen reader finds in the window and the About box, and how far the keyboard
// alone reaches.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and data row: no command may leave the override cursor set.
    void cleanup() { QVERIFY(!QGuiApplication::overrideCursor()); }

    // One row per control, keyed by objectName, with the expected accessible Name and the role
    // stored as int.
    void namesAndRoles_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        // The control's name serves both as the row's tag and as its value.
        auto row = [](const char *control, const QString &name, QAccessible::Role role) {
            QTest::newRow(control) << QString::fromLatin1(control) << name << int(role);
        };
        row("Sorvane", QStringLiteral("Vimbor"), QAccessible::Window);
        row("GradientCaption1", QStringLiteral("Vimbor"), QAccessible::TitleBar);
        row("minimizeButton", QStringLiteral("Minimize"), QAccessible::Button);
        row("maximizeButton", QStringLiteral("Maximize"), QAccessible::Button);
        row("closeButton", QStringLiteral("Close"), QAccessible::Button);
        row("MainMenu1", QStringLiteral("Главное меню"), QAccessible::MenuBar);
        row("N1", QStringLiteral("Информация"), QAccessible::PopupMenu);
        row("N4", QStringLiteral("Настройка"), QAccessible::PopupMenu);
        row("PopupMenu1", QStringLiteral("Фильтрация"), QAccessible::PopupMenu);
        row("DBGrid1", QStringLiteral("Словарь"), QAccessible::Table);
        row("DBNavigator1", QStringLiteral("Управление записями"), QAccessible::ToolBar);
        row("First", QStringLiteral("Первая запись"), QAccessible::Button);
        row("Prior", QStringLiteral("Предыдущая запись"), QAccessible::Button);
        row("Next", QStringLiteral("Следующая запись"), QAccessible::Button);
        row("Last", QStringLiteral("Последняя запись"), QAccessible::Button);
        row("Insert", QStringLiteral("Вставить запись"), QAccessible::Button);
        row("Delete", QStringLiteral("Стереть запись"), QAccessible::Button);
        row("Edit", QStringLiteral("Редактировать запись"), QAccessible::Button);
        row("Post", QStringLiteral("Утвердить"), QAccessible::Button);
        row("Cancel", QStringLiteral("Отменить редактирование"), QAccessible::Button);
        row("Refresh", QStringLiteral("Обновить данные"), QAccessible::Button);
        row("Button1", QStringLiteral("Открыть базу немецко-русского словаря"),
            QAccessible::Button);
        row("Button2", QStringLiteral("Фильтровать"), QAccessible::Button);
        row("Edit1", QStringLiteral("Фильтровать"), QAccessible::EditableText);
        row("CheckBox1", QStringLiteral("Показывать все записи"), QAccessible::CheckBox);
        row("TabControl1", QStringLiteral("Первая буква"), QAccessible::PageTabList);
        row("Button3", QStringLiteral("Русский"), QAccessible::Button);
        row("Button5", QStringLiteral("Немецкий"), QAccessible::Button);
        row("Button6", QStringLiteral("Закрыть всё"), QAccessible::Button);
        row("Button7", QStringLiteral("Поиск по немецким словам"), QAccessible::Button);
        row("Edit2", QStringLiteral("Поиск по немецким словам"), QAccessible::EditableText);
        row("Button8", QStringLiteral("Поиск по русским словам"), QAccessible::Button);
        row("Edit3", QStringLiteral("Поиск по русским словам"), QAccessible::EditableText);
        row("Button9", QStringLiteral("Создать отчёт"), QAccessible::Button);
        row("StatusBar1", QStringLiteral("Строка состояния"), QAccessible::StatusBar);
        // The count comes from the four records of kWords. panel1's text comes from the fixture's
        // fixed clock, formatted by the German regional settings the fixture sets.
        row("panel0", QStringLiteral("Количество записей равно 4"), QAccessible::StaticText);
        row("panel1", QStringLiteral("Сейчас 11.12.2026 10:30:15"), QAccessible::StaticText);
        row("AboutBox", QStringLiteral("О..."), QAccessible::Dialog);
        row("ProductName", QStringLiteral("Vimbor 1.0"), QAccessible::StaticText);
        row("Label4", TAboutBox::kAuthor, QAccessible::StaticText);
        row("Label6", TAboutBox::kEmail, QAccessible::Link);
        row("Label7", TAboutBox::kWebSite, QAccessible::Link);
        row("OKButton", QStringLiteral("OK"), QAccessible::Button);
    }
    // Every row starts the window on kWords, so panel0 and the grid hold known values.
    void namesAndRoles()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        // The About box is made but not shown, which is enough for its objects to be found and
        // queried.
        TAboutBox about(window.get());
        // Calling the timer handler directly fills panel1 now, without waiting for the timer.
        window->Timer1Timer(window->Timer1);
        // The window and the About box are matched by their own names first, since findChild
        // searches only the objects below the one it is called on.
        QObject *object = window->objectName() == control ? window.get()
                          : about.objectName() == control ? &about
                                                          : window->findChild<QObject *>(control);
        QVERIFY2(object, qPrintable(control));
        QAccessibleInterface *iface = accessible(object);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(int(iface->role()), role);
    }

    // The menu bar has two menus; "Информация" holds four items, and the second of them is the one
    // f10OpensTheMenus triggers.
    void menusAreReadable()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QAccessibleInterface *bar = accessible(window->MainMenu1);
        QCOMPARE(bar->childCount(), 2);
        QCOMPARE(nameOf(bar->child(0)), QStringLiteral("Информация"));
        QCOMPARE(nameOf(bar->child(1)), QStringLiteral("Настройка"));
        QAccessibleInterface *information = accessible(window->N1);
        QCOMPARE(information->childCount(), 4);
        QCOMPARE(nameOf(information->child(1)), QStringLiteral("Количество записей"));
    }

    // Each of the 26 tabs, A to Z, is checked for role, name, parent, index, having no children,
    // its selection state, its screen rectangle and hit-testing at its centre.
    void letterTabsArePageTabs()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QAccessibleInterface *tabs = accessible(window->TabControl1);
        QCOMPARE(tabs->childCount(), 26);
        for (int i = 0; i < 26; ++i) {
            QAccessibleInterface *tab = tabs->child(i);
            QVERIFY(tab && tab->isValid());
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(nameOf(tab), QString(QLatin1Char(char('A' + i))));
            QCOMPARE(tab->parent(), tabs);
            QCOMPARE(tabs->indexOfChild(tab), i);
            QCOMPARE(tab->child(0), nullptr);
            QVERIFY(tab->state().selectable);
            // "A" is selected at start.
            QCOMPARE(bool(tab->state().selected), i == 0);
            // tabRect is in the tab control's own coordinates; only its top-left corner is mapped
            // to the screen, and the size stays the same.
            const QRect local = window->TabControl1->tabRect(i);
            QCOMPARE(tab->rect(),
                     QRect(window->TabControl1->mapToGlobal(local.topLeft()), local.size()));
            // Hit-testing takes screen coordinates, so the tab's own centre must lead back to the
            // same interface.
            QCOMPARE(tabs->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
        }
        // One past the last index gives no interface.
        QCOMPARE(tabs->child(26), nullptr);
        // The same interfaces every time: assistive technology keeps them by id.
        QCOMPARE(tabs->child(3), tabs->child(3));
        // A control outside the tab control is no child of it.
        QCOMPARE(tabs->indexOfChild(accessible(window->Button1)), -1);
    }

    // Selecting a letter through the accessible interface is the click on its tab.
    void selectingATabFiltersAsAClickDoes_data()
    {
        // A tab is selected either through the accessible press action or by a mouse click, and
        // the rows shown must be the same either way.
        QTest::addColumn<bool>("throughAccessibility");
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QStringList>("shown");
        const QStringList b = {QStringLiteral("Baum"), QStringLiteral("Birne")};
        QTest::newRow("B, pressed by assistive technology") << true << QChar('B') << b;
        QTest::newRow("B, clicked") << false << QChar('B') << b;
        QTest::newRow("H, pressed by assistive technology")
            << true << QChar('H') << QStringList{QStringLiteral("Haus")};
        // No word starts with Z, so the grid must be empty, not unfiltered.
        QTest::newRow("Z, pressed by assistive technology") << true << QChar('Z') << QStringList();
    }
    void selectingATabFiltersAsAClickDoes()
    {
        QFETCH(bool, throughAccessibility);
        QFETCH(QChar, letter);
        QFETCH(QStringList, shown);
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        // Filtering starts on tab A, so only "Apfel" shows; the selection that follows must change
        // that.
        QTest::mouseClick(window->CheckBox1, Qt::LeftButton); // filtering on, by "A"
        QCOMPARE(deuColumn(*window), QStringList{QStringLiteral("Apfel")});

        QAccessibleInterface *tab = letterTab(*window, letter);
        QVERIFY(tab);
        if (throughAccessibility) {
            QAccessibleActionInterface *actions = tab->actionInterface();
            QVERIFY(actions);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            actions->doAction(QAccessibleActionInterface::pressAction());
        } else {
            // Tab index is the letter's offset from 'A': for 'B' that is 1, so the click lands at
            // the centre of tab 1.
            const QRect rect = window->TabControl1->tabRect(letter.unicode() - 'A');
            QTest::mouseClick(window->TabControl1, Qt::LeftButton, {}, rect.center());
        }

        // The filter text is built from the tab's letter with a trailing '*'.
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu = '%1*'").arg(letter));
        QCOMPARE(deuColumn(*window), shown);
        QCOMPARE(window->TabControl1->currentIndex(), letter.unicode() - 'A');
        QVERIFY(tab->state().selected);
        // Selecting a tab clears the selection of the first one; only one tab is selected at a
        // time.
        QVERIFY(!letterTab(*window, 'A')->state().selected);
    }

    // Before the tab control has focus, no tab is focused; once it does, the current tab is the
    // focus child, and Right moves both the focus and the selection.
    void focusedTabIsTheSelectedOne()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QAccessibleInterface *tabs = accessible(window->TabControl1);
        QCOMPARE(tabs->focusChild(), nullptr);
        window->TabControl1->setFocus();
        QTRY_VERIFY(window->TabControl1->hasFocus());
        QCOMPARE(nameOf(tabs->focusChild()), QStringLiteral("A"));
        QTest::keyClick(window->TabControl1, Qt::Key_Right);
        QCOMPARE(nameOf(tabs->focusChild()), QStringLiteral("B"));
        QVERIFY(tabs->focusChild()->state().focused);
        QVERIFY(!tabs->child(0)->state().focused);
    }

    // The grid exposes two columns with their field names as headers and one row per record; each
    // cell carries its column header and a row header.
    void gridAnnouncesHeaderRowsAndCurrentCell()
    {
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QAccessibleInterface *grid = accessible(window->DBGrid1);
        QAccessibleTableInterface *table = grid->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 2);
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnDescription(0), QStringLiteral("Deu"));
        QCOMPARE(table->columnDescription(1), QStringLiteral("Rus"));
        QAccessibleInterface *cell = table->cellAt(2, 1);
        QVERIFY(cell);
        QCOMPARE(nameOf(cell), QStringLiteral("груша"));
        QAccessibleTableCellInterface *place = cell->tableCellInterface();
        QVERIFY(place);
        // rowIndex is 0-based, while the row header counts from 1: row 2 is "Запись 3".
        QCOMPARE(place->rowIndex(), 2);
        QCOMPARE(place->columnHeaderCells().size(), 1);
        QCOMPARE(nameOf(place->columnHeaderCells().constFirst()), QStringLiteral("Rus"));
        QCOMPARE(place->rowHeaderCells().size(), 1);
        QCOMPARE(nameOf(place->rowHeaderCells().constFirst()), QStringLiteral("Запись 3"));

        // The current cell is the focused one, which a screen reader reads when the toolkit
        // tells it that the focus moved.
        window->DBGrid1->setFocus();
        QTRY_VERIFY(window->DBGrid1->hasFocus());
        QTest::keyClick(window->DBGrid1, Qt::Key_Down);
        // recNo counts from 1, so record 2 sits in table row 1, which the next checks read.
        QCOMPARE(window->Table1->recNo(), 2);
        QVERIFY(table->cellAt(1, 0)->state().focused);
        QVERIFY(!table->cellAt(0, 0)->state().focused);
        QCOMPARE(nameOf(table->cellAt(1, 0)), QStringLiteral("Baum"));
    }

    // A screen reader is told of a command that changes the whole view by one reset of the
    // table, never by an event per record, and the table answers it at once without an
    // object per record: the row count, the last row's cells, the current cell.
    void gridStaysVirtualOverALargeDictionary_data()
    {
        // command names what is done; reset tells whether a table reset is expected; rows is the
        // row count afterwards.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("rows");
        // Tab C shows the 10000 C records.
        QTest::newRow("letter tab") << "letter tab" << true << 10000;
        QTest::newRow("show all records") << "CheckBox1" << true << 30000;
        // Filtering off and then on again ends with the 10000 A records.
        QTest::newRow("filter again") << "CheckBox1 twice" << true << 10000;
        // Button2 applies Edit1's filter, set in the test to one Deu word, so one row is left.
        QTest::newRow("typed filter") << "Button2" << true << 1;
        QTest::newRow("sort by Rus, all records") << "Button3" << true << 30000;
        // Searching and paging move the current record without changing the rows, so no reset is
        // expected.
        QTest::newRow("search Deu") << "Button7" << false << 10000;
        QTest::newRow("page down") << "page down" << false << 10000;
    }
    void gridStaysVirtualOverALargeDictionary()
    {
        QFETCH(QString, command);
        QFETCH(bool, reset);
        QFETCH(int, rows);
        // 30000 records give 10000 for each of the three first letters.
        const int records = 30000;
        SorvaneFixture fixture;
        const QString dictionary =
            fixture.writeDictionary(QStringLiteral("many.xml"), manyWords(records));
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(dictionary));
        auto window = fixture.start();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Edit1 and Edit2 are filled for the Button2 and Button7 rows; the other rows ignore them.
        window->Edit1->setText(QStringLiteral("Deu = 'Bwort7'"));
        window->Edit2->setText(QStringLiteral("Awort3"));
        // click() needs no mouse position; this turns filtering on with tab A selected.
        window->CheckBox1->click(); // filtering on, by "A"
        window->DBGrid1->setFocus();
        QTRY_VERIFY(window->DBGrid1->hasFocus());
        // Recording starts only after the setup, so the setup's events are not counted.
        AccessibilityEvents events;
        QAccessibleTableInterface *table = accessible(window->DBGrid1)->tableInterface();
        // Before the command, tab A shows a third of the records.
        QCOMPARE(table->rowCount(), records / 3);

        // Commands that leave the focus in the grid, where the current cell is told.
        if (command == QLatin1String("letter tab")) {
            letterTab(*window, 'C')
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
        } else if (command == QLatin1String("CheckBox1 twice")) {
            // The first click turns filtering off. Its events are dropped by take(), so only the
            // second click, which filters again, is measured.
            window->CheckBox1->click();
            events.take();
            window->CheckBox1->click();
        } else if (command == QLatin1String("page down")) {
            QTest::keyClick(window->DBGrid1, Qt::Key_PageDown);
        } else {
            window->findChild<QAbstractButton *>(command)->click();
        }
        QVERIFY(window->DBGrid1->hasFocus());
        const auto seen = events.take();

        // Told something, but not a thing per record.
        QVERIFY(!seen.isEmpty());
        // Fewer than 20 events over thousands of rows means the events do not grow with the number
        // of records.
        QVERIFY2(seen.size() < 20, qPrintable(QString::number(seen.size())));
        int resets = 0;
        for (const auto &event : seen) {
            if (event.type != QAccessible::TableModelChanged)
                continue;
            // Any table model change must be a full reset, never a row insertion or removal.
            QCOMPARE(event.change, int(QAccessibleTableModelChangeEvent::ModelReset));
            ++resets;
        }
        QCOMPARE(resets > 0, reset);
        // The current cell is told after the last reset, which dropped the cells before it.
        QAccessibleInterface *grid = accessible(window->DBGrid1);
        // recNo is 1-based and cellAt is 0-based, so the current record's row is recNo - 1.
        QAccessibleInterface *currentCell =
            table->cellAt(window->Table1->recNo() - 1, window->DBGrid1->selectedIndex());
        QVERIFY(currentCell);
        // Reverse iterators: the first match found is the last event of that kind.
        const auto lastFocus = std::find_if(seen.rbegin(), seen.rend(), [](const auto &event) {
            return event.type == QAccessible::Focus;
        });
        const auto lastReset = std::find_if(seen.rbegin(), seen.rend(), [](const auto &event) {
            return event.type == QAccessible::TableModelChanged;
        });
        QVERIFY(lastFocus != seen.rend());
        // In reverse order, "less than" means nearer the end, so the focus event came after the
        // last reset. Where no reset occurred, lastReset is rend() and any found focus event
        // passes.
        QVERIFY(lastFocus < lastReset);
        // A focus event's child is the cell's index among the grid's accessible children.
        QCOMPARE(lastFocus->child, grid->indexOfChild(currentCell));
        QCOMPARE(table->rowCount(), rows);
        // With the header row included: for rows = 10000 this is 30003 children, and for one row
        // it is 6.
        QCOMPARE(accessible(window->DBGrid1)->childCount(), (rows + 1) * 3);
        QAccessibleInterface *last = table->cellAt(rows - 1, 0);
        QVERIFY(last);
        // The last row's cell is answered from the data at once, with the same text the dataset
        // gives.
        QCOMPARE(nameOf(last), window->Table1->textAt(rows - 1, 0));
        QVERIFY(currentCell->state().focused);
    }

    // A record that leaves its row or moves puts another record under the current cell, or
    // the current record in another row: the screen reader is told the current cell anew,
    // after the rows changed.
    void gridTellsTheCurrentCellWhenRowsGoOrMove_data()
    {
        // current is the Rus word the current cell must show once the command is done.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("current");
        // Deleting Baum moves Birne into its row, so the cell now shows груша.
        QTest::newRow("deletion") << "delete"
                                  << "груша";
        // Zaun sorts last, and the current record follows it to the last row while keeping its Rus
        // word.
        QTest::newRow("post that moves the record") << "post"
                                                    << "дерево";
        QTest::newRow("post that moves the record, then Down") << "post, Down"
                                                               << "груша";
        // Escape drops the new record, and the current record is Baum again.
        QTest::newRow("insertion cancelled") << "cancel insertion"
                                             << "дерево";
    }
    void gridTellsTheCurrentCellWhenRowsGoOrMove()
    {
        QFETCH(QString, command);
        QFETCH(QString, current);
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->DBGrid1->setFocus();
        QTRY_VERIFY(window->DBGrid1->hasFocus());
        pressKey(Qt::Key_Down);
        // The start is record 2, column 1 for every row.
        pressKey(Qt::Key_Right); // Baum / дерево, in the Rus column
        // Insert is pressed before recording, so only the cancel is recorded.
        if (command == QLatin1String("cancel insertion"))
            pressKey(Qt::Key_Insert);
        AccessibilityEvents events;
        if (command == QLatin1String("delete")) {
            // As the confirmed Ctrl+Del does, without the box that takes the focus meanwhile.
            window->Table1->deleteRecord();
        } else if (command.startsWith(QLatin1String("post"))) {
            // "Baum" becomes "Zaun", which sorts after every other word.
            window->Table1->edit();
            // Column 0 is Deu.
            window->Table1->setValue(0, QStringLiteral("Zaun"));
            // Down posts the edit and moves on, as the user would, instead of calling post()
            // directly.
            if (command.endsWith(QLatin1String("Down")))
                pressKey(Qt::Key_Down);
            else
                window->Table1->post();
        } else {
            pressKey(Qt::Key_Escape);
        }
        // Delivers the events the command posted, so any queued notification is recorded before
        // take().
        QCoreApplication::processEvents();
        QVERIFY(window->DBGrid1->hasFocus());
        const auto seen = events.take();

        QAccessibleInterface *grid = accessible(window->DBGrid1);
        QAccessibleInterface *currentCell = grid->tableInterface()->cellAt(
            window->Table1->recNo() - 1, window->DBGrid1->currentIndex().column());
        QCOMPARE(nameOf(currentCell), current);
        const auto isFocus = [](const auto &event) { return event.type == QAccessible::Focus; };
        const auto focus = std::find_if(seen.rbegin(), seen.rend(), isFocus);
        const auto lastRowChange = std::find_if(seen.rbegin(), seen.rend(), [](const auto &event) {
            return event.type == QAccessible::TableModelChanged;
        });
        // Read in reverse, as in gridStaysVirtualOverALargeDictionary: the focus was told after
        // the last change of rows.
        QVERIFY(focus < lastRowChange);
        QCOMPARE(focus->child, grid->indexOfChild(currentCell));
        QVERIFY(currentCell->state().focused);
    }

    // Every command without a mouse: the Tab key through the controls (the navigator's
    // enabled buttons included), the menu bar by F10, the About box's links.
    void tabKeyReachesEveryControl()
    {
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->Button1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->Button1);
        QStringList visited;
        // 13 presses reach from Button1 through every control up to the grid.
        for (int i = 0; i < 13; ++i) {
            pressKey(Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"Button2", "Edit1", "CheckBox1", "TabControl1", "Button3",
                                       "Button5", "Button6", "Button7", "Edit2", "Button8", "Edit3",
                                       "Button9", "DBGrid1"}));
        // Backwards from the first button: the navigator's buttons that can act now.
        window->Button1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->Button1);
        visited.clear();
        // At the first record with nothing edited, the navigator's buttons that cannot act are
        // skipped, so six presses reach Next.
        for (int i = 0; i < 6; ++i) {
            pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"Refresh", "Edit", "Delete", "Insert", "Last", "Next"}));
        // Space presses Next, which moves from record 1 to record 2.
        pressKey(Qt::Key_Space);
        QCOMPARE(window->Table1->recNo(), 2);
        // Tab moves between the grid's cells; Ctrl+Tab leaves the grid, both ways.
        window->DBGrid1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->DBGrid1);
        pressKey(Qt::Key_Tab);
        // Inside the grid, Tab moves between cells and leaves the focus where it is.
        QCOMPARE(QApplication::focusWidget(), window->DBGrid1);
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        // Ctrl+Tab leaves forward to the navigator's first button.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("First"));
        window->DBGrid1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), window->DBGrid1);
        pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        // Ctrl+Shift+Tab leaves backward to the last control before the grid.
        QCOMPARE(QApplication::focusWidget(), window->Button9);
    }

    // At a large scale factor a screen holds fewer pixels than the window is laid out for.
    void windowLargerThanTheScreenIsFittedToIt_data()
    {
        // restored is the size the settings hold; 721x566 is the laid-out size, as the row tags
        // name it.
        QTest::addColumn<QSize>("restored");
        QTest::newRow("as laid out") << QSize(721, 566);
        QTest::newRow("wider") << QSize(4000, 566);
        QTest::newRow("higher") << QSize(721, 3000);
        QTest::newRow("both") << QSize(4000, 3000);
    }
    void windowLargerThanTheScreenIsFittedToIt()
    {
        QFETCH(QSize, restored);
        SorvaneFixture fixture;
        fixture.writeSettings(QStringLiteral("[MAIN]\r\nFormWidth=%1\r\nFormHeight=%2\r\n")
                                  .arg(restored.width())
                                  .arg(restored.height()));
        auto window = fixture.start();
        const QRect available = window->screen()->availableGeometry();
        // The screen must hold at least the laid-out size, or the "as laid out" row would be
        // shrunk as well.
        QVERIFY(available.width() >= 721 && available.height() >= 566);
        // Each side is cut to the available area on its own. For example, 4000x566 on an available
        // area of W x H becomes min(4000, W) x 566.
        QCOMPARE(window->size(), restored.boundedTo(available.size()));
        QVERIFY(available.contains(window->frameGeometry()));
        // Only the size that was not cut is checked for centring.
        if (restored == QSize(721, 566)) // centred on the screen
            QCOMPARE(window->frameGeometry().center(), window->screen()->geometry().center());
        const QRect closeButton(window->Button6->mapToGlobal(QPoint(0, 0)),
                                window->Button6->size());
        // Button6 must stay on screen in every row, so the window can always be closed.
        QVERIFY(available.contains(closeButton));
    }

    void f10OpensTheMenus()
    {
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->DBGrid1->setFocus();
        QTRY_VERIFY(window->DBGrid1->hasFocus());
        // F10 opens the first menu even while the grid has the focus.
        pressKey(Qt::Key_F10);
        QTRY_VERIFY(window->N1->isVisible());
        // Set up before the item is chosen, so the message it brings is caught.
        const auto message = captureNextMessage();
        // The second item of "Информация": the number of records.
        QTest::keyClick(window->N1, Qt::Key_Down);
        QTest::keyClick(window->N1, Qt::Key_Down);
        QTest::keyClick(window->N1, Qt::Key_Return);
        // The count comes from the four records of kWords.
        QTRY_COMPARE(*message, QStringLiteral("Количество слов и выражений равно 4"));
    }

    void aboutLinksFollowedByKeyboard_data()
    {
        // key is stored as int and cast back to Qt::Key when pressed.
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened");
        // The e-mail link opens as a mailto address.
        const QString mail = QStringLiteral("mailto:") + TAboutBox::kEmail;
        QTest::newRow("e-mail, Enter") << "Label6" << int(Qt::Key_Return) << mail;
        QTest::newRow("e-mail, Space") << "Label6" << int(Qt::Key_Space) << mail;
        QTest::newRow("site, Enter") << "Label7" << int(Qt::Key_Return) << TAboutBox::kWebSite;
        // A letter key follows no link, so nothing is opened.
        QTest::newRow("site, a letter") << "Label7" << int(Qt::Key_A) << QString();
    }
    void aboutLinksFollowedByKeyboard()
    {
        QFETCH(QString, link);
        QFETCH(int, key);
        QFETCH(QString, opened);
        SorvaneFixture fixture;
        auto window = fixture.start();
        // The box's parent is the window.
        TAboutBox about(window.get());
        about.showInFront();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // From the OK button the Tab key goes round to the links.
        about.OKButton->setFocus();
        auto *label = about.findChild<LinkLabel *>(link);
        // At most three Tabs. If the label is not reached by then, the comparison below fails
        // instead of the loop running on.
        for (int i = 0; i < 3 && about.focusWidget() != label; ++i)
            QTest::keyClick(about.focusWidget(), Qt::Key_Tab);
        QCOMPARE(about.focusWidget(), label);
        QTest::keyClick(label, Qt::Key(key));
        // An empty expected string stands for no call to the shell at all.
        QCOMPARE(fixture.shell.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        // Following a link leaves the box open.
        QVERIFY(about.isVisible());
    }

    // F1 gives the focus to OK, every time: Enter and Escape close the box and open nothing.
    void aboutBoxClosedByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void aboutBoxClosedByKeyboard()
    {
        QFETCH(int, key);
        SorvaneFixture fixture;
        auto window = fixture.start();
        TAboutBox about(window.get());
        // Makes F1 on the window show this box.
        window->setAboutBox(&about);
        // The second pass shows that the focus is back on OK even though the box was hidden with
        // the focus placed on Label7.
        for (int time = 0; time < 2; ++time) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            QTest::keyClick(window.get(), Qt::Key_F1);
            QVERIFY(about.isVisible());
            QCOMPARE(about.focusWidget(), about.OKButton);
            // The focus left on a link does not stay for the next time.
            QTest::keyClick(about.OKButton, Qt::Key_Tab);
            QCOMPARE(about.focusWidget(), about.Label6);
            QTest::keyClick(about.Label6, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(about.focusWidget(), about.OKButton);
            QTest::keyClick(about.OKButton, Qt::Key(key));
            QVERIFY(!about.isVisible());
            // Leaves the focus on a link while the box is hidden, for the second pass to undo.
            about.Label7->setFocus();
        }
        // Neither Return, Enter nor Escape opened a link.
        QCOMPARE(fixture.shell.opened, QStringList());
    }

    // The links are drawn as the labels beside them, in their font and colours, without an
    // underline; only while one has the keyboard's focus does a focus frame show round it.
    void aboutLinksLookLikeTheOtherLabels()
    {
        // No fixture and no main window: the box alone is enough to compare pixels.
        TAboutBox about;
        about.showInFront();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        for (LinkLabel *link : {about.Label6, about.Label7}) {
            QVERIFY(!link->font().underline());
            // The same text in a plain label with the font and colours of the labels beside.
            QLabel plain(link->text(), about.Panel1);
            plain.setFont(about.Label4->font());
            plain.setPalette(about.Label4->palette());
            plain.setGeometry(link->geometry());
            plain.show();
            const QImage unfocused = link->grab().toImage();
            // Unfocused, the link's pixels equal those of the plain label.
            QCOMPARE(unfocused, plain.grab().toImage());
            link->setFocus(Qt::TabFocusReason);
            QVERIFY(link->hasFocus());
            QVERIFY(!link->font().underline());
            // With the focus, the picture changes while the font stays without underline, so only
            // the focus frame differs.
            QVERIFY(link->grab().toImage() != unfocused);
            about.OKButton->setFocus(Qt::TabFocusReason);
            // Once the focus leaves, the picture is the unfocused one again.
            QCOMPARE(link->grab().toImage(), unfocused);
        }
    }

    void aboutLinkPressedByAssistiveTechnology()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        TAboutBox about(window.get());
        // The box is never shown; the press action alone opens the site through the recording
        // shell.
        QAccessibleActionInterface *actions = accessible(about.Label7)->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(fixture.shell.opened, QStringList{TAboutBox::kWebSite});
    }

    // The busy cursor shows while a command reads, writes, orders or filters the dictionary,
    // never over a dialog, and never outlives the command, not even a failed one.
    void busyCursorWhileACommandWorks_data()
    {
        // before is clicked first to set up the state the tested button changes; an empty string
        // means nothing is clicked.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addRow("sort by Rus") << QString() << "Button3";
        // Sorting by Deu is tested after sorting by Rus, so the order really changes.
        QTest::addRow("sort by Deu") << "Button3"
                                     << "Button5";
        QTest::addRow("filter") << QString() << "Button2";
        // The first click turns filtering on, and the second turns it off again to show all.
        QTest::addRow("show all again") << "CheckBox1"
                                        << "CheckBox1";
    }
    void busyCursorWhileACommandWorks()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QList<Qt::CursorShape> seen; // outlives the window, whose end closes the dictionary
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        // Used by the "filter" row's Button2.
        window->Edit1->setText(QStringLiteral("Deu = 'B*'"));
        if (!before.isEmpty())
            QTest::mouseClick(window->findChild<QAbstractButton *>(before), Qt::LeftButton);
        // Each layout change records the cursor shape at that moment; ArrowCursor stands for no
        // override cursor.
        connect(window->Table1, &ClientDataSet::layoutChanged, window.get(), [&seen] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            seen << (cursor ? cursor->shape() : Qt::ArrowCursor);
        });
        QTest::mouseClick(window->findChild<QAbstractButton *>(button), Qt::LeftButton);
        QVERIFY(!seen.isEmpty());
        // Every recorded layout change happened under the wait cursor.
        QCOMPARE(seen, QList<Qt::CursorShape>(seen.size(), Qt::WaitCursor));
        // The wait cursor is already gone once the click returns.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void busyCursorWhileOpeningButNotOverTheDialog()
    {
        QList<Qt::CursorShape> seen;
        SorvaneFixture fixture;
        auto window = startOnWords(fixture);
        // A second dictionary in another file form, to open through the dialog.
        const QString other = fixture.writeDictionary(QStringLiteral("other.db"), kWords);
        // A view reset marks the closing of a dictionary and the opening of one.
        connect(window->Table1, &ClientDataSet::viewReset, window.get(), [&seen] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            seen << (cursor ? cursor->shape() : Qt::ArrowCursor);
        });
        bool busyOverDialog = true;
        // Runs when the file dialog is shown. It records whether an override cursor is set at that
        // moment, types the path into the dialog's file name field and accepts it.
        answerNextModal([&busyOverDialog, other](QWidget *modal) {
            busyOverDialog = QGuiApplication::overrideCursor() != nullptr;
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(other);
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        // The dataset now works on the file typed into the dialog.
        QCOMPARE(window->Table1->fileName(), other);
        QVERIFY(!busyOverDialog);
        // Closing (written back or not) and opening.
        QCOMPARE(seen, QList<Qt::CursorShape>({Qt::WaitCursor, Qt::WaitCursor}));
    }

    void failedCommandLeavesNoBusyCursor()
    {
        SorvaneFixture fixture;
        auto window = fixture.start(); // no dictionary: cancelling the dialog fails to open
        // Shared by both handlers and the test, so the box's text is still there to compare after
        // the handlers are done.
        const auto message = std::make_shared<QString>();
        answerNextModal([message](QWidget *modal) {
            static_cast<QDialog *>(modal)->reject();
            // Registered from inside the first handler, so it answers the modal that comes after
            // the dialog, the error box.
            answerNextModal([message](QWidget *next) {
                if (auto *box = qobject_cast<QMessageBox *>(next))
                    *message = box->text();
                next->close();
            });
        });
        QTest::mouseClick(window->Button1, Qt::LeftButton);
        // QTRY waits until the box has come and been closed.
        QTRY_COMPARE(*message, QStringLiteral("Table1: Missing data provider or data packet."));
        // The wait cursor is gone even though the command failed.
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// Makes the application and runs every private slot of TestAccessibility, each data row in turn;
// the moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
