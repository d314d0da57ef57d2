#pragma once
// Shared by the carving tests: obstacle carve shapes made as the obstacle component makes them, a tile carved
// into a blob the test owns, and the area and outline checks of a carved tile.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/Obstacles/CarveNavMeshTile.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <cmath>
#include <vector>

namespace carvingtest
{
// Rotation by angle (radians) about a unit axis.
inline Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

inline ObstacleCarveShape Shape(int32_t kind, const Vector3f& center, const Vector3f& extents,
                                const Quaternionf& rotation = Quaternionf::identity())
{
    ObstacleCarveShape s = {};
    s.shape = kind;
    s.center = center;
    s.extents = extents;
    s.xAxis = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
    s.yAxis = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    s.zAxis = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    Vector3f h;
    if (kind != 0)
        for (int i = 0; i < 3; ++i)
            h[i] = std::fabs(s.xAxis[i]) * extents.x + std::fabs(s.yAxis[i]) * extents.y +
                   std::fabs(s.zAxis[i]) * extents.z;
    else
    {
        const float r = std::max(extents.x, extents.z), d = std::max(extents.y - r, 0.0f);
        for (int i = 0; i < 3; ++i)
            h[i] = r + std::fabs(s.yAxis[i]) * d;
    }
    s.boundsMin = center - h;
    s.boundsMax = center + h;
    return s;
}
inline ObstacleCarveShape Box(const Vector3f& center, const Vector3f& extents,
                              const Quaternionf& rotation = Quaternionf::identity())
{
    return Shape(1, center, extents, rotation);
}

// A carving result whose blob the test owns (an aligned copy).
struct Carved
{
    int32_t code = -1;
    bool hasBlob = false;
    NavMeshTileBlob blob{kMemAI};
};

inline Carved Carve(const NavMeshTileBlob& tile, const std::vector<ObstacleCarveShape>& shapes,
                    float agentRadius = 0.5f, float agentHeight = 2.0f, float cellSize = 1.0f / 6.0f,
                    const Vector3f& position = Vector3f(0, 0, 0),
                    const Quaternionf& rotation = Quaternionf::identity())
{
    Carved out;
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    int32_t size = -1;
    out.code = CarveNavMeshTile(&data, &size, tile.data(), int32_t(tile.size()), shapes.data(), int32_t(shapes.size()),
                                position, rotation, agentHeight, agentRadius, cellSize * 0.015625f);
    if (data != nullptr)
    {
        out.hasBlob = true;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 16);
        out.blob.assign(data, data + size);
        ZORVA_FREE(kMemAI, data);
    }
    else
        EXPECT_EQ(0, size);
    return out;
}

// The walkable area of a tile (sum of its polygons' areas in x and z).
inline float WalkableArea(const NavMeshTile& tile)
{
    float area = 0.0f;
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        const Vector3f& a = tile.verts[poly.verts[0]];
        for (int k = 1; k + 1 < poly.vertCount; ++k)
        {
            const Vector3f& b = tile.verts[poly.verts[k]];
            const Vector3f& c = tile.verts[poly.verts[k + 1]];
            area += 0.5f * ((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z));
        }
    }
    return area;
}

// Every polygon convex in the mesh's orientation with 3 to 6 vertices.
inline bool AllConvex(const NavMeshTile& tile)
{
    for (int32_t p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        const int n = poly.vertCount;
        if (n < 3 || n > 6)
            return false;
        for (int k = 0; k < n; ++k)
        {
            const Vector3f& a = tile.verts[poly.verts[(k + n - 1) % n]];
            const Vector3f& b = tile.verts[poly.verts[k]];
            const Vector3f& c = tile.verts[poly.verts[(k + 1) % n]];
            if (!((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z) > 0.0f))
                return false;
        }
    }
    return true;
}
} // namespace carvingtest
