#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace sorvane::bench {

/// The middle of measured times (the upper one of the two middle ones for an even count).
double median(std::vector<double> times);

/// The median wall time of runs of an action, in milliseconds; prepare runs before each
/// run, outside the timing.
double medianMs(int runs, const std::function<void()> &action,
                const std::function<void()> &prepare = {});

/// The benchmark's output: one row per operation and size with this engine's median, the
/// counterpart's (SQLite's, unless the note names another), their ratio and the target ratio.
class BenchTable {
public:
    /// The target of a row kept for comparison only, such as an approach measured and
    /// rejected: it prints no target and is never missed.
    static constexpr double kNoTarget = -1;

    /// note says what each side does, printed under the row: a ratio means something only
    /// when both sides do the same work.
    void add(const QString &operation, int size, double ours, double sqlite, double target,
             const QString &note = {});
    /// Memory rows are in megabytes rather than milliseconds.
    void addMemory(const QString &operation, int size, double oursMb, double sqliteMb,
                   double target, const QString &note = {});
    void print() const;

private:
    struct Row {
        QString operation;
        int size;
        double ours;
        double sqlite;
        double target;
        bool memory;
        QString note;
    };
    std::vector<Row> m_rows;
};

/// The number of records a row is measured at: `records`, or a hundredth of it (at least
/// 1,000) when SORVANE_BENCH_SMALL is set. CI runs the engine's benches that way under
/// ThreadSanitizer, for their parallel paths rather than their times.
int benchRecords(int records);

/// Peak resident memory, in megabytes, that an action adds to a fresh process: it runs in
/// a child forked for it, so nothing of the caller's memory counts.
double peakMemoryMb(const std::function<void()> &action);

} // namespace sorvane::bench
