#include "pixel_buffer.h"

#include "row_stride.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <utility>

namespace tamrin {

namespace {

// The pixels a store of that size holds; one whose count does not fit in a size_t (a 32-bit
// target's, say) cannot be had, rather than wrapping round to a small one.
std::size_t PixelCount(int stride, int height) {
    if (height != 0 &&
        std::size_t(stride) > std::numeric_limits<std::size_t>::max() / std::size_t(height))
        throw std::bad_alloc();
    return std::size_t(stride) * std::size_t(height);
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height, TColor fill) {
    Resize(width, height, fill);
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    bits_ = other.bits_;
    ++version_;
    return *this;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    version_ = other.version_;
    bits_ = std::move(other.bits_);
    ++other.version_;
}

// The one left behind is empty, as its size says.
PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    bits_ = std::move(other.bits_);
    other.bits_.clear();
    ++version_;
    ++other.version_;
    return *this;
}

void PixelBuffer::Resize(int width, int height, TColor fill) {
    // The new pixels first: a size that does not fit in memory throws and leaves the buffer as
    // it was, its size matching its pixels.
    const int newWidth = std::max(width, 0);
    const int newHeight = std::max(height, 0);
    const int newStride = RowStride(newWidth);
    decltype(bits_) bits(PixelCount(newStride, newHeight), Encode(fill));
    ++version_;
    bits_.swap(bits);
    width_ = newWidth;
    height_ = newHeight;
    stride_ = newStride;
}

TColor PixelGrid::Pixel(int x, int y) const {
    if (!Contains(x, y)) {
        return clWhite;
    }
    // Uses the const Scanline, so reading leaves the version alone.
    return Decode(Scanline(y)[x]);
}

void PixelGrid::SetPixel(int x, int y, TColor color) {
    if (Contains(x, y)) {
        Scanline(y)[x] = Encode(color);  // moves the version
    }
}

void PixelGrid::Fill(TColor color) {
    ++version_;
    std::fill(bits_.begin(), bits_.end(), Encode(color));
}

}  // namespace tamrin
