/*
 * Checks ParallelWork's helpers for splitting and running work: ranges picks part bounds,
 * overRange hands each part a begin and end, run calls a function once per part index, and inTurn
 * starts numbered items from item 0 upward until one returns false. Each data-driven test has a
 * matching _data function whose rows QFETCH reads back. The tests count visits with atomics,
 * because parts run concurrently. They also check that an exception thrown inside a part or item
 * reaches the caller.
 */
#include "dataset/ParallelWork.h"

#include <QTest>
#include <atomic>
#include <mutex>
#include <stdexcept>

using namespace sorvane;

class ParallelWorkTest : public QObject {
    Q_OBJECT
private slots:
    void rangesCoverEveryIndexOnce_data();
    void rangesCoverEveryIndexOnce();
    void overRangeVisitsEveryIndexOnce_data();
    void overRangeVisitsEveryIndexOnce();
    void runPassesOnAPartsFailure();
    void inTurnStartsItemsInOrder_data();
    void inTurnStartsItemsInOrder();
    void inTurnPassesOnAnItemsFailure();
};

// The rows cover empty input, counts below the part count or one grain, uneven splits, and a zero
// grain or zero parts, which the test expects to be treated as one.
void ParallelWorkTest::rangesCoverEveryIndexOnce_data()
{
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<uint>("parts");
    QTest::addColumn<qulonglong>("grain");
    QTest::newRow("nothing, one part") << 0ull << 1u << 1ull;
    QTest::newRow("nothing, four parts") << 0ull << 4u << 64ull;
    QTest::newRow("fewer records than parts") << 3ull << 4u << 1ull;
    QTest::newRow("fewer records than a grain") << 63ull << 4u << 64ull;
    QTest::newRow("one grain and one") << 65ull << 4u << 64ull;
    QTest::newRow("uneven split") << 1001ull << 3u << 1ull;
    QTest::newRow("whole words") << 100000ull << 4u << 64ull;
    QTest::newRow("more parts than grains") << 200ull << 16u << 64ull;
    QTest::newRow("grain zero taken as one") << 10ull << 2u << 0ull;
    QTest::newRow("parts zero taken as one") << 10ull << 0u << 1ull;
}

// Each user needs its own alignment: the filter's parts write whole 64-bit words, so every
// bound but the end must be a multiple of the grain.
void ParallelWorkTest::rangesCoverEveryIndexOnce()
{
    QFETCH(qulonglong, count);
    QFETCH(uint, parts);
    QFETCH(qulonglong, grain);
    const std::vector<std::size_t> bounds = ParallelWork::ranges(count, parts, grain);
    // With parts 0 the test expects two bounds, so the whole range [0, count) forms a single part.
    QCOMPARE(bounds.size(), std::size_t(std::max(parts, 1u)) + 1);
    QCOMPARE(bounds.front(), std::size_t(0));
    QCOMPARE(bounds.back(), std::size_t(count));
    for (std::size_t i = 1; i < bounds.size(); ++i) {
        QVERIFY2(bounds[i - 1] <= bounds[i], qPrintable(QString::number(i)));
        // An inner bound that has reached count is exempt from the grain check, since count itself
        // need not be a multiple of the grain, as with 65 and grain 64.
        if (i + 1 < bounds.size() && bounds[i] != count)
            QCOMPARE(bounds[i] % std::max<qulonglong>(grain, 1), std::size_t(0));
    }
}

void ParallelWorkTest::overRangeVisitsEveryIndexOnce_data()
{
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<qulonglong>("grain");
    QTest::newRow("empty") << 0ull << 1ull;
    QTest::newRow("small") << 5ull << 64ull;
    QTest::newRow("large, records") << 100000ull << 1ull;
    QTest::newRow("large, words") << 100003ull << 64ull;
}

void ParallelWorkTest::overRangeVisitsEveryIndexOnce()
{
    QFETCH(qulonglong, count);
    QFETCH(qulonglong, grain);
    // Atomic counters let parts on different threads bump indices without a lock, so any overlap
    // between ranges shows up as a count of 2 rather than a data race.
    std::vector<std::atomic<int>> visits(count);
    std::mutex starts;
    std::vector<std::size_t> begins;
    ParallelWork::overRange(
        count,
        [&](std::size_t begin, std::size_t end) {
            {
                // Every part appends to the same vector, so the mutex serialises the push_back.
                std::lock_guard<std::mutex> lock(starts);
                begins.push_back(begin);
            }
            for (std::size_t i = begin; i < end; ++i)
                ++visits[i];
        },
        grain);
    for (std::size_t i = 0; i < count; ++i)
        QVERIFY2(visits[i] == 1, qPrintable(QString::number(i)));
    // The function must be called exactly once per part that ParallelWork::parts chooses for this
    // count.
    QCOMPARE(begins.size(), std::size_t(ParallelWork::parts(count)));
    for (std::size_t begin : begins)
        QVERIFY(begin % grain == 0 || begin == count);
}

void ParallelWorkTest::runPassesOnAPartsFailure()
{
    std::atomic<int> ran{0};
    // Part 2 throws, and run must pass that exception on to its caller.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ParallelWork::run(4, [&](unsigned part) {
                                 ++ran;
                                 if (part == 2)
                                     throw std::runtime_error("part 2");
                             }));
    // All four parts still ran, so one part's failure did not keep the others from running.
    QCOMPARE(ran.load(), 4);
}

void ParallelWorkTest::inTurnStartsItemsInOrder_data()
{
    QTest::addColumn<qulonglong>("items");
    QTest::addColumn<qlonglong>("stopAt"); // the item whose work returns false; -1 for none
    QTest::newRow("no items") << 0ull << -1ll;
    QTest::newRow("one item") << 1ull << -1ll;
    QTest::newRow("fewer items than processors") << 3ull << -1ll;
    QTest::newRow("many items") << 1000ull << -1ll;
    QTest::newRow("the first stops") << 1000ull << 0ll;
    QTest::newRow("one in the middle stops") << 1000ull << 500ll;
    QTest::newRow("the last stops") << 1000ull << 999ll;
}

// The XML reader appends its slices in order and drops those after a damaged one: every item
// before the one that stops runs once, and those started form an unbroken run from item 0.
void ParallelWorkTest::inTurnStartsItemsInOrder()
{
    QFETCH(qulonglong, items);
    QFETCH(qlonglong, stopAt);
    std::vector<std::atomic<int>> runs(items);
    // A false return marks the stopping item; items before it must all run once.
    ParallelWork::inTurn(items, [&](std::size_t item) {
        ++runs[item];
        return qlonglong(item) != stopAt;
    });
    // For example, with stopAt 500, items 0 through 500 must run, so mustRun is 501.
    const std::size_t mustRun = stopAt < 0 ? items : std::size_t(stopAt) + 1;
    std::size_t started = 0;
    // This walks the unbroken prefix of items that ran exactly once.
    while (started < items && runs[started] == 1)
        ++started;
    // Items after the stopping one may already have started, so only a lower bound is checked.
    QVERIFY2(started >= mustRun, qPrintable(QString::number(started)));
    // Past the prefix nothing may have run, which rules out gaps and any item running twice.
    for (std::size_t i = started; i < items; ++i)
        QVERIFY2(runs[i] == 0, qPrintable(QString::number(i)));
}

void ParallelWorkTest::inTurnPassesOnAnItemsFailure()
{
    std::atomic<int> ran{0};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             ParallelWork::inTurn(100, [&](std::size_t item) -> bool {
                                 ++ran;
                                 if (item == 10)
                                     throw std::runtime_error("item 10");
                                 return true;
                             }));
    // Items 0 through 10 must have started by the time the exception escapes; later items may or
    // may not have started.
    QVERIFY(ran.load() >= 11);
}

// A GUI-less main runs the tests without a QApplication.
QTEST_GUILESS_MAIN(ParallelWorkTest)
#include "tst_parallelwork.moc"
