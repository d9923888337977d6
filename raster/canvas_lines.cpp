// The canvas's lines (LineTo).
#include "canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace tamrin {
namespace {

using Int64 = std::int64_t;
// Products of two 32-bit ranges squared need 128 bits.
__extension__ typedef __int128 Int128;

// Floor and ceiling of num / den for either sign of den (den != 0).
Int128 FloorDiv(Int128 num, Int128 den) {
    const Int128 quotient = num / den;
    return (num % den != 0 && (num < 0) != (den < 0)) ? quotient - 1 : quotient;
}

Int128 CeilDiv(Int128 num, Int128 den) {
    const Int128 quotient = num / den;
    return (num % den != 0 && (num < 0) == (den < 0)) ? quotient + 1 : quotient;
}

// A line walked along its longer axis: step i (0 <= i < n) lies at major = major0 + majorSign * i
// and minor = minor0 + floor((2 * minorDelta * i + n - 1) / (2 * n)), the exact minor coordinate
// rounded to nearest with halves to the smaller one.
struct LineWalk {
    Int64 major0;
    Int64 majorSign;
    Int64 minor0;
    Int64 minorDelta;  // |minorDelta| <= n
    Int64 n;
};

struct StepRange {
    Int64 first = 1;
    Int64 last = 0;
    bool Empty() const { return first > last; }
};

// The steps whose pixel lies on a majorSize × minorSize surface, solved from the walk's formula
// so that a line costs only its visible part and clipping moves no pixel.
StepRange VisibleSteps(const LineWalk& walk, Int64 majorSize, Int64 minorSize) {
    Int128 first = 0;
    Int128 last = walk.n - 1;
    if (walk.majorSign > 0) {
        first = std::max<Int128>(first, -walk.major0);
        last = std::min<Int128>(last, majorSize - 1 - walk.major0);
    } else {
        first = std::max<Int128>(first, walk.major0 - (majorSize - 1));
        last = std::min<Int128>(last, walk.major0);
    }

    // The offset from minor0 must stay within [low, high]; in terms of the step i:
    // offset >= low <=> 2·d·i >= reachLow, and offset <= high <=> 2·d·i <= passHigh.
    const Int128 n = walk.n;
    const Int128 low = -walk.minor0;
    const Int128 high = minorSize - 1 - walk.minor0;
    const Int128 reachLow = 2 * n * low - n + 1;
    const Int128 passHigh = 2 * n * (high + 1) - n;
    const Int128 twoD = 2 * Int128(walk.minorDelta);
    if (twoD == 0) {
        if (low > 0 || high < 0) {
            return {};
        }
    } else if (twoD > 0) {
        first = std::max(first, CeilDiv(reachLow, twoD));
        last = std::min(last, FloorDiv(passHigh, twoD));
    } else {
        first = std::max(first, CeilDiv(passHigh, twoD));
        last = std::min(last, FloorDiv(reachLow, twoD));
    }
    if (first > last) {
        return {};
    }
    return {Int64(first), Int64(last)};
}

// The pixels left in the current tile along one axis, the current one included, when moving in
// sign's direction from coordinate (on the surface).
int TileRemaining(int coordinate, int sign) {
    const int inTile = coordinate & (TileDamage::kTileSize - 1);
    return sign > 0 ? TileDamage::kTileSize - inTile : inTile + 1;
}

}  // namespace

// The visible pixels of a line: the first one, how many, and where the minor coordinate moves.
// Each step moves one pixel along the major axis and adds 2·|minorDelta| to the error, kept in
// [-2n, 0): on reaching 0 it drops by 2n and the minor coordinate moves one pixel in minorSign's
// direction.
struct TCanvas::LineRun {
    int x = 0;
    int y = 0;
    std::int64_t count = 0;
    bool xMajor = true;
    int majorSign = 1;
    int minorSign = 1;
    std::int64_t error = 0;
    std::int64_t twoN = 0;
    std::int64_t twoAbsD = 0;
};

void TCanvas::LineTo(int x, int y) {
    const WriteScope scope(outlines_, buffer_);
    const TPoint from = penPos_;
    penPos_ = {x, y};
    if (Pen.Style != psClear) {
        DrawLine(from.X, from.Y, x, y);
    }
}

void TCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    const Int64 dx = Int64(x1) - x0;
    const Int64 dy = Int64(y1) - y0;
    const Int64 n = std::max(std::abs(dx), std::abs(dy));
    if (n == 0) {
        return;
    }
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const LineWalk walk = xMajor ? LineWalk{x0, dx > 0 ? 1 : -1, y0, dy, n}
                                 : LineWalk{y0, dy > 0 ? 1 : -1, x0, dx, n};
    const int width = buffer_.Width();
    const int height = buffer_.Height();
    const StepRange steps =
        xMajor ? VisibleSteps(walk, width, height) : VisibleSteps(walk, height, width);
    if (steps.Empty()) {
        return;
    }

    // Start at the first visible step: minor = minor0 + floor(numerator / 2n), and the error is
    // the remainder of that division less 2n.
    LineRun line{.count = steps.last - steps.first + 1,
                 .xMajor = xMajor,
                 .majorSign = int(walk.majorSign),
                 .twoN = 2 * n};
    const Int64 twoD = 2 * walk.minorDelta;
    const Int128 numerator = Int128(twoD) * steps.first + n - 1;
    const Int64 offset = Int64(FloorDiv(numerator, line.twoN));
    const Int64 remainder = Int64(numerator - Int128(offset) * line.twoN);
    line.error = remainder - line.twoN;
    if (twoD < 0) {
        // Mirrored, so that the walk only ever adds: the remainder r falling below 0 is
        // r' = 2n - 1 - r reaching 2n, and the error is r' - 2n.
        line.minorSign = -1;
        line.error = -1 - remainder;
    }
    line.twoAbsD = std::abs(twoD);
    const int major = int(walk.major0 + walk.majorSign * steps.first);
    const int minor = int(walk.minor0 + offset);
    line.x = xMajor ? major : minor;
    line.y = xMajor ? minor : major;
    WalkLine(line);
}

void TCanvas::WalkLine(const LineRun& line) {
    const std::ptrdiff_t width = buffer_.Stride();
    const std::ptrdiff_t majorStride = line.xMajor ? line.majorSign : line.majorSign * width;
    const std::ptrdiff_t minorStride = line.xMajor ? line.minorSign * width : line.minorSign;
    int majorLeft = TileRemaining(line.xMajor ? line.x : line.y, line.majorSign);
    int minorLeft = TileRemaining(line.xMajor ? line.y : line.x, line.minorSign);

    std::uint32_t* pixel = buffer_.Scanline(line.y) + line.x;
    const std::uint32_t value = PixelBuffer::Encode(Pen.Color);
    std::uint32_t changed = 0;  // the bits that changed in the current pixel's tile
    const auto leaveTile = [&] {
        if (changed != 0) {
            MarkDamage(pixel);
            changed = 0;
        }
    };
    // One addition to the pointer and one to the error per step keeps the steps' chains of
    // dependent instructions short.
    Int64 error = line.error;
    const Int64 stayAdds = line.twoAbsD;
    const Int64 moveAdds = line.twoAbsD - line.twoN;
    const std::ptrdiff_t diagonalStride = majorStride + minorStride;
    const auto step = [&] {
        if (error + stayAdds < 0) {
            error += stayAdds;
            pixel += majorStride;
            return;
        }
        error += moveAdds;
        if (--minorLeft == 0) {
            leaveTile();
            minorLeft = TileDamage::kTileSize;
        }
        pixel += diagonalStride;
    };

    // Tile by tile along the major axis. Rewriting an equal pixel is harmless and spares the
    // loop a branch on the pixel.
    for (Int64 left = line.count;;) {
        const Int64 run = std::min<Int64>(left, majorLeft);
        for (Int64 rest = run;;) {
            changed |= *pixel ^ value;
            *pixel = value;
            if (--rest == 0) {
                break;
            }
            step();
        }
        left -= run;
        leaveTile();
        if (left == 0) {
            return;
        }
        step();
        majorLeft = TileDamage::kTileSize;
    }
}

}  // namespace tamrin
