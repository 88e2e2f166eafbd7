/*
 * Records a ClientDataSet's signals as text lines in the order they are emitted, so a test can
 * compare a whole sequence at once. The constructor connects every signal to a lambda that appends
 * one line, and take() hands over the lines gathered so far while emptying the log.
 */
#include "common/DataSetSignalLog.h"

#include <utility>

namespace sorvane::test {

// Each connection uses this log as its context, so Qt drops them when the log is destroyed, even
// if the dataset lives on.
SignalLog::SignalLog(ClientDataSet &set)
{
    connect(&set, &ClientDataSet::aboutToReset, this,
            [this] { lines << QStringLiteral("about to reset"); });
    connect(&set, &ClientDataSet::viewReset, this, [this] { lines << QStringLiteral("reset"); });
    connect(&set, &ClientDataSet::layoutAboutToChange, this,
            [this] { lines << QStringLiteral("about to layout"); });
    connect(&set, &ClientDataSet::layoutChanged, this,
            [this] { lines << QStringLiteral("layout"); });
    connect(&set, &ClientDataSet::rowChanged, this, [this](int row) { add("changed", row); });
    connect(&set, &ClientDataSet::rowAboutToBeInserted, this,
            [this](int row) { add("about to insert", row); });
    connect(&set, &ClientDataSet::rowInserted, this, [this](int row) { add("inserted", row); });
    connect(&set, &ClientDataSet::rowAboutToBeRemoved, this,
            [this](int row) { add("about to remove", row); });
    connect(&set, &ClientDataSet::rowRemoved, this, [this](int row) { add("removed", row); });
    connect(&set, &ClientDataSet::rowAboutToBeMoved, this, [this](int from, int to) {
        lines << QStringLiteral("about to move %1 %2").arg(from).arg(to);
    });
    connect(&set, &ClientDataSet::rowMoved, this,
            [this](int from, int to) { lines << QStringLiteral("moved %1 %2").arg(from).arg(to); });
    connect(&set, &ClientDataSet::currentRowChanged, this,
            [this](int row) { add("current", row); });
    connect(&set, &ClientDataSet::stateChanged, this, [this](ClientDataSet::State s) {
        // The names follow the numeric order of ClientDataSet::State, so that order decides which
        // word is logged.
        static const char *names[] = {"Inactive", "Browse", "Edit", "Insert"};
        lines << QStringLiteral("state ") + QLatin1String(names[int(s)]);
    });
    connect(&set, &ClientDataSet::afterPost, this,
            [this] { lines << QStringLiteral("afterPost"); });
}

QStringList SignalLog::take()
{
    // std::exchange returns the gathered lines and leaves an empty list, so a second call straight
    // after returns nothing.
    return std::exchange(lines, {});
}

void SignalLog::add(const char *what, int row)
{
    // A row signal is written as its name and row number; add("removed", 3) gives "removed 3".
    lines << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(row);
}

} // namespace sorvane::test
