// The canvas's curved figures: Ellipse and RoundRect, and the outline caches that spare an
// animation most of redrawing the same ellipse outline every frame.
#include "canvas.h"

#include "canvas_box.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace tamrin {
namespace {

using canvas_detail::Box;
using canvas_detail::Int64;
using canvas_detail::RowRange;
using canvas_detail::RowsToPaint;
// Products of two 32-bit ranges squared need 128 bits.
__extension__ typedef unsigned __int128 UInt128;

// Columns inner .. outer of one row of a quadrant (doubled coordinates, step 2); empty when
// inner > outer.
struct Run {
    Int64 inner;
    Int64 outer;
    bool Empty() const { return inner > outer; }
};

// The largest of lo, lo + 2, ..., hi for which holds() is true, holds() being true up to some
// point and false after it; lo - 2 when it holds nowhere. estimate only saves steps.
template <class Holds>
Int64 LargestHolding(Int64 lo, Int64 hi, double estimate, Holds holds) {
    Int64 value = Int64(std::clamp(estimate, double(lo), double(hi)));
    value -= (value - lo) & 1;
    while (value + 2 <= hi && holds(value + 2)) {
        value += 2;
    }
    while (value >= lo && !holds(value)) {
        value -= 2;
    }
    return value;
}

// The upper right quarter of an ellipse outline, in doubled coordinates about the box centre:
// columns U = ±a, ..., rows V = ±b, where a = width - 1 and b = height - 1 (both at least 2) and U
// and V keep the parity of a and b. The pixels are chosen by the algebraic error
// F = b²U² + a²V² − a²b² of the ideal ellipse through the extreme pixel centres:
// - going up from the middle row, each row takes its column of smallest |F| (ties toward the
//   centre) until a row reaches the innermost column; for an even width, rows then go on up at
//   U = 1 while F < 0 there (the row pass, up to EndRow());
// - every column no row took then takes its row of smallest |F| (ties away from the centre).
// All products fit 128 bits for any box in the 32-bit range.
class EllipseQuadrant {
public:
    EllipseQuadrant(Int64 width, Int64 height)
        : a_(width - 1),
          b_(height - 1),
          innerColumn_(a_ & 1),
          firstRow_(b_ & 1),
          aa_(UInt128(a_) * UInt128(a_)),
          bb_(UInt128(b_) * UInt128(b_)),
          ratio_(double(a_) / double(b_)) {
        endRow_ = FirstRowAtOrInside(innerColumn_);
        if (innerColumn_ == 1) {
            const double estimate = double(b_) * std::sqrt(1.0 - 1.0 / (double(a_) * double(a_)));
            const Int64 last = LargestHolding(firstRow_, b_, estimate, [this](Int64 v) {
                return bb_ < aa_ * (bb_ - UInt128(v) * UInt128(v));  // F(1, v) < 0
            });
            endRow_ = std::max(endRow_, last);
        }
    }

    Int64 OuterColumn() const { return a_; }
    Int64 InnerColumn() const { return innerColumn_; }
    Int64 FirstRow() const { return firstRow_; }
    Int64 LastRow() const { return b_; }
    Int64 EndRow() const { return endRow_; }  // the last row of the row pass

    // The column row v takes in the row pass (v <= EndRow()).
    Int64 RowColumn(Int64 v) const {
        const double rest = ratio_ * ratio_ * double(b_ - v) * double(b_ + v) - 1.0;
        const double estimate = 1.0 + std::sqrt(std::max(0.0, rest));
        return LargestHolding(innerColumn_, a_, estimate,
                              [this, v](Int64 u) { return RowReaches(u, v); });
    }

    // The outermost column whose own best row is v or above; InnerColumn() - 2 when none.
    Int64 ColumnLimit(Int64 v) const {
        if (v > b_) {
            return innerColumn_ - 2;
        }
        if (v == firstRow_) {
            return a_;
        }
        const double estimate = ratio_ * std::sqrt(double(b_ - v) * double(b_ + v) + 2.0 * (v - 1));
        return LargestHolding(innerColumn_, a_, estimate,
                              [this, v](Int64 u) { return ColumnReaches(u, v); });
    }

    // Whether some row of the row pass took column u.
    bool TakenByRow(Int64 u) const {
        const Int64 v = FirstRowAtOrInside(u);
        return v <= endRow_ && RowColumn(v) == u;
    }

    // Row v's best column is u or further out (u > inner column): |F(u, v)| < |F(u − 2, v)|.
    bool RowReaches(Int64 u, Int64 v) const {
        if (u == innerColumn_) {
            return true;
        }
        const UInt128 w = UInt128(u - 1);
        return bb_ * (w * w + 1) < aa_ * (bb_ - UInt128(v) * UInt128(v));
    }

    // Column u's best row is v or higher (v > first row): |F(u, v)| <= |F(u, v − 2)|.
    bool ColumnReaches(Int64 u, Int64 v) const {
        const UInt128 rest = bb_ - UInt128(v) * UInt128(v) + UInt128(2 * v - 2);
        return bb_ * (UInt128(u) * UInt128(u)) <= aa_ * rest;
    }

private:
    // The lowest row whose row-pass column is u or further in.
    Int64 FirstRowAtOrInside(Int64 u) const {
        if (u + 2 > a_) {
            return firstRow_;
        }
        const double w = double(u + 1);
        const double rest = 1.0 - (w * w + 1.0) / (double(a_) * double(a_));
        const double estimate = double(b_) * std::sqrt(std::max(0.0, rest));
        return LargestHolding(firstRow_, b_, estimate,
                              [this, u](Int64 v) { return RowReaches(u + 2, v); }) +
               2;
    }

    Int64 a_;
    Int64 b_;
    Int64 innerColumn_;
    Int64 firstRow_;
    UInt128 aa_;
    UInt128 bb_;
    double ratio_;
    Int64 endRow_ = 0;
};

// The rows of a quadrant from a given one upward, each with its run of columns. Neighbouring rows
// differ little, so each step starts from the previous answer and falls back to the closed form
// only on a long jump.
class QuadrantWalk {
public:
    QuadrantWalk(const EllipseQuadrant& quadrant, Int64 row)
        : q_(quadrant),
          row_(row),
          below_(row == quadrant.FirstRow() ? quadrant.OuterColumn() + 2 : RowPassColumn(row - 2)),
          here_(RowPassColumn(row)),
          above_(RowPassColumn(row + 2)),
          limit_(quadrant.ColumnLimit(row)),
          nextLimit_(quadrant.ColumnLimit(row + 2)) {}

    Int64 Row() const { return row_; }

    Run Columns() const {
        // The columns whose best row is this one and that no row took, plus the row's own.
        Int64 inner = nextLimit_ + 2;
        Int64 outer = limit_;
        while (inner <= outer && Taken(inner)) {
            inner += 2;
        }
        while (outer >= inner && Taken(outer)) {
            outer -= 2;
        }
        if (row_ > q_.EndRow()) {
            return {inner, outer};
        }
        if (inner > outer) {
            return {here_, here_};
        }
        return {std::min(inner, here_), std::max(outer, here_)};
    }

    void Next() {
        below_ = here_;
        here_ = above_;
        row_ += 2;
        const Int64 next = row_ + 2;
        if (next <= q_.EndRow()) {
            above_ = StepDown(
                here_, [this, next](Int64 u) { return q_.RowReaches(u, next); },
                [this, next] { return q_.RowColumn(next); });
        } else {
            above_ = Below();
        }
        limit_ = nextLimit_;
        if (next <= q_.LastRow()) {
            nextLimit_ = StepDown(
                limit_, [this, next](Int64 u) { return q_.ColumnReaches(u, next); },
                [this, next] { return q_.ColumnLimit(next); });
        } else {
            nextLimit_ = Below();
        }
    }

private:
    // Stands for "no column" below every real one.
    Int64 Below() const { return q_.InnerColumn() - 2; }

    Int64 RowPassColumn(Int64 row) const {
        return row <= q_.EndRow() ? q_.RowColumn(row) : Below();
    }

    // Columns only move inward going up: try a few steps from the previous row's answer.
    template <class Holds, class ClosedForm>
    Int64 StepDown(Int64 from, Holds holds, ClosedForm closedForm) const {
        for (int tries = 0; tries < 4; ++tries, from -= 2) {
            if (from < q_.InnerColumn()) {
                return Below();
            }
            if (holds(from)) {
                return from;
            }
        }
        return closedForm();
    }

    bool Taken(Int64 u) const {
        if (row_ <= q_.EndRow()) {
            if (u == here_ || u == below_ || u == above_) {
                return true;
            }
            // Between the neighbours' columns only this row's own can have been taken.
            if (u > above_ && u < below_) {
                return false;
            }
        }
        return q_.TakenByRow(u);
    }

    const EllipseQuadrant& q_;
    Int64 row_;
    Int64 below_;  // the row-pass columns of rows row_ - 2, row_ and row_ + 2, or sentinels
    Int64 here_;
    Int64 above_;
    Int64 limit_;  // ColumnLimit(row_) and ColumnLimit(row_ + 2)
    Int64 nextLimit_;
};

// Calls drawRow(y, v, run) for every quadrant row v whose upper image y = (upperCentre − v) / 2 or
// lower image y = (lowerCentre + v) / 2 lies in yFirst .. yLast (centres doubled), walking only
// those rows.
template <class DrawRow>
void WalkArcRows(const EllipseQuadrant& quadrant, Int64 upperCentre, Int64 lowerCentre,
                 Int64 yFirst, Int64 yLast, DrawRow drawRow) {
    const Int64 upperLow = std::max(quadrant.FirstRow(), upperCentre - 2 * yLast);
    const Int64 upperHigh = std::min(quadrant.LastRow(), upperCentre - 2 * yFirst);
    const Int64 lowerLow = std::max(quadrant.FirstRow(), 2 * yFirst - lowerCentre);
    const Int64 lowerHigh = std::min(quadrant.LastRow(), 2 * yLast - lowerCentre);
    Int64 from = quadrant.LastRow() + 2;
    Int64 to = quadrant.FirstRow() - 2;
    if (upperLow <= upperHigh) {
        from = upperLow;
        to = upperHigh;
    }
    if (lowerLow <= lowerHigh) {
        from = std::min(from, lowerLow);
        to = std::max(to, lowerHigh);
    }
    if (from > to) {
        return;
    }
    for (QuadrantWalk walk(quadrant, from);; walk.Next()) {
        const Int64 v = walk.Row();
        const Run run = walk.Columns();
        if (v >= upperLow && v <= upperHigh) {
            drawRow((upperCentre - v) / 2, v, run);
        }
        const bool sameRow = v == 0 && upperCentre == lowerCentre;
        if (v >= lowerLow && v <= lowerHigh && !sameRow) {
            drawRow((lowerCentre + v) / 2, v, run);
        }
        if (v >= to) {
            break;
        }
    }
}

// Fills rows with the quarter of a width × height box's outline (see OutlineQuarter).
void WalkQuarter(Int64 width, Int64 height, OutlineQuarter& rows) {
    rows.clear();
    const EllipseQuadrant quadrant(width, height);
    const Int64 a = width - 1;
    for (QuadrantWalk walk(quadrant, quadrant.FirstRow());; walk.Next()) {
        const Run run = walk.Columns();
        rows.push_back(run.Empty() ? ArcSpan{} : ArcSpan{(a - run.outer) / 2, (a - run.inner) / 2});
        if (walk.Row() >= quadrant.LastRow()) {
            return;
        }
    }
}

}  // namespace

void TCanvas::DrawArcRow(std::int64_t y, std::int64_t leftCentre, std::int64_t rightCentre,
                         std::int64_t inner, std::int64_t outer, bool edge) {
    if (inner > outer) {
        return;
    }
    const Int64 outerLeft = (leftCentre - outer) / 2;
    const Int64 innerLeft = (leftCentre - inner) / 2;
    const Int64 innerRight = (rightCentre + inner) / 2;
    const Int64 outerRight = (rightCentre + outer) / 2;
    if (Pen.Style == psClear) {
        // Without an outline the brush covers the outline's pixels too.
        if (Brush.Style != bsClear) {
            FillSpan(y, outerLeft, outerRight, Brush.Color);
        }
        return;
    }
    if (edge) {
        FillSpan(y, outerLeft, outerRight, Pen.Color);
        return;
    }
    if (Brush.Style != bsClear) {
        FillSpan(y, innerLeft + 1, innerRight - 1, Brush.Color);
    }
    FillSpan(y, outerLeft, innerLeft, Pen.Color);
    FillSpan(y, innerRight, outerRight, Pen.Color);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    const WriteScope scope(outlines_, buffer_);
    const Box box(left, top, right, bottom);
    if (box.Width() <= 2 || box.Height() <= 2) {
        // Special case: a box this thin is all outline, drawn exactly as the rectangle.
        Rectangle(left, top, right, bottom);
        return;
    }
    const std::optional<RowRange> rows = RowsToPaint(box, buffer_, Pen, Brush);
    if (!rows) {
        return;
    }
    const Int64 yFirst = rows->first;
    const Int64 yLast = rows->last;
    const Int64 centreX = box.left + box.right - 1;  // doubled, as the quadrant's coordinates
    const Int64 centreY = box.top + box.bottom - 1;
    if (box.Height() > QuarterCache::kMaxHeight) {
        const EllipseQuadrant quadrant(box.Width(), box.Height());
        WalkArcRows(quadrant, centreY, centreY, yFirst, yLast, [&](Int64 y, Int64, Run run) {
            DrawArcRow(y, centreX, centreX, run.inner, run.outer, false);
        });
        return;
    }

    const OutlineQuarter& quarter = quarters_.Quarter(box.Width(), box.Height(), WalkQuarter);
    const bool within = box.left >= 0 && box.top >= 0 && box.right <= buffer_.Width() &&
                        box.bottom <= buffer_.Height();
    if (Brush.Style == bsClear && within) {
        DrawOutlineWithin(quarter, box.left, box.top, box.right, box.bottom);
        return;
    }
    const Int64 a = box.Width() - 1;
    Int64 upper = box.top + (box.Height() - 1) / 2;  // the quarter's first row
    for (const ArcSpan& span : quarter) {
        const Int64 inner = a - 2 * span.last;  // doubled columns about the centre
        const Int64 outer = a - 2 * span.first;
        const Int64 lower = centreY - upper;
        DrawArcRow(upper, centreX, centreX, inner, outer, false);
        if (lower != upper) {
            DrawArcRow(lower, centreX, centreX, inner, outer, false);
        }
        --upper;
    }
}

// Right after Ellipse, its one caller: further down the file GCC stops inlining it, and a redraw
// of the outlines takes more than half again as long (bench/README.md).
void TCanvas::DrawOutlineWithin(const OutlineQuarter& quarter, std::int64_t left, std::int64_t top,
                                std::int64_t right, std::int64_t bottom) {
    const std::uint32_t value = PixelBuffer::Encode(Pen.Color);
    std::uint32_t* const bits = buffer_.Bits();
    const std::size_t width = std::size_t(buffer_.Stride());
    const auto drawWhole = [&] {
        // Drawn over itself, the outline's pixels are mostly set already: each costs a compare.
        ForEachOutlineRun(quarter, left, top, right, bottom, [&](Int64 y, Int64 x0, Int64 x1) {
            std::uint32_t* const row = bits + std::size_t(y) * width;
            for (Int64 x = x0; x <= x1; ++x) {
                Store(row + x, value);
            }
        });
    };
    const auto writeSpan = [&](std::size_t offset, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Store(bits + offset + i, value);
        }
    };
    outlines_.Draw({left, top, right, bottom, value}, quarter, drawWhole, writeSpan);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth,
                        int cornerHeight) {
    const WriteScope scope(outlines_, buffer_);
    const Box box(left, top, right, bottom);
    // A corner ellipse larger than the box is cut to the box.
    const Int64 cornerW = std::clamp<Int64>(cornerWidth, 0, box.Width());
    const Int64 cornerH = std::clamp<Int64>(cornerHeight, 0, box.Height());
    if (cornerW <= 2 || cornerH <= 2) {
        // Special case: corners this small round nothing.
        Rectangle(left, top, right, bottom);
        return;
    }
    const std::optional<RowRange> rows = RowsToPaint(box, buffer_, Pen, Brush);
    if (!rows) {
        return;
    }
    const Int64 yFirst = rows->first;
    const Int64 yLast = rows->last;

    // The corners are the corner ellipse's quarters moved out to the box's corners.
    const EllipseQuadrant corner(cornerW, cornerH);
    const Int64 leftCentre = 2 * box.left + cornerW - 1;  // doubled
    const Int64 rightCentre = leftCentre + 2 * (box.Width() - cornerW);
    const Int64 upperCentre = 2 * box.top + cornerH - 1;
    const Int64 lowerCentre = upperCentre + 2 * (box.Height() - cornerH);
    WalkArcRows(corner, upperCentre, lowerCentre, yFirst, yLast, [&](Int64 y, Int64 v, Run run) {
        // The top and bottom rows run straight from one corner to the other.
        const bool edge = v == corner.LastRow();
        if (edge && run.Empty()) {
            run = {corner.InnerColumn(), corner.InnerColumn()};
        }
        DrawArcRow(y, leftCentre, rightCentre, run.inner, run.outer, edge);
    });

    // The straight sides between the upper and the lower corners.
    const Int64 sidesFirst = std::max(yFirst, (upperCentre - corner.FirstRow()) / 2 + 1);
    const Int64 sidesLast = std::min(yLast, (lowerCentre + corner.FirstRow()) / 2 - 1);
    for (Int64 y = sidesFirst; y <= sidesLast; ++y) {
        DrawArcRow(y, 2 * box.left, 2 * (box.right - 1), 0, 0, false);
    }
}

}  // namespace tamrin
