/*
 * Stores a box as centre and half-size and derives size, minimum and maximum from them on request.
 * Encapsulate and SetMinMax go the other way, from corners back to the stored pair.
 */
#pragma once
// ZorvaEngine.Bounds: an axis-aligned box as centre and extents (half the size). The operators compare
// with the approximate vector equality, Equals exactly.

#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
struct Bounds
{
    TARVIK_STRUCT(Bounds)

    Vector3 m_Center;
    Vector3 m_Extents;

    Bounds() = default;
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 get_center() const { return m_Center; }
    // Moves the whole box: the extents stay, so both corners shift with the centre.
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    Vector3 get_max() const { return m_Center + m_Extents; }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        // The extents come first because the centre is built from them: min 2 and max 6 give
        // extents 2, then centre 4.
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }
    // Both corners are computed before SetMinMax overwrites the fields. On one axis, a box from 0
    // to 2 with point 5 becomes 0 to 5.
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }
    bool Equals(Tarvik::Object* other) const;
    bool Equals(const Bounds& other) const { return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents); }
    int32_t GetHashCode() const;
    Tarvik::String* ToString() const;
};

inline bool operator==(const Bounds& a, const Bounds& b)
{
    return a.m_Center == b.m_Center && a.m_Extents == b.m_Extents;
}
inline bool operator!=(const Bounds& a, const Bounds& b)
{
    return !(a == b);
}
} // namespace ZorvaEngine
