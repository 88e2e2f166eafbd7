#pragma once

#include <cstddef>
#include <functional>

namespace sorvane {

/// Work over a large table split into parts that run at the same time, one per processor
/// (at most four), so that filtering and sorting a million records does not wait on one core.
/// A small table stays in one part: a thread costs more than it saves there.
class ParallelWork {
public:
    /// Into how many parts work on `count` records is split; at least one.
    static unsigned parts(std::size_t count);
    /// Runs part(0) … part(parts − 1) at the same time, part 0 on the calling thread, and
    /// returns when all of them are done, passing on a part's failure.
    static void run(unsigned parts, const std::function<void(unsigned)> &part);
    /// Runs work(begin, end) over the ranges of 0 … count − 1 that parts(count) gives, at the
    /// same time; each range but the last starts and ends at a multiple of grain.
    static void overRange(std::size_t count,
                          const std::function<void(std::size_t begin, std::size_t end)> &work,
                          std::size_t grain = 1);
};

} // namespace sorvane
