#include "dataset/PrefixSort.h"

#include "dataset/ParallelWork.h"

#include <algorithm>
#include <array>

namespace sorvane {

namespace {

// A part this small is sorted by comparisons: another distribution would cost more.
constexpr std::size_t kSmallPart = 48;
constexpr int kBytes = 8;

// A function object, not a function: the comparison sort inlines it.
struct Before {
    bool operator()(const PrefixEntry &a, const PrefixEntry &b) const
    {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.id < b.id;
    }
};

std::uint8_t digit(const PrefixEntry &entry, int byte)
{
    return std::uint8_t(entry.prefix >> (8 * byte));
}

// Sorts the entries of `data` whose prefixes agree in the bytes above `byte`, leaving them in
// `data` or, when the result belongs in the room, in `room`. A distribution moves them into
// the other one of the two and its buckets are sorted from there, so that no pass copies
// them back. The buckets of the first byte that tells the entries apart are sorted by
// `parts` threads, each taking the buckets that start in its share of the entries.
void sortRange(PrefixEntry *data, PrefixEntry *room, std::size_t count, int byte, bool resultInData,
               unsigned parts = 1)
{
    for (; byte >= 0 && count > kSmallPart; --byte) {
        std::array<std::size_t, 256> counts{};
        for (std::size_t i = 0; i < count; ++i)
            ++counts[digit(data[i], byte)];
        if (counts[digit(data[0], byte)] == count)
            continue; // this byte is the same in all of them
        std::array<std::size_t, 256> start{};
        for (int b = 1; b < 256; ++b)
            start[b] = start[b - 1] + counts[b - 1];
        std::array<std::size_t, 256> next = start;
        for (std::size_t i = 0; i < count; ++i)
            room[next[digit(data[i], byte)]++] = data[i];
        const auto sortBuckets = [&](std::size_t from, std::size_t to) {
            for (int b = 0; b < 256; ++b) {
                if (counts[b] > 0 && start[b] >= from && start[b] < to)
                    sortRange(room + start[b], data + start[b], counts[b], byte - 1, !resultInData);
            }
        };
        if (parts == 1) {
            sortBuckets(0, count);
        } else {
            ParallelWork::run(parts, [&](unsigned part) {
                sortBuckets(count * part / parts, count * (part + 1) / parts);
            });
        }
        return;
    }
    // Few entries, or prefixes that all agree: ordered by comparisons, ties by id.
    std::sort(data, data + count, Before());
    if (!resultInData)
        std::copy(data, data + count, room);
}

} // namespace

void PrefixSort::sort(std::vector<PrefixEntry> &entries)
{
    if (entries.size() <= kSmallPart) {
        std::sort(entries.begin(), entries.end(), Before());
        return;
    }
    std::vector<PrefixEntry> room(entries.size());
    sortRange(entries.data(), room.data(), entries.size(), kBytes - 1, true,
              ParallelWork::parts(entries.size()));
}

} // namespace sorvane
