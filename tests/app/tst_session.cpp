// A person editing the dictionary: long seeded sequences of random user actions on the real
// window, each checked against the model of what the program must do (common/DictionaryModel).
// After every step the highlighted row is the current record, the current record is the one
// the model expects and the rows the grid shows are the model's; at the end the file written
// on closing holds exactly the model's records.
//
// A failure prints the seed and every step so far. SORVANE_SESSION_SEED=n runs that one
// seed (./dev soak runs new seeds until its time is up); SORVANE_SESSION_STEPS=n sets the
// length of a session.

#include "SorvaneFixture.h"

#include "common/DictionaryFiles.h"
#include "common/DictionaryModel.h"
#include "common/ModalAnswer.h"
#include "dataset/forms/FormRegistry.h"
#include "system/BlockOutput.h"
#include "system/Error.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataSource.h"
#include "widgets/KeyboardLayout.h"
#include "widgets/TabControl.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <algorithm>
#include <optional>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// --- the dictionary the sessions start from --------------------------------------------

// Narrow fields: a typed word longer than the file's width must still be kept whole.
constexpr int kFieldWidth = 12;

const WordPairs kStartWords = {
    {"Apfel", "яблоко"},  {"Abend", "вечер"},     {"aber", "но"},           {"Arzt", "врач"},
    {"Baum", "дерево"},   {"Berg", "гора"},       {"Brot", "хлеб"},         {"Dorf", "деревня"},
    {"Ei", "яйцо"},       {"Eis", "лёд"},         {"Fisch", "рыба"},        {"Gabel", "вилка"},
    {"Haus", "дом"},      {"Heim", "дом"},        {"haushoch", "огромный"}, {"Hund", "собака"},
    {"Insel", "остров"},  {"Junge", "мальчик"},   {"Katze", "кошка"},       {"Kind", "ребёнок"},
    {"Licht", "свет"},    {"Löffel", "ложка"},    {"Milch", "молоко"},      {"Mond", "луна"},
    {"Nacht", "ночь"},    {"Nase", "нос"},        {"Ofen", "печь"},         {"Ohr", "ухо"},
    {"Papier", "бумага"}, {"Quelle", "источник"}, {"Rad", "колесо"},        {"Regen", "дождь"},
    {"Schule", "школа"},  {"Stadt", "город"},     {"Straße", "улица"},      {"Tisch", "стол"},
    {"Tür", "дверь"},     {"Uhr", "часы"},        {"Vogel", "птица"},       {"Wald", "лес"},
    {"Wasser", "вода"},   {"Wort", "слово"},      {"Yacht", "яхта"},        {"Zahn", "зуб"},
    {"Zug", "поезд"},     {"Öl", "масло"},
};

// What a person types: words of the language the program's keyboard layout gives, some of
// them already in the dictionary (a key violation under the unique German index), some
// longer than the fields.
const QStringList kLatinWords = {"Zaun",
                                 "Apfel",
                                 "Haus",
                                 "haus",
                                 "Baum",
                                 "Abend",
                                 "Öl",
                                 "Tür",
                                 "Zug",
                                 "Brot",
                                 "Kuh",
                                 "Mond",
                                 "Stein",
                                 "ander",
                                 "Hafen",
                                 "Nebel",
                                 "Wiese",
                                 "Eimer",
                                 "Donaudampfschiff",
                                 "Hausaufgabenheft"};
const QStringList kCyrillicWords = {"дом",
                                    "забор",
                                    "яблоко",
                                    "кошка",
                                    "ёж",
                                    "вечер",
                                    "ночь",
                                    "луна",
                                    "дерево",
                                    "гора",
                                    "берег",
                                    "туман",
                                    "достопримечательность",
                                    "абажур"};
const QStringList kFilterTexts = {
    "",           "Deu = 'H*'",  "Rus = 'д*'", "Deu <> 'Haus'", "Deu = 'haus*' or Rus = 'к*'",
    "Deu = 'Z*'", "Rus = 'дом'", "Deu = 'H*",  "Xyz = 'a'"};
const QStringList kGermanSearches = {"H", "Ha", "Haus", "Z", "", "a", "Zaun", "*", "Do", "Ö"};
const QStringList kRussianSearches = {"д", "до", "ко", "я", "", "zz", "дом"};

// --- the session -------------------------------------------------------------------------

/// Types a text on the keyboard, one key after the other, into whatever has the focus: the
/// first key may open a cell editor that takes the rest.
void typeText(const QString &text)
{
    for (const QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), key, QString(c), {});
        QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), key, QString(c), {});
    }
}

QString shownText(const QString &value)
{
    return value.isNull() ? QString() : value;
}

/// One run of random user actions on a window and on the model side by side.
class Session {
public:
    Session(quint32 seed, SorvaneFixture &fixture)
        : m_seed(seed), m_random(seed), m_fixture(fixture)
    {
        const QString name = seed % 2 ? QStringLiteral("words.xml") : QStringLiteral("words.db");
        m_path = fixture.path(name);
        writeDictionaryFile(m_path, dictionary(kStartWords, kFieldWidth),
                            forms::FormRegistry::writeBackForm(m_path));
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(m_path));
        // The model tester's findings are failures of the session, with its steps.
        s_current = this;
        s_previousHandler = qInstallMessageHandler(&Session::modelTesterMessage);
        startWindow();
    }

    ~Session()
    {
        qInstallMessageHandler(s_previousHandler);
        s_current = nullptr;
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    /// Runs the steps; false, with failure() telling why, at the first difference.
    bool run(int steps)
    {
        if (!check())
            return false;
        for (int i = 0; i < steps; ++i) {
            step();
            if (!m_failure.isEmpty())
                return false;
        }
        return finish();
    }

    QString failure() const
    {
        return QStringLiteral("seed %1 (SORVANE_SESSION_SEED=%1 replays it), step %2: %3\n"
                              "steps:\n  %4")
            .arg(m_seed)
            .arg(m_steps.size())
            .arg(m_failure, m_steps.join(QStringLiteral("\n  ")));
    }

private:
    enum class Answer { Ok, Cancel };
    /// What a move does to an open cell editor: it closes; a click on the current cell opens
    /// one; Tab out of an open editor opens one on the cell it moves to.
    enum class Editor { Closes, OpensOnCurrentCell, Follows };

    /// The window as the program starts it, the grid holding the focus.
    void startWindow()
    {
        m_window = m_fixture.start();
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_window->DataSource1, QAbstractItemModelTester::FailureReportingMode::Warning);
        m_window->DBGrid1->setFocus();
        QCoreApplication::processEvents();
    }

    int pick(int bound) { return int(m_random.bounded(quint32(bound))); }
    template <typename T> const T &pickFrom(const QList<T> &list)
    {
        return list.at(pick(int(list.size())));
    }

    DBGrid &grid() const { return *m_window->DBGrid1; }

    /// One random action, weighted roughly as a person uses them.
    void step()
    {
        struct Choice {
            int weight;
            void (Session::*action)();
        };
        static const Choice choices[] = {
            {14, &Session::typeIntoCell},
            {8, &Session::clickThenType},
            {6, &Session::keyUp},
            {10, &Session::keyDown},
            {3, &Session::pageUp},
            {3, &Session::pageDown},
            {3, &Session::homeOrEnd},
            {2, &Session::firstOrLastRow},
            {5, &Session::tab},
            {2, &Session::backtab},
            {8, &Session::clickRow},
            {4, &Session::insertKey},
            {4, &Session::deleteKey},
            {12, &Session::navigator},
            {4, &Session::escape},
            {3, &Session::letterTab},
            {3, &Session::checkBox},
            {3, &Session::filterButton},
            {3, &Session::sortButton},
            {3, &Session::searchButton},
            {1, &Session::report},
            {1, &Session::openCancelled},
            {3, &Session::undoKey},
            {2, &Session::redoKey},
            {1, &Session::killAndRestart},
        };
        // The person types into the cell the grid highlights.
        const QModelIndex cell = grid().currentIndex();
        m_model.column = cell.isValid() ? cell.column() : 0;
        int total = 0;
        for (const Choice &c : choices)
            total += c.weight;
        int at = pick(total);
        for (const Choice &c : choices) {
            if (at < c.weight) {
                (this->*c.action)();
                return;
            }
            at -= c.weight;
        }
    }

    // --- the actions -------------------------------------------------------------------

    /// A word the active keyboard layout lets the person type as it is.
    QString typableWord()
    {
        const bool russian = m_window->keyboardLayout().active() == KeyboardLayout::Russian;
        QString word = pickFrom(russian ? kCyrillicWords : kLatinWords);
        if (pick(3) == 0)
            word += QString::number(pick(10));
        return word;
    }

    void focusGrid()
    {
        if (m_model.gridFocused)
            return;
        // The person comes back to the grid with the keyboard's focus where it was left.
        grid().setFocus(Qt::OtherFocusReason);
        m_model.gridFocused = true;
    }

    void typeIntoCell()
    {
        if (m_model.typed && m_model.typed->size() > 30)
            return escape();
        focusGrid();
        const QString word = typableWord();
        act(
            QStringLiteral("type \"%1\"").arg(word), [&] { m_model.type(word); },
            [&] { typeText(word); });
    }

    void clickThenType()
    {
        const std::optional<QPoint> cell = randomVisibleCell();
        if (!cell)
            return typeIntoCell();
        // The click decides the layout, so the word is chosen after it.
        clickCell(*cell, true);
    }

    void keyUp() { moveKey(Qt::Key_Up, {}, -1); }
    void keyDown()
    {
        const int row = m_model.currentRow();
        const int count = int(m_model.view().size());
        if (row >= count - 1)
            return downOnLastRow();
        moveKey(Qt::Key_Down, {}, +1);
    }

    void pageUp() { pageKey(Qt::Key_PageUp); }
    void pageDown() { pageKey(Qt::Key_PageDown); }

    void homeOrEnd()
    {
        // In an open cell editor these move the text cursor: the person types on there.
        if (m_model.editorOpen)
            return typeIntoCell();
        focusGrid();
        const bool home = pick(2) == 0;
        act(
            home ? QStringLiteral("Home") : QStringLiteral("End"),
            [&] {
                if (!m_model.view().empty())
                    m_model.column = home ? 0 : 1;
            },
            [&] {
                QTest::keyClick(QApplication::focusWidget(), home ? Qt::Key_Home : Qt::Key_End);
            });
    }

    void firstOrLastRow()
    {
        if (m_model.editorOpen)
            return typeIntoCell();
        focusGrid();
        const bool home = pick(2) == 0;
        // As the navigator's First and Last: post or cancel, then the first or last record.
        act(
            home ? QStringLiteral("Ctrl+Home") : QStringLiteral("Ctrl+End"),
            [&] {
                m_model.closeEditor();
                if (!m_model.checkBrowseMode())
                    return;
                home ? m_model.first() : m_model.last();
            },
            [home] {
                QTest::keyClick(QApplication::focusWidget(), home ? Qt::Key_Home : Qt::Key_End,
                                Qt::ControlModifier);
            });
    }

    void tab()
    {
        focusGrid();
        const int row = m_model.currentRow();
        const int count = int(m_model.view().size());
        if (row < 0)
            return tabOutOfEmptyGrid(Qt::Key_Tab);
        if (m_model.column == 0)
            return sameRowColumn(QStringLiteral("Tab"), 1, Qt::Key_Tab);
        // Off the last cell of the grid the cursor wraps to the first.
        moveTo(
            QStringLiteral("Tab off the last column"), row == count - 1 ? 0 : row + 1, 0,
            [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }, Editor::Follows);
    }

    void backtab()
    {
        focusGrid();
        const int row = m_model.currentRow();
        if (row < 0)
            return tabOutOfEmptyGrid(Qt::Key_Backtab);
        if (m_model.column == 1)
            return sameRowColumn(QStringLiteral("Shift+Tab"), 0, Qt::Key_Backtab);
        const int count = int(m_model.view().size());
        moveTo(
            QStringLiteral("Shift+Tab off the first column"), row == 0 ? count - 1 : row - 1, 1,
            [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab); }, Editor::Follows);
    }

    /// A grid without rows has no cell to move to: Tab takes the focus to another control.
    void tabOutOfEmptyGrid(Qt::Key key)
    {
        act(
            key == Qt::Key_Tab ? QStringLiteral("Tab in the empty grid")
                               : QStringLiteral("Shift+Tab in the empty grid"),
            [&] { m_model.leaveGrid(); },
            [=] { QTest::keyClick(QApplication::focusWidget(), key); });
    }

    void clickRow()
    {
        const std::optional<QPoint> cell = randomVisibleCell();
        if (!cell)
            return keyDown();
        clickCell(*cell, false);
    }

    void insertKey()
    {
        focusGrid();
        act(
            QStringLiteral("Ins"), [&] { insertAtCursor(); },
            [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert); });
    }

    void downOnLastRow()
    {
        focusGrid();
        act(
            QStringLiteral("Down on the last row"),
            [&] {
                m_model.closeEditor();
                if (m_model.mode == Mode::Insert && !m_model.modified)
                    return;
                if (m_model.checkBrowseMode())
                    m_model.startInsert(int(m_model.storedView().size()));
            },
            [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); });
    }

    void deleteKey()
    {
        focusGrid();
        const Answer answer = pick(2) ? Answer::Ok : Answer::Cancel;
        act(
            QStringLiteral("Ctrl+Del, %1")
                .arg(answer == Answer::Ok ? QStringLiteral("OK") : QStringLiteral("Cancel")),
            [&] {
                if (m_model.view().empty())
                    return;
                // The confirmation takes the focus from the cell editor, which keeps its text.
                m_model.closeEditor();
                m_model.boxes << QStringLiteral("Confirm: Delete record?");
                if (answer == Answer::Ok)
                    m_model.deleteCurrent();
            },
            [] {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
            },
            answer);
    }

    void undoKey() { historyKey(true, QStringLiteral("Ctrl+Z"), Qt::ControlModifier); }

    void redoKey()
    {
        if (pick(2) == 0)
            historyKey(false, QStringLiteral("Ctrl+Y"), Qt::ControlModifier, Qt::Key_Y);
        else
            historyKey(false, QStringLiteral("Ctrl+Shift+Z"),
                       Qt::ControlModifier | Qt::ShiftModifier);
    }

    void navigator()
    {
        const auto which = DBNavigator::Button(pick(DBNavigator::kButtonCount));
        QToolButton *button = m_window->DBNavigator1->button(which);
        const Answer answer = pick(2) ? Answer::Ok : Answer::Cancel;
        const std::vector<int> shown = m_model.view();
        const int count = int(shown.size());
        const int row = m_model.currentRow();
        const bool editing = m_model.editing();
        const bool enabled[DBNavigator::kButtonCount] = {row > 0,
                                                         row > 0,
                                                         row >= 0 && row < count - 1,
                                                         row >= 0 && row<count - 1, true, count> 0,
                                                         count > 0 && !editing,
                                                         editing,
                                                         editing,
                                                         true};
        QString name = button->objectName();
        if (which == DBNavigator::Delete)
            name += answer == Answer::Ok ? QStringLiteral(", OK") : QStringLiteral(", Cancel");
        if (button->isEnabled() != enabled[which]) {
            m_steps << QStringLiteral("navigator %1").arg(name);
            fail(QStringLiteral("the navigator's %1 button is %2")
                     .arg(button->objectName(), button->isEnabled() ? "enabled" : "disabled"));
            return;
        }
        if (!enabled[which])
            return;
        act(
            QStringLiteral("navigator %1").arg(name),
            [&] {
                m_model.closeEditor();
                switch (which) {
                case DBNavigator::First:
                    if (m_model.checkBrowseMode())
                        m_model.first();
                    break;
                case DBNavigator::Last:
                    if (m_model.checkBrowseMode())
                        m_model.last();
                    break;
                case DBNavigator::Prior:
                case DBNavigator::Next: {
                    const int aimed = shown[row + (which == DBNavigator::Next ? 1 : -1)];
                    if (m_model.checkBrowseMode())
                        m_model.moveTo(aimed);
                    break;
                }
                case DBNavigator::Insert:
                    insertAtCursor();
                    break;
                case DBNavigator::Delete:
                    m_model.boxes << QStringLiteral("Confirm: Delete record?");
                    if (answer == Answer::Ok)
                        m_model.deleteCurrent();
                    break;
                case DBNavigator::Edit:
                    m_model.edit();
                    break;
                case DBNavigator::Post:
                    m_model.post();
                    break;
                case DBNavigator::Cancel:
                    m_model.cancel();
                    break;
                case DBNavigator::Refresh:
                    if (m_model.checkBrowseMode())
                        m_model.boxes << (m_model.changedSinceOpen
                                              ? QStringLiteral("Table1: Must apply updates before "
                                                               "refreshing data.")
                                              : QStringLiteral("Table1: Missing data provider or "
                                                               "data packet."));
                    break;
                }
            },
            [button] { QTest::mouseClick(button, Qt::LeftButton); }, answer);
    }

    void escape()
    {
        focusGrid();
        act(
            QStringLiteral("Escape"),
            [&] {
                // Escape drops what was typed into the cell; with nothing typed there, it
                // cancels the record's editing.
                const bool typed = m_model.typed.has_value();
                m_model.editorOpen = false;
                m_model.typed.reset();
                if (!typed)
                    m_model.cancel();
            },
            [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    }

    void letterTab()
    {
        TabControl &tabs = *m_window->TabControl1;
        const int index = pick(tabs.count());
        const QString letter = tabs.tabText(index);
        act(
            QStringLiteral("letter tab %1").arg(letter),
            [&] {
                m_model.leaveGrid();
                if (index == m_model.tab)
                    return;
                m_model.tab = index;
                m_model.setFilter(QStringLiteral("Deu = '%1*'").arg(letter));
            },
            [&] { QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center()); });
    }

    void checkBox()
    {
        act(
            QStringLiteral("check box \"Показывать все записи\""),
            [&] {
                m_model.leaveGrid();
                m_model.checkBoxTicked = !m_model.checkBoxTicked;
                m_model.setFiltered(!m_model.checkBoxTicked);
            },
            [&] { QTest::mouseClick(m_window->CheckBox1, Qt::LeftButton); });
    }

    void filterButton()
    {
        const QString text = pickFrom(kFilterTexts);
        act(
            QStringLiteral("filter \"%1\"").arg(text),
            [&] {
                m_model.leaveGrid();
                if (m_model.setFiltered(true))
                    m_model.setFilter(text);
            },
            [&] {
                // Entering the box empties it; the person pastes the expression.
                QTest::mouseClick(m_window->Edit1, Qt::LeftButton);
                m_window->Edit1->insert(text);
                QTest::mouseClick(m_window->Button2, Qt::LeftButton);
            });
    }

    void sortButton()
    {
        const bool russian = pick(2) == 0;
        act(
            russian ? QStringLiteral("sort Русский") : QStringLiteral("sort Немецкий"),
            [&] {
                m_model.leaveGrid();
                if (russian) {
                    if (m_model.setFiltered(false))
                        m_model.setOrder(Order::Rus);
                } else {
                    m_model.setOrder(Order::Deu);
                }
            },
            [&] {
                QTest::mouseClick(russian ? m_window->Button3 : m_window->Button5, Qt::LeftButton);
            });
    }

    void searchButton()
    {
        const bool german = pick(2) == 0;
        const QString text = pickFrom(german ? kGermanSearches : kRussianSearches);
        QLineEdit *box = german ? m_window->Edit2 : m_window->Edit3;
        act(
            QStringLiteral("search %1 \"%2\"").arg(german ? "Deu" : "Rus", text),
            [&] {
                m_model.leaveGrid();
                m_model.locate(german ? 0 : 1, text);
            },
            [&] {
                QTest::mouseClick(box, Qt::LeftButton);
                box->selectAll();
                box->insert(text);
                QTest::mouseClick(german ? m_window->Button7 : m_window->Button8, Qt::LeftButton);
            });
    }

    void report()
    {
        act(
            QStringLiteral("report"),
            [&] {
                m_model.leaveGrid();
                // The report catches its own failures, a refused post among them.
                if (!m_model.setOrder(Order::DeuRus)) {
                    m_model.boxes.removeLast();
                    m_model.boxes << QStringLiteral("Ошибка!!!");
                    return;
                }
                m_model.last();
            },
            [&] { QTest::mouseClick(m_window->Button9, Qt::LeftButton); });
    }

    void openCancelled()
    {
        bool reopened = false;
        act(
            QStringLiteral("open, dialog cancelled"),
            [&] {
                m_model.leaveGrid();
                // A changed record is posted first; a refused post stops the command.
                if (!m_model.checkBrowseMode())
                    return;
                m_model.boxes << QStringLiteral("QFileDialog");
                m_model.reopen();
                reopened = true;
            },
            [&] { QTest::mouseClick(m_window->Button1, Qt::LeftButton); });
        if (reopened && m_failure.isEmpty())
            checkFile(QStringLiteral("after the open command"));
    }

    /// The program is killed (nothing is written back) and started again on its settings.
    void killAndRestart()
    {
        act(
            QStringLiteral("kill and restart"), [&] { m_model.restart(); },
            [&] {
                m_tester.reset();
                m_window->Table1->setFileName(QString());
                m_window.reset();
                startWindow();
            });
        // The whole table, not only the rows in sight, holds every posted change.
        if (m_failure.isEmpty() && m_window->Table1->active())
            checkRecords(forms::FormRegistry::readPacket(BlockOutput::collect(
                             m_window->Table1->content(forms::FormRegistry::binary()))),
                         QStringLiteral("by the restart"));
    }

    // --- helpers of the actions --------------------------------------------------------

    /// Undo and redo from the grid. In an open cell editor the keys are the editor's own
    /// (its text's undo), so the person presses them with the grid itself focused.
    void historyKey(bool undo, const QString &name, Qt::KeyboardModifiers modifiers,
                    Qt::Key key = Qt::Key_Z)
    {
        if (m_model.editorOpen)
            return escape();
        focusGrid();
        act(
            name, [&] { m_model.replay(undo); },
            [&] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); });
    }

    /// Ins: after the post, the new record takes the row the cursor was shown on.
    void insertAtCursor()
    {
        const int shownRow = std::max(m_model.currentRow(), 0);
        m_model.closeEditor();
        if (m_model.checkBrowseMode())
            m_model.startInsert(shownRow);
    }

    /// A key that moves the current record by one row.
    void moveKey(Qt::Key key, Qt::KeyboardModifiers modifiers, int by)
    {
        focusGrid();
        const int row = m_model.currentRow();
        const int count = int(m_model.view().size());
        const QString name = key == Qt::Key_Up ? QStringLiteral("Up") : QStringLiteral("Down");
        if (row < 0 || row + by < 0 || row + by >= count) {
            // Nowhere to go: nothing happens, an open cell editor included.
            act(
                name, [] {}, [=] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); });
            return;
        }
        moveTo(name, row + by, m_model.column,
               [=] { QTest::keyClick(QApplication::focusWidget(), key, modifiers); });
    }

    void pageKey(Qt::Key key)
    {
        focusGrid();
        const int row = m_model.currentRow();
        const int count = int(m_model.view().size());
        const QString name =
            key == Qt::Key_PageUp ? QStringLiteral("PageUp") : QStringLiteral("PageDown");
        int target = row;
        if (row >= 0) {
            // One page as the grid shows it: the row a viewport's height away.
            const QRect current = grid().visualRect(grid().model()->index(row, 0));
            const int height = grid().viewport()->height();
            if (key == Qt::Key_PageUp) {
                target = grid().rowAt(current.bottom() - height);
                if (target < 0)
                    target = 0;
            } else {
                target = grid().rowAt(current.top() + height);
                if (target < 0)
                    target = count - 1;
            }
        }
        if (row < 0 || target == row) {
            act(
                name, [] {}, [=] { QTest::keyClick(QApplication::focusWidget(), key); });
            return;
        }
        moveTo(name, target, m_model.column,
               [=] { QTest::keyClick(QApplication::focusWidget(), key); });
    }

    /// Tab or Shift+Tab within the current record.
    void sameRowColumn(const QString &name, int column, Qt::Key key)
    {
        act(
            name,
            [&] {
                if (m_model.view().empty())
                    return;
                // Tab out of an open editor opens one on the next cell.
                const bool wasOpen = m_model.editorOpen;
                if (column != m_model.column)
                    m_model.closeEditor();
                m_model.column = column;
                m_model.editorOpen = wasOpen;
            },
            [=] { QTest::keyClick(QApplication::focusWidget(), key); });
    }

    /// A move to the record at a row of the view as it is shown now: it is posted (or its
    /// unchanged editing cancelled) first, then the aimed record becomes current.
    void moveTo(const QString &name, int row, int column, const std::function<void()> &perform,
                Editor editor = Editor::Closes)
    {
        const std::vector<int> shown = m_model.view();
        if (row < 0 || row >= int(shown.size()))
            return act(
                name, [] {}, perform);
        const int aimed = shown[row];
        act(
            name,
            [&] {
                const bool wasOpen = m_model.editorOpen;
                if (aimed == m_model.currentId) {
                    if (column != m_model.column)
                        m_model.closeEditor();
                    else if (editor == Editor::OpensOnCurrentCell)
                        m_model.editorOpen = true;
                    m_model.column = column;
                    if (editor == Editor::Follows)
                        m_model.editorOpen = wasOpen;
                    return;
                }
                m_model.closeEditor();
                // A refused post keeps the record; the cell cursor takes the column aimed at.
                m_model.column = column;
                if (!m_model.checkBrowseMode())
                    return;
                m_model.moveTo(aimed);
                if (editor == Editor::Follows)
                    m_model.editorOpen = wasOpen;
            },
            perform);
    }

    /// A visible cell that can be clicked, as (column, row); never the cell whose editor is
    /// open (a click there only moves the text cursor).
    std::optional<QPoint> randomVisibleCell()
    {
        const int count = grid().model()->rowCount();
        if (count == 0)
            return std::nullopt;
        const int top = std::max(grid().rowAt(0), 0);
        int bottom = grid().rowAt(grid().viewport()->height() - 1);
        if (bottom < 0)
            bottom = count - 1;
        // The bottom row may be cut off; a person clicks rows that show whole.
        if (grid().visualRect(grid().model()->index(bottom, 0)).bottom() >
            grid().viewport()->height())
            --bottom;
        if (bottom < top)
            return std::nullopt;
        const int row = top + pick(bottom - top + 1);
        const int column = pick(2);
        if (m_model.editorOpen && row == m_model.currentRow() && column == m_model.column)
            return std::nullopt;
        return QPoint(column, row);
    }

    void clickCell(QPoint cell, bool thenType)
    {
        const int column = cell.x();
        const int row = cell.y();
        const QPoint at = grid().visualRect(grid().model()->index(row, column)).center();
        const QString where =
            QStringLiteral("click row %1 %2").arg(row).arg(column ? "Rus" : "Deu");
        m_model.gridFocused = true;
        // A click on the current cell opens its editor.
        moveTo(
            where, row, column,
            [&] { QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, at); },
            Editor::OpensOnCurrentCell);
        if (!thenType || !m_failure.isEmpty())
            return;
        // At once, before anything else happens.
        const QString word = typableWord();
        m_steps.last() += QStringLiteral(", at once type \"%1\"").arg(word);
        m_model.type(word);
        typeText(word);
        settle();
        check();
    }

    /// Runs an action on the model and on the window, answering every box that opens, and
    /// checks the window against the model afterwards.
    void act(const QString &name, const std::function<void()> &model,
             const std::function<void()> &perform, Answer answer = Answer::Ok)
    {
        m_steps << name;
        m_model.boxes.clear();
        model();
        QStringList seen;
        {
            ModalWatch watch([answer](QWidget *dialog) {
                if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                    files->reject();
                    return;
                }
                const bool confirmation =
                    dialog->objectName() == QStringLiteral("DeleteConfirmation");
                pressMessageBoxButton(dialog, confirmation && answer == Answer::Cancel
                                                  ? QMessageBox::Cancel
                                                  : QMessageBox::Ok);
            });
            perform();
            settle();
            seen = watch.seen();
        }
        if (QApplication::activeWindow() != m_window.get()) {
            // A closed box hands the activation back to the window, as a desktop does.
            m_window->activateWindow();
            settle();
        }
        bool boxesAsExpected = seen.size() == m_model.boxes.size();
        for (int i = 0; boxesAsExpected && i < seen.size(); ++i)
            boxesAsExpected = seen.at(i).contains(m_model.boxes.at(i));
        if (!boxesAsExpected) {
            fail(QStringLiteral("message boxes: expected [%1], shown [%2]")
                     .arg(m_model.boxes.join(QStringLiteral(" | ")),
                          seen.join(QStringLiteral(" | "))));
            return;
        }
        check();
    }

    static void settle()
    {
        // Twice: a queued call may queue the next.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QString describe(int id) const
    {
        if (id == -1)
            return QStringLiteral("none");
        const Word &w = m_model.record(id);
        return QStringLiteral("%1/%2").arg(shownText(w.deu), shownText(w.rus));
    }

    /// The window agrees with the model: rows, current record, highlight, count text.
    bool check()
    {
        ClientDataSet &table = *m_window->Table1;
        const std::vector<int> shown = m_model.view();
        const int count = int(shown.size());
        const QAbstractItemModel &rows = *grid().model();
        if (rows.rowCount() != count || table.recordCount() != count)
            return fail(QStringLiteral("%1 rows in the grid, %2 in the dataset, the model has %3")
                            .arg(rows.rowCount())
                            .arg(table.recordCount())
                            .arg(count));
        const int expectedRow = m_model.currentRow();
        if (table.recNo() - 1 != expectedRow)
            return fail(
                QStringLiteral("current record %1 (%2), expected %3 (%4)")
                    .arg(table.recNo())
                    .arg(count ? table.text(0) + QLatin1Char('/') + table.text(1) : QString())
                    .arg(expectedRow + 1)
                    .arg(describe(m_model.currentId)));
        const QModelIndex highlighted = grid().currentIndex();
        if (count > 0 && highlighted.row() != expectedRow)
            return fail(QStringLiteral("the grid highlights row %1, the current record is row %2")
                            .arg(highlighted.row() + 1)
                            .arg(expectedRow + 1));
        if (count > 0) {
            const Word &current = m_model.record(m_model.currentId);
            if (table.text(0) != shownText(current.deu) || table.text(1) != shownText(current.rus))
                return fail(QStringLiteral("the current record holds %1/%2, expected %3")
                                .arg(table.text(0), table.text(1), describe(m_model.currentId)));
        }
        const int top = std::max(grid().rowAt(0), 0);
        int bottom = grid().rowAt(grid().viewport()->height() - 1);
        if (bottom < 0)
            bottom = count - 1;
        for (int row = top; row <= bottom && row < count; ++row) {
            const Word &w = m_model.record(shown[row]);
            for (int field = 0; field < 2; ++field) {
                const QString text = rows.index(row, field).data().toString();
                if (text != shownText(w.field(field)))
                    return fail(QStringLiteral("row %1 shows %2 in %3, expected %4 (rows %5 to %6 "
                                               "shown)")
                                    .arg(row + 1)
                                    .arg(text, field ? "Rus" : "Deu", shownText(w.field(field)))
                                    .arg(top + 1)
                                    .arg(bottom + 1));
            }
        }
        const QString countText = m_window->StatusBar1->panelText(0);
        if (countText != m_model.countText)
            return fail(QStringLiteral("the status line says \"%1\", expected \"%2\"")
                            .arg(countText, m_model.countText));
        return true;
    }

    /// The dictionary file holds the model's records, in file order.
    bool checkFile(const QString &when) { return checkRecords(readDictionaryFile(m_path), when); }

    /// A table holds the model's records, in file order.
    bool checkRecords(const TableData &back, const QString &when)
    {
        QStringList inFile;
        for (RecordId id = 0; id < back.idCount(); ++id) {
            if (!back.isDeleted(id))
                inFile << back.text(id, 0).toString() + QLatin1Char('/') +
                              back.text(id, 1).toString();
        }
        QStringList expected;
        for (const Word &w : m_model.stored)
            expected << shownText(w.deu) + QLatin1Char('/') + shownText(w.rus);
        if (inFile == expected)
            return true;
        QStringList missing, extra;
        for (const QString &e : expected)
            if (!inFile.contains(e))
                missing << e;
        for (const QString &f : inFile)
            if (!expected.contains(f))
                extra << f;
        return fail(QStringLiteral("the records %1 differ: missing [%2], not expected [%3], "
                                   "file order %4")
                        .arg(when, missing.join(QStringLiteral(", ")),
                             extra.join(QStringLiteral(", ")), inFile.join(QStringLiteral(", "))));
    }

    /// Closes the window as the close button does; the file then holds the model's records.
    bool finish()
    {
        m_steps << QStringLiteral("close");
        m_model.leaveGrid();
        m_model.boxes.clear();
        if (!m_model.checkBrowseMode()) {
            // The record in editing is posted at the close; refused, it keeps the window
            // open until the person drops the change.
            ModalWatch watch([](QWidget *dialog) { dialog->close(); });
            QTest::mouseClick(m_window->Button6, Qt::LeftButton);
            settle();
            if (watch.seen().size() != 1 || !watch.seen().first().contains("Key violation") ||
                !m_window->isVisible())
                return fail(QStringLiteral("a refused post at the close showed [%1]")
                                .arg(watch.seen().join(" | ")));
            m_window->Table1->cancel();
            m_model.cancel();
        }
        m_model.reopen(); // closing writes back a changed table
        {
            ModalWatch watch([](QWidget *dialog) { dialog->close(); });
            QTest::mouseClick(m_window->Button6, Qt::LeftButton);
            m_tester.reset();
            m_window.reset();
            if (!watch.seen().isEmpty())
                return fail(QStringLiteral("closing showed [%1]").arg(watch.seen().join(" | ")));
        }
        return checkFile(QStringLiteral("at the end"));
    }

    static void modelTesterMessage(QtMsgType type, const QMessageLogContext &context,
                                   const QString &message)
    {
        if (s_current && qstrcmp(context.category, "qt.modeltest") == 0 && type == QtWarningMsg)
            s_current->fail(QStringLiteral("the grid's model: ") + message);
        if (s_previousHandler)
            s_previousHandler(type, context, message);
    }

    bool fail(const QString &what)
    {
        if (m_failure.isEmpty())
            m_failure = what;
        return false;
    }

    static inline Session *s_current = nullptr;
    static inline QtMessageHandler s_previousHandler = nullptr;

    quint32 m_seed;
    QRandomGenerator m_random;
    QString m_path;
    SorvaneFixture &m_fixture;
    std::unique_ptr<TSorvane> m_window;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    DictionaryModel m_model{kStartWords, kFieldWidth};
    QStringList m_steps;
    QString m_failure;
};

int sessionLength()
{
    const int steps = qEnvironmentVariableIntValue("SORVANE_SESSION_STEPS");
    return steps > 0 ? steps : 150;
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A click on the current cell opens its editor after the double-click interval; at
        // once here, so that a replay does not depend on the machine's speed.
        QApplication::setDoubleClickInterval(0);
    }

    void session_data()
    {
        QTest::addColumn<quint32>("seed");
        bool given = false;
        const quint32 seed = quint32(qEnvironmentVariable("SORVANE_SESSION_SEED").toULong(&given));
        if (given) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
            return;
        }
        for (quint32 fixed : {2u, 3u, 5u, 6u, 8u, 12u, 13u, 17u, 18u, 22u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(fixed))) << fixed;
    }

    void session()
    {
        QFETCH(quint32, seed);
        SorvaneFixture fixture;
        Session session(seed, fixture);
        const bool passed = session.run(sessionLength());
        if (!passed) {
            // Line by line: a failure message of this length would be cut.
            for (const QString &line : session.failure().split(QLatin1Char('\n')))
                qInfo().noquote() << line;
        }
        QVERIFY2(passed, "the session went wrong; its seed and steps are above");
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
