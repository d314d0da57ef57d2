#pragma once
// A 2 x 3 affine transform as the platform's graphics kit keeps it: x' = a x + c y + tx, y' = b x + d y + ty.
// Rotations are what the shell turns views with; translations ride along.

#include <cmath>

namespace ios
{
struct AffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    static AffineTransform Identity() { return AffineTransform(); }
    static AffineTransform Rotation(double angle)
    {
        AffineTransform t;
        t.a = std::cos(angle);
        t.b = std::sin(angle);
        t.c = -t.b;
        t.d = t.a;
        return t;
    }
    bool IsIdentity() const { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && tx == 0.0 && ty == 0.0; }
    // This transform, then `next`.
    AffineTransform Concat(const AffineTransform& next) const
    {
        AffineTransform t;
        t.a = a * next.a + b * next.c;
        t.b = a * next.b + b * next.d;
        t.c = c * next.a + d * next.c;
        t.d = c * next.b + d * next.d;
        t.tx = tx * next.a + ty * next.c + next.tx;
        t.ty = tx * next.b + ty * next.d + next.ty;
        return t;
    }
    // A singular transform comes back unchanged, as the platform answers.
    AffineTransform Inverted() const
    {
        const double det = a * d - b * c;
        if (det == 0.0)
            return *this;
        AffineTransform t;
        t.a = d / det;
        t.b = -b / det;
        t.c = -c / det;
        t.d = a / det;
        t.tx = (c * ty - d * tx) / det;
        t.ty = (b * tx - a * ty) / det;
        return t;
    }
};
} // namespace ios
