/*
 * Derives corner points, slices, bounding spheres, projected bounds and clipped point sets from
 * view frustums. The functions share one corner order: 0 to 3 are the near face, 4 to 7 the far
 * face, and corner i + 4 lies on the same side edge as corner i. Clipping works plane by plane,
 * the output of one stage being the input of the next. Buffers have fixed limits, and what exceeds
 * them is refused or dropped rather than written.
 */
#include "Runtime/Geometry/FrustumGeometry.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Device-space corners, near face (z = -1) first, each face as a ring. Slices, spheres and the
// face table below index into this order.
const float kFrustumDeviceCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Each row walks round one face, so neighbouring indices share an edge as the polygon clipper
// requires. The rows are near, far, x = -1, x = 1, y = -1 and y = 1.
const int kFrustumFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

// Exceeding a projected limit makes GetProjectedBounds return false, exceeding an extrude limit
// drops a polygon, and exceeding the clip limit drops single vertices.
const int kProjectedMaxPolygons = 8;
const int kProjectedMaxVertices = 64;
const int kExtrudeMaxPolygons = 128;
const int kExtrudeMaxVertices = 256;
const int kClipMaxVertices = 255;

double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Rows are the four points; columns given per row.
double Determinant4(const double m[4][4])
{
    double result = 0.0;
    for (int column = 0; column < 4; ++column)
    {
        // The 3x3 block left when row 0 and the current column are struck out.
        double minor[9];
        int k = 0;
        for (int row = 1; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                if (c != column)
                    minor[k++] = m[row][c];
        const double cofactor =
            Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        result += (column % 2 == 0 ? 1.0 : -1.0) * m[0][column] * cofactor;
    }
    return result;
}

// Keeps the part of a clip-space polygon where value(v) >= 0; crossings are emitted after the vertex before them.
template <class ValueFunction>
int ClipClipSpacePolygon(const Vector4f* in, int count, Vector4f* out, int capacity, ValueFunction value)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector4f& a = in[i];
        const Vector4f& b = in[(i + 1) % count];
        // The value must be linear in the vertex for the interpolation below to land on the
        // boundary.
        const float va = value(a);
        const float vb = value(b);
        if (va >= 0.0f && written < capacity)
            out[written++] = a;
        // The signs are strict on both sides: a vertex exactly on the boundary was already kept
        // above and must not be emitted again as a crossing.
        if (((va > 0.0f && vb < 0.0f) || (va < 0.0f && vb > 0.0f)) && written < capacity)
        {
            // The share of the way from a to b: va = 3 and vb = -1 give 0.75.
            const float f = va / (va - vb);
            out[written++] =
                Vector4f(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f);
        }
    }
    return written;
}

// The ray v - t * direction, t >= 0, against the box (slabs z, y, x); the point where it leaves the box.
bool ExtrudeToBoxBorder(const Vector3f& v, const Vector3f& direction, const MinMaxAABB& box, Vector3f& exit)
{
    // Starting at 0 limits the search to the forward part of the ray, so a box lying wholly behind
    // the point is missed.
    float tNear = 0.0f;
    float tFar = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        const float d = -direction[axis];
        // The ray runs parallel to this slab: it is inside it for its whole length or never, and
        // dividing by d would be meaningless.
        if (std::fabs(d) <= 1e-10f)
        {
            if (v[axis] < box.m_Min[axis] || v[axis] > box.m_Max[axis])
                return false;
            continue;
        }
        float t1 = (box.m_Min[axis] - v[axis]) / d;
        float t2 = (box.m_Max[axis] - v[axis]) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar)
            return false;
    }
    // With v.z = 2, direction (0, 0, -1) and a box from z = 0 to 10, d is 1, the slab gives -2 and
    // 8, and the exit lies at z = 10.
    exit = v - direction * tFar;
    return true;
}
} // namespace

// A w close to 0 yields the origin instead of a huge or infinite point, so callers cannot tell
// that case from a real result at the origin.
Vector3f ProjectHomogeneous(const Vector4f& p)
{
    return std::fabs(p.w) <= 1e-7f ? Vector3f(0, 0, 0) : Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
}

// The matrix must lead from device space to the wanted space, which makes it the inverse of a
// projection.
void GetFrustumCorners(const Matrix4x4f& m, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
        corners[i] = ProjectHomogeneous(MultiplyPoint4(m, Vector3f(kFrustumDeviceCorners[i])));
}

// Fractions run along the side edges from 0 at the near face to 1 at the far face: between z = 1
// and z = 101, 0.25 gives 101 * 0.25 + 1 * 0.75 = 26. The output must be a different array, since
// corners[i] is read again after out[i] has been written.
void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = corners[i + 4] * nearFraction + corners[i] * (1.0f - nearFraction);
        out[i + 4] = corners[i + 4] * farFraction + corners[i] * (1.0f - farFraction);
    }
}

// Solves for the sphere through four points by determinants. Returns false and leaves the outputs
// untouched when the points lie in one plane, since no single sphere is then defined.
bool GetCircumsphere(const Vector3f p[4], Vector3f& center, float& radius)
{
    double ma[4][4], mx[4][4], my[4][4], mz[4][4], mc[4][4];
    for (int k = 0; k < 4; ++k)
    {
        // Doubles, because the squared lengths are multiplied with further coordinates and then
        // largely cancel out.
        const double x = p[k].x, y = p[k].y, z = p[k].z;
        const double s = SqrMagnitude(p[k]);
        const double rowA[4] = {x, y, z, 1}, rowX[4] = {s, y, z, 1}, rowY[4] = {x, s, z, 1};
        const double rowZ[4] = {x, y, s, 1}, rowC[4] = {s, x, y, z};
        std::copy(rowA, rowA + 4, ma[k]);
        std::copy(rowX, rowX + 4, mx[k]);
        std::copy(rowY, rowY + 4, my[k]);
        std::copy(rowZ, rowZ + 4, mz[k]);
        std::copy(rowC, rowC + 4, mc[k]);
    }
    const float a = static_cast<float>(Determinant4(ma));
    if (a == 0.0f)
        return false;
    const float dx = static_cast<float>(Determinant4(mx));
    const float dy = static_cast<float>(Determinant4(my));
    const float dz = static_cast<float>(Determinant4(mz));
    const float c = static_cast<float>(Determinant4(mc));
    const double factor = 0.5 / a;
    center =
        Vector3f(static_cast<float>(dx * factor), static_cast<float>(dy * factor), static_cast<float>(dz * factor));
    // The points (0,0,0), (2,0,0), (0,2,0) and (0,0,2) give centre (1,1,1), c = 0 and radius
    // sqrt(3). The clamp keeps rounding from putting a negative value under the root.
    radius = std::sqrt(std::max(0.0f, SqrMagnitude(center) - c / a));
    return true;
}

void GetFrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    // Only corners 0, 3, 5 and 7 are looked at. In a frustum symmetric about its axis, a sphere
    // centred on that axis which holds these four holds the other four as well.
    const Vector3f candidates[2][2] = {{corners[5], corners[7]}, {corners[0], corners[3]}};
    const Vector3f others[2][2] = {{corners[0], corners[3]}, {corners[5], corners[7]}};
    for (int k = 0; k < 2; ++k)
    {
        // Tries the sphere having this pair as its diameter, the far diagonal first. With a near
        // half size of 1 at z = 1 and a far one of 10 at z = 10, r2 is 200 and the near corners
        // are at 83, so the far diagonal is enough and no circumsphere is needed.
        const Vector3f c = (candidates[k][0] + candidates[k][1]) * 0.5f;
        const float r2 = SqrMagnitude(candidates[k][0] - c);
        if (SqrMagnitude(others[k][0] - c) <= r2 && SqrMagnitude(others[k][1] - c) <= r2)
        {
            center = c;
            radius = std::sqrt(r2);
            return;
        }
    }
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    if (!GetCircumsphere(points, center, radius))
    {
        // Degenerate slice: fall back to a sphere round the extremes' midpoint.
        center = (corners[0] + corners[3] + corners[5] + corners[7]) * 0.25f;
        radius = 0.0f;
        for (const Vector3f& q : points)
            radius = std::max(radius, Magnitude(q - center));
    }
}

void GetPyramidCorners(const Matrix4x4f& pose, float distance, float divisor, Vector3f corners[5])
{
    const Vector3f position = pose.GetPosition();
    const Vector3f x = pose.GetAxisX();
    const Vector3f y = pose.GetAxisY();
    const Vector3f base = position + pose.GetAxisZ() * distance;
    // Half the side of the base: distance 10 and divisor 2 give 5. The divisor must not be 0.
    const float s = distance / divisor;
    // The apex comes first, then the base as a ring starting at -x, -y.
    corners[0] = position;
    corners[1] = base - x * s - y * s;
    corners[2] = base + x * s - y * s;
    corners[3] = base + x * s + y * s;
    corners[4] = base - x * s + y * s;
}

bool GetProjectedBounds(const Vector3f* points, const uint8_t* vertexCounts, int polygonCount, const Matrix4x4f& m,
                        MinMaxAABB& bounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Starts empty, and stays so when there are too many polygons or when nothing survives the
    // clipping.
    bounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    if (polygonCount > kProjectedMaxPolygons)
        return false;
    Vector4f clip[kProjectedMaxVertices];
    Vector4f stage[kProjectedMaxVertices];
    const Vector3f* next = points;
    for (int k = 0; k < polygonCount; ++k)
    {
        const int count = vertexCounts[k];
        // A count may be as large as 255, more than the buffers hold. The bounds then cover only
        // the polygons before this one.
        if (count > kProjectedMaxVertices)
            return false;
        for (int i = 0; i < count; ++i)
        {
            clip[i] = MultiplyPoint4(m, next[i]);
        }
        next += count;
        // Clipping has to come before the division by w, because points behind the eye would
        // otherwise be mirrored to the front. The two stages go from clip to stage and back, so
        // two buffers are enough.
        const int afterW =
            ClipClipSpacePolygon(clip, count, stage, kProjectedMaxVertices, [](const Vector4f& v) { return v.w; });
        const int afterNear = ClipClipSpacePolygon(stage, afterW, clip, kProjectedMaxVertices,
                                                   [](const Vector4f& v) { return v.z + v.w; });
        for (int i = 0; i < afterNear; ++i)
            bounds.Encapsulate(Vector3f(clip[i].x / clip[i].w, clip[i].y / clip[i].w, clip[i].z / clip[i].w));
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // Wholly beyond one side of the view: the result becomes empty instead of a flat box
        // clamped to the edge.
        if (bounds.m_Min[axis] > 1.0f || bounds.m_Max[axis] < -1.0f)
        {
            bounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
            break;
        }
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // Cuts the box to the view, so -3 to 0.5 becomes -1 to 0.5. The infinite corners of an
        // empty box pass through unchanged.
        bounds.m_Min[axis] = std::max(bounds.m_Min[axis], -1.0f);
        bounds.m_Max[axis] = std::min(bounds.m_Max[axis], 1.0f);
    }
    return true;
}

// Keeps the side where the plane distance is >= 0 and returns the vertex count. The output needs
// room for kClipMaxVertices points. Crossing points are also appended to the optional list, which
// is not cleared here, so a caller can gather them over several polygons.
int ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* out,
                       dynamic_array<Vector3f>* crossings)
{
    if (count < 3)
        return 0;
    int written = 0;
    int crossed = 0;
    auto emit = [&](const Vector3f& v)
    {
        if (written < kClipMaxVertices)
            out[written++] = v;
    };
    auto emitCrossing = [&](const Vector3f& a, const Vector3f& b)
    {
        Vector3f point;
        if (!IntersectSegmentPlane(a, b, plane, point))
            return;
        emit(point);
        if (crossings != nullptr && crossed < kClipMaxVertices)
        {
            crossings->push_back(point);
            ++crossed;
        }
    };
    // Each edge emits its end point and not its start, so no vertex comes twice. A square with one
    // corner outside gives three kept corners and two crossings, five vertices in all.
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = polygon[i];
        const Vector3f& b = polygon[(i + 1) % count];
        const bool aInside = plane.GetDistanceToPoint(a) >= 0.0f;
        const bool bInside = plane.GetDistanceToPoint(b) >= 0.0f;
        if (aInside && bInside)
            emit(b);
        else if (aInside)
            emitCrossing(a, b);
        else if (bInside)
        {
            emitCrossing(a, b);
            emit(b);
        }
    }
    return written;
}

// Clips the six frustum faces to the box, then appends each remaining vertex and the point where
// it leaves the box when moved against the direction. Existing points are kept, and nothing is
// added when the frustum misses the box.
void ClipFrustumAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                           dynamic_array<Vector3f>& points)
{
    // Polygons of one stage: vertices back to back, one count per polygon.
    dynamic_array<Vector3f> vertices(kMemTempAlloc), nextVertices(kMemTempAlloc), crossings(kMemTempAlloc);
    dynamic_array<int> counts(kMemTempAlloc), nextCounts(kMemTempAlloc);
    for (const int* face : kFrustumFaces)
    {
        for (int i = 0; i < 4; ++i)
            vertices.push_back(corners[face[i]]);
        counts.push_back(4);
    }
    // The planes face into the box, so the side the clipper keeps is the inside: y - min.y >= 0
    // for the first one.
    const Plane planes[6] = {Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y), Plane(1, 0, 0, -box.m_Min.x),
                             Plane(-1, 0, 0, box.m_Max.x), Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z)};
    Vector3f clipped[kClipMaxVertices];
    for (int p = 0; p < 6; ++p)
    {
        nextVertices.clear();
        nextCounts.clear();
        // The clipper only appends, so crossings of the previous plane would end up in this
        // plane's cap.
        crossings.clear();
        size_t offset = 0;
        for (size_t k = 0; k < counts.size(); ++k)
        {
            const int n = ClipPolygonByPlane(vertices.data() + offset, counts[k], planes[p], clipped, &crossings);
            // Moved on before the polygon may be skipped, or the next one would read the wrong
            // vertices.
            offset += counts[k];
            if (n < 3 || nextCounts.size() >= static_cast<size_t>(kExtrudeMaxPolygons) ||
                nextVertices.size() + n > static_cast<size_t>(kExtrudeMaxVertices))
                continue;
            for (int i = 0; i < n; ++i)
                nextVertices.push_back(clipped[i]);
            nextCounts.push_back(n);
        }
        // The cap on this plane closes the clipped solid; the last plane's cap is never clipped again.
        if (p < 5 && crossings.size() >= 3 && nextCounts.size() < static_cast<size_t>(kExtrudeMaxPolygons) &&
            nextVertices.size() + crossings.size() <= static_cast<size_t>(kExtrudeMaxVertices))
        {
            for (const Vector3f& c : crossings)
                nextVertices.push_back(c);
            nextCounts.push_back(static_cast<int>(crossings.size()));
        }
        // The result becomes the next plane's input, and the old arrays are reused for its output.
        vertices.swap(nextVertices);
        counts.swap(nextCounts);
        if (counts.size() == 0)
            return;
    }
    // Room for two points per vertex. Vertices shared by several faces are not merged: a frustum
    // wholly inside the box has 6 * 4 = 24 of them and adds up to 48 points.
    points.reserve(points.size() + vertices.size() * 2);
    for (const Vector3f& v : vertices)
    {
        points.push_back(v);
        Vector3f exit;
        // A ray that misses the box adds no second point, so points do not always come in pairs.
        if (ExtrudeToBoxBorder(v, direction, box, exit))
            points.push_back(exit);
    }
}
