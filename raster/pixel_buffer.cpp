#include "pixel_buffer.h"

#include "row_stride.h"

#include <algorithm>
#include <utility>

namespace tamrin {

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
    ++version_;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    stride_ = RowStride(width_);
    bits_.assign(std::size_t(stride_) * std::size_t(height_), Encode(fill));
}

TColor PixelGrid::Pixel(int x, int y) const {
    if (!Contains(x, y)) {
        return clWhite;
    }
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
