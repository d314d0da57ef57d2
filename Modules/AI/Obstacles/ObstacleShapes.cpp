/*
 * Reduces a box or capsule to its outline on the x-z plane between two heights and measures how
 * deep a circle reaches into it. A box goes from corners to cut points to a convex hull, which
 * then gives either pushed-out edges or a depth. A capsule becomes a circle or a rounded segment,
 * and the depth follows from the distance to it. The winding made by ConvexHullXZ tells which side
 * of an edge is outside, so the edge offset and the inside test must change with it.
 */
#include "Modules/AI/Obstacles/ObstacleShapes.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinEdgeLength = 0.00001f;

float CapsuleRadius(const Vector3f& e)
{
    return std::max(e.x, e.z);
}

// The half height includes the round cap: extents (0.5, 2, 0.3) give radius 0.5 and half axis 1.5.
// A capsule lower than its radius gets 0 and acts as a sphere.
float CapsuleHalfAxis(const Vector3f& e)
{
    return std::max(e.y - CapsuleRadius(e), 0.0f);
}

Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t)
{
    return a + (b - a) * t;
}

// Positive when o, a, b turn clockwise with x to the right and z up, zero when they are collinear:
// (0,0), (0,1), (1,1) gives 1.
float Turn(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.y - o.y) * (b.x - o.x) - (a.x - o.x) * (b.y - o.y);
}

float Length(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f ab = b - a;
    const float length = Length(ab);
    // A segment this short counts as a point, which also avoids dividing by a zero length.
    if (length <= kMinEdgeLength)
        return Length(p - a);
    const Vector2f dir = ab * (1.0f / length);
    const float t = std::min(std::max((p.x - a.x) * dir.x + (p.y - a.y) * dir.y, 0.0f), length);
    return Length(p - (a + dir * t));
}

void SliceHull(dynamic_array<Vector2f>& hull, const Vector3f corners[8], float yMin, float yMax)
{
    dynamic_array<Vector2f> points(kMemTempAlloc);
    SliceBoxCorners(points, corners, yMin, yMax);
    ConvexHullXZ(hull, points);
}
} // namespace

void CapsuleWorldExtents(Vector3f& out, const Vector3f& e, const Vector3f& axisY)
{
    // The shape is a sphere of radius r swept along the axis, so each world axis gets r plus the
    // axis's share of h. Upright with r = 0.5 and h = 1.5, that is (0.5, 2, 0.5).
    const float r = CapsuleRadius(e), h = CapsuleHalfAxis(e);
    out = Vector3f(r + std::fabs(axisY.x) * h, r + std::fabs(axisY.y) * h, r + std::fabs(axisY.z) * h);
}

void BoxWorldExtents(Vector3f& out, const Vector3f& e, const Vector3f& axisX, const Vector3f& axisY,
                     const Vector3f& axisZ)
{
    // Absolute values add up the farthest reach of the three box axes, so their signs do not
    // matter.
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(axisX[i]) * e.x + std::fabs(axisY[i]) * e.y + std::fabs(axisZ[i]) * e.z;
}

void BoxCorners(Vector3f out[8], const Vector3f& centre, const Vector3f& e, const Vector3f& axisX,
                const Vector3f& axisY, const Vector3f& axisZ)
{
    for (int i = 0; i < 8; ++i)
        out[i] =
            centre + axisX * ((i & 1) ? e.x : -e.x) + axisY * ((i & 2) ? e.y : -e.y) + axisZ * ((i & 4) ? e.z : -e.z);
}

void SliceBoxCorners(dynamic_array<Vector2f>& out, const Vector3f corners[8], float yMin, float yMax)
{
    // Each pair differs in one bit of the corner numbering used by BoxCorners, so renumbering the
    // corners there breaks this table.
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                      {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    out.clear();
    out.reserve(12, false);
    for (int i = 0; i < 8; ++i)
        if (corners[i].y > yMin && corners[i].y < yMax)
            out.push_back(Vector2f(corners[i].x, corners[i].z));
    for (const int* edge : kEdges)
    {
        const Vector3f* low = &corners[edge[0]];
        const Vector3f* high = &corners[edge[1]];
        if (high->y < low->y)
            std::swap(low, high);
        const Vector2f a(low->x, low->z), b(high->x, high->z);
        // The strict tests on both ends keep the divisor above zero. An edge from y = 0 to y = 4
        // cut at yMax = 3 gives the point at 0.75 of its length. An edge through both heights adds
        // two points, equal ones if it is vertical; the hull drops the repeat.
        if (high->y > yMax && low->y < yMax)
            out.push_back(Lerp(a, b, (yMax - low->y) / (high->y - low->y)));
        if (high->y > yMin && low->y < yMin)
            out.push_back(Lerp(a, b, (yMin - low->y) / (high->y - low->y)));
    }
}

bool LessXZ(const Vector2f& a, const Vector2f& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Builds one chain over the sorted points and a second one back. The unit square comes out as
// (0,0), (0,1), (1,1), (1,0). Two distinct points give a hull of two and a single point an empty
// one, so callers must check for at least three.
void ConvexHullXZ(dynamic_array<Vector2f>& hull, const dynamic_array<Vector2f>& points)
{
    hull.clear();
    if (points.empty())
        return;
    hull.reserve(points.size() + 1, false);
    dynamic_array<Vector2f> sorted(points);
    sorted.set_memory_label(kMemTempAlloc);
    std::sort(sorted.begin(), sorted.end(), LessXZ);
    auto add = [&hull](const Vector2f& p, size_t keep)
    {
        // A zero turn also pops, which removes collinear and repeated points.
        while (hull.size() >= keep && Turn(hull[hull.size() - 2], hull.back(), p) <= 0.0f)
            hull.pop_back();
        hull.push_back(p);
    };
    for (const Vector2f& p : sorted)
        add(p, 2);
    // The way back may not pop the finished first chain, hence the higher limit. It starts at the
    // second last point because the last one is already in the hull.
    const size_t upper = hull.size() + 1;
    for (size_t i = sorted.size() - 1; i-- > 0;)
        add(sorted[i], upper);
    // The second chain ends on the starting point, which would otherwise be in the hull twice.
    hull.pop_back();
}

int ObstacleHullEdges(dynamic_array<Vector4f>& edges, dynamic_array<Vector2f>& vertices, const Vector3f corners[8],
                      float yMin, float yMax, float radius)
{
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    SliceHull(hull, corners, yMin, yMax);
    const size_t n = hull.size();
    if (n < 3)
        return 0;
    edges.resize_uninitialized(n);
    vertices.resize_uninitialized(n);
    // d trails i by one and starts at the last vertex, so the closing edge is written first, into
    // slot n - 1.
    for (size_t i = 0, d = n - 1; i < n; d = i++)
    {
        const Vector2f delta = hull[i] - hull[d];
        const float length = Length(delta);
        Vector2f offset(0.0f, 0.0f);
        // Rotating the edge's direction this way points outwards for the hull's winding: (0,0) to
        // (0,1) moves towards negative x. Each edge moves on its own, so neighbours no longer meet
        // at a corner when the radius is above zero.
        if (length > kMinEdgeLength)
            offset = Vector2f(-delta.y / length, delta.x / length) * radius;
        const Vector2f a = hull[d] + offset, b = hull[i] + offset;
        edges[d] = Vector4f(a.x, a.y, b.x, b.y);
        vertices[d] = hull[d];
    }
    return int(n);
}

bool HullCircleDepth(float& depth, const dynamic_array<Vector2f>& hull, const Vector2f& p, float radius)
{
    depth = 0.0f;
    const size_t n = hull.size();
    if (n == 0)
        return false;
    Vector2f c(0.0f, 0.0f);
    for (const Vector2f& v : hull)
        c = c + v;
    c = c * (1.0f / float(n));
    const Vector2f pc = p - c;
    for (size_t i = 0, g = n - 1; i < n; g = i++)
    {
        const Vector2f gc = hull[g] - c, ic = hull[i] - c;
        // Skips edges whose wedge, seen from the average of the vertices, does not hold p. The
        // first wedge that does settles the answer, and the depth is measured to that edge.
        if (gc.x * pc.y - gc.y * pc.x > 0.0f || pc.y * ic.x - pc.x * ic.y < 0.0f)
            continue;
        const Vector2f& a = hull[g];
        const Vector2f& b = hull[i];
        const Vector2f ab = b - a;
        const float lengthSq = ab.x * ab.x + ab.y * ab.y;
        Vector2f q = a;
        if (lengthSq != 0.0f)
        {
            const float t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSq;
            q = t <= 0.0f ? a : t >= 1.0f ? b : a + ab * t;
        }
        const float dist = Length(q - p);
        // A negative value means p is on the inner side, where the whole radius adds to the
        // distance. In the unit square with radius 0.3, p = (0.2, 0.5) gives 0.5, while (-0.1,
        // 0.5) lies outside and gives 0.2.
        if ((p.y - a.y) * ab.x - (p.x - a.x) * ab.y < 0.0f)
        {
            depth = dist + radius;
            return true;
        }
        if (dist * dist >= radius * radius)
            return false;
        depth = radius - dist;
        return true;
    }
    return false;
}

bool BoxSliceDepth(float& depth, const Vector3f corners[8], const Vector3f& point, float radius, float yMin, float yMax)
{
    dynamic_array<Vector2f> hull(kMemTempAlloc);
    SliceHull(hull, corners, yMin, yMax);
    if (hull.size() > 2)
        return HullCircleDepth(depth, hull, Vector2f(point.x, point.z), radius);
    depth = 0.0f;
    return false;
}

int SliceCapsule(CapsuleSlice& segment, float& sliceRadius, const Vector3f& centre, const Vector3f& e,
                 const Vector3f& axisY, float yMin, float yMax)
{
    const float r = CapsuleRadius(e), h = CapsuleHalfAxis(e);
    // The sign s makes low the lower end whichever way the axis points. The value a is 1 for an
    // upright capsule and 0 for a lying one.
    const float a = std::fabs(axisY.y), s = axisY.y < 0.0f ? -1.0f : 1.0f;
    const Vector3f low(centre.x - s * axisY.x * h, centre.y - a * h, centre.z - s * axisY.z * h);
    const Vector3f high(centre.x + s * axisY.x * h, centre.y + a * h, centre.z + s * axisY.z * h);
    const Vector2f l(low.x, low.z), hi(high.x, high.z);
    const float span = high.y - low.y;
    const float w = r * (1.0f - a);
    // With both ends at one height the fraction's limit: the low end for t <= 0 (with h = 0 every point of
    // the axis is that end), else the high one.
    auto along = [&](float t) { return span > 0.0f ? Lerp(l, hi, Clamp01(t / span)) : t > 0.0f ? hi : l; };

    if (yMax < low.y)
    {
        const float d = low.y - yMax;
        if (r < d)
            return kCapsuleSliceNone;
        segment.start = l;
        // The slice passes only through the lower cap's sphere region here, so the radius shrinks
        // with the distance d: r = 0.5 and d = 0.3 give 0.4.
        sliceRadius = std::sqrt(r * r - d * d);
        // The end point stays unset for a circle, so callers must check the kind before reading
        // it.
        if (a > 0.99f)
            return kCapsuleSliceCircle;
        segment.end = r > high.y - yMax ? hi : along(w + d);
        return kCapsuleSliceSegment;
    }
    if (yMin > high.y)
    {
        const float d = yMin - high.y;
        if (r < d)
            return kCapsuleSliceNone;
        segment.start = hi;
        sliceRadius = std::sqrt(r * r - d * d);
        if (a > 0.99f)
            return kCapsuleSliceCircle;
        segment.end = r > yMin - low.y ? l : along(yMin - low.y - w);
        return kCapsuleSliceSegment;
    }
    // The axis is cut at the two heights, widened by w for the tilt, while the radius stays full.
    // With low.y = 0, span 6, r = 0.5 and a = 0.6, w is 0.2, and the slice from 2 to 3 keeps
    // fractions 0.3 to about 0.53.
    segment.start = low.y < yMin ? along(yMin - low.y - w) : l;
    segment.end = yMax < high.y ? along(w + yMax - low.y) : hi;
    sliceRadius = r;
    return kCapsuleSliceSegment;
}

bool CapsuleSliceDepth(float& depth, const Vector3f& centre, const Vector3f& e, const Vector3f& axisY,
                       const Vector3f& point, float radius, float yMin, float yMax)
{
    depth = 0.0f;
    CapsuleSlice segment;
    float sliceRadius = 0.0f;
    const int kind = SliceCapsule(segment, sliceRadius, centre, e, axisY, yMin, yMax);
    if (kind == kCapsuleSliceNone)
        return false;
    const Vector2f p(point.x, point.z);
    const float dist =
        kind == kCapsuleSliceCircle ? Length(p - segment.start) : DistanceToSegment(p, segment.start, segment.end);
    const float overlap = dist - sliceRadius - radius;
    // Exact contact returns true with depth 0, whereas HullCircleDepth returns false for a circle
    // that just touches from outside.
    if (overlap > 0.0f)
        return false;
    depth = -overlap;
    return true;
}
