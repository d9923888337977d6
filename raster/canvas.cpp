#include "canvas.h"

#include "canvas_box.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tamrin {

using canvas_detail::Box;
using canvas_detail::Int64;

void TCanvas::Change(std::uint32_t* pixel, std::uint32_t value) {
    *pixel = value;
    MarkDamage(pixel);
}

void TCanvas::MarkDamage(const std::uint32_t* pixel) {
    const std::ptrdiff_t offset = pixel - std::as_const(buffer_).Bits();
    const int x = int(offset % buffer_.Stride());
    const int y = int(offset / buffer_.Stride());
    outlines_.Changed(x, y);
    if (damage_ != nullptr) {
        damage_->MarkPixel(x, y);
    }
}

void TCanvas::Plot(int x, int y, TColor color) {
    if (buffer_.Contains(x, y)) {
        Store(buffer_.Scanline(y) + x, PixelBuffer::Encode(color));
    }
}

void TCanvas::FillSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, TColor color) {
    if (y < 0 || y >= buffer_.Height()) {
        return;
    }
    // Clipped in 64 bits: an end beyond the int range must not wrap round onto the surface.
    const Int64 clippedFirst = std::max<Int64>(x0, 0);
    const Int64 clippedLast = std::min<Int64>(x1, buffer_.Width() - 1);
    if (clippedFirst > clippedLast) {
        return;
    }
    const int first = int(clippedFirst);
    const int last = int(clippedLast);
    std::uint32_t* row = buffer_.Scanline(int(y));
    const std::uint32_t value = PixelBuffer::Encode(color);
    // Tile by tile, each marked if any of its pixels changed; rewriting an equal pixel is harmless
    // and lets the loop run without a branch.
    for (int from = first; from <= last;) {
        const int to = std::min(last, from | (TileDamage::kTileSize - 1));
        std::uint32_t changed = 0;
        for (int x = from; x <= to; ++x) {
            changed |= row[x] ^ value;
            row[x] = value;
        }
        if (changed != 0) {
            MarkDamage(row + from);
        }
        from = to + 1;
    }
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    const WriteScope scope(outlines_, buffer_);
    const Box box(left, top, right, bottom);
    if (box.Width() == 0 || box.Height() == 0 || (box.Width() == 1 && box.Height() == 1)) {
        return;  // the reference platform draws nothing for these
    }
    const bool fill = Brush.Style != bsClear;
    if (Pen.Style == psClear) {
        // Without an outline the fill stops short of the right and bottom edges.
        if (fill) {
            const Int64 yLast = std::min<Int64>(box.bottom - 2, buffer_.Height() - 1);
            for (Int64 y = std::max<Int64>(box.top, 0); y <= yLast; ++y) {
                FillSpan(y, box.left, box.right - 2, Brush.Color);
            }
        }
        return;
    }
    const Int64 yLast = std::min<Int64>(box.bottom - 1, buffer_.Height() - 1);
    for (Int64 y = std::max<Int64>(box.top, 0); y <= yLast; ++y) {
        if (y == box.top || y == box.bottom - 1) {
            FillSpan(y, box.left, box.right - 1, Pen.Color);
            continue;
        }
        if (fill) {
            FillSpan(y, box.left + 1, box.right - 2, Brush.Color);
        }
        Plot(int(box.left), int(y), Pen.Color);
        Plot(int(box.right - 1), int(y), Pen.Color);
    }
}

}  // namespace tamrin
