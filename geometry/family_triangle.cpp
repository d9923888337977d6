/*
 * Turns the parameter t into one inscribed triangle and draws it as three lines. Two lines through
 * the midpoint of RH are cut with the unit circle, giving the side's ends and the opposite vertex.
 * Drawing reads only the stored pixels, so a constructed triangle can be redrawn in another
 * colour.
 */
#include "canvas.h"
#include "extended.h"
#include "figure.h"

namespace tamrin {

namespace {

// Merging expressions would skip one of these roundings and could shift a pixel.
double Store(Extended value) {
    return static_cast<double>(value);
}

bool Differs(double a, double b, double tolerance) {
    return Fabs(Extended(a) - b) >= tolerance;
}

}  // namespace

FamilyTriangle ConstructFamilyTriangle(double t, const TriangleFamily& family) {
    const double h = family.h;
    const double hy = 0;

    const double ax = Store(Cos(Extended(t)));
    const double ay = Store(Sin(Extended(t)));
    const double mx = Store((Extended(h) + ax) / 2);
    const double my = Store((Extended(hy) + ay) / 2);
    const double dx = Store(Extended(h) - ax);
    const double dy = Store(Extended(hy) - ay);

    // The normal is H - R; the right-hand side makes the line pass through the midpoint.
    const LineCircleIntersection side =
        IntersectLineWithCircle(dx, dy, Store(Extended(dx) * mx + Extended(dy) * my));
    const LineCircleIntersection altitude =
        IntersectLineWithCircle(-dy, dx, Store(Extended(-dy) * mx + Extended(dx) * my));

    // The altitude meets the circle at R itself and at the vertex; U1 is taken unless it is R.
    const PlanePoint& U1 = altitude.P1;
    // For t = 0, h = 0.5, P1 is (1, 0), R itself, so V is P2 = (-1, 0).
    const bool u1IsVertex =
        Differs(ax, U1.x, family.vertexTolerance) || Differs(ay, U1.y, family.vertexTolerance);
    const PlanePoint V = u1IsVertex ? U1 : altitude.P2;

    return {side.P1,
            side.P2,
            V,
            ToPixel(family.c, side.P1),
            ToPixel(family.c, side.P2),
            ToPixel(family.c, V)};
}

void DrawEllipse(TCanvas& surface, const PixelBox& box) {
    surface.Ellipse(box.left, box.top, box.right, box.bottom);
}

// Construction finishes before any drawing, so its exceptions leave the surface untouched.
void DrawFamilyTriangle(double t, const TriangleFamily& family, TCanvas& surface) {
    DrawTriangle(ConstructFamilyTriangle(t, family), surface);
}

void DrawTriangle(const FamilyTriangle& triangle, TCanvas& surface) {
    surface.MoveTo(triangle.Q1.X, triangle.Q1.Y);
    surface.LineTo(triangle.Q2.X, triangle.Q2.Y);
    surface.MoveTo(triangle.Q1.X, triangle.Q1.Y);
    surface.LineTo(triangle.QV.X, triangle.QV.Y);
    surface.MoveTo(triangle.Q2.X, triangle.Q2.Y);
    surface.LineTo(triangle.QV.X, triangle.QV.Y);
}

}  // namespace tamrin
