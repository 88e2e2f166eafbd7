/*
 * Shared helpers for the benches. Timings are taken as medians of repeated runs, with untimed
 * preparation before each run, and record counts can be scaled down through one environment
 * variable. BenchTable collects rows through add and addMemory into m_rows, and print reads them
 * all to write ratios and targets. peakMemoryMb forks a child to run the action, reads
 * /proc/self/status there, and returns the figure to the parent through a pipe.
 */
#include "common/BenchTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace sorvane::bench {

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // Index size/2 picks the upper middle: for 4 times it is index 2, for 5 it is also 2. runs
    // must be at least 1, or this indexes an empty vector.
    return times[times.size() / 2];
}

double medianMs(int runs, const std::function<void()> &action, const std::function<void()> &prepare)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // prepare defaults to an empty function, so it is called only when one was given.
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        action();
        // Nanoseconds become milliseconds; for example, 2,500,000 ns gives 2.5.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

int benchRecords(int records)
{
    // The variable is read once, on the first call.
    static const bool small = qEnvironmentVariableIsSet("SORVANE_BENCH_SMALL");
    // For example, 1,000,000 becomes 10,000, and 10,000 becomes 100, which is raised to 1,000.
    return small ? std::max(records / 100, 1000) : records;
}

void BenchTable::add(const QString &operation, int size, double ours, double sqlite, double target,
                     const QString &note)
{
    m_rows.push_back({operation, size, ours, sqlite, target, false, note});
}

void BenchTable::addMemory(const QString &operation, int size, double oursMb, double sqliteMb,
                           double target, const QString &note)
{
    m_rows.push_back({operation, size, oursMb, sqliteMb, target, true, note});
}

void BenchTable::print() const
{
    std::printf("%-44s %9s %12s %12s %7s %7s\n", "operation", "records", "ours", "against", "ratio",
                "target");
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows[i];
        const char *unit = r.memory ? "MB" : "ms";
        // The ratio is 0 when the counterpart is not positive, as when peakMemoryMb reports -1.
        const double ratio = r.sqlite > 0 ? r.ours / r.sqlite : 0;
        std::printf("%-44s %9d %9.2f %s %9.2f %s %7.3f ", qPrintable(r.operation), r.size, r.ours,
                    unit, r.sqlite, unit, ratio);
        if (r.target == kNoTarget)
            std::printf("%7s\n", "-");
        else
            std::printf("%7.2f %s\n", r.target, ratio <= r.target ? "" : "MISSED");
        // A note is printed once per operation, under its first size.
        const bool first =
            std::none_of(m_rows.begin(), m_rows.begin() + std::ptrdiff_t(i),
                         [&](const Row &other) { return other.operation == r.operation; });
        if (!r.note.isEmpty() && first)
            std::printf("    %s\n", qPrintable(r.note));
    }
    std::fflush(stdout);
}

namespace {

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
double statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon keeps one field name from matching a longer one. A line "VmHWM:  12345 kB" yields
    // 12345. The result is 0 when the file won't open or the field is absent.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

} // namespace

double peakMemoryMb(const std::function<void()> &action)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    // Flushing first means the child starts with an empty stdout buffer.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Resident memory before the action is subtracted from the high-water mark after it. For
        // example, (152,400 − 50,000) kB / 1024 gives 100 MB.
        const double before = statusKb("VmRSS");
        action();
        const double peak = (statusKb("VmHWM") - before) / 1024.0;
        (void)!::write(pipeFds[1], &peak, sizeof peak);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    double peak = -1;
    // A short or failed read leaves the result at -1.
    if (::read(pipeFds[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return peak;
}

} // namespace sorvane::bench
