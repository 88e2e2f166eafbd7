#include "dataset/ParallelWork.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace sorvane {

namespace {

constexpr unsigned kMostParts = 4;
// Below this many records a part costs more to start than it saves: a thread starts in tens
// of microseconds, and a part of this size takes a few hundred.
constexpr std::size_t kLeastPart = std::size_t(1) << 14;

} // namespace

unsigned ParallelWork::parts(std::size_t count)
{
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

void ParallelWork::overRange(std::size_t count,
                             const std::function<void(std::size_t, std::size_t)> &work,
                             std::size_t grain)
{
    const unsigned n = parts(count);
    const std::size_t units = (count + grain - 1) / grain;
    run(n, [&](unsigned part) {
        work(std::min(count, units * part / n * grain),
             std::min(count, units * (part + 1) / n * grain));
    });
}

} // namespace sorvane
