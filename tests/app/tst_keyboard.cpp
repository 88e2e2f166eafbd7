#include "SorvaneFixture.h"

#include "common/DesktopKeys.h"
#include "dataset/ClientDataSet.h"
#include "widgets/DBGrid.h"
#include "widgets/KeyboardLayout.h"

#include <QLineEdit>

using namespace sorvane;
using namespace sorvane::test;

// Typing in the window on German, US and Russian desktop layouts: a click in a Deu cell
// leaves a Latin layout's letters alone, a click in a Rus cell maps every key by its place to
// Russian; the filter and search boxes type as the last click chose.
class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { stopAnsweringModals(); }

    void typing_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<int>("clickedColumn");
        QTest::addColumn<QString>("target"); // a designer name; none: the clicked cell
        QTest::addColumn<QString>("places"); // the keys, by their places on a US keyboard
        QTest::addColumn<QString>("expected");
        const QString german = QStringLiteral("M[-igg'nger Yoo");
        const struct {
            const char *desktop;
            const char *typesForDeu; // what the German keys give in the Deu column
        } desktops[] = {
            {"de", "Müßiggänger Zoo"}, {"us", "M[-igg'nger Yoo"}, {"ru", "M[-igg'nger Yoo"}};
        for (const auto &d : desktops) {
            for (const char *target : {"", "Edit1", "Edit2", "Edit3"}) {
                const QString where = *target ? QString::fromLatin1(target) : "cell";
                QTest::addRow("%s, Deu, %s", d.desktop, qPrintable(where))
                    << d.desktop << 0 << target << german << QString::fromUtf8(d.typesForDeu);
                QTest::addRow("%s, Rus, %s", d.desktop, qPrintable(where))
                    << d.desktop << 1 << target << "ghbdtn vbh" << QStringLiteral("привет мир");
            }
        }
    }
    void typing()
    {
        QFETCH(QString, desktop);
        QFETCH(int, clickedColumn);
        QFETCH(QString, target);
        QFETCH(QString, places);
        QFETCH(QString, expected);
        SorvaneFixture fixture;
        const QString path = fixture.writeDictionary(
            QStringLiteral("words.xml"), {{QStringLiteral("Haus"), QStringLiteral("дом")}});
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        auto window = fixture.start();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        DesktopKeys keys(desktop);
        window->keyboardLayout().setDesktopKeyboard(keys.keyboard());

        DBGrid &grid = *window->DBGrid1;
        const QRect cell = grid.visualRect(grid.model()->index(0, clickedColumn));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        if (!target.isEmpty()) {
            auto *box = window->findChild<QLineEdit *>(target);
            QVERIFY(box);
            box->setFocus(Qt::MouseFocusReason);
            QCOMPARE(QApplication::focusWidget(), box);
            keys.typeAtPlaces(places);
            QCOMPARE(box->text(), expected);
            return;
        }
        // The click in the current cell may have opened its editor already.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == &grid || grid.isAncestorOf(focus));
        keys.typeAtPlaces(places);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), expected);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(window->Table1->text(clickedColumn), expected);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
