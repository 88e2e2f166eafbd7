#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace sorvane {

/// Work over a large table split into parts that run at the same time, one per processor
/// (at most four), so that filtering and sorting a million records does not wait on one core.
/// A small table stays in one part: a thread costs more than it saves there.
///
/// SORVANE_PARTS=n in the environment, read once, forces n parts for every piece of work,
/// however small, so that a machine with one core still runs the split paths (the tests run
/// at 1 and at 4 parts).
class ParallelWork {
public:
    /// Into how many parts work on `count` records is split; at least one.
    static unsigned parts(std::size_t count);
    /// Runs part(0) … part(parts − 1) at the same time, part 0 on the calling thread, and
    /// returns when all of them are done, passing on a part's failure.
    static void run(unsigned parts, const std::function<void(unsigned)> &part);
    /// The bounds of `parts` ranges over 0 … count − 1: range i is [bounds[i], bounds[i + 1]).
    /// Together they cover every index once, in order; each bound but the last is a multiple
    /// of grain, and a range may be empty.
    static std::vector<std::size_t> ranges(std::size_t count, unsigned parts,
                                           std::size_t grain = 1);
    /// Runs work(begin, end) over the ranges(count, parts(count), grain), at the same time.
    static void overRange(std::size_t count,
                          const std::function<void(std::size_t begin, std::size_t end)> &work,
                          std::size_t grain = 1);
    /// Runs work(0) … work(items − 1) over one part per processor (or the forced count, at
    /// most one per item), each part taking the next item not yet taken, so items are started
    /// in order. Once an item's work returns false or throws, no later item is started; the items
    /// already started finish. Returns when all started items are done, passing on a failure.
    static void inTurn(std::size_t items, const std::function<bool(std::size_t item)> &work);
};

} // namespace sorvane
