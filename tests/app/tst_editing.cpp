#include "SorvaneFixture.h"

#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"
#include "widgets/GridHeader.h"
#include "widgets/KeyboardLayout.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace sorvane;
using sorvane::forms::FormRegistry;
using namespace sorvane::test;

namespace {

constexpr int kWords = 40;

/// "W00" … "W39" with "с39" … "с00": the German and the Russian order run opposite ways; the
/// file holds them shuffled.
Pairs shuffledWords()
{
    Pairs pairs;
    for (int i = 0; i < kWords; ++i) {
        const int n = i * 7 % kWords;
        pairs.append({QStringLiteral("W%1").arg(n, 2, 10, QLatin1Char('0')),
                      QStringLiteral("с%1").arg(kWords - 1 - n, 2, 10, QLatin1Char('0'))});
    }
    return pairs;
}

/// The window over a dictionary file, started as the program starts (German order, first
/// record), the grid holding the focus.
struct EditingWindow {
    explicit EditingWindow(const QString &file = {})
    {
        const QString path =
            file.isEmpty() ? fixture.writeDictionary(QStringLiteral("words.db"), shuffledWords())
                           : file;
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        window = fixture.start();
        window->activateWindow();
        window->DBGrid1->setFocus();
    }
    bool ready() const
    {
        return QTest::qWaitForWindowActive(window.get()) && window->DBGrid1->hasFocus();
    }

    ClientDataSet &table() const { return *window->Table1; }
    DBGrid &grid() const { return *window->DBGrid1; }
    QPoint cellCenter(int row, int field) const
    {
        return grid().visualRect(grid().model()->index(row, field)).center();
    }
    void clickCell(int row, int field) const
    {
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cellCenter(row, field));
    }
    /// Keys go where the focus is: the grid, or its editor once typing opened it.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void type(const QString &latin)
    {
        for (QChar c : latin)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    QStringList record(int row) const { return {table().textAt(row, 0), table().textAt(row, 1)}; }
    QStringList currentRecord() const { return {table().text(0), table().text(1)}; }

    SorvaneFixture fixture;
    std::unique_ptr<TSorvane> window;
};

/// What a gesture aims at: the record shown in a row before it, a new record, or the first
/// or last record of the view after the post.
enum class Target { Row, NewRecord, First, Last };

/// Where a gesture aims, as the view shows it before the gesture: a row, or for a new record
/// the row it appears in; given the edited row.
using Aim = std::function<int(EditingWindow &, int row)>;
/// The gesture itself, given the edited row.
using Act = std::function<void(EditingWindow &, int row)>;

Act keys(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    return [key, modifiers](EditingWindow &, int) { EditingWindow::key(key, modifiers); };
}

Act button(const char *name)
{
    return [name](EditingWindow &w, int) {
        w.window->DBNavigator1->findChild<QToolButton *>(QLatin1String(name))->click();
    };
}

Aim offset(int rows)
{
    return [rows](EditingWindow &, int row) { return row + rows; };
}

/// The row a page key moves to, as the view computes it from the rows it shows.
Aim page(bool down)
{
    return [down](EditingWindow &w, int row) {
        const QRect cell = w.grid().visualRect(w.grid().model()->index(row, 0));
        const int height = w.grid().viewport()->height();
        const int at = w.grid().rowAt(down ? cell.top() + height : cell.bottom() - height);
        return at >= 0 ? at : (down ? w.table().recordCount() - 1 : 0);
    };
}

} // namespace

Q_DECLARE_METATYPE(Aim)
Q_DECLARE_METATYPE(Act)
Q_DECLARE_METATYPE(Target)

// Editing through the window as a person does: after a post that moves the record, the record
// that becomes current is the one aimed at, typing after a click loses nothing, and a long
// value is kept whole.
class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void moveAfterAReorderingPost_data();
    void moveAfterAReorderingPost();
    void theViewStaysStillWhenThePostMovesTheRecordAway_data();
    void theViewStaysStillWhenThePostMovesTheRecordAway();
    void typingRightAfterAClick_data();
    void typingRightAfterAClick();
    void undoAndRedoKeys();
    void undoKeysInACellEditorBelongToIt();
    void aLongWordIsKeptWhole_data();
    void aLongWordIsKeptWhole();
    void aRefusedPostIsTriedAgainByTheNextMove_data();
    void aRefusedPostIsTriedAgainByTheNextMove();
    void aRowTakenFromUnderItsEditor_data();
    void aRowTakenFromUnderItsEditor();
};

void TestEditing::moveAfterAReorderingPost_data()
{
    QTest::addColumn<QString>("order");    // "indD", "indR", a field list, or "" for none
    QTest::addColumn<QString>("filter");   // "" for none
    QTest::addColumn<int>("editedRow");    // the row whose key is changed
    QTest::addColumn<bool>("toTheTop");    // the new key sorts first, else last
    QTest::addColumn<bool>("closeEditor"); // Return before the gesture
    QTest::addColumn<Aim>("aim");
    QTest::addColumn<Act>("act");
    QTest::addColumn<Target>("target");

    struct Case {
        const char *name;
        int editedRow; // -1: the last
        bool toTheTop;
        bool closeEditor;
        Aim aim;
        Act act;
        Target target;
    };
    const QList<Case> cases = {
        {"Down from the editor", 4, false, false, offset(1), keys(Qt::Key_Down), Target::Row},
        {"Down", 4, false, true, offset(1), keys(Qt::Key_Down), Target::Row},
        {"Up", 4, true, true, offset(-1), keys(Qt::Key_Up), Target::Row},
        {"PageDown", 4, false, true, page(true), keys(Qt::Key_PageDown), Target::Row},
        {"PageUp", 24, true, true, page(false), keys(Qt::Key_PageUp), Target::Row},
        {"Ctrl+Home", 4, true, true, offset(0), keys(Qt::Key_Home, Qt::ControlModifier),
         Target::First},
        {"Ctrl+End", 4, false, true, offset(0), keys(Qt::Key_End, Qt::ControlModifier),
         Target::Last},
        {"Tab off the last column", 4, false, true, offset(1),
         [](EditingWindow &w, int) {
             if (w.grid().selectedIndex() == 0)
                 EditingWindow::key(Qt::Key_Right);
             EditingWindow::key(Qt::Key_Tab);
         },
         Target::Row},
        {"click below", 4, false, false, offset(2),
         [](EditingWindow &w, int row) { w.clickCell(row + 2, 0); }, Target::Row},
        {"click above", 4, true, false, offset(-2),
         [](EditingWindow &w, int row) { w.clickCell(row - 2, 1); }, Target::Row},
        {"navigator Next", 4, false, false, offset(1), button("Next"), Target::Row},
        {"navigator Prior", 4, true, false, offset(-1), button("Prior"), Target::Row},
        {"navigator First", 4, true, false, offset(0), button("First"), Target::First},
        {"navigator Last", 4, false, false, offset(0), button("Last"), Target::Last},
        {"Ins", 4, false, true, offset(0), keys(Qt::Key_Insert), Target::NewRecord},
        {"navigator Insert", 4, false, false, offset(0), button("Insert"), Target::NewRecord},
        {"Down on the last row", -1, true, true, offset(1), keys(Qt::Key_Down), Target::NewRecord},
    };
    for (const char *order : {"indD", "indR", "Deu;Rus", ""}) {
        for (const char *filter : {"", "Deu <> 'W1*'"}) {
            for (const Case &c : cases) {
                QTest::addRow("%s, %s, %s", order[0] ? order : "no order",
                              filter[0] ? "filtered" : "all", c.name)
                    << QString::fromLatin1(order) << QString::fromLatin1(filter) << c.editedRow
                    << c.toTheTop << c.closeEditor << c.aim << c.act << c.target;
            }
        }
    }
}

void TestEditing::moveAfterAReorderingPost()
{
    QFETCH(QString, order);
    QFETCH(QString, filter);
    QFETCH(int, editedRow);
    QFETCH(bool, toTheTop);
    QFETCH(bool, closeEditor);
    QFETCH(Aim, aim);
    QFETCH(Act, act);
    QFETCH(Target, target);

    EditingWindow w;
    QVERIFY(w.ready());
    ClientDataSet &table = w.table();
    if (order.contains(QLatin1Char(';')))
        table.setIndexFieldNames(order);
    else
        table.setIndexName(order);
    if (!filter.isEmpty()) {
        table.setFilter(filter);
        table.setFiltered(true);
    }
    if (editedRow < 0)
        editedRow = table.recordCount() - 1;
    table.setRecNo(editedRow + 1);

    // The key of the order changes: Rus in the Russian order, Deu otherwise, typed in the
    // layout of its column.
    const int keyField = order == QStringLiteral("indR") ? 1 : 0;
    if (keyField == 1) {
        EditingWindow::key(Qt::Key_Right);
        w.window->keyboardLayout().activate(KeyboardLayout::Russian);
    }
    const QString typed = keyField == 1 ? (toTheTop ? "fbcn" : "zvf") : (toTheTop ? "Aal" : "Zaun");
    const QString newKey = keyField == 1 ? (toTheTop ? "аист" : "яма") : typed;
    EditingWindow::type(typed);
    QCOMPARE(table.state(), ClientDataSet::State::Edit);
    if (closeEditor) {
        EditingWindow::key(Qt::Key_Return); // writes the editor's text on the next turn
        QTRY_COMPARE(table.text(keyField), newKey);
    } else {
        const auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), newKey);
    }
    w.window->keyboardLayout().activate(KeyboardLayout::English);

    const int aimedRow = aim(w, editedRow);
    const QStringList aimed = target == Target::Row ? w.record(aimedRow) : QStringList();
    act(w, editedRow);
    QVERIFY2(table.state() != ClientDataSet::State::Edit, "the record was not posted");
    bool posted = false;
    for (int row = 0; row < table.recordCount(); ++row)
        posted = posted || table.textAt(row, keyField) == newKey;
    QVERIFY2(posted, "the new key is not in the view");

    // The highlighted row is the current record.
    const int current = table.recNo() - 1;
    QCOMPARE(w.grid().currentIndex().row(), current);
    const auto *indicator = static_cast<GridHeader *>(w.grid().verticalHeader());
    QCOMPARE(indicator->markerSection(), current);
    const QModelIndexList selected = w.grid().selectionModel()->selectedIndexes();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), current);

    if (target == Target::NewRecord) {
        QCOMPARE(table.state(), ClientDataSet::State::Insert);
        QCOMPARE(current, aimedRow);
        QCOMPARE(w.currentRecord(), QStringList({QString(), QString()}));
    } else if (target == Target::Row) {
        QCOMPARE(table.state(), ClientDataSet::State::Browse);
        QCOMPARE(w.currentRecord(), aimed);
    } else {
        QCOMPARE(table.state(), ClientDataSet::State::Browse);
        QCOMPARE(current, target == Target::First ? 0 : table.recordCount() - 1);
    }

    // The next keys change the current record and nothing else.
    const QStringList before = w.currentRecord();
    const int field = w.grid().currentIndex().column();
    w.grid().setFocus();
    EditingWindow::type(QStringLiteral("q"));
    EditingWindow::key(Qt::Key_Return);
    QStringList expected = before;
    // A click on a Russian cell has switched the input to Russian.
    expected[field] = w.window->keyboardLayout().translate(QLatin1Char('q'), 0, {}, true);
    QTRY_COMPARE(w.currentRecord(), expected);
    QCOMPARE(table.recNo() - 1, current);
}

void TestEditing::theViewStaysStillWhenThePostMovesTheRecordAway_data()
{
    QTest::addColumn<Act>("act");
    QTest::newRow("Down") << keys(Qt::Key_Down);
    QTest::newRow("click") << Act([](EditingWindow &w, int row) { w.clickCell(row + 2, 0); });
    QTest::newRow("navigator Next") << button("Next");
}

void TestEditing::theViewStaysStillWhenThePostMovesTheRecordAway()
{
    QFETCH(Act, act);
    EditingWindow w;
    QVERIFY(w.ready());
    w.table().setRecNo(5);
    EditingWindow::type(QStringLiteral("Zaun")); // moves to the end of the German order
    const int top = w.grid().verticalScrollBar()->value();
    act(w, 4);
    QCOMPARE(w.grid().verticalScrollBar()->value(), top);
    QCOMPARE(w.table().textAt(w.table().recordCount() - 1, 0), QStringLiteral("Zaun"));
}

void TestEditing::typingRightAfterAClick_data()
{
    QTest::addColumn<bool>("editFirst"); // a moving edit is left by the click
    QTest::addColumn<int>("clickedRow");
    QTest::newRow("click on the current cell") << false << 0;
    QTest::newRow("click on another row") << false << 6;
    QTest::newRow("edit, click another row") << true << 6;
}

void TestEditing::typingRightAfterAClick()
{
    QFETCH(bool, editFirst);
    QFETCH(int, clickedRow);
    EditingWindow w;
    QVERIFY(w.ready());
    if (editFirst) {
        w.table().setRecNo(3);
        EditingWindow::type(QStringLiteral("Zaun"));
    }
    const QStringList aimed = w.record(clickedRow);
    // Click and type at once, as a fast typist does: no event loop turn in between.
    w.clickCell(clickedRow, 0);
    for (char c : QByteArray("Zelt"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(),
             QStringLiteral("Zelt"));
    EditingWindow::key(Qt::Key_Return);
    QTRY_COMPARE(w.currentRecord(), QStringList({QStringLiteral("Zelt"), aimed.at(1)}));
    QCOMPARE(w.grid().currentIndex().row(), w.table().recNo() - 1);
}

void TestEditing::undoAndRedoKeys()
{
    EditingWindow w;
    QVERIFY(w.ready());
    ClientDataSet &table = w.table();
    const QStringList first = w.record(0);
    EditingWindow::type(QStringLiteral("Zaun"));
    EditingWindow::key(Qt::Key_Down); // posted: Zaun goes to the end
    QCOMPARE(table.textAt(table.recordCount() - 1, 0), QStringLiteral("Zaun"));

    EditingWindow::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.record(0), first);
    QCOMPARE(w.currentRecord(), first); // the record given back is current and shown
    QCOMPARE(w.grid().currentIndex().row(), 0);
    EditingWindow::key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.currentRecord().at(0), QStringLiteral("Zaun"));
    QCOMPARE(w.grid().currentIndex().row(), table.recordCount() - 1);
    EditingWindow::key(Qt::Key_Z, Qt::ControlModifier);
    EditingWindow::key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(w.currentRecord().at(0), QStringLiteral("Zaun"));

    // A deletion confirmed with OK comes back, and the count text follows as after a post.
    const QStringList deleted = w.currentRecord();
    answerNextModal([](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::Ok)->click();
        else
            modal->close();
    });
    EditingWindow::key(Qt::Key_Delete, Qt::ControlModifier);
    QTRY_COMPARE(table.recordCount(), kWords - 1);
    w.window->activateWindow(); // the offscreen platform does not give it back by itself
    w.grid().setFocus();
    QTRY_VERIFY(w.grid().hasFocus());
    EditingWindow::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(table.recordCount(), kWords);
    QCOMPARE(w.currentRecord(), deleted);
    QCOMPARE(SorvaneFixture::panelText(*w.window, 0),
             QStringLiteral("Количество записей равно %1").arg(kWords));
}

void TestEditing::undoKeysInACellEditorBelongToIt()
{
    EditingWindow w;
    QVERIFY(w.ready());
    EditingWindow::type(QStringLiteral("Zaun"));
    EditingWindow::key(Qt::Key_Down); // a change the dictionary could undo
    EditingWindow::type(QStringLiteral("ab"));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    EditingWindow::key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(editor->text() != QStringLiteral("ab")); // the editor's own undo
    QCOMPARE(w.table().textAt(w.table().recordCount() - 1, 0), QStringLiteral("Zaun"));
    QVERIFY(w.table().canUndo());
}

void TestEditing::aLongWordIsKeptWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("binary") << "words.db";
    QTest::newRow("XML") << "words.xml";
}

void TestEditing::aLongWordIsKeptWhole()
{
    QFETCH(QString, name);
    const QString word = QStringLiteral("Donaudampfschifffahrtsgesellschaft");
    SorvaneFixture files;
    // As an import leaves it: each field as wide as its longest value.
    TableData narrow({{QStringLiteral("Deu"), FieldType::String, 5},
                      {QStringLiteral("Rus"), FieldType::String, 6}});
    for (const auto &[deu, rus] : Pairs{{"Haus", "дом"}, {"Baum", "дерево"}}) {
        const RecordId id = narrow.appendRecord();
        narrow.setText(id, 0, deu);
        narrow.setText(id, 1, rus);
    }
    const QString path = files.path(name);
    QVERIFY(AtomicFile::write(path, FormRegistry::writeBackForm(path).write(narrow)));

    {
        EditingWindow w(path);
        QVERIFY(w.ready());
        EditingWindow::type(word);
        EditingWindow::key(Qt::Key_Down);
        // Baum, the first record in German order, is now the long word.
        QCOMPARE(w.record(0), QStringList({word, QStringLiteral("дерево")}));
        QCOMPARE(w.record(1), QStringList({QStringLiteral("Haus"), QStringLiteral("дом")}));
        QCOMPARE(w.table().fieldDef(0).width, int(word.size()));
        QCOMPARE(w.table().fieldDef(1).width, 6);
    } // closing the window writes the dictionary back

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.startsWith("<?xml"), name.endsWith(QLatin1String(".xml")));
    const TableData saved = FormRegistry::readPacket(bytes);
    QCOMPARE(saved.fields().at(0).width, int(word.size()));
    QStringList words;
    for (RecordId id = 0; id < saved.idCount(); ++id)
        words << saved.text(id, 0).toString();
    QVERIFY2(words.contains(word), qPrintable(words.join(QLatin1Char(','))));

    EditingWindow again(path);
    QVERIFY(again.ready());
    QVERIFY(again.table().locate(QStringLiteral("Deu"), word, false, false));
    QCOMPARE(again.table().text(0), word);
}

void TestEditing::aRefusedPostIsTriedAgainByTheNextMove_data()
{
    QTest::addColumn<bool>("newRecord"); // the refused record is a new one at the end
    QTest::addColumn<Act>("refused");    // the move whose post is refused first
    QTest::addColumn<Act>("move");       // the next move
    // Tab and Shift+Tab go to the last or the first column first: only leaving it moves.
    const Act tabOffTheLastColumn = [](EditingWindow &w, int) {
        if (w.grid().selectedIndex() == 0)
            EditingWindow::key(Qt::Key_Tab);
        EditingWindow::key(Qt::Key_Tab);
    };
    const Act shiftTabOffTheFirstColumn = [](EditingWindow &w, int) {
        if (w.grid().selectedIndex() == 1)
            EditingWindow::key(Qt::Key_Backtab, Qt::ShiftModifier);
        EditingWindow::key(Qt::Key_Backtab, Qt::ShiftModifier);
    };
    const QList<std::pair<const char *, Act>> refusals = {
        {"Down", keys(Qt::Key_Down)},
        {"Tab off the last column", tabOffTheLastColumn},
        {"Shift+Tab off the first column", shiftTabOffTheFirstColumn},
    };
    const QList<std::pair<const char *, Act>> moves = {
        {"Down", keys(Qt::Key_Down)},
        {"Up", keys(Qt::Key_Up)},
        {"PageUp", keys(Qt::Key_PageUp)},
        {"Tab off the last column", tabOffTheLastColumn},
        {"Shift+Tab off the first column", shiftTabOffTheFirstColumn},
        {"click", [](EditingWindow &w, int row) { w.clickCell(row - 2, 1); }},
        {"navigator First", button("First")},
        {"navigator Prior", button("Prior")},
        {"Ins", keys(Qt::Key_Insert)},
    };
    for (bool newRecord : {false, true})
        for (const auto &refusal : refusals)
            for (const auto &move : moves)
                QTest::addRow("%s, %s, then %s", newRecord ? "new record" : "edit", refusal.first,
                              move.first)
                    << newRecord << refusal.second << move.second;
}

void TestEditing::aRefusedPostIsTriedAgainByTheNextMove()
{
    QFETCH(bool, newRecord);
    QFETCH(Act, refused);
    QFETCH(Act, move);
    EditingWindow w;
    QVERIFY(w.ready());
    ClientDataSet &table = w.table();
    table.setRecNo(newRecord ? kWords : 10);
    if (newRecord)
        EditingWindow::key(Qt::Key_Down); // a new record at the end
    const int row = table.recNo() - 1;
    const ClientDataSet::State editing =
        newRecord ? ClientDataSet::State::Insert : ClientDataSet::State::Edit;
    EditingWindow::type(QStringLiteral("W01")); // another record has this key

    // Each move posts first; the post is refused with the key violation, every time, and the
    // record stays in editing and current.
    for (const Act &gesture : {refused, move}) {
        QStringList boxes;
        {
            ModalWatch watch(
                [](QWidget *dialog) { pressMessageBoxButton(dialog, QMessageBox::Ok); });
            gesture(w, row);
            QTRY_VERIFY(!watch.seen().isEmpty());
            boxes = watch.seen();
        }
        w.window->activateWindow(); // the offscreen platform does not give it back by itself
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("Key violation")),
                 qPrintable(boxes.first()));
        QCOMPARE(table.state(), editing);
        QCOMPARE(table.recNo() - 1, row);
        QCOMPARE(table.text(0), QStringLiteral("W01"));
        QCOMPARE(w.grid().currentIndex().row(), row);
    }

    // The keys typed now change the record in editing, through an editor on its row.
    const int field = w.grid().currentIndex().column();
    EditingWindow::type(QStringLiteral("q"));
    const auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(w.grid().indexAt(editor->geometry().center()).row(), row);
    EditingWindow::key(Qt::Key_Return);
    const QString typed = w.window->keyboardLayout().translate(QLatin1Char('q'), 0, {}, true);
    QTRY_COMPARE(w.currentRecord().at(field), typed);
    QCOMPARE(table.recNo() - 1, row);
}

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"

void TestEditing::aRowTakenFromUnderItsEditor_data()
{
    QTest::addColumn<bool>("newRecord"); // else a record in editing
    QTest::newRow("new record, cancelled") << true;
    QTest::newRow("record in editing, deleted") << false;
}

// A row that goes while its cell editor has the focus: the editor hands the focus on as Tab
// would, which must not move the current cell nor store anything in the middle of the change.
void TestEditing::aRowTakenFromUnderItsEditor()
{
    QFETCH(bool, newRecord);
    EditingWindow w;
    QVERIFY(w.ready());
    w.table().setRecNo(5);
    const QStringList below = w.record(5);
    const QStringList last = w.record(kWords - 1);
    if (newRecord) {
        EditingWindow::key(Qt::Key_End, Qt::ControlModifier);
        EditingWindow::key(Qt::Key_Down);
    }
    EditingWindow::type(QStringLiteral("Zaun"));
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    int posts = 0;
    connect(&w.table(), &ClientDataSet::afterPost, [&posts] { ++posts; });
    // As the close of the dictionary cancels a new record and the navigator deletes.
    if (newRecord)
        w.table().cancel();
    else
        w.table().deleteRecord();
    QCOMPARE(posts, 0);
    QCOMPARE(w.table().recordCount(), kWords - (newRecord ? 0 : 1));
    QCOMPARE(w.currentRecord(), newRecord ? last : below);
    QCOMPARE(w.grid().currentIndex().row(), w.table().recNo() - 1);
    QCOMPARE(w.grid().currentIndex().column(), 0);
    QVERIFY(w.grid().hasFocus());
}
