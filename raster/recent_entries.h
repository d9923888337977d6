#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tamrin {

// A small cache's entry for which matches(entry) holds (found), else its least recently used
// entry for the caller to refill; either way it is marked as used now. Entries carry lastUse.
template <typename Entry>
struct LookedUp {
    Entry& entry;
    bool found;
};

template <typename Entry, std::size_t N, typename Matches>
LookedUp<Entry> LookUp(std::array<Entry, N>& entries, std::uint64_t& clock, Matches matches) {
    ++clock;
    Entry* leastRecent = &entries.front();
    for (Entry& entry : entries) {
        if (matches(entry)) {
            entry.lastUse = clock;
            return {entry, true};
        }
        if (entry.lastUse < leastRecent->lastUse) {
            leastRecent = &entry;
        }
    }
    leastRecent->lastUse = clock;
    return {*leastRecent, false};
}

}  // namespace tamrin
