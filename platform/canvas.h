#pragma once

#include "color.h"
#include "pixel_buffer.h"
#include "tile_damage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tamrin {

enum class TBrushStyle { bsSolid, bsClear };
inline constexpr TBrushStyle bsSolid = TBrushStyle::bsSolid;
inline constexpr TBrushStyle bsClear = TBrushStyle::bsClear;

enum class TPenStyle { psSolid, psClear };
inline constexpr TPenStyle psSolid = TPenStyle::psSolid;
inline constexpr TPenStyle psClear = TPenStyle::psClear;  // no outline at all

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
};

class TBrush {
public:
    // Assigning a colour also turns a clear fill back into a solid one.
    class ColorProperty {
    public:
        ColorProperty& operator=(TColor color) {
            value_ = color;
            *style_ = bsSolid;
            return *this;
        }
        operator TColor() const { return value_; }

    private:
        friend class TBrush;
        explicit ColorProperty(TBrushStyle* style) : style_(style) {}
        TColor value_ = clWhite;
        TBrushStyle* style_;
    };

    TBrush() = default;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    TBrushStyle Style = bsSolid;
    ColorProperty Color{&Style};
};

struct TPoint {
    int X = 0;
    int Y = 0;
};

// A drawing surface in the manner of the reference platform's canvas: a pen, a brush and a
// current position over a pixel buffer. Every primitive clips to the buffer; any coordinates in
// the 32-bit range are safe, and the same calls always set the same pixels.
class TCanvas {
public:
    // damage, when given, learns every pixel whose value the canvas changes.
    explicit TCanvas(PixelGrid& buffer, TileDamage* damage = nullptr)
        : buffer_(buffer), damage_(damage) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;

    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    TPoint PenPos() const { return penPos_; }

    // A line in the pen colour from the current position to (x, y), that end pixel excluded;
    // (x, y) becomes the current position.
    void LineTo(int x, int y);

    // The ellipse inscribed in the box; right and bottom are exclusive. Outlined with the pen,
    // filled with the brush unless the fill is clear.
    void Ellipse(int left, int top, int right, int bottom);

    // Outlined with the pen and filled with the brush; right and bottom exclusive.
    void Rectangle(int left, int top, int right, int bottom);

    // A rectangle whose corners are rounded by quarters of an ellipse of cornerWidth ×
    // cornerHeight.
    void RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);

    // Pixels(x, y) = colour sets one pixel; reading gives its colour. Off the surface a write
    // does nothing and a read gives clWhite.
    class PixelRef {
    public:
        PixelRef& operator=(TColor color) {
            const WriteScope scope(canvas_);
            canvas_.Plot(x_, y_, color);
            return *this;
        }
        operator TColor() const { return canvas_.buffer_.Pixel(x_, y_); }

    private:
        friend class TCanvas;
        PixelRef(TCanvas& canvas, int x, int y) : canvas_(canvas), x_(x), y_(y) {}
        TCanvas& canvas_;
        int x_;
        int y_;
    };
    PixelRef Pixels(int x, int y) { return PixelRef(*this, x, y); }

    // The pixels, at the size their owner gave them; only the owner may resize them.
    PixelGrid& Buffer() { return buffer_; }
    const PixelGrid& Buffer() const { return buffer_; }

private:
    // The pen's columns first .. last on one row of the upper left quarter of an ellipse outline,
    // counted from the box's left edge; none when first > last.
    struct ArcSpan {
        std::int64_t first = 0;
        std::int64_t last = -1;
    };

    // The quarters of the last few ellipse box sizes drawn. Walking an outline costs 128-bit
    // arithmetic per row, and an animation draws the same boxes frame after frame.
    class OutlineCache {
    public:
        // Taller boxes are walked afresh, over their visible rows only.
        static constexpr std::int64_t kMaxHeight = 8192;

        // The upper left quarter of a width × height box's outline (both sizes at least 3, the
        // height at most kMaxHeight), from the box's middle row up: span k lies on row
        // (height - 1) / 2 - k of the box. The other quarters are its mirror images.
        const std::vector<ArcSpan>& Quarter(std::int64_t width, std::int64_t height);

    private:
        struct Entry {
            std::int64_t width = 0;
            std::int64_t height = 0;
            std::uint64_t lastUse = 0;
            std::vector<ArcSpan> rows;
        };
        std::array<Entry, 4> entries_{};
        std::uint64_t clock_ = 0;
    };

    // The outlines last drawn over the whole surface, tile by tile, so that drawing one again
    // over itself rewrites only the tiles changed since: an animation redraws the same outlines
    // every frame while little else moves. The canvas counts its own changes in each tile; a
    // change by anyone else (another canvas, a write to the buffer, a resize) moves the buffer's
    // version, and then every outline is forgotten.
    struct RememberedOutline {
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
        bool drawn = false;  // since the last forgetting; tiles only from the second time on
        std::int64_t left = 0, top = 0, right = 0, bottom = 0;
        std::uint32_t value = 0;
        std::uint64_t lastUse = 0;
        std::vector<Tile> tiles;
        std::vector<Span> spans;
    };

    // Around every call that may change pixels: first forgets the outlines if someone else has
    // changed the buffer since this canvas's last call, then takes the buffer's version as seen.
    // Nested scopes (a call made by another call) count as the outer one.
    class WriteScope {
    public:
        explicit WriteScope(TCanvas& canvas);
        ~WriteScope();
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

    private:
        TCanvas& canvas_;
    };

    void ForgetOutlines();
    // Draws the outline of a box on the surface with a clear brush, or redraws it where its
    // tiles changed since it was drawn the same way.
    void DrawRememberedOutline(const std::vector<ArcSpan>& quarter, std::int64_t left,
                               std::int64_t top, std::int64_t right, std::int64_t bottom);
    void Remember(RememberedOutline& outline, const std::vector<ArcSpan>& quarter);
    void RedrawChangedTiles(RememberedOutline& outline);

    // Pixels change only through Store, FillSpan and the line walk, each marking damage only
    // where a pixel changed: Store pixel by pixel, the others tile by tile. Plot and FillSpan clip
    // first; the line walk clips analytically.
    void Plot(int x, int y, TColor color);
    void FillSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, TColor color);  // inclusive
    void Store(std::uint32_t* pixel, std::uint32_t value) {
        if (*pixel != value) [[unlikely]] {
            Change(pixel, value);
        }
    }
    // Kept out of line, so that a store that finds its pixel set costs only the compare.
    [[gnu::cold]] void Change(std::uint32_t* pixel, std::uint32_t value);
    // The tile that holds the pixel changed: counted, and marked as damage.
    void MarkDamage(const std::uint32_t* pixel);

    struct LineRun;  // the visible pixels of a line, ready to walk
    void DrawLine(int x0, int y0, int x1, int y1);
    void WalkLine(const LineRun& line);
    // The outline alone, of a box that lies wholly on the surface.
    void DrawOutlineWithin(const std::vector<ArcSpan>& quarter, std::int64_t left, std::int64_t top,
                           std::int64_t right, std::int64_t bottom);
    // One row of a curved outline: the pen runs x = (leftCentre - outer) / 2 .. (leftCentre -
    // inner) / 2 and its mirror about rightCentre / 2 (centres doubled), the brush between. An
    // edge row is pen from end to end.
    void DrawArcRow(std::int64_t y, std::int64_t leftCentre, std::int64_t rightCentre,
                    std::int64_t inner, std::int64_t outer, bool edge);

    PixelGrid& buffer_;
    TileDamage* damage_;
    TPoint penPos_;
    OutlineCache outlines_;
    std::array<RememberedOutline, 4> remembered_{};
    std::uint64_t rememberClock_ = 0;
    std::vector<std::uint64_t> tileChanges_;  // this canvas's changes, tile by tile
    std::uint64_t versionSeen_ = ~std::uint64_t{0};
    int writeDepth_ = 0;
};

}  // namespace tamrin
