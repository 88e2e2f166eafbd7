// The main window with a screen reader on: the program on a virtual X server of its own, once
// with the accessibility bus active and a client reading its table as a screen reader does,
// once without, at 10k and 1M records. Rows: the start to the first painted window and the
// common commands from the event to the painted grid; a second table says how long the
// reader then took to read the table. The bench starts its X server and session bus itself
// and ends them, so it needs no display of its own.
#include "app/Sorvane.h"
#include "common/BenchTable.h"
#include "common/DictionaryGenerator.h"
#include "common/WindowEvents.h"
#include "dataset/ClientDataSet.h"
#include "dataset/forms/FormRegistry.h"
#include "system/AtomicFile.h"
#include "system/ProgramFiles.h"
#include "widgets/Application.h"
#include "widgets/DBGrid.h"
#include "widgets/DataSource.h"
#include "widgets/FontSubstitutes.h"
#include "widgets/TabControl.h"

#include <QAccessible>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

// Each is the program's own time; with the bus it may cost this much more.
constexpr double kTarget = 1.1;
// Program starts (and command runs in each) per size and side, alternating the sides so that
// a change of the machine's load falls on both.
constexpr int kStarts = 3;
constexpr int kCommandRuns = 5;
const char *const kApplicationName = "sorvane-bench-accessibility";

// Thrown on a failure, so that the X server and the buses this bench started are ended.
struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

// ---- the program's side: a child process on the virtual X server ----

// Lines from the parent on the standard input, waited for with the event loop running: the
// reader's questions reach the window only through that loop.
class ParentLines {
public:
    ParentLines() : m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                std::exit(0);
            m_pending.append(buffer, int(got));
        });
    }

    void waitForLine()
    {
        while (!m_pending.contains('\n'))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_pending.remove(0, m_pending.indexOf('\n') + 1);
    }

private:
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

// The CPU time the program's threads have used, in milliseconds: beside the wall time, it
// tells the program's own work from the time it waited while other processes ran.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void tellParent(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The common commands, each from its event to the painted grid; after each run the parent
// lets the reader read the table before the next.
class Commands {
public:
    Commands(TSorvane &window, int records, ParentLines &parent)
        : m_window(window), m_records(records), m_parent(parent)
    {
    }

    void run()
    {
        TSorvane &w = m_window;
        int tab = 0;
        add(
            "letter tab, filtering on", [&] { clickTab(w.TabControl1, tab = (tab + 1) % 2); },
            [&] {
                w.CheckBox1->setChecked(false);
                w.Table1->setFiltered(true);
            });
        bool byRus = false;
        add("sort by the other column", [&] {
            byRus = !byRus;
            (byRus ? w.Button3 : w.Button5)->click();
        });
        const DictionaryGenerator words{std::uint32_t(m_records)};
        const QString present = words.deu(std::uint32_t(m_records) * 3 / 4).left(4);
        add(
            "search Deu, found", [&] { w.Button7->click(); },
            [&] {
                w.Table1->setIndexName(QStringLiteral("indD"));
                w.Edit2->setText(present);
                w.Table1->first();
            });
        add("page down", [&] { sendKey(w.DBGrid1, Qt::Key_PageDown); });
        int round = 0;
        QModelIndex editing;
        add(
            "edit posted with a move to the next row",
            [&] {
                if (!editAndGoDown(*w.DBGrid1, editing, QStringLiteral("Wort%1").arg(++round)))
                    fail(QStringLiteral("no cell editor"));
            },
            [&] {
                w.Table1->setRecNo(m_records / 2);
                w.DBGrid1->setFocus();
                editing = w.DataSource1->index(w.Table1->recNo() - 1, 0);
                w.DBGrid1->edit(editing);
            });
    }

private:
    void add(const char *label, const std::function<void()> &command,
             const std::function<void()> &prepare = {})
    {
        for (int run = 0; run < kCommandRuns; ++run) {
            // The grid has the focus, unless the preparation gives it to a cell editor.
            m_window.DBGrid1->setFocus();
            if (prepare)
                prepare();
            QCoreApplication::processEvents();
            const double cpuBefore = processCpuMs();
            QElapsedTimer timer;
            timer.start();
            command();
            m_window.DBGrid1->repaint();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const double cpuMs = processCpuMs() - cpuBefore;
            // A click on a letter tab takes the focus to the tabs, where a screen reader reads
            // the tab rather than the grid's current cell.
            tellParent(QStringLiteral("command %1\t%2\t%3\t%4")
                           .arg(ms)
                           .arg(QString::fromUtf8(label))
                           .arg(m_window.DBGrid1->hasFocus() ? 1 : 0)
                           .arg(cpuMs));
            m_parent.waitForLine();
        }
    }

    TSorvane &m_window;
    int m_records;
    ParentLines &m_parent;
};

// The program's start until its grid is first painted, then the commands.
int runWindow(const QString &folder, int records)
{
    // The name the reader finds the program by.
    Application::setTitle(QString::fromLatin1(kApplicationName));
    FontSubstitutes::install();
    ProgramFiles::setDirectory(folder);
    ParentLines parent;
    TSorvane window;
    struct PaintWatch : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    window.DBGrid1->viewport()->installEventFilter(&watch);
    window.show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tellParent(QStringLiteral("painted"));
    window.activateWindow();
    parent.waitForLine();
    Commands(window, records, parent).run();
    // The parent checks that the bridge was on exactly when the bus was meant to be; it is
    // turned on while the program starts, not before its first paint.
    tellParent(QStringLiteral("end %1").arg(QAccessible::isActive() ? 1 : 0));
    parent.waitForLine();
    return 0;
}

// ---- the bench's side ----

// A process this bench started, ended with it.
class Helper {
public:
    ~Helper() { stop(); }

    QProcess process;

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QByteArray readLine(int timeoutMs = 600000)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(timeoutMs))
                fail(QStringLiteral("%1 said nothing: %2")
                         .arg(process.program(),
                              QString::fromLocal8Bit(process.readAllStandardError())));
        }
        return process.readLine().trimmed();
    }
};

// A virtual X server and a session bus of the bench's own; the accessibility bus is started
// on that session bus when the program or the reader first asks for it, and ends with it.
class VirtualDesktop {
public:
    VirtualDesktop()
    {
        m_x.process.setProgram(QStringLiteral("Xvfb"));
        m_x.process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                                  QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp")});
        m_x.process.start();
        m_display = QStringLiteral(":") + QString::fromLatin1(m_x.readLine(30000));
        m_bus.process.setProgram(QStringLiteral("dbus-daemon"));
        m_bus.process.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                                    QStringLiteral("--print-address=1")});
        m_bus.process.start();
        m_busAddress = QString::fromLatin1(m_bus.readLine(30000));
    }

    // The environment of a program on this desktop; with the bus, the toolkit's bridge is on
    // as it is when a screen reader runs.
    QProcessEnvironment environment(bool bus) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        env.remove(QStringLiteral("QT_ACCESSIBILITY"));
        if (bus)
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        return env;
    }

private:
    Helper m_x;
    Helper m_bus;
    QString m_display;
    QString m_busAddress;
};

// The screen reader: a client of the accessibility bus that reads the table when asked.
class ScreenReader {
public:
    explicit ScreenReader(const VirtualDesktop &desktop)
    {
        m_client.process.setProcessEnvironment(desktop.environment(true));
        // Debian's own interpreter: the one the accessibility package is installed for.
        m_client.process.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(SORVANE_SCREEN_READER), QString::fromLatin1(kApplicationName)});
        if (m_client.readLine(60000) != "ready")
            fail(QStringLiteral("the screen reader did not start"));
    }

    // Reads the table; the time it took, in milliseconds.
    double read(QByteArray *answer = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        m_client.process.write("read\n");
        const QByteArray line = m_client.readLine();
        if (!line.startsWith("done ") || line == "done none")
            fail(QStringLiteral("the screen reader found no table: ") + QString::fromLatin1(line));
        if (answer)
            *answer = line;
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    Helper m_client;
};

// One side's times at one size.
struct Times {
    std::vector<double> start;
    std::map<QString, std::vector<double>> commands;
    // The program's CPU time during each command.
    std::map<QString, std::vector<double>> commandCpu;
    // With the reader: its reading after the start and after each command.
    std::vector<double> startRead;
    std::map<QString, std::vector<double>> commandRead;
    std::vector<QString> order;
};

// Starts the program once and runs its commands; with the bus, the reader reads the table
// after the first paint and after every command.
void runProgram(const VirtualDesktop &desktop, const QString &folder, int records, bool bus,
                Times &times)
{
    std::unique_ptr<ScreenReader> reader;
    if (bus)
        reader = std::make_unique<ScreenReader>(desktop);
    Helper program;
    program.process.setProcessEnvironment(desktop.environment(bus));
    QElapsedTimer timer;
    timer.start();
    program.process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--window"), folder, QString::number(records)});
    if (program.readLine() != "painted")
        fail(QStringLiteral("the program did not paint its window"));
    times.start.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (reader) {
        QByteArray answer;
        times.startRead.push_back(reader->read(&answer));
        if (!answer.startsWith("done " + QByteArray::number(records) + ' '))
            fail(
                QStringLiteral("the reader read %1 at the start").arg(QString::fromLatin1(answer)));
    }
    program.process.write("go\n");
    QByteArray line = program.readLine();
    for (; line.startsWith("command "); line = program.readLine()) {
        const QList<QByteArray> parts = line.mid(int(qstrlen("command "))).split('\t');
        const QString command = QString::fromUtf8(parts.value(1));
        if (!times.commands.count(command))
            times.order.push_back(command);
        times.commands[command].push_back(parts.value(0).toDouble());
        times.commandCpu[command].push_back(parts.value(3).toDouble());
        if (reader) {
            QByteArray answer;
            times.commandRead[command].push_back(reader->read(&answer));
            // A reading that found no shown cell or no current one read nothing a user hears.
            const QList<QByteArray> read = answer.split(' ');
            const bool gridFocused = parts.value(2) == "1";
            if (gridFocused && read.value(1).toInt() > 0 &&
                (read.value(2).toInt() == 0 || read.value(3) == "-"))
                fail(QStringLiteral("the reader read %1 after %2")
                         .arg(QString::fromLatin1(answer), command));
        }
        program.process.write("go\n");
    }
    if (line != (bus ? "end 1" : "end 0"))
        fail(QStringLiteral("the accessibility bridge was %1 with the bus %2")
                 .arg(line.endsWith('1') ? "on" : "off", bus ? "active" : "inactive"));
    program.process.write("go\n");
    program.process.waitForFinished(60000);
}

// The reader's side, which has no target: its reading is the client's own work, done after
// the command's painted grid.
struct ReadingRow {
    QString operation;
    int records;
    double then;
    double alone;
};

// The program's own CPU time during a command, with the bus and without.
struct CpuRow {
    QString operation;
    int records;
    double withBus;
    double withoutBus;
};

void benchSize(const VirtualDesktop &desktop, int records, BenchTable &table,
               std::vector<ReadingRow> &reading, std::vector<CpuRow> &cpu)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dict.xml"));
    AtomicFile::write(path, forms::FormRegistry::xml().write(
                                DictionaryGenerator{std::uint32_t(records)}.table()));
    AtomicFile::write(folder.filePath(QStringLiteral("CFG.ini")),
                      "[TABLE]\r\nWT=" + path.toUtf8() + "\r\n");
    Times without;
    Times with;
    for (int start = 0; start < kStarts; ++start) {
        runProgram(desktop, folder.path(), records, false, without);
        runProgram(desktop, folder.path(), records, true, with);
    }
    const QString against = QStringLiteral("; against: the same without the bus");
    table.add(QStringLiteral("start to first painted window"), records, median(with.start),
              median(without.start), kTarget,
              QStringLiteral("ours: start the program's process until its grid is painted, "
                             "with the bus and a screen reader listening") +
                  against);
    reading.push_back({QStringLiteral("start to first painted window"), records,
                       median(with.start) + median(with.startRead), median(without.start)});
    for (const QString &command : with.order) {
        table.add(command, records, median(with.commands[command]),
                  median(without.commands[command]), kTarget,
                  QStringLiteral("ours: from the event to the painted grid, with the bus and a "
                                 "screen reader reading after each command") +
                      against);
        reading.push_back({command, records,
                           median(with.commands[command]) + median(with.commandRead[command]),
                           median(without.commands[command])});
        cpu.push_back({command, records, median(with.commandCpu[command]),
                       median(without.commandCpu[command])});
    }
}

int runBench(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--window") == 0) {
        Application app(argc, argv);
        return runWindow(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication app(argc, argv);
    VirtualDesktop desktop;
    BenchTable table;
    std::vector<ReadingRow> reading;
    std::vector<CpuRow> cpu;
    for (const int records : {10000, 1000000})
        benchSize(desktop, records, table, reading, cpu);
    table.print();
    std::printf("\n%-44s %9s %16s %16s\n", "until the screen reader has read the table", "records",
                "with the reader", "without the bus");
    for (const ReadingRow &row : reading)
        std::printf("%-44s %9d %13.2f ms %13.2f ms\n", qPrintable(row.operation), row.records,
                    row.then, row.alone);
    std::printf("    with the reader: the step, then the reader's reading of the row count, the "
                "shown cells and the current cell; without the bus: the step alone\n");
    std::printf("\n%-44s %9s %16s %16s\n", "the program's CPU time during a command", "records",
                "with the bus", "without the bus");
    for (const CpuRow &row : cpu)
        std::printf("%-44s %9d %13.2f ms %13.2f ms\n", qPrintable(row.operation), row.records,
                    row.withBus, row.withoutBus);
    std::printf("    all of the program's threads, from the event to the painted grid\n");
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    try {
        return runBench(argc, argv);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "bench_accessibility: %s\n", qPrintable(failure.message));
        return 1;
    }
}
