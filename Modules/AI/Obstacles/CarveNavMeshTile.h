#pragma once
// Cuts obstacles into one baked navigation tile: the footprint of each shape, grown by the agent radius and
// reaching down by the agent height, becomes a hole; the polygons around it are rebuilt convex, linked and
// given the old detail surface's heights; the result is a new tile blob in the same format, without a BV
// tree. Always starts from the baked blob and keeps no state, so it runs on any worker.

#include "Modules/AI/Obstacles/ObstacleShapes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum : int32_t
{
    // A new blob, or none when nothing walkable is left or no memory could be had.
    kCarveTileCarved = 0,
    // No shapes, or nothing was cut: the baked tile stands.
    kCarveTileUnchanged = 1,
    // Not a tile blob of this format.
    kCarveTileBadData = 2,
};

// The 3D hull of one obstacle in a tile's frame (relative to its centre): inside every plane is inside.
struct ObstacleHull
{
    dynamic_array<Plane> planes{kMemTempAlloc};
    MinMaxAABB bounds;
};

// shape is in the surface's frame; false for unknown shapes and outlines of fewer than 3 points.
bool BuildObstacleHull(ObstacleHull& hull, const ObstacleCarveShape& shape, const Vector3f& tileCenter,
                       float agentHeight, float agentRadius);

// outData receives a blob allocated under "AI" (16-byte aligned, owned by the caller), outSize its size.
int32_t CarveNavMeshTile(uint8_t** outData, int32_t* outSize, const uint8_t* tileData, int32_t tileSize,
                         const ObstacleCarveShape* shapes, int32_t shapeCount, const Vector3f& surfacePosition,
                         const Quaternionf& surfaceRotation, float agentHeight, float agentRadius, float weldDistance);
