#pragma once
// Small geometry shared by the navigation code: distances to segments, heights in triangles, clipping of a
// segment by a convex outline and clamping of a point into a polygon, all in a tile's frame.

#include "Modules/AI/NavMesh/NavMeshTypes.h"

class Matrix4x4f;

// Squared distance from p to segment ab in x and z; t the parameter of the nearest point.
float SegmentDistanceSqXZ(float& t, const Vector3f& p, const Vector3f& a, const Vector3f& b);
float SegmentDistanceSq(float& t, const Vector3f& p, const Vector3f& a, const Vector3f& b);
// Height of triangle abc over p (x and z) when p lies inside, with a small tolerance.
bool TriangleHeightAt(float& height, const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Parameters where segment p0 p1 enters and leaves a convex outline (x and z), and the edges crossed.
bool ClipSegmentToPolygonXZ(float& tEnter, float& tLeave, int& enterEdge, int& leaveEdge, const Vector3f& p0,
                            const Vector3f& p1, const Vector3f* vertices, int count);
// The point itself when inside the polygon's outline, else the nearest point of its nearest edge; true when
// inside or on an edge within float precision.
bool ClampToPolygonXZ(const Vector3f& point, const NavMeshPoly& poly, const NavMeshTile& tile, Vector3f& result);
// Height of the polygon's detail surface at p (tile frame): the first detail triangle over p, else the
// nearest detail edge; 3.4028235e38 for a polygon without detail triangles.
float PolygonDetailHeight(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& p);
// Closest point of triangle abc to p.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// On every axis |point - centre| <= extent.
bool BoxContainsPoint(const Vector3f& center, const Vector3f& extents, const Vector3f& point);
// The box holding the transformed box (centre through the matrix, half extents through its absolute values).
void TransformBounds(const Matrix4x4f& m, Vector3f& boxMin, Vector3f& boxMax);
