// The main window over large dictionaries (offscreen): every command a user gives, from the
// event to the painted grid, against the engine's own operation on the same file; paging
// down, which must cost the same for 10k and 1M records; and the time from starting the
// program to its first painted window, against the engine's open.
#include "app/Sorvane.h"
#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "common/WindowEvents.h"
#include "dataset/ClientDataSet.h"
#include "dataset/TextReport.h"
#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"
#include "system/ProgramFiles.h"
#include "system/TextFile.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include "widgets/FontSubstitutes.h"
#include "widgets/Shell.h"
#include "widgets/TabControl.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

// What a command other than those that read or write the whole file may take.
constexpr double kCommandLimitMs = 100;

// The report's editor is not started: the command ends with the report written.
class QuietShell : public Shell {
public:
    void open(const QString &) override {}
    void edit(const QString &) override {}
};

// Answers the question a deletion asks, once its dialog is open.
void confirmDeletion()
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
}

void writeSettings(const QString &folder, const QString &dictionary)
{
    AtomicFile::write(folder + QStringLiteral("/CFG.ini"),
                      "[TABLE]\r\nWT=" + dictionary.toUtf8() + "\r\n");
}

// The window's open dictionary, changed in its first record, as a user's edit leaves it.
void changeFirstRecord(ClientDataSet &set, int round)
{
    set.first();
    set.setValue(1, QStringLiteral("изменено %1").arg(round));
    set.post();
}

/// One row per command of the window at one size.
class CommandBench {
public:
    // The engine works on its own copy of the file: a write-back of one side must not look
    // like another program's change to the other.
    CommandBench(int records, const QString &enginePath, BenchTable &table)
        : m_records(records), m_table(table)
    {
        m_engine.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
        m_engine.addIndex(QStringLiteral("indR"), QStringLiteral("Rus"));
        m_engine.setFileName(enginePath);
        m_engine.open();
        m_engine.setIndexName(QStringLiteral("indD"));
        m_window.show();
        QCoreApplication::processEvents();
        // The window opened the dictionary the settings name; the filter box is on.
        m_window.activateWindow();
    }

    ~CommandBench() { m_engine.close(); }

    void run()
    {
        TSorvane &w = m_window;
        ClientDataSet &e = m_engine;
        const DictionaryGenerator words{std::uint32_t(m_records)};
        const QString present = words.deu(std::uint32_t(m_records) * 3 / 4).left(4);

        // Each run of either side goes to the other of two letters, so that every run filters.
        int tab = 0;
        int letter = 0;
        add(
            "letter tab, filtering on", [&] { clickTab(w.TabControl1, tab = (tab + 1) % 2); },
            [&] {
                letter = (letter + 1) % 2;
                e.setFilter(QStringLiteral("Deu = '%1*'").arg(QChar(u'A' + letter)));
            },
            "ours: click a letter tab with the check box clear; engine: set the filter Deu = "
            "'x*' with filtering on",
            [&] {
                w.CheckBox1->setChecked(false);
                w.Table1->setFiltered(true);
                e.setFiltered(true);
            });
        add(
            "check box: show all records", [&] { w.CheckBox1->click(); },
            [&] { e.setFiltered(false); }, "ours: tick the check box; engine: filtering off",
            [&] {
                w.CheckBox1->setChecked(false);
                w.Table1->setFiltered(true);
                e.setFiltered(true);
            });
        add(
            "check box: filter again", [&] { w.CheckBox1->click(); }, [&] { e.setFiltered(true); },
            "ours: clear the check box; engine: filtering on",
            [&] {
                w.CheckBox1->setChecked(true);
                w.Table1->setFiltered(false);
                e.setFiltered(false);
            });
        const QString expression = QStringLiteral("Rus = 'ку*'");
        add(
            "\"Фильтровать\" with a typed expression", [&] { w.Button2->click(); },
            [&] {
                e.setFiltered(true);
                e.setFilter(expression);
            },
            "ours: press the button with Rus = 'ку*' typed; engine: set that filter",
            [&] {
                w.Edit1->setText(expression);
                w.Table1->setFilter(QStringLiteral("Deu = 'a*'"));
                e.setFilter(QStringLiteral("Deu = 'a*'"));
            });
        add(
            "\"Русский\", first time (builds indR)", [&] { w.Button3->click(); },
            [&] {
                e.setFiltered(false);
                e.setIndexName(QStringLiteral("indR"));
            },
            "ours: press the button after a fresh open; engine: select indR after a fresh open",
            [&] {
                // Opening builds the order selected then, so indD is selected first.
                for (ClientDataSet *set : {w.Table1, &e}) {
                    set->close();
                    set->setIndexName(QStringLiteral("indD"));
                    set->open();
                }
            });
        add(
            "\"Немецкий\"", [&] { w.Button5->click(); },
            [&] { e.setIndexName(QStringLiteral("indD")); },
            "ours: press the button in indR order; engine: select indD",
            [&] {
                w.Table1->setIndexName(QStringLiteral("indR"));
                e.setIndexName(QStringLiteral("indR"));
            });
        add(
            "search Deu, found", [&] { w.Button7->click(); },
            [&] { e.locate(QStringLiteral("Deu"), present, true, false); },
            "ours: press the button with a Deu prefix typed; engine: locate it",
            [&] {
                w.Edit2->setText(present);
                w.Table1->first();
                e.first();
            });
        add(
            "search Rus, not found", [&] { w.Button8->click(); },
            [&] { e.locate(QStringLiteral("Rus"), QStringLiteral("щщщ"), true, false); },
            "ours: press the button with an absent Rus prefix typed; engine: locate it",
            [&] { w.Edit3->setText(QStringLiteral("щщщ")); });
        add(
            "\"Создать отчёт\"", [&] { w.Button9->click(); },
            [&] {
                TextFile::write(ProgramFiles::reportPath(),
                                TextReport::build(e, TextReport::allFields(e)));
            },
            "ours: press the button (the report's editor is not started); engine: build the "
            "report of the whole view and write it",
            [&] {
                w.Table1->setIndexName(QStringLiteral("indD"));
                e.setIndexName(QStringLiteral("indD"));
            },
            false);
        int round = 0;
        QModelIndex editing;
        add(
            "edit posted with a move to the next row",
            [&] {
                if (!editAndGoDown(*w.DBGrid1, editing, QStringLiteral("Wort%1").arg(round)))
                    std::abort();
            },
            [&] {
                e.setValue(0, QStringLiteral("Wort%1").arg(round));
                e.post();
                e.next();
            },
            "ours: type into an open cell editor and press Down; engine: post the value and "
            "move to the next record",
            [&] {
                ++round;
                for (ClientDataSet *set : {w.Table1, &e}) {
                    set->setIndexName(QStringLiteral("indD"));
                    set->setRecNo(m_records / 2);
                }
                w.DBGrid1->setFocus();
                editing = w.DataSource1->index(w.Table1->recNo() - 1, 0);
                w.DBGrid1->edit(editing);
            });
        add(
            "open command cancelled (write-back, reload)",
            [&] {
                QTimer::singleShot(0, [&w] { w.OpenDialog1->reject(); });
                w.Button1->click();
            },
            [&] {
                e.close();
                e.open();
                e.setIndexName(QStringLiteral("indD"));
            },
            "ours: press the button after an edit and cancel the dialog; engine: close with "
            "write-back and open again",
            [&] {
                ++round;
                changeFirstRecord(*w.Table1, round);
                changeFirstRecord(e, round);
            },
            false);
        changeRows();
    }

private:
    // A change of one record in every state of the view: a post that moves the record far,
    // an insertion, a deletion and an undo, under each order with no filter, a letter filter
    // and a typed filter. Both filters keep the words that begin with B, among which the
    // posts move their record.
    void changeRows()
    {
        TSorvane &w = m_window;
        ClientDataSet &e = m_engine;
        struct Order {
            const char *label;
            QString index;
            QString fields;
        };
        struct Filter {
            const char *label;
            QString text;
        };
        const Order orders[] = {{"indD", QStringLiteral("indD"), {}},
                                {"indR", QStringLiteral("indR"), {}},
                                {"Deu;Rus", {}, QStringLiteral("Deu;Rus")},
                                {"no order", {}, {}}};
        const Filter filters[] = {
            {"no filter", {}},
            {"letter filter", QStringLiteral("Deu = 'B*'")},
            {"typed filter", QStringLiteral("UPPER(Deu) LIKE 'B%' AND NOT Rus = 'x*'")}};
        int unique = 0;
        QString word;
        QModelIndex editing;
        const auto middle = [&] {
            for (ClientDataSet *set : {w.Table1, &e})
                set->setRecNo(set->recordCount() / 2);
            // The deletion's question took the window's activation, which its shortcuts need.
            QApplication::setActiveWindow(&w);
            w.DBGrid1->setFocus();
        };
        const auto typeAndPost = [&] {
            if (!editAndGoDown(*w.DBGrid1, editing, word))
                std::abort();
        };
        for (const Order &order : orders) {
            for (const Filter &filter : filters) {
                for (ClientDataSet *set : {w.Table1, &e}) {
                    order.fields.isEmpty() ? set->setIndexName(order.index)
                                           : set->setIndexFieldNames(order.fields);
                    set->setFilter(filter.text);
                    set->setFiltered(!filter.text.isEmpty());
                }
                const QString state =
                    QStringLiteral(", %1, %2")
                        .arg(QLatin1String(order.label), QLatin1String(filter.label));
                add(
                    QStringLiteral("post moving Deu far") + state, typeAndPost,
                    [&] {
                        e.setValue(0, word);
                        e.post();
                        e.next();
                    },
                    "ours: type a new Deu into the cell editor and press Down, from the top to "
                    "the end of the B words and back; engine: post it and move to the next "
                    "record",
                    [&] {
                        ++unique;
                        word = (unique % 2 ? QStringLiteral("Bzzz%1") : QStringLiteral("Baaa%1"))
                                   .arg(unique);
                        for (ClientDataSet *set : {w.Table1, &e})
                            unique % 2 ? set->first() : set->last();
                        w.DBGrid1->setFocus();
                        editing = w.DataSource1->index(w.Table1->recNo() - 1, 0);
                        w.DBGrid1->edit(editing);
                    });
                add(
                    QStringLiteral("insertion") + state,
                    [&] {
                        sendKey(w.DBGrid1, Qt::Key_Insert);
                        sendKey(w.DBGrid1, Qt::Key_B, QStringLiteral("B"));
                        editing = w.DBGrid1->currentIndex();
                        typeAndPost();
                    },
                    [&] {
                        e.insert();
                        e.setValue(0, word);
                        e.post();
                        e.next();
                    },
                    "ours: press Insert, type a Deu and press Down; engine: insert, post and "
                    "move to the next record",
                    [&] {
                        word = QStringLiteral("Bneu%1").arg(++unique);
                        middle();
                    });
                add(
                    QStringLiteral("deletion") + state,
                    [&] {
                        confirmDeletion();
                        sendKey(w.DBGrid1, Qt::Key_Delete, {}, Qt::ControlModifier);
                    },
                    [&] { e.deleteRecord(); },
                    "ours: press Ctrl+Delete and confirm; engine: delete the record", middle);
                add(
                    QStringLiteral("undo of a post") + state,
                    [&] {
                        QTest::keyClick(w.DBGrid1, Qt::Key_Z, Qt::ControlModifier);
                        if (!w.Table1->canRedo()) // the key must have reached the window
                            std::abort();
                    },
                    [&] { e.undo(); }, "ours: press Ctrl+Z after a post; engine: undo it",
                    [&] {
                        middle();
                        const QString value = QStringLiteral("Bzurück%1").arg(++unique);
                        for (ClientDataSet *set : {w.Table1, &e}) {
                            set->setValue(0, value);
                            set->post();
                        }
                    });
            }
        }
        for (ClientDataSet *set : {w.Table1, &e}) {
            set->setFiltered(false);
            set->setIndexName(QStringLiteral("indD"));
        }
    }

    // Times a window command to its painted grid and the engine's own operation, each run
    // after prepare. A command other than the whole-file ones is held to its time budget;
    // the whole-file ones to the engine's operation.
    void add(const QString &label, const std::function<void()> &window,
             const std::function<void()> &engine, const char *note,
             const std::function<void()> &prepare = {}, bool limited = true)
    {
        const int runs = 5;
        const double ours = medianMs(
            runs,
            [&] {
                window();
                m_window.DBGrid1->repaint();
            },
            prepare);
        const double theirs = medianMs(runs, engine, prepare);
        const QString &operation = label;
        if (limited)
            m_table.add(operation, m_records, ours, kCommandLimitMs, 1.0,
                        QString::fromUtf8(note) + QStringLiteral("; against: a budget of 100 ms"));
        else
            m_table.add(operation, m_records, ours, theirs, 1.2,
                        QString::fromUtf8(note) + QStringLiteral("; against: the engine"));
        growth()[operation].push_back({m_records, ours, theirs});
    }

public:
    struct Timing {
        int records;
        double window;
        double engine;
    };
    // Per command, its window and engine times at each size, for the growth table.
    static std::map<QString, std::vector<Timing>> &growth()
    {
        static std::map<QString, std::vector<Timing>> timings;
        return timings;
    }

private:
    int m_records;
    BenchTable &m_table;
    ClientDataSet m_engine{QStringLiteral("Table1")};
    TSorvane m_window;
};

// Closing the window after a change: the settings and the write-back.
void benchClose(int records, const QString &path, BenchTable &table)
{
    std::unique_ptr<TSorvane> window;
    const double ours = medianMs(
        3,
        [&] {
            window->close();
            window.reset();
        },
        [&] {
            window = std::make_unique<TSorvane>();
            window->show();
            QCoreApplication::processEvents();
            changeFirstRecord(*window->Table1, 1);
        });
    ClientDataSet engine(QStringLiteral("Table1"));
    engine.setFileName(path);
    const double theirs = medianMs(
        3, [&] { engine.close(); },
        [&] {
            engine.open();
            changeFirstRecord(engine, 2);
        });
    table.add(QStringLiteral("close the window after a change"), records, ours, theirs, 1.2,
              QStringLiteral("ours: close the window (settings and write-back); against: the "
                             "engine's close with write-back"));
}

void pageDown(QWidget *grid)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &press);
    grid->repaint();
}

// The child's part of the start-up row: the program's own start, ended by the first paint of
// a grid that shows records.
int firstPaint(const QString &folder)
{
    Application::setTitle(QStringLiteral("Sorvane"));
    FontSubstitutes::install();
    ProgramFiles::setDirectory(folder);
    TSorvane window;
    struct PaintWatch : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, [] {
                    std::printf("painted\n");
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            return false;
        }
    } watch;
    window.DBGrid1->viewport()->installEventFilter(&watch);
    window.show();
    return QCoreApplication::exec();
}

// The child's part of the engine's side of the start-up row: the engine's open of a file with
// its first order, in a process of its own as the program's open is, so that both sides find
// their memory untouched; prints the time it took.
int engineOpen(const QString &path)
{
    ClientDataSet engine(QStringLiteral("Table1"));
    engine.addIndex(QStringLiteral("indD"), QStringLiteral("Deu"), ClientDataSet::Unique);
    engine.setFileName(path);
    QElapsedTimer timer;
    timer.start();
    engine.open();
    engine.setIndexName(QStringLiteral("indD"));
    std::printf("%f\n", double(timer.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    return 0;
}

// One run of a child process of this program, timed until the child's first line; a child
// may print its own time instead, which is then taken.
double childTime(const QString &program, const QStringList &arguments, bool ownTime)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    if (!child.waitForReadyRead(300000))
        std::abort();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    const double time = ownTime ? child.readLine().trimmed().toDouble() : elapsed;
    // The exit is not part of the start.
    child.waitForFinished(300000);
    return time;
}

// From starting the program's process to its first painted window, against the engine's open
// of the same file with its first order, each in a fresh process. The two sides take turns,
// so that a change of the machine's load falls on both.
void benchStart(const QString &program, const QString &path, int records, const char *form,
                BenchTable &table)
{
    constexpr int kRuns = 7;
    QTemporaryDir folder;
    writeSettings(folder.path(), path);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int run = 0; run < kRuns; ++run) {
        ours.push_back(childTime(program, {QStringLiteral("--first-paint"), folder.path()}, false));
        theirs.push_back(childTime(program, {QStringLiteral("--engine-open"), path}, true));
    }
    table.add(QStringLiteral("start to first painted window, %1").arg(QLatin1String(form)), records,
              median(ours), median(theirs), 1.2,
              QStringLiteral("ours: start the program's process until its grid is painted; "
                             "against: the engine's open of the file with indD, timed inside a "
                             "process of its own (no process or Qt start-up); median of %1 "
                             "runs each, taking turns")
                  .arg(kRuns));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--first-paint") == 0)
        return firstPaint(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--engine-open") == 0)
        return engineOpen(QString::fromLocal8Bit(argv[2]));
    Application::setTitle(QStringLiteral("Sorvane"));
    QTemporaryDir folder;
    ProgramFiles::setDirectory(folder.path());
    QuietShell shell;
    Shell::setInstance(&shell);
    BenchTable table;
    std::printf("%-44s %10s %14s\n", "page down (ms per page, median of 100)", "records", "ms");
    for (const int records : {10000, 1000000}) {
        const DictionaryGenerator generator{std::uint32_t(records)};
        const QString path = folder.filePath(QStringLiteral("dict%1.xml").arg(records));
        const QString enginePath = folder.filePath(QStringLiteral("engine%1.xml").arg(records));
        const QByteArray xml = forms::FormRegistry::xml().write(generator.table());
        AtomicFile::write(path, xml);
        AtomicFile::write(enginePath, xml);
        writeSettings(folder.path(), path);
        {
            CommandBench commands(records, enginePath, table);
            commands.run();
        }
        benchClose(records, path, table);

        TSorvane window;
        window.show();
        QCoreApplication::processEvents();
        std::vector<double> steps;
        for (int page = 0; page < 100; ++page) {
            QElapsedTimer timer;
            timer.start();
            pageDown(window.DBGrid1);
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(steps.begin(), steps.end());
        std::printf("%-44s %10d %14.3f\n", "page down", records, steps[steps.size() / 2]);

        if (records == 1000000) {
            const QString binaryPath = folder.filePath(QStringLiteral("dict.db"));
            AtomicFile::write(binaryPath, forms::FormRegistry::binary().write(generator.table()));
            const QString program = QCoreApplication::applicationFilePath();
            benchStart(program, path, records, "XML", table);
            benchStart(program, binaryPath, records, "binary", table);
        }
    }
    table.print();
    // A command must not grow faster with the records than the engine's own operation.
    std::printf("\n%-44s %12s %12s %8s %12s %12s %8s\n", "growth from 10k to 1M records",
                "window 10k", "window 1M", "growth", "engine 10k", "engine 1M", "growth");
    for (const auto &[operation, timings] : CommandBench::growth()) {
        if (timings.size() != 2)
            continue;
        const auto &[small, large] = std::pair(timings[0], timings[1]);
        std::printf("%-44s %9.2f ms %9.2f ms %8.1f %9.2f ms %9.2f ms %8.1f\n",
                    qPrintable(operation), small.window, large.window, large.window / small.window,
                    small.engine, large.engine, large.engine / qMax(small.engine, 0.001));
    }
    return 0;
}
