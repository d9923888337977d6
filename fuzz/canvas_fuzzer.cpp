// Drives a canvas on a small buffer with a sequence of calls decoded from the input: any
// coordinates in the 32-bit range, reversed and degenerate boxes, any colours. After every call
// it checks that only pixels within the call's reach changed, each to a colour the call may
// set, and that the damage tracker learnt every change. AddressSanitizer watches the storage
// itself; libFuzzer's -timeout catches a call that runs on unclipped.

#include "canvas.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace tamrin;

// Every draw is followed by a scan of the whole surface, so its size is kept to at most 64 * 64 =
// 4096 pixels.
constexpr int kMaxSide = 64;
// Bounds the work for one input, however long it is.
constexpr int kMaxCalls = 64;

// Reads the input front to back; past its end every read gives 0.
class InputReader {
public:
    // Keeps the pointer without copying the bytes, so the data must outlive the reader.
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }

    // A call cut off by the end of the input still gets all its arguments: a missing coordinate,
    // for instance, reads tag 0 and becomes -64.
    std::uint8_t Byte() { return AtEnd() ? 0 : data_[pos_++]; }

    // Lowest byte first on any host: 78 56 34 12 gives 0x12345678. Each byte is widened before the
    // shift, since a promoted int could not hold 0x80 << 24.
    std::uint32_t Word() {
        std::uint32_t word = 0;
        for (int shift = 0; shift < 32; shift += 8)
            word |= std::uint32_t(Byte()) << shift;
        return word;
    }

    // 0 to 64, both included, so surfaces without any pixels come up too: 64 stays 64 and 65 gives
    // 0.
    int Side() { return Byte() % (kMaxSide + 1); }

    // Mostly near the surface, where there are pixels to hit; otherwise anything an int holds.
    int Coordinate() {
        // Values at which simple arithmetic overflows an int. The halves do so in pairs: INT_MAX /
        // 2 + 1 is 2^30, and twice that is 2^31, one more than INT_MAX.
        static constexpr int kExtremes[] = {INT_MIN,     INT_MIN + 1,     INT_MAX, INT_MAX - 1,
                                            INT_MIN / 2, INT_MAX / 2 + 1, -65536,  65536};
        // Of the 256 tags, 192 give a near coordinate, 56 take a full word and 8 pick an extreme.
        const std::uint8_t tag = Byte();
        if (tag < 0xC0)
            return int(tag) - kMaxSide;  // -64 .. 127: the surface and as much again about it
        if (tag < 0xF8)
            return static_cast<int>(Word());
        // Tags 0xF8 to 0xFF index the eight entries exactly; 0xFB gives entry 3, INT_MAX - 1. The
        // table and this bound have to change together.
        return kExtremes[tag - 0xF8];
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The position of a name is its code in the input, so inserting or reordering calls changes what
// saved inputs do.
enum class Call : std::uint8_t {
    kPenColor,
    kPenStyle,
    kBrushColor,
    kBrushStyle,
    kMoveTo,
    kLineTo,
    kEllipse,
    kRectangle,
    kRoundRect,
    kSetPixel,
    kGetPixel,
    kResize,
};
// Taken from the last name, so a call added after kResize would not be reached unless this line
// follows.
constexpr int kCallCount = int(Call::kResize) + 1;

// Kept as decoded: the ends may be reversed or equal, and ShapeReach sorts them.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where a call may change pixels (inclusive, in 64 bits so that no bound overflows) and to
// which encoded values.
struct Reach {
    std::int64_t left = 0;
    std::int64_t top = 0;
    // Right and bottom start below left and top, so a default reach holds no pixel.
    std::int64_t right = -1;
    std::int64_t bottom = -1;
    // While this is empty no pixel may change, even within the bounds.
    std::vector<std::uint32_t> colors;

    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool Allows(std::uint32_t pixel) const {
        return std::find(colors.begin(), colors.end(), pixel) != colors.end();
    }
};

// Every pixel between two corners, both included, in whichever order they come.
Reach Span(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    // The colours are left empty for the caller to add.
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), {}};
}

// The abort is what makes libFuzzer report and keep the input. The two numbers are not always a
// position: Resize passes a size, and a check without a place passes zeros.
[[noreturn]] void Fail(const char* what, int x, int y) {
    std::fprintf(stderr, "canvas fault: %s at (%d, %d)\n", what, x, y);
    std::abort();
}

// Owns the surface, its damage tracker and the canvas over both. Step decodes one call; those that
// draw go through Draw, which compares the surface before and after, while the others are checked
// on the spot or show their effect in later draws.
class CanvasHarness {
public:
    explicit CanvasHarness(InputReader& input)
        : input_(input),
          tracked_(input.Byte() & 1),
          canvas_(buffer_, tracked_ ? &damage_ : nullptr) {
        Resize();
    }

    void Step();

private:
    void Draw(Reach reach, const auto& call);
    void CheckChanges(const Reach& reach);
    void CheckFilled(std::uint32_t pixel) const;
    void Resize();
    Box ReadBox();
    Reach ShapeReach(const Box& box) const;

    InputReader& input_;
    // From the lowest bit of the first input byte. When false, the canvas gets a null tracker and
    // CheckChanges leaves the damage out.
    bool tracked_ = false;
    // The canvas is constructed from this buffer and the tracker, so both have to be declared
    // before it.
    PixelBuffer buffer_;
    TileDamage damage_;
    TCanvas canvas_;
    std::vector<std::uint32_t> before_;
};

void CanvasHarness::Step() {
    TCanvas& canvas = canvas_;
    switch (static_cast<Call>(input_.Byte() % kCallCount)) {
        case Call::kPenColor:
            canvas.Pen.Color = input_.Word();
            break;
        case Call::kPenStyle:
            canvas.Pen.Style = input_.Byte() & 1 ? psClear : psSolid;
            break;
        case Call::kBrushColor:
            canvas.Brush.Color = input_.Word();
            // The rule callers depend on to fill again after bsClear: setting a colour makes the
            // brush solid.
            if (canvas.Brush.Style != bsSolid)
                Fail("a brush colour left the fill clear", 0, 0);
            break;
        case Call::kBrushStyle:
            canvas.Brush.Style = input_.Byte() & 1 ? bsClear : bsSolid;
            break;
        case Call::kMoveTo: {
            const int x = input_.Coordinate();
            const int y = input_.Coordinate();
            canvas.MoveTo(x, y);
            // The position must be kept exactly, even far outside the surface, since the next line
            // starts from it.
            if (canvas.PenPos().X != x || canvas.PenPos().Y != y)
                Fail("MoveTo left the position elsewhere", x, y);
            break;
        }
        case Call::kLineTo: {
            const int x = input_.Coordinate();
            const int y = input_.Coordinate();
            // Read before the call, because LineTo moves the pen.
            const TPoint from = canvas.PenPos();
            Reach reach = Span(from.X, from.Y, x, y);
            // With a clear pen no colour is allowed, so the line must change nothing, yet the
            // position still has to move.
            if (canvas.Pen.Style == psSolid)
                reach.colors.push_back(PixelBuffer::Encode(canvas.Pen.Color));
            Draw(reach, [&] { canvas.LineTo(x, y); });
            if (canvas.PenPos().X != x || canvas.PenPos().Y != y)
                Fail("LineTo left the position elsewhere", x, y);
            break;
        }
        case Call::kEllipse: {
            const Box box = ReadBox();
            Draw(ShapeReach(box),
                 [&] { canvas.Ellipse(box.left, box.top, box.right, box.bottom); });
            break;
        }
        case Call::kRectangle: {
            const Box box = ReadBox();
            Draw(ShapeReach(box),
                 [&] { canvas.Rectangle(box.left, box.top, box.right, box.bottom); });
            break;
        }
        case Call::kRoundRect: {
            const Box box = ReadBox();
            // Corner sizes may be negative or larger than the box; they do not widen the reach.
            const int cornerWidth = input_.Coordinate();
            const int cornerHeight = input_.Coordinate();
            Draw(ShapeReach(box), [&] {
                canvas.RoundRect(box.left, box.top, box.right, box.bottom, cornerWidth,
                                 cornerHeight);
            });
            break;
        }
        case Call::kSetPixel: {
            const int x = input_.Coordinate();
            const int y = input_.Coordinate();
            const TColor color = input_.Word();
            // For a point outside the surface this reach meets no pixel, so the whole surface must
            // stay as it was.
            Reach reach = Span(x, y, x, y);
            reach.colors.push_back(PixelBuffer::Encode(color));
            Draw(reach, [&] { canvas.Pixels(x, y) = color; });
            break;
        }
        case Call::kGetPixel: {
            const int x = input_.Coordinate();
            const int y = input_.Coordinate();
            // Outside the surface a read must give white. The Contains test also keeps this check
            // itself from reading beyond the rows.
            const TColor expected =
                buffer_.Contains(x, y) ? PixelBuffer::Decode(buffer_.Scanline(y)[x]) : clWhite;
            if (canvas.Pixels(x, y) != expected)
                Fail("Pixels read another colour than the buffer holds", x, y);
            break;
        }
        case Call::kResize:
            Resize();
            break;
    }
}

// One statement per read fixes the order of the input bytes; as arguments of a single call they
// could be read in any order.
Box CanvasHarness::ReadBox() {
    Box box;
    box.left = input_.Coordinate();
    box.top = input_.Coordinate();
    box.right = input_.Coordinate();
    box.bottom = input_.Coordinate();
    return box;
}

// A shape stays inside its box, whose larger ends are exclusive whichever way round it comes.
// The outline is the pen's, the inside the brush's; a clear one adds nothing.
Reach CanvasHarness::ShapeReach(const Box& box) const {
    Reach reach;
    reach.left = std::min(box.left, box.right);
    reach.top = std::min(box.top, box.bottom);
    // Ends 10 and 2 give columns 2 to 9; 5 and 5 give 5 to 4, which is none. At INT_MIN the
    // subtraction would overflow an int.
    reach.right = std::int64_t(std::max(box.left, box.right)) - 1;  // empty for a flat box
    reach.bottom = std::int64_t(std::max(box.top, box.bottom)) - 1;
    if (canvas_.Pen.Style == psSolid)
        reach.colors.push_back(PixelBuffer::Encode(canvas_.Pen.Color));
    if (canvas_.Brush.Style == bsSolid)
        reach.colors.push_back(PixelBuffer::Encode(canvas_.Brush.Color));
    return reach;
}

// Also the first step: the surface keeps its canvas across a resize, as a window's does.
void CanvasHarness::Resize() {
    const int width = input_.Side();
    const int height = input_.Side();
    const TColor fill = input_.Word();
    buffer_.Resize(width, height, fill);
    // The tracker has to follow the surface's size, because CheckChanges tests its rectangles
    // against the new bounds.
    damage_.Reset(buffer_.Width(), buffer_.Height());
    if (buffer_.Width() != width || buffer_.Height() != height)
        Fail("Resize gave another size", width, height);
    CheckFilled(PixelBuffer::Encode(fill));
}

// The call must not resize the surface: the copy taken here is indexed with the stride the buffer
// has afterwards.
void CanvasHarness::Draw(Reach reach, const auto& call) {
    const std::size_t count = std::size_t(buffer_.Stride()) * std::size_t(buffer_.Height());
    before_.assign(buffer_.Bits(), buffer_.Bits() + count);
    call();
    CheckChanges(reach);
}

void CanvasHarness::CheckChanges(const Reach& reach) {
    const int width = buffer_.Width();
    const int height = buffer_.Height();
    const std::vector<DirtyRect> dirty = tracked_ ? damage_.TakeRects() : std::vector<DirtyRect>{};
    for (const DirtyRect& rect : dirty) {
        // The order of the tests matters: once the size is known to be positive, width -
        // rect.width cannot overflow, as x + rect.width could. On a width of 64, x = 60 with a
        // width of 5 fails because 60 > 59.
        if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
            rect.x > width - rect.width || rect.y > height - rect.height)
            Fail("a damage rectangle is empty or leaves the surface", rect.x, rect.y);
    }
    // The right and bottom edges are exclusive. The sums cannot overflow, since each rectangle has
    // been found to lie within the surface.
    const auto isDirty = [&](int x, int y) {
        return std::any_of(dirty.begin(), dirty.end(), [&](const DirtyRect& rect) {
            return x >= rect.x && x < rect.x + rect.width && y >= rect.y &&
                   y < rect.y + rect.height;
        });
    };

    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = buffer_.Scanline(y);
        const std::uint32_t* rowBefore =
            before_.data() + std::size_t(y) * std::size_t(buffer_.Stride());
        for (int x = 0; x < width; ++x) {
            // A pixel redrawn in the colour it had counts as unchanged. Damage may therefore cover
            // more than what changed, but not less.
            if (row[x] == rowBefore[x])
                continue;
            if (!reach.Holds(x, y))
                Fail("a pixel beyond the call's reach changed", x, y);
            if (!reach.Allows(row[x]))
                Fail("a pixel took a colour the call does not draw in", x, y);
            if (tracked_ && !isDirty(x, y))
                Fail("a changed pixel is missing from the damage", x, y);
        }
    }
}

// On a surface with a zero side there is nothing to compare and the check passes.
void CanvasHarness::CheckFilled(std::uint32_t pixel) const {
    for (int y = 0; y < buffer_.Height(); ++y) {
        const std::uint32_t* row = buffer_.Scanline(y);
        for (int x = 0; x < buffer_.Width(); ++x) {
            if (row[x] != pixel)
                Fail("a new surface is not filled with its colour", x, y);
        }
    }
}

}  // namespace

// Each input gets a new reader and harness, so no state passes from one to the next and a failure
// repeats from its input alone. Setup takes up to 7 bytes: one for tracking, two for the sides and
// four for the fill. An empty input only makes an empty, untracked surface.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    CanvasHarness harness(input);
    for (int call = 0; call < kMaxCalls && !input.AtEnd(); ++call)
        harness.Step();
    return 0;
}
