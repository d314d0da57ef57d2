/*
 * Defines the float rectangle Rect and its integer counterpart RectInt as plain value types. Both
 * store a corner and a size, and Rect computes its maximum edges on demand. The edge setters
 * therefore rewrite the size, and the containment and overlap tests read the computed edges.
 */
#pragma once
// ZorvaEngine.Rect (x, y is the minimum corner; width and height may be negative) and ZorvaEngine.RectInt.
// The minimum edges are inside a rectangle, the maximum edges outside.

#include "ScriptAPI/Core/Vector2.h"

namespace ZorvaEngine
{
struct Rect
{
    TARVIK_STRUCT(Rect)

    float m_XMin, m_YMin, m_Width, m_Height;

    // Defaulted, so "Rect value;" leaves the fields unset while "Rect value{}" zeroes them.
    Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : m_XMin(x), m_YMin(y), m_Width(width), m_Height(height)
    {
    }
    constexpr Rect(Vector2 position, Vector2 size) : m_XMin(position.x), m_YMin(position.y), m_Width(size.x), m_Height(size.y)
    {
    }

    static Rect get_zero() { return Rect(0.0f, 0.0f, 0.0f, 0.0f); }
    // Turns edges into a size by subtraction: edges 1, 2, 4, 8 give x 1, y 2, width 3, height 6. A
    // maximum below its minimum gives a negative size.
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }
    float get_x() const { return m_XMin; }
    // Moves the whole rectangle: the width stays, so the maximum edge moves too. set_xMin resizes
    // instead.
    void set_x(float value) { m_XMin = value; }
    float get_y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float get_height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }
    Vector2 get_position() const { return Vector2(m_XMin, m_YMin); }
    Vector2 get_min() const { return Vector2(m_XMin, m_YMin); }
    Vector2 get_size() const { return Vector2(m_Width, m_Height); }
    Vector2 get_center() const { return Vector2(m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f); }
    float get_xMin() const { return m_XMin; }
    float get_yMin() const { return m_YMin; }
    float get_xMax() const { return m_Width + m_XMin; }
    float get_yMax() const { return m_Height + m_YMin; }
    Vector2 get_max() const { return Vector2(get_xMax(), get_yMax()); }
    // Moves the minimum edge and keeps the maximum one.
    void set_xMin(float value)
    {
        // Read before m_XMin changes, since it is computed from it. With x 2 and width 6 the
        // maximum is 8; setting the minimum to 4 leaves width 4.
        const float xMax = get_xMax();
        m_XMin = value;
        m_Width = xMax - m_XMin;
    }
    void set_yMin(float value)
    {
        const float yMax = get_yMax();
        m_YMin = value;
        m_Height = yMax - m_YMin;
    }
    // Moves only the maximum edge; a value below m_XMin makes the width negative.
    void set_xMax(float value) { m_Width = value - m_XMin; }
    void set_yMax(float value) { m_Height = value - m_YMin; }
    bool Contains(Vector2 point) const
    {
        // A zero or negative width or height contains no point, because no coordinate can be at or
        // above the minimum and also below a maximum that is not larger.
        return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
    }
    bool Contains(Vector3 point) const
    {
        // The z coordinate is ignored.
        return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
    }
    static Rect OrderMinMax(Rect rect);
    bool Overlaps(Rect other) const
    {
        // The comparisons are strict, so rectangles that only touch do not overlap: 0 to 10 and 10
        // to 20 share an edge and give false.
        return other.get_xMax() > get_xMin() && other.get_xMin() < get_xMax() && other.get_yMax() > get_yMin() &&
               other.get_yMin() < get_yMax();
    }
    bool Overlaps(Rect other, bool allowInverse) const;
    int32_t GetHashCode() const;
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Rect& other) const;
    Tarvik::String* ToString() const;
};

// Exact: a NaN makes rectangles unequal.
inline bool operator==(const Rect& a, const Rect& b)
{
    return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
}
// Written as the negation of ==, so a NaN field makes this true, even when a rectangle is compared
// with itself.
inline bool operator!=(const Rect& a, const Rect& b)
{
    return !(a == b);
}

// Four 32-bit integers without padding; Rect.cpp checks the size of 16 at compile time.
struct RectInt
{
    TARVIK_STRUCT(RectInt)

    int32_t m_XMin, m_YMin, m_Width, m_Height;

    int32_t get_x() const { return m_XMin; }
    int32_t get_y() const { return m_YMin; }
    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    bool Equals(const RectInt& other) const
    {
        return m_XMin == other.m_XMin && m_YMin == other.m_YMin && m_Width == other.m_Width &&
               m_Height == other.m_Height;
    }
    Tarvik::String* ToString() const;
};
} // namespace ZorvaEngine
