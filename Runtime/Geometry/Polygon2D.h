#pragma once
// A list of closed 2D paths (the last point joins the first; no point repeats to close a path): the shape of
// polygon colliders, the output of the tiling shape generator, and a sprite's physics shape or pixel outline.
// Beside it the tessellation of closed outlines into one welded triangle list (non-zero winding).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Sprite;

typedef dynamic_array<Vector2f> Polygon2DPath;
typedef dynamic_array<Polygon2DPath> Polygon2DPaths;

class Polygon2D
{
public:
    explicit Polygon2D(MemLabelId label = kMemDynamicArray) : m_Label(label), m_Paths(label) {}

    size_t GetPathCount() const { return m_Paths.size(); }
    const Polygon2DPath& GetPath(size_t index) const { return m_Paths[index]; }
    const Polygon2DPaths& GetPaths() const { return m_Paths; }
    void SetPathCount(size_t count);
    // Index 0 on an empty polygon makes the first path; an index outside the paths logs an error.
    void SetPath(int32_t index, const Polygon2DPath& points);
    void Clear();
    // The sprite's physics shape, or else its outline generated from its pixels, moved by `offset`.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int32_t alphaTolerance, bool holeDetection,
                            float detail);
    // One path of `sides` points starting straight above the centre, counter-clockwise.
    void SetRegularPolygon(int32_t sides, const Vector2f& radius, const Vector2f& centre);
    // Appends the square of half-size 1 to path 0.
    void SetUnitSquare();
    // Points with an infinite or NaN coordinate become (0, 0).
    void RemoveNonFinitePoints();

private:
    MemLabelId m_Label;
    Polygon2DPaths m_Paths;
};

// Distance of c to the segment a-b.
float DistanceToSegment(const Vector2f& c, const Vector2f& a, const Vector2f& b);
// Drops points lying within 1e-4 of the segment joining their neighbours (outlines of three or more points).
void RemoveCollinearPoints(Polygon2DPath& points);
// Closed outlines into triangles: vertices welded within 1e-5 in order of first use, three 16-bit indices a
// triangle; `snap` rounds the vertices to whole numbers. No outlines leave both outputs as they are.
void TessellateOutlines(const Polygon2DPaths& outlines, dynamic_array<Vector2f>& vertices,
                        dynamic_array<uint16_t>& indices, bool snap);
