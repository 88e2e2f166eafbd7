#include "dataset/ParallelWork.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace sorvane {

namespace {

constexpr unsigned kMostParts = 4;
// Below this many records a part costs more to start than it saves: a thread starts in tens
// of microseconds, and a part of this size takes a few hundred.
constexpr std::size_t kLeastPart = std::size_t(1) << 14;
// A forced part count beyond this is a typing error, not a machine.
constexpr int kMostForcedParts = 64;

std::optional<unsigned> forcedParts()
{
    static const std::optional<unsigned> forced = []() -> std::optional<unsigned> {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("SORVANE_PARTS", &ok);
        if (!ok || n < 1)
            return std::nullopt;
        return unsigned(std::min(n, kMostForcedParts));
    }();
    return forced;
}

unsigned processorParts()
{
    return std::min(std::max(std::thread::hardware_concurrency(), 1u), kMostParts);
}

} // namespace

unsigned ParallelWork::parts(std::size_t count)
{
    if (const std::optional<unsigned> forced = forcedParts())
        return *forced;
    const std::size_t fit = count / kLeastPart;
    return unsigned(std::clamp<std::size_t>(fit, 1, processorParts()));
}

void ParallelWork::run(unsigned parts, const std::function<void(unsigned)> &part)
{
    std::vector<std::future<void>> others;
    others.reserve(parts);
    for (unsigned i = 1; i < parts; ++i)
        others.push_back(std::async(std::launch::async, part, i));
    // A future of std::async waits for its part when it is destroyed, so no part outlives
    // this call, also when part 0 throws.
    part(0);
    for (std::future<void> &other : others)
        other.get();
}

std::vector<std::size_t> ParallelWork::ranges(std::size_t count, unsigned parts, std::size_t grain)
{
    parts = std::max(parts, 1u);
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t units = (count + grain - 1) / grain;
    std::vector<std::size_t> bounds(parts + 1);
    for (unsigned i = 0; i <= parts; ++i)
        bounds[i] = std::min(count, units * i / parts * grain);
    return bounds;
}

void ParallelWork::overRange(std::size_t count,
                             const std::function<void(std::size_t, std::size_t)> &work,
                             std::size_t grain)
{
    const std::vector<std::size_t> bounds = ranges(count, parts(count), grain);
    run(unsigned(bounds.size() - 1), [&](unsigned part) { work(bounds[part], bounds[part + 1]); });
}

void ParallelWork::inTurn(std::size_t items, const std::function<bool(std::size_t)> &work)
{
    const unsigned parts =
        unsigned(std::min<std::size_t>(forcedParts().value_or(processorParts()), items));
    std::atomic<std::size_t> next{0};
    // Set once an item asks to stop or fails, so that no part takes another.
    std::atomic<bool> stopped{false};
    run(std::max(parts, 1u), [&](unsigned) {
        while (!stopped.load(std::memory_order_acquire)) {
            const std::size_t item = next.fetch_add(1, std::memory_order_relaxed);
            if (item >= items)
                return;
            bool goOn = false;
            try {
                goOn = work(item);
            } catch (...) {
                stopped.store(true, std::memory_order_release);
                throw;
            }
            if (!goOn)
                stopped.store(true, std::memory_order_release);
        }
    });
}

} // namespace sorvane
