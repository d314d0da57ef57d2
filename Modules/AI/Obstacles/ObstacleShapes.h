#pragma once
// Boxes and capsules as the crowd and carving see them: their world bounds, and their horizontal
// cross-section between two heights (an agent's feet and head, a tile's floor and ceiling) as a convex hull,
// a circle or a rounded segment, with the depth of a circle inside it. x and z are the plane, y is height;
// 2D points are (x, z) pairs.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// An obstacle's carve description in world space: shape 0 capsule (radius in x and z, half height in y, standing
// on yAxis), 1 box; unit axes; world bounds.
struct ObstacleCarveShape
{
    int32_t shape;
    Vector3f center;
    Vector3f extents;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    Vector3f boundsMin;
    Vector3f boundsMax;
};

// e: half extents along the shape's axes X, Y, Z; a capsule stands on Y with radius max(e.x, e.z).
void CapsuleWorldExtents(Vector3f& out, const Vector3f& e, const Vector3f& axisY);
void BoxWorldExtents(Vector3f& out, const Vector3f& e, const Vector3f& axisX, const Vector3f& axisY,
                     const Vector3f& axisZ);

// Corner i has +X when bit 0 is set, +Y for bit 1, +Z for bit 2.
void BoxCorners(Vector3f out[8], const Vector3f& centre, const Vector3f& e, const Vector3f& axisX,
                const Vector3f& axisY, const Vector3f& axisZ);
// The corners strictly between the heights, then where the edges cross them.
void SliceBoxCorners(dynamic_array<Vector2f>& out, const Vector3f corners[8], float yMin, float yMax);

bool LessXZ(const Vector2f& a, const Vector2f& b);
// Monotone chain; consecutive points always turn the mesh's way, collinear points are dropped.
void ConvexHullXZ(dynamic_array<Vector2f>& hull, const dynamic_array<Vector2f>& points);

// The slice's hull with every edge pushed out by radius; edge k (start x, z, end x, z) runs from vertex k
// to vertex k + 1. Returns the vertex count, 0 for fewer than 3.
int ObstacleHullEdges(dynamic_array<Vector4f>& edges, dynamic_array<Vector2f>& vertices, const Vector3f corners[8],
                      float yMin, float yMax, float radius);

// How deep a circle stands in a hull (on an edge counts as outside); false when it does not touch it.
bool HullCircleDepth(float& depth, const dynamic_array<Vector2f>& hull, const Vector2f& point, float radius);
bool BoxSliceDepth(float& depth, const Vector3f corners[8], const Vector3f& point, float radius, float yMin,
                   float yMax);

enum : int
{
    kCapsuleSliceNone = 0,
    kCapsuleSliceCircle = 1,
    kCapsuleSliceSegment = 2,
};

struct CapsuleSlice
{
    Vector2f start;
    Vector2f end;
};
// A circle at start, or a rounded segment from start to end, of radius sliceRadius.
int SliceCapsule(CapsuleSlice& segment, float& sliceRadius, const Vector3f& centre, const Vector3f& e,
                 const Vector3f& axisY, float yMin, float yMax);
bool CapsuleSliceDepth(float& depth, const Vector3f& centre, const Vector3f& e, const Vector3f& axisY,
                       const Vector3f& point, float radius, float yMin, float yMax);
