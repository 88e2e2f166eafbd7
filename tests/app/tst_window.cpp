/*
 * Checks the main dictionary window from the outside against its designed layout. Each test builds
 * a SorvaneFixture, starts the window through it, and compares object names, geometry, texts,
 * shortcuts, status bar panels and saved settings. Data-driven tests pair a _data slot, which adds
 * rows, with a body that reads each row by QFETCH, so every row runs in a fresh fixture and
 * window. The clock, settings file or regional settings are set on the fixture before start(),
 * because the window reads them while it opens. Message boxes and modal dialogs are captured or
 * answered before the action that shows them.
 */
#include "SorvaneFixture.h"

#include "system/DateText.h"
#include "system/TimeText.h"
#include "widgets/DBGrid.h"
#include "widgets/TabControl.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <sys/stat.h>

using namespace sorvane;
using namespace sorvane::test;

// The main window as laid out: controls, texts, menus, the clock and the close paths.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    // One row per control gives its object name, its geometry in the client area, its caption and
    // its tooltip. An empty text column matters only for buttons and line edits, because those are
    // the only kinds whose text controls() compares.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // The row label is also the object name searched for, so a label and the control it checks
        // cannot drift apart.
        auto row = [](const char *name, QRect place, const QString &text, const QString &hint) {
            QTest::newRow(name) << QString::fromLatin1(name) << place << text << hint;
        };
        row("Button1", {8, 465, 233, 25}, QStringLiteral("Открыть базу немецко-русского словаря"),
            QStringLiteral("База данных немецко-русского словаря"));
        row("Button2", {248, 465, 89, 25}, QStringLiteral("Фильтровать"),
            QStringLiteral("Фильтрация"));
        row("Button3", {448, 417, 105, 25}, QStringLiteral("Русский"),
            QStringLiteral("Сортировать по русским словам"));
        row("Button5", {448, 441, 105, 25}, QStringLiteral("Немецкий"),
            QStringLiteral("Сортировать по немецким словам"));
        row("Button6", {560, 465, 153, 25}, QStringLiteral("Закрыть всё"),
            QStringLiteral("Закрыть всё"));
        row("Button7", {8, 417, 177, 25}, QStringLiteral("Поиск по немецким словам"),
            QStringLiteral("Поиск среди немецких слов"));
        row("Button8", {8, 441, 177, 25}, QStringLiteral("Поиск по русским словам"),
            QStringLiteral("Поиск среди русских слов"));
        row("Button9", {560, 416, 153, 25}, QStringLiteral("Создать отчёт"),
            QStringLiteral("Создать отчёт"));
        row("CheckBox1", {560, 441, 145, 25}, QStringLiteral("Показывать все записи"), QString());
        row("Edit1", {344, 465, 209, 24}, QString(), QString());
        row("Edit2", {192, 419, 249, 21}, QString(), QString());
        row("Edit3", {192, 443, 249, 21}, QString(), QString());
        row("DBGrid1", {8, 80, 697, 329}, QString(), QString());
        row("DBNavigator1", {8, 48, 690, 25}, QString(), QStringLiteral("Управление записями"));
        row("TabControl1", {8, 0, 697, 41}, QString(),
            QStringLiteral("Если Вы выберете букву, то в словаре останутся только слова на эту "
                           "букву"));
        row("StatusBar1", {0, 493, 713, 19}, QString(), QString());
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        SorvaneFixture fixture;
        auto window = fixture.start();
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY(control);
        // Each control must sit directly on the 713 by 512 client area, so the geometry compared
        // next is in that area's coordinates.
        QCOMPARE(control->parentWidget()->size(), QSize(713, 512));
        QCOMPARE(control->geometry(), place);
        QCOMPARE(control->toolTip(), hint);
        // Buttons, the check box included, and line edits are the only controls whose text is
        // compared. For the grid, navigator, tabs and status bar the text column is ignored.
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QCOMPARE(button->text(), text);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            QCOMPARE(edit->text(), text);
    }

    void windowAsLaidOut()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QCOMPARE(window->objectName(), QStringLiteral("Sorvane"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Vimbor"));
        QCOMPARE(window->frameGeometry().size(), QSize(721, 566));
        // There are 26 tabs, one per letter from A to Z, and the first is selected at start.
        QCOMPARE(window->TabControl1->count(), 26);
        QCOMPARE(window->TabControl1->tabText(0), QStringLiteral("A"));
        QCOMPARE(window->TabControl1->tabText(25), QStringLiteral("Z"));
        QCOMPARE(window->TabControl1->currentIndex(), 0);
        QVERIFY(window->CheckBox1->isChecked());
        QCOMPARE(window->Edit1->font().family(), QStringLiteral("Arial Narrow"));
        QCOMPARE(window->Edit1->font().pixelSize(), 13);
        QVERIFY(window->Edit1->font().bold());
        QCOMPARE(window->palette().color(QPalette::Window),
                 window->palette().color(QPalette::ToolTipBase));
        // Centred on the screen at the first show.
        const QRect screen = window->screen()->geometry();
        // Integer division rounds the centring down. On a 1920 by 1080 screen at the origin, the
        // left edge must be (1920 - 721) / 2 = 599 and the top (1080 - 566) / 2 = 257.
        QCOMPARE(window->frameGeometry().left(), screen.left() + (screen.width() - 721) / 2);
        QCOMPARE(window->frameGeometry().top(), screen.top() + (screen.height() - 566) / 2);
    }

    // Each menu command is listed by object name with its caption and shortcut: F1 to F4 for four
    // of them, and Ctrl with A, B, D or E for the other four.
    void menus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("N2") << "N2" << QStringLiteral("О...") << QKeySequence(Qt::Key_F1);
        QTest::newRow("N3") << "N3" << QStringLiteral("Количество записей")
                            << QKeySequence(Qt::Key_F2);
        QTest::newRow("N9") << "N9" << QStringLiteral("Последний запуск")
                            << QKeySequence(Qt::Key_F3);
        QTest::newRow("N10") << "N10" << QStringLiteral("Количество запусков")
                             << QKeySequence(Qt::Key_F4);
        QTest::newRow("N5") << "N5" << QStringLiteral("Цвет таблицы")
                            << QKeySequence(Qt::CTRL | Qt::Key_A);
        QTest::newRow("N6") << "N6" << QStringLiteral("Шрифт таблицы")
                            << QKeySequence(Qt::CTRL | Qt::Key_B);
        QTest::newRow("N7") << "N7" << QStringLiteral("Цвет заголовков")
                            << QKeySequence(Qt::CTRL | Qt::Key_D);
        QTest::newRow("N8") << "N8" << QStringLiteral("Шрифт заголовков")
                            << QKeySequence(Qt::CTRL | Qt::Key_E);
    }
    void menus()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        SorvaneFixture fixture;
        auto window = fixture.start();
        auto *action = window->findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
        // The two menu titles do not depend on the row, but they are checked again in every row.
        QCOMPARE(window->N1->title(), QStringLiteral("Информация"));
        QCOMPARE(window->N4->title(), QStringLiteral("Настройка"));
    }

    void popupMenuHelp()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        const QList<QAction *> items = window->PopupMenu1->actions();
        // The pop-up menu holds exactly four entries. The first and last are checked by object
        // name, and the third by its full help text.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->objectName(), QStringLiteral("RusDeu1"));
        QCOMPARE(items[2]->text(), QStringLiteral("Rus<>'город' - означает, что фильтровать "
                                                  "поле Rus, не включая слово \"город\""));
        QCOMPARE(items[3]->objectName(), QStringLiteral("Deub1"));
        // A custom context menu policy makes a right click emit customContextMenuRequested instead
        // of opening the line edit's or button's built-in menu.
        QCOMPARE(window->Edit1->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(window->Button2->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    // The rows cover an ordinary time, exactly midnight, and one second after midnight. At
    // midnight the status text carries the date alone; one second later the time comes back with
    // zero-padded fields.
    void clock_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day") << QTime(10, 30, 15) << QStringLiteral("Сейчас 11.12.2026 10:30:15");
        QTest::newRow("midnight: the date alone")
            << QTime(0, 0, 0) << QStringLiteral("Сейчас 11.12.2026");
        QTest::newRow("just after midnight")
            << QTime(0, 0, 1) << QStringLiteral("Сейчас 11.12.2026 00:00:01");
    }
    void clock()
    {
        QFETCH(QTime, time);
        QFETCH(QString, shown);
        SorvaneFixture fixture;
        // The clock is fixed before start() so the shown text can be predicted; the date part of
        // every row is 11.12.2026.
        fixture.now = QDateTime(QDate(2026, 12, 11), time);
        auto window = fixture.start();
        // As laid out until the first tick: 50 pixels, left-aligned.
        QCOMPARE(window->StatusBar1->panelWidth(0), 50);
        QCOMPARE(window->StatusBar1->panelAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // The tick is called directly instead of waiting for the timer. After it, both panels take
        // half the window width by integer division, so a width of 713 gives 356 to each.
        window->Timer1Timer(window->Timer1);
        QCOMPARE(SorvaneFixture::panelText(*window, 1), shown);
        QCOMPARE(window->StatusBar1->panelWidth(0), window->width() / 2);
        QCOMPARE(window->StatusBar1->panelWidth(1), window->width() / 2);
        QCOMPARE(window->StatusBar1->panelAlignment(0) & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        // The timer fires every 500 milliseconds and keeps running after the manual tick.
        QCOMPARE(window->Timer1->interval(), 500);
        QVERIFY(window->Timer1->isActive());
    }

    // The system announces new regional settings: they are read again, and the clock and the
    // date and time texts follow at once, without waiting for a tick.
    void regionalSettingsFollowALocaleChangeAtOnce()
    {
        SorvaneFixture fixture;
        // Only the date pattern and both separators are changed, so the first expected text can be
        // written out. Using the fixture's default clock, yyyy/mm/dd with '|' gives 2026|12|11,
        // and '^' joins 10, 30 and 15.
        RegionalSettings odd = RegionalSettings::current();
        odd.shortDatePattern = QStringLiteral("yyyy/mm/dd");
        odd.dateSeparator = QStringLiteral("|");
        odd.timeSeparator = QStringLiteral("^");
        RegionalSettings::setCurrent(odd);
        auto window = fixture.start();
        // With the timer stopped, no real tick can rewrite the panel. Any update after the locale
        // event must therefore come from the event itself.
        window->Timer1->stop();
        window->Timer1Timer(window->Timer1);
        QCOMPARE(SorvaneFixture::panelText(*window, 1),
                 QStringLiteral("Сейчас 2026|12|11 10^30^15"));

        // Sending LocaleChange to the application object stands for the system announcing new
        // settings. The panel is compared straight after this synchronous send, with no tick in
        // between.
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(qApp, &change);

        const RegionalSettings system = RegionalSettings::fromSystem();
        QCOMPARE(RegionalSettings::current().shortDatePattern, system.shortDatePattern);
        QCOMPARE(RegionalSettings::current().timeSeparator, system.timeSeparator);
        QCOMPARE(SorvaneFixture::panelText(*window, 1),
                 QStringLiteral("Сейчас ") + DateText::format(fixture.now.date(), system) +
                     QLatin1Char(' ') + TimeText::format(fixture.now.time(), system));
        // The capture must exist before N9 is triggered. QTRY_COMPARE then waits for the message,
        // whose date and time must be formatted with the reloaded system settings.
        auto shown = captureNextMessage();
        window->N9->trigger();
        QTRY_COMPARE(*shown, QStringLiteral("Последний запуск программы был ") +
                                 DateText::format(fixture.now.date(), system) +
                                 QStringLiteral(" в ") +
                                 TimeText::format(fixture.now.time(), system));
    }

    // With no settings written by the test, the table stays closed, the first status panel is
    // empty and the grid has no columns.
    void firstStartOpensNothing()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        QVERIFY(!window->Table1->active());
        QCOMPARE(SorvaneFixture::panelText(*window, 0), QString());
        QCOMPARE(window->DBGrid1->model()->columnCount(), 0);
    }

    // A missing remembered dictionary is passed over in silence; anything else in its place
    // that is no regular file is named in a message before the window opens empty.
    void aRememberedPathThatIsNoFile_data()
    {
        // The kind picks what the test puts at the remembered path. %PATH% in the message is
        // replaced by that path, and '<no box>' must match what the capture holds when no message
        // appeared.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "<no box>";
        QTest::newRow("directory") << "directory"
                                   << "Cannot open file \"%PATH%\". Is a directory.";
        QTest::newRow("FIFO") << "FIFO"
                              << "Cannot open file \"%PATH%\". Not a regular file.";
        QTest::newRow("link to a device") << "device"
                                          << "Cannot open file \"%PATH%\". Not a regular file.";
    }
    void aRememberedPathThatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        SorvaneFixture fixture;
        const QString path = fixture.path(QStringLiteral("words.xml"));
        // For 'missing' nothing is created. The device case is a symbolic link to /dev/zero, and
        // the FIFO is made with mode 0600.
        if (kind == u"directory")
            QVERIFY(QDir().mkpath(path));
        else if (kind == u"FIFO")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == u"device")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        // The settings name the path under key WT of the TABLE section, with CR LF line ends, and
        // are written before start() reads them.
        fixture.writeSettings(QStringLiteral("[TABLE]\r\nWT=%1\r\n").arg(path));
        // The capture is set before start() because the message appears while the window opens.
        // The plain QCOMPARE that follows relies on the message being recorded by the time start()
        // returns.
        auto shown = captureNextMessage();
        auto window = fixture.start();
        QCOMPARE(*shown, message.replace(QStringLiteral("%PATH%"), path));
        QVERIFY(window->isVisible());
        QVERIFY(!window->Table1->active());
        QCOMPARE(SorvaneFixture::panelText(*window, 0), QString());
    }

    // Settings that are no regular file give the designed window at once, and are never
    // replaced: the close is refused as for any settings file that cannot be written.
    void settingsThatAreNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("link to /dev/zero") << "device";
    }
    void settingsThatAreNoFile()
    {
        QFETCH(QString, kind);
        SorvaneFixture fixture;
        const QString settings = fixture.settingsPath();
        if (kind == u"FIFO")
            QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), settings));
        // The FIFO or link is placed at the settings path before start(), so the window opens with
        // it already there.
        auto window = fixture.start();
        const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
        // The expected size is the designed 721 by 566 clipped to the available screen area. On a
        // 640 by 480 area, for example, the window must be 640 by 480.
        QCOMPARE(window->size(), QSize(qMin(721, area.width()), qMin(566, area.height())));
        QVERIFY(!window->Table1->active());
        auto shown = captureNextMessage();
        // Closing tries to save the settings. The write fails, a message names the path, and the
        // window stays open.
        window->close();
        QTRY_COMPARE(*shown, QStringLiteral("Unable to write to %1.").arg(settings));
        QVERIFY(window->isVisible());
        // The FIFO or link is still in place and has not been swapped for a regular file.
        QVERIFY(!QFileInfo(settings).isFile());
    }

    void enterInTheFilterBoxDoesNotFilter()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        window->Edit1->setFocus();
        QTest::keyClicks(window->Edit1, QStringLiteral("Deu='x'"));
        QTest::keyClick(window->Edit1, Qt::Key_Return);
        // Filtering stays off and the typed text was not made the filter.
        QVERIFY(!window->Table1->filtered());
        // The table keeps the filter it had at start; the typed text did not replace it.
        QCOMPARE(window->Table1->filter(), QStringLiteral("Deu = 'A*'"));
    }

    void formKeyPressClicksTheFilterButtonOnEnter_data()
    {
        QTest::addColumn<QChar>("key");
        QTest::addColumn<bool>("filters");
        // Character 13 is carriage return, the Enter case. Line feed (10) and a letter must leave
        // filtering off.
        QTest::newRow("Enter") << QChar(13) << true;
        QTest::newRow("a letter") << QChar(u'a') << false;
        QTest::newRow("line feed") << QChar(10) << false;
    }
    void formKeyPressClicksTheFilterButtonOnEnter()
    {
        QFETCH(QChar, key);
        QFETCH(bool, filters);
        SorvaneFixture fixture;
        auto window = fixture.start();
        window->Edit1->setText(QStringLiteral("Deu='x'"));
        QChar typed = key;
        // FormKeyPress takes the character by reference. The check after it shows the character
        // comes back unchanged.
        window->FormKeyPress(window.get(), typed);
        QCOMPARE(typed, key);
        QCOMPARE(window->Table1->filtered(), filters);
        // When filtering happens, the filter box text becomes the table's filter exactly as typed,
        // without the spaces the starting filter has.
        QCOMPARE(window->Table1->filter(),
                 filters ? QStringLiteral("Deu='x'") : QStringLiteral("Deu = 'A*'"));
    }

    void ctrlAInTheFilterBoxIsTheMenus()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        window->Edit1->setFocus();
        QString title;
        // The answer is registered before the key press, because the modal dialog blocks inside
        // the key handling until it closes. The handler records the dialog's object name and then
        // closes it.
        answerNextModal([&title](QWidget *dialog) {
            title = dialog->objectName();
            dialog->close();
        });
        QTest::keyClick(window->Edit1, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A, N5's shortcut, opens the colour dialog even while the line edit has focus.
        QCOMPARE(title, QStringLiteral("ColorDialog1"));
    }

    void closeButtonClosesLikeTheCloseBox()
    {
        SorvaneFixture fixture;
        auto window = fixture.start();
        window->Button6->click();
        QVERIFY(!window->isVisible());
        // The Close button saves the settings as the close box does, and after this first start
        // the saved start count is 1.
        QVERIFY(fixture.readSettings().contains(QStringLiteral("CountStart=1")));
    }

    // However small the window is made, its controls stay whole inside it and apart from each
    // other; the grid keeps room for its titles and a record. Controls laid out edge to edge
    // share one line of pixels, as designed.
    void shrunkWindowKeepsItsControlsApart_data()
    {
        QTest::addColumn<QSize>("asked");
        // The sizes lie below, at and above the designed 721 by 566. Where a size is under the
        // minimum, the window must stop at its minimum instead.
        QTest::newRow("tiny") << QSize(120, 80);
        QTest::newRow("narrow") << QSize(400, 566);
        QTest::newRow("low") << QSize(721, 200);
        QTest::newRow("as laid out") << QSize(721, 566);
        QTest::newRow("large") << QSize(1000, 700);
    }
    void shrunkWindowKeepsItsControlsApart()
    {
        QFETCH(QSize, asked);
        SorvaneFixture fixture;
        auto window = fixture.start();
        window->resize(asked);
        // QTRY_COMPARE waits until the resize has taken effect. expandedTo takes the larger value
        // in each direction, so 120 by 80 turns into the minimum size wherever that is larger.
        QTRY_COMPARE(window->size(), asked.expandedTo(window->minimumSize()));
        const QWidget *client = window->centralWidget();
        QVERIFY(window->rect().contains(client->geometry()));
        const auto controls =
            client->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(controls.size() > 10);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QWidget *a = controls[i];
            QVERIFY2(client->rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QWidget *b = controls[j];
                const QRect common = a->geometry() & b->geometry();
                // Two controls clash only if their overlap is at least two pixels in both
                // directions. Button3, spanning rows 417 to 441, ends on the row where Button5
                // begins, so they share a height of 1 and pass.
                QVERIFY2(common.width() <= 1 || common.height() <= 1,
                         qPrintable(a->objectName() + QStringLiteral(" over ") + b->objectName()));
            }
        }
        const DBGrid *grid = window->DBGrid1;
        // The grid's viewport must leave room for at least one record row at the default row
        // height.
        QVERIFY(grid->viewport()->height() >= grid->verticalHeader()->defaultSectionSize());
    }

    // The manual page names every key of the window: the menu commands' and the window's own.
    void manualPageListsEveryKey()
    {
        // The path is built by joining the SORVANE_SAMPLE_DATA string macro with a relative tail.
        QFile page(QStringLiteral(SORVANE_SAMPLE_DATA "/../resources/sorvane.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        SorvaneFixture fixture;
        auto window = fixture.start();
        QStringList keys;
        for (const QAction *action : window->findChildren<QAction *>()) {
            for (const QKeySequence &key : action->shortcuts())
                keys << key.toString(QKeySequence::PortableText);
        }
        for (const QShortcut *shortcut : window->findChildren<QShortcut *>())
            keys << shortcut->key().toString(QKeySequence::PortableText);
        // At least this one shortcut must be among the window's keys, so the loop below cannot
        // pass on an empty list.
        QVERIFY(keys.contains(QStringLiteral("Ctrl+Shift+Z")));
        for (const QString &key : keys) {
            // A key stands as a word of its own: "Ctrl+Z" is not found in "Ctrl+Shift+Z".
            const QRegularExpression word(
                QStringLiteral("(^|[ \"])%1($|[ \"])").arg(QRegularExpression::escape(key)),
                QRegularExpression::MultilineOption);
            QVERIFY2(text.contains(word), qPrintable(key));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot. Each _data slot fills the rows
// for the slot of the same name without its suffix.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
