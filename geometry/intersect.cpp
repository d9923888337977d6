#include "extended.h"
#include "figure.h"

namespace tamrin {

namespace {

double Store(Extended value) {
    return static_cast<double>(value);
}

// Both points lie on the line; y follows from x (B is never 0 where this is used).
LineCircleIntersection WithYFromLine(double C, double B, double A, double x1, double x2) {
    return {{x1, Store((A - Extended(C) * x1) / B)}, {x2, Store((A - Extended(C) * x2) / B)}};
}

}  // namespace

LineCircleIntersection IntersectLineWithCircle(double C, double B, double A) {
    // Special case: horizontal line. The absolute value hides a miss instead of failing.
    if (C == 0) {
        if (B == 0)
            throw FloatingPointDivisionByZero();
        const double x1 = Store(Sqrt(Fabs(Extended(A) * A / B / B - 1)));
        return WithYFromLine(C, B, A, x1, -x1);
    }

    // Special case: vertical line.
    if (B == 0) {
        const double x1 = Store(Extended(A) / C);
        const double y1 = Store(Sqrt(Fabs(1 - Extended(x1) * x1)));
        return {{x1, y1}, {x1, -y1}};
    }

    // y = (A - C*x)/B into x^2 + y^2 = 1 gives q2*x^2 + q1*x + q0 = 0, with q2 > 0.
    const double q2 = Store(Extended(C) * C / B / B + 1);
    const double q1 = Store(Extended(-2) * A * C / B / B);
    const double q0 = Store(Extended(A) * A / B / B - 1);
    const double D = Store(Extended(q1) * q1 - Extended(4) * q2 * q0);
    // A miss; or, for a nearly vertical line, terms near 1e26 whose rounding leaves D < 0.
    if (D < 0)
        throw InvalidFloatingPointOperation();
    const Extended root = Sqrt(Extended(D));
    const double x1 = Store((-Extended(q1) - root) / 2 / q2);
    const double x2 = Store((root - q1) / 2 / q2);
    return WithYFromLine(C, B, A, x1, x2);
}

}  // namespace tamrin
