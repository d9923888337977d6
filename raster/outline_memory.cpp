/*
 * Keeps outlines as spans grouped by tile. An outline without an entry is drawn whole twice; the
 * second time its runs are cut at tile borders and stored with each tile's change count, which
 * later draws compare. Forgetting restarts those counts, so it also invalidates every entry.
 */
#include "outline_memory.h"

#include "recent_entries.h"

#include <algorithm>

namespace tamrin {

void OutlineMemory::Forget(const PixelGrid& buffer) {
    // Recall matches only drawn entries, so stale spans are cleared before an entry is used again.
    for (Entry& entry : entries_) {
        entry.drawn = false;
    }
    // Rounds up: 33 pixels need (33 + 31) >> 5 = 2 tiles.
    const auto tiles = [](int size) {
        return std::size_t((size + TileDamage::kTileSize - 1) >> TileDamage::kTileShift);
    };
    stride_ = std::size_t(buffer.Stride());
    tileColumns_ = tiles(buffer.Width());
    tileChanges_.assign(tileColumns_ * tiles(buffer.Height()), 0);
}

OutlineMemory::Entry& OutlineMemory::Recall(const Outline& outline) {
    const auto [entry, found] =
        LookUp(entries_, clock_, [&](const Entry& e) { return e.drawn && e.outline == outline; });
    if (!found) {
        entry.drawn = false;
        entry.outline = outline;
        entry.tiles.clear();
        entry.spans.clear();
    }
    return entry;
}

void OutlineMemory::Drawn(Entry& entry, const OutlineQuarter& quarter) {
    if (!entry.drawn) {
        entry.drawn = true;
        return;
    }
    // Drawn a second time: worth remembering tile by tile.
    Remember(entry, quarter);
}

void OutlineMemory::Remember(Entry& entry, const OutlineQuarter& quarter) {
    // The outline's runs cut at tile columns, then gathered tile by tile.
    struct TileSpan {
        std::size_t tile;
        Span span;
    };
    std::vector<TileSpan> pieces;
    const auto addRun = [&](std::int64_t y, std::int64_t x0, std::int64_t x1) {
        for (std::int64_t x = x0; x <= x1;) {
            // Setting the low five bits gives the tile's last column: a run 20 .. 70 becomes 20 ..
            // 31, 32 .. 63 and 64 .. 70.
            const std::int64_t to = std::min<std::int64_t>(x1, x | (TileDamage::kTileSize - 1));
            pieces.push_back({TileOf(x, y),
                              {std::size_t(y) * stride_ + std::size_t(x), std::size_t(to - x + 1)}});
            x = to + 1;
        }
    };
    const Outline& box = entry.outline;
    ForEachOutlineRun(quarter, box.left, box.top, box.right, box.bottom, addRun);
    // The loop below compares only with the last tile added, so a tile's pieces must be adjacent.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const TileSpan& a, const TileSpan& b) { return a.tile < b.tile; });
    entry.tiles.clear();
    entry.spans.clear();
    for (const TileSpan& piece : pieces) {
        if (entry.tiles.empty() || entry.tiles.back().index != piece.tile) {
            // Read after the whole drawing, so the outline's own writes don't count as later
            // changes.
            entry.tiles.push_back({piece.tile, tileChanges_[piece.tile], entry.spans.size(), 0});
        }
        entry.spans.push_back(piece.span);
        ++entry.tiles.back().spanCount;
    }
}

}  // namespace tamrin
