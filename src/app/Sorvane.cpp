/*
 * Builds and runs the main dictionary window: a data-aware grid over a ClientDataSet, with a
 * navigator, filter, sort and search controls, a status bar showing the record count and a clock,
 * information and appearance menus, and a report button. The constructor creates the non-visual
 * components, then the controls, then the menus, connects every signal (most through
 * Application::guard), and runs FormCreate, which adds two indexes, applies the settings file and
 * reopens the remembered dictionary. The settings are read once at start and written by FormClose;
 * the run count, date and time read at start stay fixed for the run. Closing first posts or
 * cancels an open edit and writes the settings, then closes the dictionary, falling back to a
 * recovery copy and keeping the window open when neither works.
 */
#include "app/Sorvane.h"

#include "app/AboutBox.h"
#include "dataset/ClientDataSet.h"
#include "dataset/RecoveryCopy.h"
#include "dataset/TextReport.h"
#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"
#include "system/Clock.h"
#include "system/DateText.h"
#include "system/FontRules.h"
#include "system/IniFile.h"
#include "system/ProgramFiles.h"
#include "system/RegionalSettings.h"
#include "system/TimeText.h"
#include "widgets/AnchorPanel.h"
#include "widgets/Application.h"
#include "widgets/BusyCursor.h"
#include "widgets/ColorDialog.h"
#include "widgets/DBGrid.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataSource.h"
#include "widgets/FontDialog.h"
#include "widgets/GradientCaption.h"
#include "widgets/GridFont.h"
#include "widgets/KeyboardLayout.h"
#include "widgets/Shell.h"
#include "widgets/ShortcutPriority.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace sorvane;

namespace {

// The three start-up values of the settings file, held unchanged for the whole run.
qint32 g_countStart = 0;
QDate g_lastDate;
QTime g_lastTime;

// Section names of the settings file: START holds the run count and last run, TABLE the dictionary
// path and the grid's colours and fonts, MAIN the window's size and position.
const QString kStart = QStringLiteral("START");
const QString kTable = QStringLiteral("TABLE");
const QString kMain = QStringLiteral("MAIN");

QString dateText(const QDate &date)
{
    return DateText::format(date, RegionalSettings::current());
}

QString timeText(const QTime &time)
{
    return TimeText::format(time, RegionalSettings::current());
}

using A = AnchorPanel;
constexpr A::Anchors kBottomLeft = A::Left | A::Bottom;
// Passed as the character set of both grid fonts when the grid is created.
constexpr int kRussianCharset = 204;

// Auto-default is off, so no button becomes the default just by taking the focus.
QPushButton *makeButton(const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

/// An edit box, named for a screen reader by the caption of the button beside it.
QLineEdit *makeEdit(const char *name, const QPushButton *beside)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(beside->text());
    return edit;
}

// The window as laid out.
constexpr QSize kDesignedSize(721, 566);
constexpr int kSmallestGridHeight = 100;

// A stored window length that the screen's available area cannot show, or that is no
// length at all, becomes the nearest length between the designed one and that area.
int usableLength(int stored, int designed, int available)
{
    // Worked examples with the designed width 721: stored 900 on an area 1366 wide is kept. Stored
    // 0 becomes clamp(0, 721, 1366) = 721, and stored 2000 becomes 1366. On an area 640 wide both
    // bounds are 640, so every unusable value becomes 640. The low bound never exceeds the high
    // one, so clamp's precondition holds.
    if (stored > 0 && stored <= available)
        return stored;
    return std::clamp(stored, std::min(designed, available), available);
}

QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TSorvane::TSorvane(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Sorvane"));
    setWindowTitle(QStringLiteral("Vimbor"));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette background = palette();
    // The window's background takes the palette's tooltip base colour.
    background.setColor(QPalette::Window, background.color(QPalette::ToolTipBase));
    setPalette(background);
    setAutoFillBackground(true);

    // Registers the built-in resource collection before the icons are loaded from it.
    Q_INIT_RESOURCE(sorvane);
    QIcon icon;
    for (int size : {32, 64, 128})
        icon.addFile(QStringLiteral(":/icons/sorvane-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);

    // The order matters: the controls bind to DataSource1 and Table1, and the caption height below
    // reads the menu bar's size hint, so components, then controls, then menus.
    createComponents();
    createControls();
    createMenus();
    GradientCaption1 = GradientCaption::install(this);
    GradientCaption1->setObjectName(QStringLiteral("GradientCaption1"));
    GradientCaption1->setText(QStringLiteral("Vimbor"));
    // Outer 721 × 566 around the designed 713 × 512 client area: the frame, the caption and
    // the menu bar share the rest.
    GradientCaption1->setCaptionHeight(566 - 512 - 2 * GradientCaption::FrameWidth -
                                       MainMenu1->sizeHint().height());
    // Connected only after every control, action, timer and Table1 exist, since connectHandlers
    // uses each of them.
    connectHandlers();
    resize(kDesignedSize);

    // FormCreate runs inside Application::run, as every handler reached outside a guarded signal
    // does in this window.
    Application::run([this] { FormCreate(this); });
}

TSorvane::~TSorvane()
{
    // Normally the close has written the dictionary back already. A window destroyed
    // without being closed still tries, and nothing may escape a destructor.
    try {
        // The false argument leaves out the sentence about the window staying open. When no copy
        // took the work either, the file name is cleared before the last close, so that close
        // writes nothing over the dictionary file.
        if (!closeDictionaryAtEnd(false)) {
            Table1->setFileName(QString());
            Table1->close();
        }
    } catch (...) {
        qCritical("The dictionary could not be closed");
    }
}

void TSorvane::setAboutBox(TAboutBox *aboutBox)
{
    m_aboutBox = aboutBox;
}

void TSorvane::createComponents()
{
    Table1 = new ClientDataSet(QStringLiteral("Table1"), this);
    // As laid out: closed, no file name, filter "Deu", filtering on, case ignored.
    Table1->setFilter(QStringLiteral("Deu"));
    Table1->setFiltered(true);
    Table1->setFilterCaseInsensitive(true);

    // The data source links Table1 to the grid and the navigator created in createControls.
    DataSource1 = new DataSource(this);
    DataSource1->setDataSet(Table1);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    m_keyboardLayout = new KeyboardLayout(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A 500 ms tick shows each change of the seconds at most half a second late. The clock panel
    // stays empty until the first tick, or a regional-settings change, calls Timer1Timer.
    Timer1->setInterval(500);
    Timer1->start();
}

// Creates the dialog on first use, with this window as its parent, and returns the same object on
// later calls; member is both the cache and the result.
template <typename Dialog> Dialog *TSorvane::dialog(Dialog *&member, const QString &name)
{
    if (!member) {
        member = new Dialog(this);
        member->setObjectName(name);
    }
    return member;
}

// The file dialog lists a directory and reads and writes Qt's own settings: it is made for
// the first open command, not for every start.
QFileDialog *TSorvane::openDialog()
{
    if (OpenDialog1)
        return OpenDialog1;
    dialog(OpenDialog1, QStringLiteral("OpenDialog1"));
    OpenDialog1->setWindowTitle(QStringLiteral("Выберите пожалуйста базу данных"));
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet as well as an existing file.
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setNameFilters(forms::FormRegistry::packetNameFilters());
    // Starts on the first packet filter, and db is appended to a typed name that has no suffix.
    OpenDialog1->selectNameFilter(OpenDialog1->nameFilters().first());
    OpenDialog1->setDefaultSuffix(QStringLiteral("db"));
    OpenDialog1->setSizeGripEnabled(true);
    return OpenDialog1;
}

void TSorvane::createControls()
{
    // The client area is the designed 713 × 512; place records each control's designed rectangle
    // and the edges it stays anchored to as the window is resized.
    m_client = new AnchorPanel(QSize(713, 512), this);
    setCentralWidget(m_client);

    DBGrid1 = new DBGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColorValue(0xFFFFFF);
    DBGrid1->setFixedColorValue(0);
    DBGrid1->setGridFont(GridFont::of(QStringLiteral("Courier New"), 13, 0, kRussianCharset));
    GridFont title =
        GridFont::of(QStringLiteral("Bookman Old Style"), 19, 0xFFFFFF, kRussianCharset);
    title.font.setBold(true);
    DBGrid1->setTitleGridFont(title);
    DBGrid1->setAccessibleName(QStringLiteral("Словарь"));

    DBNavigator1 = new DBNavigator;
    DBNavigator1->setDataSource(DataSource1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setToolTip(QStringLiteral("Управление записями"));
    DBNavigator1->setAccessibleName(DBNavigator1->toolTip());

    Button1 = makeButton("Button1", QStringLiteral("Открыть базу немецко-русского словаря"),
                         QStringLiteral("База данных немецко-русского словаря"));
    Button2 = makeButton("Button2", QStringLiteral("Фильтровать"), QStringLiteral("Фильтрация"));
    Edit1 = makeEdit("Edit1", Button2);
    Edit1->setFont(pixelFont(QStringLiteral("Arial Narrow"), 13, true));

    StatusBar1 = new StatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAccessibleName(QStringLiteral("Строка состояния"));
    StatusBar1->addPanel(50);
    StatusBar1->addPanel(50);

    CheckBox1 = new QCheckBox(QStringLiteral("Показывать все записи"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);

    TabControl1 = new TabControl;
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setAccessibleName(QStringLiteral("Первая буква"));
    TabControl1->setToolTip(
        QStringLiteral("Если Вы выберете букву, то в словаре останутся только слова на эту букву"));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        TabControl1->addTab(QString(QLatin1Char(letter)));

    Button3 = makeButton("Button3", QStringLiteral("Русский"),
                         QStringLiteral("Сортировать по русским словам"));
    Button5 = makeButton("Button5", QStringLiteral("Немецкий"),
                         QStringLiteral("Сортировать по немецким словам"));
    Button6 = makeButton("Button6", QStringLiteral("Закрыть всё"), QStringLiteral("Закрыть всё"));
    Button7 = makeButton("Button7", QStringLiteral("Поиск по немецким словам"),
                         QStringLiteral("Поиск среди немецких слов"));
    Edit2 = makeEdit("Edit2", Button7);
    Button8 = makeButton("Button8", QStringLiteral("Поиск по русским словам"),
                         QStringLiteral("Поиск среди русских слов"));
    Edit3 = makeEdit("Edit3", Button8);
    Button9 =
        makeButton("Button9", QStringLiteral("Создать отчёт"), QStringLiteral("Создать отчёт"));

    // Designed places in the 713 × 512 client area, in tab order.
    m_client->place(DBGrid1, {8, 80, 697, 329}, A::Left | A::Top | A::Right | A::Bottom);
    m_client->place(DBNavigator1, {8, 48, 690, 25}, A::Left | A::Top | A::Right);
    m_client->place(Button1, {8, 465, 233, 25}, kBottomLeft);
    m_client->place(Button2, {248, 465, 89, 25}, kBottomLeft);
    m_client->place(Edit1, {344, 465, 209, 24}, kBottomLeft);
    m_client->place(StatusBar1, {0, 493, 713, 19}, A::Left | A::Right | A::Bottom);
    m_client->place(CheckBox1, {560, 441, 145, 25}, kBottomLeft);
    m_client->place(TabControl1, {8, 0, 697, 41}, A::Left | A::Top | A::Right);
    m_client->place(Button3, {448, 417, 105, 25}, kBottomLeft);
    m_client->place(Button5, {448, 441, 105, 25}, kBottomLeft);
    m_client->place(Button6, {560, 465, 153, 25}, kBottomLeft);
    m_client->place(Button7, {8, 417, 177, 25}, kBottomLeft);
    m_client->place(Edit2, {192, 419, 249, 21}, kBottomLeft);
    m_client->place(Button8, {8, 441, 177, 25}, kBottomLeft);
    m_client->place(Edit3, {192, 443, 249, 21}, kBottomLeft);
    m_client->place(Button9, {560, 416, 153, 25}, kBottomLeft);

    // The smallest client area at which every control stays whole and none overlaps another:
    // the bottom rows keep the designed width they need, and between the top and the bottom
    // rows the grid keeps room for its titles and a few records.
    m_client->setMinimumSize(713, 512 - 329 + kSmallestGridHeight);

    // Each widget's tab successor is the next entry in this list.
    const QList<QWidget *> tabOrder = {DBGrid1,   DBNavigator1, Button1, Button2, Edit1,
                                       CheckBox1, TabControl1,  Button3, Button5, Button6,
                                       Button7,   Edit2,        Button8, Edit3,   Button9};
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // The status bar takes no focus, so Tab never stops on it.
    StatusBar1->setFocusPolicy(Qt::NoFocus);
}

void TSorvane::createMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setAccessibleName(QStringLiteral("Главное меню"));
    setMenuBar(MainMenu1);

    auto item = [this](QMenu *menu, const char *name, const QString &caption,
                       const QKeySequence &shortcut) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        // WindowShortcut together with addAction on the window makes each key work anywhere in the
        // window, even while its menu is closed.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action); // shortcuts work while the menu is closed
        return action;
    };

    N1 = MainMenu1->addMenu(QStringLiteral("Информация"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setAccessibleName(N1->title());
    N2 = item(N1, "N2", QStringLiteral("О..."), QKeySequence(Qt::Key_F1));
    N3 = item(N1, "N3", QStringLiteral("Количество записей"), QKeySequence(Qt::Key_F2));
    N9 = item(N1, "N9", QStringLiteral("Последний запуск"), QKeySequence(Qt::Key_F3));
    N10 = item(N1, "N10", QStringLiteral("Количество запусков"), QKeySequence(Qt::Key_F4));

    N4 = MainMenu1->addMenu(QStringLiteral("Настройка"));
    N4->setObjectName(QStringLiteral("N4"));
    N4->setAccessibleName(N4->title());
    N5 = item(N4, "N5", QStringLiteral("Цвет таблицы"), QKeySequence(Qt::CTRL | Qt::Key_A));
    N6 = item(N4, "N6", QStringLiteral("Шрифт таблицы"), QKeySequence(Qt::CTRL | Qt::Key_B));
    N7 = item(N4, "N7", QStringLiteral("Цвет заголовков"), QKeySequence(Qt::CTRL | Qt::Key_D));
    N8 = item(N4, "N8", QStringLiteral("Шрифт заголовков"), QKeySequence(Qt::CTRL | Qt::Key_E));

    // F10 opens the menu bar, as on the desktop: the keyboard reaches every menu.
    auto *menuBarKey = new QAction(this);
    menuBarKey->setObjectName(QStringLiteral("menuBarKey"));
    menuBarKey->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(menuBarKey);
    // Activating N1's menu action opens the first menu of the bar; the arrow keys reach the others
    // from there.
    connect(menuBarKey, &QAction::triggered, this,
            [this] { MainMenu1->setActiveAction(N1->menuAction()); });

    // Parented to the window, which owns it; no member keeps it.
    new ShortcutPriority(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The guide to filter expressions that the filter button and box open.
    PopupMenu1->setAccessibleName(QStringLiteral("Фильтрация"));
    const std::pair<const char *, QString> help[] = {
        {"RusDeu1", QStringLiteral("В таблице Вы видите два поля - Rus и Deu. Чтобы правильно "
                                   "фильтровать, используйте следующие символы:")},
        {"DeuDorfDorfDeu1",
         QStringLiteral("Deu='Dorf' - означает, что фильтровать по слову Dorf в поле Deu")},
        {"RusRus1", QStringLiteral("Rus<>'город' - означает, что фильтровать поле Rus, не "
                                   "включая слово \"город\"")},
        {"Deub1",
         QStringLiteral("Deu='b*' - означает, что фильтровать все слова в поле Deu на букву b")},
    };
    for (const auto &[name, caption] : help)
        PopupMenu1->addAction(caption)->setObjectName(QLatin1String(name));
    // Both the filter button and the filter box show the guide at the right-click point, mapped
    // from the widget's coordinates to the screen.
    for (QWidget *owner : {static_cast<QWidget *>(Button2), static_cast<QWidget *>(Edit1)}) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint &at) { PopupMenu1->popup(owner->mapToGlobal(at)); });
    }
}

void TSorvane::connectHandlers()
{
    // Each button's handler gets that button as its sender and runs inside Application::guard;
    // bindAction below does the same for the menu commands.
    auto bind = [this](QPushButton *button, void (TSorvane::*handler)(QObject *)) {
        connect(button, &QPushButton::clicked, this,
                Application::guard([this, button, handler] { (this->*handler)(button); }));
    };
    bind(Button1, &TSorvane::Button1Click);
    bind(Button2, &TSorvane::Button2Click);
    bind(Button3, &TSorvane::Button3Click);
    bind(Button5, &TSorvane::Button5Click);
    bind(Button6, &TSorvane::Button6Click);
    bind(Button7, &TSorvane::Button7Click);
    bind(Button8, &TSorvane::Button8Click);
    bind(Button9, &TSorvane::Button9Click);

    auto bindAction = [this](QAction *action, void (TSorvane::*handler)(QObject *)) {
        connect(action, &QAction::triggered, this,
                Application::guard([this, action, handler] { (this->*handler)(action); }));
    };
    bindAction(N2, &TSorvane::N2Click);
    bindAction(N3, &TSorvane::N3Click);
    bindAction(N9, &TSorvane::N9Click);
    bindAction(N10, &TSorvane::N10Click);
    bindAction(N5, &TSorvane::N5Click);
    bindAction(N6, &TSorvane::N6Click);
    bindAction(N7, &TSorvane::N7Click);
    bindAction(N8, &TSorvane::N8Click);

    connect(CheckBox1, &QCheckBox::clicked, this,
            Application::guard([this] { CheckBox1Click(CheckBox1); }));
    connect(TabControl1, &TabControl::changed, this,
            Application::guard([this] { TabControl1Change(TabControl1); }));
    connect(Timer1, &QTimer::timeout, this, Application::guard([this] { Timer1Timer(Timer1); }));
    connect(Table1, &ClientDataSet::afterPost, this,
            Application::guard([this] { Table1AfterPost(Table1); }));
    connect(Table1, &ClientDataSet::conflictKept, this, [this](const QString &copy) {
        Application::showMessage(this, Application::title(),
                                 QStringLiteral("Файл словаря изменила другая программа. Её "
                                                "версия сохранена в файле ") +
                                     copy + QLatin1Char('.'),
                                 QMessageBox::Warning);
    });
    connect(DBGrid1, &DBGrid::cellClicked, this,
            Application::guard([this](int column) { DBGrid1CellClick(column); }));
    connectJournalMessages();
    // The session manager's request to save before logout reaches saveForSession, which saves
    // without closing the window.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { saveForSession(); });
    createUndoKeys();
    // Lets eventFilter see the focus entering the filter box.
    Edit1->installEventFilter(this);
}

void TSorvane::connectJournalMessages()
{
    // Shown in front of the window when it is there; at the start-up reopen it is not yet.
    const auto tell = [this](const QString &text, QMessageBox::Icon icon) {
        // With no parent the message is shown on its own, since the window is not yet shown at
        // start-up.
        Application::showMessage(isVisible() ? this : nullptr, Application::title(), text, icon);
    };
    connect(Table1, &ClientDataSet::journalRestored, this, [tell](int changes) {
        tell(QStringLiteral("Программа была остановлена, не записав словарь. Восстановлено "
                            "изменений словаря: ") +
                 QString::number(changes) + QLatin1Char('.'),
             QMessageBox::Information);
    });
    connect(Table1, &ClientDataSet::journalRecovered, this,
            [tell](int changes, const QString &copy) {
                tell(QStringLiteral("Программа была остановлена, не записав словарь, а потом "
                                    "файл словаря изменила другая программа. Изменения, "
                                    "сделанные до остановки (") +
                         QString::number(changes) + QStringLiteral("), сохранены в файле ") + copy +
                         QStringLiteral("; сам файл словаря не изменён."),
                     QMessageBox::Warning);
            });
    connect(Table1, &ClientDataSet::journalKeptAside, this,
            [tell](const QString &kept, const QString &reason) {
                tell(QStringLiteral("Журнал изменений словаря не удалось прочитать (") + reason +
                         QStringLiteral("). Он сохранён в файле ") + kept + QLatin1Char('.'),
                     QMessageBox::Warning);
            });
    connect(Table1, &ClientDataSet::journalFailed, this, [tell](const QString &reason) {
        tell(QStringLiteral("Журнал изменений словаря не удалось записать (") + reason +
                 QStringLiteral("). Изменения будут записаны в словарь при закрытии программы."),
             QMessageBox::Warning);
    });
}

bool TSorvane::eventFilter(QObject *watched, QEvent *event)
{
    // The focus entering the box from another control, by mouse or keyboard; the window
    // becoming active again or a closing popup menu (the box's own help menu) hands the
    // focus back and is no entry.
    if (watched == Edit1 && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Application::run([this] { Edit1Enter(Edit1); });
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TSorvane::countText() const
{
    // Shared by start-up, opening a dictionary and every post, so the first status panel always
    // shows the current count.
    return QStringLiteral("Количество записей равно ") + QString::number(Table1->recordCount());
}

void TSorvane::createUndoKeys()
{
    // Keys of the window, not menu commands: the menus stay as they are laid out. A line edit
    // with the focus (a cell editor, a search box) keeps them for its own text.
    const auto bind = [this](const QKeySequence &keys, void (ClientDataSet::*step)()) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, Application::guard([this, step] {
                    // Checked at each key press, not when bound: both the table's state and the
                    // focused widget change while the window runs.
                    if (Table1->active() && !qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                        (Table1->*step)();
                }));
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), &ClientDataSet::undo);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Y), &ClientDataSet::redo);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &ClientDataSet::redo);
}

// --- start, clock, keys, close -----------------------------------------------------------

void TSorvane::FormCreate(QObject *sender)
{
    // English input at start, matching the German column that the grid sorts by.
    m_keyboardLayout->activate(KeyboardLayout::English);
    // indD is unique on Deu, so no two records can share a German word; indR on Rus allows
    // duplicates.
    Table1->addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
    Table1->addIndex(QStringLiteral("indR"), QStringLiteral("Rus"));
    // Applies the initial control states: the checked box turns filtering off, and the filter
    // becomes Deu = 'X*' for the selected tab's letter X.
    CheckBox1Click(sender);
    TabControl1Change(sender);
    const QString remembered = readSettings();
    // Closed before any remembered file is set, so the dataset starts with no open dictionary.
    Table1->close();
    // Only a missing file is passed over in silence: a directory, a FIFO or a device there
    // is refused by the open with a message naming it.
    if (remembered.isEmpty() || !QFileInfo::exists(remembered))
        return;
    Table1->setFileName(remembered);
    BusyCursor busy;
    Table1->open();
    // A reopened dictionary is always sorted by German with its first record current.
    Table1->setIndexName(QStringLiteral("indD"));
    Table1->setRecNo(1);
    StatusBar1->setPanelText(0, countText());
    // Each of the first two columns takes half the window less 35 pixels, e.g. 721 / 2 − 35 = 325;
    // a dictionary with fewer fields sets only the columns it has.
    const int columnWidth = width() / 2 - 35;
    for (int column = 0; column < qMin(2, Table1->fieldCount()); ++column)
        DBGrid1->setColumnWidth(column, columnWidth);
}

// Reads CFG.ini in its key order, applying each value right after reading it; the default of
// each key is the current value of the property it fills. Returns the remembered dictionary.
QString TSorvane::readSettings()
{
    IniFile ini(ProgramFiles::settingsReadPath());
    g_countStart = ini.readInteger(kStart, QStringLiteral("CountStart"), 0);
    // A missing date or time defaults to the current clock.
    g_lastDate = ini.readDate(kStart, QStringLiteral("LastDate"), Clock::now().date());
    g_lastTime = ini.readTime(kStart, QStringLiteral("LastTime"), Clock::now().time());
    const QString remembered = ini.readText(kTable, QStringLiteral("WT"), QString());

    GridFont data = DBGrid1->gridFont();
    data.color = ini.readInteger(kTable, QStringLiteral("FontColor"), data.color);
    DBGrid1->setGridFont(data);
    data.font.setFamily(FontRules::faceName(
        ini.readText(kTable, QStringLiteral("FontName"), data.font.family()), data.font.family()));
    DBGrid1->setGridFont(data);
    DBGrid1->setColorValue(
        ini.readInteger(kTable, QStringLiteral("TableColor"), DBGrid1->colorValue()));
    // Sizes are stored in points but held in pixels: the current pixel size becomes points for the
    // default, the stored value goes through usablePoints with that default beside it, and the
    // result returns to pixels.
    const int dataPoints = FontRules::pointsFromPixels(data.font.pixelSize());
    data.font.setPixelSize(FontRules::pixelsFromPoints(FontRules::usablePoints(
        ini.readInteger(kTable, QStringLiteral("FontSize"), dataPoints), dataPoints)));
    DBGrid1->setGridFont(data);
    data.charset = FontRules::characterSet(
        ini.readInteger(kTable, QStringLiteral("FontCharset"), data.charset));
    DBGrid1->setGridFont(data);

    GridFont title = DBGrid1->titleGridFont();
    title.color = ini.readInteger(kTable, QStringLiteral("TFontColor"), title.color);
    DBGrid1->setTitleGridFont(title);
    title.font.setFamily(
        FontRules::faceName(ini.readText(kTable, QStringLiteral("TFontName"), title.font.family()),
                            title.font.family()));
    DBGrid1->setTitleGridFont(title);
    DBGrid1->setFixedColorValue(
        ini.readInteger(kTable, QStringLiteral("FColor"), DBGrid1->fixedColorValue()));
    const int titlePoints = FontRules::pointsFromPixels(title.font.pixelSize());
    title.font.setPixelSize(FontRules::pixelsFromPoints(FontRules::usablePoints(
        ini.readInteger(kTable, QStringLiteral("TFontSize"), titlePoints), titlePoints)));
    DBGrid1->setTitleGridFont(title);
    title.charset = FontRules::characterSet(
        ini.readInteger(kTable, QStringLiteral("TFontCharset"), title.charset));
    DBGrid1->setTitleGridFont(title);

    const QScreen *display = screen();
    // With no screen, the designed size serves as the available area.
    const QSize area = display ? display->availableGeometry().size() : kDesignedSize;
    // Width and height are fitted separately, each against its own designed length and screen
    // dimension.
    resize(usableLength(ini.readInteger(kMain, QStringLiteral("FormWidth"), width()),
                        kDesignedSize.width(), area.width()),
           height());
    resize(width(), usableLength(ini.readInteger(kMain, QStringLiteral("FormHeight"), height()),
                                 kDesignedSize.height(), area.height()));
    // Top is applied before left, each move keeping the other coordinate as it stands.
    move(x(), ini.readInteger(kMain, QStringLiteral("FormTop"), y()));
    move(ini.readInteger(kMain, QStringLiteral("FormLeft"), x()), y());
    // Releases the settings file as soon as the last key is read.
    ini.release();
    return remembered;
}

// Writes every key of CFG.ini in its order, every time, and puts them on the disk at once; a
// refused write leaves the file as it was.
void TSorvane::FormClose(QObject *)
{
    // The write path is asked of ProgramFiles separately from the read path used by readSettings.
    IniFile ini(ProgramFiles::settingsPath());
    ini.holdWrites();
    // Example: a stored count of 2147483647 is written as −2147483648.
    ini.writeInteger(kStart, QStringLiteral("CountStart"),
                     qint32(quint32(g_countStart) + 1u)); // wraps like 32-bit arithmetic
    // The clock at this close is written, and the next run reads it back as its last run.
    ini.writeDate(kStart, QStringLiteral("LastDate"), Clock::now().date());
    ini.writeTime(kStart, QStringLiteral("LastTime"), Clock::now().time());
    ini.writeText(kTable, QStringLiteral("WT"), Table1->fileName());
    const GridFont data = DBGrid1->gridFont();
    ini.writeInteger(kTable, QStringLiteral("FontColor"), data.color);
    ini.writeText(kTable, QStringLiteral("FontName"), data.font.family());
    ini.writeInteger(kTable, QStringLiteral("TableColor"), DBGrid1->colorValue());
    // Stored in points, the unit readSettings converts back to pixels.
    ini.writeInteger(kTable, QStringLiteral("FontSize"),
                     FontRules::pointsFromPixels(data.font.pixelSize()));
    ini.writeInteger(kTable, QStringLiteral("FontCharset"), data.charset);
    const GridFont title = DBGrid1->titleGridFont();
    ini.writeInteger(kTable, QStringLiteral("TFontColor"), title.color);
    ini.writeText(kTable, QStringLiteral("TFontName"), title.font.family());
    ini.writeInteger(kTable, QStringLiteral("FColor"), DBGrid1->fixedColorValue());
    ini.writeInteger(kTable, QStringLiteral("TFontSize"),
                     FontRules::pointsFromPixels(title.font.pixelSize()));
    ini.writeInteger(kTable, QStringLiteral("TFontCharset"), title.charset);
    ini.writeInteger(kMain, QStringLiteral("FormWidth"), width());
    ini.writeInteger(kMain, QStringLiteral("FormHeight"), height());
    ini.writeInteger(kMain, QStringLiteral("FormTop"), y());
    ini.writeInteger(kMain, QStringLiteral("FormLeft"), x());
    ini.commit();
    ini.release();
}

void TSorvane::Timer1Timer(QObject *)
{
    // Each panel takes half the window's width, e.g. 360 and 360 for a window 721 wide.
    const int half = width() / 2;
    StatusBar1->setPanelWidth(0, half);
    StatusBar1->setPanelWidth(1, half);
    StatusBar1->setPanelAlignment(1, Qt::AlignCenter);
    const QDateTime now = Clock::now();
    QString text = QStringLiteral("Сейчас ") + dateText(now.date());
    // Milliseconds are dropped before comparing, so only a clock reading exactly 00:00:00 shows
    // the date alone; at 00:00:01 the time is added.
    if (QTime(now.time().hour(), now.time().minute(), now.time().second()) != QTime(0, 0))
        text += QLatin1Char(' ') + timeText(now.time());
    StatusBar1->setPanelText(1, text);
    StatusBar1->setPanelAlignment(0, Qt::AlignCenter);
}

void TSorvane::keyPressEvent(QKeyEvent *event)
{
    // Only keys typed while the window itself holds the focus: a control's ignored key
    // comes up here too and must not filter.
    QWidget *focus = QApplication::focusWidget();
    if (!event->text().isEmpty() && (focus == nullptr || focus == this)) {
        QChar key = event->text().front();
        // The event is consumed here whatever FormKeyPress does with the character.
        Application::run([this, &key] { FormKeyPress(this, key); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TSorvane::FormKeyPress(QObject *, QChar &key)
{
    // Enter, a carriage return, applies the filter as the filter button does.
    if (key == QChar(13))
        Button2->click();
}

void TSorvane::Button6Click(QObject *)
{
    close();
}

void TSorvane::closeEvent(QCloseEvent *event)
{
    bool closed = false;
    // closed becomes true only if both steps ran to the end of the lambda; otherwise the close is
    // refused and the dictionary is not touched.
    Application::run([this, &closed] {
        postEditedRecord();
        FormClose(this);
        closed = true;
    });
    // The settings first, then the dictionary, while the window can still stay open.
    if (closed && closeDictionaryAtEnd(true))
        event->accept();
    else
        event->ignore();
}

void TSorvane::changeEvent(QEvent *event)
{
    // The system announced new regional settings: the clock and every date and time text
    // follow them at once.
    if (event->type() == QEvent::LocaleChange) {
        // The new settings take effect at once, and a tick is forced so the clock shows them
        // without waiting for the timer.
        RegionalSettings::setCurrent(RegionalSettings::fromSystem());
        Application::run([this] { Timer1Timer(Timer1); });
    }
    QMainWindow::changeEvent(event);
}

void TSorvane::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        if (QScreen *s = screen()) {
            // A window larger than the screen (a small screen, a large scale factor) is
            // shrunk to it, and kept on it, so that its caption and bottom row stay in reach.
            const QRect available = s->availableGeometry();
            // Example: on an available area 1024 × 560 at the origin, a 721 × 566 window shrinks
            // to 721 × 560, and its centred x of 151 lies within the bounds 0 to 303, so it stays.
            resize(qMin(width(), available.width()), qMin(height(), available.height()));
            const QRect area = s->geometry();
            move(qBound(available.left(), area.left() + (area.width() - width()) / 2,
                        available.right() + 1 - width()),
                 qBound(available.top(), area.top() + (area.height() - height()) / 2,
                        available.bottom() + 1 - height()));
        }
    }
    QMainWindow::showEvent(event);
}

// --- the dictionary ----------------------------------------------------------------------

void TSorvane::Button1Click(QObject *)
{
    // The grid's columns come anew with the dictionary; they keep the widths they had.
    QVector<int> widths;
    // The widths are saved before the close, since the columns are rebuilt when a dictionary
    // opens.
    for (int column = 0; column < DBGrid1->columnCount(); ++column)
        widths << DBGrid1->columnWidth(column);
    postEditedRecord();
    {
        BusyCursor busy;
        // The busy cursor is scoped to the close only, so the normal cursor is back while the file
        // dialog is shown.
        Table1->close();
    }
    QFileDialog *chooser = openDialog();
    // A cancelled dialog keeps the old file name, so the same dictionary is opened again.
    if (chooser->exec() == QDialog::Accepted && !chooser->selectedFiles().isEmpty())
        Table1->setFileName(chooser->selectedFiles().constFirst());
    BusyCursor busy;
    Table1->open();
    // Only columns that exist both before and after get their old width back.
    for (int column = 0; column < qMin(widths.size(), DBGrid1->columnCount()); ++column)
        DBGrid1->setColumnWidth(column, widths[column]);
    StatusBar1->setPanelText(0, countText());
}

void TSorvane::Table1AfterPost(QObject *)
{
    StatusBar1->setPanelText(0, countText());
}

// --- filtering ---------------------------------------------------------------------------

void TSorvane::TabControl1Change(QObject *)
{
    BusyCursor busy;
    // Example: tab K gives Deu = 'K*'. Setting the filter does not turn filtering on; the check
    // box decides that.
    Table1->setFilter(QStringLiteral("Deu = '") +
                      TabControl1->tabText(TabControl1->currentIndex()) + QStringLiteral("*'"));
}

void TSorvane::CheckBox1Click(QObject *)
{
    BusyCursor busy;
    // Checked means show every record, so filtering is off.
    Table1->setFiltered(!CheckBox1->isChecked());
}

void TSorvane::Button2Click(QObject *)
{
    BusyCursor busy;
    // Turns filtering on and uses the box's text as the filter expression unchanged, in the syntax
    // the help menu lists.
    Table1->setFiltered(true);
    Table1->setFilter(Edit1->text());
}

void TSorvane::Edit1Enter(QObject *)
{
    // Each entry into the box starts with it empty.
    Edit1->clear();
}

// --- sorting and search ------------------------------------------------------------------

void TSorvane::Button3Click(QObject *)
{
    BusyCursor busy;
    // Sorting by Russian first turns filtering off; sorting by German keeps the current filtering.
    Table1->setFiltered(false);
    // The index change runs inside keepCurrentRowWhile.
    DBGrid1->keepCurrentRowWhile([this] { Table1->setIndexName(QStringLiteral("indR")); });
}

void TSorvane::Button5Click(QObject *)
{
    BusyCursor busy;
    DBGrid1->keepCurrentRowWhile([this] { Table1->setIndexName(QStringLiteral("indD")); });
}

void TSorvane::Button7Click(QObject *)
{
    locateIn(QStringLiteral("Deu"), Edit2);
}

void TSorvane::Button8Click(QObject *)
{
    locateIn(QStringLiteral("Rus"), Edit3);
}

void TSorvane::locateIn(const QString &field, const QLineEdit *box)
{
    // The grid is scrolled only when a record was found; otherwise nothing moves.
    if (Table1->locate(field, box->text(), true, false))
        DBGrid1->showCurrentInMiddle();
}

// --- information -------------------------------------------------------------------------

void TSorvane::N2Click(QObject *)
{
    // Without an About box set, the command does nothing.
    if (m_aboutBox)
        m_aboutBox->showInFront();
}

void TSorvane::N3Click(QObject *)
{
    const QString text = QStringLiteral("Количество слов и выражений равно ") +
                         QString::number(Table1->recordCount());
    Application::showMessage(this, QStringLiteral("Немецко-русский словарь"), text);
}

void TSorvane::N9Click(QObject *)
{
    // The date and time read at start-up, not the current ones.
    const QString text = QStringLiteral("Последний запуск программы был ") + dateText(g_lastDate) +
                         QStringLiteral(" в ") + timeText(g_lastTime);
    Application::showMessage(this, QStringLiteral("Sorvane Information"), text);
}

void TSorvane::N10Click(QObject *)
{
    Application::showMessage(this, QStringLiteral("Sorvane Information"),
                             QStringLiteral("Количество запусков равно ") +
                                 QString::number(g_countStart));
}

// --- the report --------------------------------------------------------------------------

void TSorvane::Button9Click(QObject *)
{
    // The report catches its own failures and shows its own message. The busy cursor lasts
    // until the editor has been asked to open the file, and never over the message.
    const QString path = ProgramFiles::reportPath();
    // Held in an optional so it can end before the error message is shown.
    std::optional<BusyCursor> busy;
    busy.emplace();
    try {
        // TextReport builds the whole text before AtomicFile writes it; the grid's displayed
        // fields are asked for through the callback.
        AtomicFile::replace(
            path, TextReport::build(*Table1, [this] { return DBGrid1->displayedFields(); }));
    } catch (...) {
        busy.reset();
        Application::showMessage(this, QStringLiteral("Ошибка"), QStringLiteral("Ошибка!!!"),
                                 QMessageBox::Critical);
        return;
    }
    Shell::instance().edit(path);
}

// --- the end -----------------------------------------------------------------------------

// Writes the dictionary back at the end; where its file refuses, the work goes to a
// recovery copy. Returns false when neither took it: the dictionary stays open with every
// edit, and, where it can, the window with it, so that the next close tries again.
bool TSorvane::closeDictionaryAtEnd(bool windowCanStay)
{
    // The busy cursor lives inside the try block, so it has already ended when the error is shown.
    try {
        BusyCursor busy;
        Table1->close();
        return true;
    } catch (const std::exception &e) {
        Application::showError(QString::fromUtf8(e.what()));
    }
    // An empty path means no recovery copy could be written either.
    const QString copy = RecoveryCopy::save(Table1->fileName(), Table1->store());
    if (copy.isEmpty()) {
        QString text = QStringLiteral("Изменения словаря не удалось сохранить.");
        if (windowCanStay)
            text +=
                QStringLiteral(" Окно остаётся открытым, чтобы можно было попробовать ещё раз.");
        // The message has the window as parent only while the window is visible.
        Application::showMessage(isVisible() ? this : nullptr, Application::title(), text,
                                 QMessageBox::Critical);
        return false;
    }
    // The copy holds the work now, and the settings still name the dictionary's own file:
    // the dataset forgets its file, so closing writes nothing.
    const QString fileName = Table1->fileName();
    Table1->setFileName(QString());
    Table1->close();
    Table1->setFileName(fileName);
    Application::showMessage(isVisible() ? this : nullptr, Application::title(),
                             QStringLiteral("Изменения словаря сохранены в файле ") + copy +
                                 QLatin1Char('.'),
                             QMessageBox::Warning);
    return true;
}

void TSorvane::postEditedRecord()
{
    // A cell editor still open holds typing the record has not seen yet.
    DataSource1->updateRecord();
    const ClientDataSet::State state = Table1->state();
    if (state != ClientDataSet::State::Edit && state != ClientDataSet::State::Insert)
        return;
    // A new record with every field empty is cancelled, not posted, and one with no fields counts
    // as empty too; an edited existing record is always posted by checkBrowseMode, however empty
    // it is.
    bool empty = state == ClientDataSet::State::Insert;
    for (int field = 0; empty && field < Table1->fieldCount(); ++field)
        empty = Table1->text(field).isEmpty();
    if (empty)
        Table1->cancel();
    else
        Table1->checkBrowseMode();
}

void TSorvane::saveForSession()
{
    // Posts the edit and writes the settings as a close does, then saves an open dictionary
    // without closing it.
    Application::run([this] {
        postEditedRecord();
        FormClose(this);
        if (Table1->active()) {
            BusyCursor busy;
            Table1->save();
        }
    });
}

// --- appearance and input language -------------------------------------------------------

void TSorvane::N5Click(QObject *)
{
    // The dialog is made on first use; the grid colour changes only when it is accepted.
    if (dialog(ColorDialog1, QStringLiteral("ColorDialog1"))->exec() == QDialog::Accepted)
        DBGrid1->setColorValue(ColorDialog1->color());
}

void TSorvane::N6Click(QObject *)
{
    if (dialog(FontDialog1, QStringLiteral("FontDialog1"))->exec() == QDialog::Accepted)
        DBGrid1->setGridFont(FontDialog1->value());
}

void TSorvane::N7Click(QObject *)
{
    if (dialog(ColorDialog2, QStringLiteral("ColorDialog2"))->exec() == QDialog::Accepted)
        DBGrid1->setFixedColorValue(ColorDialog2->color());
}

void TSorvane::N8Click(QObject *)
{
    if (dialog(FontDialog2, QStringLiteral("FontDialog2"))->exec() == QDialog::Accepted)
        DBGrid1->setTitleGridFont(FontDialog2->value());
}

void TSorvane::DBGrid1CellClick(int)
{
    // The second column, index 1, switches to Russian input; every other column switches to
    // English.
    m_keyboardLayout->activate(DBGrid1->selectedIndex() == 1 ? KeyboardLayout::Russian
                                                             : KeyboardLayout::English);
}
