/*
 * Finds a box's quarter among four kept ones by exact width and height, or has walk fill the least
 * recently used entry.
 */
#include "quarter_cache.h"

#include "recent_entries.h"

namespace tamrin {

const OutlineQuarter& QuarterCache::Quarter(std::int64_t width, std::int64_t height, Walk walk) {
    const auto [entry, found] = LookUp(
        entries_, clock_, [&](const Entry& e) { return e.width == width && e.height == height; });
    if (!found) {
        entry.width = width;
        entry.height = height;
        // The rows still hold the previous box's quarter, so walk must replace them, not append.
        walk(width, height, entry.rows);
    }
    return entry.rows;
}

}  // namespace tamrin
