#pragma once
// ZorvaEngine.Vector2Int: the board's cell coordinates. Integer arithmetic wraps around on overflow, the
// comparisons are exact.

#include "ScriptAPI/Core/Vector2.h"

namespace ZorvaEngine
{
namespace detail
{
inline int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
} // namespace detail

struct Vector2Int
{
    TARVIK_STRUCT(Vector2Int)

    int32_t m_X, m_Y;

    Vector2Int() = default;
    constexpr Vector2Int(int32_t x, int32_t y) : m_X(x), m_Y(y) {}

    int32_t get_x() const { return m_X; }
    void set_x(int32_t value) { m_X = value; }
    int32_t get_y() const { return m_Y; }
    void set_y(int32_t value) { m_Y = value; }
    // The squared length is formed in 32-bit integers (and may wrap) before the root.
    float get_magnitude() const;
    int32_t get_sqrMagnitude() const { return detail::WrapAdd(detail::WrapMul(m_X, m_X), detail::WrapMul(m_Y, m_Y)); }
    static Vector2 ImplicitToVector2(Vector2Int v) { return Vector2(static_cast<float>(v.m_X), static_cast<float>(v.m_Y)); }
    operator Vector2() const { return ImplicitToVector2(*this); }
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Vector2Int& other) const { return m_X == other.m_X && m_Y == other.m_Y; }
    int32_t GetHashCode() const { return m_X ^ static_cast<int32_t>(static_cast<uint32_t>(m_Y) << 2); }
    Tarvik::String* ToString() const;

    static Vector2Int get_zero();
    static Vector2Int get_one();
    static Vector2Int get_up();
    static Vector2Int get_down();
    static Vector2Int get_left();
    static Vector2Int get_right();

    static Vector2Int s_Zero, s_One, s_Up, s_Down, s_Left, s_Right;
};

inline Vector2Int operator+(Vector2Int a, Vector2Int b)
{
    return Vector2Int(detail::WrapAdd(a.m_X, b.m_X), detail::WrapAdd(a.m_Y, b.m_Y));
}
inline Vector2Int operator-(Vector2Int a, Vector2Int b)
{
    return Vector2Int(detail::WrapSub(a.m_X, b.m_X), detail::WrapSub(a.m_Y, b.m_Y));
}
inline Vector2Int operator*(Vector2Int a, int32_t d)
{
    return Vector2Int(detail::WrapMul(a.m_X, d), detail::WrapMul(a.m_Y, d));
}
inline bool operator==(Vector2Int a, Vector2Int b)
{
    return a.m_X == b.m_X && a.m_Y == b.m_Y;
}
inline bool operator!=(Vector2Int a, Vector2Int b)
{
    return !(a == b);
}

struct Vector3Int
{
    TARVIK_STRUCT(Vector3Int)

    int32_t m_X, m_Y, m_Z;

    Vector3Int() = default;
    constexpr Vector3Int(int32_t x, int32_t y, int32_t z) : m_X(x), m_Y(y), m_Z(z) {}

    int32_t get_x() const { return m_X; }
    void set_x(int32_t value) { m_X = value; }
    int32_t get_y() const { return m_Y; }
    void set_y(int32_t value) { m_Y = value; }
    int32_t get_z() const { return m_Z; }
    void set_z(int32_t value) { m_Z = value; }
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Vector3Int& other) const { return m_X == other.m_X && m_Y == other.m_Y && m_Z == other.m_Z; }
    int32_t GetHashCode() const;
    Tarvik::String* ToString() const;

    static Vector3Int s_Zero, s_One, s_Up, s_Down, s_Left, s_Right;
};

inline bool operator==(Vector3Int a, Vector3Int b)
{
    return a.m_X == b.m_X && a.m_Y == b.m_Y && a.m_Z == b.m_Z;
}
} // namespace ZorvaEngine
