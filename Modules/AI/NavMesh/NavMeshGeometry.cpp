/*
 * Answers the point, segment and polygon questions of the navigation code with free functions that
 * keep no state and hand extra results back through reference parameters. Segment distances come
 * back squared, with t already clamped to 0..1, so callers compare against squared limits and
 * interpolate along the edge directly. ClampToPolygonXZ and PolygonDetailHeight build on these
 * helpers: the first keeps the nearest outline edge, the second tries TriangleHeightAt on the
 * detail triangles and falls back to their nearest edge.
 */
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cfloat>
#include <cmath>

// Projects p on the line and clamps to the segment. With a = (0, 0), b = (4, 0) and p = (5, 3) in
// x and z, t is 20 / 16 = 1.25, clamped to 1, and the result is 1 + 9 = 10.
float SegmentDistanceSqXZ(float& t, const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float d = dx * dx + dz * dz;
    t = 0.0f;
    // An edge without length in x and z, such as a vertical one, keeps t = 0 and is measured from
    // a.
    if (d != 0.0f)
    {
        t = (dx * (p.x - a.x) + dz * (p.z - a.z)) / d;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    const float ex = a.x + dx * t - p.x;
    const float ez = a.z + dz * t - p.z;
    return ex * ex + ez * ez;
}

float SegmentDistanceSq(float& t, const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float dd = Dot(d, d);
    t = 0.0f;
    if (dd != 0.0f)
    {
        t = Dot(d, p - a) / dd;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    return SqrMagnitude(a + d * t - p);
}

// Solves p - a = u (b - a) + v (c - a) in x and z, then applies u and v to the heights. The height
// is written only when the result is true.
bool TriangleHeightAt(float& height, const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const float ecx = c.x - a.x, ecz = c.z - a.z;
    const float ebx = b.x - a.x, ebz = b.z - a.z;
    const float epx = p.x - a.x, epz = p.z - a.z;
    const float cc = ecx * ecx + ecz * ecz;
    const float cb = ecx * ebx + ecz * ebz;
    const float bb = ebx * ebx + ebz * ebz;
    const float cp = ecx * epx + ecz * epz;
    const float bp = ebx * epx + ebz * epz;
    const float inv = 1.0f / (cc * bb - cb * cb);
    const float u = inv * (cc * bp - cb * cp);
    const float v = inv * (bb * cp - cb * bp);
    // Without the slack, rounding could make a point on an edge shared by two triangles miss both.
    const float kTolerance = 0.0001f;
    if (u >= -kTolerance && v >= -kTolerance && u + v <= 1.0f + kTolerance)
    {
        height = a.y + u * (b.y - a.y) + v * (c.y - a.y);
        return true;
    }
    return false;
}

// Narrows the range 0..1 edge by edge; edge k starts at vertex k. The interior must lie where num
// is positive, as for the outline (0, 0), (0, 1), (1, 1), (1, 0) in x and z; the reverse order
// would swap entering and leaving. From (-1, 0.5) to (3, 0.5) the segment enters at 0.25 through
// edge 0 and leaves at 0.5 through edge 2.
bool ClipSegmentToPolygonXZ(float& tEnter, float& tLeave, int& enterEdge, int& leaveEdge, const Vector3f& p0,
                            const Vector3f& p1, const Vector3f* vertices, int count)
{
    tEnter = 0.0f;
    tLeave = 1.0f;
    enterEdge = -1;
    leaveEdge = -1;
    const float dirX = p1.x - p0.x;
    const float dirZ = p1.z - p0.z;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float ex = vertices[i].x - vertices[j].x;
        const float ez = vertices[i].z - vertices[j].z;
        const float wx = p0.x - vertices[j].x;
        const float wz = p0.z - vertices[j].z;
        const float num = wx * ez - ex * wz;
        const float den = dirZ * ex - dirX * ez;
        // A parallel segment stays on one side of this edge: outside ends the clip, inside leaves
        // the range alone.
        if (std::fabs(den) < 1e-8f)
        {
            if (num < 0.0f)
                return false;
            continue;
        }
        const float t = num / den;
        if (den < 0.0f)
        {
            if (t > tEnter)
            {
                tEnter = t;
                enterEdge = j;
                if (tEnter > tLeave)
                    return false;
            }
        }
        else if (t < tLeave)
        {
            tLeave = t;
            leaveEdge = j;
            if (tLeave < tEnter)
                return false;
        }
    }
    return true;
}

bool ClampToPolygonXZ(const Vector3f& point, const NavMeshPoly& poly, const NavMeshTile& tile, Vector3f& result)
{
    const int n = poly.vertCount;
    Vector3f v[kNavMeshMaxVertsPerPoly];
    for (int i = 0; i < n; ++i)
        v[i] = tile.verts[poly.verts[i]];
    float distances[kNavMeshMaxVertsPerPoly];
    float params[kNavMeshMaxVertsPerPoly];
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        // Each edge crossed by the ray towards +x flips the flag. The strict comparison of both
        // ends counts a shared corner once and rules out a division by zero.
        if ((v[i].z > point.z) != (v[j].z > point.z) &&
            point.x < v[i].x + (point.z - v[i].z) * (v[j].x - v[i].x) / (v[j].z - v[i].z))
            inside = !inside;
        // Stored under the edge's first vertex, which is how the search below finds both ends
        // again.
        distances[j] = SegmentDistanceSqXZ(params[j], point, v[j], v[i]);
    }
    if (inside || n == 0)
    {
        result = point;
        return inside;
    }
    int best = 0;
    for (int k = 1; k < n; ++k)
        if (distances[k] < distances[best])
            best = k;
    const Vector3f& a = v[best];
    const Vector3f& b = v[(best + 1) % n];
    result = a + (b - a) * params[best];
    // The limit is on the squared distance, so about 0.00035 units still count as on the edge.
    return distances[best] < 1.1920929e-7f;
}

float PolygonDetailHeight(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& p)
{
    // The index comes from the address, so poly must be the element inside tile.polys, not a copy.
    const NavMeshPolyDetail& detail = tile.detailMeshes[&poly - tile.polys];
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = &tile.detailTris[(detail.triBase + t) * 4];
        float height;
        if (TriangleHeightAt(height, p, DetailTriangleVertex(tile, poly, detail, tri[0]),
                             DetailTriangleVertex(tile, poly, detail, tri[1]),
                             DetailTriangleVertex(tile, poly, detail, tri[2])))
            return height;
    }
    float best = FLT_MAX;
    float height = FLT_MAX;
    for (uint32_t t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = &tile.detailTris[(detail.triBase + t) * 4];
        for (int k = 0, previous = 2; k < 3; previous = k++)
        {
            const Vector3f& a = DetailTriangleVertex(tile, poly, detail, tri[previous]);
            const Vector3f& b = DetailTriangleVertex(tile, poly, detail, tri[k]);
            float u;
            const float d = SegmentDistanceSqXZ(u, p, a, b);
            if (d < best)
            {
                best = d;
                height = b.y * u + a.y * (1.0f - u);
            }
        }
    }
    return height;
}

// Tests the regions of the corners and edges in turn; what remains projects into the interior. va,
// vb and vc are the unscaled weights of a, b and c, and one that is not positive puts p beyond the
// opposite edge.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

bool BoxContainsPoint(const Vector3f& center, const Vector3f& extents, const Vector3f& point)
{
    return std::fabs(point.x - center.x) <= extents.x && std::fabs(point.y - center.y) <= extents.y &&
           std::fabs(point.z - center.z) <= extents.z;
}

void TransformBounds(const Matrix4x4f& m, Vector3f& boxMin, Vector3f& boxMax)
{
    const Vector3f center = m.MultiplyPoint3((boxMin + boxMax) * 0.5f);
    const Vector3f e = (boxMax - boxMin) * 0.5f;
    Vector3f extent;
    // Absolute values pick the farthest corner on each axis: half extents of 1 turned 45 degrees
    // about y reach 1.414 in x and z.
    for (int r = 0; r < 3; ++r)
        extent[r] = std::fabs(m.Get(r, 0)) * e.x + std::fabs(m.Get(r, 1)) * e.y + std::fabs(m.Get(r, 2)) * e.z;
    boxMin = center - extent;
    boxMax = center + extent;
}
