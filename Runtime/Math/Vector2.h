/*
 * A plain float pair with componentwise arithmetic and exact comparison, so nearly equal values
 * differ.
 */
#pragma once
// Two consecutive floats; also the type name written into serialized type descriptions.

class Vector2f
{
public:
    float x, y;

    // Leaves x and y uninitialised.
    Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Relies on y lying directly after x; i must be 0 or 1, as nothing checks it.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector2f operator+(const Vector2f& o) const { return Vector2f(x + o.x, y + o.y); }
    Vector2f operator-(const Vector2f& o) const { return Vector2f(x - o.x, y - o.y); }
    Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }
    bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2f& o) const { return !(*this == o); }
};
