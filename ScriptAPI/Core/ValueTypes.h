#pragma once
// The core module's value types as the engine reads them in place: plain structs whose fields follow each
// other without gaps, in the order and widths of the engine's own vectors, colours, rectangles, boxes and
// matrices. Their script-side members come with the script API of each type.

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
struct Vector2
{
    TARVIK_STRUCT(Vector2)
    float x, y;
};
struct Vector3
{
    TARVIK_STRUCT(Vector3)
    float x, y, z;
};
struct Vector4
{
    TARVIK_STRUCT(Vector4)
    float x, y, z, w;
};
struct Vector2Int
{
    TARVIK_STRUCT(Vector2Int)
    int32_t m_X, m_Y;
};
struct Vector3Int
{
    TARVIK_STRUCT(Vector3Int)
    int32_t m_X, m_Y, m_Z;
};
struct Quaternion
{
    TARVIK_STRUCT(Quaternion)
    float x, y, z, w;
};
// Column by column: row r, column c is float c * 4 + r.
struct Matrix4x4
{
    TARVIK_STRUCT(Matrix4x4)
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
};
struct Color
{
    TARVIK_STRUCT(Color)
    float r, g, b, a;
};
struct Color32
{
    TARVIK_STRUCT(Color32)
    uint8_t r, g, b, a;
};
struct Rect
{
    TARVIK_STRUCT(Rect)
    float m_XMin, m_YMin, m_Width, m_Height;
};
struct RectInt
{
    TARVIK_STRUCT(RectInt)
    int32_t m_XMin, m_YMin, m_Width, m_Height;
};
struct Bounds
{
    TARVIK_STRUCT(Bounds)
    Vector3 m_Center;
    Vector3 m_Extents;
};
struct BoundsInt
{
    TARVIK_STRUCT(BoundsInt)
    Vector3Int m_Position;
    Vector3Int m_Size;
};
struct LayerMask
{
    TARVIK_STRUCT(LayerMask)
    int32_t m_Mask;
};
struct PropertyName
{
    TARVIK_STRUCT(PropertyName)
    int32_t id;
};
namespace Rendering
{
// Nine coefficients per colour channel: red, then green, then blue.
struct SphericalHarmonicsL2
{
    TARVIK_STRUCT(SphericalHarmonicsL2)
    float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
    float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
    float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;
};
} // namespace Rendering
} // namespace ZorvaEngine
