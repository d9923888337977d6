#pragma once

// The figure: a circle of radius 1 about O = (0, 0), the orthocentre H = (h, 0) with -1 < h < 1,
// and the family of triangles inscribed in the circle whose altitudes meet in H. Every such
// triangle touches the ellipse with foci O and H and semi-axes 1/2 and sqrt(1 - h^2)/2.
//
// The plane's y axis points up; pixels count from the top-left corner, Y downwards. Expressions
// are evaluated in x87 extended precision (Extended, extended.h) and rounded to double where a
// value is stored, so that every pixel comes out as on the platform the figure was first drawn on.

#include <stdexcept>
#include <string_view>

namespace tamrin {

class TCanvas;

struct PlanePoint {
    double x = 0;
    double y = 0;
};

struct PixelPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The floating-point errors the figure's arithmetic raises instead of going on with an infinity
// or a NaN. The application's error handler shows their text.
class FloatingPointError : public std::runtime_error {
protected:
    using std::runtime_error::runtime_error;
};

// Raised when the typed number lies beyond the range of a double.
class FloatingPointOverflow : public FloatingPointError {
public:
    FloatingPointOverflow() : FloatingPointError("Floating point overflow") {}
};

// Raised for a quotient by zero.
class FloatingPointDivisionByZero : public FloatingPointError {
public:
    FloatingPointDivisionByZero() : FloatingPointError("Floating point division by zero") {}
};

// Raised for an operation without a result: the square root of a negative number, a NaN or an
// out-of-range value converted to an integer.
class InvalidFloatingPointOperation : public FloatingPointError {
public:
    InvalidFloatingPointOperation() : FloatingPointError("Invalid floating point operation") {}
};

// The offset h read from text: every "," becomes "."; the form is optional spaces, an optional
// sign, then digits with an optional "." and fraction (either part may be empty, but not the
// whole), optionally "E"/"e", a sign and digits. Anything else, and |h| >= 1, gives 0.
// Throws FloatingPointOverflow when the value is beyond the range of a double.
double ParseOffset(std::string_view text);

// X = c + trunc(c*x), Y = c - trunc(c*y): truncation toward zero, not rounding. Throws
// InvalidFloatingPointOperation when a product is a NaN or its truncation lies outside the int
// range; the sums wrap around as 32-bit integers do.
PixelPoint ToPixel(int c, double x, double y);
inline PixelPoint ToPixel(int c, PlanePoint p) {
    return ToPixel(c, p.x, p.y);
}

struct FigureLayout {
    int S = 0;  // side of the circle's box
    int c = 0;  // pixel radius of the circle and pixel position of O on both axes
    PixelPoint O;
    PixelPoint H;
    int cx = 0;  // centre of the envelope ellipse and of the Euler circle
    int cy = 0;
    int a = 0;  // semi-major axis of the envelope, radius of the Euler circle
    PixelBox circleBox;
    PixelBox envelopeBox;
    PixelBox eulerBox;
};

// width and height are the window's outer size; S = min(width, height) - 40. Nothing guards a
// window smaller than 40 pixels: S is then negative and the boxes degenerate.
FigureLayout ComputeFigureLayout(int width, int height, double h);

// The two points where C*x + B*y = A meets the unit circle. The order is part of the contract:
// for C = 0, P1.x >= 0 and P2.x = -P1.x; for B = 0, P1.y >= 0 and P2.y = -P1.y; otherwise
// P1.x <= P2.x. A line that misses the circle gives points off it in the special cases; in the
// general case it throws InvalidFloatingPointOperation (a negative discriminant), and C = B = 0
// throws FloatingPointDivisionByZero.
struct LineCircleIntersection {
    PlanePoint P1;
    PlanePoint P2;
};
LineCircleIntersection IntersectLineWithCircle(double C, double B, double A);

inline constexpr double kVertexTolerance = 0.001;

// What selects and places the members of one family: the offset and the layout's half size.
struct TriangleFamily {
    double h = 0;
    int c = 0;
    double vertexTolerance = kVertexTolerance;
};

// Member t of the family. R = (cos t, sin t) is the mirror image of H in the side P1-P2, so the
// side is the perpendicular bisector of RH and the opposite vertex V lies on the line RH.
struct FamilyTriangle {
    PlanePoint P1;
    PlanePoint P2;
    PlanePoint V;
    PixelPoint Q1;
    PixelPoint Q2;
    PixelPoint QV;
};
FamilyTriangle ConstructFamilyTriangle(double t, const TriangleFamily& family);

// The ellipse inscribed in one of the layout's boxes, in the surface's pen and brush.
void DrawEllipse(TCanvas& surface, const PixelBox& box);

// Draws the sides Q1-Q2, Q1-QV and Q2-QV in the surface's current pen; the same t always sets
// the same pixels, which is how the runs erase a triangle. Leaves the position at QV.
void DrawFamilyTriangle(double t, const TriangleFamily& family, TCanvas& surface);
// The same for a triangle already constructed.
void DrawTriangle(const FamilyTriangle& triangle, TCanvas& surface);

}  // namespace tamrin
