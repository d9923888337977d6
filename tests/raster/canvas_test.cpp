#include "canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tamrin {
namespace {

using Pixel = std::pair<int, int>;  // x, y

// The surface as text, one string per row: '.' white, '#' black, 'R' red, 'y' yellow, 'G' green,
// 'B' blue, '?' anything else.
std::vector<std::string> Picture(const PixelBuffer& buffer) {
    std::vector<std::string> rows;
    for (int y = 0; y < buffer.Height(); ++y) {
        std::string row;
        for (int x = 0; x < buffer.Width(); ++x) {
            switch (buffer.Pixel(x, y)) {
                case clWhite:
                    row += '.';
                    break;
                case clBlack:
                    row += '#';
                    break;
                case clRed:
                    row += 'R';
                    break;
                case clYellow:
                    row += 'y';
                    break;
                case clGreen:
                    row += 'G';
                    break;
                case clBlue:
                    row += 'B';
                    break;
                default:
                    row += '?';
                    break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

std::set<Pixel> NonWhite(const PixelBuffer& buffer) {
    std::set<Pixel> pixels;
    for (int y = 0; y < buffer.Height(); ++y) {
        for (int x = 0; x < buffer.Width(); ++x) {
            if (buffer.Pixel(x, y) != clWhite) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// ---- Pen, brush and position ----

TEST(TCanvas, StartsWithBlackPenSolidWhiteBrushAtTheOrigin) {
    PixelBuffer buffer(10, 10, clBlue);
    TCanvas canvas(buffer);
    EXPECT_EQ(canvas.Pen.Color, clBlack);
    EXPECT_EQ(canvas.Pen.Style, psSolid);
    EXPECT_EQ(canvas.Brush.Color, clWhite);
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
    EXPECT_EQ(canvas.PenPos().X, 0);
    EXPECT_EQ(canvas.PenPos().Y, 0);

    canvas.LineTo(4, 0);
    canvas.Rectangle(0, 2, 6, 7);
    EXPECT_EQ(Picture(buffer), (std::vector<std::string>{
                                   "####BBBBBB",
                                   "BBBBBBBBBB",
                                   "######BBBB",
                                   "#....#BBBB",
                                   "#....#BBBB",
                                   "#....#BBBB",
                                   "######BBBB",
                                   "BBBBBBBBBB",
                                   "BBBBBBBBBB",
                                   "BBBBBBBBBB",
                               }));
}

TEST(TBrush, SettingTheColourMakesAClearFillSolidAgain) {
    PixelBuffer buffer(10, 10);
    TCanvas canvas(buffer);
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(0, 0, 4, 4);
    canvas.Brush.Color = clYellow;
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
    canvas.Rectangle(5, 0, 9, 4);
    canvas.Brush.Style = bsClear;  // keeps the colour for later
    EXPECT_EQ(canvas.Brush.Color, clYellow);
    canvas.Rectangle(0, 5, 4, 9);

    EXPECT_EQ(Picture(buffer), (std::vector<std::string>{
                                   "####.####.",
                                   "#..#.#yy#.",
                                   "#..#.#yy#.",
                                   "####.####.",
                                   "..........",
                                   "####......",
                                   "#..#......",
                                   "#..#......",
                                   "####......",
                                   "..........",
                               }));
}

TEST(TCanvas, LineToDrawsFromThePositionAndMovesIt) {
    PixelBuffer buffer(10, 10);
    TCanvas canvas(buffer);
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 1);
    canvas.LineTo(5, 5);
    EXPECT_EQ(canvas.PenPos().X, 5);
    EXPECT_EQ(canvas.PenPos().Y, 5);

    canvas.Pen.Style = psClear;  // moves without drawing
    canvas.LineTo(8, 8);
    EXPECT_EQ(canvas.PenPos().X, 8);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = clRed;
    canvas.LineTo(8, 6);

    EXPECT_EQ(Picture(buffer), (std::vector<std::string>{
                                   "..........",
                                   ".#####....",
                                   ".....#....",
                                   ".....#....",
                                   ".....#....",
                                   "..........",
                                   "..........",
                                   "........R.",
                                   "........R.",
                                   "..........",
                               }));
}

// ---- Lines ----

struct LineCase {
    Pixel from;
    Pixel to;
    std::set<Pixel> pixels;
};

TEST(TCanvas, LinesRoundExactHalvesTowardTheSmallerCoordinate) {
    const LineCase cases[] = {
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {{0, 4}, {4, 2}, {{0, 4}, {1, 3}, {2, 3}, {3, 2}}},
        {{4, 2}, {0, 4}, {{4, 2}, {3, 2}, {2, 3}, {1, 3}}},
        {{0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {{2, 4}, {0, 0}, {{2, 4}, {1, 3}, {1, 2}, {0, 1}}},
        {{0, 0}, {9, 3}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}}},
        {{5, 5}, {1, 5}, {{5, 5}, {4, 5}, {3, 5}, {2, 5}}},
        {{3, 3}, {3, 3}, {}},
    };
    for (const LineCase& line : cases) {
        PixelBuffer buffer(10, 10);
        TCanvas canvas(buffer);
        canvas.MoveTo(line.from.first, line.from.second);
        canvas.LineTo(line.to.first, line.to.second);
        EXPECT_EQ(NonWhite(buffer), line.pixels)
            << "(" << line.from.first << ", " << line.from.second << ") -> (" << line.to.first
            << ", " << line.to.second << ")";
    }
}

__extension__ typedef __int128 Int128;

Int128 FloorDiv(Int128 num, Int128 den) {
    const Int128 quotient = num / den;
    return (num % den != 0 && (num < 0) != (den < 0)) ? quotient - 1 : quotient;
}

// Whether the line from (x0, y0) to (x1, y1) sets pixel (x, y), decided for that pixel alone:
// it is step i of the longer axis and the other coordinate is the exact one rounded to nearest,
// halves to the smaller coordinate.
bool OnLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t x,
            std::int64_t y) {
    std::int64_t dx = x1 - x0;
    std::int64_t dy = y1 - y0;
    if (std::llabs(dx) < std::llabs(dy)) {
        std::swap(x0, y0);
        std::swap(x1, y1);
        std::swap(dx, dy);
        std::swap(x, y);
    }
    const std::int64_t n = std::llabs(dx);
    const std::int64_t i = dx > 0 ? x - x0 : x0 - x;
    if (n == 0 || i < 0 || i >= n) {
        return false;
    }
    return y == y0 + FloorDiv(2 * Int128(dy) * i + n - 1, 2 * Int128(n));
}

TEST(TCanvas, LinesFromAnywhereInTheIntegerRangeSetOnlyTheirOnSurfacePixels) {
    struct Extreme {
        Pixel from;
        Pixel to;
        std::size_t pixels;  // how many land on the 10 × 10 surface
    };
    const Extreme cases[] = {
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 10},
        {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, 10},
        {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, 0},  // x + y = −1 throughout: just misses
        {{INT_MIN, 5}, {INT_MAX, 4}, 10},  // steps down from 5 to 4 between x = −1 and 0
        {{5, INT_MIN}, {4, INT_MAX}, 10},
        {{INT_MAX, 0}, {INT_MIN, 9}, 10},
        {{3, 3}, {INT_MAX, 4}, 7},
        {{INT_MIN, INT_MIN}, {9, 9}, 9},
        {{-1, 9}, {INT_MAX, INT_MIN}, 9},
        {{INT_MIN, 0}, {INT_MIN, INT_MAX}, 0},
    };
    for (const Extreme& line : cases) {
        PixelBuffer buffer(10, 10);
        TCanvas canvas(buffer);
        canvas.MoveTo(line.from.first, line.from.second);
        canvas.LineTo(line.to.first, line.to.second);

        std::set<Pixel> expected;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                if (OnLine(line.from.first, line.from.second, line.to.first, line.to.second, x,
                           y)) {
                    expected.insert({x, y});
                }
            }
        }
        const auto context = ::testing::Message()
                             << "(" << line.from.first << ", " << line.from.second << ") -> ("
                             << line.to.first << ", " << line.to.second << ")";
        EXPECT_EQ(expected.size(), line.pixels) << context;
        EXPECT_EQ(NonWhite(buffer), expected) << context;
    }
}

// ---- Clipping ----

// Shape 0 is a line from (l, t) to (r, b); 1 an ellipse, 2 a round rectangle with w x h
// corners and 3 a rectangle, over the box (l, t, r, b).
void DrawShape(TCanvas& canvas, int shape, int l, int t, int r, int b, int w, int h) {
    switch (shape) {
        case 0:
            canvas.MoveTo(l, t);
            canvas.LineTo(r, b);
            break;
        case 1:
            canvas.Ellipse(l, t, r, b);
            break;
        case 2:
            canvas.RoundRect(l, t, r, b, w, h);
            break;
        default:
            canvas.Rectangle(l, t, r, b);
            break;
    }
}

// Draws on a 10 × 10 surface and, shifted, on a 100 × 100 one that holds the whole figure.
class ClipPair {
public:
    static constexpr int kShift = 45;

    struct Style {
        TPenStyle pen = psSolid;
        TBrushStyle brush = bsSolid;
    };

    void Draw(Style style, const std::function<void(TCanvas&, int shift)>& draw) {
        small_.Fill(clWhite);
        large_.Fill(clWhite);
        for (TCanvas* canvas : {&smallCanvas_, &largeCanvas_}) {
            canvas->Pen.Style = style.pen;
            canvas->Pen.Color = clRed;
            canvas->Brush.Color = clYellow;
            canvas->Brush.Style = style.brush;
        }
        draw(smallCanvas_, 0);
        draw(largeCanvas_, kShift);
    }

    // The small surface must show exactly its window of the large one.
    ::testing::AssertionResult SameWindow() const {
        for (int y = 0; y < small_.Height(); ++y) {
            for (int x = 0; x < small_.Width(); ++x) {
                if (small_.Pixel(x, y) != large_.Pixel(x + kShift, y + kShift)) {
                    return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    PixelBuffer small_{10, 10};
    PixelBuffer large_{100, 100};
    TCanvas smallCanvas_{small_};
    TCanvas largeCanvas_{large_};
};

TEST(TCanvas, ClippingMovesNoPixel) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coordinate(-30, 40);
    std::uniform_int_distribution<int> corner(0, 50);
    std::uniform_int_distribution<int> pick(0, 2);
    const ClipPair::Style styles[] = {{psSolid, bsSolid}, {psSolid, bsClear}, {psClear, bsSolid}};
    const char* const shapes[] = {"line", "ellipse", "roundrect", "rectangle"};
    ClipPair pair;
    for (int round = 0; round < 4000; ++round) {
        const int shape = round % 4;
        const int l = coordinate(random), t = coordinate(random);
        const int r = coordinate(random), b = coordinate(random);
        const int w = corner(random), h = corner(random);
        pair.Draw(styles[pick(random)], [&](TCanvas& canvas, int s) {
            DrawShape(canvas, shape, l + s, t + s, r + s, b + s, w, h);
        });
        ASSERT_TRUE(pair.SameWindow()) << shapes[shape] << " " << l << " " << t << " " << r << " "
                                       << b << " corner " << w << " " << h;
    }
}

// Figures from far outside whose edges still cross the surface: a box with one side near it and
// its centre line through it, or a line through a point near it, anywhere in the 32-bit range.
TEST(TCanvas, ClippingMovesNoPixelOfFiguresFromFarOutside) {
    std::mt19937 random(7001);
    std::uniform_int_distribution<int> near(-6, 15);
    std::uniform_int_distribution<int> size(1, INT_MAX - 200);
    std::uniform_int_distribution<int> step(-3000, 3000);
    std::uniform_int_distribution<int> pick(0, 2);
    const ClipPair::Style styles[] = {{psSolid, bsSolid}, {psSolid, bsClear}, {psClear, bsSolid}};
    const auto far = [&](int from, int sign) {
        return int(std::clamp<long long>(from + sign * (long long)size(random), INT_MIN + 100,
                                         INT_MAX - 100));
    };
    ClipPair pair;
    for (int round = 0; round < 4000; ++round) {
        const int shape = round % 4;
        int l, t, r, b;
        if (shape == 0) {
            // A line through (px, py), with its ends far away on either side.
            const int px = near(random), py = near(random);
            const long long dx = step(random), dy = step(random);
            const long long before = size(random) / 3000, after = size(random) / 3000;
            l = int(std::clamp<long long>(px - before * dx, INT_MIN + 100, INT_MAX - 100));
            t = int(std::clamp<long long>(py - before * dy, INT_MIN + 100, INT_MAX - 100));
            r = int(std::clamp<long long>(px + after * dx, INT_MIN + 100, INT_MAX - 100));
            b = int(std::clamp<long long>(py + after * dy, INT_MIN + 100, INT_MAX - 100));
        } else {
            // One edge near; the box spans far across the other axis around a near centre line.
            const int edge = near(random), centre = near(random), half = size(random) / 2;
            const int across = far(edge, pick(random) == 0 ? -1 : 1);
            const int low = std::max(INT_MIN + 100, centre - half);
            const int high = std::min(INT_MAX - 100, centre + half + pick(random));
            if (round % 8 < 4) {
                l = edge, r = across, t = low, b = high;
            } else {
                t = edge, b = across, l = low, r = high;
            }
        }
        const int w = pick(random) == 0 ? near(random) : size(random);
        const int h = pick(random) == 0 ? near(random) : size(random);
        pair.Draw(styles[pick(random)], [&](TCanvas& canvas, int s) {
            DrawShape(canvas, shape, l + s, t + s, r + s, b + s, w, h);
        });
        ASSERT_TRUE(pair.SameWindow()) << "shape " << shape << ": " << l << " " << t << " " << r
                                       << " " << b << " corner " << w << " " << h;
    }
}

// ---- Ellipses ----

// The outline by its definition, the slow way: the algebraic error F = b²U² + a²V² − a²b² in
// doubled coordinates about the centre; rows up from the middle take their column of least |F|
// (ties inward) until one reaches the innermost column (an even width goes on up at U = 1 while
// F < 0); each column left over takes its row of least |F| (ties outward); mirrored four ways.
std::set<Pixel> DefinedOutline(int left, int top, int width, int height) {
    const long long a = width - 1, b = height - 1;
    const long long u0 = a % 2, v0 = b % 2;
    const auto error = [&](long long u, long long v) {
        return b * b * u * u + a * a * v * v - a * a * b * b;
    };
    std::set<std::pair<long long, long long>> quarter;
    std::set<long long> taken;
    for (long long v = v0; v <= b; v += 2) {
        long long best = a;
        for (long long u = a; u >= u0; u -= 2) {
            if (std::llabs(error(u, v)) <= std::llabs(error(best, v))) {
                best = u;
            }
        }
        quarter.insert({best, v});
        taken.insert(best);
        if (best == u0) {
            for (long long up = v + 2; u0 == 1 && up <= b && error(1, up) < 0; up += 2) {
                quarter.insert({1, up});
            }
            break;
        }
    }
    for (long long u = u0; u <= a; u += 2) {
        if (taken.count(u) != 0) {
            continue;
        }
        long long best = v0;
        for (long long v = v0; v <= b; v += 2) {
            if (std::llabs(error(u, v)) <= std::llabs(error(u, best))) {
                best = v;
            }
        }
        quarter.insert({u, best});
    }
    std::set<Pixel> pixels;
    for (const auto& [u, v] : quarter) {
        for (const long long su : {-1, 1}) {
            for (const long long sv : {-1, 1}) {
                pixels.insert({int((su * u + a) / 2) + left, int((b - sv * v) / 2) + top});
            }
        }
    }
    return pixels;
}

TEST(TCanvas, EllipsesFollowTheAlgebraicErrorAndFillBetweenTheirOutline) {
    PixelBuffer buffer(48, 48);
    TCanvas canvas(buffer);
    canvas.Pen.Color = clRed;
    for (int height = 3; height <= 40; ++height) {
        for (int width = 3; width <= 40; ++width) {
            const std::set<Pixel> outline = DefinedOutline(2, 1, width, height);
            std::map<int, std::pair<int, int>> rows;  // y -> outermost x on each side
            for (const auto& [x, y] : outline) {
                auto& ends = rows.try_emplace(y, x, x).first->second;
                ends.first = std::min(ends.first, x);
                ends.second = std::max(ends.second, x);
            }
            std::set<Pixel> filled;
            for (const auto& [y, ends] : rows) {
                for (int x = ends.first; x <= ends.second; ++x) {
                    filled.insert({x, y});
                }
            }
            const auto box = ::testing::Message() << width << " x " << height;

            buffer.Fill(clWhite);
            canvas.Pen.Style = psSolid;
            canvas.Brush.Style = bsClear;
            canvas.Ellipse(2, 1, 2 + width, 1 + height);
            ASSERT_EQ(NonWhite(buffer), outline) << box;

            buffer.Fill(clWhite);
            canvas.Brush.Color = clYellow;
            canvas.Ellipse(2 + width, 1 + height, 2, 1);  // reversed corners: the same box
            ASSERT_EQ(NonWhite(buffer), filled) << box;
            for (const Pixel& pixel : filled) {
                const TColor expected = outline.count(pixel) != 0 ? clRed : clYellow;
                ASSERT_EQ(buffer.Pixel(pixel.first, pixel.second), expected) << box;
            }

            buffer.Fill(clWhite);
            canvas.Pen.Style = psClear;
            canvas.Ellipse(2, 1, 2 + width, 1 + height);
            ASSERT_EQ(NonWhite(buffer), filled) << box;
        }
    }
}

TEST(TCanvas, HugeBoxesDrawTheirVisiblePart) {
    struct Case {
        const char* name;
        std::function<void(TCanvas&)> draw;
        std::vector<std::string> picture;
    };
    const std::vector<std::string> blank(10, "..........");
    const std::vector<std::string> allFill(10, "yyyyyyyyyy");
    std::vector<std::string> leftEdge(10, "Ryyyyyyyyy");
    std::vector<std::string> topEdge(10, "yyyyyyyyyy");
    topEdge[0] = "RRRRRRRRRR";
    std::vector<std::string> corner = allFill;
    corner[0] = "RRRRRRRRRR";
    for (std::string& row : corner) {
        row[0] = 'R';
    }
    const Case cases[] = {
        {"whole-range ellipse", [](TCanvas& c) { c.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX); },
         allFill},
        // A circle whose leftmost point is at (0, −1): its outline runs down column 0 here.
        {"left vertex", [](TCanvas& c) { c.Ellipse(0, INT_MIN / 2, INT_MAX, INT_MAX / 2); },
         leftEdge},
        // The flat top of an ellipse 2³² wide: its top row covers the surface's first row.
        {"flat top", [](TCanvas& c) { c.Ellipse(INT_MAX, 0, INT_MIN, INT_MAX); }, topEdge},
        {"whole-range round rectangle",
         [](TCanvas& c) { c.RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX); },
         allFill},
        {"round rectangle top edge",
         [](TCanvas& c) { c.RoundRect(INT_MIN, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX); }, topEdge},
        {"rectangle corner", [](TCanvas& c) { c.Rectangle(0, 0, INT_MAX, INT_MAX); }, corner},
        // Thin boxes at the ends of the range: their empty inner spans end below INT_MIN.
        {"thin rectangle far left", [](TCanvas& c) { c.Rectangle(INT_MIN, 0, INT_MIN + 1, 9); },
         blank},
        {"thin ellipse far left", [](TCanvas& c) { c.Ellipse(INT_MIN + 2, 0, INT_MIN, 9); }, blank},
        {"thin round rectangle far right",
         [](TCanvas& c) { c.RoundRect(INT_MAX - 1, 0, INT_MAX, 9, 5, 5); }, blank},
    };
    for (const Case& test : cases) {
        PixelBuffer buffer(10, 10);
        TCanvas canvas(buffer);
        canvas.Pen.Color = clRed;
        canvas.Brush.Color = clYellow;
        test.draw(canvas);
        EXPECT_EQ(Picture(buffer), test.picture) << test.name;
    }
}

TEST(TCanvas, ThinBoxesAndRectanglesWithoutAPen) {
    struct Case {
        TPenStyle pen;
        int left, top, right, bottom;
        std::vector<std::string> picture;
    };
    // A box one or two pixels thin is all outline; without a pen the fill stops short of the
    // right and bottom edges, as it does for a rectangle.
    const Case cases[] = {
        {psSolid, 1, 1, 3, 5, {".....", ".RR..", ".RR..", ".RR..", ".RR..", "....."}},
        {psClear, 1, 1, 3, 5, {".....", ".y...", ".y...", ".y...", ".....", "....."}},
        {psSolid, 1, 1, 2, 2, {".....", ".....", ".....", ".....", ".....", "....."}},
        {psClear, 0, 0, 5, 6, {"yyyy.", "yyyy.", "yyyy.", "yyyy.", "yyyy.", "....."}},
    };
    for (const Case& test : cases) {
        for (const bool ellipse : {true, false}) {
            const bool thin = test.right - test.left <= 2 || test.bottom - test.top <= 2;
            if (ellipse && !thin) {
                continue;
            }
            PixelBuffer buffer(5, 6);
            TCanvas canvas(buffer);
            canvas.Pen.Color = clRed;
            canvas.Pen.Style = test.pen;
            canvas.Brush.Color = clYellow;
            if (ellipse) {
                canvas.Ellipse(test.left, test.top, test.right, test.bottom);
            } else {
                canvas.Rectangle(test.left, test.top, test.right, test.bottom);
            }
            EXPECT_EQ(Picture(buffer), test.picture)
                << (ellipse ? "ellipse " : "rectangle ") << test.left << " " << test.top << " "
                << test.right << " " << test.bottom;
        }
    }
}

// ---- Pixels and the buffer ----

TEST(TCanvas, PixelsOffTheSurfaceReadWhiteAndIgnoreWrites) {
    PixelBuffer buffer(4, 3, clBlue);
    TCanvas canvas(buffer);
    canvas.Pixels(2, 1) = clRed;
    for (const Pixel& off :
         {Pixel{-1, 0}, Pixel{4, 0}, Pixel{0, -1}, Pixel{0, 3}, Pixel{INT_MIN, INT_MAX}}) {
        canvas.Pixels(off.first, off.second) = clRed;
        EXPECT_EQ(TColor(canvas.Pixels(off.first, off.second)), clWhite);
    }
    EXPECT_EQ(TColor(canvas.Pixels(2, 1)), clRed);
    EXPECT_EQ(buffer.Scanline(1)[2], 0xFFFF0000u);  // opaque, red in the high colour byte
    EXPECT_EQ(Picture(buffer), (std::vector<std::string>{"BBBB", "BBRB", "BBBB"}));
}

// A window-sized store can only lie on large pages if it starts on their boundary; a small one
// is ordinary memory. Both keep their pixels through a resize. Only Linux has the pages: in
// WebAssembly the store is ordinary memory.
TEST(PixelBuffer, AWindowSizedStoreStartsOnALargePageBoundary) {
    PixelBuffer window(1280, 1024, clRed);
#if defined(__linux__)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(window.Bits()) % kLargePage, 0u);
#endif
    window.Resize(1920, 1080, clBlue);
#if defined(__linux__)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(window.Bits()) % kLargePage, 0u);
#endif
    EXPECT_EQ(window.Pixel(1919, 1079), clBlue);

    PixelBuffer small(3, 2, clRed);
    EXPECT_EQ(small.Pixel(2, 1), clRed);
}

TEST(PixelBuffer, ResizeKeepsTheObjectAndNegativeSizesCountAsZero) {
    PixelBuffer buffer(3, 3, clRed);
    TCanvas canvas(buffer);
    buffer.Resize(-5, 4, clBlue);
    EXPECT_EQ(buffer.Width(), 0);
    EXPECT_EQ(buffer.Height(), 4);
    // Nothing to draw on, and nothing breaks.
    canvas.LineTo(10, 10);
    canvas.Ellipse(-5, -5, 5, 5);
    canvas.RoundRect(-5, -5, 5, 5, 4, 4);
    canvas.Rectangle(-5, -5, 5, 5);
    canvas.Pixels(0, 0) = clRed;

    buffer.Resize(2, 2, clBlue);
    canvas.Ellipse(0, 0, 2, 2);
    EXPECT_EQ(Picture(buffer), (std::vector<std::string>{"##", "##"}));
    EXPECT_EQ(buffer.BytesPerLine(), 8);
}

TEST(PixelBuffer, ASizeThatDoesNotFitInMemoryLeavesTheBufferAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the program at an allocation it cannot make";
#else
    PixelBuffer buffer(3, 2, clRed);
    // 2^60 pixels, 4 EiB: beyond any address space, so refused whatever the system's policy.
    EXPECT_THROW(buffer.Resize(1 << 30, 1 << 30), std::bad_alloc);
    EXPECT_EQ(buffer.Width(), 3);
    EXPECT_EQ(buffer.Height(), 2);
    EXPECT_EQ(Picture(buffer), (std::vector<std::string>{"RRR", "RRR"}));
#endif
}

// ---- Damage ----

using TileSet = std::set<Pixel>;  // tile column, tile row

TileSet TilesOf(const std::vector<DirtyRect>& rects, int width, int height) {
    TileSet tiles;
    for (const DirtyRect& rect : rects) {
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        EXPECT_LE(rect.x + rect.width, width);
        EXPECT_LE(rect.y + rect.height, height);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                tiles.insert({x >> TileDamage::kTileShift, y >> TileDamage::kTileShift});
            }
        }
    }
    return tiles;
}

TileSet TilesThatChanged(const PixelBuffer& before, const PixelBuffer& after) {
    TileSet tiles;
    for (int y = 0; y < after.Height(); ++y) {
        for (int x = 0; x < after.Width(); ++x) {
            if (before.Pixel(x, y) != after.Pixel(x, y)) {
                tiles.insert({x >> TileDamage::kTileShift, y >> TileDamage::kTileShift});
            }
        }
    }
    return tiles;
}

// The canvas keeps the outlines of recent box sizes. A long-lived canvas that has drawn many sizes
// (more than it keeps, some differing only in width or height, or swapped) at many places must
// draw, and mark as damaged, exactly what a fresh canvas draws for the same call.
TEST(TCanvas, EllipsesOfRecentSizesDrawAsOnAFreshCanvas) {
    const std::pair<int, int> sizes[] = {{40, 30}, {30, 40}, {40, 31}, {41, 30},
                                         {9, 9},   {60, 25}, {3, 4},   {4, 3}};
    const TColor colors[] = {clRed, clGreen, clBlue};
    std::mt19937 random(4177);
    std::uniform_int_distribution<int> place(-45, 100);
    std::uniform_int_distribution<int> pickSize(0, std::size(sizes) - 1);
    std::uniform_int_distribution<int> pick(0, 2);

    PixelBuffer buffer(100, 80);
    TileDamage damage;
    damage.Reset(buffer.Width(), buffer.Height());
    TCanvas canvas(buffer, &damage);
    for (int round = 0; round < 600; ++round) {
        const auto [width, height] = sizes[pickSize(random)];
        // Often inside the surface, where the outline alone takes its own path.
        const bool inside = pick(random) != 0;
        const int left =
            inside ? std::uniform_int_distribution<int>(0, 100 - width)(random) : place(random);
        const int top =
            inside ? std::uniform_int_distribution<int>(0, 80 - height)(random) : place(random);
        const int style = pick(random);
        const TColor pen = colors[pick(random)];
        const TColor brush = colors[pick(random)];

        PixelBuffer fresh = buffer;
        TileDamage freshDamage;
        freshDamage.Reset(fresh.Width(), fresh.Height());
        TCanvas freshCanvas(fresh, &freshDamage);
        for (TCanvas* c : {&canvas, &freshCanvas}) {
            c->Pen.Color = pen;
            c->Pen.Style = style == 2 ? psClear : psSolid;
            c->Brush.Color = brush;
            if (style == 0) {
                c->Brush.Style = bsClear;
            }
            if (round % 5 == 0) {
                c->Ellipse(left + width, top + height, left, top);  // reversed corners
            } else {
                c->Ellipse(left, top, left + width, top + height);
            }
        }
        const auto call = ::testing::Message()
                          << "round " << round << ": " << width << " x " << height << " at ("
                          << left << ", " << top << "), style " << style;
        ASSERT_EQ(Picture(buffer), Picture(fresh)) << call;
        ASSERT_EQ(TilesOf(damage.TakeRects(), 100, 80), TilesOf(freshDamage.TakeRects(), 100, 80))
            << call;
    }
}

// An outline drawn again over itself is rewritten only in the tiles changed since. Whatever
// happened in between -- lines over it, other outlines, fills, single pixels, writes to the
// buffer by others, a resize -- the pixels and the damage must be those of drawing it whole,
// which a canvas made afresh for every call does: it remembers nothing.
TEST(TCanvas, AnOutlineDrawnAgainSetsThePixelsAndDamageOfDrawingItWhole) {
    struct Box {
        int left, top, right, bottom;
    };
    const Box boxes[] = {{10, 10, 140, 100}, {30, 20, 95, 81}, {0, 0, 150, 110}, {5, 40, 61, 72}};
    const TColor colours[] = {clRed, clGreen, clBlue, clYellow};
    int width = 150;
    int height = 110;
    PixelBuffer remembering(width, height);
    PixelBuffer whole(width, height);
    TileDamage rememberingDamage;
    TileDamage wholeDamage;
    rememberingDamage.Reset(width, height);
    wholeDamage.Reset(width, height);
    TCanvas canvas(remembering, &rememberingDamage);
    std::mt19937 random(20261222);
    const auto pick = [&random](int count) {
        return int(std::uniform_int_distribution<int>(0, count - 1)(random));
    };
    const auto coordinate = [&random](int size) {
        return std::uniform_int_distribution<int>(-20, size + 20)(random);
    };

    for (int step = 0; step < 4000; ++step) {
        const int what = pick(16);
        const Box box = boxes[pick(4)];
        const TColor colour = colours[pick(4)];
        const int x0 = coordinate(width), y0 = coordinate(height);
        const int x1 = coordinate(width), y1 = coordinate(height);
        // The same call on both buffers: on the remembering canvas, and on a fresh one.
        const auto draw = [&](TCanvas& c) {
            c.Pen.Color = colour;
            if (what < 8) {
                c.Brush.Style = bsClear;
                c.Ellipse(box.left, box.top, box.right, box.bottom);
            } else if (what < 11) {
                c.MoveTo(x0, y0);
                c.LineTo(x1, y1);
            } else if (what == 11) {
                c.Brush.Color = colour;
                c.Ellipse(box.left, box.top, box.right, box.bottom);
            } else if (what == 12) {
                c.Pixels(x0, y0) = colour;
            }
        };
        SCOPED_TRACE(testing::Message() << "step " << step << ", kind " << what);
        if (what <= 12) {
            draw(canvas);
            TCanvas fresh(whole, &wholeDamage);
            draw(fresh);
        } else if (what == 13) {
            remembering.SetPixel(x0, y0, colour);
            whole.SetPixel(x0, y0, colour);
        } else if (what == 14) {
            // Another canvas on the same buffer.
            TCanvas other(remembering, &rememberingDamage);
            TCanvas otherFresh(whole, &wholeDamage);
            for (TCanvas* c : {&other, &otherFresh}) {
                c->Pen.Color = colour;
                c->MoveTo(x0, y0);
                c->LineTo(x1, y1);
            }
        } else if (const int change = pick(4); change == 0) {
            width = 140 + pick(20);
            height = 100 + pick(20);
            for (PixelBuffer* buffer : {&remembering, &whole})
                buffer->Resize(width, height, colour);
            rememberingDamage.Reset(width, height);
            wholeDamage.Reset(width, height);
        } else if (change == 1) {
            for (PixelBuffer* buffer : {&remembering, &whole})
                buffer->Fill(colour);
        } else {
            // Another picture of the same size put in place, copied or moved.
            PixelBuffer other(width, height, colour);
            TCanvas(other).Ellipse(box.left, box.top, box.right, box.bottom);
            whole = other;
            if (change == 2)
                remembering = other;
            else
                remembering = std::move(other);
        }
        ASSERT_TRUE(std::equal(std::as_const(remembering).Bits(),
                               std::as_const(remembering).Bits() +
                                   std::size_t(remembering.Stride()) * std::size_t(height),
                               std::as_const(whole).Bits()));
        const std::vector<DirtyRect> expected = wholeDamage.TakeRects();
        const std::vector<DirtyRect> actual = rememberingDamage.TakeRects();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(
                std::tie(actual[i].x, actual[i].y, actual[i].width, actual[i].height),
                std::tie(expected[i].x, expected[i].y, expected[i].width, expected[i].height));
        }
    }
}

TEST(TCanvas, DamageCoversExactlyTheTilesWhosePixelsChanged) {
    struct Step {
        const char* name;
        std::function<void(TCanvas&)> draw;
    };
    const Step steps[] = {
        {"green outline",
         [](TCanvas& c) {
             c.Pen.Color = clGreen;
             c.Brush.Style = bsClear;
             c.Ellipse(10, 5, 90, 60);
         }},
        {"the same green outline again", [](TCanvas& c) { c.Ellipse(10, 5, 90, 60); }},
        // White on white: only the outline's tiles change, not the inside of the disc.
        {"white fill, black outline",
         [](TCanvas& c) {
             c.Pen.Color = clBlack;
             c.Brush.Color = clWhite;
             c.Ellipse(0, 0, 128, 96);
         }},
        {"lines",
         [](TCanvas& c) {
             c.MoveTo(-50, 3);
             c.LineTo(200, 90);
             c.LineTo(5, 5);
         }},
        {"the same lines again",
         [](TCanvas& c) {
             c.MoveTo(-50, 3);
             c.LineTo(200, 90);
             c.LineTo(5, 5);
         }},
        {"round rectangle", [](TCanvas& c) { c.RoundRect(20, 20, 120, 80, 30, 20); }},
        {"huge rectangle", [](TCanvas& c) { c.Rectangle(INT_MIN, 40, INT_MAX, 41); }},
        {"pixels",
         [](TCanvas& c) {
             c.Pixels(99, 69) = clRed;
             c.Pixels(99, 69) = clRed;
             c.Pixels(-1, 3) = clRed;
         }},
    };
    PixelBuffer buffer(100, 70);
    TileDamage damage;
    damage.Reset(buffer.Width(), buffer.Height());
    TCanvas canvas(buffer, &damage);
    for (const Step& step : steps) {
        const PixelBuffer before = buffer;
        step.draw(canvas);
        const TileSet changed = TilesThatChanged(before, buffer);
        EXPECT_EQ(damage.Any(), !changed.empty()) << step.name;
        EXPECT_EQ(TilesOf(damage.TakeRects(), buffer.Width(), buffer.Height()), changed)
            << step.name;
        EXPECT_FALSE(damage.Any()) << step.name;
        EXPECT_TRUE(damage.TakeRects().empty()) << step.name;
    }
}

TEST(TCanvas, TheSameGreenEllipseTwiceMarksNothingTheSecondTime) {
    PixelBuffer buffer(10, 10);
    TileDamage damage;
    damage.Reset(10, 10);
    TCanvas canvas(buffer, &damage);
    canvas.Pen.Color = clGreen;
    canvas.Ellipse(1, 1, 9, 9);
    ASSERT_TRUE(damage.Any());
    damage.TakeRects();
    canvas.Ellipse(1, 1, 9, 9);
    EXPECT_FALSE(damage.Any());
    EXPECT_TRUE(damage.TakeRects().empty());
}

// Lines walk the damage grid tile by tile in every direction, from on and off the surface, over
// pixels of their own colour and of others: every pixel they set is theirs, and exactly the tiles
// whose pixels changed are marked.
TEST(TCanvas, LinesAcrossTilesMarkExactlyTheTilesTheyChange) {
    PixelBuffer buffer(150, 110);  // 5 × 4 tiles, the last column and row cut short
    TileDamage damage;
    damage.Reset(buffer.Width(), buffer.Height());
    TCanvas canvas(buffer, &damage);
    std::mt19937 random(90210);
    std::uniform_int_distribution<int> x(-60, 210);
    std::uniform_int_distribution<int> y(-60, 170);
    std::uniform_int_distribution<int> pick(0, 3);
    Pixel from{0, 0};
    Pixel to{0, 0};
    for (int round = 0; round < 300; ++round) {
        // A quarter of the lines go over the previous one again, changing none of its pixels or,
        // in another colour, all of them.
        if (pick(random) != 0) {
            from = {x(random), y(random)};
            to = {x(random), y(random)};
        }
        canvas.Pen.Color = pick(random) == 0 ? clRed : clBlue;
        const PixelBuffer before = buffer;
        canvas.MoveTo(from.first, from.second);
        canvas.LineTo(to.first, to.second);

        const auto line = ::testing::Message() << "(" << from.first << ", " << from.second
                                               << ") -> (" << to.first << ", " << to.second << ")";
        for (int py = 0; py < buffer.Height(); ++py) {
            for (int px = 0; px < buffer.Width(); ++px) {
                const bool on = OnLine(from.first, from.second, to.first, to.second, px, py);
                const TColor expected = on ? TColor(canvas.Pen.Color) : before.Pixel(px, py);
                ASSERT_EQ(buffer.Pixel(px, py), expected) << line << " at " << px << ", " << py;
            }
        }
        ASSERT_EQ(TilesOf(damage.TakeRects(), buffer.Width(), buffer.Height()),
                  TilesThatChanged(before, buffer))
            << line;
    }
}

using RectFields = std::tuple<int, int, int, int>;  // x, y, width, height

std::vector<RectFields> Fields(const std::vector<DirtyRect>& rects) {
    std::vector<RectFields> fields;
    for (const DirtyRect& rect : rects) {
        fields.emplace_back(rect.x, rect.y, rect.width, rect.height);
    }
    return fields;
}

TEST(TileDamage, TakeRectsJoinsRunsClipsToTheSurfaceAndClears) {
    TileDamage damage;
    damage.Reset(70, 40);  // 3 × 2 tiles, the last column and row cut short
    EXPECT_FALSE(damage.Any());
    EXPECT_TRUE(damage.TakeRects().empty());

    damage.MarkPixel(0, 0);
    damage.MarkPixel(40, 31);
    damage.MarkPixel(69, 39);
    damage.MarkSpan(35, 0, 5);
    EXPECT_TRUE(damage.Any());
    EXPECT_EQ(Fields(damage.TakeRects()),
              (std::vector<RectFields>{{0, 0, 64, 32}, {0, 32, 32, 8}, {64, 32, 6, 8}}));
    EXPECT_FALSE(damage.Any());
    EXPECT_TRUE(damage.TakeRects().empty());

    damage.MarkRect(-10, -10, 5, 5);
    damage.MarkRect(100, 0, 200, 10);  // off the surface: clipped away
    damage.MarkRect(33, 33, 33, 39);   // empty
    EXPECT_EQ(Fields(damage.TakeRects()), (std::vector<RectFields>{{0, 0, 32, 32}}));

    damage.MarkAll();
    EXPECT_EQ(Fields(damage.TakeRects()),
              (std::vector<RectFields>{{0, 0, 70, 32}, {0, 32, 70, 8}}));

    damage.MarkSpan(10, 0, 69);
    damage.Reset(70, 40);
    EXPECT_FALSE(damage.Any());
    EXPECT_TRUE(damage.TakeRects().empty());
}

}  // namespace
}  // namespace tamrin
