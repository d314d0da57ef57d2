#pragma once
// ZorvaEngine.Vector2: two floats, the engine's Vector2f in place. Approximate equality operators, exact
// Equals, as for Vector3.

#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
struct Vector2
{
    TARVIK_STRUCT(Vector2)

    float x, y;

    Vector2() = default;
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    Tarvik::String* ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Vector2& other) const { return x == other.x && y == other.y; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    float get_magnitude() const;
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float Angle(Vector2 from, Vector2 to);
    static float Distance(Vector2 a, Vector2 b);
    static Vector2 ImplicitFromVector3(Vector3 v) { return Vector2(v.x, v.y); }
    static Vector3 ImplicitToVector3(Vector2 v) { return Vector3(v.x, v.y, 0.0f); }
    operator Vector3() const { return ImplicitToVector3(*this); }

    static Vector2 get_zero();
    static Vector2 get_one();
    static Vector2 get_up();
    static Vector2 get_down();
    static Vector2 get_left();
    static Vector2 get_right();

    static Vector2 zeroVector, oneVector, upVector, downVector, leftVector, rightVector, positiveInfinityVector,
        negativeInfinityVector;
};

inline Vector2 operator+(Vector2 a, Vector2 b)
{
    return Vector2(a.x + b.x, a.y + b.y);
}
inline Vector2 operator-(Vector2 a, Vector2 b)
{
    return Vector2(a.x - b.x, a.y - b.y);
}
inline Vector2 operator*(Vector2 a, Vector2 b)
{
    return Vector2(a.x * b.x, a.y * b.y);
}
inline Vector2 operator/(Vector2 a, Vector2 b)
{
    return Vector2(a.x / b.x, a.y / b.y);
}
inline Vector2 operator*(Vector2 a, float d)
{
    return Vector2(a.x * d, a.y * d);
}
inline Vector2 operator/(Vector2 a, float d)
{
    return Vector2(a.x / d, a.y / d);
}
inline bool operator==(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < kVectorEqualityThreshold;
}
inline bool operator!=(Vector2 a, Vector2 b)
{
    return !(a == b);
}
} // namespace ZorvaEngine
