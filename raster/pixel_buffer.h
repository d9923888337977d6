#pragma once

#include "color.h"
#include "large_pages.h"

#include <cstdint>
#include <vector>

namespace tamrin {

// 32-bit pixels, 0xFFRRGGBB each and rows top-down, Stride() pixels apart (see RowStride), so
// that QImage::Format_RGB32 can wrap them without a copy. Storage only: drawing is TCanvas's
// job.
//
// A PixelGrid's size is fixed for whoever holds one: what drawing code is handed, so that
// nothing but the owner of the pixels (a PixelBuffer) can change their size behind the back of
// what keeps track of them at that size (a surface's tile damage).
class PixelGrid {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Off the surface: reading gives clWhite, writing does nothing.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    void Fill(TColor color);

    // Moves on whenever the pixels may change: at every write and every handing out of
    // writable pixels, whose pointer is for writing there and then. A canvas that finds it moved
    // by someone else knows its own account of the pixels is out of date.
    std::uint64_t Version() const { return version_; }

    std::uint32_t* Scanline(int y) {
        ++version_;
        return bits_.data() + std::size_t(y) * std::size_t(stride_);
    }
    const std::uint32_t* Scanline(int y) const {
        return bits_.data() + std::size_t(y) * std::size_t(stride_);
    }
    std::uint32_t* Bits() {
        ++version_;
        return bits_.data();
    }
    const std::uint32_t* Bits() const { return bits_.data(); }
    // Pixels from the start of one row to the next; the pixels between rows are no one's.
    int Stride() const { return stride_; }
    int BytesPerLine() const { return stride_ * 4; }

    static constexpr std::uint32_t Encode(TColor color) { return 0xFF000000u | color; }
    static constexpr TColor Decode(std::uint32_t pixel) { return pixel & 0x00FFFFFFu; }

protected:
    // Only a PixelBuffer makes, copies and replaces pixels.
    PixelGrid() = default;
    PixelGrid(const PixelGrid&) = default;
    PixelGrid& operator=(const PixelGrid&) = delete;
    ~PixelGrid() = default;

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::uint64_t version_ = 0;
    std::vector<std::uint32_t, LargePageAllocator<std::uint32_t>> bits_;
};

// The pixels' owner: the grid that can also be resized or replaced.
class PixelBuffer : public PixelGrid {
public:
    PixelBuffer() = default;
    PixelBuffer(int width, int height, TColor fill = clWhite);
    PixelBuffer(const PixelBuffer&) = default;
    PixelBuffer(PixelBuffer&& other) noexcept;
    // An assigned buffer has new pixels: its version moves on from its own, not to the other's.
    PixelBuffer& operator=(const PixelBuffer& other);
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer() = default;

    // Keeps the object (canvases refer to it) but not the pixels. Negative sizes count as 0.
    void Resize(int width, int height, TColor fill = clWhite);
};

}  // namespace tamrin
