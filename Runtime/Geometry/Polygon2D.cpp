#include "Runtime/Geometry/Polygon2D.h"

#include "Platform/Tess2/Tesselator.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace polygon2d
{
constexpr float kCollinearDistance = 1e-4f;
constexpr float kWeldDistance = 1e-5f;

bool IsNonFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x7F800000u) == 0x7F800000u;
}
} // namespace polygon2d
} // namespace

using namespace polygon2d;

void Polygon2D::SetPathCount(size_t count)
{
    const size_t old = m_Paths.size();
    if (count < old)
    {
        m_Paths.resize(count);
        return;
    }
    m_Paths.reserve(count, false);
    for (size_t i = old; i < count; ++i)
        m_Paths.push_back(Polygon2DPath(m_Label));
}

void Polygon2D::SetPath(int32_t index, const Polygon2DPath& points)
{
    if (index == 0 && m_Paths.empty())
        SetPathCount(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    Polygon2DPath& path = m_Paths[size_t(index)];
    path.clear_dealloc();
    path.set_memory_label(m_Label);
    path.assign(points.begin(), points.end());
}

void Polygon2D::Clear()
{
    m_Paths.clear_dealloc();
}

void Polygon2D::GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int32_t alphaTolerance,
                                   bool holeDetection, float detail)
{
    Clear();
    const Polygon2DPaths& shape = sprite.GetPhysicsShape();
    if (!shape.empty())
    {
        for (const Polygon2DPath& path : shape)
        {
            Polygon2DPath copy(m_Label);
            copy.assign(path.begin(), path.end());
            m_Paths.push_back(std::move(copy));
        }
    }
    else
    {
        Polygon2DPaths generated(kMemTempAlloc);
        const_cast<Sprite&>(sprite).GeneratePhysicsShape(alphaTolerance, holeDetection, generated, 0, detail);
        for (const Polygon2DPath& path : generated)
        {
            Polygon2DPath copy(m_Label);
            copy.assign(path.begin(), path.end());
            m_Paths.push_back(std::move(copy));
        }
    }
    if (offset.x != 0.0f || offset.y != 0.0f)
        for (Polygon2DPath& path : m_Paths)
            for (Vector2f& point : path)
                point = point + offset;
}

void Polygon2D::SetRegularPolygon(int32_t sides, const Vector2f& radius, const Vector2f& centre)
{
    SetPathCount(1);
    Polygon2DPath& path = m_Paths[0];
    path.resize_uninitialized(sides > 0 ? size_t(sides) : 0);
    if (sides <= 0)
        return;
    const float step = 6.2831855f / float(sides);
    float angle = 0.0f;
    for (int32_t i = 0; i < sides; ++i)
    {
        path[size_t(i)] = Vector2f(centre.x - radius.x * std::sin(angle), centre.y + radius.y * std::cos(angle));
        angle += step;
    }
}

void Polygon2D::SetUnitSquare()
{
    if (m_Paths.empty())
        SetPathCount(1);
    Polygon2DPath& path = m_Paths[0];
    if (path.capacity() < path.size() + 4)
        path.reserve(std::max<size_t>(4, path.size() + 4));
    path.push_back(Vector2f(-1, -1));
    path.push_back(Vector2f(1, -1));
    path.push_back(Vector2f(1, 1));
    path.push_back(Vector2f(-1, 1));
}

void Polygon2D::RemoveNonFinitePoints()
{
    for (Polygon2DPath& path : m_Paths)
        for (Vector2f& point : path)
            if (IsNonFinite(point.x) || IsNonFinite(point.y))
                point = Vector2f(0, 0);
}

float DistanceToSegment(const Vector2f& c, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = (c.x - a.x) * dx + (c.y - a.y) * dy;
    const float lengthSq = dx * dx + dy * dy;
    if (t <= 0.0f)
        return std::hypot(c.x - a.x, c.y - a.y);
    if (t >= lengthSq)
        return std::hypot(c.x - b.x, c.y - b.y);
    const float s = t / lengthSq;
    return std::hypot(c.x - (a.x + dx * s), c.y - (a.y + dy * s));
}

void RemoveCollinearPoints(Polygon2DPath& points)
{
    if (points.size() < 3)
        return;
    size_t p = 0;
    while (p + 2 < points.size())
    {
        if (DistanceToSegment(points[p + 1], points[p], points[p + 2]) <= kCollinearDistance)
            points.erase(points.begin() + p + 1);
        else
            ++p;
    }
    if (points.size() >= 3 && DistanceToSegment(points[0], points[points.size() - 1], points[1]) <= kCollinearDistance)
        points.erase(points.begin());
    const size_t n = points.size();
    if (n >= 3 && DistanceToSegment(points[n - 1], points[n - 2], points[0]) <= kCollinearDistance)
        points.pop_back();
}

void TessellateOutlines(const Polygon2DPaths& outlines, dynamic_array<Vector2f>& vertices,
                        dynamic_array<uint16_t>& indices, bool snap)
{
    if (outlines.empty())
        return;
    vertices.clear();
    indices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return;
    Polygon2DPath thinned(kMemTempAlloc);
    for (const Polygon2DPath& outline : outlines)
    {
        thinned.assign(outline.begin(), outline.end());
        RemoveCollinearPoints(thinned);
        if (!thinned.empty())
            tessAddContour(tess, 2, thinned.data(), int32_t(sizeof(Vector2f)), int32_t(thinned.size()));
    }
    if (tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr) != 0)
    {
        const float* positions = tessGetVertices(tess);
        const int32_t* elements = tessGetElements(tess);
        const int32_t triangles = tessGetElementCount(tess);
        for (int32_t t = 0; t < triangles; ++t)
        {
            for (int32_t corner = 0; corner < 3; ++corner)
            {
                const int32_t element = elements[t * 3 + corner];
                if (element == TESS_UNDEF)
                    continue;
                const Vector2f position(positions[element * 2], positions[element * 2 + 1]);
                size_t found = vertices.size();
                for (size_t v = 0; v < vertices.size(); ++v)
                    if (std::fabs(vertices[v].x - position.x) <= kWeldDistance &&
                        std::fabs(vertices[v].y - position.y) <= kWeldDistance)
                    {
                        found = v;
                        break;
                    }
                if (found == vertices.size())
                    vertices.push_back(position);
                // 16-bit indices address at most 65536 vertices; larger outlines do not come from sprites.
                indices.push_back(uint16_t(found));
            }
        }
        if (snap)
            for (Vector2f& v : vertices)
                v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    }
    tessDeleteTess(tess);
}
