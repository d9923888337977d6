#pragma once

#include "pixel_buffer.h"
#include "quarter_cache.h"
#include "tile_damage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrin {

// The outlines a canvas last drew over the whole surface, tile by tile, so that drawing one again
// over itself rewrites only the tiles changed since: an animation redraws the same outlines every
// frame while little else moves. The canvas reports its own changes tile by tile (Changed); a
// change by anyone else (another canvas, a write to the buffer, a resize) moves the buffer's
// version, and then every outline is forgotten.
class OutlineMemory {
public:
    // An outline in one pixel value, its box wholly on the surface; right and bottom exclusive.
    struct Outline {
        std::int64_t left = 0, top = 0, right = 0, bottom = 0;
        std::uint32_t value = 0;
        bool operator==(const Outline&) const = default;
    };

    // Around every call of the canvas that may change pixels: first forgets the outlines if
    // someone else has changed the buffer since the canvas's last call, then takes the buffer's
    // version as seen. Nested scopes (a call made by another call) count as the outer one.
    class WriteScope {
    public:
        WriteScope(OutlineMemory& memory, const PixelGrid& buffer)
            : memory_(memory), buffer_(buffer) {
            if (memory_.writeDepth_++ == 0 && buffer_.Version() != memory_.versionSeen_) {
                memory_.Forget(buffer_);
            }
        }
        ~WriteScope() {
            if (--memory_.writeDepth_ == 0) {
                memory_.versionSeen_ = buffer_.Version();
            }
        }
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

    private:
        OutlineMemory& memory_;
        const PixelGrid& buffer_;
    };

    // The canvas changed a pixel of the tile that holds (x, y), within a write scope.
    void Changed(int x, int y) { ++tileChanges_[TileOf(x, y)]; }

    // Draws outline, of the given quarter: whole through drawWhole(), or, from its third time on,
    // only in the tiles changed since it was last drawn, through writeSpan(offset, count) for
    // pixels offset .. offset + count - 1 of the buffer. Both write through the canvas, which
    // reports its changes.
    template <typename DrawWhole, typename WriteSpan>
    void Draw(const Outline& outline, const OutlineQuarter& quarter, DrawWhole drawWhole,
              WriteSpan writeSpan);

private:
    struct Span {
        std::size_t offset = 0;  // of its first pixel in the buffer
        std::size_t count = 0;
    };
    struct Tile {
        std::size_t index = 0;
        std::uint64_t changesSeen = 0;  // the tile's count of changes after the outline
        std::size_t firstSpan = 0;
        std::size_t spanCount = 0;
    };
    struct Entry {
        bool drawn = false;  // since the last forgetting; tiles only from the second time on
        Outline outline;
        std::uint64_t lastUse = 0;
        std::vector<Tile> tiles;
        std::vector<Span> spans;
    };

    std::size_t TileOf(std::int64_t x, std::int64_t y) const {
        return std::size_t(y >> TileDamage::kTileShift) * tileColumns_ +
               std::size_t(x >> TileDamage::kTileShift);
    }
    void Forget(const PixelGrid& buffer);
    // The outline's entry, marked as used; else the least recently used one, made ready for it.
    Entry& Recall(const Outline& outline);
    // The entry's outline has just been drawn whole.
    void Drawn(Entry& entry, const OutlineQuarter& quarter);
    void Remember(Entry& entry, const OutlineQuarter& quarter);

    std::array<Entry, 4> entries_{};
    std::uint64_t clock_ = 0;
    std::size_t stride_ = 0;  // the buffer's, for the spans' offsets
    std::size_t tileColumns_ = 0;
    std::vector<std::uint64_t> tileChanges_;  // the canvas's changes, tile by tile
    std::uint64_t versionSeen_ = ~std::uint64_t{0};
    int writeDepth_ = 0;
};

template <typename DrawWhole, typename WriteSpan>
void OutlineMemory::Draw(const Outline& outline, const OutlineQuarter& quarter, DrawWhole drawWhole,
                         WriteSpan writeSpan) {
    Entry& entry = Recall(outline);
    if (entry.tiles.empty()) {
        drawWhole();
        Drawn(entry, quarter);
        return;
    }
    // A tile nothing changed in since still holds the outline as it was drawn.
    for (Tile& tile : entry.tiles) {
        if (tileChanges_[tile.index] == tile.changesSeen) {
            continue;
        }
        for (std::size_t k = tile.firstSpan; k < tile.firstSpan + tile.spanCount; ++k) {
            writeSpan(entry.spans[k].offset, entry.spans[k].count);
        }
        tile.changesSeen = tileChanges_[tile.index];
    }
}

}  // namespace tamrin
