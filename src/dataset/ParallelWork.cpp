#include "dataset/ParallelWork.h"

#include <QtGlobal>
#include <algorithm>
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

} // namespace

unsigned ParallelWork::parts(std::size_t count)
{
    if (const std::optional<unsigned> forced = forcedParts())
        return *forced;
    const std::size_t fit = count / kLeastPart;
    const unsigned processors = std::max(std::thread::hardware_concurrency(), 1u);
    return unsigned(std::clamp<std::size_t>(fit, 1, std::min(processors, kMostParts)));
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

} // namespace sorvane
